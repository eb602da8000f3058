/*
 * Tests the cursor's built-in square, its transform and the ownership of its geometry. A cursor
 * starts with a loaded 40 by 40 square and no material; scale and position reach it through the
 * world matrix. A geometry passed in replaces the square but still belongs to the caller.
 */
#include <gtest/gtest.h>

#include "base/resource/cursor.h"
#include "base/resource/geometry.h"
#include "base/scene/transform.h"
#include "resourcefixture.h"

namespace {

class Cursor : public testing::Test {
protected:
    // Registered in the constructor, so the transform factory is in place before a test body
    // creates a cursor.
    Cursor() { setKernelFactory(ClassID::TRANSFORM, createTransform); }
    cResourceServices services;
};

TEST_F(Cursor, BuildsItsSquare)
{
    cCursor cursor;
    IGeometry* g = cursor.getGeometry();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->getBufferLength(IGeometry::POSITION_BUFFER), 4u);
    EXPECT_EQ(g->getBufferLength(IGeometry::INDEX_BUFFER), 6u);
    ASSERT_EQ(g->getNProperty(), 1);
    EXPECT_EQ(g->getBufferElementCount(IGeometry::PROPERTY_BUFFER, 0), 2);
    // Two floats per vertex, so element 7 is the second coordinate of the fourth and last vertex.
    EXPECT_EQ(static_cast<float*>(g->getBuffer(IGeometry::PROPERTY_BUFFER, 0))[7], 1.0f);
    EXPECT_EQ(g->getStateFlags(), RESOURCE_LOADED);
    Vector4 lo, hi;
    g->getMinMax(&lo, &hi);
    EXPECT_EQ(lo.x, 0.0f);
    EXPECT_EQ(hi.x, 40.0f);
    EXPECT_EQ(hi.y, 40.0f);
    EXPECT_EQ(hi.z, 0.0f);
    EXPECT_EQ(cursor.getMaterial(), nullptr);
    EXPECT_EQ(cursor.getCursorState(), 0);
    EXPECT_EQ(cursor.getWorldMatrix()[12], 0.5f);
}

TEST_F(Cursor, ScaleAndPositionReachTheWorldMatrix)
{
    cCursor cursor;
    cursor.setScale(0.8f);
    cursor.setPosition(Vector4(100, 50, 0, 1));
    const float* m = cursor.getWorldMatrix();
    // 40 times 0.8 is 32, the scaled edge length.
    EXPECT_FLOAT_EQ(m[0] * 40.0f, 32.0f);
    EXPECT_FLOAT_EQ(m[5] * 40.0f, 32.0f);
    EXPECT_EQ(m[12], 100.0f);
    EXPECT_EQ(m[13], 50.0f);
    cursor.setCursorState(1);
    EXPECT_EQ(cursor.getCursorState(), 1);
}

TEST_F(Cursor, ReplacedGeometryIsNotOwned)
{
    services.useRenderer();
    cGeometry other, third;
    {
        // The inner scope destroys the cursor while both replacement geometries are still alive to
        // be examined.
        cCursor cursor;
        services.renderer.bindGeometry(cursor.getGeometry());
        cursor.setGeometry(&other);
        EXPECT_EQ(services.renderer.count("unbindGeometry"), 1u);
        cursor.setGeometry(&third);
        EXPECT_EQ(cursor.getGeometry(), &third);
    }
    // Both still alive: the cursor deleted only its own square.
    EXPECT_EQ(other.getBufferLength(IGeometry::POSITION_BUFFER), 0u);
    // The second replacement and the cursor's destruction together add exactly one more unbind.
    EXPECT_EQ(services.renderer.count("unbindGeometry"), 2u);
}

} // namespace
