/*
 * Drives two HUD objects that suggest speed: a streak object that gets a new random turn and scale
 * each step, and a border whose size follows nitro, pause and cut scene state. All state sits in
 * one native record held by the script environment: createEnvironment zeroes it, init loads its
 * settings, and step reads it together with the timer. The objects, camera speed, nitro level and
 * pause flags are put into the record from outside, and step only reads them. A null object
 * pointer switches that half of the effect off.
 */
#include "game/brevoldtrack/car/effects/brevoldtrackfakeposteffect.h"

#include <cmath>
#include <cstring>

#include "base/config/configloader.h"
#include "base/scene/spacepartitioncomponent.h"
#include "game/brevoldtrack/records/brevoldtrackeffectdata.h"
#include "implementation/base/iconfigresource.h"
#include "implementation/base/iobject.h"
#include "implementation/base/ispacepartitioncomponent.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/kerneltimer.h"

namespace {

constexpr const char* CLASS_NAME = "cBrevoldTrackFakePostEffect";
constexpr const char* CONFIG_FILE = "ini\\fakePostEffect.ini";
constexpr float DEG_TO_RAD = 0.017453292f;
constexpr float HALF_PI = 1.5707964f;

Matrix3 scaleMatrix(float x, float y, float z)
{
    return Matrix3(Vector3(x, 0.0f, 0.0f), Vector3(0.0f, y, 0.0f), Vector3(0.0f, 0.0f, z));
}

// clamp with NaN giving the minimum.
float clampMin(float value, float lo, float hi)
{
    if (!(value >= lo)) return lo;
    return value > hi ? hi : value;
}

} // namespace

// Returns a pointer into the object's own near data, so a write through it takes effect without a
// setter. The result is null for a null object, for one without the component or near data, and
// for one on the default record, so callers test it before writing.
float* brevoldTrackObjectIntensity(IObject* object)
{
    auto* partition = object ? dynamic_cast<ISpacePartitionComponent*>(object->getComponent(OBJECT_SPACE_PARTITION_COMPONENT))
                             : nullptr;
    cNearData* nearData = partition ? partition->getNearData() : nullptr;
    // Objects without a record of their own share the default one: a value
    // written there would dim every such object of the scene.
    return nearData && nearData != getDefaultNearData() ? &nearData->visibility : nullptr;
}

cBrevoldTrackFakePostEffect::cBrevoldTrackFakePostEffect() : cGameScript(CLASS_NAME, {}, {}) {}

IScriptEnvironment* cBrevoldTrackFakePostEffect::createEnvironment()
{
    const char* method = "cBrevoldTrackFakePostEffect::createEnvironment";
    auto* environment = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
    if (!KCHECK(MODULE_GAME, method, environment != NULL)) return nullptr;
    environment->addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, cBrevoldTrackFakePostEffectNativeStruct::STRUCT_NAME);
    // Zeroing makes both object pointers null, so a step that runs before they are filled in
    // touches nothing.
    if (auto* s = cBrevoldTrackFakePostEffectNativeStruct::of(environment))
        std::memset(static_cast<void*>(s), 0, sizeof(*s));
    return environment;
}

void cBrevoldTrackFakePostEffect::init(IScriptEnvironment* environment)
{
    tBrevoldTrackFakePostEffectRecord* s = cBrevoldTrackFakePostEffectNativeStruct::of(environment);
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackFakePostEffect::init", s != NULL)) return;
    if (auto* loader = kernelService<cConfigLoader>(ClassID::CONFIG_LOADER)) {
        s->configResource = loader->load(CONFIG_FILE);
        if (s->configResource) {
            // The base is set before load, so the resource knows which environment it works on
            // when the file is read.
            s->configResource->setBase(environment);
            s->configResource->load();
        }
    }
}

void cBrevoldTrackFakePostEffect::exit(IScriptEnvironment* environment)
{
    tBrevoldTrackFakePostEffectRecord* s = cBrevoldTrackFakePostEffectNativeStruct::of(environment);
    if (!s) return;
    releaseKernelObject(s->configResource);
    s->configResource = nullptr;
}

void cBrevoldTrackFakePostEffect::step(IScriptEnvironment* environment)
{
    tBrevoldTrackFakePostEffectRecord* s = cBrevoldTrackFakePostEffectNativeStruct::of(environment);
    if (!s) return;
    auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    // Without a timer dt is 0: the border stands still, while the streaks still jitter.
    const float dt = timer ? timer->getDeltaSeconds() : 0.0f;

    // All three numbers are drawn before the streak object is tested, so a step uses up the same
    // count of random numbers with or without streaks.
    const int32_t a = krvRand();
    const int32_t b = krvRand();
    const int32_t c = krvRand();
    if (IObject* streaks = s->airLineObject) {
        // The remainder less 1000 gives a whole number around zero, and 0.001 brings it to about
        // -1 to 1. With b = 2500 and airLineScaleX = 0.2 it is 500, so sx = 1 + 500 * 0.2 * 0.001
        // = 1.1.
        const float sx = 1.0f + float(b % 2000 - 1000) * s->airLineScaleX * 0.001f;
        const float sy = 1.0f + float(c % 2000 - 1000) * s->airLineScaleY * 0.001f;
        // The matrix is built afresh from a turn in whole degrees about Z and a fixed quarter turn
        // about X, then replaces the old one, so the jitter never adds up over steps.
        const Matrix3 rotation =
            scaleMatrix(sx, sy, 1.0f) * Matrix3::rotationZ(float(a % 360) * DEG_TO_RAD) * Matrix3::rotationX(-HALF_PI);
        if (ITransform* transform = streaks->getTransform()) transform->setRotation(rotation);
        // Equal speeds leave no range to scale by: the streaks stay off.
        const float range = s->airLineMaxSpeed - s->airLineMinSpeed;
        // Maps the camera speed to 0..1 between the two limits. With limits 50 and 150, a speed of
        // 100 gives 50 / 100 = 0.5; below 50 gives 0 and above 150 gives 1.
        const float strength = range > 0.0f ? clampMin(s->cameraSpeed - s->airLineMinSpeed, 0.0f, range) / range : 0.0f;
        if (float* intensity = brevoldTrackObjectIntensity(streaks)) *intensity = strength;
    }

    if (IObject* border = s->borderObject) {
        float closeX, closeY;
        // The cut scene wins over pause. Neither branch writes borderScaleX or borderScaleY, so
        // the nitro movement goes on from where it stopped.
        if (s->cutSceneRunning) {
            closeX = s->borderCutSceneScaleX;
            closeY = s->borderCutSceneScaleY;
        } else if (s->paused) {
            closeX = s->borderPauseScaleX;
            closeY = s->borderPauseScaleY;
        } else {
            // borderScaleChangeTime works as a rate per second, not a duration: at 0.5 with dt =
            // 0.02 the border closes by 0.01 a step while nitroLevel is not zero, and opens by the
            // same amount otherwise.
            const float change = s->borderScaleChangeTime * dt * (s->nitroLevel != 0.0f ? 1.0f : -1.0f);
            s->borderScaleX = clampMin(s->borderScaleX + change, s->borderMinScaleX, s->borderMaxScaleX);
            s->borderScaleY = clampMin(s->borderScaleY + change, s->borderMinScaleY, s->borderMaxScaleY);
            closeX = s->borderScaleX;
            closeY = s->borderScaleY;
        }
        // The close values are the part taken away from full size: 0 leaves the border as
        // modelled, 0.25 scales it to 0.75.
        if (ITransform* transform = border->getTransform())
            transform->setRotation(scaleMatrix(1.0f - closeX, 1.0f - closeY, 1.0f));
    }
}
