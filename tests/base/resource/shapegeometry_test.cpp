/*
 * Checks how an outline is turned into a triangle list with texture coordinates, and the two
 * polygon helpers for point and segment tests. The geometry tests pass an outline to setShape,
 * then read vertex count, positions and UVs back from the same object. A captured log tells a
 * failed triangulation or a full buffer from a normal result. Winding matters: outlines meant to
 * be filled run clockwise with y pointing up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/resource/shapegeometry.h"
#include "support/logcapture.h"

namespace {

// Twice the signed area of the triangles, summed: the shape's area when they tile it.
float coveredArea(const cShapeGeometry& g)
{
    const float* p = g.getPositions();
    float area = 0.0f;
    // Adding 2 on the left keeps an empty geometry out of the loop; subtracting it from an
    // unsigned count of 0 would wrap.
    for (uint32_t t = 0; t + 2 < g.getVertexCount(); t += 3) {
        const float* a = p + t * 3;
        const float* b = a + 3;
        const float* c = a + 6;
        // Taking each triangle's absolute area makes overlaps add up instead of cancelling.
        // Corners (0,0), (10,0), (0,10) give |10 * 10 - 0 * 0| * 0.5 = 50.
        area += std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) * 0.5f;
    }
    return area;
}

TEST(ShapeGeometry, SquareGetsThreeBandsAndAnInnerSquare)
{
    cShapeGeometry g;
    const Vector4 square[4] = {Vector4(0, 0, 0, 0), Vector4(0, 100, 0, 0), Vector4(100, 100, 0, 0),
                               Vector4(100, 0, 0, 0)};
    LogScope log;
    g.setShape(square, nullptr, 4);
    EXPECT_FALSE(log->contains("Triangulation failed!")) << log->all();
    const uint32_t n = g.getVertexCount();
    ASSERT_GT(n, 0u);
    ASSERT_EQ(n % 3, 0u);
    EXPECT_EQ(g.getBufferLength(IGeometry::INDEX_BUFFER), n);
    EXPECT_NE(g.getStateFlags() & RESOURCE_DIRTY, 0);

    const float* uv = g.getUVs();
    const float* p = g.getPositions();
    // Reversed extremes, so the first inner vertex replaces both.
    float innerMin = 1e9f, innerMax = -1e9f;
    bool sawOutline = false;
    for (uint32_t v = 0; v < n; ++v) {
        EXPECT_GE(uv[v * 2 + 1], 0.0f);
        EXPECT_LE(uv[v * 2 + 1], 1.0f + 1e-5f);
        EXPECT_GE(p[v * 3], -1e-3f);
        EXPECT_LE(p[v * 3], 100.0f + 1e-3f);
        // The second texture coordinate runs from 0 on the outline to 1 on the inner square, which
        // is how the loop tells the two apart.
        if (uv[v * 2 + 1] == 0.0f) {
            sawOutline = true;
            const bool onEdge = std::fabs(p[v * 3]) < 1e-3f || std::fabs(p[v * 3] - 100) < 1e-3f ||
                                std::fabs(p[v * 3 + 1]) < 1e-3f || std::fabs(p[v * 3 + 1] - 100) < 1e-3f;
            EXPECT_TRUE(onEdge) << p[v * 3] << "," << p[v * 3 + 1];
        }
        if (std::fabs(uv[v * 2 + 1] - 1.0f) < 1e-5f) {
            innerMin = std::fmin(innerMin, p[v * 3]);
            innerMax = std::fmax(innerMax, p[v * 3]);
        }
    }
    EXPECT_TRUE(sawOutline);
    // The inset is about 36.1 on each side, which leaves 100 - 2 * 36.1 = 27.8.
    EXPECT_NEAR(innerMax - innerMin, 27.8f, 0.3f);
    EXPECT_NEAR(innerMin, 36.1f, 0.3f);
    // The triangles cover the square once.
    EXPECT_NEAR(coveredArea(g), 10000.0f, 50.0f);
}

TEST(ShapeGeometry, CounterClockwiseOutlineCannotBeFilled)
{
    cShapeGeometry g;
    // The corners of the filled square in the opposite order.
    const Vector4 square[4] = {Vector4(0, 0, 0, 0), Vector4(100, 0, 0, 0), Vector4(100, 100, 0, 0),
                               Vector4(0, 100, 0, 0)};
    LogScope log;
    g.setShape(square, nullptr, 4);
    EXPECT_TRUE(log->contains("Triangulation failed!"));
    EXPECT_EQ(g.getVertexCount(), 0u);
}

TEST(ShapeGeometry, CollapsedInsetFillsTheOutlineItself)
{
    cShapeGeometry g;
    const Vector4 square[4] = {Vector4(0, 0, 0, 0), Vector4(0, 30, 0, 0), Vector4(30, 30, 0, 0),
                               Vector4(30, 0, 0, 0)};
    g.setShape(square, nullptr, 4);
    // An inset of about 36 does not fit into a side of 30, so two plain triangles remain, with the
    // first texture coordinate 0 throughout.
    ASSERT_EQ(g.getVertexCount(), 6u);
    EXPECT_NEAR(coveredArea(g), 900.0f, 1e-2f);
    for (uint32_t v = 0; v < 6; ++v) EXPECT_EQ(g.getUVs()[v * 2], 0.0f);
}

TEST(ShapeGeometry, TooManyTrianglesStopAtTheDeviceBuffer)
{
    cShapeGeometry g;
    // A fine outline of a large circle needs more vertices than the buffer holds.
    std::vector<Vector4> circle;
    for (int i = 0; i < 600; ++i) {
        // The negative angle makes the circle run clockwise, so it is the size and not the winding
        // that stops it.
        const float a = -6.2831853f * float(i) / 600.0f;
        circle.push_back(Vector4(50000.0f * std::cos(a), 50000.0f * std::sin(a), 0, 0));
    }
    LogScope log;
    g.setShape(circle.data(), nullptr, uint32_t(circle.size()));
    EXPECT_LE(g.getVertexCount(), cShapeGeometry::MAX_VERTEX);
    EXPECT_TRUE(log->contains("Shape exceeds 12000 vertices"));
}

TEST(ShapePolygonTests, PointInSquareAndCrossingSegments)
{
    const Vector4 sq[4] = {Vector4(0, 0, 0, 0), Vector4(10, 0, 0, 0), Vector4(10, 10, 0, 0), Vector4(0, 10, 0, 0)};
    EXPECT_TRUE(shapePointInPolygon(Vector4(5, 5, 0, 0), sq, 4));
    EXPECT_FALSE(shapePointInPolygon(Vector4(15, 5, 0, 0), sq, 4));
    // Edges are half open: a point on the y = 0 side counts as inside, one on the y = 10 side as
    // outside.
    EXPECT_TRUE(shapePointInPolygon(Vector4(5, 0, 0, 0), sq, 4));
    EXPECT_FALSE(shapePointInPolygon(Vector4(5, 10, 0, 0), sq, 4));
    Vector4 x;
    EXPECT_TRUE(shapeSegmentsIntersect(Vector4(10, 10, 0, 0), Vector4(0, 0, 0, 0), Vector4(0, 10, 0, 0),
                                       Vector4(10, 0, 0, 0), &x));
    EXPECT_NEAR(x.x, 5.0f, 1e-4f);
    // The lines through these segments meet at (2.5, 2.5), beyond the ends of both, so there is no
    // crossing. The output point may be null.
    EXPECT_FALSE(shapeSegmentsIntersect(Vector4(1, 1, 0, 0), Vector4(0, 0, 0, 0), Vector4(5, 0, 0, 0),
                                        Vector4(6, -1, 0, 0), nullptr));
}

} // namespace
