/*
 * Checks how triangles and texture coordinates are built up over shared vertices. Positions come
 * first, then a triangle is added, its corners are bound to vertices, and each corner gets its UV.
 * A vertex has room for one UV, so a corner that needs a different one moves to a copy of the
 * vertex.
 */
#include "application/objectviewer/objectviewergeometry.h"

#include <gtest/gtest.h>

namespace {

const float* uvOf(cObjectViewerGeometry& g, uint32_t vertex)
{
    return static_cast<const float*>(g.getBuffer(IGeometry::PROPERTY_BUFFER, 0)) + 2 * vertex;
}

} // namespace

// Corners 1 and 2 lie on the diagonal and belong to both triangles with equal UVs. Six indices
// over four positions show that they are really shared.
TEST(ObjectViewerGeometry, AQuadKeepsFourVerticesAndItsBox)
{
    cObjectViewerGeometry g;
    g.addVertex(0, 16, 16);
    g.addVertex(1, 16, -16);
    g.addVertex(2, -16, 16);
    g.addVertex(3, -16, -16);
    const struct {
        uint32_t vertex;
        float u, v;
    } corners[2][3] = {{{0, 1, 0}, {1, 1, 1}, {2, 0, 0}}, {{3, 0, 1}, {2, 0, 0}, {1, 1, 1}}};
    for (const auto& triangle : corners) {
        const uint32_t t = g.addTriangle();
        for (uint32_t c = 0; c < 3; ++c) {
            // addUV may replace the vertex number with that of a copy, so it works on a local
            // variable and the table stays intact for the comparison.
            uint32_t vertex = triangle[c].vertex;
            g.addVertexToTriangle(t, c, vertex);
            g.addUV(t, c, vertex, triangle[c].u, triangle[c].v);
            EXPECT_EQ(vertex, triangle[c].vertex) << "a shared corner with the same UV is not copied";
        }
    }
    EXPECT_EQ(g.getBufferLength(IGeometry::INDEX_BUFFER), 6u);
    EXPECT_EQ(g.getBufferLength(IGeometry::POSITION_BUFFER), 4u);
    EXPECT_EQ(g.getNProperty(), 1);
    EXPECT_EQ(g.getBufferElementCount(IGeometry::PROPERTY_BUFFER, 0), 2);
    EXPECT_EQ(g.getBuffer(IGeometry::NORMAL_BUFFER, 0), nullptr);
    Vector4 lo, hi;
    g.getMinMax(&lo, &hi);
    EXPECT_EQ(lo.x, -16.0f);
    EXPECT_EQ(hi.y, 16.0f);
    EXPECT_EQ(lo.z, 0.0f);
    EXPECT_EQ(hi.z, 0.0f);
    EXPECT_EQ(uvOf(g, 3)[1], 1.0f);
}

// Vertex 1 already has U 0.25 from the first triangle, so asking for 0.75 makes a copy. Vertices 0
// to 2 exist, hence the copy's number 3, which is handed back through the last number passed in.
TEST(ObjectViewerGeometry, ACornerWithAnotherUVGetsACopyOfItsVertex)
{
    cObjectViewerGeometry g;
    g.addVertex(0, 1, 2);
    g.addVertex(1, 3, 4);
    g.addVertex(2, 5, 6);
    uint32_t t = g.addTriangle();
    for (uint32_t c = 0; c < 3; ++c) {
        uint32_t v = c;
        g.addVertexToTriangle(t, c, v);
        g.addUV(t, c, v, 0.25f, 0.5f);
    }
    t = g.addTriangle();
    uint32_t v = 1;
    g.addVertexToTriangle(t, 0, v);
    g.addUV(t, 0, v, 0.75f, 0.5f);
    ASSERT_EQ(v, 3u);
    EXPECT_EQ(g.getNVertex(), 4u);
    // Index 3 is the first corner of the second triangle.
    EXPECT_EQ(g.getIndex(3), 3u) << "the corner points at the copy";
    EXPECT_EQ(g.getIndex(1), 1u) << "the first triangle keeps the original";
    const float* p = static_cast<const float*>(g.getBuffer(IGeometry::POSITION_BUFFER, 0));
    // Positions take three floats per vertex, so the copy begins at 3 * 3 = 9 and repeats the 3
    // and 4 of vertex 1.
    EXPECT_EQ(p[9], 3.0f);
    EXPECT_EQ(p[10], 4.0f);
    EXPECT_EQ(uvOf(g, 3)[0], 0.75f);
    EXPECT_EQ(uvOf(g, 1)[0], 0.25f);
}
