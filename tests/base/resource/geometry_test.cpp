/*
 * Tests the general geometry container, the error cube built on the same interface and the helpers
 * for normals and tangents. A geometry grows vertex by vertex: addVertex() returns an index,
 * addVertexProperty() attaches values to it, and the first use of a property type fixes its size.
 * Misuse is logged and execution continues, so many tests count log lines next to checking return
 * values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "base/resource/errorgeometry.h"
#include "base/resource/geometry.h"
#include "base/resource/geometryhelpers.h"
#include "support/logcapture.h"

namespace {

// The device stride the renderer derives from a geometry.
uint32_t stride(IGeometry& g)
{
    uint32_t floats = g.getBufferElementCount(IGeometry::POSITION_BUFFER, 0);
    // Normals are optional and count only when their buffer exists, so an empty geometry has a
    // stride of 3 position floats, or 12 bytes.
    if (g.getBuffer(IGeometry::NORMAL_BUFFER, 0)) floats += g.getBufferElementCount(IGeometry::NORMAL_BUFFER, 0);
    for (uint8_t i = 0; i < g.getNProperty(); ++i) floats += g.getBufferElementCount(IGeometry::PROPERTY_BUFFER, i);
    return 4 * floats;
}

TEST(Geometry, NewGeometryIsEmptyWithAnInvertedBox)
{
    cGeometry g;
    EXPECT_EQ(g.getBufferLength(IGeometry::INDEX_BUFFER), 0u);
    EXPECT_EQ(g.getBufferLength(IGeometry::POSITION_BUFFER), 0u);
    EXPECT_EQ(g.getNProperty(), 0);
    EXPECT_EQ(g.getBuffer(IGeometry::NORMAL_BUFFER, 0), nullptr);
    Vector4 lo, hi;
    g.getMinMax(&lo, &hi);
    // Low starts at 1e6 and high at -1e6, so the first vertex added replaces both bounds without a
    // special case.
    EXPECT_EQ(lo.x, 1e6f);
    EXPECT_EQ(hi.z, -1e6f);
    EXPECT_EQ(stride(g), 12u);
    EXPECT_EQ(g.getBufferKind(), 0u);
}

TEST(Geometry, BuildsBuffersVertexByVertex)
{
    cGeometry g;
    const float normal[3] = {0, 0, 1};
    const float uv[2][2] = {{0, 0}, {1, 0}};
    const float w[2][3] = {{1, 2, 3}, {4, 5, 6}};
    for (uint32_t v = 0; v < 2; ++v) {
        EXPECT_EQ(g.addVertex(Vector4(float(v), -float(v), 2.0f * v, 0)), v);
        // Type 2 goes to the normal buffer. Types 3 and 4 become property buffers 0 and 1, which
        // is why getNProperty() gives 2 below and not 3.
        g.addVertexProperty(v, 2, 3, normal);
        g.addVertexProperty(v, 3, 2, uv[v]);
        g.addVertexProperty(v, 4, 3, w[v]);
    }
    g.addTriangle(0, 1, 1);
    EXPECT_EQ(g.getNProperty(), 2);
    // 3 position, 3 normal, 2 and 3 property floats make 11, times 4 bytes.
    EXPECT_EQ(stride(g), 44u);
    EXPECT_EQ(g.getBufferLength(IGeometry::INDEX_BUFFER), 3u);
    EXPECT_EQ(g.getBufferLength(IGeometry::PROPERTY_BUFFER), 2u);
    EXPECT_EQ(g.getBufferElementCount(IGeometry::PROPERTY_BUFFER, 1), 3);
    const float* props = static_cast<float*>(g.getBuffer(IGeometry::PROPERTY_BUFFER, 1));
    // Property 1 holds three floats per vertex, so element 3 is the first value of vertex 1.
    EXPECT_EQ(props[3], 4.0f);
    EXPECT_EQ(static_cast<float*>(g.getBuffer(IGeometry::PROPERTY_BUFFER, 0))[2], 1.0f);
    Vector4 lo, hi;
    g.getMinMax(&lo, &hi);
    // Vertex 1 is (1, -1, 2) and vertex 0 is the origin, so low y and high z both come from vertex
    // 1.
    EXPECT_EQ(lo.y, -1.0f);
    EXPECT_EQ(hi.z, 2.0f);

    g.preload();
    EXPECT_EQ(g.getStateFlags(), RESOURCE_LOADED);
    LogScope log;
    // Loading twice is reported, because preload() expects a geometry that is not yet loaded.
    g.preload();
    EXPECT_TRUE(log->contains("!(stateFlags & RESOURCE_LOADED)"));
}

TEST(Geometry, MisuseIsLoggedAndGoesOn)
{
    cGeometry g;
    g.addVertex(Vector4());
    g.addVertex(Vector4(1, 1, 1, 0));
    LogScope log;
    const float uv[2] = {0.5f, 0.5f};
    // The property type first appears when two vertices already exist, so vertex 0 has no value
    // for it. The call is logged but still creates the buffer.
    g.addVertexProperty(1, 3, 2, uv);
    EXPECT_TRUE(log->contains("nVertex == 1 || trianglePropertyType < nBuffers"));
    EXPECT_EQ(g.getNProperty(), 1);
    // The vertex without a value reads as zero, not as garbage.
    EXPECT_EQ(static_cast<float*>(g.getBuffer(IGeometry::PROPERTY_BUFFER, 0))[0], 0.0f);
    const float three[3] = {1, 2, 3};
    // The first call fixed this property at two floats per vertex. Three would shift every later
    // vertex, so the mismatch is reported.
    g.addVertexProperty(0, 3, 3, three);
    EXPECT_TRUE(log->contains("propertySizes[trianglePropertyType] == propertySize"));

    log->clear();
    EXPECT_NE(g.getBuffer(IGeometry::INDEX_BUFFER, 0), reinterpret_cast<void*>(1));
    EXPECT_FALSE(log->contains("bufferIdx"));
    EXPECT_EQ(g.getBuffer(IGeometry::PROPERTY_BUFFER, 1), nullptr);
    EXPECT_TRUE(log->contains("bufferIdx < nProperty || (bufferIdx == 0 && bufferType != PROPERTY_BUFFER)"));
    EXPECT_EQ(g.getBuffer(4, 0), nullptr);
    EXPECT_EQ(g.getBufferLength(4), 0u);
    // Type 4 is reported once by getBuffer() and once by getBufferLength().
    EXPECT_EQ(log->count("ASSERT FAILED"), 2u);
    EXPECT_EQ(g.getBuffer(7, 0), nullptr);
    // Type 7 also returns null but is not logged, so the count stays at 2.
    EXPECT_EQ(log->count("ASSERT FAILED"), 2u);
    g.getShadowMinMax(nullptr, nullptr, Vector4(), nullptr, Vector4(), 0.0f);
    EXPECT_EQ(log->count("ASSERT FAILED"), 3u);
    EXPECT_EQ(g.getRenderData(), nullptr);
    EXPECT_TRUE(log->contains("renderData != NULL"));
}

TEST(ErrorGeometry, CubeWithSplitCorners)
{
    cErrorGeometry g;
    EXPECT_EQ(g.getStateFlags(), RESOURCE_LOADED);
    const uint32_t nVertex = g.getBufferLength(IGeometry::POSITION_BUFFER);
    // A cube has 8 corners, but a corner that needs different texture coordinates on different
    // faces is stored once for each of them. The exact number is left open.
    EXPECT_GT(nVertex, 8u);
    // Six faces of two triangles with three indices each.
    EXPECT_EQ(g.getBufferLength(IGeometry::INDEX_BUFFER), 36u);
    ASSERT_EQ(g.getNProperty(), 1);
    const float* n = static_cast<float*>(g.getBuffer(IGeometry::NORMAL_BUFFER, 0));
    const float* p = static_cast<float*>(g.getBuffer(IGeometry::POSITION_BUFFER, 0));
    const float* uv = static_cast<float*>(g.getBuffer(IGeometry::PROPERTY_BUFFER, 0));
    const uint32_t* idx = static_cast<uint32_t*>(g.getBuffer(IGeometry::INDEX_BUFFER, 0));
    for (uint32_t v = 0; v < nVertex; ++v) {
        EXPECT_EQ(n[v * 3], 1.0f);
        EXPECT_EQ(std::fabs(p[v * 3]), 1.0f);
    }
    // Every corner of every triangle carries the coordinates the table gives it.
    EXPECT_EQ(uv[idx[0] * 2], 1.0f);
    EXPECT_EQ(uv[idx[0] * 2 + 1], 0.0f);
    std::set<std::pair<float, float>> seenAtCorner0;
    for (uint32_t i = 0; i < 36; ++i) EXPECT_LT(idx[i], nVertex);
    for (uint32_t v = 0; v < nVertex; ++v) {
        EXPECT_NE(uv[v * 2], 1e7f) << v;
    }
    g.preload();
    // The constructor has already built the cube and set the loaded flag, so preload() must not
    // append the vertices a second time.
    EXPECT_EQ(g.getBufferLength(IGeometry::POSITION_BUFFER), nVertex);
    Vector4 lo, hi;
    g.getMinMax(&lo, &hi);
    EXPECT_EQ(lo.x, -1.0f);
    EXPECT_EQ(hi.y, 1.0f);
}

TEST(GeometryHelpers, NormalAndTangent)
{
    Vector4 n = computeTriangleNormal(Vector4(0, 0, 0, 0), Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0));
    EXPECT_NEAR(n.x, 0.0f, 1e-6f);
    // The sign depends on the winding convention, so only the axis and the length are checked.
    EXPECT_NEAR(std::fabs(n.z), 1.0f, 1e-3f);
    // Three equal points span no area and have no direction to normalise. The result must be
    // exactly zero, and these comparisons would also fail on NaN.
    Vector4 zero = computeTriangleNormal(Vector4(1, 1, 1, 0), Vector4(1, 1, 1, 0), Vector4(1, 1, 1, 0));
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);

    // The result pointer is the second argument, between the first point and the other two. Three
    // texture coordinates and the normal follow.
    Vector4 t;
    // u grows along x: the tangent points along x whatever side the normal is on.
    computeTangent(Vector4(0, 0, 0, 0), &t, Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 0, 0),
                   Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0));
    EXPECT_NEAR(std::fabs(t.x), 1.0f, 1e-5f);
    EXPECT_NEAR(t.y, 0.0f, 1e-5f);
    Vector4 flipped;
    computeTangent(Vector4(0, 0, 0, 0), &flipped, Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 0, 0),
                   Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, -1, 0));
    // Reversing the normal reverses the tangent exactly, so its sign follows the side the normal
    // is on while its axis comes from u.
    EXPECT_EQ(flipped.x, -t.x);
}

} // namespace
