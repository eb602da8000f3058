#pragma once
#include <cstdint>

#include "implementation/base/igeometry.h"
#include "implementation/base/resourcestate.h"

// A closed 2D outline filled as a bevelled shape: the outline is inset in
// steps along a rounded profile, each band between two rings is stitched into
// triangles and the innermost ring is filled by ear clipping.
class alignas(16) cShapeGeometry : public tResourceState<IGeometry, RESOURCE_LOADED> {
public:
    static constexpr uint32_t MAX_VERTEX = 12000;

    cShapeGeometry();
    ~cShapeGeometry() override;
    cShapeGeometry(const cShapeGeometry&) = delete;
    cShapeGeometry& operator=(const cShapeGeometry&) = delete;

    void preload() override { stateFlags |= RESOURCE_LOADED; }
    uint8_t getNProperty() override { return 1; }
    uint8_t getBufferElementCount(uint32_t bufferType, uint8_t bufferIdx) override;
    uint32_t getBufferLength(uint32_t bufferType) override;
    void* getBuffer(uint32_t bufferType, uint8_t bufferIdx) override;
    uint32_t getBufferKind() override { return KIND_DYNAMIC; }
    uint32_t getStartIndex() override { return 0; }
    uint32_t getMinVertexIndex() override { return 0; }
    void getMinMax(Vector4*, Vector4*) override {}
    void getShadowMinMax(Vector4*, Vector4*, const Vector4&, const Vector4*, const Vector4&, float) override {}

    void setRenderDebugMessage(const char*) override {}

    // points: clockwise in the x-y plane (x right, y up); values: extra inset per point.
    void setShape(const Vector4* points, const float* values, uint32_t count);
    void addRing(const Vector4* points, const float* values, uint32_t count, uint32_t depth, uint32_t steps);
    void fillGeometry(const Vector4* outer, uint32_t outerCount, const Vector4* inner, uint32_t innerCount,
                      float innerV, float outerV);
    void addTriangle(const Vector4& a, const Vector4& b, const Vector4& c, const float* uvA, const float* uvB,
                     const float* uvC);

    void setInsetDistance(float distance) { insetDistance = distance; }
    uint32_t getVertexCount() const { return nVertex; }
    const float* getPositions() const { return positions; }
    const float* getUVs() const { return uvs; }

private:
    void fillBand(const Vector4* outer, uint32_t outerCount, const Vector4* inner, uint32_t innerCount, float innerV,
                  float outerV);
    void earClip(const Vector4* ring, uint32_t count, float innerV);

    float insetDistance = 11.0f;
    float* positions;
    float* uvs;
    uint32_t nVertex = 0;
    bool fullLogged = false;
};

// The x-y plane tests the shape is built with.
bool shapePointInPolygon(const Vector4& point, const Vector4* vertices, uint32_t count);
bool shapeSegmentsIntersect(const Vector4& a1, const Vector4& a0, const Vector4& b0, const Vector4& b1, Vector4* out);

cBase* createShapeGeometry();
