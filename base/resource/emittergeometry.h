#pragma once
#include <cstdint>

#include "implementation/base/igeometry.h"
#include "implementation/base/resourcestate.h"

// The dynamic geometries the particle-like emitters write every pass. Each
// reports buffer kind 1: the renderer uploads `getBufferLength(INDEX_BUFFER)`
// vertices whenever RESOURCE_DIRTY is set.
class alignas(16) cEmitterGeometryBase : public tResourceState<IGeometry, RESOURCE_LOADED> {
public:
    uint32_t getBufferKind() override { return KIND_DYNAMIC; }
    uint32_t getStartIndex() override { return 0; }
    uint32_t getMinVertexIndex() override { return 0; }
    void setRenderDebugMessage(const char*) override {}

protected:
    // Corner texture coordinates of the point sprites.
    static constexpr float QUAD_UVS[4][2] = {{1, 1}, {1, 0}, {0, 1}, {0, 0}};
    // True, with the unsupported-operation line logged, for the buffer type every geometry refuses.
    static bool refuseUnsupported(uint32_t bufferType, const char* method);

};
