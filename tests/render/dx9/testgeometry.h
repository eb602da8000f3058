#pragma once
// A geometry whose buffers, element counts and usage kind the test sets.
#include <vector>

#include "implementation/base/igeometry.h"
#include "implementation/base/resourcestate.h"

namespace rendertest {

class alignas(16) cTestGeometry : public tResourceState<IGeometry, RESOURCE_LOADED> {
public:
    uint32_t kind = KIND_STATIC;
    // Buffer 0: its length is the index count unless `count0` is set.
    std::vector<uint32_t> indices;
    int64_t count0 = -1;
    // Buffer 1 length (vertices) and the positions behind it.
    uint32_t vertexCount = 0;
    uint8_t positionFloats = 3;
    std::vector<float> positions;
    // Buffer 2: none when empty; `sharedBlock` makes it the positions' block.
    std::vector<float> normals;
    bool sharedBlock = false;
    // Buffer 3: declared floats per set and the data behind each.
    std::vector<uint8_t> setFloats;
    std::vector<std::vector<float>> sets;

    void print() override {}
    void preload() override {}
    uint8_t getNProperty() override { return uint8_t(setFloats.size()); }
    uint8_t getBufferElementCount(uint32_t type, uint8_t index) override
    {
        switch (type) {
        case INDEX_BUFFER: return 1;
        case POSITION_BUFFER: return positionFloats;
        case NORMAL_BUFFER: return (normals.empty() && !sharedBlock) ? 0 : 3;
        case PROPERTY_BUFFER: return index < setFloats.size() ? setFloats[index] : 0;
        default: return 0;
        }
    }
    uint32_t getBufferLength(uint32_t type) override
    {
        if (type == INDEX_BUFFER) return count0 >= 0 ? uint32_t(count0) : uint32_t(indices.size());
        return type <= PROPERTY_BUFFER ? vertexCount : 0;
    }
    void* getBuffer(uint32_t type, uint8_t index) override
    {
        switch (type) {
        case INDEX_BUFFER: return indices.empty() ? nullptr : indices.data();
        case POSITION_BUFFER: return positions.empty() ? nullptr : positions.data();
        case NORMAL_BUFFER:
            if (sharedBlock) return positions.data();
            return normals.empty() ? nullptr : normals.data();
        case PROPERTY_BUFFER: return index < sets.size() && !sets[index].empty() ? sets[index].data() : nullptr;
        default: return nullptr;
        }
    }
    uint32_t getBufferKind() override { return kind; }
    uint32_t getStartIndex() override { return 0; }
    uint32_t getMinVertexIndex() override { return 0; }
    void getMinMax(Vector4*, Vector4*) override {}
    void getShadowMinMax(Vector4*, Vector4*, const Vector4&, const Vector4*, const Vector4&, float) override {}
    void setRenderDebugMessage(const char*) override {}
};

} // namespace rendertest
