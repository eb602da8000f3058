/*
 * Checks how cLineGeometry turns lines into vertices by reading its position buffer back as plain
 * floats, three to a vertex and six vertices to a line. The index buffer length gives the vertices
 * in use, while the position buffer reports its full capacity of 12000 after a single line.
 * Further tests cover the capacity limit, queries that return nothing, and the dirty flag that
 * follows a lost device copy.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/resource/linegeometry.h"
#include "support/logcapture.h"

namespace {

void expectVertex(const float* v, float x, float y, float z)
{
    EXPECT_NEAR(v[0], x, 1e-3f);
    EXPECT_NEAR(v[1], y, 1e-3f);
    EXPECT_NEAR(v[2], z, 1e-3f);
}

TEST(LineGeometry, LineBecomesAQuadReachingBeyondItsEnds)
{
    cLineGeometry g;
    EXPECT_EQ(g.getStateFlags(), RESOURCE_LOADED);
    g.addLine(Vector4(0, 0, 0, 0), Vector4(10, 0, 0, 0));
    ASSERT_EQ(g.getBufferLength(IGeometry::INDEX_BUFFER), 6u);
    EXPECT_EQ(g.getBufferLength(IGeometry::POSITION_BUFFER), 12000u);
    EXPECT_NE(g.getStateFlags() & RESOURCE_DIRTY, 0);
    // With width 1 the quad grows by half a width on each side: y runs from -0.5 to 0.5 and x from
    // 0 - 0.5 to 10 + 0.5.
    const float* v = static_cast<float*>(g.getBuffer(IGeometry::POSITION_BUFFER, 0));
    expectVertex(v + 0, -0.5f, 0.5f, 0);
    expectVertex(v + 3, 10.5f, 0.5f, 0);
    expectVertex(v + 6, -0.5f, -0.5f, 0);
    expectVertex(v + 9, 10.5f, -0.5f, 0);
    expectVertex(v + 12, -0.5f, -0.5f, 0);
    expectVertex(v + 15, 10.5f, 0.5f, 0);

    // lineTo continues from the last end point.
    g.setLineWidth(2.0f);
    g.lineTo(Vector4(10, 10, 0, 0));
    // Half the new width is 1, so the line from (10, 0) up to (10, 10) has its first corner at (10
    // - 1, 0 - 1). It begins at float 18, after six vertices of three floats.
    expectVertex(v + 18, 9.0f, -1.0f, 0);
    g.clear();
    EXPECT_EQ(g.getBufferLength(IGeometry::INDEX_BUFFER), 0u);
}

TEST(LineGeometry, PointOnAnEmptyGeometryIsASquare)
{
    cLineGeometry g;
    g.lineTo(Vector4(5, 5, 0, 0));
    ASSERT_EQ(g.getBufferLength(IGeometry::INDEX_BUFFER), 6u);
    const float* v = static_cast<float*>(g.getBuffer(IGeometry::POSITION_BUFFER, 0));
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (int i = 0; i < 6; ++i) {
        minX = std::fmin(minX, v[i * 3]);
        maxX = std::fmax(maxX, v[i * 3]);
        minY = std::fmin(minY, v[i * 3 + 1]);
        maxY = std::fmax(maxY, v[i * 3 + 1]);
    }
    EXPECT_NEAR(maxX - minX, 1.0f, 1e-3f);
    EXPECT_NEAR(maxY - minY, 1.0f, 1e-3f);
    EXPECT_NEAR(minX, 4.5f, 1e-3f);
}

TEST(LineGeometry, CapacityAndUnsupportedQueries)
{
    cLineGeometry g;
    // 2000 lines of six vertices fill the 12000 exactly, so the next line must be refused with the
    // count unchanged.
    for (int i = 0; i < 2000; ++i) g.addLine(Vector4(0, float(i), 0, 0), Vector4(1, float(i), 0, 0));
    EXPECT_EQ(g.getBufferLength(IGeometry::INDEX_BUFFER), 12000u);
    LogScope log;
    g.addLine(Vector4(), Vector4(1, 1, 0, 0));
    EXPECT_EQ(g.getBufferLength(IGeometry::INDEX_BUFFER), 12000u);
    EXPECT_TRUE(log->contains("Failed to add line to lineGeometry! (MAX_LINE_VERTEX reached)"));

    EXPECT_EQ(g.getBuffer(IGeometry::PROPERTY_BUFFER, 0), nullptr);
    EXPECT_EQ(g.getBufferElementCount(4, 0), 0);
    Vector4 lo;
    g.getMinMax(&lo, &lo);
    // The count is taken before the NORMAL_BUFFER query, so it says nothing about that call.
    EXPECT_EQ(log->count("ASSERT FAILED"), 3u);
    EXPECT_EQ(g.getBuffer(IGeometry::NORMAL_BUFFER, 0), nullptr);
    EXPECT_EQ(g.getNProperty(), 0);
    EXPECT_EQ(g.getBufferKind(), 1u);
}

TEST(LineGeometry, LosingTheDeviceCopyMarksTheLinesForUpload)
{
    cLineGeometry g;
    g.setStateFlags(RESOURCE_LOADED | RESOURCE_BINDED);
    g.setStateFlags(RESOURCE_LOADED);
    EXPECT_EQ(g.getStateFlags(), RESOURCE_LOADED | RESOURCE_DIRTY);
    // The normal has length 5, yet the half width checked below stays 0.5: its length must not
    // scale the quad.
    g.setLineNormal(Vector4(0, 0, 5, 0));
    g.addLine(Vector4(0, 0, 0, 0), Vector4(0, 10, 0, 0));
    const float* v = static_cast<float*>(g.getBuffer(IGeometry::POSITION_BUFFER, 0));
    // Along y the quad's sides lie at x = -0.5 and 0.5.
    EXPECT_NEAR(std::fabs(v[0]), 0.5f, 1e-3f);
}

} // namespace
