/*
 * Keeps the vertex data for a fixed number of particle slots in plain float arrays, with each
 * per-particle value repeated for every vertex of its particle. Corners and texture coordinates
 * are written on allocation; centres, scales, rotations and colours are refreshed by slot range.
 * The setters share one range walker that treats the slots as a ring and marks the resource dirty.
 * Changing the mode rebuilds the arrays, so the per-particle data must be set again.
 */
#include "base/resource/particlegeometry.h"

#include <cmath>
#include <cstring>

#include "implementation/kernel/log.h"

namespace {

// Row 0 is a quad made of two triangles with 6 vertices; row 1 is a single triangle that fills 3,
// the rest being zero. getVerticesPerParticle must not exceed 6.
const float particleCorners[2][6][3] = {
    {{1, 1, 0}, {1, -1, 0}, {-1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}},
    {{0, 0, 0}, {-1, 1, 0}, {1, 1, 0}},
};

const float particleUvs[2][6][2] = {
    {{1, 1}, {0, 1}, {1, 0}, {0, 1}, {1, 0}, {0, 0}},
    {{0.5f, 0}, {0, 1}, {1, 1}},
};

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

// Overwrites the pointers without freeing them, so release must come first. With 100 slots and 6
// vertices n is 600, and corners holds 1800 floats.
void cParticleGeometry::allocate()
{
    const uint32_t v = getVerticesPerParticle();
    const size_t n = size_t(capacity) * v;
    corners = new float[n * 3];
    uvs = new float[n * 2];
    // The trailing parentheses zero this array and the next two; the two above need none, as the
    // loop fills them completely.
    centres = new float[n * 3]();
    scaleRotations = new float[n * 4]();
    colors = new float[n * 4]();
    // A mode other than 1 uses the quad.
    const uint32_t m = mode == 1 ? 1 : 0;
    for (size_t p = 0; p < capacity; ++p)
        for (uint32_t k = 0; k < v; ++k) {
            std::memcpy(corners + (p * v + k) * 3, particleCorners[m][k], sizeof(float) * 3);
            std::memcpy(uvs + (p * v + k) * 2, particleUvs[m][k], sizeof(float) * 2);
        }
}

// Pointers obtained from getBuffer end here, and centres, scales, rotations and colours are zero
// until their setters run again.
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
    // These sizes must follow the array order in getBuffer: uvs 2, centres 3, scaleRotations 4,
    // colors 4.
    case PROPERTY_BUFFER: return bufferIdx == 0 ? 2 : bufferIdx == 1 ? 3 : 4;
    default: return 0;
    }
}

// Counts vertices, not floats: 100 slots of 6 vertices give 600, and a position array of 600 times
// 3 floats.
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
    // There is no index array, because corners shared by the two triangles are stored twice.
    if (bufferType != PROPERTY_BUFFER) return nullptr;
    float* properties[4] = {uvs, centres, scaleRotations, colors};
    return properties[bufferIdx];
}

// Calls fill for the slots from start up to, but not including, end, and wraps when end is
// smaller. With 10 slots, 8..3 visits 0, 1, 2, 8, 9. Equal values visit none, so a full update is
// 0..10.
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

// source is indexed by slot number and not from start, so it must reach the highest slot visited.
// Its w is not used.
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

// Writes the first two of the four floats per vertex; setZRotations writes the other two, so
// neither disturbs the other.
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
        // Relies on x, y, z and w lying next to each other in Vector4.
        for (uint32_t k = 0; k < v; ++k) std::memcpy(colors + (size_t(s) * v + k) * 4, &source[s].x, sizeof(float) * 4);
    });
}

// Stores the cosine and sine of each angle, computed once per slot and not again for each vertex.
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

cBase* createParticleGeometry()
{
    return new cParticleGeometry();
}
