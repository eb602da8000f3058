/*
 * Moves values between a physics car and its control script's environment, looking each one up by
 * parameter name. A resolve writes the measured speeds and directions into the environment, lets
 * the base class run the script, then reads torques, angles and stiffnesses back and passes them
 * to the car. The emitter setters take another path: they point a wheel's parameter at an
 * emitter's own value, and do nothing until the component has an environment.
 */
#include "game/ardentia2/carcontrolscriptcomponent.h"

#include <cmath>
#include <cstdio>

#include "implementation/kernel/log.h"
#include "implementation/physics/icarphysicscomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "sound/isoundinstance.h"

namespace {

// Puts the wheel number into the name, so "wheel%uTorque" with wheel 2 looks up "wheel2Torque".
// The result may be null, and callers must test it before use.
float* floatParameter(IScriptEnvironment* env, const char* format, uint32_t wheel)
{
    char name[40];
    std::snprintf(name, sizeof(name), format, unsigned(wheel));
    // A car's script may leave any of these out: only one it declares wrongly is logged.
    return env->hasParameter(name) ? env->fieldAddress<float>(name) : nullptr;
}

// A stiffness of the script as the car's divider of its own tyre stiffness.
float divider(float reference, const float* stiffness)
{
    // The relation is inverse: a rear lateral stiffness of 20156 against the reference 10078 gives
    // 0.5, and 5039 gives 2. A missing, zero, negative or NaN stiffness gives 1, which also keeps
    // the division away from zero.
    return stiffness && *stiffness > 0.0f ? reference / *stiffness : 1.0f;
}

void putVector(IScriptEnvironment* env, const char* name, const Vector4& v)
{
    if (auto* out = env->hasParameter(name) ? env->fieldAddress<float[3]>(name) : nullptr) {
        (*out)[0] = v.x;
        (*out)[1] = v.y;
        (*out)[2] = v.z;
    }
}

} // namespace

float cCarControlScriptComponent::engineRpm(float speed)
{
    // Reversing counts like driving forward, and a NaN or infinite speed falls back to idle. A
    // speed of 9 gives a share of 0.5 and so 4000 rpm; 36 is capped at 1 and gives 6000.
    const float share = std::isfinite(speed) ? std::fmin(std::fabs(speed) / TOP_SPEED, 1.0f) : 0.0f;
    return IDLE_RPM + share * (TOP_RPM - IDLE_RPM);
}

cCarControlScriptComponent::cCarControlScriptComponent()
{
    classId = ClassID::CAR_SCRIPT_COMPONENT;
}

void cCarControlScriptComponent::readCar()
{
    for (uint32_t w = 0; w < 4; ++w) {
        float rotation = 0.0f, lateral = 0.0f, longitudinal = 0.0f, slip = 0.0f, force = 0.0f;
        // The loop counts in the script's wheel numbers and translates only for the car, so script
        // wheel 1 reads physics wheel 0. Just the rotation is passed on.
        car->getWheelState(rotation, lateral, longitudinal, slip, force, PHYSICS_WHEEL[w]);
        if (float* axle = floatParameter(environment, "wheel%uAxleSpeed", w)) *axle = rotation;
    }
    if (float* speed = environment->hasParameter("carSpeed") ? environment->fieldAddress<float>("carSpeed") : nullptr)
        *speed = car->getSpeed();
    Vector4 velocity, forward;
    car->getLinearVelocity(velocity);
    car->getForward(forward);
    putVector(environment, "velocity", velocity);
    putVector(environment, "orientation", forward);
}

void cCarControlScriptComponent::driveCar()
{
    for (uint32_t w = 0; w < 4; ++w) {
        const float* torque = floatParameter(environment, "wheel%uTorque", w);
        const float* brake = floatParameter(environment, "wheel%uBrakeTorque", w);
        const float* steer = floatParameter(environment, "wheel%uSteerAngle", w);
        const bool front = w % 2 == 1;
        const float lateral = divider(front ? FRONT_LATERAL_STIFFNESS : REAR_LATERAL_STIFFNESS,
                                      floatParameter(environment, "wheel%uLateralStiffness", w));
        const float longitudinal =
            divider(LONGITUDINAL_STIFFNESS, floatParameter(environment, "wheel%uLongitudalStiffness", w));
        // Every wheel gets a command on each pass. An output the script does not declare counts as
        // zero torque, brake or angle, not as the last value sent.
        car->updateWheel(torque ? *torque : 0.0f, brake ? *brake : 0.0f, steer ? *steer : 0.0f, lateral, longitudinal,
                         0.0f, PHYSICS_WHEEL[w]);
    }
}

bool cCarControlScriptComponent::resolve()
{
    // The measurements must be in place before the base call and the commands fetched after it;
    // otherwise the script would work on old speeds or the car would follow the previous pass's
    // commands.
    if (car && environment) readCar();
    const bool resolved = cScriptComponent::resolve();
    if (car && environment) driveCar();
    // Needs no environment, so the hum follows the car even when no script is bound.
    if (car && engineSound) engineSound->setVariableByName("rpm", engineRpm(car->getSpeed()));
    return resolved;
}

// Shares the emitter's value instead of copying it, so what the script writes reaches the emitter
// directly. The emitter's value must therefore stay alive while the script can write through the
// binding.
void cCarControlScriptComponent::bindEmitter(IScriptEnvironment* env, uint32_t wheelID, const char* format,
                                             const char* method)
{
    KASSERT(MODULE_GAME, method, env != NULL);
    // A wheel number above 3, a null emitter environment or a component without its own
    // environment leaves the existing bindings as they are.
    if (!KCHECK(MODULE_GAME, method, wheelID < 4) || !env || !environment) return;
    char name[32];
    std::snprintf(name, sizeof(name), format, wheelID);
    // The emitter's switch is bound by address whatever its type; the emitter alone reads it.
    environment->setPointer(name, env->getParameter("generate"));
}

void cCarControlScriptComponent::setWheelParticleEmitterEnvironment(IScriptEnvironment* env, uint32_t wheelID)
{
    bindEmitter(env, wheelID, "wheel%uGenerateParticle", "cCarControlScriptComponent::setWheelParticleEmitterEnvironment");
}

void cCarControlScriptComponent::setWheelPolygonEmitterEnvironment(IScriptEnvironment* env, uint32_t wheelID)
{
    bindEmitter(env, wheelID, "wheel%uGeneratePolygon", "cCarControlScriptComponent::setWheelPolygonEmitterEnvironment");
}

cBase* createArdentiaCarControlScriptComponent()
{
    return new cCarControlScriptComponent();
}
