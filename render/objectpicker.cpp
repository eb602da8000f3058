/*
 * Finds the scene objects under a screen point or rectangle and moves world points to screen
 * positions. Components are registered first; each query maps its screen input to world space
 * through the render target, tests every registered component's bounding box in registration
 * order, and collects the owning objects with their world z as sort key. The hits are then sorted
 * by that key. The picker borrows its components, so one has to be removed before it is deleted.
 */
#include "render/objectpicker.h"

#include <cmath>
#include <cstdlib>

#include "implementation/base/igeometry.h"
#include "implementation/base/iloddata.h"
#include "implementation/kernel/log.h"
#include "implementation/render/icamera.h"
#include "implementation/render/irendertarget.h"
#include "render/rendercomponent.h"

namespace {

// World units. The crossing point is recomputed from t, so rounding can leave it slightly off the
// side it was solved for.
constexpr float SIDE_TOLERANCE = 0.01f;

float clampScreen(float v)
{
    // NaN fails both comparisons below and would otherwise pass through unclamped.
    if (std::isnan(v)) return 0.0f;
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

Vector4 perspectiveDivide(const Vector4& v)
{
    // A zero w has no finite quotient, so the vector is returned as it came.
    return v.w != 0.0f ? v * (1.0f / v.w) : v;
}

// What a candidate is tested with. False when it cannot be tested: no LOD data
// or geometry, or a line geometry (lines are never picked).
bool candidateBox(cRenderComponent* component, Vector4* min, Vector4* max, Matrix4* world)
{
    ILodData* lod = component->getLodData();
    IGeometry* geometry = lod ? lod->getGeometry(LOD_KEY_DEFAULT) : nullptr;
    if (!geometry || geometry->classId == ClassID::LINE_GEOMETRY) return false;
    // The box is in the geometry's local space; callers need the world matrix to relate it to
    // world points.
    geometry->getMinMax(min, max);
    *world = *component->getWorldMatrix4();
    return true;
}

// Borders count as inside. Each minimum must not exceed its maximum, or no point passes.
bool insideXY(float x, float y, float minX, float minY, float maxX, float maxY)
{
    return minX <= x && x <= maxX && minY <= y && y <= maxY;
}

// The box and the world rectangle overlap in the x-y plane: a box corner in
// the rectangle, a rectangle corner in the box, or a box edge crossing a side.
bool boxMeetsRectangle(const Vector4& bmin, const Vector4& bmax, const Matrix4& world, const Vector4& rmin,
                       const Vector4& rmax)
{
    // Corners 0 to 3 run around the low z face and 4 to 7 around the high one in the same order.
    // The edge table below relies on this numbering.
    const Vector4 local[8] = {
        Vector4(bmin.x, bmin.y, bmin.z, 1.0f), Vector4(bmax.x, bmin.y, bmin.z, 1.0f),
        Vector4(bmax.x, bmax.y, bmin.z, 1.0f), Vector4(bmin.x, bmax.y, bmin.z, 1.0f),
        Vector4(bmin.x, bmin.y, bmax.z, 1.0f), Vector4(bmax.x, bmin.y, bmax.z, 1.0f),
        Vector4(bmax.x, bmax.y, bmax.z, 1.0f), Vector4(bmin.x, bmax.y, bmax.z, 1.0f)};
    Vector4 corner[8];
    for (int i = 0; i < 8; ++i) {
        corner[i] = world * local[i];
        if (insideXY(corner[i].x, corner[i].y, rmin.x, rmin.y, rmax.x, rmax.y)) return true;
    }

    // Covers a rectangle lying wholly within the box, where no box corner falls inside it. The
    // corners go to local space, where the box is axis-aligned and a plain range test is enough.
    const Matrix4 toLocal = inverse(world);
    const Vector4 rectCorner[4] = {Vector4(rmin.x, rmin.y, 1.0f, 1.0f), Vector4(rmin.x, rmax.y, 1.0f, 1.0f),
                                   Vector4(rmax.x, rmax.y, 1.0f, 1.0f), Vector4(rmax.x, rmin.y, 1.0f, 1.0f)};
    for (const Vector4& c : rectCorner) {
        const Vector4 p = toLocal * c;
        if (insideXY(p.x, p.y, bmin.x, bmin.y, bmax.x, bmax.y)) return true;
    }

    // The local axes in world space; scale is carried by the axis, so lengths
    // stay in local units.
    const Vector4 axisX = world.col[0], axisY = world.col[1], axisZ = world.col[2];
    const Vector4 negX = axisX * -1.0f, negY = axisY * -1.0f;
    const float lenX = bmax.x - bmin.x, lenY = bmax.y - bmin.y, lenZ = bmax.z - bmin.z;
    struct tEdge {
        int start;
        const Vector4* direction;
        float length;
    };
    // Four edges on each z face, then four joining the faces. Corners 2 and 6 sit at maximum x and
    // y, so their edges run along the negated axes.
    const tEdge edges[12] = {{0, &axisX, lenX}, {0, &axisY, lenY}, {2, &negX, lenX}, {2, &negY, lenY},
                             {4, &axisX, lenX}, {4, &axisY, lenY}, {6, &negX, lenX}, {6, &negY, lenY},
                             {0, &axisZ, lenZ}, {1, &axisZ, lenZ}, {2, &axisZ, lenZ}, {3, &axisZ, lenZ}};
    struct tSide {
        float nx, ny;
        const Vector4* point;
    };
    // Outward normal and a point on the side: rmax lies on the right and upper sides, rmin on the
    // left and lower ones.
    const tSide sides[4] = {{1.0f, 0.0f, &rmax}, {0.0f, 1.0f, &rmax}, {-1.0f, 0.0f, &rmin}, {0.0f, -1.0f, &rmin}};
    for (const tSide& side : sides) {
        const bool xSide = side.nx != 0.0f;
        for (const tEdge& edge : edges) {
            const Vector4& start = corner[edge.start];
            const Vector4& dir = *edge.direction;
            const float d = side.nx * dir.x + side.ny * dir.y;
            // The edge runs parallel to this side, so there is no single crossing and the division
            // below would be by zero.
            if (d == 0.0f) continue;
            // Distance along the edge in local units. Example: local x from -1 to 3 with scale 2
            // and no offset gives start x -2, direction 2 and length 4; a side at x = 2 yields t =
            // 4 / 2 = 2, which is within the edge, and px = 2.
            const float t = (side.nx * (side.point->x - start.x) + side.ny * (side.point->y - start.y)) / d;
            if (t < 0.0f || t > edge.length) continue;
            const float px = start.x + t * dir.x, py = start.y + t * dir.y;
            if (xSide) {
                // The crossing lies on the side's infinite line; the y range limits it to the
                // rectangle's actual side.
                if (std::fabs(px - side.point->x) < SIDE_TOLERANCE && rmin.y <= py && py <= rmax.y) return true;
            } else {
                if (std::fabs(py - side.point->y) < SIDE_TOLERANCE && rmin.x <= px && px <= rmax.x) return true;
            }
        }
    }
    return false;
}

// Results and keys sorted together by key, smallest first.
void sortByKey(IObject** objects, float* keys, int32_t first, int32_t last)
{
    while (first < last) {
        // Quicksort around the middle key, with objects swapped in step so each stays with its
        // key. Keys 3, 1, 2 take pivot 1: the first swap gives 1, 3, 2, and the remaining part 3,
        // 2 is then sorted to 2, 3. Equal keys may change their relative order.
        const float pivot = keys[first + (last - first) / 2];
        int32_t i = first, j = last;
        while (i <= j) {
            while (keys[i] < pivot) ++i;
            while (keys[j] > pivot) --j;
            if (i <= j) {
                const float k = keys[i];
                keys[i] = keys[j];
                keys[j] = k;
                IObject* o = objects[i];
                objects[i] = objects[j];
                objects[j] = o;
                ++i;
                --j;
            }
        }
        // Recurse into the smaller half so the depth stays logarithmic.
        if (j - first < last - i) {
            sortByKey(objects, keys, first, j);
            first = i;
        } else {
            sortByKey(objects, keys, i, last);
            last = j;
        }
    }
}

const char* const LIMIT_MESSAGE = "Number of objects to pick is limited by nMaxNumObjects.";

} // namespace

cObjectPicker::cObjectPicker()
{
    classId = ClassID::OBJECT_PICKER;
}

cObjectPicker::~cObjectPicker()
{
    // Frees only the pointer array; the components belong to others.
    std::free(components);
}

void cObjectPicker::addComponent(cRenderComponent* component)
{
    if (!KCHECK(MODULE_RENDER, "cObjectPicker::addComponent", component != NULL)) return;
    // Adding a component twice has no effect, so an object is not reported twice through the same
    // component.
    for (uint16_t i = 0; i < nComponent; ++i)
        if (components[i] == component) return;
    // The count is 16 bits wide; one more entry would wrap it to zero.
    if (!KCHECK(MODULE_RENDER, "cObjectPicker::addComponent", nComponent < UINT16_MAX)) return;
    auto* grown = static_cast<cRenderComponent**>(std::realloc(components, sizeof(*components) * (nComponent + 1u)));
    if (!KCHECK(MODULE_RENDER, "cObjectPicker::addComponent", grown != NULL)) return;
    // Assigned only after the check: a failed realloc leaves the old block valid, and the list
    // stays as it was.
    components = grown;
    components[nComponent++] = component;
}

void cObjectPicker::removeComponent(cRenderComponent* component)
{
    for (uint16_t i = 0; i < nComponent; ++i) {
        if (components[i] != component) continue;
        // Closes the gap by shifting, which keeps registration order. That order decides which
        // hits are kept when a query reaches its limit. The array itself is not shrunk.
        for (uint16_t j = i; j + 1 < nComponent; ++j) components[j] = components[j + 1];
        --nComponent;
        return;
    }
}

// Screen coordinates are limited to 0..1 first, so a point beyond the screen is treated as one on
// its border. The render target must be set; both select methods check this before calling.
Vector4 cObjectPicker::toWorld(const Vector4* screenPoint)
{
    Vector4 p(clampScreen(screenPoint->x), clampScreen(screenPoint->y), 0.0f, 0.0f);
    renderTarget->screenToWorld(&p);
    return p;
}

bool cObjectPicker::store(cRenderComponent* component, IObject** results, float* keys, uint16_t* count,
                          uint16_t nMaxNumObjects)
{
    // Ends the query at the limit. With room for 2 and 3 components hit, the first 2 registered
    // are returned, sorted, even if the third has a smaller z.
    if (*count >= nMaxNumObjects) {
        KLOG_DBG(MODULE_RENDER, "cObjectPicker::store", 0, "%s", LIMIT_MESSAGE);
        return false;
    }
    results[*count] = component->getObject();
    keys[*count] = component->getWorldMatrix4()->col[3].z;
    ++*count;
    return true;
}

uint16_t cObjectPicker::select(const Vector4* screenPoint, IObject** results, uint16_t nMaxNumObjects)
{
    const char* method = "cObjectPicker::select";
    if (!KCHECK(MODULE_RENDER, method, screenPoint != NULL) || !KCHECK(MODULE_RENDER, method, results != NULL) ||
        !KCHECK(MODULE_RENDER, method, renderTarget != NULL))
        return 0;
    // At least one float is requested, because malloc(0) may return null and would look like a
    // failure.
    float* keys = static_cast<float*>(std::malloc(sizeof(float) * (nMaxNumObjects ? nMaxNumObjects : 1u)));
    if (!KCHECK(MODULE_RENDER, method, keys != NULL)) return 0;

    const Vector4 w = toWorld(screenPoint);
    const Vector4 point(w.x, w.y, w.z, 1.0f);
    uint16_t count = 0;
    for (uint16_t i = 0; i < nComponent; ++i) {
        Vector4 bmin, bmax;
        Matrix4 world;
        if (!candidateBox(components[i], &bmin, &bmax, &world)) continue;
        // The point is taken into the component's local space, w = 1 so that translation applies.
        // Only x and y are compared; local z plays no part in the hit.
        const Vector4 local = inverse(world) * point;
        if (!insideXY(local.x, local.y, bmin.x, bmin.y, bmax.x, bmax.y)) continue;
        if (!store(components[i], results, keys, &count, nMaxNumObjects)) break;
    }
    if (count > 1) sortByKey(results, keys, 0, count - 1);
    std::free(keys);
    return count;
}

uint16_t cObjectPicker::selectByRectangle(const Vector4* screenCorner0, const Vector4* screenCorner1, IObject** results,
                                          uint16_t nMaxNumObjects)
{
    const char* method = "cObjectPicker::selectByRectangle";
    if (!KCHECK(MODULE_RENDER, method, screenCorner0 != NULL) || !KCHECK(MODULE_RENDER, method, screenCorner1 != NULL) ||
        !KCHECK(MODULE_RENDER, method, results != NULL) || !KCHECK(MODULE_RENDER, method, renderTarget != NULL))
        return 0;
    float* keys = static_cast<float*>(std::malloc(sizeof(float) * (nMaxNumObjects ? nMaxNumObjects : 1u)));
    if (!KCHECK(MODULE_RENDER, method, keys != NULL)) return 0;

    // The corners are used as minimum and maximum without reordering, so the first should map to
    // the smaller x and y.
    const Vector4 rmin = toWorld(screenCorner0);
    const Vector4 rmax = toWorld(screenCorner1);
    uint16_t count = 0;
    for (uint16_t i = 0; i < nComponent; ++i) {
        Vector4 bmin, bmax;
        Matrix4 world;
        if (!candidateBox(components[i], &bmin, &bmax, &world)) continue;
        if (!boxMeetsRectangle(bmin, bmax, world, rmin, rmax)) continue;
        if (!store(components[i], results, keys, &count, nMaxNumObjects)) break;
    }
    if (count > 1) sortByKey(results, keys, 0, count - 1);
    std::free(keys);
    return count;
}

// Moves a world point to a screen position while keeping its depth as seen by the camera. With an
// identity view matrix, a point at z = 7 and a screen position mapping to (3, 4, 0) give (3, 4,
// 7). When a check fails, out is left untouched.
void cObjectPicker::moveToScreenPosition(const Vector4* worldPoint, const Vector4* screenPosition, Vector4* out)
{
    const char* method = "cObjectPicker::moveToScreenPosition";
    if (!KCHECK(MODULE_RENDER, method, worldPoint != NULL) || !KCHECK(MODULE_RENDER, method, screenPosition != NULL) ||
        !KCHECK(MODULE_RENDER, method, out != NULL) || !KCHECK(MODULE_RENDER, method, camera != NULL) ||
        !KCHECK(MODULE_RENDER, method, renderTarget != NULL))
        return;
    const float* cameraMatrix = camera->getViewMatrix();
    if (!KCHECK(MODULE_RENDER, method, cameraMatrix != NULL)) return;
    const Matrix4 c = loadMatrix4(cameraMatrix);
    const Vector4 a = perspectiveDivide(c * Vector4(worldPoint->x, worldPoint->y, worldPoint->z, 1.0f));
    // Works on a copy, since screenToWorld overwrites its argument. Unlike the select methods,
    // this does not clamp, so positions outside the screen are passed on as given.
    Vector4 s = *screenPosition;
    renderTarget->screenToWorld(&s);
    Vector4 t = c * Vector4(s.x, s.y, s.z, 1.0f);
    // Replaces the depth in camera space, where z is the view depth; doing it in world space would
    // be wrong for a rotated camera.
    t.z = a.z;
    *out = perspectiveDivide(inverse(c) * t);
}
