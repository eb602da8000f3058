#pragma once
#include <cstdint>
#include <vector>

#include "implementation/base/igeometry.h"

// The quads of the object viewer as indexed triangles built vertex by vertex.
// The channels are the index buffer, the positions, the (empty) normals and
// then one texture-coordinate channel; a corner whose vertex already holds a
// different texture coordinate gets a copy of the vertex.
class cObjectViewerGeometry : public IGeometry {
public:
    // A texture coordinate not yet given.
    static constexpr float UV_NOT_SET = 10000000.0f;

    cObjectViewerGeometry();
    ~cObjectViewerGeometry() override = default;
    cObjectViewerGeometry(const cObjectViewerGeometry&) = delete;
    cObjectViewerGeometry& operator=(const cObjectViewerGeometry&) = delete;

    void preload() override;
    uint8_t getNProperty() override { return nProperty; }
    uint8_t getBufferElementCount(uint32_t bufferType, uint8_t bufferIdx) override;
    uint32_t getBufferLength(uint32_t bufferType) override;
    void* getBuffer(uint32_t bufferType, uint8_t bufferIdx) override;
    uint32_t getBufferKind() override { return KIND_STATIC; }
    uint32_t getStartIndex() override { return 0; }
    uint32_t getMinVertexIndex() override { return 0; }
    void getMinMax(Vector4* min, Vector4* max) override;
    // The geometry keeps no normals: every vertex counts as lit.
    void getShadowMinMax(Vector4* min, Vector4* max, const Vector4& lightDirection, const Vector4* rotation,
                         const Vector4& translation, float groundHeight) override;

    void setRenderData(void* data) override { renderData = data; }
    void* getRenderData() override { return renderData; }
    void setStateFlags(uint8_t flags) override { stateFlags = flags; }
    uint8_t getStateFlags() override { return stateFlags; }
    void setRenderDebugMessage(const char*) override {}

    void addVertex(uint32_t index, float x, float y);
    // The new triangle's number.
    uint32_t addTriangle();
    void addVertexToTriangle(uint32_t triangle, uint32_t corner, uint32_t vertex);
    // vertex becomes the copy's index when the corner needed one.
    void addUV(uint32_t triangle, uint32_t corner, uint32_t& vertex, float u, float v);

    uint32_t getNIndex() const { return uint32_t(indices.size()); }
    uint32_t getNVertex() const { return nVertex; }
    uint32_t getIndex(uint32_t i) const { return i < indices.size() ? indices[i] : 0; }

private:
    struct tChannel {
        uint8_t kind;        // 1 position, 2 normal, 8 texture coordinate
        uint8_t elementSize; // floats a vertex
        std::vector<float> values;
    };
    static constexpr uint8_t KIND_POSITION = 1;
    static constexpr uint8_t KIND_NORMAL = 2;
    static constexpr uint8_t KIND_UV = 8;

    void growTo(uint32_t vertexCount);
    tChannel* uvChannel();

    std::vector<uint32_t> indices;
    // Positions, normals, then the property channels.
    std::vector<tChannel> channels;
    uint32_t nVertex = 0;
    uint8_t nProperty = 0;
    void* renderData = nullptr;
    uint8_t stateFlags = 0;
    Vector4 boxMin = Vector4(1000000.0f, 1000000.0f, 1000000.0f, 0.0f);
    Vector4 boxMax = Vector4(-1000000.0f, -1000000.0f, -1000000.0f, 0.0f);
};
