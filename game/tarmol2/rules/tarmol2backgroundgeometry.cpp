/*
 * Turns a closed outline into a textured triangle list held in fixed arrays. fillPolygon empties
 * the list, has clipEars cut the outline into ears and receives each one through addTriangle,
 * which writes positions and texture coordinates and marks the buffer dirty. The texture mapping
 * is applied while vertices are written, so it has to be set before the outline is filled. The
 * buffer getters then hand the arrays and their sizes to the renderer.
 */
#include "game/tarmol2/rules/tarmol2backgroundgeometry.h"

#include <cmath>
#include <vector>

#include "base/scene/polygon2d.h"
#include "game/common/tarmolcapturearea.h"
#include "implementation/kernel/log.h"

namespace {

// Compares whole units, so 12.2 and 12.9 count as the same column. Small fractions therefore do
// not keep a straight run from being recognised.
bool sameX(const Vector4& a, const Vector4& b) { return std::trunc(a.x) == std::trunc(b.x); }
bool sameY(const Vector4& a, const Vector4& b) { return std::trunc(a.y) == std::trunc(b.y); }

// Ear clipping over the outline; the ears go to the callback. False when a
// whole pass finds nothing to remove (a clockwise or self-crossing outline).
template <typename AddTriangle>
bool clipEars(std::vector<Vector4>& polygon, AddTriangle addTriangle)
{
    // Points on a straight axis-parallel run go before any triangle is made.
    for (size_t i = 0; i < polygon.size() && polygon.size() >= 3;) {
        const size_t m = polygon.size();
        // The index wraps at both ends, so runs across the start of the outline are found too.
        // After an erase the next point moves into slot i, which is why i advances just in the
        // other branch.
        const Vector4 &p = polygon[(i + m - 1) % m], &a = polygon[i], &b = polygon[(i + 1) % m];
        if ((sameX(p, a) && sameX(a, b)) || (sameY(p, a) && sameY(a, b)))
            polygon.erase(polygon.begin() + long(i));
        else
            ++i;
    }
    // Each pass has to remove at least one point, so the loop ends. An outline that shrinks below
    // three points counts as done, even if it gave no triangle.
    while (polygon.size() >= 3) {
        bool removed = false;
        for (size_t i = 0; i < polygon.size() && polygon.size() >= 3;) {
            const size_t m = polygon.size();
            const Vector4 &a = polygon[i], &b = polygon[(i + 1) % m], &c = polygon[(i + 2) % m];
            const Vector4& p = polygon[(i + m - 1) % m];
            // Points on a straight axis-parallel run hold no area.
            if ((sameX(p, a) && sameX(a, b)) || (sameY(p, a) && sameY(a, b))) {
                polygon.erase(polygon.begin() + long(i));
                removed = true;
                continue;
            }
            if ((sameX(a, b) && sameX(b, c)) || (sameY(a, b) && sameY(b, c))) {
                // For the last i this removes point 0, which leaves i at the end of the shortened
                // list; the inner loop stops and the next pass starts afresh.
                polygon.erase(polygon.begin() + long((i + 1) % m));
                removed = true;
                continue;
            }
            // Cross product of the edges a-b and b-c: positive for a left turn, which is a convex
            // corner in a counter-clockwise outline. (0,0), (4,0), (4,4) gives 4 * 4 - 0 * 0 = 16.
            // A negative value is a reflex corner and cannot be an ear yet.
            const float z = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
            // On a slanted line the axis tests above do not apply; zero here means b adds no area,
            // also when it coincides with a neighbour.
            if (z == 0.0f) {
                polygon.erase(polygon.begin() + long((i + 1) % m));
                removed = true;
                continue;
            }
            if (z < 0.0f) {
                ++i;
                continue;
            }
            // Closed by repeating a, the same form the outlines have. Another corner inside the
            // triangle or on one of its sides rules the ear out, since cutting it would cover
            // ground outside the outline or leave a pinched remainder.
            const Vector4 triangle[4] = {a, b, c, a};
            bool ear = true;
            for (size_t k = 0; k < m && ear; ++k) {
                if (k == i || k == (i + 1) % m || k == (i + 2) % m) continue;
                const Vector4& q = polygon[k];
                ear = !pointInPolygon2D(q, triangle, 4, false) && !isPointOnSegment(q, a, b) &&
                      !isPointOnSegment(q, b, c) && !isPointOnSegment(q, c, a);
            }
            if (!ear) {
                ++i;
                continue;
            }
            // a, b and c refer into the vector, so the triangle has to be handed over before the
            // erase moves the points. Removing the tip b leaves the edge from a to c in the
            // outline.
            addTriangle(a, b, c);
            polygon.erase(polygon.begin() + long((i + 1) % m));
            removed = true;
        }
        if (!removed) return false;
    }
    return true;
}

} // namespace

cTarmol2BackgroundGeometry::cTarmol2BackgroundGeometry() { classId = ClassID::GEOMETRY; }

cTarmol2BackgroundGeometry::~cTarmol2BackgroundGeometry() = default;

uint8_t cTarmol2BackgroundGeometry::getBufferElementCount(uint32_t bufferType, uint8_t bufferIdx)
{
    static const char* method = "cTarmol2BackgroundGeometry::getBufferElementCount";
    switch (bufferType) {
    case INDEX_BUFFER: return 1;
    case POSITION_BUFFER:
    case NORMAL_BUFFER: return 3;
    case PROPERTY_BUFFER: KASSERT(MODULE_GAME, method, bufferIdx == 0); return 2;
    case UNSUPPORTED_BUFFER: KASSERT_FAILED(MODULE_GAME, method); return 0;
    default: return 0;
    }
}

uint32_t cTarmol2BackgroundGeometry::getBufferLength(uint32_t bufferType)
{
    switch (bufferType) {
    // The index length follows the vertices in use, while the position length is the fixed
    // capacity of the array.
    case INDEX_BUFFER: return nVertex;
    case POSITION_BUFFER: return MAX_VERTICES;
    case PROPERTY_BUFFER:
    case UNSUPPORTED_BUFFER: KASSERT_FAILED(MODULE_GAME, "cTarmol2BackgroundGeometry::getBufferLength"); return 0;
    default: return 0;
    }
}

void* cTarmol2BackgroundGeometry::getBuffer(uint32_t bufferType, uint8_t bufferIdx)
{
    static const char* method = "cTarmol2BackgroundGeometry::getBuffer";
    switch (bufferType) {
    case POSITION_BUFFER: return positions;
    case PROPERTY_BUFFER:
        if (!KCHECK(MODULE_GAME, method, bufferIdx == 0)) return nullptr;
        return uvs;
    case UNSUPPORTED_BUFFER: KASSERT_FAILED(MODULE_GAME, method); return nullptr;
    default: return nullptr;
    }
}

// Reports an empty box at the origin whatever the list holds, so the result says nothing about
// where the triangles lie.
void cTarmol2BackgroundGeometry::getMinMax(Vector4* min, Vector4* max)
{
    if (min) *min = Vector4(0, 0, 0, 0);
    if (max) *max = Vector4(0, 0, 0, 0);
}

void cTarmol2BackgroundGeometry::getShadowMinMax(Vector4* min, Vector4* max, const Vector4&, const Vector4*,
                                                 const Vector4&, float)
{
    getMinMax(min, max);
}

void* cTarmol2BackgroundGeometry::getRenderData()
{
    KASSERT(MODULE_GAME, "cTarmol2BackgroundGeometry::getRenderData", renderData != NULL);
    return renderData;
}

void cTarmol2BackgroundGeometry::setStateFlags(uint8_t flags)
{
    // Unbound, the device copy is gone: the next bind uploads the vertices again.
    if ((stateFlags & RESOURCE_BINDED) && !(flags & RESOURCE_BINDED)) flags |= RESOURCE_DIRTY;
    stateFlags = flags;
}

// Affects triangles added afterwards; stored coordinates are not recomputed. Both sizes are
// divisors in addTriangle and must not be 0.
void cTarmol2BackgroundGeometry::setTextureMapping(float width, float height)
{
    textureOriginX = textureOriginY = 0.0f;
    textureWidth = width;
    textureHeight = height;
}

void cTarmol2BackgroundGeometry::clearGeometry()
{
    nVertex = 0;
    stateFlags |= RESOURCE_DIRTY;
}

void cTarmol2BackgroundGeometry::addTriangle(const Vector4& a, const Vector4& b, const Vector4& c)
{
    // Room for 1000 triangles. One that does not fit is left out whole, so nVertex stays a
    // multiple of three.
    if (nVertex + 3 > MAX_VERTICES) {
        KLOG_ERR(MODULE_GAME, "cTarmol2BackgroundGeometry::addTriangle",
                 "Unable to add more triangles to background geometry!");
        return;
    }
    // Stored clockwise, the way the renderer faces them.
    for (const Vector4* v : {&a, &c, &b}) {
        positions[nVertex][0] = v->x;
        positions[nVertex][1] = v->y;
        positions[nVertex][2] = v->z;
        // Texture v runs downwards from textureTop. With the origin at 0, a width of 512, a height
        // of 256 and a top of 768, the point (128, 640) gets u = 0.25 and v = (768 - 640) / 256 =
        // 0.5.
        uvs[nVertex][0] = (v->x - textureOriginX) / textureWidth;
        uvs[nVertex][1] = (textureTop - (v->y - textureOriginY)) / textureHeight;
        ++nVertex;
    }
    stateFlags |= RESOURCE_DIRTY;
}

bool cTarmol2BackgroundGeometry::fillPolygon(uint32_t nPoint, const Vector4* points)
{
    clearGeometry();
    // The old triangles are already gone here, so a null or too short outline leaves an empty list
    // and counts as success.
    if (!points || nPoint <= 2) return true;
    // Drops the closing point, which clipEars would otherwise see as a duplicate corner. A
    // rectangle arrives as 5 points, is clipped as 4 and gives 2 triangles, or 6 vertices.
    std::vector<Vector4> polygon(points, points + (nPoint - 1));
    const bool clipped = clipEars(polygon, [this](const Vector4& a, const Vector4& b, const Vector4& c) {
        addTriangle(a, b, c);
    });
    if (!clipped) KLOG_ERR(MODULE_GAME, "cTarmol2BackgroundGeometry::fillPolygon", "Triangulation failed!");
    return clipped;
}
