#include "base/resource/geometry.h"

#include <cstdlib>
#include <cstring>

#include "implementation/kernel/log.h"

namespace {

constexpr float FLT_MIN_SQ = 1.1754944e-38f;

Vector4 sub(const Vector4& a, const Vector4& b)
{
    return Vector4(a.x - b.x, a.y - b.y, a.z - b.z, 0.0f);
}

Vector4 cross3(const Vector4& a, const Vector4& b)
{
    return Vector4(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f);
}

void* bufferOf(tBufferSet& set, const char* method, uint32_t type, uint8_t idx)
{
    if (!checkBufferRequest(method, type, idx, uint8_t(set.nBuffers - 3))) return nullptr;
    const uint8_t b = type == IGeometry::PROPERTY_BUFFER ? uint8_t(3 + idx) : uint8_t(type);
    return set.buffers[b];
}

uint8_t elementCountOf(tBufferSet& set, const char* method, uint32_t type, uint8_t idx)
{
    if (!checkBufferRequest(method, type, idx, uint8_t(set.nBuffers - 3))) return 0;
    if (type == IGeometry::INDEX_BUFFER) return 1;
    if (type != IGeometry::PROPERTY_BUFFER) return 3;
    return set.sizes[3 + idx];
}

uint32_t lengthOf(tBufferSet& set, const char* method, uint32_t type)
{
    if (type == IGeometry::UNSUPPORTED_BUFFER) {
        KASSERT_FAILED(MODULE_BASE, method);
        return 0;
    }
    if (type == IGeometry::INDEX_BUFFER) return set.nIndex;
    return type <= IGeometry::PROPERTY_BUFFER ? set.nVertex : 0;
}

} // namespace

bool checkBufferRequest(const char* method, uint32_t bufferType, uint8_t bufferIdx, uint8_t nProperty)
{
    if (bufferType == IGeometry::UNSUPPORTED_BUFFER) {
        KASSERT_FAILED(MODULE_BASE, method);
        return false;
    }
    if (bufferType > IGeometry::PROPERTY_BUFFER) return false;
    constexpr uint32_t PROPERTY_BUFFER = IGeometry::PROPERTY_BUFFER;
    if (!KCHECK(MODULE_BASE, method, bufferIdx < nProperty || (bufferIdx == 0 && bufferType != PROPERTY_BUFFER)))
        return false;
    return true;
}

Vector4 computeTriangleNormal(const Vector4& a, const Vector4& b, const Vector4& c)
{
    Vector4 n = cross3(sub(b, a), sub(a, c));
    if (n.x * n.x < FLT_MIN_SQ) n.x = 0.0f;
    if (n.y * n.y < FLT_MIN_SQ) n.y = 0.0f;
    if (n.z * n.z < FLT_MIN_SQ) n.z = 0.0f;
    if (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f) return Vector4();
    return n * rsqrtApprox(n.x * n.x + n.y * n.y + n.z * n.z);
}

void computeTangent(const Vector4& uv0, Vector4* tangent, const Vector4& uv1, const Vector4& uv2, const Vector4& p0,
                    const Vector4& p1, const Vector4& p2, const Vector4& normal)
{
    const float du1 = uv0.x - uv1.x, dv1 = uv0.y - uv1.y;
    const float du2 = uv0.x - uv2.x, dv2 = uv0.y - uv2.y;
    const Vector4 e1 = sub(p0, p1), e2 = sub(p0, p2);
    const float m = dv2 * du1 - dv1 * du2;
    const float r = m == 0.0f ? 1.0f : 1.0f / m;
    Vector4 t = (e1 * dv2 - e2 * dv1) * r;
    Vector4 b = (e2 * du1 - e1 * du2) * r;
    Vector4 tb = cross3(t, b);
    const bool flip = tb.x * normal.x + tb.y * normal.y + tb.z * normal.z < 0.0f;
    *tangent = Vector4(flip ? -t.x : t.x, flip ? -t.y : t.y, flip ? -t.z : t.z, 0.0f);
}

cGeometry::cGeometry()
{
    classId = ClassID::GEOMETRY;
}

void cGeometry::preload()
{
    KASSERT(MODULE_BASE, "cGeometry::preload", !(stateFlags & RESOURCE_BINDED));
    KASSERT(MODULE_BASE, "cGeometry::preload", !(stateFlags & RESOURCE_LOADED));
    stateFlags |= RESOURCE_LOADED;
}

uint8_t cGeometry::getBufferElementCount(uint32_t bufferType, uint8_t bufferIdx)
{
    return elementCountOf(set, "cGeometry::getBufferElementCount", bufferType, bufferIdx);
}

uint32_t cGeometry::getBufferLength(uint32_t bufferType)
{
    return lengthOf(set, "cGeometry::getBufferLength", bufferType);
}

void* cGeometry::getBuffer(uint32_t bufferType, uint8_t bufferIdx)
{
    return bufferOf(set, "cGeometry::getBuffer", bufferType, bufferIdx);
}

void cGeometry::getMinMax(Vector4* outMin, Vector4* outMax)
{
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
    float* p = set.floats(1) + size_t(vertex) * 3;
    p[0] = position.x;
    p[1] = position.y;
    p[2] = position.z;
    set.nVertex = vertex + 1;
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
    if (held < set.nVertex) std::memset(grown + size_t(held) * per, 0, sizeof(float) * per * (set.nVertex - held));
    held = set.nVertex;
    set.buffers[trianglePropertyType] = grown;
    const uint8_t n = propertySize < per ? propertySize : per;
    std::memcpy(grown + size_t(vertex) * per, values, sizeof(float) * n);
}

void cGeometry::addUVBuffer()
{
    const uint8_t b = set.appendBuffer(set.nBuffers, 2, 0.0f);
    if (b < tBufferSet::MAX_BUFFERS) entries[b] = set.nVertex;
}

cErrorGeometry::cErrorGeometry()
{
    classId = ClassID::GEOMETRY;
    preload();
}

void cErrorGeometry::preload()
{
    static const char* method = "cErrorGeometry::preload";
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
    uint32_t slots[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    for (const auto& face : faces) {
        const uint32_t t = set.addTriangle();
        for (uint32_t c = 0; c < 3; ++c) set.setCorner(method, t, c, slots[face[c].slot]);
        for (uint32_t c = 0; c < 3; ++c) set.addUV(method, t, c, &slots[face[c].slot], 3, face[c].u, face[c].v);
    }
    stateFlags |= RESOURCE_LOADED;
}

uint8_t cErrorGeometry::getBufferElementCount(uint32_t bufferType, uint8_t bufferIdx)
{
    return elementCountOf(set, "cErrorGeometry::getBufferElementCount", bufferType, bufferIdx);
}

uint32_t cErrorGeometry::getBufferLength(uint32_t bufferType)
{
    return lengthOf(set, "cErrorGeometry::getBufferLength", bufferType);
}

void* cErrorGeometry::getBuffer(uint32_t bufferType, uint8_t bufferIdx)
{
    return bufferOf(set, "cErrorGeometry::getBuffer", bufferType, bufferIdx);
}

void cErrorGeometry::getMinMax(Vector4* outMin, Vector4* outMax)
{
    if (outMin) *outMin = Vector4(-1, -1, -1, 0);
    if (outMax) *outMax = Vector4(1, 1, 1, 0);
}

void cErrorGeometry::getShadowMinMax(Vector4* outMin, Vector4* outMax, const Vector4&, const Vector4*, const Vector4&,
                                     float)
{
    if (outMin) *outMin = Vector4();
    if (outMax) *outMax = Vector4();
}

cBase* createGeometry()
{
    return new cGeometry();
}

cBase* createErrorGeometry()
{
    return new cErrorGeometry();
}
