/*
 * Checks the vector, matrix and quaternion helpers against results worked out by hand or reached
 * by a second route. The two expectNear overloads compare element by element within a tolerance,
 * and the tests feed them products, inverses and sines. Vectors are columns throughout: a matrix
 * stands left of what it transforms, and its floats lie column after column.
 */
#include <cmath>
#include <cstddef>
#include <cstring>

#include <gtest/gtest.h>

#include "platform/math/vectormath.h"

namespace {

constexpr float kPi = 3.14159265f;

void expectNear(const Vector4& a, const Vector4& b, float tolerance = 1e-5f)
{
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(a[i], b[i], tolerance) << "lane " << i;
}

void expectNear(const Matrix4& a, const Matrix4& b, float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.data()[i], b.data()[i], tolerance) << "element " << i;
}

} // namespace

TEST(VectorMath, LayoutOfTheTypes)
{
    // With col at offset 0 and 16-byte columns the fourth starts at byte 48, which is float 12,
    // where the translation is read next.
    EXPECT_EQ(offsetof(Matrix4, col) + 3 * sizeof(Vector4), 48u);
    Matrix4 t = Matrix4::translation(Vector3(1, 2, 3));
    EXPECT_FLOAT_EQ(t.data()[12], 1.0f);
    EXPECT_FLOAT_EQ(t.data()[13], 2.0f);
    EXPECT_FLOAT_EQ(t.data()[14], 3.0f);
    EXPECT_FLOAT_EQ(t.data()[15], 1.0f);
    Matrix3 r = Matrix3::identity();
    // The third column starts 32 bytes in: each column is padded to 16 bytes.
    EXPECT_FLOAT_EQ(reinterpret_cast<const float*>(&r)[8 + 2], 1.0f);
}

TEST(VectorMath, ProductAppliesTheRightOperandFirst)
{
    Matrix4 rotate = Matrix4::fromRotation(Matrix3::rotationZ(kPi / 2), Vector3(0, 0, 0));
    Matrix4 move = Matrix4::translation(Vector3(10, 0, 0));
    // Rotate first, then move: (1,0,0) -> (0,1,0) -> (10,1,0).
    expectNear((move * rotate) * Vector4(1, 0, 0, 1), Vector4(10, 1, 0, 1));
    // Move first, then rotate: (1,0,0) -> (11,0,0) -> (0,11,0).
    expectNear((rotate * move) * Vector4(1, 0, 0, 1), Vector4(0, 11, 0, 1));
}

TEST(VectorMath, GeneralInverse)
{
    Matrix4 m = Matrix4::fromRotation(Matrix3::rotationZYX(Vector3(0.3f, -1.1f, 2.0f)), Vector3(4, -5, 6));
    m.col[0] = m.col[0] * 2.0f; // not orthonormal, so the inverse is not a transpose
    m.col[2].w = 0.25f;         // and not affine
    // Both orders must give the identity. The tolerance is ten times the default, which leaves
    // room for rounding in the inverse and the product.
    expectNear(m * inverse(m), Matrix4::identity(), 1e-4f);
    expectNear(inverse(m) * m, Matrix4::identity(), 1e-4f);
}

TEST(VectorMath, RotationsAgree)
{
    // x is applied first, then y, then z.
    Vector3 angles(kPi / 2, kPi / 2, 0);
    Vector3 v = Matrix3::rotationZYX(angles) * Vector3(0, 1, 0);
    // Rx(90) takes y to z, Ry(90) takes z to x.
    EXPECT_NEAR(v.x, 1.0f, 1e-5f);
    EXPECT_NEAR(v.y, 0.0f, 1e-5f);
    EXPECT_NEAR(v.z, 0.0f, 1e-5f);

    Matrix3 fromQuat(Quat::rotation(0.7f, Vector3(0, 1, 0)));
    Matrix3 direct = Matrix3::rotationY(0.7f);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(fromQuat.col[c][r], direct.col[c][r], 1e-5f);
    Matrix3 identity(Quat::identity());
    EXPECT_FLOAT_EQ(identity.col[1].y, 1.0f);
    EXPECT_FLOAT_EQ(identity.col[1].x, 0.0f);
}

TEST(VectorMath, VectorOperations)
{
    Vector3 c = cross(Vector3(1, 0, 0), Vector3(0, 1, 0));
    EXPECT_FLOAT_EQ(c.z, 1.0f);
    // 1 * 4 + 2 * (-5) + 3 * 6 = 4 - 10 + 18 = 12.
    EXPECT_FLOAT_EQ(dot(Vector3(1, 2, 3), Vector3(4, -5, 6)), 12.0f);
    EXPECT_FLOAT_EQ(length(Vector3(3, 4, 0)), 5.0f);
    // The four-lane length counts w too: sqrt(1 + 1 + 1 + 1) = 2.
    EXPECT_FLOAT_EQ(length(Vector4(1, 1, 1, 1)), 2.0f);

    // The estimate is not refined: close, not exact.
    for (float x : {0.01f, 1.0f, 2.0f, 1000.0f}) EXPECT_NEAR(rsqrtApprox(x) * std::sqrt(x), 1.0f, 1e-3f) << x;
    // The exact length is 13, so the result is near (0.231, 0.308, 0.923).
    EXPECT_NEAR(length(normalizeApprox(Vector3(3, 4, 12))), 1.0f, 1e-3f);

    Vector4 angles(0.0f, kPi / 6, kPi / 2, -kPi);
    Vector4 s, co;
    sincos4(angles, &s, &co);
    // kPi is a rounded float, so the sine of -kPi is compared with 0 by tolerance, not exactly.
    expectNear(s, Vector4(0.0f, 0.5f, 1.0f, 0.0f));
    expectNear(co, Vector4(1.0f, std::sqrt(3.0f) / 2, 0.0f, -1.0f));
}

TEST(VectorMath, UnalignedLoadAndSplit)
{
    // The buffer is aligned to 16, so buffer + 4 is certain to miss a 16-byte boundary; a load
    // that demands alignment could fault on it.
    alignas(16) unsigned char buffer[16 * sizeof(float) + 4];
    float values[16];
    for (int i = 0; i < 16; ++i) values[i] = float(i);
    std::memcpy(buffer + 4, values, sizeof(values));
    Matrix4 m = loadMatrix4(reinterpret_cast<const float*>(buffer + 4));
    EXPECT_FLOAT_EQ(m.col[3].x, 12.0f);
    EXPECT_FLOAT_EQ(m.col[0].y, 1.0f);

    float integral = 0;
    EXPECT_NEAR(splitFloat(3.25f, &integral), 0.25f, 1e-6f);
    EXPECT_FLOAT_EQ(integral, 3.0f);
    // The split truncates towards zero: -1.5 gives -1 and -0.5, where a floor would give -2 and
    // 0.5.
    EXPECT_NEAR(splitFloat(-1.5f, &integral), -0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(integral, -1.0f);
}
