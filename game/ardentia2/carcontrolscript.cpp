/*
 * Turns six keys and the measured wheel speeds into torque, braking, steering and stiffness for
 * each wheel, and switches skid marks and smoke when a wheel pair turns unevenly.
 * createEnvironment declares the parameters and binds the key fields, init fills in starting
 * values, and step then reads and rewrites the same environment. The three share nothing but
 * parameter names, so a name has to be spelled alike in all of them. Within step, later blocks
 * override earlier ones, and the skid test comes last because it compares the finished stiffness
 * values.
 */
#include "game/ardentia2/carcontrolscript.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/keycodes.h"
#include "implementation/kernel/log.h"
#include "implementation/script/iscriptenvironment.h"
#include "platform/math/vectormath.h"

namespace {

struct tKeyParameter {
    const char* name;
    uint16_t code;
};
// Used both to declare the key parameters and to bind them, so a new key also needs its code in
// carKeys and a read in step.
const tKeyParameter keyParameters[6] = {
    {"keyTurnLeft", KEY_LEFTARROW},
    {"keyTurnRight", KEY_RIGHTARROW},
    {"keyAccelerate", KEY_UPARROW},
    {"keyBrake", KEY_DOWNARROW},
    {"keyReset", KEY_R},
    {"keyHandbrake", KEY_X},
};

// Per-wheel parameter names: the digit is the wheel.
void wheelName(char* out, size_t size, const char* pattern, int wheel) { std::snprintf(out, size, pattern, wheel); }

// Returns a reference into the environment, so callers can read or assign through it. A missing
// parameter yields a shared scratch value reset to 0 on each miss: reads give 0 and writes are
// lost without an error, which is how a misspelled name shows itself.
float& floatAt(IScriptEnvironment* env, const char* name)
{
    static float scratch = 0.0f;
    auto* value = env->hasParameter(name) ? env->fieldAddress<float>(name) : nullptr;
    return value ? *value : (scratch = 0.0f);
}

int32_t& intAt(IScriptEnvironment* env, const char* name)
{
    static int32_t scratch = 0;
    auto* value = env->hasParameter(name) ? env->fieldAddress<int32_t>(name) : nullptr;
    return value ? *value : (scratch = 0);
}

// The 40-byte buffer bounds the finished name; the longest one used, wheel0LongitudalStiffness,
// takes 25 characters plus the terminator.
float& wheelFloat(IScriptEnvironment* env, const char* pattern, int wheel)
{
    char name[40];
    wheelName(name, sizeof(name), pattern, wheel);
    return floatAt(env, name);
}

// Gives the address stored in the parameter, not the address of the parameter, and null while no
// switch is attached.
void* wheelPointer(IScriptEnvironment* env, const char* pattern, int wheel)
{
    char name[40];
    wheelName(name, sizeof(name), pattern, wheel);
    return env->getPointer(name);
}

Vector3 vectorAt(IScriptEnvironment* env, const char* name)
{
    Vector3 v;
    float f[3];
    if (env->hasParameter(name) && env->readField(name, &f)) v = Vector3(f[0], f[1], f[2]);
    return v;
}

// The parameter stores a pointer to a float kept elsewhere; an unattached lamp is skipped.
void setLamp(IScriptEnvironment* env, const char* name, float value)
{
    if (auto* lamp = static_cast<float*>(env->getPointer(name))) *lamp = value;
}

float lamp(IScriptEnvironment* env, const char* name)
{
    const auto* value = static_cast<const float*>(env->getPointer(name));
    return value ? *value : 0.0f;
}

} // namespace

// ---- keymap ----

namespace {
// Binding goes by key code, so the order here need not match keyParameters.
const uint16_t carKeys[cArdentia2CarControlScriptInputComponent::KEYMAP_SIZE] = {
    KEY_UPARROW, KEY_DOWNARROW, KEY_LEFTARROW, KEY_RIGHTARROW, KEY_R, KEY_X};
} // namespace

cArdentia2CarControlScriptInputComponent::cArdentia2CarControlScriptInputComponent()
    : cKeyTargetInputComponent("cArdentia2CarControlScriptInputComponent", carKeys, KEYMAP_SIZE)
{
}

// ---- script ----

cArdentia2CarControlScript::cArdentia2CarControlScript()
    : cGameScript("cArdentia2CarControlScript", {}, {}), keys(new cArdentia2CarControlScriptInputComponent())
{
}

cArdentia2CarControlScript::~cArdentia2CarControlScript() { delete keys; }

// Returns null when no environment can be made. The script has a single keys object, so each call
// binds it anew, to the environment just created.
IScriptEnvironment* cArdentia2CarControlScript::createEnvironment()
{
    auto* env = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
    if (!env) return nullptr;
    char name[40];
    auto perWheel = [&](int32_t type, const char* pattern) {
        for (int w = 0; w < 4; ++w) {
            wheelName(name, sizeof(name), pattern, w);
            env->addParameter(type, name);
        }
    };
    // Declares these four wheel by wheel (wheel0Damper, wheel0Spring and so on), whereas perWheel
    // declares one parameter for all four wheels before the next.
    for (int w = 0; w < 4; ++w)
        for (const char* pattern : {"wheel%dDamper", "wheel%dSpring", "wheel%dSuspensionTravel", "wheel%dTargetValue"}) {
            wheelName(name, sizeof(name), pattern, w);
            env->addParameter(SCRIPT_PARAMETER_FLOAT, name);
        }
    perWheel(SCRIPT_PARAMETER_INT32, "wheel%dflags");
    for (const tKeyParameter& key : keyParameters) env->addParameter(SCRIPT_PARAMETER_FLOAT, key.name);
    env->addParameter(SCRIPT_PARAMETER_INT32, "carReset");
    for (const char* pattern : {"wheel%dTorque", "wheel%dBrakeTorque", "wheel%dSteerAngle", "wheel%dLateralImpulse",
                                "wheel%dLongitudalImpulse", "wheel%dLateralStiffness", "wheel%dLongitudalStiffness",
                                "wheel%dAxleSpeed"})
        perWheel(SCRIPT_PARAMETER_FLOAT, pattern);
    env->addParameter(SCRIPT_PARAMETER_FLOAT, "carSpeed");
    env->addParameter(SCRIPT_PARAMETER_INT32, "brakeLightsOn");
    env->addParameter(SCRIPT_PARAMETER_INT32, "reverseLightsOn");
    perWheel(SCRIPT_PARAMETER_POINTER_2, "wheel%dGeneratePolygon");
    perWheel(SCRIPT_PARAMETER_POINTER_2, "wheel%dGenerateParticle");
    for (const char* lampName : {"feklampa_bal", "feklampa_jobb", "tolatolampa_bal", "tolatolampa_jobb"})
        env->addParameter(SCRIPT_PARAMETER_POINTER_2, lampName);
    env->addParameter(SCRIPT_PARAMETER_VECTOR3, "velocity");
    env->addParameter(SCRIPT_PARAMETER_VECTOR3, "orientation");

    // step takes null to mean nothing is attached, so the pointers have to start out null.
    for (const char* pattern : {"wheel%dGeneratePolygon", "wheel%dGenerateParticle"})
        for (int w = 0; w < 4; ++w) {
            wheelName(name, sizeof(name), pattern, w);
            env->setPointer(name, nullptr);
        }
    for (const char* lampName : {"feklampa_bal", "feklampa_jobb", "tolatolampa_bal", "tolatolampa_jobb"})
        env->setPointer(lampName, nullptr);
    // Every parameter is in place, so the key addresses stay valid from here on.
    if (keys) {
        // Zero means released to step, so no key counts as held before the first input.
        for (const tKeyParameter& key : keyParameters) {
            floatAt(env, key.name) = 0.0f;
            keys->bind(key.code, env->hasParameter(key.name) ? env->fieldAddress<float>(key.name) : nullptr);
        }
    }
    return env;
}

void cArdentia2CarControlScript::init(IScriptEnvironment* env)
{
    if (!env) return;
    for (int w = 0; w < 4; ++w) {
        wheelFloat(env, "wheel%dSpring", w) = 80000.0f;
        wheelFloat(env, "wheel%dDamper", w) = 5.0f;
        wheelFloat(env, "wheel%dSuspensionTravel", w) = 0.2f;
        wheelFloat(env, "wheel%dTargetValue", w) = 0.0f;
        char name[40];
        wheelName(name, sizeof(name), "wheel%dflags", w);
        intAt(env, name) = 0;
        for (const char* pattern : {"wheel%dTorque", "wheel%dBrakeTorque", "wheel%dSteerAngle", "wheel%dLateralImpulse",
                                    "wheel%dLongitudalImpulse"})
            wheelFloat(env, pattern, w) = 0.0f;
        // Both stiffness values last only until the first step, which recomputes them for all four
        // wheels.
        wheelFloat(env, "wheel%dLateralStiffness", w) = 10000.0f;
        wheelFloat(env, "wheel%dLongitudalStiffness", w) = 10000.0f;
    }
    intAt(env, "carReset") = 0;
}

void cArdentia2CarControlScript::step(IScriptEnvironment* env)
{
    if (!env) return;
    const bool left = floatAt(env, "keyTurnLeft") != 0.0f;
    const bool right = floatAt(env, "keyTurnRight") != 0.0f;
    const bool accelerate = floatAt(env, "keyAccelerate") != 0.0f;
    const bool brake = floatAt(env, "keyBrake") != 0.0f;
    const bool reset = floatAt(env, "keyReset") != 0.0f;
    const bool handbrake = floatAt(env, "keyHandbrake") != 0.0f;
    // Cleared on every step, so torque and steering end as soon as their key is released.
    for (int w = 0; w < 4; ++w)
        for (const char* pattern : {"wheel%dTorque", "wheel%dBrakeTorque", "wheel%dSteerAngle"})
            wheelFloat(env, pattern, w) = 0.0f;

    // How fast each wheel turns against its pair's mean.
    float axle[4], ratio[4];
    for (int w = 0; w < 4; ++w) axle[w] = std::fabs(wheelFloat(env, "wheel%dAxleSpeed", w));
    // The 0.001 keeps the division below defined when both wheels stand still; each ratio is then
    // 0 and gets clamped to 0.2.
    const float rear = (axle[0] + axle[2]) / 2.0f + 0.001f;
    const float front = (axle[1] + axle[3]) / 2.0f + 0.001f;
    // Axle speeds of 30 and 10 have a mean of 20, giving ratios of about 1.5 and 0.5.
    for (int w = 0; w < 4; ++w) ratio[w] = std::clamp(axle[w] / ((w % 2 == 0) ? rear : front), 0.2f, 1.8f);

    // Drive torque falls as speed rises: wave is 1 at carSpeed 0, about 0.5 at 9 and almost 0 at
    // 18, so drive goes from 400 through about 100 to almost 0.
    const float wave = (std::cos(floatAt(env, "carSpeed") * 3.14f * 0.055555556f) + 1.0f) / 2.0f;
    const float drive = 400.0f * wave * wave;
    if (accelerate) {
        wheelFloat(env, "wheel%dTorque", 0) = drive * ratio[0];
        wheelFloat(env, "wheel%dTorque", 2) = drive * ratio[2];
    }
    // Positive only when the car moves along its orientation; at rest the product is 0 and these
    // lamps keep their value.
    if (dot(vectorAt(env, "orientation"), vectorAt(env, "velocity")) > 0.0f) {
        setLamp(env, "tolatolampa_bal", 0.0f);
        setLamp(env, "tolatolampa_jobb", 0.0f);
    }
    // Comes after the accelerate block, so with both keys held the brake's fixed -800 wins,
    // without scaling by ratio.
    if (brake) {
        wheelFloat(env, "wheel%dTorque", 0) = -800.0f;
        wheelFloat(env, "wheel%dTorque", 2) = -800.0f;
        if (lamp(env, "tolatolampa_bal") != 0.0f || lamp(env, "tolatolampa_jobb") != 0.0f) {
            setLamp(env, "feklampa_bal", 0.0f);
            setLamp(env, "feklampa_jobb", 0.0f);
        }
    } else {
        setLamp(env, "feklampa_bal", 0.0f);
        setLamp(env, "feklampa_jobb", 0.0f);
    }
    // Left wins when both steering keys are held.
    if (left) {
        wheelFloat(env, "wheel%dSteerAngle", 1) = -0.45f;
        wheelFloat(env, "wheel%dSteerAngle", 3) = -0.45f;
    } else if (right) {
        wheelFloat(env, "wheel%dSteerAngle", 1) = 0.45f;
        wheelFloat(env, "wheel%dSteerAngle", 3) = 0.45f;
    }
    int32_t& carReset = intAt(env, "carReset");
    // A press raises carReset from 0 to 1 once. If other code changes it to another nonzero value,
    // that value stays while the key is held, and only releasing the key rearms it.
    if (!reset) carReset = 0;
    else if (carReset == 0) carReset = 1;

    // Lasts for wheels 1 and 3 only; the rear loop below scales the value by ratio for wheels 0
    // and 2.
    for (int w = 0; w < 4; ++w) wheelFloat(env, "wheel%dLongitudalStiffness", w) = 20000.0f;
    for (int w : {1, 3}) wheelFloat(env, "wheel%dLateralStiffness", w) = ratio[w] * 70500.0f;
    for (int w : {0, 2}) {
        wheelFloat(env, "wheel%dLateralStiffness", w) = ratio[w] * 10078.0f;
        wheelFloat(env, "wheel%dLongitudalStiffness", w) = 20000.0f * ratio[w];
    }
    if (handbrake) {
        // Drops the torque set by both the accelerate and brake blocks, so this has to follow
        // them.
        for (int w = 0; w < 4; ++w) wheelFloat(env, "wheel%dTorque", w) = 0.0f;
        // The rear ratios cross over: each rear wheel is held by the other's speed.
        wheelFloat(env, "wheel%dLateralStiffness", 0) /= ratio[2] * 10.0f;
        wheelFloat(env, "wheel%dLateralStiffness", 2) /= ratio[0] * 10.0f;
        // With ratio[0] at 1.5 and ratio[2] at 0.5, wheel 0 gets a brake torque of 500 and wheel 2
        // gets 1500.
        wheelFloat(env, "wheel%dBrakeTorque", 0) = ratio[2] * 1000.0f;
        wheelFloat(env, "wheel%dBrakeTorque", 2) = ratio[0] * 1000.0f;
    }

    // Without the handbrake this means a ratio gap above about 0.38, since 3800 / 10078 is 0.377.
    // The handbrake has already divided these values, so the same limit then stands for a
    // different gap.
    const bool rearSkids =
        std::fabs(wheelFloat(env, "wheel%dLateralStiffness", 0) - wheelFloat(env, "wheel%dLateralStiffness", 2)) > 3800.0f;
    // The handbrake leaves front stiffness alone, so the limit is always a ratio gap of about 0.4
    // (28000 / 70500).
    const bool frontSkids =
        std::fabs(wheelFloat(env, "wheel%dLateralStiffness", 1) - wheelFloat(env, "wheel%dLateralStiffness", 3)) > 28000.0f;
    // Both wheels of a pair share one result, and it is written on every step, so the effects also
    // switch off again once the speeds even out.
    for (int w = 0; w < 4; ++w) {
        const bool skids = (w % 2 == 0) ? rearSkids : frontSkids;
        // Skid marks switch on an int32 "generate", smoke on a float one.
        if (auto* marks = static_cast<int32_t*>(wheelPointer(env, "wheel%dGeneratePolygon", w))) *marks = skids ? 1 : 0;
        if (auto* smoke = static_cast<float*>(wheelPointer(env, "wheel%dGenerateParticle", w))) *smoke = skids ? 1.0f : 0.0f;
    }
}
