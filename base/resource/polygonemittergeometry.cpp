/*
 * Turns a ring of points into textured ribbon quads and hands the finished arrays out through
 * typed buffer queries. update() starts from nothing each time: it walks the ring, cuts it into
 * strips at marker points, offsets each point to both sides and joins it to the one before with
 * six vertices. nVertexUsed links the two halves, being the write position of appendVertex() and
 * the length reported for the index buffer. The ring has to be filled before update() runs.
 */
#include "base/resource/polygonemittergeometry.h"

#include <cstring>

#include "implementation/kernel/log.h"

namespace {

// A zero vector comes back unchanged, because the reciprocal square root of zero is not finite.
// Two neighbouring ring points at the same place therefore give a zero direction and a ribbon
// pinched to no width there.
Vector4 unitApprox(const Vector4& v)
{
    const float lengthSq = v.x * v.x + v.y * v.y + v.z * v.z;
    return lengthSq > 0.0f ? v * rsqrtApprox(lengthSq) : v;
}

Vector4 cross3(const Vector4& a, const Vector4& b)
{
    return Vector4(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f);
}

} // namespace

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
    // The index length is the number of vertices in use, while the position length is the full
    // capacity: 6 and 3000 after one joined pair.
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
    // Losing the binded flag also marks the vertices dirty, so the next bind does not take them as
    // already copied. Apart from that the new flags replace the old set completely.
    if ((stateFlags & RESOURCE_BINDED) && !(flags & RESOURCE_BINDED)) flags |= RESOURCE_DIRTY;
    stateFlags = flags;
}

void cPolygonEmitterGeometry::appendVertex(const Vector4& p, float u, float v, const Vector4& colour)
{
    // There is no bounds check here: the caller makes room first, as update() does for six
    // vertices at a time. The colour copy needs the four floats of a Vector4 to lie next to each
    // other.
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
    // A second pass runs when a strip is still open at the end of the array, and carries it on
    // from index 0. With START at 490 and END at 5, the first pass skips 0 to 5 and joins 491 to
    // 499, and the second joins 0 to 4 and stops at 5.
    for (;;) {
        bool finished = false;
        for (uint32_t i = 0; i < RING_POINTS && !finished; ++i) {
            const Vector4& p = ringPositions[i];
            // Markers are matched by a range around their value, so real points must keep x out of
            // both ranges.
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
            // The first point of a strip has none before it and looks ahead instead. Later points
            // look back, which at index 0 means the last slot of the ring.
            Vector4 d = firstOfStrip ? ringPositions[(i + 1) % RING_POINTS] - p
                                     : p - ringPositions[i == 0 ? RING_POINTS - 1 : i - 1];
            d = unitApprox(d);
            const Vector4 side = cross3(ringNormals[i], d) * halfWidth;
            const Vector4 curPlus = p + side, curMinus = p - side;
            if (firstOfStrip) {
                firstOfStrip = false;
            } else if (nVertexUsed + 6 <= MAX_VERTICES) {
                // The whole quad takes the newer point's colour. Without room for six vertices the
                // quad is left out, but the previous pair still moves on.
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
    // An empty ring balances at zero and is marked dirty too, with no vertices in use.
    if (starts == ends) stateFlags |= RESOURCE_DIRTY;
    else KLOG_WRN(MODULE_BASE, method, "nStartIndex is not equal to nEndIndex!");
}

cBase* createPolygonEmitterGeometry()
{
    return new cPolygonEmitterGeometry();
}
