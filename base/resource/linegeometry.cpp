/*
 * Turns line segments into flat quads, written as six vertices each into a fixed array the
 * renderer can read. addLine does the work, using the width and normal set before the call, and
 * lineTo continues from the end of the last line added. Each change to the vertices raises
 * RESOURCE_DIRTY, and clear starts a new set of lines in the same memory.
 */
#include "base/resource/linegeometry.h"

#include <cmath>
#include <cstddef>

#include "implementation/kernel/log.h"

cLineGeometry::cLineGeometry() : vertices(new float[MAX_LINE_VERTEX * 3]())
{
    classId = ClassID::LINE_GEOMETRY;
}

cLineGeometry::~cLineGeometry()
{
    delete[] vertices;
}

uint8_t cLineGeometry::getBufferElementCount(uint32_t bufferType, uint8_t)
{
    if (bufferType == PROPERTY_BUFFER || bufferType == UNSUPPORTED_BUFFER) {
        KASSERT_FAILED(MODULE_BASE, "cLineGeometry::getBufferElementCount");
        return 0;
    }
    if (bufferType == INDEX_BUFFER) return 1;
    return bufferType <= NORMAL_BUFFER ? 3 : 0;
}

uint32_t cLineGeometry::getBufferLength(uint32_t bufferType)
{
    if (bufferType == PROPERTY_BUFFER || bufferType == UNSUPPORTED_BUFFER) {
        KASSERT_FAILED(MODULE_BASE, "cLineGeometry::getBufferLength");
        return 0;
    }
    // There is no index data, as getBuffer returns null for this type; the length is the number of
    // vertices in use. The position length below is the whole capacity, however few lines there
    // are.
    if (bufferType == INDEX_BUFFER) return nVertex;
    return bufferType == POSITION_BUFFER ? MAX_LINE_VERTEX : 0;
}

void* cLineGeometry::getBuffer(uint32_t bufferType, uint8_t)
{
    if (bufferType == PROPERTY_BUFFER || bufferType == UNSUPPORTED_BUFFER) {
        KASSERT_FAILED(MODULE_BASE, "cLineGeometry::getBuffer");
        return nullptr;
    }
    return bufferType == POSITION_BUFFER ? vertices : nullptr;
}

void cLineGeometry::getMinMax(Vector4*, Vector4*)
{
    KASSERT_FAILED(MODULE_BASE, "cLineGeometry::getMinMax");
}

void cLineGeometry::getShadowMinMax(Vector4*, Vector4*, const Vector4&, const Vector4*, const Vector4&, float)
{
    KASSERT_FAILED(MODULE_BASE, "cLineGeometry::getShadowMinMax");
}

void* cLineGeometry::getRenderData()
{
    KASSERT(MODULE_BASE, "cLineGeometry::getRenderData", renderData != NULL);
    return renderData;
}

void cLineGeometry::setStateFlags(uint8_t flags)
{
    // A new device buffer starts empty: the lines go up again after the next bind.
    if ((stateFlags & RESOURCE_BINDED) && !(flags & RESOURCE_BINDED)) flags |= RESOURCE_DIRTY;
    stateFlags = flags;
}

void cLineGeometry::clear()
{
    // lastPoint may stay as it is, because lineTo ignores it while there are no vertices.
    nVertex = 0;
    stateFlags |= RESOURCE_DIRTY;
}

void cLineGeometry::addLine(const Vector4& a, const Vector4& b)
{
    // Refuses a line that would not fit whole: at 11994 vertices one more fits, at 12000 none.
    // lastPoint is then unchanged, so a later lineTo still starts from the last line stored.
    if (nVertex + 6 > MAX_LINE_VERTEX) {
        KLOG_WRN(MODULE_BASE, "cLineGeometry::addLine", "Failed to add line to lineGeometry! (MAX_LINE_VERTEX reached)");
        return;
    }
    float d[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    const float lengthSq = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    if (lengthSq > 1e-8f) {
        const float r = rsqrtApprox(lengthSq);
        for (float& c : d) c *= r;
    } else if (lengthSq == 0.0f) {
        // A point: any direction across the normal makes it a square of the line width.
        const float up[3] = {std::fabs(normal[1]) > 0.9f ? 1.0f : 0.0f, std::fabs(normal[1]) > 0.9f ? 0.0f : 1.0f, 0.0f};
        // The helper axis is y, or x when the normal lies close to y, because the cross product
        // would otherwise vanish. For the normal (0,0,1) the direction becomes (1,0,0).
        d[0] = up[1] * normal[2] - up[2] * normal[1];
        d[1] = up[2] * normal[0] - up[0] * normal[2];
        d[2] = up[0] * normal[1] - up[1] * normal[0];
        const float dl = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        // A zero normal leaves no direction, and the quad shrinks to the point itself.
        const float r = dl > 0.0f ? rsqrtApprox(dl) : 0.0f;
        for (float& c : d) c *= r;
    }
    const float side[3] = {normal[1] * d[2] - normal[2] * d[1], normal[2] * d[0] - normal[0] * d[2],
                           normal[0] * d[1] - normal[1] * d[0]};
    const float ox = lineWidth * side[0] / 2, oy = lineWidth * side[1] / 2;
    // Half a width is added beyond both ends too. With width 2 and normal (0,0,1), a line from
    // (0,0,0) to (10,0,0) covers x from -1 to 11 and y from -1 to 1.
    const float e[3] = {lineWidth * d[0] / 2, lineWidth * d[1] / 2, lineWidth * d[2] / 2};
    const float f[3] = {a.x - e[0], a.y - e[1], a.z - e[2]};
    const float g[3] = {b.x + e[0], b.y + e[1], b.z + e[2]};
    // Two triangles that share the diagonal from f - o to g + o and wind the same way.
    const float quad[6][3] = {
        {f[0] + ox, f[1] + oy, f[2]}, {g[0] + ox, g[1] + oy, g[2]}, {f[0] - ox, f[1] - oy, f[2]},
        {g[0] - ox, g[1] - oy, g[2]}, {f[0] - ox, f[1] - oy, f[2]}, {g[0] + ox, g[1] + oy, g[2]},
    };
    float* out = vertices + size_t(nVertex) * 3;
    for (const auto& v : quad)
        for (float c : v) *out++ = c;
    nVertex += 6;
    lastPoint[0] = b.x;
    lastPoint[1] = b.y;
    lastPoint[2] = b.z;
    stateFlags |= RESOURCE_DIRTY;
}

void cLineGeometry::lineTo(const Vector4& point)
{
    // The first point of a path has no predecessor, so it is drawn as a square and becomes the
    // start of the next segment.
    if (nVertex == 0) {
        addLine(point, point);
        return;
    }
    addLine(Vector4(lastPoint[0], lastPoint[1], lastPoint[2], 0.0f), point);
}

void cLineGeometry::setLineNormal(const Vector4& n)
{
    const float lengthSq = n.x * n.x + n.y * n.y + n.z * n.z;
    // A zero vector stays zero rather than being divided by its length; lines added with it have
    // no width.
    const float r = lengthSq > 0.0f ? rsqrtApprox(lengthSq) : 0.0f;
    normal[0] = n.x * r;
    normal[1] = n.y * r;
    normal[2] = n.z * r;
}

cBase* createLineGeometry()
{
    return new cLineGeometry();
}
