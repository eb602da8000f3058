/*
 * Checks how closed outlines are cut into triangles, how field positions become texture
 * coordinates and what happens at the vertex limit. The helpers read the vertices back and rebuild
 * each triangle as a closed four-point outline, so that the general polygon functions can measure
 * it or test a point against it. Vertex count and summed area are compared together, since either
 * one alone could match a wrong cut.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/scene/polygon2d.h"
#include "game/common/tarmolcapturearea.h"
#include "game/tarmol2/rules/tarmol2backgroundgeometry.h"
#include "support/logcapture.h"

namespace {

Vector4 p(float x, float y) { return Vector4(x, y, 0.0f, 0.0f); }

// The triangles of the geometry, as the renderer reads them.
std::vector<Vector4> trianglesOf(const cTarmol2BackgroundGeometry& g)
{
    // Takes the positions in vertex order and does not go through the index buffer, so three
    // vertices in a row must form one triangle.
    std::vector<Vector4> out;
    for (uint32_t i = 0; i < g.getNVertex(); ++i) out.push_back(p(g.getPosition(i)[0], g.getPosition(i)[1]));
    return out;
}

// Adds up the triangles one by one, so an overlap is counted twice and a gap is missing from the
// sum. Either one moves the total away from the outline's own area.
float coveredArea(const cTarmol2BackgroundGeometry& g)
{
    float area = 0.0f;
    const std::vector<Vector4> t = trianglesOf(g);
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        // The first corner is repeated at the end because polygonArea expects a closed outline, as
        // in the test cases below.
        const Vector4 tri[4] = {t[i], t[i + 1], t[i + 2], t[i]};
        area += polygonArea(4, tri);
    }
    return area;
}

// Whether any triangle holds the point.
bool covers(const cTarmol2BackgroundGeometry& g, const Vector4& point)
{
    const std::vector<Vector4> t = trianglesOf(g);
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        const Vector4 tri[4] = {t[i], t[i + 1], t[i + 2], t[i]};
        if (pointInPolygon2D(point, tri, 4, false)) return true;
    }
    return false;
}

} // namespace

TEST(Tarmol2BackgroundGeometry, OutlinesAreCutIntoTrianglesCoveringExactlyTheirInside)
{
    struct tCase {
        const char* what;
        std::vector<Vector4> outline; // counter-clockwise, closed
        // A simple outline with n true corners gives n - 2 triangles: the L has six corners, so
        // four triangles and 12 vertices.
        uint32_t vertices;
        float area;
    };
    const tCase cases[] = {
        {"rectangle", {p(28, 96), p(1252, 96), p(1252, 772), p(28, 772), p(28, 96)}, 6, 1224.0f * 676.0f},
        // The points along the straight runs hold no area and are dropped first.
        {"rectangle with points on its sides",
         {p(28, 96), p(640, 96), p(1252, 96), p(1252, 400), p(1252, 772), p(28, 772), p(28, 96)}, 6, 1224.0f * 676.0f},
        // The notch of an L is a reflex corner: four triangles, none over the notch.
        {"L shape", {p(0, 0), p(100, 0), p(100, 50), p(50, 50), p(50, 100), p(0, 100), p(0, 0)}, 12, 7500.0f},
        {"triangle", {p(0, 0), p(10, 0), p(0, 10), p(0, 0)}, 3, 50.0f},
    };
    for (const tCase& c : cases) {
        // A new geometry for each case, so no vertices of the case before can add to the count.
        cTarmol2BackgroundGeometry g;
        EXPECT_TRUE(g.fillPolygon(uint32_t(c.outline.size()), c.outline.data())) << c.what;
        EXPECT_EQ(g.getNVertex(), c.vertices) << c.what;
        EXPECT_NEAR(coveredArea(g), c.area, 0.5f) << c.what;
        EXPECT_EQ(g.getBufferLength(IGeometry::INDEX_BUFFER), c.vertices) << c.what;
    }
    cTarmol2BackgroundGeometry l;
    const Vector4 L[] = {p(0, 0), p(100, 0), p(100, 50), p(50, 50), p(50, 100), p(0, 100), p(0, 0)};
    l.fillPolygon(7, L);
    // (75, 75) lies in the notch and (25, 75) in the upright arm, so a cut across the reflex
    // corner would fail the first check.
    EXPECT_FALSE(covers(l, p(75, 75)));
    EXPECT_TRUE(covers(l, p(25, 75)));
}

TEST(Tarmol2BackgroundGeometry, AClockwiseOutlineIsRefusedAndLeavesNothing)
{
    LogScope log;
    cTarmol2BackgroundGeometry g;
    const Vector4 square[] = {p(0, 0), p(10, 0), p(10, 10), p(0, 10), p(0, 0)};
    // A valid square goes in first, so that the refusal has triangles to remove and the count of 0
    // means something.
    ASSERT_TRUE(g.fillPolygon(5, square));
    const Vector4 clockwise[] = {p(0, 0), p(0, 10), p(10, 10), p(10, 0), p(0, 0)};
    EXPECT_FALSE(g.fillPolygon(5, clockwise));
    EXPECT_EQ(g.getNVertex(), 0u);
    EXPECT_TRUE(log->contains("Triangulation failed!"));
    // Two points or none make no triangle and no complaint.
    log->clear();
    EXPECT_TRUE(g.fillPolygon(2, square));
    EXPECT_TRUE(g.fillPolygon(0, nullptr));
    EXPECT_EQ(g.getNVertex(), 0u);
    EXPECT_FALSE(log->contains("failed"));
}

TEST(Tarmol2BackgroundGeometry, TexturesMapTheFieldAndTheCapacityHolds)
{
    cTarmol2BackgroundGeometry g;
    g.setTextureMapping(2048.0f, 1024.0f);
    g.setTextureTop(800.0f);
    // With the top at 800 the corner (0, 288) gets v = (800 - 288) / 1024 = 0.5, and x = 1024 gets
    // u = 1024 / 2048 = 0.5. The v coordinate grows downwards from the top.
    g.addTriangle(p(0, 800), p(1024, 800), p(0, 288));
    EXPECT_FLOAT_EQ(g.getTextureCoordinate(0)[0], 0.0f);
    EXPECT_FLOAT_EQ(g.getTextureCoordinate(0)[1], 0.0f);
    // Stored clockwise: A, C, B.
    EXPECT_FLOAT_EQ(g.getPosition(1)[1], 288.0f);
    EXPECT_FLOAT_EQ(g.getTextureCoordinate(1)[1], 0.5f);
    EXPECT_FLOAT_EQ(g.getTextureCoordinate(2)[0], 0.5f);
    LogScope log;
    // Far more triangles than fit. The count stops at the limit, and the message appears once
    // however many calls are refused.
    for (int i = 0; i < 1000; ++i) g.addTriangle(p(0, 0), p(1, 0), p(0, 1));
    EXPECT_EQ(g.getNVertex(), cTarmol2BackgroundGeometry::MAX_VERTICES);
    EXPECT_EQ(log->count("Unable to add more triangles to background geometry!"), 1u);
    g.clearGeometry();
    EXPECT_EQ(g.getNVertex(), 0u);
    EXPECT_NE(g.getStateFlags() & RESOURCE_DIRTY, 0);
}
