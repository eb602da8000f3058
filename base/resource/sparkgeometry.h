/*
 * Declares spark buffers of fixed capacity together with the live trail point count, which code
 * outside the class can set through a pointer.
 */
#pragma once
#include <cstdint>

#include "base/resource/emittergeometry.h"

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

    // Valid only while the geometry lives. A value written through it is what getBufferLength
    // returns for INDEX_BUFFER.
    uint32_t* getTrailPointCountPointer() { return &nTrailPoint; }

    uint32_t nTrailPoint = 0;

private:
    // These arrays are owned and deleted by the destructor, so a member-wise copy would delete
    // them twice.
    Vector4* positions;
    Vector4* normals;
    Vector4* colors;
    float* uvs;
    float* sizes;
};

cBase* createSparkGeometry();
