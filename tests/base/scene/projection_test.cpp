/*
 * Checks how a projection writes its matrices into float arrays owned by the caller. An array is
 * registered with a kind and an aspect ratio, and a later call of a perspective or orthographic
 * setter fills it, so registration has to come before the setter.
 */
#include <cfloat>
#include <cmath>

#include "scenetestsupport.h"
#include "support/logcapture.h"

namespace {

using Projection = SceneFixture;

// Projects a point on the view axis and divides by w, which gives its depth after projection.
float depthOf(const float* m, float z)
{
    Vector4 clip = loadMatrix4(m) * Vector4(0, 0, z, 1);
    return clip.z / clip.w;
}

} // namespace

TEST_F(Projection, NothingIsWrittenBeforeASetter)
{
    cProjection p;
    float target[16] = {42};
    p.registerUpdatePointer(0, target, 1.0f);
    EXPECT_EQ(p.getMode(), cProjection::NONE);
    EXPECT_FLOAT_EQ(target[0], 42.0f);
}

TEST_F(Projection, MatricesAndKinds)
{
    cProjection p;
    float wide[16], square[16], inverseKind1[16], inverseKind3[16], kind2[16];
    float unsupported[16] = {5};
    p.registerUpdatePointer(0, wide, 2.0f);
    p.registerUpdatePointer(2, kind2, 1.0f);
    p.registerUpdatePointer(0, square, 1.0f);
    p.registerUpdatePointer(1, inverseKind1, 2.0f);
    p.registerUpdatePointer(3, inverseKind3, 2.0f);
    p.registerUpdatePointer(4, unsupported, 1.0f);

    LogScope log;
    // Far 100, near 1: the near plane maps to 0 and the far plane to 1.
    p.setPerspective(1.5707964f, 100.0f, 1.0f);
    EXPECT_TRUE(log->contains("ASSERT FAILED"));
    EXPECT_FLOAT_EQ(unsupported[0], 5.0f);
    EXPECT_NEAR(depthOf(square, 1.0f), 0.0f, 1e-5f);
    EXPECT_NEAR(depthOf(square, 100.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(square[0], 1.0f, 1e-5f);
    EXPECT_NEAR(wide[0], 0.5f, 1e-5f) << "each record has its own aspect ratio";
    EXPECT_NEAR(wide[5], 1.0f, 1e-5f);
    // Here w takes the view z, which makes the divide shrink distant points.
    EXPECT_FLOAT_EQ(square[11], 1.0f);
    EXPECT_FLOAT_EQ(square[15], 0.0f);
    expectMatrixNear(kind2, loadMatrix4(square));
    expectMatrixNear(inverseKind1, inverse(loadMatrix4(wide)), 1e-4f);
    expectMatrixNear(inverseKind3, inverse(loadMatrix4(wide)), 1e-4f);

    p.setOrthographic(4.0f, 2.0f, 10.0f);
    // Width 4 gives 2 / 4 = 0.5 and height 2 gives 2 / 2 = 1.
    EXPECT_FLOAT_EQ(square[0], 0.5f);
    EXPECT_FLOAT_EQ(square[5], 1.0f);
    EXPECT_NEAR(depthOf(square, 10.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(depthOf(square, 0.0f), 0.0f, 1e-6f);
}

TEST_F(Projection, UnregisterKeepsOrder)
{
    cProjection p;
    float a[16], b[16], c[16];
    p.registerUpdatePointer(0, a, 1.0f);
    p.registerUpdatePointer(0, b, 1.0f);
    p.registerUpdatePointer(0, c, 1.0f);
    p.unregisterUpdatePointer(b);
    EXPECT_EQ(p.getUpdatePointerCount(), 2u);
    // Cleared so that the 1 below must come from the setter.
    c[0] = 0;
    p.setOrthographic(2, 2, 1);
    EXPECT_FLOAT_EQ(c[0], 1.0f) << "the last record survives the removal before it";

    LogScope log;
    p.unregisterUpdatePointer(b);
    EXPECT_TRUE(log->contains("i != nUpdatePointers"));
    EXPECT_EQ(p.getUpdatePointerCount(), 2u);
}
