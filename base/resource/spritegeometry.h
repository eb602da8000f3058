#pragma once
#include <cstdint>

#include "base/resource/emittergeometry.h"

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

cBase* createSpriteGeometry();
