#include <gtest/gtest.h>

#include <cmath>

#include "base/scene/polygon2d.h"

namespace {

Vector4 p(float x, float y, float z = 0.0f) { return Vector4(x, y, z, 0.0f); }

const Vector4 square[] = {p(0, 0), p(10, 0), p(10, 10), p(0, 10)};
const Vector4 triangle[] = {p(0, 0), p(10, 0), p(0, 10)};

} // namespace

TEST(Polygon2D, PointInPolygonInBothModes)
{
    struct Case {
        Vector4 point;
        const Vector4* polygon;
        uint32_t count;
        bool exact, fast;
    } cases[] = {
        {p(5, 5), square, 4, true, true},
        {p(15, 5), square, 4, false, false},
        {p(5, 0), square, 4, true, true},    // the bottom edge counts as inside
        {p(5, 10), square, 4, false, false}, // the top edge does not
        {p(1, 5), triangle, 3, true, false}, // the fast form misses near the slanted edge
        {p(1, 1), square, 0, false, false},  // no vertices
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pointInPolygon2D(c.point, c.polygon, c.count, false), c.exact) << c.point.x << "," << c.point.y;
        EXPECT_EQ(pointInPolygon2D(c.point, c.polygon, c.count, true), c.fast) << c.point.x << "," << c.point.y;
    }
}

TEST(Polygon2D, SegmentsMeetWithTheirPoint)
{
    Vector4 out(-1, -1, -1, -1);
    EXPECT_TRUE(segmentsIntersect2D(p(10, 0), p(0, 0, 7), p(5, -5), p(5, 5), &out));
    EXPECT_FLOAT_EQ(out.x, 5.0f);
    EXPECT_FLOAT_EQ(out.y, 0.0f);
    EXPECT_FLOAT_EQ(out.z, 7.0f); // z comes from a0

    EXPECT_FALSE(segmentsIntersect2D(p(10, 0), p(0, 0), p(5, 1), p(5, 5), nullptr));

    // |r| = 0.5 counts as parallel; both start at whole x 0, so the y ranges decide.
    EXPECT_TRUE(segmentsIntersect2D(p(0.5f, 0.5f), p(0, 0), p(0, 0.5f), p(0.5f, 0)));

    // Collinear: b1 lies outside A's box, so the point is b0.
    out = p(-1, -1);
    EXPECT_TRUE(segmentsIntersect2D(p(10, 0), p(0, 0), p(5, 0), p(15, 0), &out));
    EXPECT_FLOAT_EQ(out.x, 5.0f);
    // Parallel at another height never meets.
    EXPECT_FALSE(segmentsIntersect2D(p(10, 0), p(0, 0), p(5, 3), p(15, 3)));

    // A miss leaves the out point alone.
    out = p(-1, -1);
    EXPECT_FALSE(segmentsIntersect2D(p(1, 0), p(0, 0), p(5, -5), p(5, 5), &out));
    EXPECT_FLOAT_EQ(out.x, -1.0f);
}

TEST(Polygon2D, PolylineCrossing)
{
    const Vector4 line[] = {p(0, 0), p(10, 0), p(10, 10)};
    EXPECT_TRUE(isPolylineCrossingSegment2D(line, p(5, 5), p(15, 5), 3));  // second edge
    EXPECT_FALSE(isPolylineCrossingSegment2D(line, p(0, 10), p(5, 5), 3)); // the open side is not an edge
    EXPECT_FALSE(isPolylineCrossingSegment2D(line, p(5, -5), p(5, 5), 1));
}

TEST(Polygon2D, DistancesAtTheirLimits)
{
    EXPECT_FALSE(isWithinDistance2D(p(0, 0), p(3, 4), 5.0f)); // equal is outside
    EXPECT_TRUE(isWithinDistance2D(p(0, 0), p(3, 4, 100), 5.01f)); // z is not read

    EXPECT_TRUE(isPointNearSegment2D(p(5, 2), p(0, 0), p(10, 0), 2.0f)); // equal is inside
    EXPECT_FALSE(isPointNearSegment2D(p(5, 2.1f), p(0, 0), p(10, 0), 2.0f));
    EXPECT_TRUE(isPointNearSegment2D(p(12, 0), p(0, 0), p(10, 0), 2.0f)); // beyond the end, near e1
    EXPECT_FALSE(isPointNearSegment2D(p(3, 4), p(1, 1), p(1, 1), 3.0f)); // a point segment
    EXPECT_TRUE(isPointNearSegment2D(p(3, 4), p(1, 1), p(1, 1), 3.7f));
    // Ends that differ in z add the height to the distance.
    EXPECT_FALSE(isPointNearSegment2D(p(10, 0), p(10, 0, 4), p(0, 0, 0), 2.0f));
}

TEST(Polygon2D, AngleOfDirection)
{
    const float pi = 3.14159265f;
    EXPECT_NEAR(angleOfDirection2D(0, -1), 1.5f * pi, 1e-5f);
    EXPECT_NEAR(angleOfDirection2D(1, 0), 0.0f, 1e-6f);
    EXPECT_NEAR(angleOfDirection2D(-1, 0), pi, 1e-6f);
    EXPECT_NEAR(angleOfDirection2D(2.0f, 1), 0.0f, 1e-6f); // clamped
    EXPECT_NEAR(angleOfDirection2D(NAN, 1), pi, 1e-6f);
    EXPECT_NEAR(angleOfDirectionVector2D(p(0, 1)), 0.5f * pi, 1e-6f);
}
