/*
 * Builds a cube two units wide, centred on the origin, in a tBufferSet at construction, and
 * answers buffer queries through shared geometry helpers. Eight corner positions are laid down
 * first and twelve triangles are then added; addUV() splits a corner where a triangle needs
 * different texture coordinates. The result is 24 vertices and 36 indices.
 */
#include "base/resource/errorgeometry.h"

#include <cstring>

#include "base/resource/geometryhelpers.h"
#include "implementation/kernel/log.h"

cErrorGeometry::cErrorGeometry()
{
    classId = ClassID::GEOMETRY;
    preload();
}

void cErrorGeometry::preload()
{
    static const char* method = "cErrorGeometry::preload";
    // The constructor has already loaded the cube, so a later call returns here while either flag
    // is set.
    if (stateFlags & (RESOURCE_LOADED | RESOURCE_BINDED)) return;
    static const float corners[8][3] = {{1, 1, 1},  {1, -1, 1},  {1, 1, -1},  {1, -1, -1},
                                        {-1, 1, 1}, {-1, -1, 1}, {-1, 1, -1}, {-1, -1, -1}};
    set.growVertices(8);
    for (uint32_t v = 0; v < 8; ++v) {
        std::memcpy(set.floats(1) + v * 3, corners[v], sizeof(corners[v]));
        float* n = set.floats(2) + v * 3;
        n[0] = 1.0f;
        n[1] = 0.0f;
        n[2] = 0.0f;
    }
    struct tCorner {
        uint8_t slot;
        float u, v;
    };
    static const tCorner faces[12][3] = {
        {{0, 1, 0}, {1, 1, 1}, {2, 0, 0}}, {{3, 0, 1}, {2, 0, 0}, {1, 1, 1}}, {{6, 1, 0}, {5, 0, 1}, {4, 0, 0}},
        {{5, 0, 1}, {6, 1, 0}, {7, 1, 1}}, {{4, 1, 0}, {1, 0, 1}, {0, 0, 0}}, {{1, 0, 1}, {4, 1, 0}, {5, 1, 1}},
        {{7, 0, 1}, {6, 0, 0}, {2, 1, 0}}, {{2, 1, 0}, {3, 1, 1}, {7, 0, 1}}, {{0, 1, 0}, {2, 1, 1}, {4, 0, 0}},
        {{6, 0, 1}, {4, 0, 0}, {2, 1, 1}}, {{5, 0, 1}, {3, 1, 0}, {1, 1, 1}}, {{3, 1, 0}, {5, 0, 1}, {7, 0, 0}},
    };
    // Maps each cube corner to its most recent vertex. Corner 4 starts as vertex 4 and gets (0,
    // 0); the fifth triangle asks for (1, 0), so it becomes vertex 8, which the sixth triangle
    // reuses.
    uint32_t slots[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    for (const auto& face : faces) {
        const uint32_t t = set.addTriangle();
        // All three corners are set before addUV() runs, because addUV() rewrites an index only
        // when it splits the vertex.
        for (uint32_t c = 0; c < 3; ++c) set.setCorner(method, t, c, slots[face[c].slot]);
        for (uint32_t c = 0; c < 3; ++c) set.addUV(method, t, c, &slots[face[c].slot], 3, face[c].u, face[c].v);
    }
    stateFlags |= RESOURCE_LOADED;
}

uint8_t cErrorGeometry::getBufferElementCount(uint32_t bufferType, uint8_t bufferIdx)
{
    return geometryElementCount(set, "cErrorGeometry::getBufferElementCount", bufferType, bufferIdx);
}

uint32_t cErrorGeometry::getBufferLength(uint32_t bufferType)
{
    return geometryLength(set, "cErrorGeometry::getBufferLength", bufferType);
}

void* cErrorGeometry::getBuffer(uint32_t bufferType, uint8_t bufferIdx)
{
    return geometryBuffer(set, "cErrorGeometry::getBuffer", bufferType, bufferIdx);
}

void cErrorGeometry::getMinMax(Vector4* outMin, Vector4* outMax)
{
    // The box matches the corner table in preload(); either pointer may be null.
    if (outMin) *outMin = Vector4(-1, -1, -1, 0);
    if (outMax) *outMax = Vector4(1, 1, 1, 0);
}

void cErrorGeometry::getShadowMinMax(Vector4* outMin, Vector4* outMax, const Vector4&, const Vector4*, const Vector4&,
                                     float)
{
    if (outMin) *outMin = Vector4();
    if (outMax) *outMax = Vector4();
}

cBase* createErrorGeometry()
{
    return new cErrorGeometry();
}
