/*
 * Cuts a closed polygon, the level edge, along a drawn path and checks which piece is captured and
 * which remains as the new edge. A capture also saves the edge it replaces, which restore brings
 * back. The later cases cover refused paths, taking the whole remainder, and the geometry helpers
 * that simplify polygons and match points to segments.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/common/tarmolcapturearea.h"
#include "support/logcapture.h"

namespace {

// Every point gets the same z, so a test can check that captured points carry it through the cut.
Vector4 p(float x, float y) { return Vector4(x, y, 60.0f, 0.0f); }

// Polygons here are closed by repeating the first point, so the four corners count as five points.
const std::vector<Vector4> square = {p(0, 0), p(100, 0), p(100, 100), p(0, 100), p(0, 0)};

// Comparing these lists checks the number of points, their order and the starting point, not just
// the shape.
std::vector<std::pair<float, float>> xy(const Vector4* points, uint32_t n)
{
    std::vector<std::pair<float, float>> out;
    for (uint32_t i = 0; i < n; ++i) out.push_back({points[i].x, points[i].y});
    return out;
}

using tXY = std::vector<std::pair<float, float>>;

} // namespace

TEST(CaptureArea, CutsTheEdgeAndKeepsTheLargerPiece)
{
    // Cutting at x = 30 leaves pieces of 3000 and 7000, and the smaller is captured. In the tie at
    // x = 50, the piece holding the edge's first point (0, 0) stays. The bump takes 20 * 10 = 200,
    // and its four points join the square's five to make an edge of nine. Drawing a path backwards
    // must give the same points in the same order.
    struct Case {
        const char* what;
        std::vector<Vector4> path;
        float area;
        tXY captured;
        uint32_t edgePoints;
    } cases[] = {
        {"across, forward", {p(30, 0), p(30, 100)}, 3000, {{0, 0}, {30, 0}, {30, 100}, {0, 100}, {0, 0}}, 5},
        {"across, drawn backwards", {p(30, 100), p(30, 0)}, 3000, {{0, 0}, {30, 0}, {30, 100}, {0, 100}, {0, 0}}, 5},
        {"halves: the inner piece is taken", {p(50, 0), p(50, 100)}, 5000,
         {{100, 0}, {100, 100}, {50, 100}, {50, 0}, {100, 0}}, 5},
        {"a bump on one segment", {p(20, 0), p(20, 10), p(40, 10), p(40, 0)}, 200,
         {{40, 0}, {40, 10}, {20, 10}, {20, 0}, {40, 0}}, 9},
        {"the bump drawn backwards", {p(40, 0), p(40, 10), p(20, 10), p(20, 0)}, 200,
         {{40, 0}, {40, 10}, {20, 10}, {20, 0}, {40, 0}}, 9},
    };
    for (const Case& c : cases) {
        cTarmolCaptureArea area;
        area.setLevelEdgePoints(square.data(), uint32_t(square.size()));
        area.capture(c.path.data(), uint32_t(c.path.size()));
        EXPECT_FLOAT_EQ(area.getCapturedArea(), c.area) << c.what;
        EXPECT_EQ(xy(area.getCapturedPoints(), area.getNCapturedPoint()), c.captured) << c.what;
        EXPECT_EQ(area.getNLevelEdgePoint(), c.edgePoints) << c.what;
        // The saved edge is the uncut square, even where the new edge has nine points.
        EXPECT_EQ(area.getNPreviousEdgePoint(), 5u) << c.what;
        EXPECT_FLOAT_EQ(area.getCapturedPoints()[0].z, 60.0f) << c.what;
    }
}

TEST(CaptureArea, FailedCapturesChangeNothingButTheCapturedPolygon)
{
    cTarmolCaptureArea area;
    area.setLevelEdgePoints(square.data(), uint32_t(square.size()));
    const Vector4 across[] = {p(30, 0), p(30, 100)};
    area.capture(across, 2);
    // A filled polygon is needed first, so that the zero below shows a failed capture clearing it.
    ASSERT_EQ(area.getNCapturedPoint(), 5u);

    LogScope log;
    // The path starts on the edge but ends inside the polygon, so it cannot divide it.
    const Vector4 offEdge[] = {p(30, 0), p(60, 50)};
    area.capture(offEdge, 2);
    EXPECT_TRUE(log->contains("ASSERT FAILED"));
    EXPECT_EQ(area.getNCapturedPoint(), 0u);
    EXPECT_FLOAT_EQ(area.getCapturedArea(), 0.0f);
    EXPECT_EQ(area.getNLevelEdgePoint(), 5u);
    EXPECT_EQ(area.getNPreviousEdgePoint(), 5u);

    // After the first cut the bottom runs from x = 30 to 100, so (60, 0) does lie on the edge and
    // only the missing length is tested.
    const Vector4 dot[] = {p(60, 0), p(60, 0)}; // a zero chord: backward, and both pieces empty of area
    area.capture(dot, 2);
    EXPECT_FLOAT_EQ(area.getCapturedArea(), 0.0f);
    EXPECT_EQ(area.getNLevelEdgePoint(), 5u);
}

TEST(CaptureArea, RestoreUndoesOneCaptureAndCaptureSelfTakesTheRest)
{
    cTarmolCaptureArea area;
    area.setLevelEdgePoints(square.data(), uint32_t(square.size()));
    const Vector4 across[] = {p(30, 0), p(30, 100)};
    area.capture(across, 2);
    area.restore();
    EXPECT_EQ(xy(area.getLevelEdgePoints(), area.getNLevelEdgePoint()), xy(square.data(), 5));
    EXPECT_EQ(area.getNCapturedPoint(), 0u);
    // Restore empties the captured polygon but leaves its area at the last value, so the two can
    // disagree until the next capture.
    EXPECT_FLOAT_EQ(area.getCapturedArea(), 3000.0f);
    area.restore(); // nothing to go back to: the edge empties
    EXPECT_EQ(area.getNLevelEdgePoint(), 0u);
    EXPECT_EQ(area.getLevelEdgePoints(), nullptr);

    area.setLevelEdgePoints(square.data(), uint32_t(square.size()));
    // The whole square, 100 * 100, is taken and no edge remains, which is why a second call
    // asserts and sets the area to 0.
    area.captureSelf();
    EXPECT_FLOAT_EQ(area.getCapturedArea(), 10000.0f);
    EXPECT_EQ(area.getNLevelEdgePoint(), 0u);
    LogScope log;
    area.captureSelf();
    EXPECT_TRUE(log->contains("levelEdgePoints != NULL && nLevelEdgePoint != 0"));
    EXPECT_FLOAT_EQ(area.getCapturedArea(), 0.0f);
}

TEST(CaptureArea, EdgesAreSimplifiedAndPointsMatchSegments)
{
    cTarmolCaptureArea area;
    const Vector4 withMiddle[] = {p(0, 0), p(50, 0), p(100, 0), p(100, 100), p(0, 100), p(0, 0)};
    area.setLevelEdgePoints(withMiddle, 6);
    // (50, 0) lies on the straight line between its neighbours and is dropped.
    EXPECT_EQ(area.getNLevelEdgePoint(), 5u);

    // The two middle points share the whole parts 10 and 5, and one of them goes. The count is
    // passed in and updated in place.
    Vector4 twins[] = {p(0, 0), p(10.2f, 5.7f), p(10.9f, 5.1f), p(20, 30)};
    uint32_t n = 4;
    cTarmolCaptureArea::simplifyCapturePolygon(twins, &n);
    EXPECT_EQ(n, 3u);

    // A point 0.4 off a horizontal segment still matches, while on the diagonal 0.0005 passes and
    // 0.01 does not. A point beyond the end fails even when it is on the line.
    struct Case {
        Vector4 point, a, b;
        bool on;
    } cases[] = {
        {p(30.6f, 0.4f), p(0, 0), p(100, 0), true},
        {p(5, 5.0005f), p(0, 0), p(10, 10), true},
        {p(5, 5.01f), p(0, 0), p(10, 10), false},
        {p(101, 0), p(0, 0), p(100, 0), false},
    };
    for (const Case& c : cases) EXPECT_EQ(isPointOnSegment(c.point, c.a, c.b), c.on) << c.point.x << "," << c.point.y;

    // Segments are numbered by the point they end at, so the left side, from point 3 to point 4,
    // is 4. Had (50, 0) stayed in the edge, the answers would be 2 and 5.
    EXPECT_TRUE(area.findEdgeSegments(p(100, 0), p(0, 50)));
    EXPECT_EQ(area.getStartSegment(), 1u); // a vertex belongs to the segment that ends there
    EXPECT_EQ(area.getEndSegment(), 4u);
    EXPECT_FLOAT_EQ(polygonArea(5, square.data()), 10000.0f);
    EXPECT_FLOAT_EQ(polygonArea(1, square.data()), 0.0f);
}
