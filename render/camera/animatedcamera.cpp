/*
 * Moves a camera along a key-framed curve, alone or attached to a carrier object. Graph links run
 * from the timer to the camera and on to the space partition manager. Each resolve advances the
 * time, samples position and rotation, applies the carrier's matrix and writes the transform. That
 * matrix arrives through a pointer registered with the carrier's transform, so the registration
 * must follow the carrier and end with the camera. The input component restarts playback on a key
 * event.
 */
#include "render/camera/animatedcamera.h"

#include <new>

#include "base/scene/animcurve.h"
#include "implementation/base/iobject.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "kernel/dependencygraph.h"
#include "kernel/kerneltimer.h"
#include "render/camera/cameracommon.h"

namespace {

const tCameraKeymapEntry animatedKeymap[cAnimatedCameraInputComponent::KEYMAP_SIZE] = {
    {47, 0}, // V
};

} // namespace

cAnimatedCameraInputComponent::cAnimatedCameraInputComponent(cAnimatedCamera* owner)
    : cCameraInputComponent(owner, animatedKeymap, KEYMAP_SIZE), animatedCamera(owner)
{
}

void cAnimatedCameraInputComponent::insert(cDependencyGraph* graph, int32_t value)
{
    if (!graph) return;
    if (IDependencyNode* timer = camera::timerNode()) graph->addLink(timer, this, uint8_t(value), 0);
    if (IDependencyNode* input = camera::inputService()) graph->addLink(input, this, uint8_t(value), 0);
}

void cAnimatedCameraInputComponent::remove(cDependencyGraph* graph)
{
    if (!graph) return;
    if (IDependencyNode* timer = camera::timerNode()) graph->removeLink(timer, this);
    if (IDependencyNode* input = camera::inputService()) graph->removeLink(input, this);
}

void cAnimatedCameraInputComponent::handleKeyevent(uint16_t index, uint8_t state)
{
    if (state != 1 && state != 2) return;
    if (!KCHECK(MODULE_RENDER, "cAnimatedCameraInputComponent::handleKeyevent", index == 0)) return;
    animatedCamera->rewind();
}

void cAnimatedCameraInputComponent::handleMouseevent(uint16_t index, float value)
{
    (void)index, (void)value;
    KASSERT_FAILED(MODULE_RENDER, "cAnimatedCameraInputComponent::handleMouseevent");
}

cAnimatedCamera::cAnimatedCamera()
{
    classId = ClassID::ANIMATED_CAMERA;
    static const char* method = "cAnimatedCamera::cAnimatedCamera";
    // Creation may fail; the check does not stop construction, and resolve copes with a missing
    // curve.
    curve = createKernelObject<cAnimCurve>(ClassID::ANIM_CURVE);
    KCHECK(MODULE_RENDER, method, curve != NULL);
    transform = camera::createCameraTransform(worldMatrix, method);
    inputComponent = new (std::nothrow) cAnimatedCameraInputComponent(this);
}

cAnimatedCamera::~cAnimatedCamera()
{
    // The carrier's transform holds the address of carrierMatrix, which ceases to exist with this
    // object.
    if (ITransform* old = camera::transformOf(carrier)) old->unRegisterUpdatePointer(carrierMatrix);
    delete inputComponent;
    camera::releaseCameraTransform(transform, worldMatrix);
    if (curve) releaseKernelObject(curve);
}

void cAnimatedCamera::insert(cDependencyGraph* graph, int32_t value)
{
    (void)value;
    if (!graph) return;
    // Remembered because the timer member may change before remove, which has to unlink the node
    // that was really linked.
    linkedTimer = timer ? static_cast<IDependencyNode*>(timer) : camera::timerNode();
    if (linkedTimer) graph->addLink(linkedTimer, this, 1, 0);
    if (IDependencyNode* spm = camera::spacePartitionManager()) graph->addLink(this, spm, 1, 0);
}

void cAnimatedCamera::remove(cDependencyGraph* graph)
{
    if (!graph) return;
    if (linkedTimer) graph->removeLink(linkedTimer, this);
    linkedTimer = nullptr;
    if (IDependencyNode* spm = camera::spacePartitionManager()) graph->removeLink(this, spm);
}

const float* cAnimatedCamera::getProjectionMatrix(float aspect, float fovArgument, float nearZ, float farZ)
{
    if (camera::allUnset(aspect, fovArgument, nearZ, farZ)) return projection;
    aspectRatio = aspect;
    return camera::projectionOrStored(projection, fov, aspect, fovArgument, nearZ, farZ);
}

void cAnimatedCamera::setObject(IObject* newCarrier)
{
    // The old carrier must drop the pointer before the member is overwritten, or it could no
    // longer be reached.
    if (ITransform* old = camera::transformOf(carrier)) old->unRegisterUpdatePointer(carrierMatrix);
    carrier = newCarrier;
    if (ITransform* now = camera::transformOf(carrier)) now->registerUpdatePointer(carrierMatrix, UPDATE_WORLD_MATRIX_FLOATS);
}

void cAnimatedCamera::rewind()
{
    time = 0.0f;
    finished = 0;
}

bool cAnimatedCamera::resolve()
{
    // While paused the pose is still sampled below, so the camera keeps following a moving
    // carrier.
    if (!paused) time += cWin32KernelTimer::frameSeconds();
    if (!curve) {
        valid = 1;
        return true;
    }

    float duration = curve->getDuration();
    // A time equal to the duration is still sampled. Past it, without loop, the return comes
    // before sampling and leaves the transform as it was; finished then stays 1 until rewind.
    if (duration < time) {
        if (!loop) {
            finished = 1;
            time = duration;
            valid = 1;
            return true;
        }
        // The overshoot is dropped: with a duration of 10, a time of 10.02 restarts at 0, not
        // 0.02.
        time = 0.0f;
    }

    int32_t mode = curve->getRotationMode();
    Vector3 position(curve->getValue(cAnimCurve::LOC_X, time), curve->getValue(cAnimCurve::LOC_Y, time),
                     curve->getValue(cAnimCurve::LOC_Z, time));
    Matrix3 rotation = Matrix3::identity();
    if (mode == cAnimCurve::ROTATION_ANGLES) {
        float ax = curve->getValue(cAnimCurve::ROT_X, time);
        float ay = curve->getValue(cAnimCurve::ROT_Y, time);
        float az = curve->getValue(cAnimCurve::ROT_Z, time);
        // The curve's angles are in degrees. Its Z feeds the Y slot and its Y the Z slot, both
        // negated, and X is offset so that (90, 0, 0) gives no rotation.
        rotation = Matrix3::rotationZYX(
            Vector3(-(ax - 90.0f) * camera::DEG_TO_RAD, -az * camera::DEG_TO_RAD, -ay * camera::DEG_TO_RAD));
    } else if (mode == cAnimCurve::ROTATION_QUATERNION) {
        Quat q;
        curve->getQuaternion(&q, time);
        // Approximately one over the length: (0, 0, 0, 2) has squared length 4, so the scale is
        // about 0.5 and w becomes about 1.
        float scale = rsqrtApprox(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        rotation = Matrix3(Quat(q.x * scale, q.y * scale, q.z * scale, q.w * scale));
    }

    if (carrier) {
        Vector3 c0 = camera::matrixRow(carrierMatrix, 0);
        Vector3 c1 = camera::matrixRow(carrierMatrix, 1);
        Vector3 c2 = camera::matrixRow(carrierMatrix, 2);
        Vector3 c3 = camera::matrixRow(carrierMatrix, 3);
        // Rows 0 to 2 act as the carrier's axes, row 3 as its position. With identity axes and c3
        // = (10, 0, 0), the curve point (1, 2, 3) lands at (11, 2, 3).
        position = c0 * position.x + c1 * position.y + c2 * position.z + c3;
        // Own rotation first, then the carrier's: in column form C * R.
        rotation = Matrix3(c0, c1, c2) * rotation;
    }

    if (transform) {
        transform->setRotation(rotation);
        transform->setPosition(Vector4(position, 1.0f));
    }
    valid = 1;
    return true;
}

cBase* createAnimatedCamera()
{
    // Gives null when the allocation fails, so the caller has to check.
    return new (std::nothrow) cAnimatedCamera();
}
