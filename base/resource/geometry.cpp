/*
 * Builds a triangle mesh in memory, piece by piece, and answers the renderer's queries from the
 * same tBufferSet. addVertex has to come first, because it raises set.nVertex, which
 * addVertexProperty checks its vertex against and sizes the other buffers by. The queries go
 * through the shared helpers, which turn a buffer type and index into a slot of the set.
 */
#include "base/resource/geometry.h"

#include <cstdlib>
#include <cstring>

#include "base/resource/geometryhelpers.h"
#include "implementation/kernel/log.h"

cGeometry::cGeometry()
{
    classId = ClassID::GEOMETRY;
}

void cGeometry::preload()
{
    // The data is already in memory, so loading only sets the flag. Callers test the state flags
    // first, as cLodData::preload does, because a second call trips the assertion.
    KASSERT(MODULE_BASE, "cGeometry::preload", !(stateFlags & RESOURCE_BINDED));
    KASSERT(MODULE_BASE, "cGeometry::preload", !(stateFlags & RESOURCE_LOADED));
    stateFlags |= RESOURCE_LOADED;
}

uint8_t cGeometry::getBufferElementCount(uint32_t bufferType, uint8_t bufferIdx)
{
    return geometryElementCount(set, "cGeometry::getBufferElementCount", bufferType, bufferIdx);
}

uint32_t cGeometry::getBufferLength(uint32_t bufferType)
{
    return geometryLength(set, "cGeometry::getBufferLength", bufferType);
}

void* cGeometry::getBuffer(uint32_t bufferType, uint8_t bufferIdx)
{
    return geometryBuffer(set, "cGeometry::getBuffer", bufferType, bufferIdx);
}

void cGeometry::getMinMax(Vector4* outMin, Vector4* outMax)
{
    // Without vertices this is still the starting box, whose min of 1e6 lies above its max of
    // -1e6.
    if (outMin) *outMin = min;
    if (outMax) *outMax = max;
}

void cGeometry::getShadowMinMax(Vector4*, Vector4*, const Vector4&, const Vector4*, const Vector4&, float)
{
    KASSERT_FAILED(MODULE_BASE, "cGeometry::getShadowMinMax");
}

void* cGeometry::getRenderData()
{
    KASSERT(MODULE_BASE, "cGeometry::getRenderData", renderData != NULL);
    return renderData;
}

uint32_t cGeometry::addVertex(const Vector4& position)
{
    const uint32_t vertex = set.nVertex;
    // Only the positions grow here; the other buffers follow through addVertexProperty.
    set.resize(1, vertex + 1);
    // Fetched after the resize, so that it points into the grown buffer.
    float* p = set.floats(1) + size_t(vertex) * 3;
    p[0] = position.x;
    p[1] = position.y;
    p[2] = position.z;
    set.nVertex = vertex + 1;
    // Only x, y and z widen the box; w stays 0 in both corners.
    for (int i = 0; i < 3; ++i) {
        if (position[i] < min[i]) min[i] = position[i];
        if (position[i] > max[i]) max[i] = position[i];
    }
    return vertex;
}

void cGeometry::addTriangle(uint32_t i0, uint32_t i1, uint32_t i2)
{
    const uint32_t t = set.addTriangle();
    set.indices()[t * 3] = i0;
    set.indices()[t * 3 + 1] = i1;
    set.indices()[t * 3 + 2] = i2;
}

void cGeometry::addVertexProperty(uint32_t vertex, uint8_t trianglePropertyType, uint8_t propertySize,
                                  const float* values)
{
    static const char* method = "cGeometry::addVertexProperty";
    if (trianglePropertyType < 2 || trianglePropertyType > set.nBuffers || !values || vertex >= set.nVertex) {
        KLOG_ERR(MODULE_BASE, method, "No buffer %d for vertex %u", int(trianglePropertyType), vertex);
        return;
    }
    const uint32_t nVertex = set.nVertex;
    const uint8_t nBuffers = set.nBuffers;
    // A type equal to the count opens the next buffer: with nBuffers 4, type 4 is new, while type
    // 5 was refused above. The assertion expects this to happen while the geometry has a single
    // vertex.
    if (trianglePropertyType == nBuffers) {
        KASSERT(MODULE_BASE, method, nVertex == 1 || trianglePropertyType < nBuffers);
        if (set.appendBuffer(trianglePropertyType, propertySize, 0.0f) == set.nBuffers) return;
        entries[trianglePropertyType] = set.nVertex;
    }
    const uint8_t* propertySizes = set.sizes;
    KASSERT(MODULE_BASE, method, propertySizes[trianglePropertyType] == propertySize);
    const uint8_t per = set.sizes[trianglePropertyType];
    if (per == 0) return;
    // Entries the other vertices lack read as zero until they are written.
    float* grown = static_cast<float*>(
        std::realloc(set.buffers[trianglePropertyType], sizeof(float) * per * set.nVertex + 1));
    uint32_t& held = entries[trianglePropertyType];
    // With 3 vertices, 1 entry held and 2 floats an entry, floats 2 to 5 are cleared before the
    // new values land.
    if (held < set.nVertex) std::memset(grown + size_t(held) * per, 0, sizeof(float) * per * (set.nVertex - held));
    held = set.nVertex;
    set.buffers[trianglePropertyType] = grown;
    // The smaller size bounds the copy, so it stays inside both the caller's values and the entry.
    const uint8_t n = propertySize < per ? propertySize : per;
    std::memcpy(grown + size_t(vertex) * per, values, sizeof(float) * n);
}

void cGeometry::addUVBuffer()
{
    const uint8_t b = set.appendBuffer(set.nBuffers, 2, 0.0f);
    // Records the entries the buffer starts with, so that addVertexProperty clears only those of
    // vertices added later.
    if (b < tBufferSet::MAX_BUFFERS) entries[b] = set.nVertex;
}

cBase* createGeometry()
{
    return new cGeometry();
}
