/*
 * Declares a static geometry that keeps its cube in one tBufferSet and fills it when constructed,
 * so its buffers are ready without a separate preload().
 */
#pragma once
#include <cstdint>

#include "base/resource/bufferset.h"
#include "implementation/base/igeometry.h"
#include "implementation/base/resourcestate.h"

// The cube that stands in wherever a geometry failed to load.
class alignas(16) cErrorGeometry : public tResourceState<IGeometry> {
public:
    cErrorGeometry();
    // The set frees its blocks when destroyed and cannot be copied itself.
    cErrorGeometry(const cErrorGeometry&) = delete;
    cErrorGeometry& operator=(const cErrorGeometry&) = delete;

    void preload() override;
    // The first three buffers are indices, positions and normals; preload() adds one for texture
    // coordinates, so 4 buffers give 1.
    uint8_t getNProperty() override { return uint8_t(set.nBuffers - 3); }
    uint8_t getBufferElementCount(uint32_t bufferType, uint8_t bufferIdx) override;
    uint32_t getBufferLength(uint32_t bufferType) override;
    void* getBuffer(uint32_t bufferType, uint8_t bufferIdx) override;
    uint32_t getBufferKind() override { return KIND_STATIC; }
    uint32_t getStartIndex() override { return 0; }
    uint32_t getMinVertexIndex() override { return 0; }
    void getMinMax(Vector4* min, Vector4* max) override;
    void getShadowMinMax(Vector4* min, Vector4* max, const Vector4&, const Vector4*, const Vector4&, float) override;

    void setRenderDebugMessage(const char*) override {}

private:
    tBufferSet set;
};

cBase* createErrorGeometry();
