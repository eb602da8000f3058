/*
 * Covers the geometries that effects refill while running: particles, sprites, sparks and the
 * polygon emitter's ribbons. They keep buffers of fixed capacity, and a smaller index length tells
 * how much is in use where the count varies. Particle data is written by ring range, from a start
 * slot up to but not including an end slot. Ribbons are built by update() from a ring in which
 * marker values separate the strips. Changing the data of a loaded geometry raises RESOURCE_DIRTY.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "base/resource/particlegeometry.h"
#include "base/resource/polygonemittergeometry.h"
#include "base/resource/sparkgeometry.h"
#include "base/resource/spritegeometry.h"
#include "support/logcapture.h"

namespace {

TEST(ParticleGeometry, LayoutAndModes)
{
    cParticleGeometry g;
    EXPECT_EQ(g.getBufferKind(), 1u);
    EXPECT_EQ(g.getNProperty(), 4);
    // 80 particles of 6 vertices each.
    EXPECT_EQ(g.getBufferLength(IGeometry::POSITION_BUFFER), 480u);
    EXPECT_EQ(g.getBufferLength(IGeometry::INDEX_BUFFER), 480u);
    EXPECT_EQ(g.getBufferLength(IGeometry::NORMAL_BUFFER), 0u);
    EXPECT_EQ(g.getBuffer(IGeometry::NORMAL_BUFFER, 0), nullptr);
    const uint8_t counts[4] = {2, 3, 4, 4};
    for (uint8_t i = 0; i < 4; ++i) EXPECT_EQ(g.getBufferElementCount(IGeometry::PROPERTY_BUFFER, i), counts[i]);
    const float* corners = static_cast<float*>(g.getBuffer(IGeometry::POSITION_BUFFER, 0));
    const float* uv = static_cast<float*>(g.getBuffer(IGeometry::PROPERTY_BUFFER, 0));
    // The second particle repeats the shape: vertex 5 of particle 1.
    EXPECT_EQ(corners[(6 + 5) * 3], -1.0f);
    EXPECT_EQ(corners[(6 + 5) * 3 + 1], -1.0f);
    // Two floats per vertex, so these are elements 4 and 5, the coordinates of vertex 2.
    EXPECT_EQ(uv[2 * 2], 1.0f);
    EXPECT_EQ(uv[2 * 2 + 1], 0.0f);

    const Vector4 positions[80] = {Vector4(1, 2, 3, 0)};
    g.setPositions(0, 1, positions);
    g.setMode(1);
    // Mode 1 draws each particle as one triangle, so 80 times 3 vertices remain.
    EXPECT_EQ(g.getBufferLength(IGeometry::POSITION_BUFFER), 240u);
    // The pointers are fetched again after setMode() because the buffers may have been rebuilt
    // with a different layout.
    const float* centres = static_cast<float*>(g.getBuffer(IGeometry::PROPERTY_BUFFER, 1));
    EXPECT_EQ(centres[0], 0.0f) << "data reset by the mode change";
    corners = static_cast<float*>(g.getBuffer(IGeometry::POSITION_BUFFER, 0));
    uv = static_cast<float*>(g.getBuffer(IGeometry::PROPERTY_BUFFER, 0));
    EXPECT_EQ(corners[3], -1.0f);
    EXPECT_EQ(uv[0], 0.5f);

    LogScope log;
    // Index 4 is one past the four properties. It is logged and answered with 0.
    EXPECT_EQ(g.getBufferElementCount(IGeometry::PROPERTY_BUFFER, 4), 0);
    EXPECT_TRUE(log->contains("bufferIdx < 4 || (bufferIdx == 0 && bufferType != PROPERTY_BUFFER)"));
    EXPECT_EQ(g.getBuffer(4, 0), nullptr);
    EXPECT_TRUE(log->contains("ASSERT FAILED"));
}

TEST(ParticleGeometry, FillsOnlyTheLiveRingRange)
{
    cParticleGeometry g;
    Vector4 source[80];
    float angles[80];
    for (int i = 0; i < 80; ++i) {
        // The x component carries the slot number, so a colour read back later names the source
        // element it came from.
        source[i] = Vector4(float(i), 1, 2, 3);
        angles[i] = 0.0f;
    }
    g.setStateFlags(RESOURCE_LOADED);
    // Equal start and end mean an empty range, not a full ring, so nothing may be written.
    g.setColors(5, 5, source);
    const float* colors = static_cast<float*>(g.getBuffer(IGeometry::PROPERTY_BUFFER, 3));
    for (int i = 0; i < 480 * 4; ++i) ASSERT_EQ(colors[i], 0.0f);

    // The start lies above the end, so the range wraps: slots 70 to 79 and then 0 to 9 are filled.
    // Slots 10 and 69, just outside on either side, must stay zero.
    g.setColors(70, 10, source);
    EXPECT_NE(g.getStateFlags() & RESOURCE_DIRTY, 0);
    // Each slot's colour is repeated for its 6 vertices at 4 floats each, so slot 70 begins at
    // float 1680.
    auto colourOf = [colors](int slot, int vertex) { return colors[(slot * 6 + vertex) * 4]; };
    EXPECT_EQ(colourOf(70, 0), 70.0f);
    EXPECT_EQ(colourOf(79, 5), 79.0f);
    EXPECT_EQ(colourOf(9, 3), 9.0f);
    EXPECT_EQ(colourOf(10, 0), 0.0f);
    EXPECT_EQ(colourOf(69, 0), 0.0f);

    g.setZRotations(0, 1, angles);
    g.setScales(0, 1, source);
    const float* sr = static_cast<float*>(g.getBuffer(IGeometry::PROPERTY_BUFFER, 2));
    // Rotation and scale share property buffer 2 with four floats per vertex. Angle 0 and the
    // scale (0, 1) together give 0, 1, 1, 0.
    EXPECT_EQ(sr[0], 0.0f);
    EXPECT_EQ(sr[1], 1.0f);
    EXPECT_EQ(sr[2], 1.0f);
    EXPECT_EQ(sr[3], 0.0f);
    LogScope log;
    // An end of 81 would read past the 80 source elements as well as the buffer, so the call has
    // to be refused with a report.
    g.setPositions(0, 81, source);
    EXPECT_TRUE(log->contains("beyond 80 slots"));
}

TEST(SpriteAndSparkGeometry, CapacitiesAndLayouts)
{
    auto sprite = std::make_unique<cSpriteGeometry>();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(sprite.get()) % 16, 0u);
    EXPECT_EQ(sprite->getBufferLength(IGeometry::POSITION_BUFFER), 6000u);
    *sprite->getSpriteCountPointer() = 12;
    // The index length follows the count just written through the pointer, whereas the position
    // length above is the fixed capacity.
    EXPECT_EQ(sprite->getBufferLength(IGeometry::INDEX_BUFFER), 12u);
    EXPECT_EQ(sprite->getStateFlags(), RESOURCE_LOADED);
    const uint8_t spriteCounts[3] = {2, 4, 3};
    for (uint8_t i = 0; i < 3; ++i) EXPECT_EQ(sprite->getBufferElementCount(IGeometry::PROPERTY_BUFFER, i), spriteCounts[i]);
    const float* uv = static_cast<float*>(sprite->getBuffer(IGeometry::PROPERTY_BUFFER, 0));
    const float corners[8] = {1, 1, 1, 0, 0, 1, 0, 0};
    // For sprite 999 this reads floats 7992 to 7999, which shows that the corner pattern was
    // filled that far and not just for the first sprites.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(uv[999 * 8 + i], corners[i]);

    cSparkGeometry spark;
    EXPECT_EQ(spark.getBufferLength(IGeometry::POSITION_BUFFER), 6000u);
    *spark.getTrailPointCountPointer() = 30;
    EXPECT_EQ(spark.getBufferLength(IGeometry::INDEX_BUFFER), 30u);
    EXPECT_EQ(spark.getBufferElementCount(IGeometry::PROPERTY_BUFFER, 2), 1);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(spark.getBuffer(IGeometry::POSITION_BUFFER, 0)) % 16, 0u);
    // Both start at 1 so that the zeros below must have been written by getMinMax().
    Vector4 lo(1, 1, 1, 1), hi(1, 1, 1, 1);
    spark.getMinMax(&lo, &hi);
    EXPECT_EQ(lo.x, 0.0f);
    EXPECT_EQ(hi.z, 0.0f);
}

class PolygonEmitterGeometry : public testing::Test {
protected:
    // A strip along x at y = 0 from ring point `first`, `count` points, normals up (z).
    void strip(uint32_t start, uint32_t count)
    {
        // All indices are taken modulo the ring size, so a strip may start near the end and
        // continue at slot 0.
        const uint32_t n = cPolygonEmitterGeometry::RING_POINTS;
        // An x of 1e10 marks the START of a strip and 2e10 its END. The markers take up slots of
        // their own, so a strip of n points uses n + 2.
        g->ringPositions[start % n] = Vector4(1e10f, 1e10f, 1e10f, 1e10f);
        for (uint32_t k = 0; k < count; ++k) {
            const uint32_t i = (start + 1 + k) % n;
            g->ringPositions[i] = Vector4(float(k), 0, 0, 0);
            g->ringNormals[i] = Vector4(0, 0, 1, 0);
            g->ringColors[i] = Vector4(1, 0.5f, 0.25f, 1);
        }
        g->ringPositions[(start + 1 + count) % n] = Vector4(2e10f, 2e10f, 2e10f, 2e10f);
    }
    // A fresh geometry for every test, so no markers remain from an earlier one.
    std::unique_ptr<cPolygonEmitterGeometry> g = std::make_unique<cPolygonEmitterGeometry>();
};

TEST_F(PolygonEmitterGeometry, StripsBecomeRibbons)
{
    EXPECT_EQ(g->classId, ClassID::POLYGON_EMITTER_GEOMETRY);
    strip(10, 3);
    // A single point makes no segment and must add nothing to the index count.
    strip(100, 1);
    g->setStateFlags(RESOURCE_LOADED);
    g->update();
    // Three points make two segments of 6 vertices each.
    ASSERT_EQ(g->getBufferLength(IGeometry::INDEX_BUFFER), 12u);
    EXPECT_NE(g->getStateFlags() & RESOURCE_DIRTY, 0);
    // The first segment joins point 0's edge (y = +-1) to point 1's.
    const float* p = g->positions;
    EXPECT_NEAR(p[0], 0.0f, 1e-3f);
    // The strip runs along x with its normal along z, so it widens along y by 1 to each side. The
    // absolute value leaves open which side comes first.
    EXPECT_NEAR(std::fabs(p[1]), 1.0f, 1e-3f);
    EXPECT_NEAR(p[3], 1.0f, 1e-3f);
    EXPECT_EQ(g->uvs[0], 1.0f);
    EXPECT_EQ(g->uvs[7], 0.0f);
    // Vertex 5 with four floats per colour: its second component, taken from the ring colour's
    // 0.5.
    EXPECT_EQ(g->colors[4 * 5 + 1], 0.5f);
    // The capacity stays at 500 ring points times 6, however few are in use.
    EXPECT_EQ(g->getBufferLength(IGeometry::POSITION_BUFFER), 3000u);
}

TEST_F(PolygonEmitterGeometry, StripAcrossTheRingEndIsBuiltOnTheSecondPass)
{
    strip(497, 4); // points 498, 499, 0, 1; END at 2
    g->setStateFlags(RESOURCE_LOADED);
    g->update();
    // Four points make three segments, 18 vertices. In index order the END at 2 comes before its
    // START at 497, so the scan must carry the open strip over the ring end.
    EXPECT_EQ(g->getBufferLength(IGeometry::INDEX_BUFFER), 18u);
    EXPECT_NE(g->getStateFlags() & RESOURCE_DIRTY, 0);
}

TEST_F(PolygonEmitterGeometry, UnpairedMarkersAreReported)
{
    strip(497, 4);
    // Overwrites the strip's last point, so following the strip from 497 meets another START at 1
    // before the END at 2. Setting x alone is enough for a marker.
    g->ringPositions[1] = Vector4(1e10f, 0, 0, 0);
    LogScope log;
    g->update();
    EXPECT_TRUE(log->contains("endIndex expected, but startIndex found at 1!"));

    // Two STARTs before one END, and one more left open.
    auto open = std::make_unique<cPolygonEmitterGeometry>();
    open->ringPositions[5] = Vector4(1e10f, 0, 0, 0);
    open->ringPositions[8] = Vector4(1e10f, 0, 0, 0);
    open->ringPositions[10] = Vector4(2e10f, 0, 0, 0);
    open->ringPositions[20] = Vector4(1e10f, 0, 0, 0);
    open->setStateFlags(RESOURCE_LOADED);
    open->update();
    EXPECT_TRUE(log->contains("nStartIndex is not equal to nEndIndex!"));
    // The DIRTY flag is absent because unbalanced markers give no new geometry to upload.
    EXPECT_EQ(open->getStateFlags(), RESOURCE_LOADED);

    EXPECT_EQ(open->getBufferLength(IGeometry::PROPERTY_BUFFER), 0u);
    EXPECT_TRUE(log->contains("ASSERT FAILED"));
    open->setStateFlags(RESOURCE_LOADED | RESOURCE_BINDED);
    open->setStateFlags(RESOURCE_LOADED);
    // Clearing RESOURCE_BINDED on a loaded geometry sets RESOURCE_DIRTY as a side effect, although
    // the caller passed only RESOURCE_LOADED.
    EXPECT_EQ(open->getStateFlags(), RESOURCE_LOADED | RESOURCE_DIRTY);
}

} // namespace
