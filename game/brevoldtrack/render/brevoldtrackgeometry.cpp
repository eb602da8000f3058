/*
 * Builds a mesh in memory one vertex, one triangle and one pair of property values at a time, and
 * hands the raw arrays out by buffer type. The first three slots of the buffer table hold indices,
 * positions and normals; a property buffer is appended behind them when the first property value
 * arrives. The add methods reallocate the array they extend and raise its count only after the
 * allocation succeeded, so counts and contents stay in step. Vertices come before their
 * properties, because a property is refused for an index that has no vertex yet.
 */
#include "game/brevoldtrack/render/brevoldtrackgeometry.h"

#include <cstdlib>

#include "implementation/kernel/log.h"

namespace {
// The values per element of the index, position and normal buffers; the
// index entry is a marker, not a count.
constexpr uint8_t START_PROPERTY_SIZES[3] = {255, 3, 3};
constexpr uint8_t PROPERTY_SIZE = 2;
} // namespace

cBrevoldTrackGeometry::cBrevoldTrackGeometry()
{
    // Zeroed slots let the first realloc of each buffer act as a malloc, and let the destructor
    // free slots that were never filled.
    buffers = static_cast<void**>(std::calloc(nBuffers, sizeof(void*)));
    propertySizes = static_cast<uint8_t*>(std::malloc(nBuffers));
    if (propertySizes)
        for (uint8_t i = 0; i < nBuffers; ++i) propertySizes[i] = START_PROPERTY_SIZES[i];
}

cBrevoldTrackGeometry::~cBrevoldTrackGeometry()
{
    if (buffers)
        for (uint8_t i = 0; i < nBuffers; ++i) std::free(buffers[i]);
    std::free(buffers);
    std::free(propertySizes);
    buffers = nullptr;
    propertySizes = nullptr;
    nIndex = 0;
    nVertex = 0;
}

void cBrevoldTrackGeometry::preload()
{
    KASSERT(MODULE_GAME, "cBrevoldTrackGeometry::preload", !(stateFlags & RESOURCE_BINDED));
    KASSERT(MODULE_GAME, "cBrevoldTrackGeometry::preload", !(stateFlags & RESOURCE_LOADED));
    stateFlags |= RESOURCE_LOADED;
}

// Index, position and normal buffers exist once, so index 0 passes for them. A property index must
// be below nProperty, so even 0 fails until addVertexProperty has added the buffer.
bool cBrevoldTrackGeometry::bufferIndexValid(const char* method, uint32_t bufferType, uint8_t bufferIdx)
{
    return KCHECK(MODULE_GAME, method, bufferIdx < nProperty || (bufferIdx == 0 && bufferType != PROPERTY_BUFFER));
}

uint8_t cBrevoldTrackGeometry::getBufferElementCount(uint32_t bufferType, uint8_t bufferIdx)
{
    static const char* method = "cBrevoldTrackGeometry::getBufferElementCount";
    bool indexOk = bufferIndexValid(method, bufferType, bufferIdx);
    switch (bufferType) {
    case INDEX_BUFFER: return 1;
    case POSITION_BUFFER:
    case NORMAL_BUFFER: return 3;
    case PROPERTY_BUFFER:
        // A property buffer that does not exist has no size to read.
        return indexOk ? propertySizes[bufferIdx + 3] : 0;
    case UNSUPPORTED_BUFFER: KASSERT_FAILED(MODULE_GAME, method); return 0;
    default: return 0;
    }
}

uint32_t cBrevoldTrackGeometry::getBufferLength(uint32_t bufferType)
{
    switch (bufferType) {
    case INDEX_BUFFER: return nIndex;
    case POSITION_BUFFER:
    case NORMAL_BUFFER:
    case PROPERTY_BUFFER: return nVertex;
    case UNSUPPORTED_BUFFER: KASSERT_FAILED(MODULE_GAME, "cBrevoldTrackGeometry::getBufferLength"); return 0;
    default: return 0;
    }
}

void* cBrevoldTrackGeometry::getBuffer(uint32_t bufferType, uint8_t bufferIdx)
{
    static const char* method = "cBrevoldTrackGeometry::getBuffer";
    bool indexOk = bufferIndexValid(method, bufferType, bufferIdx);
    switch (bufferType) {
    case INDEX_BUFFER:
    case POSITION_BUFFER:
    case NORMAL_BUFFER: return buffers[bufferType];
    case PROPERTY_BUFFER: return indexOk ? buffers[bufferIdx + 3] : nullptr;
    case UNSUPPORTED_BUFFER: KASSERT_FAILED(MODULE_GAME, method); return nullptr;
    default: return nullptr;
    }
}

void cBrevoldTrackGeometry::getMinMax(Vector4* min, Vector4* max)
{
    // Until the first vertex is added the bounds are inverted, with 1000000 as minimum and
    // -1000000 as maximum, so that any vertex between those limits replaces both.
    if (min) *min = Vector4(minimum[0], minimum[1], minimum[2], 0.0f);
    if (max) *max = Vector4(maximum[0], maximum[1], maximum[2], 0.0f);
}

void cBrevoldTrackGeometry::getShadowMinMax(Vector4*, Vector4*, const Vector4&, const Vector4*, const Vector4&, float)
{
    KASSERT_FAILED(MODULE_GAME, "cBrevoldTrackGeometry::getShadowMinMax");
}

void* cBrevoldTrackGeometry::getRenderData()
{
    KASSERT(MODULE_GAME, "cBrevoldTrackGeometry::getRenderData", renderData != NULL);
    return renderData;
}

// With two vertices stored, the array grows to nine floats, the new position goes to entries 6 to
// 8 and the call returns 2. When memory runs out, the old array and count stay as they were and
// the returned number names no stored vertex.
uint32_t cBrevoldTrackGeometry::addVertex(float x, float y, float z)
{
    auto* grown = static_cast<float*>(std::realloc(buffers[POSITION_BUFFER], (nVertex + 1) * 3 * sizeof(float)));
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackGeometry::addVertex", grown != NULL)) return nVertex;
    buffers[POSITION_BUFFER] = grown;
    const float p[3] = {x, y, z};
    for (int c = 0; c < 3; ++c) {
        grown[nVertex * 3 + c] = p[c];
        if (p[c] < minimum[c]) minimum[c] = p[c];
        if (p[c] > maximum[c]) maximum[c] = p[c];
    }
    return nVertex++;
}

// nIndex counts indices, not triangles: two triangles make it 6. A failed allocation drops the
// triangle and keeps the earlier ones.
void cBrevoldTrackGeometry::addTriangle(int32_t i0, int32_t i1, int32_t i2)
{
    auto* grown = static_cast<int32_t*>(std::realloc(buffers[INDEX_BUFFER], (nIndex + 3) * sizeof(int32_t)));
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackGeometry::addTriangle", grown != NULL)) return;
    buffers[INDEX_BUFFER] = grown;
    grown[nIndex] = i0;
    grown[nIndex + 1] = i1;
    grown[nIndex + 2] = i2;
    nIndex += 3;
}

void cBrevoldTrackGeometry::addVertexProperty(float u, float v, uint32_t vertexIndex)
{
    static const char* method = "cBrevoldTrackGeometry::addVertexProperty";
    const uint32_t trianglePropertyType = PROPERTY_BUFFER;
    const uint8_t propertySize = PROPERTY_SIZE;
    KASSERT(MODULE_GAME, method, nVertex == 1 || trianglePropertyType < nBuffers);
    if (nBuffers <= 3) {
        // The counts rise only after both tables have grown. If the second allocation fails, the
        // larger pointer table is already stored and still matches the old nBuffers, which the
        // destructor uses to walk it.
        auto* table = static_cast<void**>(std::realloc(buffers, (nBuffers + 1) * sizeof(void*)));
        if (!KCHECK(MODULE_GAME, method, table != NULL)) return;
        buffers = table;
        auto* sizes = static_cast<uint8_t*>(std::realloc(propertySizes, nBuffers + 1));
        if (!KCHECK(MODULE_GAME, method, sizes != NULL)) return;
        propertySizes = sizes;
        buffers[nBuffers] = nullptr;
        propertySizes[nBuffers] = propertySize;
        ++nBuffers;
        ++nProperty;
    }
    KASSERT(MODULE_GAME, method, propertySizes[trianglePropertyType] == propertySize);
    // An index beyond the vertices would write past the buffer.
    if (!KCHECK(MODULE_GAME, method, vertexIndex < nVertex)) return;
    auto* grown = static_cast<float*>(std::realloc(buffers[PROPERTY_BUFFER], nVertex * 2 * sizeof(float)));
    if (!KCHECK(MODULE_GAME, method, grown != NULL)) return;
    buffers[PROPERTY_BUFFER] = grown;
    // Vertices that got no value of their own read zero, not heap garbage.
    for (uint32_t i = nPropertyVertex; i < nVertex; ++i) grown[i * 2] = grown[i * 2 + 1] = 0.0f;
    // With four vertices, a first call for vertex 2 zeroes entries 0 to 3 and then writes entry 2.
    // A later call for vertex 0 finds nothing new to zero, so the values of vertex 2 survive.
    nPropertyVertex = nVertex;
    grown[vertexIndex * 2] = u;
    grown[vertexIndex * 2 + 1] = v;
}
