#include "base/resource/emittergeometry.h"

#include <cmath>
#include <cstring>

#include "implementation/kernel/log.h"

namespace {

bool refuseUnsupported(uint32_t bufferType, const char* method)
{
    if (bufferType != IGeometry::UNSUPPORTED_BUFFER) return false;
    KASSERT_FAILED(MODULE_BASE, method);
    return true;
}

Vector4 unitApprox(const Vector4& v)
{
    const float lengthSq = v.x * v.x + v.y * v.y + v.z * v.z;
    return lengthSq > 0.0f ? v * rsqrtApprox(lengthSq) : v;
}

Vector4 cross3(const Vector4& a, const Vector4& b)
{
    return Vector4(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f);
}

const float particleCorners[2][6][3] = {
    {{1, 1, 0}, {1, -1, 0}, {-1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}},
    {{0, 0, 0}, {-1, 1, 0}, {1, 1, 0}},
};
const float particleUvs[2][6][2] = {
    {{1, 1}, {0, 1}, {1, 0}, {0, 1}, {1, 0}, {0, 0}},
    {{0.5f, 0}, {0, 1}, {1, 1}},
};
const float quadUvs[4][2] = {{1, 1}, {1, 0}, {0, 1}, {0, 0}};

} // namespace

cParticleGeometry::cParticleGeometry()
{
    classId = ClassID::GEOMETRY;
    allocate();
}

cParticleGeometry::~cParticleGeometry()
{
    release();
}

void cParticleGeometry::release()
{
    delete[] corners;
    delete[] uvs;
    delete[] centres;
    delete[] scaleRotations;
    delete[] colors;
    corners = uvs = centres = scaleRotations = colors = nullptr;
}

void cParticleGeometry::allocate()
{
    const uint32_t v = getVerticesPerParticle();
    const size_t n = size_t(capacity) * v;
    corners = new float[n * 3];
    uvs = new float[n * 2];
    centres = new float[n * 3]();
    scaleRotations = new float[n * 4]();
    colors = new float[n * 4]();
    const uint32_t m = mode == 1 ? 1 : 0;
    for (size_t p = 0; p < capacity; ++p)
        for (uint32_t k = 0; k < v; ++k) {
            std::memcpy(corners + (p * v + k) * 3, particleCorners[m][k], sizeof(float) * 3);
            std::memcpy(uvs + (p * v + k) * 2, particleUvs[m][k], sizeof(float) * 2);
        }
}

void cParticleGeometry::setMode(uint32_t newMode)
{
    mode = newMode;
    release();
    allocate();
    stateFlags |= RESOURCE_DIRTY;
}

uint8_t cParticleGeometry::getBufferElementCount(uint32_t bufferType, uint8_t bufferIdx)
{
    static const char* method = "cParticleGeometry::getBufferElementCount";
    if (refuseUnsupported(bufferType, method)) return 0;
    if (!KCHECK(MODULE_BASE, method, bufferIdx < 4 || (bufferIdx == 0 && bufferType != PROPERTY_BUFFER))) return 0;
    switch (bufferType) {
    case INDEX_BUFFER: return 1;
    case POSITION_BUFFER: return 3;
    case PROPERTY_BUFFER: return bufferIdx == 0 ? 2 : bufferIdx == 1 ? 3 : 4;
    default: return 0;
    }
}

uint32_t cParticleGeometry::getBufferLength(uint32_t bufferType)
{
    if (refuseUnsupported(bufferType, "cParticleGeometry::getBufferLength")) return 0;
    if (bufferType == INDEX_BUFFER || bufferType == POSITION_BUFFER || bufferType == PROPERTY_BUFFER)
        return uint32_t(capacity) * getVerticesPerParticle();
    return 0;
}

void* cParticleGeometry::getBuffer(uint32_t bufferType, uint8_t bufferIdx)
{
    static const char* method = "cParticleGeometry::getBuffer";
    if (refuseUnsupported(bufferType, method)) return nullptr;
    if (!KCHECK(MODULE_BASE, method, bufferIdx < 4 || (bufferIdx == 0 && bufferType != PROPERTY_BUFFER)))
        return nullptr;
    if (bufferType == POSITION_BUFFER) return corners;
    if (bufferType != PROPERTY_BUFFER) return nullptr;
    float* properties[4] = {uvs, centres, scaleRotations, colors};
    return properties[bufferIdx];
}

template <typename F>
void cParticleGeometry::forLiveSlots(uint32_t start, uint32_t end, F&& fill)
{
    if (start > capacity || end > capacity) {
        KLOG_ERR(MODULE_BASE, "cParticleGeometry::forLiveSlots", "Particle range %u..%u beyond %u slots", start, end,
                 uint32_t(capacity));
        return;
    }
    if (start < end) {
        for (uint32_t s = start; s < end; ++s) fill(s);
    } else if (end < start) {
        for (uint32_t s = 0; s < end; ++s) fill(s);
        for (uint32_t s = start; s < capacity; ++s) fill(s);
    }
    stateFlags |= RESOURCE_DIRTY;
}

void cParticleGeometry::setPositions(uint32_t start, uint32_t end, const Vector4* source)
{
    if (!source) return;
    const uint32_t v = getVerticesPerParticle();
    forLiveSlots(start, end, [&](uint32_t s) {
        for (uint32_t k = 0; k < v; ++k) {
            float* c = centres + (size_t(s) * v + k) * 3;
            c[0] = source[s].x;
            c[1] = source[s].y;
            c[2] = source[s].z;
        }
    });
}

void cParticleGeometry::setScales(uint32_t start, uint32_t end, const Vector4* source)
{
    if (!source) return;
    const uint32_t v = getVerticesPerParticle();
    forLiveSlots(start, end, [&](uint32_t s) {
        for (uint32_t k = 0; k < v; ++k) {
            float* c = scaleRotations + (size_t(s) * v + k) * 4;
            c[0] = source[s].x;
            c[1] = source[s].y;
        }
    });
}

void cParticleGeometry::setColors(uint32_t start, uint32_t end, const Vector4* source)
{
    if (!source) return;
    const uint32_t v = getVerticesPerParticle();
    forLiveSlots(start, end, [&](uint32_t s) {
        for (uint32_t k = 0; k < v; ++k) std::memcpy(colors + (size_t(s) * v + k) * 4, &source[s].x, sizeof(float) * 4);
    });
}

void cParticleGeometry::setZRotations(uint32_t start, uint32_t end, const float* radians)
{
    if (!radians) return;
    const uint32_t v = getVerticesPerParticle();
    forLiveSlots(start, end, [&](uint32_t s) {
        const float c = std::cos(radians[s]), n = std::sin(radians[s]);
        for (uint32_t k = 0; k < v; ++k) {
            float* r = scaleRotations + (size_t(s) * v + k) * 4;
            r[2] = c;
            r[3] = n;
        }
    });
}

cSpriteGeometry::cSpriteGeometry()
{
    classId = ClassID::GEOMETRY;
    for (uint32_t p = 0; p < MAX_SPRITES; ++p) std::memcpy(uvs + p * 8, quadUvs, sizeof(quadUvs));
}

uint8_t cSpriteGeometry::getBufferElementCount(uint32_t bufferType, uint8_t bufferIdx)
{
    if (refuseUnsupported(bufferType, "cSpriteGeometry::getBufferElementCount")) return 0;
    if (bufferType == POSITION_BUFFER || bufferType == NORMAL_BUFFER) return 3;
    if (bufferType != PROPERTY_BUFFER) return 0;
    return bufferIdx == 0 ? 2 : bufferIdx == 1 ? 4 : bufferIdx == 2 ? 3 : 0;
}

uint32_t cSpriteGeometry::getBufferLength(uint32_t bufferType)
{
    if (refuseUnsupported(bufferType, "cSpriteGeometry::getBufferLength")) return 0;
    if (bufferType == INDEX_BUFFER) return nSprite;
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

cSparkGeometry::cSparkGeometry()
    : positions(new Vector4[MAX_POINTS]), normals(new Vector4[MAX_POINTS]), colors(new Vector4[MAX_POINTS]),
      uvs(new float[MAX_POINTS * 8]), sizes(new float[MAX_POINTS * 4]())
{
    classId = ClassID::GEOMETRY;
    for (uint32_t p = 0; p < MAX_POINTS; ++p) std::memcpy(uvs + p * 8, quadUvs, sizeof(quadUvs));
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
    return bufferIdx == 0 ? 2 : bufferIdx == 1 ? 4 : bufferIdx == 2 ? 1 : 0;
}

uint32_t cSparkGeometry::getBufferLength(uint32_t bufferType)
{
    if (refuseUnsupported(bufferType, "cSparkGeometry::getBufferLength")) return 0;
    if (bufferType == INDEX_BUFFER) return nTrailPoint;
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

cPolygonEmitterGeometry::cPolygonEmitterGeometry()
{
    classId = ClassID::POLYGON_EMITTER_GEOMETRY;
}

uint8_t cPolygonEmitterGeometry::getBufferElementCount(uint32_t bufferType, uint8_t bufferIdx)
{
    if (refuseUnsupported(bufferType, "cPolygonEmitterGeometry::getBufferElementCount")) return 0;
    if (bufferType == POSITION_BUFFER || bufferType == NORMAL_BUFFER) return 3;
    if (bufferType != PROPERTY_BUFFER) return 0;
    return bufferIdx == 0 ? 4 : bufferIdx == 1 ? 2 : 0;
}

uint32_t cPolygonEmitterGeometry::getBufferLength(uint32_t bufferType)
{
    static const char* method = "cPolygonEmitterGeometry::getBufferLength";
    if (refuseUnsupported(bufferType, method)) return 0;
    if (bufferType == PROPERTY_BUFFER) {
        KASSERT_FAILED(MODULE_BASE, method);
        return 0;
    }
    if (bufferType == INDEX_BUFFER) return nVertexUsed;
    return bufferType == POSITION_BUFFER ? MAX_VERTICES : 0;
}

void* cPolygonEmitterGeometry::getBuffer(uint32_t bufferType, uint8_t bufferIdx)
{
    if (refuseUnsupported(bufferType, "cPolygonEmitterGeometry::getBuffer")) return nullptr;
    if (bufferType == POSITION_BUFFER) return positions;
    if (bufferType != PROPERTY_BUFFER) return nullptr;
    return bufferIdx == 0 ? static_cast<void*>(colors) : bufferIdx == 1 ? static_cast<void*>(uvs) : nullptr;
}

void cPolygonEmitterGeometry::getMinMax(Vector4* min, Vector4* max)
{
    if (min) *min = Vector4();
    if (max) *max = Vector4();
}

void cPolygonEmitterGeometry::getShadowMinMax(Vector4* min, Vector4* max, const Vector4&, const Vector4*,
                                              const Vector4&, float)
{
    if (min) *min = Vector4();
    if (max) *max = Vector4();
}

void* cPolygonEmitterGeometry::getRenderData()
{
    KASSERT(MODULE_BASE, "cPolygonEmitterGeometry::getRenderData", renderData != NULL);
    return renderData;
}

void cPolygonEmitterGeometry::setStateFlags(uint8_t flags)
{
    if ((stateFlags & RESOURCE_BINDED) && !(flags & RESOURCE_BINDED)) flags |= RESOURCE_DIRTY;
    stateFlags = flags;
}

void cPolygonEmitterGeometry::appendVertex(const Vector4& p, float u, float v, const Vector4& colour)
{
    float* pos = positions + size_t(nVertexUsed) * 3;
    pos[0] = p.x;
    pos[1] = p.y;
    pos[2] = p.z;
    std::memcpy(colors + size_t(nVertexUsed) * 4, &colour.x, sizeof(float) * 4);
    uvs[nVertexUsed * 2] = u;
    uvs[nVertexUsed * 2 + 1] = v;
    ++nVertexUsed;
}

void cPolygonEmitterGeometry::update()
{
    static const char* method = "cPolygonEmitterGeometry::update";
    nVertexUsed = 0;
    bool skipping = true, firstOfStrip = false, wrapped = false;
    uint32_t starts = 0, ends = 0;
    Vector4 prevPlus, prevMinus;
    for (;;) {
        bool finished = false;
        for (uint32_t i = 0; i < RING_POINTS && !finished; ++i) {
            const Vector4& p = ringPositions[i];
            if (p.x > 9e9f && p.x < 1.1e10f) {
                if (wrapped) {
                    KLOG_ERR(MODULE_BASE, method, "endIndex expected, but startIndex found at %d!", int(i));
                    ++ends;
                    finished = true;
                    break;
                }
                skipping = false;
                firstOfStrip = true;
                ++starts;
                continue;
            }
            if (skipping) continue;
            if (p.x > 1.9e10f && p.x < 2.1e10f) {
                ++ends;
                if (wrapped) finished = true;
                else skipping = true;
                continue;
            }
            Vector4 d = firstOfStrip ? ringPositions[(i + 1) % RING_POINTS] - p
                                     : p - ringPositions[i == 0 ? RING_POINTS - 1 : i - 1];
            d = unitApprox(d);
            const Vector4 side = cross3(ringNormals[i], d) * halfWidth;
            const Vector4 curPlus = p + side, curMinus = p - side;
            if (firstOfStrip) {
                firstOfStrip = false;
            } else if (nVertexUsed + 6 <= MAX_VERTICES) {
                const Vector4& c = ringColors[i];
                appendVertex(prevPlus, 1, 1, c);
                appendVertex(curPlus, 1, 0, c);
                appendVertex(prevMinus, 0, 1, c);
                appendVertex(curMinus, 0, 0, c);
                appendVertex(prevMinus, 0, 1, c);
                appendVertex(curPlus, 1, 0, c);
            }
            prevPlus = curPlus;
            prevMinus = curMinus;
        }
        // A strip still open after the second pass has no END at all: nothing more to join.
        if (finished || starts == ends || wrapped) break;
        wrapped = true;
    }
    if (starts == ends) stateFlags |= RESOURCE_DIRTY;
    else KLOG_WRN(MODULE_BASE, method, "nStartIndex is not equal to nEndIndex!");
}

cBase* createParticleGeometry()
{
    return new cParticleGeometry();
}

cBase* createSpriteGeometry()
{
    return new cSpriteGeometry();
}

cBase* createSparkGeometry()
{
    return new cSparkGeometry();
}

cBase* createPolygonEmitterGeometry()
{
    return new cPolygonEmitterGeometry();
}
