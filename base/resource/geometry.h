/*
 * Holds a mesh that callers grow vertex by vertex and the renderer reads through the IGeometry
 * queries. Indices, positions, normals and properties share one tBufferSet, while entries tracks
 * how far each buffer has followed the vertex count. The bounding box is widened as vertices
 * arrive.
 */
#pragma once
#include <cstdint>

#include "base/resource/bufferset.h"
#include "implementation/base/igeometry.h"
#include "implementation/base/resourcestate.h"

// A procedural geometry built vertex by vertex in memory.
class alignas(16) cGeometry : public tResourceState<IGeometry> {
public:
    cGeometry();
    ~cGeometry() override = default;
    cGeometry(const cGeometry&) = delete;
    cGeometry& operator=(const cGeometry&) = delete;

    void preload() override;
    // The first three slots hold the indices, positions and normals, so 5 buffers mean 2
    // properties.
    uint8_t getNProperty() override { return uint8_t(set.nBuffers - 3); }
    uint8_t getBufferElementCount(uint32_t bufferType, uint8_t bufferIdx) override;
    uint32_t getBufferLength(uint32_t bufferType) override;
    void* getBuffer(uint32_t bufferType, uint8_t bufferIdx) override;
    uint32_t getBufferKind() override { return KIND_STATIC; }
    uint32_t getStartIndex() override { return 0; }
    uint32_t getMinVertexIndex() override { return 0; }
    void getMinMax(Vector4* min, Vector4* max) override;
    void getShadowMinMax(Vector4*, Vector4*, const Vector4&, const Vector4*, const Vector4&, float) override;

    void* getRenderData() override;
    void setRenderDebugMessage(const char*) override {}

    uint32_t addVertex(const Vector4& position);
    void addTriangle(uint32_t i0, uint32_t i1, uint32_t i2);
    // buffer 2 the normal, 3 and up the property buffers.
    void addVertexProperty(uint32_t vertex, uint8_t buffer, uint8_t size, const float* values);
    // Appends a property buffer of two floats a vertex, whose values addVertexProperty then
    // writes.
    void addUVBuffer();

private:
    tBufferSet set;
    // Entries each buffer holds; the positions always hold nVertex.
    uint32_t entries[tBufferSet::MAX_BUFFERS] = {};
    // The box starts inside out, so that the first vertex within 1e6 of the origin sets both
    // corners.
    Vector4 min{1e6f, 1e6f, 1e6f, 0.0f};
    Vector4 max{-1e6f, -1e6f, -1e6f, 0.0f};
};

cBase* createGeometry();
