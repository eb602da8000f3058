#pragma once
#include <cstdint>

#include "implementation/base/igeometry.h"

// The uncaptured area of a castle level (and the white flash of a fresh
// capture) as a plain triangle list: an outline is cut into triangles by ear
// clipping, each vertex textured by a fixed mapping of level coordinates.
class cTarmol2BackgroundGeometry : public IGeometry {
public:
    static constexpr uint32_t MAX_VERTICES = 3000;

    cTarmol2BackgroundGeometry();
    ~cTarmol2BackgroundGeometry() override;
    cTarmol2BackgroundGeometry(const cTarmol2BackgroundGeometry&) = delete;
    cTarmol2BackgroundGeometry& operator=(const cTarmol2BackgroundGeometry&) = delete;

    void preload() override { stateFlags |= RESOURCE_LOADED; }
    uint8_t getNProperty() override { return 1; }
    uint8_t getBufferElementCount(uint32_t bufferType, uint8_t bufferIdx) override;
    uint32_t getBufferLength(uint32_t bufferType) override;
    void* getBuffer(uint32_t bufferType, uint8_t bufferIdx) override;
    uint32_t getBufferKind() override { return KIND_DYNAMIC; }
    uint32_t getStartIndex() override { return 0; }
    uint32_t getMinVertexIndex() override { return 0; }
    void getMinMax(Vector4* min, Vector4* max) override;
    void getShadowMinMax(Vector4* min, Vector4* max, const Vector4&, const Vector4*, const Vector4&, float) override;

    void setRenderData(void* data) override { renderData = data; }
    void* getRenderData() override;
    void setStateFlags(uint8_t flags) override;
    uint8_t getStateFlags() override { return stateFlags; }
    void setRenderDebugMessage(const char*) override {}

    // The triangulation of a closed counter-clockwise outline (y up) whose
    // last point repeats the first; false when it cannot be clipped (the
    // triangles found before stay).
    bool fillPolygon(uint32_t nPoint, const Vector4* points);
    void addTriangle(const Vector4& a, const Vector4& b, const Vector4& c);
    void setTextureMapping(float width, float height);
    void setTextureTop(float top) { textureTop = top; }
    void clearGeometry();

    uint32_t getNVertex() const { return nVertex; }
    const float* getPosition(uint32_t vertex) const { return positions[vertex]; }
    const float* getTextureCoordinate(uint32_t vertex) const { return uvs[vertex]; }

private:
    float positions[MAX_VERTICES][3] = {};
    float uvs[MAX_VERTICES][2] = {};
    uint32_t nVertex = 0;
    void* renderData = nullptr;
    uint8_t stateFlags = RESOURCE_LOADED;
    float textureOriginX = 0.0f, textureOriginY = 0.0f;
    float textureWidth = 1.0f, textureHeight = 1.0f;
    float textureTop = 0.0f;
};
