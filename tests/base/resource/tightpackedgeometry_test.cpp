/*
 * Tests how geometries with the same vertex layout are packed into one common vertex and index
 * buffer. Helpers build small geometries through the public calls, preload() packs them, and the
 * tests read the shared arrays by the id from getSharedBufferId() or a single geometry's
 * attributes by getAttribute(). The shared buffers are reached through static calls and outlive
 * single objects, so the order of preloading and destruction decides offsets and counts. Failed
 * asserts do not end the run here; a LogScope opened before the call catches their text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "base/resource/tightpackedgeometry.h"
#include "resourcefixture.h"
#include "support/logcapture.h"

namespace {

// A quad of two triangles with normals and one texture channel, offset along x.
std::unique_ptr<cKmfGeometryTightPacked> quad(float x, bool secondChannel = false)
{
    // The attributes filled in decide the layout, so all quads without the second channel go to
    // the same shared buffer.
    auto g = std::make_unique<cKmfGeometryTightPacked>();
    for (uint32_t v = 0; v < 4; ++v) {
        g->setVertexPosition(v, x + float(v % 2), float(v / 2), 0.0f);
        g->addVertexNormal(v, 0, 0, 1);
    }
    const uint32_t corners[2][3] = {{0, 1, 2}, {2, 1, 3}};
    for (uint32_t t = 0; t < 2; ++t) {
        EXPECT_EQ(g->addTriangle(), t);
        for (uint32_t c = 0; c < 3; ++c) {
            uint32_t v = corners[t][c];
            g->addVertexToTriangle(t, c, v);
            // addUV takes v by address because it may split the vertex and write back a new index.
            // Here the coordinate depends on v alone, so corners that share a vertex agree and the
            // quad keeps its 4 vertices.
            g->addUV(t, c, &v, 0, float(v % 2), float(v / 2));
            if (secondChannel) g->addUV(t, c, &v, 1, 0.5f, 0.5f);
        }
    }
    return g;
}

TEST(TightPackedGeometry, OneLayoutSharesOneBuffer)
{
    auto a = quad(0), b = quad(10), c = quad(20, true);
    EXPECT_EQ(a->getVertexCount(), 4u);
    // The preload order fixes the offsets: a takes vertices 0 to 3 and indices 0 to 5, and b
    // follows at vertex 4 and index 6. The extra texture channel gives c another layout and so
    // another buffer.
    a->preload();
    b->preload();
    c->preload();
    ASSERT_EQ(a->getSharedBufferId(), b->getSharedBufferId());
    EXPECT_NE(c->getSharedBufferId(), a->getSharedBufferId());
    const uint8_t id = a->getSharedBufferId();
    // Bytes per vertex: three position, three normal and two texture floats make 32, and a second
    // channel makes 40.
    EXPECT_EQ(cKmfGeometryTightPacked::getSharedStride(id), 4u * (3 + 3 + 2));
    EXPECT_EQ(cKmfGeometryTightPacked::getSharedStride(c->getSharedBufferId()), 4u * (3 + 3 + 2 + 2));
    EXPECT_EQ(b->getStartIndex(), 6u);
    EXPECT_EQ(b->getMinVertexIndex(), 4u);
    const uint32_t* indices = cKmfGeometryTightPacked::getSharedIndices(id);
    // Shared indices are already rebased: b's last corner is its own vertex 3, stored as 7 because
    // a's 4 vertices come first.
    EXPECT_EQ(indices[6 + 5], 3u + 4u);
    // Unbound, any geometry of the layout hands out the whole shared buffer.
    EXPECT_EQ(a->getBufferLength(IGeometry::POSITION_BUFFER), 8u);
    EXPECT_EQ(a->getBufferLength(IGeometry::INDEX_BUFFER), 12u);
    EXPECT_EQ(a->getBufferKind(), 2u);
    const float* vertices = static_cast<float*>(b->getBuffer(IGeometry::POSITION_BUFFER, 0));
    // b's vertex 1 is x = 11, y = 0, normal (0, 0, 1), uv (1, 0).
    const float* v1 = vertices + (4 + 1) * 8;
    EXPECT_EQ(v1[0], 11.0f);
    EXPECT_EQ(v1[5], 1.0f);
    EXPECT_EQ(v1[6], 1.0f);
    EXPECT_EQ(v1[7], 0.0f);
    EXPECT_EQ(a->getStateFlags(), RESOURCE_LOADED);
}

TEST(TightPackedGeometry, DestroyingOneKeepsTheOthersOfItsLayout)
{
    auto a = quad(0), b = quad(10);
    a->preload();
    b->preload();
    const uint8_t id = a->getSharedBufferId();
    b.reset();
    // b's range stays in the shared buffer while a still uses the layout, so the count remains 8
    // and no offsets move.
    EXPECT_EQ(cKmfGeometryTightPacked::getSharedVertexCount(id), 8u);
    EXPECT_EQ(a->getStateFlags(), RESOURCE_LOADED);
    EXPECT_EQ(a->getBufferLength(IGeometry::INDEX_BUFFER), 12u);
    // Once the last geometry of the layout is gone its contents are dropped, so fresh starts at 4
    // vertices and is not appended to the old 8.
    a.reset();
    auto fresh = quad(0);
    fresh->preload();
    EXPECT_EQ(cKmfGeometryTightPacked::getSharedVertexCount(fresh->getSharedBufferId()), 4u);
}

TEST(TightPackedGeometry, PackingIntoABoundLayoutUnbindsIt)
{
    cResourceServices services;
    services.useRenderer();
    auto a = quad(0), b = quad(10);
    a->preload();
    services.renderer.bindGeometry(a.get());
    EXPECT_NE(a->getStateFlags() & RESOURCE_BINDED, 0);
    // Bound: each geometry draws its own range.
    EXPECT_EQ(a->getBufferLength(IGeometry::INDEX_BUFFER), 6u);
    // Packing b changes the shared data a was bound with, so the layout is unbound first.
    // Afterwards a has lost its loaded flag, while b is loaded but not bound.
    b->preload();
    EXPECT_EQ(services.renderer.count("unbindGeometry"), 1u);
    EXPECT_EQ(a->getStateFlags() & RESOURCE_LOADED, 0) << "its device copy is gone";
    EXPECT_EQ(b->getStateFlags(), RESOURCE_LOADED);
    LogScope log;
    // A geometry that was never packed has no buffer id in range, so getRenderData() logs the
    // failed check and returns null.
    cKmfGeometryTightPacked unpacked;
    EXPECT_EQ(unpacked.getRenderData(), nullptr);
    EXPECT_TRUE(log->contains("tightPackedBufferID < nTightPackedBuffer"));
}

TEST(TightPackedGeometry, TextureCoordinatesAndColoursSplitVertices)
{
    cKmfGeometryTightPacked g;
    g.setVertexPosition(0, 0, 0, 0);
    g.addTriangle();
    g.addTriangle();
    uint32_t v = 0;
    g.addUV(0, 0, &v, 0, 0.5f, 0.5f);
    // A second triangle brings the same coordinate to vertex 0, so nothing is split.
    g.addUV(1, 0, &v, 0, 0.5f, 0.5f);
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(g.getVertexCount(), 1u);
    v = 0;
    // Vertex 0 already holds (0.5, 0.5), so a different coordinate needs a new vertex. Its number,
    // 1, is written to v and to the index buffer at 3 * 1 + 1 = 4.
    g.addUV(1, 1, &v, 0, 0.25f, 0.5f);
    EXPECT_EQ(v, 1u);
    EXPECT_EQ(g.getVertexCount(), 2u);
    EXPECT_EQ(static_cast<uint32_t*>(g.getBuffer(IGeometry::INDEX_BUFFER, 0))[4], 1u);
    EXPECT_EQ(g.getAttribute(ATTRIBUTE_UV0)[2], 0.25f);

    uint32_t c = 0;
    g.addVertexColor(0, 0, &c, 1, 0, 0);
    g.addVertexColor(0, 0, &c, 1, 0, 0);
    EXPECT_EQ(c, 0u);
    // A different colour splits the vertex just as a different coordinate does; 0 and 1 are taken,
    // so the new one is 2.
    g.addVertexColor(0, 0, &c, 0, 1, 0);
    EXPECT_EQ(c, 2u);
    const float* colour = g.getAttribute(ATTRIBUTE_COLOR);
    EXPECT_EQ(colour[2 * 4 + 1], 1.0f);
    // Only three components are passed, but a colour takes four floats and the fourth is set to 1.
    EXPECT_EQ(colour[2 * 4 + 3], 1.0f);
    // The split vertex keeps its position and coordinates.
    EXPECT_EQ(g.getAttribute(ATTRIBUTE_UV0)[4], 0.5f);
    // Vertex 1 came from the texture split and was never given a colour, so it still holds the
    // filler value.
    EXPECT_EQ(colour[1 * 4], 1e7f);
}

TEST(TightPackedGeometry, FifthBoneWeightReplacesTheWeakest)
{
    cKmfGeometryTightPacked g;
    g.setVertexPosition(0, 0, 0, 0);
    const float weights[4] = {0.3f, 0.3f, 0.2f, 0.2f};
    for (uint32_t s = 0; s < 4; ++s) g.addVertexWeight(0, s + 1, s, weights[s]);
    // All four slots are full, so bone 9 takes slot 2, the first of the two weakest. The displaced
    // 0.2 is spread evenly, 0.05 to each slot: 0.3 becomes 0.35, the new 0.4 becomes 0.45 and the
    // other 0.2 becomes 0.25. The total stays 1.4.
    g.addVertexWeight(0, 9, 4, 0.4f);
    const float* w = g.getAttribute(ATTRIBUTE_BONE_WEIGHTS);
    const float* bones = g.getAttribute(ATTRIBUTE_BONE_IDS);
    EXPECT_NEAR(w[0], 0.35f, 1e-6f);
    EXPECT_NEAR(w[1], 0.35f, 1e-6f);
    EXPECT_NEAR(w[2], 0.45f, 1e-6f);
    EXPECT_NEAR(w[3], 0.25f, 1e-6f);
    EXPECT_EQ(bones[2], 9.0f);
    EXPECT_EQ(g.getNProperty(), 2);

    LogScope log;
    g.addVertexWeight(5, 1, 0, 1.0f);
    EXPECT_TRUE(log->contains("ASSERT FAILED"));
    // Damage weights need their buffer first: before addDamageWeightBuffer() the lookup finds none
    // and logs an assert.
    g.addDamageWeight(0, 1.0f);
    EXPECT_TRUE(log->contains("i != nBuffers"));
    g.addDamageWeightBuffer();
    g.addDamageWeight(0, 0.5f);
    EXPECT_EQ(g.getAttribute(ATTRIBUTE_DAMAGE_WEIGHT)[0], 0.5f);

    // The table is indexed by the old bone number and yields the new one, so 1 becomes 0 and 9
    // becomes 4. The numbers marked 0xff are not used by this vertex.
    const uint8_t renumber[10] = {0xff, 0, 1, 2, 3, 0xff, 0xff, 0xff, 0xff, 4};
    g.removeUnusedBones(renumber, 10);
    EXPECT_EQ(bones[2], 4.0f);
    EXPECT_EQ(bones[0], 0.0f);
}

TEST(TightPackedGeometry, TangentsFollowTheTextureU)
{
    auto g = quad(0);
    g->computeTangents();
    const float* t = g->getAttribute(ATTRIBUTE_TANGENT);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(g->getNProperty(), 2);
    for (uint32_t v = 0; v < 4; ++v) {
        // u grows along x on the quad, so the tangent must lie along x; its sign is left open.
        EXPECT_NEAR(std::fabs(t[v * 3]), 1.0f, 1e-3f) << v;
        EXPECT_NEAR(t[v * 3 + 1], 0.0f, 1e-3f);
        EXPECT_NEAR(t[v * 3 + 2], 0.0f, 1e-3f);
    }
    cKmfGeometryTightPacked none;
    none.computeTangents();
    EXPECT_EQ(none.getNProperty(), 0);
}

TEST(TightPackedGeometry, ShadowBoxReachesTheGround)
{
    cKmfGeometryTightPacked g;
    g.setVertexPosition(0, 0, 2, 0);
    const Vector4 rotation[3] = {Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0)};
    Vector4 lo, hi;
    // The point at height 2, carried along (1, -1, 0) down to y = 0, lands at x = 2, so the box
    // spans 0 to 2 in x. Its lower y stays at the vertex.
    g.getShadowMinMax(&lo, &hi, Vector4(1, -1, 0, 0), rotation, Vector4(0, 0, 0, 0), 0.0f);
    EXPECT_NEAR(lo.x, 0.0f, 1e-6f);
    EXPECT_NEAR(hi.x, 2.0f, 1e-2f);
    EXPECT_EQ(lo.y, 2.0f);
}

} // namespace

// A packed model file hands over positions and normals as one interleaved
// block; a buffer added afterwards (damage weights) must not change how the
// block is read when the geometry is packed.
TEST(TightPackedGeometry, InterleavedBlockWithAnAddedBufferPacksEachVertexWhole)
{
    cKmfGeometryTightPacked g;
    const uint32_t nVertex = 3;
    auto* block = static_cast<float*>(std::malloc(sizeof(float) * 6 * nVertex));
    for (uint32_t v = 0; v < nVertex; ++v) {
        const float vertex[6] = {10.0f * v, 1.0f, 2.0f, 0.0f, 0.0f, float(v)};
        std::memcpy(block + 6 * v, vertex, sizeof(vertex));
    }
    auto* indices = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * 3));
    indices[0] = 0, indices[1] = 1, indices[2] = 2;
    g.setBuffer(0, 3, ATTRIBUTE_INDEX, indices, 1);
    // Position and normal get the same pointer, which makes them one block of 6 floats per vertex,
    // while the damage weights have their own array. If those counted towards the block's stride,
    // vertex 1 would be read from float 7 and get x = 1 instead of 10.
    g.setBuffer(0, nVertex, ATTRIBUTE_POSITION, block, 3);
    g.setBuffer(0, nVertex, ATTRIBUTE_NORMAL, block, 3);
    g.addDamageWeightBuffer();
    for (uint32_t v = 0; v < nVertex; ++v) g.addDamageWeight(v, 0.5f + float(v));
    g.preload();
    const uint8_t id = g.getSharedBufferId();
    ASSERT_EQ(cKmfGeometryTightPacked::getSharedStride(id), 4u * (3 + 3 + 1));
    // Skips the vertices that other geometries of this layout may have packed earlier.
    const float* packed = static_cast<float*>(g.getBuffer(IGeometry::POSITION_BUFFER, 0)) +
                          size_t(g.getMinVertexIndex()) * 7;
    for (uint32_t v = 0; v < nVertex; ++v) {
        const float* p = packed + 7 * v;
        EXPECT_FLOAT_EQ(p[0], 10.0f * v) << v;
        EXPECT_FLOAT_EQ(p[5], float(v)) << v;
        EXPECT_FLOAT_EQ(p[6], 0.5f + float(v)) << v;
    }
}

namespace {

// n vertices of position (v, 2v, tag) and normal (tag, v, 1), in triangles.
std::unique_ptr<cKmfGeometryTightPacked> strip(uint32_t n, float tag)
{
    auto g = std::make_unique<cKmfGeometryTightPacked>();
    for (uint32_t v = 0; v < n; ++v) {
        g->setVertexPosition(v, float(v), float(2 * v), tag);
        g->addVertexNormal(v, tag, float(v), 1.0f);
    }
    // Only whole triangles are made: 700 vertices give 233 and leave one vertex over, 257 give 85
    // and leave two.
    for (uint32_t t = 0; t + 2 < n; t += 3) {
        const uint32_t tri = g->addTriangle();
        for (uint32_t c = 0; c < 3; ++c) g->addVertexToTriangle(tri, c, t + c);
    }
    return g;
}

// Every packed vertex and index of a strip, wherever its layout put it.
void expectPacked(cKmfGeometryTightPacked& g, uint32_t n, float tag)
{
    SCOPED_TRACE(tag);
    const float* packed =
        static_cast<float*>(g.getBuffer(IGeometry::POSITION_BUFFER, 0)) + size_t(g.getMinVertexIndex()) * 6;
    for (uint32_t v = 0; v < n; ++v) {
        const float expected[6] = {float(v), float(2 * v), tag, tag, float(v), 1.0f};
        ASSERT_EQ(std::memcmp(packed + 6 * v, expected, sizeof(expected)), 0) << v;
    }
    const uint32_t* indices = cKmfGeometryTightPacked::getSharedIndices(g.getSharedBufferId()) + g.getStartIndex();
    // A strip has n rounded down to a multiple of three indices, which is at least n - 2, so this
    // bound stays within its own range.
    for (uint32_t i = 0; i + 2 < n; ++i) ASSERT_EQ(indices[i], g.getMinVertexIndex() + i) << i;
}

} // namespace

// Vertices are packed a run at a time (counts off the run size included), and
// an emptied layout's arrays are taken over by the next layout that grows,
// with what that layout held already carried along.
TEST(TightPackedGeometry, LargeLayoutsAndReusedArraysKeepEveryVertex)
{
    // Drops arrays kept from earlier tests, so that the reuse below starts from a known state.
    cKmfGeometryTightPacked::releaseSpareArrays();
    auto first = strip(700, 1.0f), second = strip(257, 2.0f);
    first->preload();
    second->preload();
    ASSERT_EQ(first->getSharedBufferId(), second->getSharedBufferId());
    expectPacked(*first, 700, 1.0f);
    expectPacked(*second, 257, 2.0f);

    // A layout of another kind stays alive while the first one empties.
    auto small = quad(0);
    small->preload();
    // Both must go before their layout is empty and its arrays can be taken over when grown
    // enlarges the layout of small.
    first.reset();
    second.reset();
    auto grown = quad(10);
    grown->preload();
    ASSERT_EQ(grown->getSharedBufferId(), small->getSharedBufferId());
    // Both quads whole: position, normal (0, 0, 1) and texture coordinate.
    const float* vertices = static_cast<float*>(small->getBuffer(IGeometry::POSITION_BUFFER, 0));
    for (uint32_t v = 0; v < 8; ++v) {
        // Vertices 0 to 3 belong to small and 4 to 7 to grown: v = 5 gives x = 10 + 1 = 11 and y =
        // 0.
        const float x = float(v / 4 * 10 + v % 2), y = float(v % 4 / 2);
        const float expected[8] = {x, y, 0.0f, 0.0f, 0.0f, 1.0f, float(v % 2), float(v % 4 / 2)};
        EXPECT_EQ(std::memcmp(vertices + 8 * v, expected, sizeof(expected)), 0) << v;
    }
    EXPECT_EQ(cKmfGeometryTightPacked::getSharedIndices(small->getSharedBufferId())[6 + 5], 3u + 4u);

    // A fresh layout of the first kind, larger than any array kept.
    auto third = strip(300, 3.0f), fourth = strip(5000, 4.0f);
    third->preload();
    fourth->preload();
    // Checked only after fourth has enlarged the layout from 300 to 5300 vertices, so third must
    // have survived the growth.
    expectPacked(*third, 300, 3.0f);
    expectPacked(*fourth, 5000, 4.0f);
}
