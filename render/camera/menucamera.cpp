/*
 * Glides the view between fixed cameras and lets it drift at rest. setNextCamera and
 * addCameraToQueue record where to go and for how long, except that the very first target is
 * jumped to at once. resolve then does the moving: blendStep while elapsed is below duration,
 * restStep afterwards. currentPosition and currentAngles hold the placement without the drift,
 * which is added just for the transform.
 */
#include "render/camera/menucamera.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "implementation/base/itransform.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "kernel/dependencygraph.h"
#include "kernel/kerneltimer.h"
#include "render/camera/cameracommon.h"

namespace {

// Where along the eased blend each queue entry is reached.
constexpr float KNOTS[cMenuCamera::MAX_QUEUE] = {0.0f, 0.5f, 0.8f, 1.0f};
constexpr float BLEND_SECONDS = 1.0f;
constexpr float SPLINE_SECONDS = 2.0f;
constexpr float IDLE_MAX_STEP = 0.1f;

// The fixed camera's angle rule, so that a blend ends exactly in the target's frame.
Matrix3 rotationFromDegrees(const Vector3& a)
{
    // Angles of (90, 0, 0) give no rotation. The y angle goes into the z slot and the z angle into
    // the y slot, both negated.
    return Matrix3::rotationZYX(Vector3(-(a.x - 90.0f) * camera::DEG_TO_RAD, -a.z * camera::DEG_TO_RAD,
                                        -a.y * camera::DEG_TO_RAD));
}

Vector3 lerp(const Vector3& a, const Vector3& b, float k)
{
    return a + (b - a) * k;
}

float catmullRom(float p0, float p1, float p2, float p3, float u)
{
    // Passes through p1 at u = 0 and p2 at u = 1; p0 and p3 only shape the slopes there. For 0, 0,
    // 10, 10 and u = 0.5 the result is 0.5 * (5 + 7.5 - 2.5) = 5.
    return 0.5f * (2.0f * p1 + (p2 - p0) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u * u +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * u * u * u);
}

Vector3 catmullRom(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float u)
{
    return Vector3(catmullRom(p0.x, p1.x, p2.x, p3.x, u), catmullRom(p0.y, p1.y, p2.y, p3.y, u),
                   catmullRom(p0.z, p1.z, p2.z, p3.z, u));
}

Vector3 normalizedOrZero(const Vector3& v)
{
    float length = std::sqrt(dot(v, v));
    return length != 0.0f ? v * (1.0f / length) : v;
}

// 0.5 to 1.45 in steps of 0.05.
float idleScale()
{
    return 1.0f + float((krvRand() % 20) - 10) * 0.05f;
}

} // namespace

cMenuCamera::cMenuCamera()
{
    classId = ClassID::CAMERA_MENU;
    setName("menu camera");
    timer = camera::timerNode();
    transform = camera::createCameraTransform(worldMatrix, "cMenuCamera::cMenuCamera");
}

cMenuCamera::~cMenuCamera()
{
    camera::releaseCameraTransform(transform, worldMatrix);
}

void cMenuCamera::insert(cDependencyGraph* graph, int32_t value)
{
    (void)value;
    static const char* method = "cMenuCamera::insert";
    if (!graph || inserted) return;
    if (KCHECK(MODULE_RENDER, method, timer != NULL)) graph->addLink(timer, this, 1, 0);
    if (IDependencyNode* spm = camera::spacePartitionManager()) graph->addLink(this, spm, 1, 0);
    inserted = 1;
}

void cMenuCamera::remove(cDependencyGraph* graph)
{
    static const char* method = "cMenuCamera::remove";
    if (!graph || !inserted) return;
    if (KCHECK(MODULE_RENDER, method, timer != NULL)) graph->removeLink(timer, this);
    if (IDependencyNode* spm = camera::spacePartitionManager()) graph->removeLink(this, spm);
    inserted = 0;
}

void cMenuCamera::setTimer(ITimer* timerNode)
{
    timer = timerNode;
}

const float* cMenuCamera::getProjectionMatrix(float aspect, float fovArgument, float nearZ, float farZ)
{
    // Without a target there is no projection to hand on: the own identity stands in.
    if (!KCHECK(MODULE_RENDER, "cMenuCamera::getProjectionMatrix", targetCamera != NULL)) return projection;
    if (aspect != UNSET_FLOAT) aspectRatio = aspect;
    if (fovArgument != UNSET_FLOAT) fov = fovArgument;
    return targetCamera->getProjectionMatrix(aspect, fovArgument, nearZ, farZ);
}

// Only fixed cameras give the position and angles a blend needs; anything else
// (or nothing) is logged and refused, so the current blend goes on.
bool cMenuCamera::acceptTarget(ICamera* camera, const char* method)
{
    if (!KCHECK(MODULE_RENDER, method, camera != NULL)) return false;
    KASSERT(MODULE_RENDER, method, camera->classId == ClassID::CAMERA_FIXED);
    // This cast is the check the callers rely on: they repeat it and use the pointer without
    // testing it.
    if (!dynamic_cast<ICameraFixed*>(camera)) {
        KLOG_ERR(MODULE_RENDER, method, "Camera <%s> has no fixed placement to blend to", camera->getName());
        return false;
    }
    return true;
}

void cMenuCamera::setNextCamera(ICamera* camera)
{
    static const char* method = "cMenuCamera::setNextCamera";
    // Asking again for the current target must not restart its blend.
    if (camera == targetCamera) return;
    if (!acceptTarget(camera, method)) return;
    auto* fixed = dynamic_cast<ICameraFixed*>(camera);

    // Taken from the matrix because it includes the idle drift, which currentPosition leaves out;
    // starting from currentPosition would make the view jump by that offset.
    startPosition = camera::matrixRow(worldMatrix, 3);
    startAngles = currentAngles;
    targetCamera = camera;
    const float* targetMatrix = camera->getViewMatrix();
    endPosition = camera::matrixRow(targetMatrix, 3);
    Vector4 angles;
    fixed->getRotationAngles(&angles);
    endAngles = angles.getXYZ();
    // 1366/768, 90 degrees: the target has a projection before any render target asks.
    camera->getProjectionMatrix(1.7786459f, 1.5707964f, 0.1f, 1000.0f);

    if (duration == 0.0f) {
        // The first target: no blend has ever run, so jump.
        if (transform) {
            Matrix3 rotation(camera::matrixRow(targetMatrix, 0), camera::matrixRow(targetMatrix, 1),
                             camera::matrixRow(targetMatrix, 2));
            transform->setRotation(rotation);
            transform->setPosition(Vector4(endPosition, 0.0f));
        }
        currentAngles = endAngles;
        currentPosition = endPosition;
        // Equal values count as finished, so resolve goes straight to restStep, and the nonzero
        // duration makes the next target blend instead of jump.
        duration = elapsed = BLEND_SECONDS;
    } else {
        // An interrupted blend returns in the time it had already run.
        duration = queueCount != 0 ? BLEND_SECONDS : BLEND_SECONDS - (duration - elapsed);
        // The formula above gives 1 - (1 - 0.4) = 0.4 s for a one-second blend interrupted after
        // 0.4 s, and the full second once a blend has finished. It needs the old elapsed and
        // queueCount, so both are reset after it.
        elapsed = 0.0f;
    }
    queueCount = 0;
}

// The first camera also stores the current placement as entry 0, so the spline starts where the
// view is. Each call restarts the two seconds from that entry; cameras of one path therefore
// belong together, added before the next resolve.
void cMenuCamera::addCameraToQueue(ICamera* camera)
{
    static const char* method = "cMenuCamera::addCameraToQueue";
    if (!acceptTarget(camera, method)) return;
    // The knot table has room for the start and three cameras.
    if (queueCount >= MAX_QUEUE) {
        KLOG_ERR(MODULE_RENDER, method, "Camera queue full (%u entries)", unsigned(queueCount));
        return;
    }
    if (queueCount == 0) {
        queuePositions[0] = currentPosition;
        queueAngles[0] = currentAngles;
        queueCount = 1;
    }
    auto* fixed = dynamic_cast<ICameraFixed*>(camera);
    targetCamera = camera;
    Vector4 angles;
    fixed->getRotationAngles(&angles);
    queuePositions[queueCount] = camera::matrixRow(camera->getViewMatrix(), 3);
    queueAngles[queueCount] = angles.getXYZ();
    ++queueCount;
    elapsed = 0.0f;
    duration = SPLINE_SECONDS;
}

void cMenuCamera::finishBlend()
{
    // This equality is what isBlendFinished and resolve test; the placement itself stays as it
    // stands.
    elapsed = duration;
    queueCount = 0;
}

// x and y are the drift's reach, and a 0 in either switches it off. speed is the share of a leg
// covered per second: 0.5 takes about two seconds.
void cMenuCamera::setIdleMovement(float x, float y, float speed)
{
    idleX = x;
    idleY = y;
    idleSpeed = speed;
}

bool cMenuCamera::resolve()
{
    const float dt = cWin32KernelTimer::frameSeconds();
    if (elapsed >= duration) restStep(dt);
    else blendStep(dt);
    valid = 1;
    return true;
}

void cMenuCamera::restStep(float dt)
{
    // Cleared here and not at the end of blendStep, because the final spline step still needs the
    // entry count.
    queueCount = 0;
    if (idleX == 0.0f || idleY == 0.0f) return;

    Vector3 toTargetFromStart = normalizedOrZero(idleTarget - idleStart);
    Vector3 toTargetFromNow = normalizedOrZero(idleTarget - idleCurrent);
    // The unit directions agree while the drift is on its way (dot 1) and oppose once it has
    // passed the target (dot -1). Right after a blend all three points are zero, normalizedOrZero
    // returns zero vectors, and the dot of 0 picks a first direction.
    if (dot(toTargetFromStart, toTargetFromNow) <= 0.01f) {
        // Reached or passed (and at the very start): head for another compass point.
        uint8_t r;
        do {
            r = uint8_t(krvRand() % 8);
        } while (r == lastIdleDirection);
        static const float directions[8][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
        idleTarget = Vector3(directions[r][0] * idleX, directions[r][1] * idleY, 0.0f);
        // Each axis gets its own random scale, so the drift does not retrace fixed points: with
        // idleX at 2, x lands between 1 and 2.9 in size. Targets are offsets from the rest
        // position, not from the last one, so the drift does not wander away.
        idleTarget.x *= idleScale();
        idleStart = idleCurrent;
        lastIdleDirection = r;
        idleTarget.y *= idleScale();
        return;
    }

    // A long pass (a level load) must not throw the camera far off.
    const float step = std::min(dt, IDLE_MAX_STEP);
    idleCurrent.x += (idleTarget.x - idleStart.x) * idleSpeed * step;
    idleCurrent.y += (idleTarget.y - idleStart.y) * idleSpeed * step;
    Vector3 offset(idleCurrent.x, idleCurrent.y, 0.0f);
    // Enlarges just the applied offset; idleCurrent keeps its scale, or the arrival test above
    // would fail.
    if (currentPosition.y > 10.0f) offset = offset * 10.0f;
    if (transform) {
        // Turned into the camera's frame, so that the drift runs along the view's own x and y
        // axes.
        Vector3 turned = rotationFromDegrees(currentAngles) * offset;
        transform->setPosition(Vector4(currentPosition + turned, 0.0f));
    }
}

void cMenuCamera::blendStep(float dt)
{
    elapsed += dt;
    // Clamping makes k exactly 1, so the last step lands on the end placement. The drift is zeroed
    // with it, so that resting starts there without a jump.
    if (elapsed >= duration) {
        elapsed = duration;
        idleTarget = idleCurrent = idleStart = Vector3();
    }
    // Fast at first, then slowing: at half time rest is 0.5 and k is 1 - 0.125 = 0.875. resolve
    // calls this only while elapsed is below duration, so the divisor is not 0.
    const float rest = 1.0f - elapsed / duration;
    const float k = 1.0f - rest * rest * rest;
    if (queueCount == 0) {
        currentPosition = lerp(startPosition, endPosition, k);
        currentAngles = lerp(startAngles, endAngles, k);
    } else {
        splineAt(k);
    }
    if (transform) {
        transform->setPosition(Vector4(currentPosition, 0.0f));
        transform->setRotation(rotationFromDegrees(currentAngles));
    }
}

void cMenuCamera::splineAt(float k)
{
    const int n = queueCount;
    for (int i = 1; i < n; ++i) {
        // The upper bound is excluded, so k = 1 matches no segment and falls through to the last
        // entry. With four entries, k = 0.875 lies in the third segment at u = 0.075 / 0.2 =
        // 0.375.
        if (KNOTS[i - 1] <= k && k < KNOTS[i]) {
            const float u = (k - KNOTS[i - 1]) / (KNOTS[i] - KNOTS[i - 1]);
            // The first and last segments have no outer neighbour, so their own end point is used
            // twice; this keeps the indices inside the queue.
            const int i0 = i == 1 ? i - 1 : i - 2;
            const int i3 = i + 1 == n ? i : i + 1;
            currentPosition =
                catmullRom(queuePositions[i0], queuePositions[i - 1], queuePositions[i], queuePositions[i3], u);
            currentAngles = catmullRom(queueAngles[i0], queueAngles[i - 1], queueAngles[i], queueAngles[i3], u);
            return;
        }
    }
    // Past the last knot the queue holds: rest on its last entry.
    currentPosition = queuePositions[n - 1];
    currentAngles = queueAngles[n - 1];
}

cBase* createMenuCamera()
{
    return new (std::nothrow) cMenuCamera();
}
