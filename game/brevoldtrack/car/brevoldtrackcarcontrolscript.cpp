/*
 * Turns a driver's keys, pad axes or AI commands into wheel torque, brake force, steering and
 * down-force for one car, then works out what its contacts do to score, cameras and tyre grip. The
 * car's state lives in a native record inside the script environment, while the script object
 * keeps what has to last between passes, such as smoothed pedals and the last gear, next to its
 * engine model and keymap. createEnvironment fills the record and binds the keys to its fields,
 * and step then runs one pass in a fixed order. In that pass input is smoothed, the engine is fed
 * and read back, contacts are scored, cameras and effects are told, and grip is settled after the
 * drive step. A set resetEngine flag makes the next pass reload the engine from the record and the
 * environment's parameters before it is used.
 */
#include "game/brevoldtrack/car/brevoldtrackcarcontrolscript.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/config/options.h"
#include "game/brevoldtrack/camera/brevoldtrackfollowcamera.h"
#include "game/brevoldtrack/car/brevoldtrackcarcontrolscriptinputcomponent.h"
#include "game/brevoldtrack/car/brevoldtrackcarengine.h"
#include "game/brevoldtrack/car/effects/brevoldtrackcareffectcontrolscript.h"
#include "game/brevoldtrack/hud/brevoldtrackhudscript.h"
#include "game/brevoldtrack/race/brevoldtrackloopscript.h"
#include "game/brevoldtrack/race/brevoldtrackscoringscript.h"
#include "game/brevoldtrack/records/brevoldtrackfields.h"
#include "game/brevoldtrack/records/brevoldtrackscoringdata.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "implementation/base/icomponent.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/physics/icarphysicscomponent.h"
#include "implementation/physics/iphysicscomponent.h"
#include "implementation/render/icamera.h"
#include "implementation/script/iscriptenvironment.h"
#include "physics/physx/ngeometryphysicscomponent.h"
#include "platform/math/vectormath.h"

namespace {

using tStruct = cBrevoldTrackCarControlScript::tStruct;
// Marks a value as absent. It is compared with ==, so it has to be stored exactly and never
// computed.
constexpr float NOT_SET = cBrevoldTrackCarControlScript::NOT_SET;

// A missing environment or parameter yields the fallback, so a car description that leaves out a
// value still loads.
float readFloat(IScriptEnvironment* environment, const char* name, float fallback)
{
    if (!environment || !environment->hasParameter(name)) return fallback;
    return environment->fieldOr(name, fallback);
}

// The integer twin of readFloat. resetConfiguration passes -1 as the fallback so that a missing
// type matches no case there.
int32_t readInt(IScriptEnvironment* environment, const char* name, int32_t fallback)
{
    if (!environment || !environment->hasParameter(name)) return fallback;
    return environment->fieldOr(name, fallback);
}

// A float count of the record as the 8-bit count it stands for; NaN and
// values beyond any integer count as 0.
uint8_t countOf(float value)
{
    // The range test has to come before the cast, because converting a float that does not fit the
    // integer type is undefined.
    if (!std::isfinite(value) || std::fabs(value) >= 2.0e9f) return 0;
    // The fraction is cut and the low eight bits are kept: 6.9 gives 6, 258 gives 2 and -1 gives
    // 255. The callers therefore cap the result at their own maximum.
    return uint8_t(int64_t(value) & 0xFF);
}

// Pairs an input code with a pointer to a member, not with an address, so one constant table
// serves every car record. The address is formed when createEnvironment binds the keys.
struct tKeyBinding {
    uint16_t code;
    float tStruct::*member;
};
// Keyboard, joystick and pad codes of the default keymap and the fields they write.
const tKeyBinding keyBindings[] = {
    {200, &tStruct::keyAccelerate},   {208, &tStruct::keyBreak},         {203, &tStruct::keyLeft},
    {205, &tStruct::keyRight},        {19, &tStruct::keyReset},          {30, &tStruct::keyHandbrake},
    {31, &tStruct::keyNitroControl},  {45, &tStruct::keyLookBehind},     {46, &tStruct::keyChangeCamera},
    {33, &tStruct::keyHorn},          {32, &tStruct::keySpeedMatch},     {301, &tStruct::joyAccelerate},
    {305, &tStruct::joyBrake},        {300, &tStruct::joySteering},      {468, &tStruct::joyPS3Accelerate},
    {469, &tStruct::joyPS3Brake},     {472, &tStruct::joyPS3Steering},   {464, &tStruct::joyPS3Nitro},
    {465, &tStruct::keyChangeCamera},
};
// Kept out of the table above because it is bound on one condition, that debug binds are enabled.
constexpr uint16_t AI_CONTROL_KEY = 60;

// Points taken from the car that is shoved and given to the one that shoves. movingScore receives
// the amount as an integer, so a fraction would be lost there.
constexpr float BULDOZER_SCORE = 500.0f;
// Contact force, in thousands, from which a wall hit shakes the cameras.
constexpr float WALL_SHAKE_FORCE = 0.3f;
// In seconds; scoreContacts counts towards it in steps of 0.01.
constexpr float BULDOZER_MEMORY = 1.0f;
// scoreContacts walks buldozerCars and buldozerTimes by this count, so both arrays of the record
// need at least this many entries.
constexpr int32_t NUM_BULDOZER_SLOTS = 5;

// May return null, and callers test for it: a car can drive without a scoring environment.
tBrevoldTrackScoringRecord* scoringOf(const tStruct* car)
{
    return car ? cBrevoldTrackScoringScript::getRecord(car->scoringEnvironment) : nullptr;
}

// A null contact entry comes out as no physics component, so the contact loops need just one test.
IComponent* physicsOf(IObject* object)
{
    return object ? object->getComponent(OBJECT_PHYSICS_COMPONENT) : nullptr;
}

// A level geometry that does not move: a wall, a kerb, a barrier.
bool isStaticGeometry(IComponent* physics)
{
    // The class id weeds out other components before the cast. A component that fails the cast
    // counts as not static, so it shakes no camera and costs no grip.
    if (!physics || physics->classId != ClassID::PHYSICS_GEOMETRY_COMPONENT) return false;
    auto* geometry = dynamic_cast<cNGeometryPysicsComponent*>(physics);
    return geometry && !geometry->isDynamic();
}

// How far past its drift threshold a wheel slides, 0 to 1.
// Below this speed (m/s) a car scores no drift.
constexpr float MIN_DRIFT_SPEED = 1.0f;

float driftShare(float slipAngle, float threshold, float asymptote)
{
    const float top = 2.0f * asymptote;
    // Written as a negated comparison so that NaN ends here too. It also keeps the division below
    // from a zero or negative range.
    if (!(top > threshold)) return 0.0f;
    return (clampFloat(std::fabs(slipAngle), threshold, top) - threshold) / (top - threshold);
}

// A perk sets one or two fields of the scoring record to fixed values; a null second member means
// there is just one. The values replace what the field held, they are not added to it.
struct tPerk {
    const char* text;
    float tBrevoldTrackScoringRecord::*first;
    float firstValue;
    float tBrevoldTrackScoringRecord::*second;
    float secondValue;
};
// The bonus perks of a car configuration, matched by their exact text (the
// misspelt ones are the texts the car files use).
const tPerk perks[] = {
    {"+10%ObjectScore", &tBrevoldTrackScoringRecord::itemBonus, 0.1f, nullptr, 0.0f},
    {"+30%ObjectScore", &tBrevoldTrackScoringRecord::itemBonus, 0.3f, nullptr, 0.0f},
    {"+50%ObjectScore", &tBrevoldTrackScoringRecord::itemBonus, 0.5f, nullptr, 0.0f},
    {"+100%ObjectScore", &tBrevoldTrackScoringRecord::itemBonus, 1.0f, nullptr, 0.0f},
    {"+10%DriftScore", &tBrevoldTrackScoringRecord::driftBonus, 0.1f, nullptr, 0.0f},
    {"+30%DrfitScore", &tBrevoldTrackScoringRecord::driftBonus, 0.3f, nullptr, 0.0f},
    {"+50%DriftScore", &tBrevoldTrackScoringRecord::driftBonus, 0.5f, nullptr, 0.0f},
    {"+100%DriftScore", &tBrevoldTrackScoringRecord::driftBonus, 1.0f, nullptr, 0.0f},
    {"+10%DraftScore", &tBrevoldTrackScoringRecord::draftBonus, 0.1f, nullptr, 0.0f},
    {"+30%DrafScore", &tBrevoldTrackScoringRecord::draftBonus, 0.3f, nullptr, 0.0f},
    {"+50%DraftScore", &tBrevoldTrackScoringRecord::draftBonus, 0.5f, nullptr, 0.0f},
    {"+100%DraftScore", &tBrevoldTrackScoringRecord::draftBonus, 1.0f, nullptr, 0.0f},
    {"+10%SpeedScore", &tBrevoldTrackScoringRecord::speedBonus, 0.1f, nullptr, 0.0f},
    {"+30%SpeedScore", &tBrevoldTrackScoringRecord::speedBonus, 0.3f, nullptr, 0.0f},
    {"+50%SpeedScore", &tBrevoldTrackScoringRecord::speedBonus, 0.5f, nullptr, 0.0f},
    {"+100%SpeedScore", &tBrevoldTrackScoringRecord::speedBonus, 1.0f, nullptr, 0.0f},
    {"+150%ObjectScore-50%DriftScore", &tBrevoldTrackScoringRecord::itemBonus, 1.25f,
     &tBrevoldTrackScoringRecord::driftBonus, -0.5f},
    {"+150%DraftScore-50%DriftScore", &tBrevoldTrackScoringRecord::draftBonus, 1.5f,
     &tBrevoldTrackScoringRecord::driftBonus, -0.5f},
    {"RunoutScore25%Slower", &tBrevoldTrackScoringRecord::runOutScroreDecreaseModifier, 0.25f, nullptr, 0.0f},
    {"RunoutScore50%Slower", &tBrevoldTrackScoringRecord::runOutScroreDecreaseModifier, 0.5f, nullptr, 0.0f},
    {"Knockout+50%LapScore", &tBrevoldTrackScoringRecord::knockoutLapScoreModifier, 0.5f, nullptr, 0.0f},
    {"Knockout+100%LapScore", &tBrevoldTrackScoringRecord::knockoutLapScoreModifier, 1.0f, nullptr, 0.0f},
    {"NitroScore25%Slower", &tBrevoldTrackScoringRecord::nitroUseBonus, 0.75f, nullptr, 0.0f},
    {"NitroScore50%Slower", &tBrevoldTrackScoringRecord::nitroUseBonus, 0.5f, nullptr, 0.0f},
    {"25%MoreTimeBonus", &tBrevoldTrackScoringRecord::timeBonus, 0.25f, nullptr, 0.0f},
    {"50%MoreTimeBonus", &tBrevoldTrackScoringRecord::timeBonus, 0.5f, nullptr, 0.0f},
};

// Without an options service the debug binds count as off.
bool debugBindsEnabled()
{
    auto* options = kernelService<cOptions>(ClassID::OPTIONS);
    return options && options->getDebugBindsEnabled();
}

} // namespace

cBrevoldTrackCarControlScript::cBrevoldTrackCarControlScript()
    : keymap(new cBrevoldTrackCarControlScriptInputComponent()), engine(new cBrevoldTrackCarEngine())
{
}

// Both objects come from the constructor and belong to this script.
cBrevoldTrackCarControlScript::~cBrevoldTrackCarControlScript()
{
    delete keymap;
    delete engine;
}

// This script names no blockers, so a request for one is logged as an error and answered with the
// unsupported code, whatever the index.
int32_t cBrevoldTrackCarControlScript::getBlocker(uint32_t index)
{
    KLOG_ERR(MODULE_GAME, "cBrevoldTrackCarControlScript::getBlocker", "ASSERT nBlocker >= index (%u)", index);
    return SCRIPT_DEPENDENCY_UNSUPPORTED;
}

// Same rule as getBlocker: there are no dependents to name.
int32_t cBrevoldTrackCarControlScript::getDependent(uint32_t index)
{
    KLOG_ERR(MODULE_GAME, "cBrevoldTrackCarControlScript::getDependent", "ASSERT nDependent >= index (%u)", index);
    return SCRIPT_DEPENDENCY_UNSUPPORTED;
}

// Returns null if the environment cannot be made. If just the record is missing, the environment
// is returned without it; init, step and exit each test for that case and do nothing.
IScriptEnvironment* cBrevoldTrackCarControlScript::createEnvironment()
{
    static const char* method = "cBrevoldTrackCarControlScript::createEnvironment";
    auto* environment = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
    if (!KCHECK(MODULE_GAME, method, environment != NULL)) return nullptr;
    // The parameter has to be added before the record can be looked up on the next line.
    environment->addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, cBrevoldTrackCarControlScriptNativeStruct::STRUCT_NAME);
    tStruct* car = cBrevoldTrackCarControlScriptNativeStruct::of(environment);
    if (!KCHECK(MODULE_GAME, method, car != NULL)) return environment;
    // Clears the whole record at once, which makes its pointers null and its counts 0. The
    // defaults that are not zero must be set after this, or they would be wiped.
    std::memset(static_cast<void*>(car), 0, sizeof(*car));
    car->newDriveModifier = NOT_SET;
    car->maxNumAiModifiers = 5;
    car->aiControl = 0;
    car->resetCar = 1;
    car->environmentLoaded = 1;
    car->tireFunctionUpdate = 1;
    car->haveControl = 1;
    // The neutral setting: at exactly 1 driveControl uses aeroCoeff as it stands, with no blending
    // towards aeroCoeff_0 or aeroCoeff_1.
    car->drivemodifier = 1.0f;
    car->visible = 1;
    // The floor that driveControl puts under the engine's nitro outside reverse.
    car->nitroLevelMin = 0.2f;
    car->analogSteerSense = 1.0f;
    // The keymap writes into the record: the environment must not grow
    // parameters after this, or the targets would move.
    for (const tKeyBinding& binding : keyBindings) keymap->bindKeymapTarget(binding.code, &(car->*binding.member));
    if (debugBindsEnabled()) keymap->bindKeymapTarget(AI_CONTROL_KEY, &car->keyAiControl);
    return environment;
}

// exit works on the record and frees the arrays it points to, so it has to run before this call.
void cBrevoldTrackCarControlScript::destroyEnvironment(IScriptEnvironment* environment)
{
    if (!environment) return;
    // The keymap must not keep writing into a record that is gone.
    if (keymap) keymap->clearTargets();
    releaseKernelObject(environment);
}

void cBrevoldTrackCarControlScript::init(IScriptEnvironment* environment)
{
    tStruct* car = cBrevoldTrackCarControlScriptNativeStruct::of(environment);
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackCarControlScript::init", car != NULL)) return;
    // Taken from the two pad flags at init. step does not repeat this, so a flag changed later is
    // not picked up there.
    engine->analogThrottle = (car->joyControl != 0 || car->ps3JoyControl != 0) ? 1 : 0;
    // No distance is remembered until the speed match key is held; driveControl reads this marker
    // as the first pass of a press.
    car->keyPressedDrafingDistance = NOT_SET;
}

// Frees what the record points to and sets each pointer to null, so that a second call finds
// nothing left to free. The cameras listed in attachedCameras are not deleted, only the array that
// lists them.
void cBrevoldTrackCarControlScript::exit(IScriptEnvironment* environment)
{
    tStruct* car = cBrevoldTrackCarControlScriptNativeStruct::of(environment);
    if (!car) return;
    delete[] car->nitroFlameObjects;
    car->nitroFlameObjects = nullptr;
    delete[] car->attachedCameras;
    car->attachedCameras = nullptr;
    car->nAttachedCamera = 0;
    // The perk texts are the car file's heap copies.
    for (char** text : {&car->configuration1, &car->configuration2, &car->configuration3, &car->configuration4,
                        &car->configuration5}) {
        delete[] *text;
        *text = nullptr;
    }
    // The contact list belongs to the physics car, which grows it with realloc.
    std::free(car->contactObjects);
    // The pointer and both counts are cleared together, so that no count is left standing for a
    // freed list.
    car->contactObjects = nullptr;
    car->nContactObjets = 0;
    car->nAllocatedContactObjects = 0;
}

// The timers advance by 0.01 per call, so one pass stands for a hundredth of a second. Called at
// another rate, the ramps, fades and memories below would run faster or slower.
void cBrevoldTrackCarControlScript::step(IScriptEnvironment* environment)
{
    tStruct* car = cBrevoldTrackCarControlScriptNativeStruct::of(environment);
    if (!car) return;
    // Saved first because driveControl overwrites lastGear at its end, and the effects need both
    // gears to notice a shift.
    const uint8_t previousGear = lastGear;
    filterInput(car);
    driveControl(environment, car);
    scoreContacts(car);
    updateFollowCameras(car);
    // Comes after driveControl so that the effects receive the engine state and the pedals of this
    // pass.
    cBrevoldTrackCarEffectControlScript::publish(car->effectScriptEnvironment, car, *engine, smoothedBrake, smoothedSteer,
                                                 previousGear);
    if (car->scoringEnvironment) publishScoringInputs(car);
    // Has to follow driveControl, which sets the rear lateral dividers for the handbrake; this
    // call tests them and may replace them.
    updateTyreGrip(car);
    if (car->scoringEnvironment) {
        updateLeech(car);
        updateDraftingLines(car);
    }
    if (loopScript)
        loopScript->updateCarNameLabels(static_cast<cBrevoldTrackLoopScriptStruct*>(car->loopScriptData), car);
}

// Turns keys that are either up or down into ramps. The gas goes from 0 to 1 in 50 passes and back
// in 25, and so does the brake. The results stay in the smoothed members, where driveControl may
// replace them with AI or pad values.
void cBrevoldTrackCarControlScript::filterInput(tStruct* car)
{
    const float v = car->velocity;
    float limit = car->maxSteerAngle;
    // Below 20 m/s a player may steer further, by a factor of 20 / v and at most 2. At 16 m/s the
    // limit is 1.25 times maxSteerAngle, and from 10 m/s down it is double. Standstill has its own
    // branch to avoid dividing by 0.
    if (v < 20.0f && car->aiControl == 0)
        limit = v == 0.0f ? car->maxSteerAngle * 2.0f
                          : clampFloat(car->maxSteerAngle / (v * 0.05f), 0.0f, car->maxSteerAngle * 2.0f);

    // Gear 0 is reverse. This is the gear chosen in the previous pass, since updateGear runs
    // later, in driveControl.
    car->reverse = engine->gear == 0 ? 1 : 0;
    // In reverse the two keys trade places: the brake key drives the car backwards and the
    // accelerate key slows it.
    const float accelerate = car->reverse ? car->keyBreak : car->keyAccelerate;
    const float brake = car->reverse ? car->keyAccelerate : car->keyBreak;

    // Nitro counts as a pressed pedal, so the gas ramps up even with the key released.
    if (accelerate != 0.0f || car->nitroLevel != 0.0f)
        smoothedGas = std::fmin(smoothedGas + 0.02f, 1.0f);
    else
        smoothedGas = std::fmax(smoothedGas - 0.04f, 0.0f);
    if (brake != 0.0f)
        smoothedBrake = std::fmin(smoothedBrake + 0.02f, 1.0f);
    else
        smoothedBrake = std::fmax(smoothedBrake - 0.04f, 0.0f);
    // The handbrake cuts the gas at once. Its steps are larger than the whole range, so it is
    // fully on or fully off after a single pass.
    if (car->keyHandbrake != 0.0f) {
        smoothedGas = 0.0f;
        smoothedHandbrake = std::fmin(smoothedHandbrake + 1.02f, 1.0f);
    } else {
        smoothedHandbrake = std::fmax(smoothedHandbrake - 1.04f, 0.0f);
    }

    // Left is negative, and it wins if both keys are held. The limit is applied on every pass with
    // a key held, so when it shrinks with rising speed the wheels are pulled back to it straight
    // away.
    const float stepSize = car->steerSense * 0.01f;
    if (car->keyLeft != 0.0f) {
        smoothedSteer = std::fmax(smoothedSteer - stepSize, -limit);
    } else if (car->keyRight != 0.0f) {
        smoothedSteer = std::fmin(smoothedSteer + stepSize, limit);
    } else {
        // What is left after the last step back is rounding, not steering: it ends at exactly 0.
        const float back = car->steerSense * 0.02f;
        // With steerSense 1 the step back is 0.02, twice the step out. A steer of 0.05 goes to
        // 0.03, then 0.01, and then to 0 because 0.01 is within the rest.
        const float rest = back * 1.0001f;
        if (smoothedSteer > 0.0f)
            smoothedSteer = smoothedSteer > rest ? smoothedSteer - back : 0.0f;
        else if (smoothedSteer < 0.0f)
            smoothedSteer = smoothedSteer < -rest ? smoothedSteer + back : 0.0f;
    }
}

// Picks the source of the pedals and steering, runs the engine on them and writes torque, brake,
// steer and down-force to the record. Later sources override earlier ones: smoothed keys first,
// then AI or pad, then speed matching.
void cBrevoldTrackCarControlScript::driveControl(IScriptEnvironment* environment, tStruct* car)
{
    cBrevoldTrackCarEngine& e = *engine;
    const float v = car->velocity;
    // The engine gets a bounded modifier, while the aero blend further down works with the
    // unbounded one.
    e.driveModifier = clampFloat(car->drivemodifier, 0.4f, 1.6f);
    // Wheel order is front left, front right, rear left, rear right; the torques and contact
    // arrays below rely on the same order.
    e.wheelSpeed[0] = car->wheelFrontLeftRotationSpeed;
    e.wheelSpeed[1] = car->wheelFrontRightRotationSpeed;
    e.wheelSpeed[2] = car->wheelRearLeftRotationSpeed;
    e.wheelSpeed[3] = car->wheelRearRightRotationSpeed;
    // Done before the engine is updated, so the new curve and ratios already apply in this pass.
    if (car->resetEngine) resetConfiguration(environment, car);

    // The AI's values replace the ramps directly. Its steerAngle is a share of maxSteerAngle, not
    // an angle. The handbrake is not replaced and still follows its key.
    if (car->aiDrive == 1) {
        smoothedGas = car->gasPedal;
        smoothedBrake = car->brakePedal;
        smoothedSteer = car->steerAngle * car->maxSteerAngle;
    }

    // Blends the drag on both sides of the neutral modifier: 0 gives aeroCoeff_0, 1 gives
    // aeroCoeff and 2 gives aeroCoeff_1. With aeroCoeff 2 and aeroCoeff_1 4, a modifier of 1.5
    // gives 3.
    float aero = car->aeroCoeff;
    if (car->drivemodifier > 1.0f)
        aero = (car->aeroCoeff_1 - car->aeroCoeff) * (car->drivemodifier - 1.0f) + car->aeroCoeff;
    else if (car->drivemodifier < 1.0f)
        aero = (car->aeroCoeff - car->aeroCoeff_0) * car->drivemodifier + car->aeroCoeff_0;

    if (car->aiDrive == 0) {
        if (car->joyControl == 1) {
            // The axis runs from 0 to 1 with its centre at 0.5, so 0.75 steers half of
            // maxSteerAngle. An axis not marked as analog leaves the value smoothed from the keys
            // in place.
            if (car->joyAnalogSteering)
                smoothedSteer = clampFloat((car->joySteering - 0.5f) * 2.0f, -1.0f, 1.0f) * car->maxSteerAngle;
            float gas = car->reverse ? car->joyBrake : car->joyAccelerate;
            const float brake = car->reverse ? car->joyAccelerate : car->joyBrake;
            // Nitro sets a lower bound for the gas, so it also pushes the car when the pedal is
            // released.
            if (car->nitroLevel != 0.0f && car->nitroLevel > gas) gas = car->nitroLevel;
            if (car->joyAnalogAccelerate) smoothedGas = gas;
            if (car->joyAnalogBrake) smoothedBrake = brake;
        } else if (car->ps3JoyControl == 1) {
            smoothedSteer = car->joyPS3Steering;
            float gas = car->reverse ? car->joyPS3Brake : car->joyPS3Accelerate;
            const float brake = car->reverse ? car->joyPS3Accelerate : car->joyPS3Brake;
            if (car->nitroLevel != 0.0f && car->nitroLevel > gas) gas = car->nitroLevel;
            smoothedGas = gas;
            smoothedBrake = brake;
        }
    }

    float b = car->brakeForce * smoothedBrake;
    const float h = car->handbrakeForce * smoothedHandbrake;

    // For an AI car startElectric chooses the launch revs: 0 gives none, 2 gives startRpm, and
    // other values toss a coin in every pass while the car has control.
    if (car->aiControl == 1 && car->haveControl == 1) {
        if (car->startElectric == 0)
            e.launchRpm = 0.0f;
        else if (car->startElectric == 2)
            e.launchRpm = car->startRpm;
        else
            e.launchRpm = krvRand() % 2 ? car->startRpm : 0.0f;
    }
    e.setNoControl(car->haveControl == 0);

    if (car->scoringEnvironment) {
        if (car->keySpeedMatch != 0.0f && car->canUseSpeedMatch != 0) {
            // Speed matching aims at a gap of 8.3; g is negative when the car is closer than that.
            const float g = car->draftDistance - 8.3f;
            // Brakes when too close, but just while the gap is not opening: the distance kept from
            // the last pass must be no smaller than the present one. On the first pass of a press
            // nothing is kept yet, so braking starts at once.
            if (g < 0.0f &&
                (car->keyPressedDrafingDistance == NOT_SET || car->keyPressedDrafingDistance >= car->draftingDistance)) {
                smoothedGas = 0.0f;
                // The brake reaches its full value 1.4 inside the target. At a draftDistance of
                // 7.6 g is -0.7, c is 0.5 and the brake is 1 - 0.5^1.2, about 0.56.
                const float c = clampFloat(g * -0.71428573f, 0.0f, 1.0f);
                smoothedBrake = 1.0f - std::pow(1.0f - c, 1.2f);
                car->keyPressedDrafingDistance = car->draftingDistance;
            } else if (g > 0.0f) {
                smoothedGas = 1.0f;
                smoothedBrake = 0.0f;
                car->keyPressedDrafingDistance = car->draftingDistance;
            } else {
                // Either the gap is exactly right or it is already growing, so the driver's own
                // pedals stand.
                car->keyPressedDrafingDistance = car->draftingDistance;
            }
        } else {
            // Forgets the distance on release, so that the next press does not compare with an old
            // one.
            car->keyPressedDrafingDistance = NOT_SET;
        }
    }

    // In reverse nitro may go down to 0. Otherwise it is held at nitroLevelMin or above, and a NaN
    // level falls back to that minimum: with the default of 0.2, a level of 0 gives 0.2.
    if (car->reverse)
        e.nitro = clampFloat(car->nitroLevel, 0.0f, 1.0f);
    else
        e.nitro = std::isnan(car->nitroLevel) ? car->nitroLevelMin
                                               : std::fmin(std::fmax(car->nitroLevel, car->nitroLevelMin), 1.0f);

    // Off the gas the launch revs bleed away by 10 per pass, so 3000 would need 300 passes.
    if (smoothedGas == 0.0f) e.launchRpm = std::fmax(e.launchRpm - 10.0f, 0.0f);
    e.throttle = smoothedGas;
    e.throttleInput = smoothedGas;
    e.brake = smoothedBrake;

    // Throttle, brake, nitro and wheel speeds must be in the engine before these calls, and the
    // wheel torques are read after the last of them.
    e.updateGear();
    e.updateWheelRpm();
    e.updateRpm();
    e.updateClutch();
    e.calcEngineTorque();
    e.calcWheelTorques();

    // A local copy, so that the cuts below do not alter the engine's own torques.
    float torques[4] = {e.wheelTorque[0], e.wheelTorque[1], e.wheelTorque[2], e.wheelTorque[3]};
    if (e.noControl)
        for (float& t : torques) t = 0.0f;
    // In the pass that enters reverse, filterInput still read the pedals under the old gear, so
    // the key that now drives backwards counted as the brake. Its force is dropped to let the car
    // move off; the handbrake still holds.
    if (e.gear == 0 && lastGear != 0) b = 0.0f;
    // Above speedSteerCoeff the steering shrinks in inverse proportion to speed: with a
    // coefficient of 30, it is halved at 60. The member itself is changed, so the key ramp of the
    // next pass starts from the reduced angle.
    if (car->aiDrive == 0 && v > car->speedSteerCoeff && v != 0.0f) smoothedSteer = smoothedSteer * car->speedSteerCoeff / v;
    // A speed cap; 0 means there is none. Above it the torque is cut, but no brake is applied.
    if (car->autoUserTestMaxVelocity != 0.0f && v > car->autoUserTestMaxVelocity)
        for (float& t : torques) t = 0.0f;
    car->wheelFrontLeftTorque = torques[0];
    car->wheelFrontRightTorque = torques[1];
    car->wheelRearLeftTorque = torques[2];
    car->wheelRearRightTorque = torques[3];

    if (car->keyHandbrake != 0.0f) {
        // The divider grows with speed and levels off at 38 m/s. At 20 m/s it is 1.5 times
        // handBrakeSpeedCoeff, and from 38 on 1.95 times.
        const float divider = (1.0f + clampFloat(v * 0.025f, 0.001f, 0.95f)) * car->handBrakeSpeedCoeff;
        car->lateralStiffnessDividerRearLeft = divider;
        car->lateralStiffnessDividerRearRight = divider;
    } else {
        // After the handbrake is released, a rear wheel keeps its divider until its slip angle
        // falls below rearWheelIsSlip. Each wheel recovers by itself, so the slide does not end
        // with a jerk.
        if (car->rearWheelIsSlip > std::fabs(car->lateralSlipAngleRearLeft)) car->lateralStiffnessDividerRearLeft = 1.0f;
        if (car->rearWheelIsSlip > std::fabs(car->lateralSlipAngleRearRight))
            car->lateralStiffnessDividerRearRight = 1.0f;
    }

    // The front share of the foot brake, applied per wheel: with 0.6 and a force of 1000 each
    // front wheel gets 600 and each rear wheel 400. The handbrake is added at the rear wheels
    // alone.
    const float w = car->wheelDistribution;
    car->wheelFrontLeftBrakeForce = w * b;
    car->wheelFrontRightBrakeForce = w * b;
    car->wheelRearLeftBrakeForce = e.rearSplitRight * h + (1.0f - w) * b;
    car->wheelRearRightBrakeForce = e.rearSplitLeft * h + (1.0f - w) * b;
    // Overrides the split above: a car without control is held by the full brake force on all four
    // wheels, whatever the pedals say.
    if (car->haveControl == 0) {
        car->wheelFrontLeftBrakeForce = car->brakeForce;
        car->wheelFrontRightBrakeForce = car->brakeForce;
        car->wheelRearLeftBrakeForce = car->brakeForce;
        car->wheelRearRightBrakeForce = car->brakeForce;
    }
    car->wheelFrontLeftSteer = smoothedSteer;
    car->wheelFrontRightSteer = smoothedSteer;

    // Down-force grows with speed and is shared out by the least loaded wheel on the ground.
    const float forces[4] = {car->wheelContactForceFrontLeft, car->wheelContactForceFrontRight,
                             car->wheelContactForceRearLeft, car->wheelContactForceRearRight};
    const int32_t contacts[4] = {car->wheelHaveContactFrontLeft, car->wheelHaveContactFrontRight,
                                 car->wheelHaveContactRearLeft, car->wheelHaveContactRearRight};
    bool anyContact = false, allContact = true;
    float smallest = 0.0f;
    for (int i = 0; i < 4; ++i) {
        if (!contacts[i]) {
            allContact = false;
            continue;
        }
        // The first wheel on the ground seeds the minimum; otherwise the initial 0 would always
        // win.
        smallest = anyContact ? std::fmin(smallest, forces[i]) : forces[i];
        anyContact = true;
    }
    // The load is scaled by 1/1500 and kept between 0.07 and 1, which also keeps the division
    // below away from 0. A smallest load of 750 gives 0.5 and so doubles the down-force; with no
    // wheel on the ground the lower bound is used.
    const float m = anyContact ? clampFloat(smallest * 0.00066666666f, 0.07f, 1.0f) : 0.07f;
    float y = -v * aero / m;
    // One wheel in the air is enough to multiply the force by ten, pressing the car back onto the
    // track.
    if (!allContact) y *= 10.0f;
    car->additionalForceAddToChasis[0] = 0.0f;
    car->additionalForceAddToChasis[1] = y;
    car->additionalForceAddToChasis[2] = 0.0f;

    // Limits the AI pedal to half after the finish. The pedal was read further up, so the limit
    // shows from the next pass.
    if (car->finished != 0 && car->gasPedal > 0.5f) car->gasPedal = 0.5f;
    // Kept for the next pass, where step and the test for entering reverse compare it with the new
    // gear.
    lastGear = e.gear;
}

// Rebuilds the engine from the record's plain fields and from numbered environment parameters.
// Counts beyond what the record holds are logged and cut, so the car still drives with the entries
// that fit.
void cBrevoldTrackCarControlScript::resetConfiguration(IScriptEnvironment* environment, tStruct* car)
{
    static const char* method = "cBrevoldTrackCarControlScript::resetConfiguration";
    cBrevoldTrackCarEngine& e = *engine;
    // Points and ratios are appended below, so without emptying both lists first a second reset
    // would add them again.
    e.emptyTorqueCurve();
    e.emptyGearRatios();

    int32_t nModifier = car->nAiDriveModifier;
    if (nModifier > MAX_AI_DRIVE_MODIFIERS) {
        KLOG_ERR(MODULE_GAME, method, "%d AI drive modifiers, the car record holds %d", int(nModifier),
                 int(MAX_AI_DRIVE_MODIFIERS));
        nModifier = MAX_AI_DRIVE_MODIFIERS;
    }
    char name[48];
    for (int32_t i = 0; i < nModifier; ++i) {
        std::snprintf(name, sizeof(name), "aiModifier_%d_type", int(i));
        const int32_t type = readInt(environment, name, -1);
        std::snprintf(name, sizeof(name), "aiModifier_%d_0_value", int(i));
        const float first = readFloat(environment, name, 0.0f);
        std::snprintf(name, sizeof(name), "aiModifier_%d_1_value", int(i));
        const float second = readFloat(environment, name, 0.0f);
        // The two values are the low and high ends of a range. Types 0 and 3 go to the engine, 1
        // and 2 to the record, where driveControl blends the aero pair. A missing value reads as 0
        // and an unknown type is ignored.
        switch (type) {
        case 0: e.maxTorqueLow = first, e.maxTorqueHigh = second; break;
        case 1: car->brakeForce_0 = first, car->brakeForce_1 = second; break;
        case 2: car->aeroCoeff_0 = first, car->aeroCoeff_1 = second; break;
        case 3: e.differentialLockLow = first, e.differentialLockHigh = second; break;
        default: break;
        }
    }

    e.wheelRadius = car->wheelRadius;
    e.maxTorque = car->maxTorque;
    e.maxRpm = car->maxRpm;
    e.minRpm = car->minRpm;
    e.idleRpm = car->idleRpm;
    e.shiftTime = car->shiftTime;
    e.differentialLock = car->differentialLock;
    e.wheelRpmMod = car->wheelRpmMod;
    e.gearRatioModifier = car->gearRatioModifier;
    e.differentialRatio = car->differentialRatio;
    e.upShiftRpm = car->upShiftRpm;
    e.downShiftRpm = car->downShiftRpm;
    e.startRpm = car->startRpm;
    e.startRpmLimit = car->startRpmLimit;
    e.nitroGearRatioModifier = car->nitroGearRatioModifier;
    e.nitroTorqueModifier = car->nitroTorqueModifier;
    e.startRpmTorqueMultiplier = car->startRpmTorqueMultiplier;
    // Compared exactly: a value other than 0, 1 or 2 leaves the engine's drive as it was.
    if (car->drive == 0.0f)
        e.drive = 0;
    else if (car->drive == 1.0f)
        e.drive = 1;
    else if (car->drive == 2.0f)
        e.drive = 2;

    uint8_t nPoints = countOf(car->nTorquePoints);
    if (nPoints > MAX_TORQUE_POINTS) {
        KLOG_ERR(MODULE_GAME, method, "%u torque points, the car record holds %u", unsigned(nPoints),
                 unsigned(MAX_TORQUE_POINTS));
        nPoints = MAX_TORQUE_POINTS;
    }
    for (uint8_t i = 0; i < nPoints; ++i) {
        // Index 3 reads torquePoint3X and torquePoint3Y; a missing coordinate counts as 0.
        std::snprintf(name, sizeof(name), "torquePoint%uX", unsigned(i));
        const float x = readFloat(environment, name, 0.0f);
        std::snprintf(name, sizeof(name), "torquePoint%uY", unsigned(i));
        e.addTorquePoint(x, readFloat(environment, name, 0.0f));
    }
    uint8_t nGears = countOf(car->nGears);
    if (nGears > MAX_GEARS) {
        KLOG_ERR(MODULE_GAME, method, "%u gears, the car record holds %u", unsigned(nGears), unsigned(MAX_GEARS));
        nGears = MAX_GEARS;
    }
    for (uint8_t i = 0; i < nGears; ++i) {
        std::snprintf(name, sizeof(name), "gear%u", unsigned(i));
        // Ratios go in by index, so gear0 becomes the ratio of gear 0, which this script treats as
        // reverse. The car then stands in gear 1.
        e.addGearRatio(readFloat(environment, name, 0.0f));
        e.gear = 1;
    }
    if (nGears == 0) KLOG_WRN(MODULE_GAME, method, "The car has no gears; it does not drive");
    // Cleared at the end so that one request causes one reload; driveControl would otherwise
    // rebuild the engine in every pass.
    car->resetEngine = 0;
    // Passes the request on to the effects, but just where the parameter exists, as not every
    // environment need have it.
    if (car->effectScriptEnvironment && car->effectScriptEnvironment->hasParameter("resetEngine"))
        car->effectScriptEnvironment->writeField("resetEngine", int32_t(1), method);
}

// Applies the perk chosen by configurationID. An id outside 1 to 4 or a null text changes nothing.
// Firestarter adds to the score on every call, so this should run once per start; the other perks
// set fixed values and can be repeated.
void cBrevoldTrackCarControlScript::applyConfiguration(tStruct* car)
{
    if (!car) return;
    const char* text = nullptr;
    switch (car->configurationID) {
    case 1: text = car->configuration1; break;
    case 2: text = car->configuration2; break;
    case 3: text = car->configuration3; break;
    case 4: text = car->configuration4; break;
    default: return;
    }
    if (!text) return;
    // The flag perks need no scoring record; the bonus perks are written there.
    tBrevoldTrackScoringRecord* scoring = scoringOf(car);
    if (std::strcmp(text, "Buldozer") == 0) {
        car->buldozer = true;
    } else if (std::strcmp(text, "Leech") == 0) {
        car->leech = true;
    } else if (std::strcmp(text, "Glasscar") == 0) {
        // The price of this bonus is paid in scoreContacts, where touching a wall wipes out the
        // score.
        if (scoring) scoring->speedBonus = 2.0f;
        car->glasscar = true;
    } else if (std::strcmp(text, "Firestarter") == 0) {
        if (scoring) scoring->score += 1500.0f;
    } else if (scoring) {
        // The first exact match ends the search, and a text that is not in the table leaves the
        // record untouched.
        for (const tPerk& perk : perks) {
            if (std::strcmp(text, perk.text) != 0) continue;
            scoring->*perk.first = perk.firstValue;
            if (perk.second) scoring->*perk.second = perk.secondValue;
            break;
        }
    }
}

// Ages the memory of shoved cars, then goes through the contacts by kind: a loose object gets a
// collision group, a wall costs a glasscar its score, and another car pays a bulldozer.
void cBrevoldTrackCarControlScript::scoreContacts(tStruct* car)
{
    // A bulldozed car is remembered for a second, so one shove pays once.
    for (int32_t i = 0; i < NUM_BULDOZER_SLOTS;) {
        if (!car->buldozerCars[i]) {
            ++i;
            continue;
        }
        car->buldozerTimes[i] += 0.01f;
        if (car->buldozerTimes[i] <= BULDOZER_MEMORY) {
            ++i;
            continue;
        }
        // Closes the gap and leaves i where it is, so the entry that moves in is aged as well.
        // Keeping the used slots at the front matters: the search below stops at the first empty
        // slot and would miss a car stored behind one.
        for (int32_t j = i; j + 1 < NUM_BULDOZER_SLOTS; ++j) {
            car->buldozerCars[j] = car->buldozerCars[j + 1];
            car->buldozerTimes[j] = car->buldozerTimes[j + 1];
        }
        car->buldozerCars[NUM_BULDOZER_SLOTS - 1] = nullptr;
        car->buldozerTimes[NUM_BULDOZER_SLOTS - 1] = 0.0f;
    }
    const int32_t nContact = cBrevoldTrackCarControlScriptNativeStruct::heldContactCount(car);
    auto** contacts = static_cast<IObject**>(car->contactObjects);
    tBrevoldTrackScoringRecord* scoring = scoringOf(car);
    for (int32_t c = 0; c < nContact; ++c) {
        IComponent* physics = physicsOf(contacts[c]);
        if (!physics) continue;
        if (physics->classId == ClassID::PHYSICS_GEOMETRY_COMPONENT) {
            auto* geometry = dynamic_cast<cNGeometryPysicsComponent*>(physics);
            if (!geometry) continue;
            if (geometry->isDynamic()) {
                // A loose object the car touched collides in its group from now on.
                uint32_t bits[4] = {~0u, ~0u, ~0u, ~0u};
                // Only an object whose four words are still all ones gets the car's mask. After
                // that its words differ, so later passes leave it alone, as they do an object that
                // came with a mask of its own.
                geometry->getGroupsMask(bits[0], bits[1], bits[2], bits[3]);
                if (bits[0] == ~0u && bits[1] == ~0u && bits[2] == ~0u && bits[3] == ~0u)
                    geometry->setGroupsMask(car->collisionGroupMask, 0, 0, 0);
            } else if (car->glasscar && scoring) {
                // movingScore takes the loss as a negative number, so it has to be computed before
                // the score is cleared.
                scoring->movingScore = -int32_t(int16_t(brevoldfields::toInt(scoring->score)));
                scoring->score = 0.0f;
            }
            continue;
        }
        if (physics->classId != ClassID::PHYSICS_CAR_COMPONENT || !car->buldozer) continue;
        auto* hitCar = dynamic_cast<ICarPhysicsComponent*>(physics);
        if (!hitCar) continue;
        // Finds the slot that already holds this car or the first free one. A car still remembered
        // pays nothing and its timer is not restarted; if all slots are taken by others, the shove
        // is not counted.
        int32_t slot = -1;
        for (int32_t i = 0; i < NUM_BULDOZER_SLOTS; ++i)
            if (!car->buldozerCars[i] || car->buldozerCars[i] == hitCar) {
                slot = i;
                break;
            }
        if (slot < 0 || car->buldozerCars[slot] == hitCar) continue;
        car->buldozerCars[slot] = hitCar;
        car->buldozerTimes[slot] = 0.0f;
        auto* race = static_cast<cBrevoldTrackLoopScriptStruct*>(car->loopScriptData);
        // The contact gives just a physics component, so the race's car records are searched for
        // its owner. Without race data the shoved car loses nothing, yet the bulldozer is still
        // paid below.
        for (int32_t k = 0; race && k < 5; ++k) {
            auto* other = static_cast<tStruct*>(race->carControlScriptNativeStructs[k]);
            if (!other || other->car != hitCar) continue;
            if (tBrevoldTrackScoringRecord* hit = scoringOf(other)) {
                hit->score -= BULDOZER_SCORE;
                hit->movingScore -= int32_t(BULDOZER_SCORE);
            }
            break;
        }
        if (scoring) {
            scoring->score += BULDOZER_SCORE;
            scoring->movingScore += int32_t(BULDOZER_SCORE);
        }
    }
}

// Hands the scoring script two shares from 0 to 1, one for speed and one for drift.
void cBrevoldTrackCarControlScript::publishScoringInputs(tStruct* car)
{
    tBrevoldTrackScoringRecord* scoring = scoringOf(car);
    if (!scoring) return;
    // The factor 3.6 turns m/s into km/h: 50 m/s with a maxSpeed of 240 gives 180 / 240 = 0.75. A
    // maxSpeed of 0 or less gives 0 and avoids the division.
    const float speed = car->maxSpeed > 0.0f ? car->velocity * 3.6f / car->maxSpeed : 0.0f;
    scoring->scoringSpeed = std::isnan(speed) ? 0.0f : clampFloat(speed, 0.0f, 1.0f);
    // Front and rear axles have their own thresholds, and each wheel adds a quarter: both rear
    // wheels in full slide with gripping front wheels give 0.5.
    const float front = car->frontWheelIsDrift, rear = car->rearWheelIsDrift;
    // A car that barely moves does not drift: its wheels' slip angles are
    // those of a velocity near zero, any direction at all.
    scoring->scoringDrift = car->velocity < MIN_DRIFT_SPEED ? 0.0f :
        0.25f * (driftShare(car->lateralSlipAngleFrontLeft, front, car->lateralAsymptoteSlipFront) +
                 driftShare(car->lateralSlipAngleFrontRight, front, car->lateralAsymptoteSlipFront) +
                 driftShare(car->lateralSlipAngleRearLeft, rear, car->lateralAsymptoteSlipRear) +
                 driftShare(car->lateralSlipAngleRearRight, rear, car->lateralAsymptoteSlipRear));
    scoring->finished = car->finished;
}

void cBrevoldTrackCarControlScript::updateLeech(tStruct* car)
{
    // A leech takes the drafted car's score as it earns its own drafting points.
    if (!car->leech || !car->draftingCar) return;
    tBrevoldTrackScoringRecord* own = scoringOf(car);
    tBrevoldTrackScoringRecord* drafted = scoringOf(car->draftingCar);
    if (!own) return;
    // The points gained since the last pass: with 120 now and 100 already settled, 20 are taken. A
    // total that has dropped gives a negative d, and then nothing is taken.
    const float d = own->tmpDraftScore - own->tmpMinusDraftScore;
    own->tmpMinusDraftScore = own->tmpDraftScore;
    if (d > 0.0f && drafted) {
        // Just the loss is booked here; the leech's own score is not changed by this method.
        drafted->score -= d;
        drafted->movingScore -= int32_t(int16_t(brevoldfields::toInt(d)));
    }
}

namespace {

// The list ends with a null entry, as the loop in updateDraftingLines also expects. A missing list
// counts as 0 lines.
uint32_t lineCount(const cBrevoldTrackCarControlScriptNativeStruct::tStruct* car)
{
    uint32_t n = 0;
    while (car->drafingLines && car->drafingLines[n]) ++n;
    return n;
}

} // namespace

// Puts the line so that its pivot vertex lands exactly on position, which makes it turn and
// stretch about that point. The columns of turn carry the scale as well as the rotation.
void cBrevoldTrackCarControlScript::placeDraftingLine(IObject* line, const Vector3& pivot, const Vector3& position,
                                                      const Matrix3& turn)
{
    ITransform* transform = line ? line->getTransform() : nullptr;
    if (!transform) return;
    // A model vertex v lands at position + turn * (pivot - v).
    const Vector3 offset = position + turn * pivot;
    // The negated columns supply the minus sign of v in the formula above; the pivot part is
    // already in the offset.
    transform->setRotation(Matrix3(turn.col[0] * -1.0f, turn.col[1] * -1.0f, turn.col[2] * -1.0f));
    transform->setPosition(Vector4(offset.x, offset.y, offset.z, 0.0f));
}

// Stretches the lines along the draft, makes them flicker and scrolls their texture. The lines,
// pivots and uv arrays run in parallel, so if one of them is missing nothing is drawn.
void cBrevoldTrackCarControlScript::updateDraftingLines(tStruct* car)
{
    if (!car->drafingLines || !car->draftingLinePivots || !car->draftingLineUvDatas) return;
    const float active = std::isnan(car->draftingActive) ? 0.0f : clampFloat(car->draftingActive, 0.0f, 1.0f);
    // Rises fast and then levels off: half-active drafting already gives 1 - 0.5^4 = 0.9375.
    const float f = 1.0f - std::pow(1.0f - active, 4.0f);
    // Grows with speed up to 6, which is reached at 120 m/s. Multiplied by f it drives both the
    // thickness of the lines and the speed of their texture.
    const float s = std::isnan(car->velocity) ? 0.0f : clampFloat(car->velocity * 0.05f, 0.0f, 6.0f);
    const float k = s * f;
    // The lines tilt outwards a little on either side of the car.
    const float tilt = 0.5f * std::acos(0.999f);
    bool shown = false;
    for (uint32_t l = 0; car->drafingLines[l]; ++l) {
        IObject* line = car->drafingLines[l];
        const float* pivot = car->draftingLinePivots + l * 3;
        // Draws a new factor from 0.6 to just under 1 for each line in each pass, which is the
        // flicker. With k 0.5 the result lies between 0.3 and 0.5; with a large k it stays at 1.
        // It scales the line's thickness, not its colour.
        float alpha = (float(krvRand() % 400) * 0.001f + 0.6f) * k;
        alpha = std::isnan(alpha) ? 0.0f : clampFloat(alpha, 0.0f, 1.0f);
        float colourAlpha = car->draftingActive;
        const char* name = line->getObjectName();
        if (name && std::strstr(name, "_gray")) {
            alpha *= 0.6f;
            colourAlpha *= 0.7f;
        }
        Vector3 position(pivot[0], pivot[1], pivot[2]);
        // Shakes the position by less than 0.01 on each axis. The pivot handed over below stays
        // unshaken, so the whole line moves.
        for (int a = 0; a < 3; ++a) position[a] += float(krvRand() % 200) * 0.01f * 0.005f;
        // The half turn cancels, for x and z, the negation that placeDraftingLine puts into the
        // rotation. The tilt is about 0.022 rad, or 1.3 degrees, with its sign taken from the side
        // the pivot lies on.
        const float yaw = float(M_PI) + (pivot[2] > 0.0f ? tilt : pivot[2] < 0.0f ? -tilt : 0.0f);
        const Matrix3 turn = Matrix3::rotationY(yaw);
        // Reaches a tenth beyond the drafting distance; the small constant keeps the scale from
        // becoming 0 when the distance is 0.
        const float length = car->draftingDistance * 1.1f + 0.001f;
        placeDraftingLine(line, Vector3(pivot[0], pivot[1], pivot[2]), position,
                          Matrix3(turn.col[0] * length, turn.col[1] * alpha, turn.col[2] * alpha));
        if (auto* render = dynamic_cast<IRenderComponent*>(line->getComponent(OBJECT_RENDER_COMPONENT)))
            render->setColor(1.0f, 1.0f, 1.0f, colourAlpha);
        // The offset adds up over the passes, so the texture streams faster with speed and stands
        // still when drafting is off.
        if (cUvData* uv = car->draftingLineUvDatas[l]) uv->offset[0] -= k * 0.02f;
        shown = shown || alpha > 0.0f;
    }
    // Told once for the car, when its lines first show.
    if (shown && !draftingLinesShown) {
        draftingLinesShown = true;
        KLOG_MSG(MODULE_GAME, "cBrevoldTrackCarControlScript::updateDraftingLines",
                 "Drafting lines shown: %u lines, %.1f m long", unsigned(lineCount(car)),
                 double(car->draftingDistance * 1.1f));
    }
}

void cBrevoldTrackCarControlScript::updateFollowCameras(tStruct* car)
{
    // A hard hit on a wall shakes the chase cameras, once per pass.
    const int32_t nHeld = cBrevoldTrackCarControlScriptNativeStruct::heldContactCount(car);
    // A contact needs both an object and a force, so the smaller count rules. The record has force
    // fields for the first four contacts, hence the second bound in the loop.
    const int32_t nContact = nHeld < car->nContactPosition ? nHeld : car->nContactPosition;
    const float* forces[4] = {car->contact0Force, car->contact1Force, car->contact2Force, car->contact3Force};
    auto** contacts = static_cast<IObject**>(car->contactObjects);
    for (int32_t c = 0; c < nContact && c < 4; ++c) {
        const float* f = forces[c];
        // The length of the force vector in thousands: (400, 300, 0) has length 500, gives 0.5 and
        // passes the threshold of 0.3.
        if (std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]) * 0.001f < WALL_SHAKE_FORCE) continue;
        if (!isStaticGeometry(physicsOf(contacts[c]))) continue;
        // An online car shakes no cameras, but its first hard wall hit still ends the search.
        if (!car->onlineCar) {
            for (cBrevoldTrackFollowCamera* camera : car->followCameras)
                if (camera) camera->startCollisionShake();
            for (uint32_t i = 0; car->attachedCameras && i < car->nAttachedCamera; ++i)
                if (ICameraAttached* camera = car->attachedCameras[i]) camera->triggerCollisionShake();
        }
        break;
    }

    Vector4 position(car->worldPosition[0], car->worldPosition[1], car->worldPosition[2], 1.0f);
    Vector4 rows[3];
    for (int r = 0; r < 3; ++r)
        rows[r] = Vector4(car->worldRotation[r * 3], car->worldRotation[r * 3 + 1], car->worldRotation[r * 3 + 2], 0.0f);
    // Unused camera slots are null. Nitro, looking behind and reverse gear are passed along
    // because the view depends on more than the car's pose.
    for (cBrevoldTrackFollowCamera* camera : car->followCameras)
        if (camera) camera->update(position, rows, car->nitroLevel, car->keyLookBehind != 0.0f, engine->gear == 0);
}

// Sets the grip dividers in layers, each overriding the one before: neutral values, then wall hit
// or low speed, then a sliding rear wheel, then the AI rule. The rear lateral dividers are not
// reset here, because driveControl's handbrake values must survive.
void cBrevoldTrackCarControlScript::updateTyreGrip(tStruct* car)
{
    car->lateralStiffnessDividerFrontLeft = 1.0f;
    car->lateralStiffnessDividerFrontRight = 1.0f;
    car->longitudalStiffnessDividerFrontLeft = 1.0f;
    car->longitudalStiffnessDividerFrontRight = 1.0f;
    car->longitudalStiffnessDividerRearLeft = 1.0f;
    car->longitudalStiffnessDividerRearRight = 1.0f;

    const float v = car->velocity;
    // The relative change of speed since the last pass, scaled so that 5 percent or more counts as
    // a full hit of 1. Going from 30 to 29 gives about 0.69. At standstill it is 0, which avoids
    // the division.
    const float impact = v == 0.0f ? 0.0f : clampFloat(std::fabs((v - car->prevVelocity) / v) * 10.0f, 0.0f, 0.5f) * 2.0f;
    car->prevVelocity = v;
    // A player's car loses grip for a moment after a hard wall hit.
    if (car->aiControl == 0) {
        const int32_t nContact = cBrevoldTrackCarControlScriptNativeStruct::heldContactCount(car);
        auto** contacts = static_cast<IObject**>(car->contactObjects);
        for (int32_t c = 0; c < nContact; ++c)
            if (isStaticGeometry(physicsOf(contacts[c])))
                car->contactStiffnessFadeTime = std::fmax(car->contactStiffnessFadeTime, impact);
    }

    if (car->contactStiffnessFadeTime != 0.0f) {
        // The divider is 0.25 while the fade time is 0.5 or more, 0.5 at 0.25, and back to 1 from
        // 0.125 down. A full hit starts at 1 and runs out after about 100 passes.
        const float divider = 1.0f / clampFloat(car->contactStiffnessFadeTime * 8.0f, 1.0f, 4.0f);
        car->lateralStiffnessDividerFrontLeft = divider;
        car->lateralStiffnessDividerFrontRight = divider;
        car->lateralStiffnessDividerRearLeft = divider;
        car->lateralStiffnessDividerRearRight = divider;
        car->contactStiffnessFadeTime = std::fmax(car->contactStiffnessFadeTime - 0.01f, 0.0f);
    } else {
        // Below 22 m/s, or 39.6 for an AI car, the front divider rises with speed from 0.1 to 1; a
        // player's car at 11 m/s gets 0.6.
        const float limit = 22.0f * (car->aiControl ? 1.8f : 1.0f);
        if (v < limit) {
            const float divider = clampFloat(v / limit, 0.0f, 0.9f) + 0.1f;
            car->lateralStiffnessDividerFrontLeft = divider;
            car->lateralStiffnessDividerFrontRight = divider;
        }
    }
    if (car->lateralStiffnessDividerRearLeft == 0.0f && std::fabs(car->lateralSlipAngleRearLeft) > car->lateralAsymptoteSlipRear) {
        car->lateralStiffnessDividerFrontLeft = car->lateralStiffnessDividerFront;
        car->lateralStiffnessDividerFrontRight = car->lateralStiffnessDividerFront;
    }
    if (car->lateralStiffnessDividerRearRight == 0.0f &&
        std::fabs(car->lateralSlipAngleRearRight) > car->lateralAsymptoteSlipRear) {
        car->lateralStiffnessDividerFrontLeft = car->lateralStiffnessDividerFront;
        car->lateralStiffnessDividerFrontRight = car->lateralStiffnessDividerFront;
    }
    if (car->aiControl) {
        // An AI car's dividers depend on its drive modifier alone and replace all the values
        // above, handbrake and wall hits included. A modifier of 1 gives k 0.3, used as it is in a
        // death corner and raised to 0.6 elsewhere.
        const float k = clampFloat(2.0f - car->drivemodifier, 0.0f, 2.0f) * 0.25f + 0.05f;
        const float divider = car->inDeathCorner ? k : clampFloat(k + 0.3f, 0.6f, 1.0f);
        car->lateralStiffnessDividerFrontLeft = divider;
        car->lateralStiffnessDividerFrontRight = divider;
        car->lateralStiffnessDividerRearLeft = divider;
        car->lateralStiffnessDividerRearRight = divider;
    }
}

cBrevoldTrackCarControlScriptResource::cBrevoldTrackCarControlScriptResource()
    : script(new cBrevoldTrackCarControlScript())
{
}

// The script belongs to this resource, and its keymap and engine go with it. Environments should
// be destroyed earlier, since destroyEnvironment still needs the keymap.
cBrevoldTrackCarControlScriptResource::~cBrevoldTrackCarControlScriptResource()
{
    delete script;
}
