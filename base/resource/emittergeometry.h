#pragma once
#include <cstdint>

#include "implementation/base/igeometry.h"

// The dynamic geometries the particle-like emitters write every pass. Each
// reports buffer kind 1: the renderer uploads `getBufferLength(INDEX_BUFFER)`
// vertices whenever RESOURCE_DIRTY is set.
class alignas(16) cEmitterGeometryBase : public IGeometry {
public:
    uint32_t getBufferKind() override { return KIND_DYNAMIC; }
    uint32_t getStartIndex() override { return 0; }
    uint32_t getMinVertexIndex() override { return 0; }
    void setRenderData(void* data) override { renderData = data; }
    void* getRenderData() override { return renderData; }
    void setStateFlags(uint8_t flags) override { stateFlags = flags; }
    uint8_t getStateFlags() override { return stateFlags; }
    void setRenderDebugMessage(const char*) override {}

protected:
    void* renderData = nullptr;
    uint8_t stateFlags = RESOURCE_LOADED;
};

// Quads (or triangles) of the particle emitter, one fixed shape per slot.
class cParticleGeometry : public cEmitterGeometryBase {
public:
    static constexpr uint16_t CAPACITY = 80;

    cParticleGeometry();
    ~cParticleGeometry() override;
    cParticleGeometry(const cParticleGeometry&) = delete;
    cParticleGeometry& operator=(const cParticleGeometry&) = delete;

    void preload() override { stateFlags |= RESOURCE_LOADED; }
    uint8_t getNProperty() override { return 4; }
    uint8_t getBufferElementCount(uint32_t bufferType, uint8_t bufferIdx) override;
    uint32_t getBufferLength(uint32_t bufferType) override;
    void* getBuffer(uint32_t bufferType, uint8_t bufferIdx) override;
    void getMinMax(Vector4*, Vector4*) override {}
    void getShadowMinMax(Vector4*, Vector4*, const Vector4&, const Vector4*, const Vector4&, float) override {}

    // 0: six vertices a particle, 1: three.
    void setMode(uint32_t mode);
    uint32_t getMode() const { return mode; }
    uint32_t getVerticesPerParticle() const { return mode == 1 ? 3 : 6; }
    // The live slots start .. end - 1 of the ring (wrapping when end < start),
    // read from arrays indexed by slot.
    void setPositions(uint32_t start, uint32_t end, const Vector4* positions);
    void setScales(uint32_t start, uint32_t end, const Vector4* scales);
    void setColors(uint32_t start, uint32_t end, const Vector4* colors);
    void setZRotations(uint32_t start, uint32_t end, const float* radians);

private:
    template <typename F>
    void forLiveSlots(uint32_t start, uint32_t end, F&& fill);
    void allocate();
    void release();

    uint16_t capacity = CAPACITY;
    uint32_t mode = 0;
    float* corners = nullptr;
    float* uvs = nullptr;
    float* centres = nullptr;
    float* scaleRotations = nullptr;
    float* colors = nullptr;
};

// Up to 1,000 camera-facing points for the smoke, skid-mark and lens-flare emitters.
class alignas(16) cSpriteGeometry : public cEmitterGeometryBase {
public:
    static constexpr uint32_t MAX_SPRITES = 1000;

    cSpriteGeometry();

    void preload() override {}
    uint8_t getNProperty() override { return 3; }
    uint8_t getBufferElementCount(uint32_t bufferType, uint8_t bufferIdx) override;
    uint32_t getBufferLength(uint32_t bufferType) override;
    void* getBuffer(uint32_t bufferType, uint8_t bufferIdx) override;
    void getMinMax(Vector4* min, Vector4* max) override;
    void getShadowMinMax(Vector4*, Vector4*, const Vector4&, const Vector4*, const Vector4&, float) override {}

    // The owner and its control script write the count of points in use here.
    uint32_t* getSpriteCountPointer() { return &nSprite; }

    uint32_t nSprite = 0;
    float uvs[MAX_SPRITES * 8];
    alignas(16) float positions[MAX_SPRITES * 4] = {};
    alignas(16) float normals[MAX_SPRITES * 4] = {};
    alignas(16) float colors[MAX_SPRITES * 4] = {};
    alignas(16) float rotationSizes[MAX_SPRITES * 4] = {};
};

// 100 sparks of ten trail points each.
class alignas(16) cSparkGeometry : public cEmitterGeometryBase {
public:
    static constexpr uint32_t MAX_POINTS = 1000;

    cSparkGeometry();
    ~cSparkGeometry() override;
    cSparkGeometry(const cSparkGeometry&) = delete;
    cSparkGeometry& operator=(const cSparkGeometry&) = delete;

    void preload() override {}
    uint8_t getNProperty() override { return 3; }
    uint8_t getBufferElementCount(uint32_t bufferType, uint8_t bufferIdx) override;
    uint32_t getBufferLength(uint32_t bufferType) override;
    void* getBuffer(uint32_t bufferType, uint8_t bufferIdx) override;
    void getMinMax(Vector4* min, Vector4* max) override;
    void getShadowMinMax(Vector4*, Vector4*, const Vector4&, const Vector4*, const Vector4&, float) override {}

    uint32_t* getTrailPointCountPointer() { return &nTrailPoint; }

    uint32_t nTrailPoint = 0;

private:
    Vector4* positions;
    Vector4* normals;
    Vector4* colors;
    float* uvs;
    float* sizes;
};

// Ribbons built from a ring of points with START and END markers.
class alignas(16) cPolygonEmitterGeometry : public cEmitterGeometryBase {
public:
    static constexpr uint32_t MAX_VERTICES = 3000;
    static constexpr uint32_t RING_POINTS = 500;
    static constexpr float START = 1e10f;
    static constexpr float END = 2e10f;

    cPolygonEmitterGeometry();

    void preload() override {}
    uint8_t getNProperty() override { return 2; }
    uint8_t getBufferElementCount(uint32_t bufferType, uint8_t bufferIdx) override;
    uint32_t getBufferLength(uint32_t bufferType) override;
    void* getBuffer(uint32_t bufferType, uint8_t bufferIdx) override;
    void getMinMax(Vector4* min, Vector4* max) override;
    void getShadowMinMax(Vector4* min, Vector4* max, const Vector4&, const Vector4*, const Vector4&, float) override;
    void* getRenderData() override;
    void setStateFlags(uint8_t flags) override;

    // Rebuilds the ribbon vertices from the ring.
    void update();

    float halfWidth = 1.0f;
    uint32_t nVertexUsed = 0;
    float positions[MAX_VERTICES * 3] = {};
    float colors[MAX_VERTICES * 4] = {};
    float uvs[MAX_VERTICES * 2] = {};
    Vector4 ringPositions[RING_POINTS];
    Vector4 ringNormals[RING_POINTS];
    Vector4 ringColors[RING_POINTS];

private:
    void appendVertex(const Vector4& p, float u, float v, const Vector4& colour);
};

cBase* createParticleGeometry();
cBase* createSpriteGeometry();
cBase* createSparkGeometry();
cBase* createPolygonEmitterGeometry();
