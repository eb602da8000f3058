/*
 * Answers buffer queries for a sprite emitter from arrays stored inside the object itself, so
 * nothing is allocated or freed separately. The live sprite count is reported as the index buffer
 * length, while the position length is fixed by the capacity. Only the texture coordinates are
 * filled here, once, in the constructor.
 */
#include "base/resource/spritegeometry.h"

#include <cstring>

cSpriteGeometry::cSpriteGeometry()
{
    classId = ClassID::GEOMETRY;
    for (uint32_t p = 0; p < MAX_SPRITES; ++p) std::memcpy(uvs + p * 8, QUAD_UVS, sizeof(QUAD_UVS));
}

uint8_t cSpriteGeometry::getBufferElementCount(uint32_t bufferType, uint8_t bufferIdx)
{
    if (refuseUnsupported(bufferType, "cSpriteGeometry::getBufferElementCount")) return 0;
    if (bufferType == POSITION_BUFFER || bufferType == NORMAL_BUFFER) return 3;
    if (bufferType != PROPERTY_BUFFER) return 0;
    // Coordinates, colours, then rotation and size. The order must match getBuffer, or a caller
    // would read one array with another's width.
    return bufferIdx == 0 ? 2 : bufferIdx == 1 ? 4 : bufferIdx == 2 ? 3 : 0;
}

uint32_t cSpriteGeometry::getBufferLength(uint32_t bufferType)
{
    if (refuseUnsupported(bufferType, "cSpriteGeometry::getBufferLength")) return 0;
    if (bufferType == INDEX_BUFFER) return nSprite;
    // Six per sprite of capacity, 6,000 in all, even when nSprite is 0.
    return bufferType == POSITION_BUFFER ? MAX_SPRITES * 6 : 0;
}

void* cSpriteGeometry::getBuffer(uint32_t bufferType, uint8_t bufferIdx)
{
    if (refuseUnsupported(bufferType, "cSpriteGeometry::getBuffer")) return nullptr;
    if (bufferType == POSITION_BUFFER) return positions;
    if (bufferType == NORMAL_BUFFER) return normals;
    if (bufferType != PROPERTY_BUFFER) return nullptr;
    return bufferIdx == 0 ? uvs : bufferIdx == 1 ? colors : bufferIdx == 2 ? rotationSizes : nullptr;
}

void cSpriteGeometry::getMinMax(Vector4* min, Vector4* max)
{
    if (min) *min = Vector4();
    if (max) *max = Vector4();
}

cBase* createSpriteGeometry()
{
    return new cSpriteGeometry();
}
