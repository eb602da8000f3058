#pragma once
#include <cstdint>

#include "base/resource/bufferset.h"
#include "implementation/base/igeometry.h"

// Attribute kinds of the model geometry's buffers.
enum tVertexAttribute : uint8_t {
    ATTRIBUTE_INDEX = 0,
    ATTRIBUTE_POSITION = 1,
    ATTRIBUTE_NORMAL = 2,
    ATTRIBUTE_TANGENT = 3,
    ATTRIBUTE_COLOR = 4,
    ATTRIBUTE_BONE_WEIGHTS = 5,
    ATTRIBUTE_BONE_IDS = 6,
    ATTRIBUTE_DAMAGE_WEIGHT = 7,
    ATTRIBUTE_UV0 = 8 // channel n is ATTRIBUTE_UV0 + n
};

// Model surface geometry: built in separate buffers, then packed by `preload`
// into one interleaved buffer shared by every geometry of the same layout.
class alignas(16) cKmfGeometryTightPacked : public IGeometry {
public:
    static constexpr uint8_t NOT_PACKED = 255;

    cKmfGeometryTightPacked();
    ~cKmfGeometryTightPacked() override;
    cKmfGeometryTightPacked(const cKmfGeometryTightPacked&) = delete;
    cKmfGeometryTightPacked& operator=(const cKmfGeometryTightPacked&) = delete;

    void preload() override;
    uint8_t getNProperty() override { return uint8_t(set.nBuffers - 3); }
    uint8_t getBufferElementCount(uint32_t bufferType, uint8_t bufferIdx) override;
    uint32_t getBufferLength(uint32_t bufferType) override;
    void* getBuffer(uint32_t bufferType, uint8_t bufferIdx) override;
    uint32_t getBufferKind() override { return KIND_INTERLEAVED; }
    uint32_t getStartIndex() override { return startIndex; }
    uint32_t getMinVertexIndex() override { return baseVertex; }
    void getMinMax(Vector4* min, Vector4* max) override;
    void getShadowMinMax(Vector4* min, Vector4* max, const Vector4& lightDirection, const Vector4* rotation,
                         const Vector4& translation, float groundHeight) override;

    void setRenderData(void* data) override;
    void* getRenderData() override;
    void setStateFlags(uint8_t flags) override;
    uint8_t getStateFlags() override;
    void setRenderDebugMessage(const char* text) override;

    void setVertexPosition(uint32_t vertex, float x, float y, float z);
    void addVertexNormal(uint32_t vertex, float x, float y, float z);
    uint32_t addTriangle() { return set.addTriangle(); }
    void addVertexToTriangle(uint32_t triangle, uint32_t corner, uint32_t vertex);
    void addUV(uint32_t triangle, uint32_t corner, uint32_t* vertex, uint8_t channel, float u, float v);
    void addVertexColor(uint32_t triangle, uint32_t corner, uint32_t* vertex, float r, float g, float b);
    void addVertexWeight(uint32_t vertex, uint32_t bone, uint32_t slot, float weight);
    void addDamageWeightBuffer();
    void addDamageWeight(uint32_t vertex, float value);
    void removeUnusedBones(const uint8_t* newBoneIds, uint32_t nBones);
    // Takes over `data` (allocated with std::malloc) as the buffer at kind + offset.
    void setBuffer(int32_t offset, uint32_t count, uint8_t kind, void* data, uint8_t elementCount);
    void setMinMax(const Vector4& min, const Vector4& max);
    void computeTangents();
    // Eight 4-bit attribute kinds, low nibble first, that order the packed vertex.
    void setVertexOrder(uint32_t order) { vertexOrder = order; }

    uint8_t getSharedBufferId() const { return sharedId; }
    uint32_t getVertexCount() const { return set.nVertex; }
    uint32_t getIndexCount() const { return set.nIndex; }
    const char* getDebugMessage() const { return debugMessage; }
    float* getAttribute(uint8_t kind);

    // Process-wide packed layouts, for checks.
    static uint32_t getSharedBufferCount();
    static uint32_t getSharedVertexCount(uint8_t id);
    static uint32_t getSharedIndexCount(uint8_t id);
    static const uint32_t* getSharedIndices(uint8_t id);
    static uint32_t getSharedStride(uint8_t id);
    // Gives back the arrays kept from emptied layouts for the next one.
    static void releaseSpareArrays();

private:
    struct tShared* record();

    tBufferSet set;
    uint8_t sharedId = NOT_PACKED;
    uint8_t stateFlags = 0;
    bool counted = false;
    uint32_t generationSeen = 0xFFFFFFFFu;
    uint32_t startIndex = 0, baseVertex = 0;
    char* debugMessage = nullptr;
    uint32_t debugMessageLength = 0;
    uint32_t vertexOrder = 0;
    Vector4 min{1e6f, 1e6f, 1e6f, 0.0f};
    Vector4 max{-1e6f, -1e6f, -1e6f, 0.0f};
};

cBase* createKmfGeometryTightPacked();
