/*
 * Flies the ship from its keys: the keymap writes key values straight into the script's
 * environment, and each step turns them into forces on a small rigid body whose axes and position
 * go back into the environment. The step also finds the planet's environment through the script
 * system and switches a state by the distance to it. The body and the keymap belong to the script,
 * not to an environment, so environments sharing one script would share one motion.
 */
#include "game/zentar/zentaranubisscript.h"

#include <algorithm>
#include <cmath>

#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/keycodes.h"
#include "implementation/kernel/log.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/dependencygraph.h"
#include "kernel/kerneltimer.h"
#include "script/scriptsystem.h"

namespace {

// The codes have to cover those in keyParameters below, because createEnvironment binds each
// parameter to the keymap by its code.
const uint16_t shipKeys[cZentarShipInputComponent::KEYMAP_SIZE] = {KEY_UPARROW,    KEY_DOWNARROW, KEY_LEFTARROW,
                                                                   KEY_RIGHTARROW, KEY_Y,         KEY_H};
struct tKeyParameter {
    const char* name;
    uint16_t code;
};
const tKeyParameter keyParameters[] = {
    {"keyTurnUp", KEY_UPARROW},       {"keyTurnDown", KEY_DOWNARROW}, {"keyTurnLeft", KEY_LEFTARROW},
    {"keyTurnRight", KEY_RIGHTARROW}, {"keyAccelerate", KEY_Y},       {"keyBrake", KEY_H},
};

constexpr float TURN_FORCE = 50000.0f;
constexpr float SIDE_FORCE = 40000.0f;
constexpr float THRUST = 50000.0f;
// Two limits keep the state from flickering: it becomes 1 below 5000 and returns to 0 only from
// 20000 on. At 12000 it stays whatever it was.
constexpr float NEAR_DISTANCE = 5000.0f;
constexpr float FAR_DISTANCE = 20000.0f;

Vector3 v3(const Vector4& v) { return Vector3(v.x, v.y, v.z); }
Vector4 v4(const Vector3& v) { return Vector4(v.x, v.y, v.z, 0.0f); }

// The root is approximate, so the length is only close to 1. A zero vector comes back unchanged,
// which avoids dividing by zero.
Vector3 normalized(const Vector3& v)
{
    const float lengthSquared = dot(v, v);
    return lengthSquared > 0.0f ? v * rsqrtApprox(lengthSquared) : v;
}

// A missing parameter counts as a key that is not pressed.
float keyValue(IScriptEnvironment* env, const char* name)
{
    const float* value = env->hasParameter(name) ? env->fieldAddress<float>(name) : nullptr;
    return value ? *value : 0.0f;
}

} // namespace

// Splits a force by s, the sine of the angle between it and the lever arm. A force across the arm
// has s = 1 and only turns the body; one along the arm has s = 0 and only pushes it.
void tZentarShipBody::applyForce(const Vector4& worldForce, const Vector4& bodyPoint)
{
    const Vector4 local = bodyPoint - centreOffset;
    const Vector3 r = v3(axis[0]) * local.x + v3(axis[1]) * local.y + v3(axis[2]) * local.z;
    const Vector3 f = v3(worldForce);
    float cosine = dot(normalized(f), normalized(r));
    // Nearly parallel and nearly opposite directions are both treated as exactly aligned, so the
    // approximate normalizing leaves no small stray turn.
    if (std::fabs(cosine) > 0.999f) cosine = 1.0f;
    const float s = std::sqrt(std::max(0.0f, 1.0f - cosine * cosine));
    torque = torque + v4(cross(r, f) * s);
    force = force + v4(f * (1.0f - s));
}

// A frame longer than one second moves nothing.
void tZentarShipBody::integrate(float dt)
{
    if (dt > 1.0f) return;
    velocity = velocity + force * (dt / mass);
    angularVelocity = angularVelocity + torque * (dt / inertia);
    const Vector3 omega = v3(angularVelocity);
    // The order of the cross product sets the sense of rotation; swapping it would reverse every
    // turn.
    for (Vector4& a : axis) a = a + v4(cross(v3(a), omega) * dt);
    position = position + velocity * dt;
    // The small step above stretches and skews the axes, so they are made perpendicular and of
    // unit length again. The first axis keeps its direction and the second is corrected to fit it.
    const Vector3 a0 = normalized(v3(axis[0]));
    const Vector3 a2 = normalized(cross(a0, v3(axis[1])));
    const Vector3 a1 = normalized(cross(a2, a0));
    axis[0] = v4(a0), axis[1] = v4(a1), axis[2] = v4(a2);
    // No momentum is carried over, so turning ends with the key. With a force of 50000 and a dt of
    // 0.02, the speed is 1000 / mass and the step 20 / mass, the same in each frame.
    velocity = angularVelocity = force = torque = Vector4(0, 0, 0, 0);
}

cZentarShipInputComponent::cZentarShipInputComponent()
    : cKeyTargetInputComponent("cZentarShipInputComponent", shipKeys, KEYMAP_SIZE)
{
}

// Puts the timer and the input before the keymap; remove has to take away the same two links.
void cZentarShipInputComponent::insert(cDependencyGraph* graph, int32_t value)
{
    if (!graph) return;
    if (auto* timer = kernelService<IDependencyNode>(ClassID::TIMER)) graph->addLink(timer, this, uint8_t(value), 0);
    if (auto* input = kernelService<IInput>(ClassID::INPUT)) graph->addLink(input, this, uint8_t(value), 0);
}

void cZentarShipInputComponent::remove(cDependencyGraph* graph)
{
    if (!graph) return;
    if (auto* timer = kernelService<IDependencyNode>(ClassID::TIMER)) graph->removeLink(timer, this);
    if (auto* input = kernelService<IInput>(ClassID::INPUT)) graph->removeLink(input, this);
}

cZentarAnubisScript::cZentarAnubisScript()
    : cGameScript("cZentarAnubisScript", {SCRIPT_DEPENDENCY_TIMER, SCRIPT_DEPENDENCY_OWNER_INPUT}, {SCRIPT_DEPENDENCY_OWNER}),
      keys(new cZentarShipInputComponent()), body(new tZentarShipBody())
{
}

// Others hold plain pointers to the keymap, so it has to be unregistered from the input before the
// script goes.
cZentarAnubisScript::~cZentarAnubisScript()
{
    delete keys;
    delete body;
}

IScriptEnvironment* cZentarAnubisScript::createEnvironment()
{
    auto* env = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
    if (!env) return nullptr;
    env->addParameter(SCRIPT_PARAMETER_OWNER_ROTATION, "rot");
    env->addParameter(SCRIPT_PARAMETER_OWNER_POSITION, "pos");
    env->addParameter(SCRIPT_PARAMETER_INT32, "state");
    // All parameters are added before the first field address is taken for the keymap, so none is
    // added after a binding exists.
    for (const tKeyParameter& key : keyParameters) env->addParameter(SCRIPT_PARAMETER_FLOAT, key.name);
    if (keys) {
        for (const tKeyParameter& key : keyParameters) {
            env->setFloat(key.name, 0.0f);
            keys->bind(key.code, env->fieldAddress<float>(key.name));
        }
    }
    env->setInt32("state", 0);
    return env;
}

void cZentarAnubisScript::init(IScriptEnvironment* env)
{
    if (!env) return;
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const float origin[3] = {0, 0, 0};
    env->setValue("rot", SCRIPT_PARAMETER_OWNER_ROTATION, identity, sizeof(identity));
    env->setValue("pos", SCRIPT_PARAMETER_OWNER_POSITION, origin, sizeof(origin));
    env->setInt32("state", 1);
}

void cZentarAnubisScript::step(IScriptEnvironment* env)
{
    if (!env) return;
    time += cWin32KernelTimer::frameSeconds();

    IScriptEnvironment* target = nullptr;
    if (auto* scripts = kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM)) {
        // Stops at the first component of the target type that has an environment.
        for (uint32_t i = 0; i < scripts->getNScriptComponent() && !target; ++i) {
            IScriptComponent* component = scripts->getScriptComponent(i);
            IScriptResource* resource = component ? component->getResource() : nullptr;
            if (resource && resource->getResourceType() == TARGET_RESOURCE_TYPE) target = component->getEnvironment();
        }
    }
    KASSERT(MODULE_GAME, "cZentarAnubisScript::step", target != NULL);

    // An environment this script did not make is passed over without a word.
    if (!env->hasParameter("state") || !env->hasParameter("rot") || !env->hasParameter("pos")) return;
    auto* state = env->fieldAddress<int32_t>("state");
    auto* rotation = env->fieldAddress<float[9]>("rot");
    auto* position = env->fieldAddress<float[3]>("pos");
    if (!state || !rotation || !position) return;
    float* rot = *rotation;
    float* pos = *position;
    if (target) {
        const auto* thereField = target->hasParameter("pos") ? target->fieldAddress<float[3]>("pos") : nullptr;
        const float* there = thereField ? *thereField : nullptr;
        // A target without a position counts as distance 0, and so as near.
        const float d = there ? length(Vector3(pos[0] - there[0], pos[1] - there[1], pos[2] - there[2])) : 0.0f;
        // The pass of a flip does not steer.
        if (*state == 0 && d < NEAR_DISTANCE) {
            *state = 1;
            return;
        }
        if (*state == 1 && d >= FAR_DISTANCE) {
            *state = 0;
            return;
        }
    }

    // The rows of the matrix are the body's axes, as written at the end of the previous step.
    const Vector3 r0(rot[0], rot[1], rot[2]), r1(rot[3], rot[4], rot[5]), r2(rot[6], rot[7], rot[8]);
    const Vector3 upDown = r1 * ((keyValue(env, "keyTurnUp") - keyValue(env, "keyTurnDown")) * TURN_FORCE);
    // Both keys together cancel out. The product with the inverse root reduces the value to about
    // 1 or -1, and the test for 0 keeps a zero out of that root.
    const float turn = keyValue(env, "keyTurnRight") - keyValue(env, "keyTurnLeft");
    const Vector3 side = turn != 0.0f ? r0 * (turn * rsqrtApprox(turn * turn) * SIDE_FORCE) : Vector3(0, 0, 0);
    const Vector3 thrust = r2 * THRUST;
    // These points are in the body's own axes. With no centre offset, the thrust runs along its
    // arm and only pushes, while the up and down keys pull across it and turn the nose. The side
    // force acts above the centre and rolls the ship about its third axis.
    const Vector4 behind(0, 0, -1, 0), above(0, 1, 0, 0);
    if (length(upDown) > 0.0f) body->applyForce(v4(upDown), behind);
    if (length(side) > 0.0f) body->applyForce(v4(side), above);
    if (length(thrust) > 0.0f) body->applyForce(v4(thrust), behind);
    body->integrate(cWin32KernelTimer::frameSeconds());

    // Each axis fills one row, so axis 2 goes to elements 6 to 8. The position is only written
    // from the body, never read back into it, so a value set from outside lasts until the next
    // full step.
    for (int a = 0; a < 3; ++a) {
        rot[3 * a + 0] = body->axis[a].x;
        rot[3 * a + 1] = body->axis[a].y;
        rot[3 * a + 2] = body->axis[a].z;
    }
    pos[0] = body->position.x, pos[1] = body->position.y, pos[2] = body->position.z;
}
