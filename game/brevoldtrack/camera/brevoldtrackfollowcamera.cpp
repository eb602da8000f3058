/*
 * Moves a chase camera behind a car: each update() turns the car pose, nitro level and gear flags
 * into a camera position and orientation. The setters store the curves, offsets and shake settings
 * that update() reads. Field of view, blur and frame time are shared with the script environment
 * through getRecord() and setRecord(); resolve() commits them, and getProjectionMatrix() takes its
 * field of view from there. Motion is smoothed against state kept between calls, such as past
 * pivots, past offsets, the last car position and timers, so the results depend on update()
 * running at a fixed step. insert() and remove() need an object to be set first.
 */
#include "game/brevoldtrack/camera/brevoldtrackfollowcamera.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "implementation/base/iobject.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/physics/iphysics.h"
#include "implementation/render/iintermediaterender.h"
#include "implementation/render/irender.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/dependencygraph.h"
#include "kernel/kerneltimer.h"
#include "render/camera/cameracommon.h"

namespace {

constexpr const char* RECORD_NAME = cBrevoldTrackFollowCameraNativeStructDescription::STRUCT_NAME;
constexpr uint32_t N_DEBUG_LINE_OBJECTS = 11;
constexpr float SPEED_SCALE = 360.0f; // distance per 0.01 s call to km/h
constexpr float PIVOT_DROP = 0.7f;
constexpr uint32_t WALL_MASK = 64;
constexpr uint32_t GROUND_MASK = 4;
// Replaces a distance factor of exactly zero, which would collapse the camera onto its pivot,
// since update() scales the whole offset by this factor.
constexpr float MIN_CURVE_VALUE = 0.0001f;

Vector3 xyz(const Vector4& v) { return Vector3(v.x, v.y, v.z); }

// v in the frame whose rows are a, b, c: the solution of v = x a + y b + z c.
Vector3 toFrame(const Vector3& v, const Vector3& a, const Vector3& b, const Vector3& c)
{
    // Cramer's rule, so the rows need be neither unit length nor perpendicular. With a = (2,0,0),
    // unit b and c along Y and Z, and v = (4,0,0), det is 2 and x is 4 / 2 = 2. Rows that span no
    // volume give a zero vector instead of a division by zero.
    Vector3 bc = cross(b, c);
    float det = dot(a, bc);
    if (det == 0.0f) return Vector3(0.0f, 0.0f, 0.0f);
    float inv = 1.0f / det;
    return Vector3(dot(v, bc) * inv, dot(v, cross(c, a)) * inv, dot(v, cross(a, b)) * inv);
}

Vector3 fromFrame(const Vector3& v, const Vector3& a, const Vector3& b, const Vector3& c)
{
    return a * v.x + b * v.y + c * v.z;
}

// A zero vector stays zero instead of turning into NaNs.
Vector3 unitOrZero(const Vector3& v) { return length(v) > 0.0f ? normalizeApprox(v) : v; }

float lerp(float a, float b, float t) { return a + (b - a) * t; }

} // namespace

cBrevoldTrackFollowCamera::cBrevoldTrackFollowCamera()
{
    static const char* method = "cBrevoldTrackFollowCamera::cBrevoldTrackFollowCamera";
    classId = ClassID::CAMERA_FOLLOW;
    setName("Simple Follow Camera");
    transform = camera::createCameraTransform(viewMatrix, method);
    environment = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
    if (environment) {
        environment->addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, RECORD_NAME);
        // Publishes the default values, so script side and ownRecord start out equal.
        if (environment->hasParameter("fov")) setRecord(ownRecord);
    }
    auto* manager = kernelService<IIntermediateRenderManager>(ClassID::INTERMEDIATE_RENDER_MANAGER);
    if (manager) debugRender = manager->createIntermediateRender();
    if (debugRender) {
        debugRender->setName("BrevoldTrackFollowCameraIntermediateRender");
        debugRender->getLineObject();
        // Starts at 1 because the getLineObject() call above accounts for the first line object,
        // which leaves ten to add.
        for (uint32_t i = 1; i < N_DEBUG_LINE_OBJECTS; ++i) debugRender->addLineObject();
    }
}

cBrevoldTrackFollowCamera::~cBrevoldTrackFollowCamera()
{
    releaseKernelObject(environment);
    environment = nullptr;
    auto* manager = kernelService<IIntermediateRenderManager>(ClassID::INTERMEDIATE_RENDER_MANAGER);
    if (manager && debugRender) manager->releaseIntermediateRender(debugRender);
    std::free(curve);
    std::free(nitroCurve);
    camera::releaseCameraTransform(transform, viewMatrix);
}

// ownRecord is the fallback. When the environment exposes the fields, its values win, so changes
// made by a script are seen here.
tBrevoldTrackFollowCameraRecord cBrevoldTrackFollowCamera::getRecord()
{
    tBrevoldTrackFollowCameraRecord value = ownRecord;
    if (environment && environment->hasParameter("deltaTime")) {
        environment->readField("fov", &value.fov);
        environment->readField("motionBlurFactor", &value.motionBlurFactor);
        environment->readField("deltaTime", &value.deltaTime);
    }
    return value;
}

// Writes both copies, so getRecord() returns the same values whether or not the environment has
// the fields.
void cBrevoldTrackFollowCamera::setRecord(const tBrevoldTrackFollowCameraRecord& value)
{
    ownRecord = value;
    if (environment && environment->hasParameter("deltaTime")) {
        environment->writeField("fov", value.fov);
        environment->writeField("motionBlurFactor", value.motionBlurFactor);
        environment->writeField("deltaTime", value.deltaTime);
    }
}

void cBrevoldTrackFollowCamera::insert(cDependencyGraph* graph, int32_t value)
{
    // The flag makes a repeated insert harmless. It is set only after the links are made, so a
    // call refused for lack of an object or graph can be repeated later.
    if (inserted) return;
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackFollowCamera::insert", object != NULL) || !graph) return;
    graph->addLink(object, this, uint8_t(value), 0);
    if (IDependencyNode* spm = camera::spacePartitionManager()) graph->addLink(this, spm, 1, 0);
    inserted = 1;
}

void cBrevoldTrackFollowCamera::remove(cDependencyGraph* graph)
{
    if (!inserted) return;
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackFollowCamera::remove", object != NULL) || !graph) return;
    // Uses the current object, so the object must be the one that was linked by insert(); changing
    // it in between would leave the old link in the graph.
    graph->removeLink(object, this);
    if (IDependencyNode* spm = camera::spacePartitionManager()) graph->removeLink(this, spm);
    inserted = 0;
}

bool cBrevoldTrackFollowCamera::resolve()
{
    if (environment) environment->commitChanges();
    if (auto* render = kernelService<IRender>(ClassID::RENDER)) render->setMotionBlurFactor(getRecord().motionBlurFactor);
    valid = 1;
    return true;
}

const float* cBrevoldTrackFollowCamera::getProjectionMatrix(float aspect, float fov, float nearZ, float farZ)
{
    // With no parameters given, the matrix from the last build is returned unchanged.
    if (camera::allUnset(aspect, fov, nearZ, farZ)) return projectionMatrix;
    float own = getRecord().fov;
    // The record overrides the caller's angle unless it is unset. update() stores its curve result
    // there, which is how speed and nitro reach the projection.
    if (own != UNSET_FLOAT) fov = own;
    camera::buildPerspective(projectionMatrix, fov, aspect, nearZ, farZ);
    lastFov = fov;
    lastAspect = aspect;
    return projectionMatrix;
}

void cBrevoldTrackFollowCamera::setFov(float radians)
{
    // Read, change one field, write back: this keeps blur and frame time as the script side
    // currently has them.
    tBrevoldTrackFollowCameraRecord value = getRecord();
    value.fov = radians;
    setRecord(value);
}

void cBrevoldTrackFollowCamera::setObject(IObject* i_object)
{
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackFollowCamera::setObject", i_object != NULL)) return;
    // The old transform lets go of objectMatrix before the new one is registered, so two
    // transforms never share that buffer. A null object is refused above and leaves the current
    // one in place.
    if (ITransform* old = camera::transformOf(object)) old->unRegisterUpdatePointer(objectMatrix);
    object = i_object;
    if (ITransform* now = camera::transformOf(object)) now->registerUpdatePointer(objectMatrix, UPDATE_WORLD_MATRIX_FLOATS);
}

void cBrevoldTrackFollowCamera::setDisplacement(const Vector4* value)
{
    if (value) displacement = xyz(*value);
}

void cBrevoldTrackFollowCamera::setReverseDisplacement(const Vector4* value)
{
    // Used by update() for the look-behind view, not for the swing that follows driving backwards.
    if (value) offset = xyz(*value);
}

void cBrevoldTrackFollowCamera::setViewOffset(const Vector4* value)
{
    if (value) view = xyz(*value);
}

// Stores one point of the speed curve; fov is in degrees. Points must end up in ascending order of
// speed, because sampling stops at the first point above the current speed.
void cBrevoldTrackFollowCamera::setCurvePoint(uint8_t index, float speed, float fov, float motionBlur,
                                              float disp, float yPosition, float idleMovement)
{
    static const char* method = "cBrevoldTrackFollowCamera::setCurvePoint";
    // The 8-bit count cannot hold a 256th point.
    if (!KCHECK(MODULE_GAME, method, index < 255)) return;
    if (index >= nCurvePoint) {
        auto* grown = static_cast<float(*)[6]>(std::realloc(curve, (index + 1u) * sizeof(*curve)));
        if (!KCHECK(MODULE_GAME, method, grown != NULL)) return;
        // Clears each new row, including skipped ones. Growing from 2 points with index 4 clears
        // rows 2, 3 and 4, then row 4 is filled below. If realloc fails, the old curve and count
        // stay valid.
        std::memset(grown + nCurvePoint, 0, (index + 1u - nCurvePoint) * sizeof(*curve));
        curve = grown;
        nCurvePoint = uint8_t(index + 1);
    }
    float* p = curve[index];
    p[0] = speed;
    p[1] = fov;
    p[2] = motionBlur;
    p[3] = disp == 0.0f ? MIN_CURVE_VALUE : disp;
    p[4] = yPosition;
    p[5] = idleMovement;
}

// Same storage scheme as the speed curve, but the values are multipliers on the speed curve's
// results, so fov is a plain factor here and not an angle.
void cBrevoldTrackFollowCamera::setNitroCurvePoint(uint8_t index, float nitro, float fov, float motionBlur,
                                                   float disp, float yPosition)
{
    static const char* method = "cBrevoldTrackFollowCamera::setNitroCurvePoint";
    if (!KCHECK(MODULE_GAME, method, index < 255)) return;
    if (index >= nNitroCurvePoint) {
        auto* grown = static_cast<float(*)[5]>(std::realloc(nitroCurve, (index + 1u) * sizeof(*nitroCurve)));
        if (!KCHECK(MODULE_GAME, method, grown != NULL)) return;
        std::memset(grown + nNitroCurvePoint, 0, (index + 1u - nNitroCurvePoint) * sizeof(*nitroCurve));
        nitroCurve = grown;
        nNitroCurvePoint = uint8_t(index + 1);
    }
    float* p = nitroCurve[index];
    p[0] = nitro;
    p[1] = fov;
    p[2] = motionBlur;
    p[3] = disp == 0.0f ? MIN_CURVE_VALUE : disp;
    p[4] = yPosition;
}

void cBrevoldTrackFollowCamera::setShakeFactor(float x, float y)
{
    shakeFactorX = x;
    shakeFactorY = y;
}

void cBrevoldTrackFollowCamera::setCollisionShake(float fadeTime, float x, float y, float frontalX, float frontalY)
{
    shakeFadeTime = fadeTime;
    collisionShakeX = x;
    collisionShakeY = y;
    frontalShakeX = frontalX;
    frontalShakeY = frontalY;
}

void cBrevoldTrackFollowCamera::setIdleMovement(float x, float y, float speed)
{
    idleMovementX = x;
    idleMovementY = y;
    idleMovementSpeed = speed;
}

void cBrevoldTrackFollowCamera::startCollisionShake()
{
    // A frontal shake still in progress is not cut short by a weaker one. Otherwise the timer
    // restarts, and that running timer is also what allows update() to turn a sharp speed drop
    // into a frontal shake.
    if (frontalShakeActive && shakeTimer != 0.0f) return;
    frontalShakeActive = 0;
    shakeTimer = shakeFadeTime;
}

cBrevoldTrackFollowCamera::tSpeedSample cBrevoldTrackFollowCamera::sampleSpeedCurve(float speed) const
{
    tSpeedSample s{0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    if (nCurvePoint == 0) return s;
    const float* a = nullptr;
    const float* b = nullptr;
    uint8_t i = 0;
    while (i < nCurvePoint && curve[i][0] <= speed) ++i;
    // Here i is the number of leading points at or below the speed. Outside the curve the nearest
    // end point is used; inside, a and b enclose the speed.
    if (i == 0) a = curve[0];
    else if (i == nCurvePoint) a = curve[nCurvePoint - 1];
    else {
        a = curve[i - 1];
        b = curve[i];
    }
    if (!b) {
        // Idle movement is zero at and beyond the ends of the curve, so wandering advances only
        // between two points.
        s = tSpeedSample{a[1] * camera::DEG_TO_RAD, a[2], a[3], a[4], 0.0f};
        return s;
    }
    // The divisor is positive even with duplicate speeds, as b is above the speed and a is not.
    // Points at 100 and 200 with 60 and 80 degrees give t = 0.5 and 70 degrees at speed 150,
    // returned in radians.
    float t = (speed - a[0]) / (b[0] - a[0]);
    s.fov = lerp(a[1], b[1], t) * camera::DEG_TO_RAD;
    s.mb = lerp(a[2], b[2], t);
    s.disp = lerp(a[3], b[3], t);
    s.yPos = lerp(a[4], b[4], t);
    s.idleMovement = lerp(a[5], b[5], t);
    return s;
}

// Starts a blend from the given pose to the pose this camera holds now. viewMatrix is copied
// before the transform is moved, since the transform was created on that matrix and the copy is
// the blend's end pose.
void cBrevoldTrackFollowCamera::setTransform(const float* matrix)
{
    if (!matrix) return;
    std::memcpy(blendStartMatrix, matrix, sizeof(blendStartMatrix));
    std::memcpy(blendOwnMatrix, viewMatrix, sizeof(blendOwnMatrix));
    blendStartCarPosition = lastCarPosition;
    blendDuration = 1.0f;
    blendElapsed = 0.0f;
    if (transform) {
        transform->setPosition(Vector4(camera::matrixRow(matrix, 3), 0.0f));
        transform->setRotation(
            Matrix3(camera::matrixRow(matrix, 0), camera::matrixRow(matrix, 1), camera::matrixRow(matrix, 2)));
    }
}

void cBrevoldTrackFollowCamera::update(const Vector4& carPosition, const Vector4* carRotation, float nitroLevel,
                                       uint8_t lookBehind, uint8_t inReverseGear)
{
    if (!carRotation) return;
    const Vector3 car = xyz(carPosition);
    const Vector3 r0 = xyz(carRotation[0]);
    const Vector3 r1 = xyz(carRotation[1]);
    const Vector3 r2 = xyz(carRotation[2]);

    // Curves, field of view and blur.
    float speed = length(car - lastCarPosition) * SPEED_SCALE;
    tSpeedSample sample = sampleSpeedCurve(speed);
    float nitroValues[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    if (nNitroCurvePoint > 0) {
        uint8_t i = 0;
        while (i < nNitroCurvePoint && nitroCurve[i][0] <= nitroLevel) ++i;
        // Same search as in sampleSpeedCurve(); columns 1 to 4 hold the factors, column 0 the
        // nitro level. Without a nitro curve the factors stay at 1.
        if (i == 0 || i == nNitroCurvePoint) {
            const float* p = nitroCurve[i == 0 ? 0 : nNitroCurvePoint - 1];
            for (int k = 0; k < 4; ++k) nitroValues[k] = p[k + 1];
        } else {
            const float* a = nitroCurve[i - 1];
            const float* b = nitroCurve[i];
            float t = (nitroLevel - a[0]) / (b[0] - a[0]);
            for (int k = 0; k < 4; ++k) nitroValues[k] = lerp(a[k + 1], b[k + 1], t);
        }
    }
    // Weighted running average: a larger nitroFade reacts more slowly. With nitroFade 3, an old
    // factor of 1 and a target of 2, the result is (3 + 2) / 4 = 1.25.
    nitroFovFactor = (nitroFade * nitroFovFactor + nitroValues[0]) / (nitroFade + 1.0f);
    nitroMbFactor = (nitroFade * nitroMbFactor + nitroValues[1]) / (nitroFade + 1.0f);
    nitroDispFactor = (nitroFade * nitroDispFactor + nitroValues[2]) / (nitroFade + 1.0f);
    nitroYPosFactor = (nitroFade * nitroYPosFactor + nitroValues[3]) / (nitroFade + 1.0f);
    float fov = nitroFovFactor * sample.fov;
    float mb = lookBehind ? 0.0f : nitroMbFactor * sample.mb;
    float disp = nitroDispFactor * sample.disp;
    float yPos = nitroYPosFactor * sample.yPos;
    // reverseBlend may run past -1 and 1 to act as a delay; only the clamped part moves the view.
    // 1 is the forward view, -1 the reverse view.
    float r = clampFloat(reverseBlend, -1.0f, 1.0f);
    tBrevoldTrackFollowCameraRecord record = getRecord();
    record.fov = fov;
    // A passive camera still stores its field of view but leaves blur and frame time as they were.
    if (!passive) {
        record.motionBlurFactor = mb;
        auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
        record.deltaTime = timer ? timer->getDeltaSeconds() : 0.0f;
    }
    setRecord(record);

    // Pivot and lagged offset in the car's frame.
    Vector3 pivot = car - Vector3(0.0f, PIVOT_DROP, 0.0f) + r0 * (view.x * r) + r2 * (view.z * r);
    // From the third call on nHistory is 2, so this compares with the pivot of two calls ago; the
    // second call uses the previous one and the first the car itself. In the car's frame, x is
    // negative while driving forwards.
    Vector3 d = (nHistory ? pivotHistory[nHistory - 1] : car) - pivot;
    // Keeps the normalization below away from a zero vector when nothing has moved.
    if (length(d) == 0.0f) d = Vector3(0.000001f, 0.0f, 0.0f);
    Vector3 t = toFrame(d, r0, r1, r2) * (1.0f / 0.2f);
    const float m = t.x;
    float uz = std::fabs(normalizeApprox(t).z);
    // Rises fast with the sideways share of the motion, then flattens: a share of 0.5 already
    // gives 1 - 0.25 = 0.75.
    float turnTerm = (1.0f - (1.0f - uz) * (1.0f - uz)) * turn * t.z;
    // Half a sine wave over the swing: about 0 at either end and 1 halfway, at r = 0.
    float s = std::sin((r + 1.0f) * 0.5f * camera::PI);
    float c = std::fabs(t.x) <= 5.0f ? t.x : 5.0f;
    // Squaring below loses the sign, so it is kept here. With no displacement, t.x = -2.5 gives -5
    // * 0.25 = -1.25; from a magnitude of 5 on, the term stays at 5.
    float sx = (t.x + displacement.x * r) < 0.0f ? -1.0f : 1.0f;
    Vector3 local(sx * 5.0f * (0.2f * c) * (0.2f * c) + displacement.x * r, t.y + displacement.y * yPos,
                  turnTerm + displacement.z + reverseSideAmplitude * reverseSide * s);
    Vector3 older = nHistory ? offsetHistory[nHistory - 1] : Vector3(0.0f, 0.0f, 0.0f);
    // The same averaging as for nitro, done in world space, so a larger lag makes the camera trail
    // the car's turns for longer.
    Vector3 o = (older * lag + fromFrame(local, r0, r1, r2)) * (1.0f / (lag + 1.0f));

    // Walls: pull the camera in front of the first wall behind the car, and
    // keep it at half the height found above the wall.
    if (auto* physics = kernelService<IPhysics>(ClassID::PHYSICS)) {
        Vector4 hit;
        if (physics->raycast(pivot, normalizeApprox(o), &hit, nullptr, WALL_MASK)) {
            Vector3 h3 = xyz(hit) - pivot;
            float h = length(h3);
            // Acts only if the wall lies between pivot and camera. Hits within 2 units are
            // ignored, as they would push the camera almost into the car.
            if (length(o) > h && h > 2.0f) {
                o = h3;
                Vector3 q = pivot + normalizeApprox(h3) * 6.0f;
                Vector4 ground;
                if (physics->raycast(q, normalizeApprox(pivot - q), &ground, nullptr, GROUND_MASK)) {
                    // Half the distance along the ray back towards the pivot becomes the height.
                    // Averaging with the older offset softens the jump: 3 units give 1.5, and with
                    // an older height of 2 the result is 1.75.
                    float v = 0.5f * length(q - xyz(ground));
                    o.y = nHistory ? (v + older.y) * 0.5f : v;
                }
            }
        }
    }

    // The side is chosen only at the ends of the swing, where s is about 0. Changing it midway
    // would throw the camera across to the other side.
    if (r == 1.0f || r == -1.0f) reverseSide = turnTerm < 0.0f ? -1.0f : 1.0f;
    if (r != 1.0f) o.y += reverseHeightAmplitude * s;
    Vector3 position = pivot + o * (disp * 0.9f);
    if (nHistory < 2) ++nHistory;
    offsetHistory[1] = offsetHistory[0];
    offsetHistory[0] = o;

    // Shake.
    float jitter1 = float(krvRand() % 2000 - 1000) * 1e-7f;
    float jitter2 = float(krvRand() % 2000 - 1000) * 1e-7f;
    // Nitro shake is the default; a running collision shake replaces it instead of adding to it.
    float ampX = shakeFactorX * nitroLevel;
    float ampY = shakeFactorY * nitroLevel;
    if (lastSpeed - speed > 9.0f && shakeTimer > 0.0f) {
        // A drop of 30 gives strength 3, and one of 9.5 is raised to 1. A stronger frontal shake
        // already running keeps its strength, while the timer restarts at twice the fade time, so
        // its ratio begins near 2.
        float a = clampFloat((lastSpeed - speed) * 0.1f, 1.0f, 8.0f);
        if (isFrontalShakeRunning() && frontalShakeAmplitude > a) a = frontalShakeAmplitude;
        frontalShakeAmplitude = a;
        frontalShakeActive = 1;
        shakeTimer = 2.0f * shakeFadeTime;
    }
    if (shakeTimer > 0.0f) {
        shakeTimer = std::fmax(shakeTimer - TIME_STEP, 0.0f);
        float ratio = shakeTimer / shakeFadeTime;
        if (frontalShakeActive) {
            ampX = frontalShakeX * ratio * frontalShakeAmplitude;
            ampY = frontalShakeY * ratio * frontalShakeAmplitude;
            if (speed > 0.00001f) {
                // Cancels the multiplication by speed further down, so a frontal hit shakes as
                // strongly after the car has almost stopped. Near zero speed the division is
                // skipped.
                ampX /= speed;
                ampY /= speed;
            }
        } else {
            ampX = collisionShakeX * ratio;
            ampY = collisionShakeY * ratio;
        }
    }
    if (shakeBlockTimer > 0.0f) {
        shakeBlockTimer = std::fmax(shakeBlockTimer - TIME_STEP, 0.0f);
        ampX = 0.0f;
        ampY = 0.0f;
    }
    Vector3 lookAt = pivot + r0 * view.x + r1 * view.y + r2 * view.z;
    // Jitter is added in the car's frame, then the direction is turned back to world space and
    // made unit length again.
    Vector3 dirLocal = toFrame(normalizeApprox(lookAt - position), r0, r1, r2);
    dirLocal.x += ampX * jitter1 * speed;
    dirLocal.y += ampY * jitter2 * speed;
    Vector3 dir = normalizeApprox(fromFrame(dirLocal, r0, r1, r2));
    if (lookBehind) {
        // Replaces the chase pose completely, shake included, but the offset history above still
        // advances, so the chase view resumes from current values. This pivot is also the one kept
        // in the history.
        pivot = car - r0 * view.x + r2 * view.z;
        dir = normalizeApprox(r0 * -1.0f);
        position = pivot + r0 * offset.x + r1 * (offset.y / yPos) + r2 * offset.z;
    }
    Vector3 side = normalizeApprox(cross(Vector3(0.0f, 1.0f, 0.0f), dir));
    Vector3 up = normalizeApprox(cross(dir, side));

    // Blend from the pose of the camera that was active before.
    if (blendDuration != 0.0f) {
        blendElapsed += TIME_STEP;
        float k = 1.0f - blendElapsed / blendDuration;
        // Quick start and soft finish: halfway through, k is 0.5 and b is 1 - 0.0625 = 0.9375.
        float b = 1.0f - k * k * k * k;
        Vector3 rows[4];
        for (int row = 0; row < 4; ++row) {
            Vector3 from = camera::matrixRow(blendStartMatrix, row);
            Vector3 to = camera::matrixRow(blendOwnMatrix, row);
            rows[row] = Vector3(lerp(from.x, to.x, b), lerp(from.y, to.y, b), lerp(from.z, to.z, b));
        }
        side = rows[0];
        up = rows[1];
        dir = rows[2];
        // Both end poses are fixed, so the distance the car has travelled since the blend began is
        // added to keep the camera moving with it.
        position = rows[3] + (car - blendStartCarPosition);
        if (blendElapsed > blendDuration) {
            blendDuration = 0.0f;
            blendElapsed = 0.0f;
            // Switches idle wandering off after a blend until setIdleMovement() is called again.
            idleMovementX = 0.0f;
            idleMovementY = 0.0f;
        }
    }

    // Idle wandering around the camera position, in the view plane.
    if (idleMovementX != 0.0f && idleMovementY != 0.0f) {
        // True once the target is reached or passed. It also holds at the start, when the vectors
        // are zero and unitOrZero() yields 0, so the first target is picked here.
        if (dot(unitOrZero(idleTarget - idleCurrent), unitOrZero(idleTarget - idleStart)) <= 0.01f) {
            const float x = idleMovementX;
            const float y = idleMovementY;
            const float targets[8][2] = {{0, y}, {x, y}, {x, 0}, {x, -y}, {0, -y}, {-x, -y}, {-x, 0}, {-x, y}};
            uint8_t next = 0;
            do next = uint8_t(krvRand() & 7);
            while (next == idleDirection);
            // Varies the target so that the path does not repeat: a remainder of 15 gives 5 * 0.05
            // + 1 = 1.25.
            float fx = float(krvRand() % 20 - 10) * 0.05f + 1.0f;
            float fy = float(krvRand() % 20 - 10) * 0.05f + 1.0f;
            idleTarget = Vector3(targets[next][0] * fx, targets[next][1] * fy, 0.0f);
            idleStart = idleCurrent;
            idleDirection = next;
        }
        // A fraction of the way from start to target, so distant targets are approached faster, in
        // the same time.
        float step = idleMovementSpeed * sample.idleMovement * TIME_STEP;
        idleCurrent.x += (idleTarget.x - idleStart.x) * step;
        idleCurrent.y += (idleTarget.y - idleStart.y) * step;
        position = position + side * idleCurrent.x + up * idleCurrent.y;
    }

    if (transform) {
        transform->setPosition(Vector4(position, 0.0f));
        transform->setRotation(Matrix3(side, up, dir));
    }

    // Reverse view: swing round while the car moves backwards, back when forwards.
    if (m > 0.01f) {
        // Above 1 the value is a waiting period that runs down only in reverse gear, so rolling
        // back briefly does not turn the view. From 1 to -1 the swing takes about 100 *
        // forwardToReverseTime calls.
        if (reverseBlend <= 1.0f) reverseBlend += -0.02f / forwardToReverseTime;
        else if (inReverseGear) reverseBlend -= TIME_STEP;
    } else {
        reverseBlend += reverseBlend > 1.0f ? TIME_STEP * reverseTime : TIME_STEP;
    }
    if (reverseTime < 1.0f) reverseTime = 1.0f;
    // The lags bound the waiting periods. With forwardToReverseLag 1.5 the value must first fall
    // by 0.5 before the clamped r leaves 1.
    reverseBlend = clampFloat(reverseBlend, -reverseToForwardLag, forwardToReverseLag);
    pivotHistory[1] = pivotHistory[0];
    pivotHistory[0] = pivot;
    lastCarPosition = car;
    lastSpeed = speed;
}
