/*
 * Declares a ribbon geometry that keeps both its input ring and its finished vertices as fixed
 * arrays inside the object. The caller fills the three ring arrays under the same index, calls
 * update() and then reads the result through the buffer getters.
 */
#pragma once
#include <cstdint>

#include "base/resource/emittergeometry.h"

// Ribbons built from a ring of points with START and END markers.
class alignas(16) cPolygonEmitterGeometry : public cEmitterGeometryBase {
public:
    // At six vertices a quad this is room for 500 quads.
    static constexpr uint32_t MAX_VERTICES = 3000;
    static constexpr uint32_t RING_POINTS = 500;
    // Both markers travel in the x of a ring position.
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

    // Offset to each side of a point, so with unit normals across the path the ribbon is twice
    // this wide.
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

cBase* createPolygonEmitterGeometry();
