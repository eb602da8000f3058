/*
 * Places a camera on a moving target and derives its field of view from speed and nitro. The
 * setters store tuning values, the target's transform keeps targetMatrix current through a
 * registered pointer, and resolve combines both into a position, a rotation and the "fov" field of
 * the script record. getProjectionMatrix reads that field back, so a new speed shows in the
 * projection only after a resolve. updateSpring runs apart from resolve: it moves the spring
 * offset, which resolve then applies.
 */
#include "render/camera/cameraattached.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "implementation/base/iobject.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/physics/iphysics.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/dependencygraph.h"
#include "render/camera/cameracommon.h"

namespace {

// One spring step stands for one physics step.
constexpr float SPRING_STEP = 0.01f;
constexpr float SPRING_MAX_JUMP = 20.0f;

enum { SPRING_ACCELERATION = 0, SPRING_VELOCITY = 1, SPRING_OFFSET = 2 };

// With a non-negative r the result stays within 0.0001 of zero: r = 2500 gives 500 - 1000 = -500,
// so -0.00005.
float randomJitter()
{
    int32_t r = krvRand();
    return float(r % 2000 - 1000) * 1e-7f;
}

} // namespace

cCameraAttached::cCameraAttached()
{
    classId = ClassID::CAMERA_ATTACHED;
    transform = camera::createCameraTransform(worldMatrix, "cCameraAttached::cCameraAttached");
    environment = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
    if (KCHECK(MODULE_RENDER, "cCameraAttached::cCameraAttached", environment != NULL)) {
        environment->addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, ATTACHED_CAMERA_STRUCT_NAME);
        writeStructFov(UNSET_FLOAT);
    }
}

// The target is not owned but must still be alive here, because its transform has to stop writing
// into targetMatrix before that array goes away.
cCameraAttached::~cCameraAttached()
{
    if (environment) releaseKernelObject(environment);
    if (ITransform* t = camera::transformOf(target)) t->unRegisterUpdatePointer(targetMatrix);
    std::free(spring);
    std::free(speedCurve);
    std::free(nitroCurve);
    camera::releaseCameraTransform(transform, worldMatrix);
}

// The record is looked up on every access: adding a parameter to the
// environment moves its data block.
float cCameraAttached::getStructFov()
{
    if (!environment || !environment->hasParameter("fov")) return UNSET_FLOAT;
    return environment->fieldOr("fov", UNSET_FLOAT, "cCameraAttached::getStructFov");
}

void cCameraAttached::writeStructFov(float value)
{
    if (environment && environment->hasParameter("fov"))
        environment->writeField("fov", value, "cCameraAttached::writeStructFov");
}

void cCameraAttached::insert(cDependencyGraph* graph, int32_t value)
{
    if (!graph) return;
    if (IDependencyNode* spm = camera::spacePartitionManager()) graph->addLink(this, spm, uint8_t(value), 0);
}

void cCameraAttached::remove(cDependencyGraph* graph)
{
    if (!graph) return;
    if (IDependencyNode* spm = camera::spacePartitionManager()) graph->removeLink(this, spm);
}

void cCameraAttached::lookupCurve(const tCurvePoint* curve, uint16_t count, float x, float* fov, float* motionBlur)
{
    if (!curve || count == 0) return;
    uint16_t i = 0;
    while (i < count && !(curve[i].key > x)) ++i;
    if (i == count) {
        *fov = curve[count - 1].fov;
        *motionBlur = curve[count - 1].motionBlur;
        return;
    }
    if (i == 0) {
        *fov = curve[0].fov;
        *motionBlur = curve[0].motionBlur;
        return;
    }
    const tCurvePoint& a = curve[i - 1];
    const tCurvePoint& b = curve[i];
    float span = b.key - a.key;
    float t = span != 0.0f ? (x - a.key) / span : 0.0f;
    *fov = a.fov + (b.fov - a.fov) * t;
    *motionBlur = a.motionBlur + (b.motionBlur - a.motionBlur) * t;
}

bool cCameraAttached::resolve()
{
    if (disabled) {
        valid = 1;
        return false;
    }
    auto* physics = kernelService<IPhysics>(ClassID::PHYSICS);
    float dt = physics ? physics->getSimulatedTime() : 0.0f;
    // Without simulated time or a physics service the pose stays as it was; going on would divide
    // by zero in the speed below.
    if (dt == 0.0f) {
        valid = 1;
        return true;
    }

    Vector3 r0 = camera::matrixRow(targetMatrix, 0);
    Vector3 r1 = camera::matrixRow(targetMatrix, 1);
    Vector3 r2 = camera::matrixRow(targetMatrix, 2);
    Vector3 t = camera::matrixRow(targetMatrix, 3);
    // Distance per second times 3.6, which is km/h if a unit is a metre: 0.5 units in 0.01 s give
    // 180. The speed curve's keys use this scale.
    float v = length(t - previousTargetPosition) / dt * 3.6f;
    Vector3 p = r0 * displacement.x + r1 * displacement.y + r2 * displacement.z + t;
    Vector3 look = reverse ? viewDirection * -1.0f : viewDirection;
    float j1 = randomJitter();
    float j2 = randomJitter();

    float kx = shakeFactorX * nitroLevel;
    float ky = shakeFactorY * nitroLevel;
    float drop = previousSpeed - v;
    // A speed loss above 9 between two passes turns a shake that is already running into a frontal
    // one; otherwise it has no effect. The strength is a tenth of the loss, held to 1..8: a loss
    // of 50 gives 5, and 100 gives 8. A weaker second hit keeps the higher strength but still
    // restarts the timer.
    if (drop > 9.0f && shakeTimer > 0.0f) {
        float s = clampFloat(drop * 0.1f, 1.0f, 8.0f);
        if (frontalShake) {
            if (s > frontalStrength) frontalStrength = s;
        } else {
            frontalStrength = s;
            frontalShake = 1;
        }
        // Twice the fade time makes n below start near 2, where a plain shake starts near 1.
        shakeTimer = 2.0f * collisionFadeTime;
    }
    if (shakeTimer > 0.0f) {
        shakeTimer -= dt;
        if (shakeTimer < 0.0f) shakeTimer = 0.0f;
        // A fade time set to 0 while a shake runs ends the shake instead of dividing by zero.
        float n = collisionFadeTime > 0.0f ? shakeTimer / collisionFadeTime : 0.0f;
        if (frontalShake) {
            kx = frontalShakeX * n * frontalStrength;
            ky = frontalShakeY * n * frontalStrength;
            // The jitter is multiplied by v further down, so dividing here makes a frontal shake's
            // size independent of speed. The test avoids dividing by zero for a standing target.
            if (v > 0.00001f) {
                kx /= v;
                ky /= v;
            }
        } else {
            kx = collisionShakeX * n;
            ky = collisionShakeY * n;
        }
    }
    // This comes after the shake timer has advanced, so a collision shake goes on fading while it
    // is hidden. Nitro shake is silenced too.
    if (noShakeTimer > 0.0f) {
        noShakeTimer -= dt;
        if (noShakeTimer < 0.0f) noShakeTimer = 0.0f;
        kx = ky = 0.0f;
    }
    look.x += kx * j1 * v;
    look.y += ky * j2 * v;

    const Vector3 worldUp(0.0f, 1.0f, 0.0f);
    Vector3 right = normalizeApprox(cross(worldUp, look));
    Vector3 up = normalizeApprox(cross(look, right));
    Matrix3 frame(right, up, look);
    Matrix3 targetRotation(r0, r1, r2);
    // The local frame first, then the target's rotation.
    Matrix3 rotation = targetRotation * frame;

    if (spring) {
        Vector4& offset = spring[SPRING_OFFSET];
        if (offset.x > 0.1f) offset.x = 0.1f;
        Vector3 turned = Matrix3::rotationY(camera::PI * 0.5f) * offset.getXYZ();
        p = p + rotation * turned;
    }
    if (transform) {
        transform->setPosition(Vector4(p, 0.0f));
        transform->setRotation(rotation);
    }

    float speedFov = 0.0f;
    float speedBlur = 0.0f;
    lookupCurve(speedCurve, nSpeedCurve, v, &speedFov, &speedBlur);
    speedFov *= camera::DEG_TO_RAD;
    float nitroFov = 1.0f;
    float nitroBlur = 1.0f;
    lookupCurve(nitroCurve, nNitroCurve, nitroLevel, &nitroFov, &nitroBlur);
    // Running average weighted by nitroSmoothing: with 1, a step from 1 to 2 gives 1.5, then 1.75;
    // with 0 the new value applies at once. It advances per pass, not per second.
    smoothedNitroFov = (nitroSmoothing * smoothedNitroFov + nitroFov) / (nitroSmoothing + 1.0f);
    smoothedNitroBlur = (nitroSmoothing * smoothedNitroBlur + nitroBlur) / (nitroSmoothing + 1.0f);
    // Radians times the nitro factor: 60 degrees and 1.2 give about 1.257. This replaces a value
    // stored by setFov, which therefore lasts only until the next pass that gets here.
    writeStructFov(smoothedNitroFov * speedFov);

    previousTargetPosition = t;
    previousSpeed = v;
    if (environment) environment->commitChanges();
    valid = 1;
    return true;
}

const float* cCameraAttached::getProjectionMatrix(float aspect, float fovArgument, float nearZ, float farZ)
{
    if (camera::allUnset(aspect, fovArgument, nearZ, farZ)) return projection;
    float own = getStructFov();
    usedFov = own != UNSET_FLOAT ? own : fovArgument;
    usedAspect = aspect;
    camera::buildPerspective(projection, usedFov, aspect, nearZ, farZ);
    return projection;
}

void cCameraAttached::setFov(float radians)
{
    writeStructFov(radians);
}

void cCameraAttached::setDisplacement(const Vector3* value)
{
    if (!KCHECK(MODULE_RENDER, "cCameraAttached::setDisplacement", value != NULL)) return;
    displacement = *value;
}

void cCameraAttached::setViewDirection(const Vector3* value)
{
    if (!KCHECK(MODULE_RENDER, "cCameraAttached::setViewDirection", value != NULL)) return;
    viewDirection = *value;
}

// Grows the array to index + 1 and zeroes the gap: index 3 on a one-point curve makes four points,
// with 1 and 2 zeroed. Their key is 0, so the gap must be filled before lookupCurve gives sensible
// values. If realloc fails, the old array and count remain in use.
bool cCameraAttached::setCurvePoint(tCurvePoint*& curve, uint16_t& count, uint8_t index, const tCurvePoint& point)
{
    if (index >= count) {
        uint16_t grownCount = uint16_t(index + 1);
        auto* grown = static_cast<tCurvePoint*>(std::realloc(curve, sizeof(tCurvePoint) * grownCount));
        if (!grown) {
            KLOG_ERR(MODULE_RENDER, "cCameraAttached::setCurvePoint", "No memory for %u curve points",
                     unsigned(grownCount));
            return false;
        }
        std::memset(grown + count, 0, sizeof(tCurvePoint) * (grownCount - count));
        curve = grown;
        count = grownCount;
    }
    curve[index] = point;
    return true;
}

void cCameraAttached::setSpeedCurvePoint(uint8_t index, float speed, float fovDegrees, float motionBlur)
{
    setCurvePoint(speedCurve, nSpeedCurve, index, {speed, fovDegrees, motionBlur});
}

void cCameraAttached::setNitroCurvePoint(uint8_t index, float nitro, float fovFactor, float motionBlur)
{
    setCurvePoint(nitroCurve, nNitroCurve, index, {nitro, fovFactor, motionBlur});
}

// The old registration goes first, while target still names the old object. Setting the same
// object again leaves one registration, and null just ends it.
void cCameraAttached::setTarget(IObject* object)
{
    if (ITransform* old = camera::transformOf(target)) old->unRegisterUpdatePointer(targetMatrix);
    target = object;
    if (ITransform* t = camera::transformOf(target)) t->registerUpdatePointer(targetMatrix, UPDATE_WORLD_MATRIX_FLOATS);
}

void cCameraAttached::setNitro(float level, float smoothing)
{
    nitroLevel = level;
    nitroSmoothing = smoothing;
}

void cCameraAttached::setShakeFactor(float x, float y)
{
    shakeFactorX = x;
    shakeFactorY = y;
}

void cCameraAttached::setCollisionShake(float fadeTime, float x, float y, float frontalX, float frontalY)
{
    collisionFadeTime = fadeTime;
    collisionShakeX = x;
    collisionShakeY = y;
    frontalShakeX = frontalX;
    frontalShakeY = frontalY;
}

// Reloading the configuration calls this again: an existing spring keeps its state.
void cCameraAttached::setSpringScale(float scale)
{
    springScale = scale;
    if (scale == 0.0f || spring) return;
    spring = static_cast<Vector4*>(std::aligned_alloc(16, sizeof(Vector4) * 3));
    if (!spring) {
        KLOG_ERR(MODULE_RENDER, "cCameraAttached::setSpringScale", "No memory for the spring");
        return;
    }
    for (int i = 0; i < 3; ++i) new (&spring[i]) Vector4(0.0f, 0.0f, 0.0f, 0.0f);
}

// A running frontal shake wins over a new plain one. Its flag stays set after the timer reaches 0
// and is cleared here.
void cCameraAttached::triggerCollisionShake()
{
    if (frontalShake && shakeTimer != 0.0f) return;
    frontalShake = 0;
    shakeTimer = collisionFadeTime;
}

// Ignored while the spring scale is nonzero, so a flag set earlier keeps its value until the scale
// is 0 again.
void cCameraAttached::setReverse(bool value)
{
    if (springScale != 0.0f) return;
    reverse = value ? 1 : 0;
}

// Each call advances the spring by a fixed 0.01 s, whatever time has passed, so it belongs once in
// each physics step.
void cCameraAttached::updateSpring(const Vector4* position, const Matrix3* rotation)
{
    if (!spring || !position || !rotation) return;
    Vector3 p = position->getXYZ();
    Vector3 d = p - previousSpringPosition;
    // A move of more than 20 units counts as a jump: only the position is recorded, so the spring
    // gets no kick from it.
    if (!(length(d) > SPRING_MAX_JUMP)) {
        Vector4& acceleration = spring[SPRING_ACCELERATION];
        Vector4& velocity = spring[SPRING_VELOCITY];
        Vector4& offset = spring[SPRING_OFFSET];
        Vector3 carVelocity = d * (1.0f / SPRING_STEP);
        Matrix4 toLocal = inverse(Matrix4::fromRotation(*rotation, Vector3(0.0f, 0.0f, 0.0f)));
        Vector4 local = (toLocal * Vector4(carVelocity, 0.0f)) * 40.0f;
        // The pull is -1000 times the offset, capped at springScale: an offset of 0.05 pulls with
        // 50, and a scale of 20 cuts that to 20 by the factor 0.4.
        Vector4 restoring = offset * (-1.0f / SPRING_STEP * 10.0f);
        restoring.w = 0.0f;
        float restoringLength = length(restoring.getXYZ());
        if (restoringLength > springScale && restoringLength > 0.0f)
            restoring = restoring * (springScale / restoringLength);
        velocity = velocity + restoring;
        velocity = velocity + Vector4(0.0f, 0.2f * local.y, 0.2f * local.z, 0.0f);
        Vector4 a = velocity * SPRING_STEP + acceleration;
        // Velocity and acceleration are cleared after each step, so the offset moves by velocity *
        // 0.0001. An uncapped pull thus removes a tenth of the offset per step, while a speed of
        // 50 units per second along local z adds 50 * 40 * 0.2 * 0.0001 = 0.04.
        offset = offset + a * SPRING_STEP;
        acceleration = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
        velocity = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    }
    previousSpringPosition = p;
}

cBase* createCameraAttached()
{
    return new (std::nothrow) cCameraAttached();
}
