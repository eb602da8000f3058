/*
 * Connects keys, mouse and timer to the character game's scripts. The character script creates an
 * environment of float parameters and binds each key to the address of its parameter, so key
 * presses reach the character's logic without further calls. Mouse movement bypasses the
 * environment and turns the camera directly, while the light script computes its owner's pose from
 * the time and writes it through its own environment.
 */
#include "game/plof/plofscripts.h"

#include <cmath>

#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/keycodes.h"
#include "implementation/kernel/log.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/kerneltimer.h"
#include "render/camera/thirdpersoncamera.h"

namespace {

// The order matters: the mouse axes must stay at entries 4 and 5, where MOUSE_X_ENTRY and
// MOUSE_Y_ENTRY look for them.
const uint16_t plofKeys[cPlofCharacterControlScriptInputComponent::KEYMAP_SIZE] = {
    KEY_W, KEY_S, KEY_A, KEY_D, KeyCode::MOUSE_X, KeyCode::MOUSE_Y, KEY_SPACE, KEY_E};

struct tKeyParameter {
    const char* name;
    uint16_t code;
};
const tKeyParameter keyParameters[] = {
    {"keyAccelerate", KEY_W}, {"keyBrake", KEY_S},    {"keyTurnLeft", KEY_A},
    {"keyTurnRight", KEY_D},  {"keyJump", KEY_SPACE}, {"keyKneel", KEY_E},
};

// Mouse travel to camera turn.
constexpr float MOUSE_TURN = 0.001f;

} // namespace

cPlofCharacterControlScriptInputComponent::cPlofCharacterControlScriptInputComponent()
    : cKeyTargetInputComponent("cPlofCharacterControlScriptInputComponent", plofKeys, KEYMAP_SIZE)
{
}

void cPlofCharacterControlScriptInputComponent::handleMouseevent(uint16_t index, float value)
{
    if (!camera) return;
    const uint16_t entry = uint16_t(index % getNKeymap());
    if (entry == MOUSE_X_ENTRY) {
        // The value is a position, so the turn comes from its change: going from 120 to 150 adds
        // 0.03 to the yaw.
        camera->addYaw((value - lastX) * MOUSE_TURN);
        lastX = value;
    } else if (entry == MOUSE_Y_ENTRY) {
        camera->addPitch((value - lastY) * MOUSE_TURN);
        lastY = value;
    }
}

cPlofCharacterControlScript::cPlofCharacterControlScript()
    : cGameScript("cPlofCharacterControlScript", {}, {}), keys(new cPlofCharacterControlScriptInputComponent())
{
}

// The script owns the input component, so pointers from getInputComponent end with it.
cPlofCharacterControlScript::~cPlofCharacterControlScript() { delete keys; }

IScriptEnvironment* cPlofCharacterControlScript::createEnvironment()
{
    auto* env = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
    if (!env) return nullptr;
    // All parameters are added before the first address is bound below, so no address is taken
    // while the environment is still growing.
    for (const tKeyParameter& key : keyParameters) env->addParameter(SCRIPT_PARAMETER_FLOAT, key.name);
    for (const char* probe : {"distanceToWall", "wallHeight", "stepOffset"}) env->addParameter(SCRIPT_PARAMETER_FLOAT, probe);
    if (keys) {
        for (const tKeyParameter& key : keyParameters) {
            env->setFloat(key.name, 0.0f);
            keys->bind(key.code, env->fieldAddress<float>(key.name));
        }
        env->setFloat("distanceToWall", 0.0f);
        env->setFloat("wallHeight", 0.0f);
        env->setFloat("stepOffset", 0.1f);
    }
    return env;
}

cPlofPointLightAnimScript::cPlofPointLightAnimScript()
    : cGameScript("cPlofPointLightAnimScript", {SCRIPT_DEPENDENCY_TIMER}, {SCRIPT_DEPENDENCY_OWNER})
{
}

IScriptEnvironment* cPlofPointLightAnimScript::createEnvironment()
{
    auto* env = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
    if (!env) return nullptr;
    env->addParameter(SCRIPT_PARAMETER_OWNER_ROTATION, "rot");
    env->addParameter(SCRIPT_PARAMETER_OWNER_POSITION, "pos");
    return env;
}

void cPlofPointLightAnimScript::step(IScriptEnvironment* env)
{
    auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    if (!env || !timer) return;
    const float t = timer->getTimeSeconds();
    // The pose depends on absolute time alone, so uneven frames cause no drift. One turn takes 2
    // pi / 5, about 1.26 seconds, and starts at (0, -10, 5) for t = 0. The -1 in the last column
    // keeps the determinant at +1, a rotation without mirroring.
    const float s = std::sin(5.0f * t), c = std::cos(5.0f * t);
    // Columns (s, c, 0), (c, -s, 0), (0, 0, -1).
    const float rotation[9] = {s, c, 0.0f, c, -s, 0.0f, 0.0f, 0.0f, -1.0f};
    env->setValue("rot", SCRIPT_PARAMETER_OWNER_ROTATION, rotation, sizeof(rotation));
    const float position[3] = {10.0f * s, -10.0f * c, 5.0f};
    env->setValue("pos", SCRIPT_PARAMETER_OWNER_POSITION, position, sizeof(position));
}
