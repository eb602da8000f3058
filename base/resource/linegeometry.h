/*
 * Keeps up to 2000 lines as ready triangles in an array allocated once with the object, so adding
 * lines does not move the vertices. Callers set width and normal, add lines, and call clear before
 * drawing a new set. The renderer reads the vertices and their count, and the dirty flag tells it
 * that they changed.
 */
#pragma once
#include <cstdint>

#include "implementation/base/igeometry.h"
#include "implementation/base/resourcestate.h"

// Debug and route lines as flat quads in a dynamic buffer.
class alignas(16) cLineGeometry : public tResourceState<ILineGeometry, RESOURCE_LOADED> {
public:
    // Six vertices a line, three floats a vertex: 36000 floats in all.
    static constexpr uint32_t MAX_LINE_VERTEX = 12000;

    cLineGeometry();
    ~cLineGeometry() override;
    cLineGeometry(const cLineGeometry&) = delete;
    cLineGeometry& operator=(const cLineGeometry&) = delete;

    void preload() override { stateFlags |= RESOURCE_LOADED; }
    uint8_t getNProperty() override { return 0; }
    uint8_t getBufferElementCount(uint32_t bufferType, uint8_t bufferIdx) override;
    uint32_t getBufferLength(uint32_t bufferType) override;
    void* getBuffer(uint32_t bufferType, uint8_t bufferIdx) override;
    uint32_t getBufferKind() override { return KIND_DYNAMIC; }
    uint32_t getStartIndex() override { return 0; }
    uint32_t getMinVertexIndex() override { return 0; }
    void getMinMax(Vector4*, Vector4*) override;
    void getShadowMinMax(Vector4*, Vector4*, const Vector4&, const Vector4*, const Vector4&, float) override;

    void* getRenderData() override;
    void setStateFlags(uint8_t flags) override;
    void setRenderDebugMessage(const char*) override {}

    void clear() override;
    void addLine(const Vector4& from, const Vector4& to) override;
    void lineTo(const Vector4& point) override;
    // Applies to lines added afterwards; quads already stored keep their width.
    void setLineWidth(float width) override { lineWidth = width; }
    void setLineNormal(const Vector4& normal) override;

    uint32_t getVertexCount() const { return nVertex; }
    const float* getVertices() const { return vertices; }

private:
    // The full width, of which half lies on either side of the line.
    float lineWidth = 1.0f;
    float normal[3] = {0.0f, 0.0f, 1.0f};
    // Owned array of MAX_LINE_VERTEX positions; only the first nVertex belong to current lines.
    float* vertices;
    uint32_t nVertex = 0;
    // End of the last line stored, meaningful only while nVertex is above 0.
    float lastPoint[3] = {};
};

cBase* createLineGeometry();
