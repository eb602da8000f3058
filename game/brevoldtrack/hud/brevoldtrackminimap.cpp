/*
 * Keeps the minimap's camera above the followed car and the cursor objects on top of their cars.
 * Both work the same way: a car's transform is given the address of a matrix to write into, and
 * resolve() or step() later reads that matrix. Whoever registered such an address must unregister
 * it while the car still exists and before the memory goes, which is the job of setObject() and
 * clear(). The height curve filled by setCurvePoint() scales the camera's distance with the car's
 * speed.
 */
#include "game/brevoldtrack/hud/brevoldtrackminimap.h"

#include <cstdlib>

#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/physics/iphysics.h"
#include "kernel/dependencygraph.h"
#include "render/camera/cameracommon.h"

namespace {
constexpr int32_t RENDER_COMPONENT_SLOT = 1;
// Replaces a zero height in setCurvePoint(): a factor of 0 would put the camera on the car itself
// and leave resolve() no direction to look along.
constexpr float MIN_CURVE_VALUE = 0.0001f;
} // namespace

cBrevoldTrackMiniMapCamera::cBrevoldTrackMiniMapCamera()
{
    classId = ClassID::CAMERA_FOLLOW;
    valid = 0;
    transform = camera::createCameraTransform(viewMatrix, "cBrevoldTrackMiniMapCamera::cBrevoldTrackMiniMapCamera");
}

// The owner has to call setObject(nullptr) first, while the car exists; otherwise its transform
// keeps the address of objectMatrix.
cBrevoldTrackMiniMapCamera::~cBrevoldTrackMiniMapCamera()
{
    // The car may be gone by now (the race teardown destroys the cars first),
    // so its transform is not touched.
    std::free(curve);
    camera::releaseCameraTransform(transform, viewMatrix);
}

void cBrevoldTrackMiniMapCamera::insert(cDependencyGraph* graph, int32_t)
{
    IDependencyNode* timer = camera::timerNode();
    if (graph && timer) graph->addLink(timer, this, 1, 0);
}

void cBrevoldTrackMiniMapCamera::remove(cDependencyGraph* graph)
{
    IDependencyNode* timer = camera::timerNode();
    if (graph && timer) graph->removeLink(timer, this);
}

// Finds the first point faster than the given speed and interpolates from the point before it;
// outside the curve the end heights hold. With points (0, 1.0) and (100, 2.0), a speed of 50 gives
// f = 0.5 and a factor of 1.5. The skipped point is at most as fast as the given speed and the
// found one is faster, so the divisor is above zero. Points are expected in rising order of speed.
float cBrevoldTrackMiniMapCamera::heightFactor(float speed) const
{
    if (nCurvePoint == 0) return 1.0f;
    for (uint8_t i = 0; i < nCurvePoint; ++i) {
        if (curve[i].speed <= speed) continue;
        if (i == 0) return curve[0].height;
        const tCurvePoint& a = curve[i - 1];
        const tCurvePoint& b = curve[i];
        float f = (speed - a.speed) / (b.speed - a.speed);
        return a.height + (b.height - a.height) * f;
    }
    return curve[nCurvePoint - 1].height;
}

bool cBrevoldTrackMiniMapCamera::resolve()
{
    if (frozen) {
        valid = 1;
        return false;
    }
    auto* physics = kernelService<IPhysics>(ClassID::PHYSICS);
    float t = physics ? physics->getSimulatedTime() : 0.0f;
    // Without a physics step the car has not moved: the camera stays.
    if (t != 0.0f) {
        Vector3 p = camera::matrixRow(objectMatrix, 3);
        Vector3 last(lastCarPosition[0], lastCarPosition[1], lastCarPosition[2]);
        // Distance per second times 3.6 gives km/h, the unit of the curve: 0.5 m in 0.02 s is 25
        // m/s, or 90 km/h.
        float speed = length(p - last) / t * 3.6f;
        float k = heightFactor(speed);
        // The displacement is measured along the car's own axes, so the camera swings round with
        // the car as it turns.
        Vector3 offset = camera::matrixRow(objectMatrix, 0) * (displacement[0] * k) +
                         camera::matrixRow(objectMatrix, 1) * (displacement[1] * k) +
                         camera::matrixRow(objectMatrix, 2) * (displacement[2] * k);
        // Builds a frame that looks from the camera back at the car. The displacement needs a part
        // off the vertical: straight above the car, d would be parallel to world up and the cross
        // product for side would be zero.
        Vector3 d = normalizeApprox(offset * -1.0f);
        Vector3 side = normalizeApprox(cross(Vector3(0.0f, 1.0f, 0.0f), d));
        Vector3 up = normalizeApprox(cross(d, side));
        if (transform) {
            transform->setPosition(Vector4(p + offset, 0.0f));
            transform->setRotation(Matrix3(side, up, d));
        }
        lastCarPosition[0] = p.x;
        lastCarPosition[1] = p.y;
        lastCarPosition[2] = p.z;
    }
    valid = 1;
    return true;
}

const float* cBrevoldTrackMiniMapCamera::getProjectionMatrix(float aspect, float fov, float nearZ, float farZ)
{
    return camera::projectionOrStored(projectionMatrix, fovOverride, aspect, fov, nearZ, farZ);
}

void cBrevoldTrackMiniMapCamera::setObject(IObject* next)
{
    // The previous object must stop writing into the camera before the next one does.
    if (ITransform* old = camera::transformOf(object)) old->unRegisterUpdatePointer(objectMatrix);
    object = next;
    if (ITransform* t = camera::transformOf(next)) t->registerUpdatePointer(objectMatrix, UPDATE_WORLD_MATRIX_FLOATS);
}

void cBrevoldTrackMiniMapCamera::setDisplacement(const Vector4* value)
{
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackMiniMapCamera::setDisplacement", value != NULL)) return;
    displacement[0] = value->x;
    displacement[1] = value->y;
    displacement[2] = value->z;
}

void cBrevoldTrackMiniMapCamera::setCurvePoint(uint8_t index, float speed, float, float, float disp, float, float)
{
    static const char* method = "cBrevoldTrackMiniMapCamera::setCurvePoint";
    // The 8-bit count cannot hold a 256th point.
    if (!KCHECK(MODULE_GAME, method, index < 255)) return;
    // Points may arrive in any order: setting index 3 on an empty curve makes four points, with 0
    // to 2 zeroed until their own calls fill them.
    if (index >= nCurvePoint) {
        auto* grown = static_cast<tCurvePoint*>(std::realloc(curve, (index + 1u) * sizeof(tCurvePoint)));
        if (!KCHECK(MODULE_GAME, method, grown != NULL)) return;
        for (uint32_t i = nCurvePoint; i <= index; ++i) grown[i] = tCurvePoint{0.0f, 0.0f};
        curve = grown;
        nCurvePoint = uint8_t(index + 1);
    }
    curve[index] = tCurvePoint{speed, disp == 0.0f ? MIN_CURVE_VALUE : disp};
}

void cBrevoldTrackMiniMap::addCursor(IObject* car, IObject* cursor)
{
    static const char* method = "cBrevoldTrackMiniMap::addCursor";
    if (!KCHECK(MODULE_GAME, method, nCursor < 255)) return;
    // Entries are allocated one by one because the car's transform keeps the address of carMatrix;
    // growing the array may move the pointers but leaves the entries in place. Registration waits
    // until both allocations have succeeded, so a failure leaves nothing to undo.
    auto* entry = static_cast<tCursor*>(std::calloc(1, sizeof(tCursor)));
    if (!KCHECK(MODULE_GAME, method, entry != NULL)) return;
    auto* grown = static_cast<tCursor**>(std::realloc(cursors, (nCursor + 1u) * sizeof(tCursor*)));
    if (!KCHECK(MODULE_GAME, method, grown != NULL)) {
        std::free(entry);
        return;
    }
    entry->cursor = cursor;
    entry->car = car;
    if (ITransform* t = camera::transformOf(car)) t->registerUpdatePointer(entry->carMatrix, UPDATE_WORLD_MATRIX_FLOATS);
    cursors = grown;
    cursors[nCursor++] = entry;
}

void cBrevoldTrackMiniMap::step()
{
    for (uint8_t i = 0; i < nCursor; ++i) {
        // Elements 12 to 14 are the position and the three rows before them the axes, the same
        // layout matrixRow() is used with in resolve().
        const float* m = cursors[i]->carMatrix;
        ITransform* t = camera::transformOf(cursors[i]->cursor);
        if (!t) continue;
        t->setPosition(Vector4(m[12], m[13], m[14], 0.0f));
        t->setRotation(Matrix3(Vector3(m[0], m[1], m[2]), Vector3(m[4], m[5], m[6]), Vector3(m[8], m[9], m[10])));
    }
}

void cBrevoldTrackMiniMap::setCursorVisible(IObject* car, bool visible)
{
    for (uint8_t i = 0; i < nCursor; ++i) {
        if (cursors[i]->car != car || !cursors[i]->cursor) continue;
        auto* render = dynamic_cast<IRenderComponent*>(cursors[i]->cursor->getComponent(RENDER_COMPONENT_SLOT));
        if (render) render->setHidden(!visible);
    }
}

void cBrevoldTrackMiniMap::clear()
{
    for (uint8_t i = 0; i < nCursor; ++i) {
        // Unregister before freeing, or the transform would go on writing into released memory.
        // The count ends at 0, so the destructor's second call finds nothing to do.
        if (ITransform* t = camera::transformOf(cursors[i]->car)) t->unRegisterUpdatePointer(cursors[i]->carMatrix);
        std::free(cursors[i]);
    }
    std::free(cursors);
    cursors = nullptr;
    nCursor = 0;
}
