#include <gtest/gtest.h>

#include "game/brevoldtrack/render/brevoldtrackgeometry.h"
#include "support/logcapture.h"

namespace {

// A textured quad as the menu builds it: four vertices with their texture
// coordinates, two triangles.
void buildTexturedQuad(cBrevoldTrackGeometry& g)
{
    const float corners[4][5] = {{-1, -1, 0, 0, 1}, {1, -1, 0, 1, 1}, {1, 1, 2, 1, 0}, {-1, 1, 0, 0, 0}};
    for (const auto& c : corners) {
        uint32_t index = g.addVertex(c[0], c[1], c[2]);
        g.addVertexProperty(c[3], c[4], index);
    }
    g.addTriangle(0, 1, 2);
    g.addTriangle(0, 2, 3);
}

} // namespace

TEST(BrevoldTrackGeometry, EmptyGeometry)
{
    LogScope log;
    cBrevoldTrackGeometry g;
    Vector4 min, max;
    g.getMinMax(&min, &max);
    EXPECT_FLOAT_EQ(min.x, 1000000.0f);
    EXPECT_FLOAT_EQ(min.z, 1000000.0f);
    EXPECT_FLOAT_EQ(max.y, -1000000.0f);
    EXPECT_EQ(g.getNProperty(), 0);
    EXPECT_EQ(g.getBuffer(IGeometry::NORMAL_BUFFER, 0), nullptr);
    EXPECT_EQ(g.getBuffer(IGeometry::POSITION_BUFFER, 0), nullptr);
    EXPECT_FALSE(log->contains("ASSERT"));

    // The property buffer does not exist yet: a caller error, answered with nothing.
    EXPECT_EQ(g.getBuffer(IGeometry::PROPERTY_BUFFER, 0), nullptr);
    EXPECT_EQ(g.getBufferElementCount(IGeometry::PROPERTY_BUFFER, 0), 0);
    EXPECT_EQ(log->count("bufferIdx < nProperty || (bufferIdx == 0 && bufferType != PROPERTY_BUFFER)"), 2u);
}

TEST(BrevoldTrackGeometry, TexturedQuad)
{
    LogScope log;
    cBrevoldTrackGeometry g;
    buildTexturedQuad(g);
    EXPECT_FALSE(log->contains("ASSERT"));
    EXPECT_EQ(g.getNVertex(), 4u);
    EXPECT_EQ(g.getBufferLength(IGeometry::INDEX_BUFFER), 6u);
    EXPECT_EQ(g.getBufferLength(IGeometry::POSITION_BUFFER), 4u);
    EXPECT_EQ(g.getBufferLength(IGeometry::PROPERTY_BUFFER), 4u);
    EXPECT_EQ(g.getNProperty(), 1);
    EXPECT_EQ(g.getBufferElementCount(IGeometry::INDEX_BUFFER, 0), 1);
    EXPECT_EQ(g.getBufferElementCount(IGeometry::POSITION_BUFFER, 0), 3);
    EXPECT_EQ(g.getBufferElementCount(IGeometry::PROPERTY_BUFFER, 0), 2);
    EXPECT_EQ(g.getBuffer(IGeometry::NORMAL_BUFFER, 0), nullptr);

    const auto* index = static_cast<const int32_t*>(g.getBuffer(IGeometry::INDEX_BUFFER, 0));
    const int32_t expectedIndex[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(index[i], expectedIndex[i]);
    const auto* uv = static_cast<const float*>(g.getBuffer(IGeometry::PROPERTY_BUFFER, 0));
    EXPECT_FLOAT_EQ(uv[2], 1.0f);
    EXPECT_FLOAT_EQ(uv[3], 1.0f);
    EXPECT_FLOAT_EQ(uv[7], 0.0f);
    const auto* position = static_cast<const float*>(g.getBuffer(IGeometry::POSITION_BUFFER, 0));
    EXPECT_FLOAT_EQ(position[8], 2.0f);

    Vector4 min, max;
    g.getMinMax(&min, &max);
    EXPECT_FLOAT_EQ(min.x, -1.0f);
    EXPECT_FLOAT_EQ(min.z, 0.0f);
    EXPECT_FLOAT_EQ(max.y, 1.0f);
    EXPECT_FLOAT_EQ(max.z, 2.0f);
}

TEST(BrevoldTrackGeometry, UnsupportedTypesAndStates)
{
    LogScope log;
    cBrevoldTrackGeometry g;
    g.addVertex(0, 0, 0);
    EXPECT_EQ(g.getBuffer(IGeometry::UNSUPPORTED_BUFFER, 0), nullptr);
    EXPECT_EQ(g.getBufferLength(IGeometry::UNSUPPORTED_BUFFER), 0u);
    EXPECT_EQ(g.getBufferElementCount(IGeometry::UNSUPPORTED_BUFFER, 0), 0);
    EXPECT_EQ(log->count("ASSERT FAILED"), 3u);
    EXPECT_EQ(g.getBufferLength(9), 0u);
    EXPECT_EQ(g.getBuffer(9, 0), nullptr);

    log->clear();
    g.getShadowMinMax(nullptr, nullptr, Vector4(), nullptr, Vector4(), 0.0f);
    EXPECT_TRUE(log->contains("ASSERT FAILED"));

    log->clear();
    EXPECT_EQ(g.getRenderData(), nullptr);
    EXPECT_TRUE(log->contains("renderData != NULL"));
    int device = 0;
    g.setRenderData(&device);
    EXPECT_EQ(g.getRenderData(), &device);

    log->clear();
    g.preload();
    EXPECT_EQ(g.getStateFlags(), RESOURCE_LOADED);
    EXPECT_FALSE(log->contains("ASSERT"));
    g.preload(); // loaded twice
    EXPECT_TRUE(log->contains("!(stateFlags & RESOURCE_LOADED)"));
    g.setStateFlags(RESOURCE_LOADED | RESOURCE_BINDED);
    log->clear();
    g.preload();
    EXPECT_TRUE(log->contains("!(stateFlags & RESOURCE_BINDED)"));
}

TEST(BrevoldTrackGeometry, PropertiesOnlyForExistingVertices)
{
    LogScope log;
    cBrevoldTrackGeometry g;
    g.addVertex(0, 0, 0);
    g.addVertex(1, 0, 0);
    g.addVertex(1, 1, 0);
    g.addVertexProperty(0.5f, 0.25f, 2); // first property after the first vertex: logged, still stored
    EXPECT_TRUE(log->contains("nVertex == 1 || trianglePropertyType < nBuffers"));
    const auto* uv = static_cast<const float*>(g.getBuffer(IGeometry::PROPERTY_BUFFER, 0));
    ASSERT_NE(uv, nullptr);
    EXPECT_FLOAT_EQ(uv[0], 0.0f); // vertices without a value read zero
    EXPECT_FLOAT_EQ(uv[4], 0.5f);

    log->clear();
    g.addVertexProperty(1.0f, 1.0f, 3); // no such vertex: refused
    EXPECT_TRUE(log->contains("vertexIndex < nVertex"));
}
