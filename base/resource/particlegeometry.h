#pragma once
#include <cstdint>

#include "base/resource/emittergeometry.h"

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

cBase* createParticleGeometry();
