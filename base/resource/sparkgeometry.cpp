/*
 * Holds the per-point arrays of a spark emitter and hands them out by buffer type. The arrays are
 * allocated once at full capacity, while a separate live count, reported as the index buffer
 * length, says how many points are in use. The buffer queries first pass through refuseUnsupported
 * and then choose by type and property index.
 */
#include "base/resource/sparkgeometry.h"

#include <cstring>

cSparkGeometry::cSparkGeometry()
    : positions(new Vector4[MAX_POINTS]), normals(new Vector4[MAX_POINTS]), colors(new Vector4[MAX_POINTS]),
      uvs(new float[MAX_POINTS * 8]), sizes(new float[MAX_POINTS * 4]())
{
    classId = ClassID::GEOMETRY;
    // The texture coordinates do not depend on the point, so they are written once here. Point p
    // starts at float p * 8, so point 3 starts at 24.
    for (uint32_t p = 0; p < MAX_POINTS; ++p) std::memcpy(uvs + p * 8, QUAD_UVS, sizeof(QUAD_UVS));
}

cSparkGeometry::~cSparkGeometry()
{
    delete[] positions;
    delete[] normals;
    delete[] colors;
    delete[] uvs;
    delete[] sizes;
}

uint8_t cSparkGeometry::getBufferElementCount(uint32_t bufferType, uint8_t bufferIdx)
{
    if (refuseUnsupported(bufferType, "cSparkGeometry::getBufferElementCount")) return 0;
    if (bufferType == POSITION_BUFFER || bufferType == NORMAL_BUFFER) return 3;
    if (bufferType != PROPERTY_BUFFER) return 0;
    // The index order must match getBuffer. Sizes report one element although the array has room
    // for four floats per point.
    return bufferIdx == 0 ? 2 : bufferIdx == 1 ? 4 : bufferIdx == 2 ? 1 : 0;
}

uint32_t cSparkGeometry::getBufferLength(uint32_t bufferType)
{
    if (refuseUnsupported(bufferType, "cSparkGeometry::getBufferLength")) return 0;
    if (bufferType == INDEX_BUFFER) return nTrailPoint;
    // Six per point of capacity, 6,000 in all, whatever the live count is.
    return bufferType == POSITION_BUFFER ? MAX_POINTS * 6 : 0;
}

void* cSparkGeometry::getBuffer(uint32_t bufferType, uint8_t bufferIdx)
{
    if (refuseUnsupported(bufferType, "cSparkGeometry::getBuffer")) return nullptr;
    if (bufferType == POSITION_BUFFER) return positions;
    if (bufferType == NORMAL_BUFFER) return normals;
    if (bufferType != PROPERTY_BUFFER) return nullptr;
    return bufferIdx == 0 ? static_cast<void*>(uvs)
           : bufferIdx == 1 ? static_cast<void*>(colors)
           : bufferIdx == 2 ? static_cast<void*>(sizes)
                            : nullptr;
}

void cSparkGeometry::getMinMax(Vector4* min, Vector4* max)
{
    if (min) *min = Vector4();
    if (max) *max = Vector4();
}

cBase* createSparkGeometry()
{
    return new cSparkGeometry();
}
