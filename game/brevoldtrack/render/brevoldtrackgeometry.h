#pragma once
#include <cstdint>

#include "implementation/base/igeometry.h"

// A geometry that game code fills vertex by vertex and triangle by triangle
// (menu quads, the cut scene's flash quad) instead of loading it from a model.
// Buffers grow by reallocation on every call: it is meant for a handful of vertices.
class cBrevoldTrackGeometry : public IGeometry {
public:
    cBrevoldTrackGeometry();
    ~cBrevoldTrackGeometry() override;
    cBrevoldTrackGeometry(const cBrevoldTrackGeometry&) = delete;
    cBrevoldTrackGeometry& operator=(const cBrevoldTrackGeometry&) = delete;

    void preload() override;
    uint8_t getNProperty() override { return nProperty; }
    uint8_t getBufferElementCount(uint32_t bufferType, uint8_t bufferIdx) override;
    uint32_t getBufferLength(uint32_t bufferType) override;
    void* getBuffer(uint32_t bufferType, uint8_t bufferIdx) override;
    uint32_t getBufferKind() override { return 0; }
    uint32_t getStartIndex() override { return 0; }
    uint32_t getMinVertexIndex() override { return 0; }
    void getMinMax(Vector4* min, Vector4* max) override;
    void getShadowMinMax(Vector4* min, Vector4* max, const Vector4& lightDirection, const Vector4* rotation,
                         const Vector4& translation, float groundHeight) override;

    void setRenderData(void* data) override { renderData = data; }
    void* getRenderData() override;
    void setStateFlags(uint8_t flags) override { stateFlags = flags; }
    uint8_t getStateFlags() override { return stateFlags; }
    void setRenderDebugMessage(const char*) override {}

    // The new vertex's index.
    uint32_t addVertex(float x, float y, float z);
    void addTriangle(int32_t i0, int32_t i1, int32_t i2);
    // Two values (texture coordinates) for one vertex; the first call adds the property buffer.
    void addVertexProperty(float u, float v, uint32_t vertexIndex);

    uint32_t getNIndex() const { return nIndex; }
    uint32_t getNVertex() const { return nVertex; }

private:
    bool bufferIndexValid(const char* method, uint32_t bufferType, uint8_t bufferIdx);

    uint32_t nIndex = 0;
    uint32_t nVertex = 0;
    void** buffers = nullptr;
    uint8_t* propertySizes = nullptr;
    void* renderData = nullptr;
    float minimum[3] = {1000000.0f, 1000000.0f, 1000000.0f};
    float maximum[3] = {-1000000.0f, -1000000.0f, -1000000.0f};
    uint8_t stateFlags = 0;
    uint8_t nBuffers = 3;
    uint8_t nProperty = 0;
    uint32_t nPropertyVertex = 0; // entries of the property buffer
};
