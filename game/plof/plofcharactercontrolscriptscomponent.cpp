/*
 * Drives a character through named skin animations and turns their root speed into physics
 * movement. setObject finds the skin animation, without which resolve does nothing, and
 * trackCameraMatrix has the camera's transform write into cameraMatrix, from which resolve takes
 * the walking direction. In resolve the active animation's name is the state: keys and wall probes
 * from the environment choose the next name, later tests overriding earlier ones, and stepOffset
 * is written back to the environment.
 */
#include "game/plof/plofcharactercontrolscriptscomponent.h"

#include <cmath>
#include <cstring>

#include "base/object/objecttreecomponent.h"
#include "base/scene/skinanim.h"
#include "game/common/optionalfield.h"
#include "implementation/base/iobject.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/log.h"
#include "implementation/render/icamera.h"
#include "implementation/script/iscriptenvironment.h"
#include "physics/physx/ncharacterphysicscomponent.h"

namespace {

bool named(const char* current, const char* name) { return current && std::strcmp(current, name) == 0; }

// A missing environment or parameter reads as zero, which for a key means not pressed.
float readFloat(IScriptEnvironment* env, const char* name)
{
    const float* value = env && env->hasParameter(name) ? env->fieldAddress<float>(name) : nullptr;
    return value ? *value : 0.0f;
}

// Beyond this root speed an animation's motion is taken as broken.
constexpr float MAX_ROOT_SPEED = 100.0f;

} // namespace

cCharacterControlScriptComponent::cCharacterControlScriptComponent()
{
    classId = ClassID::CHARACTER_SCRIPT_COMPONENT;
}

cCharacterControlScriptComponent::~cCharacterControlScriptComponent()
{
    // The transform holds the address of cameraMatrix and must let go of it before the member is
    // gone. The tracked camera therefore has to be alive still.
    if (trackedCamera && trackedCamera->getTransform()) trackedCamera->getTransform()->unRegisterUpdatePointer(&cameraMatrix);
}

void cCharacterControlScriptComponent::setObject(IObject* owner)
{
    cScriptComponent::setObject(owner);
    skinAnim = nullptr;
    if (!owner) return;
    skinAnim = dynamic_cast<cSkinAnimComponent*>(owner->getComponent(OBJECT_SKINANIM_COMPONENT));
    if (skinAnim) return;
    // A character built of two parts carries its skin on the second one.
    auto* otmp = dynamic_cast<cObjectTreeComponent*>(owner->getComponent(OBJECT_TREE_COMPONENT));
    if (!KCHECK(MODULE_GAME, "cCharacterControlScriptComponent::setObject", otmp != NULL && otmp->getNChild() == 2))
        return;
    if (IObject* skin = otmp->getChild(1))
        skinAnim = dynamic_cast<cSkinAnimComponent*>(skin->getComponent(OBJECT_SKINANIM_COMPONENT));
}

void cCharacterControlScriptComponent::trackCameraMatrix(ICamera* camera)
{
    // The old transform is released first so that two cameras do not write the same matrix. A null
    // camera just ends the tracking, and cameraMatrix keeps its last value.
    if (trackedCamera && trackedCamera->getTransform()) trackedCamera->getTransform()->unRegisterUpdatePointer(&cameraMatrix);
    trackedCamera = camera;
    if (camera && camera->getTransform())
        camera->getTransform()->registerUpdatePointer(&cameraMatrix, UPDATE_WORLD_MATRIX_FLOATS);
}

void cCharacterControlScriptComponent::insert(cDependencyGraph* graph, int32_t)
{
    cScriptComponent::insert(graph, 1);
}

bool cCharacterControlScriptComponent::resolve()
{
    valid = 1;
    if (!skinAnim) return true;
    IScriptEnvironment* env = environment;
    bool accelerate = readFloat(env, "keyAccelerate") != 0.0f;
    bool brake = readFloat(env, "keyBrake") != 0.0f;
    bool kneel = readFloat(env, "keyKneel") != 0.0f;
    const float distanceToWall = readFloat(env, "distanceToWall");
    const float wallHeight = readFloat(env, "wallHeight");
    float scratch = 0.0f;
    // Without the parameter the writes below land in scratch, so they need no null checks.
    auto* stepOffsetParameter = optionalField<float>(env, "stepOffset");
    float& stepOffset = stepOffsetParameter ? *stepOffsetParameter : scratch;

    uint8_t atEnd = 0;
    const char* current = skinAnim->getActiveAnimation(&atEnd);
    const char* request = "idle";
    uint8_t loop = 1;
    float switchValue = -1.0f;
    Vector3 movement(0, 0, 0);
    // Dropping y keeps the walk level, and normalising afterwards keeps the camera's pitch from
    // slowing it.
    const Vector3 column = cameraMatrix.getUpper3x3().col[2];
    const Vector3 forward = normalizeApprox(Vector3(column.x, 0.0f, column.z));

    if (named(current, "kneel")) accelerate = brake = kneel = false;
    // The run builds up through idle, idle-to-run, run-start and move-forward. From move-backward
    // the request stays idle, so the chain begins once idle is active.
    if (accelerate) {
        if (named(current, "idle")) {
            request = "idle-to-run", movement = forward, loop = 0, switchValue = 0.0f;
        } else if (named(current, "idle-to-run")) {
            request = "run-start", movement = forward, loop = 0;
        } else if (named(current, "run-start")) {
            request = "move-forward", movement = forward, loop = 0;
        } else if (named(current, "move-forward") || named(current, "jump")) {
            request = "move-forward", loop = 1, movement = forward;
        }
    }
    if (brake) request = "move-backward", movement = forward;
    stepOffset = 0.1f;
    if (distanceToWall < 3.35f && current && !named(current, "jump") && !named(current, "kneel") && wallHeight < 0.9f &&
        !kneel) {
        stepOffset = 0.8f, movement = forward, jumpDirection = movement, request = "jump", loop = 0, switchValue = 0.0f;
    }
    // The height ranges of jump and climb do not overlap: 0.5 at distance 3 jumps, 2.0 at distance
    // 5 climbs, and 1.2 does neither.
    if (distanceToWall < 5.1f && current && !named(current, "climb") && !named(current, "kneel") && wallHeight > 1.8f &&
        wallHeight < 2.2f) {
        movement = forward, stepOffset = 2.1f, jumpDirection = movement, request = "climb", loop = 0, switchValue = 0.0f;
    }
    // A null request leaves the running jump or climb alone until its end, and the stored
    // direction keeps it on course while the camera turns.
    if (named(current, "jump") && !atEnd) {
        stepOffset = 0.8f, movement = jumpDirection, request = nullptr, loop = 0, switchValue = 0.0f;
    } else if (named(current, "climb") && !atEnd) {
        stepOffset = 2.1f, movement = jumpDirection, request = nullptr, loop = 0, switchValue = 0.0f;
    }
    const float rootSpeed = skinAnim->getRootVelocity(2);
    // Tested after the jump and climb block, so kneeling can replace even an unfinished jump.
    if (kneel && !named(current, "kneel") && distanceToWall < 4.0f) {
        stepOffset = 0.0f, switchValue = 0.0f, movement = forward, request = "kneel", loop = 0;
    }
    if (named(current, "kneel")) {
        request = "kneel", movement = forward;
        if (atEnd) stepOffset = 0.0f, request = "on-kneel", switchValue = 0.0f, loop = 1;
    }
    // The kneeling pose holds the character still until accelerate is pressed, which lets the idle
    // request through.
    if (!accelerate && named(current, "on-kneel")) {
        stepOffset = 0.0f, switchValue = 0.0f, movement = Vector3(0, 0, 0);
        skinAnim->playAnimation("on-kneel", switchValue, 1);
    } else if (request) {
        skinAnim->playAnimation(request, switchValue, loop);
    }

    const float speed = std::fabs(rootSpeed);
    KLOG_DBG(MODULE_GAME, "cCharacterControlScriptComponent::resolve", DBG_1, "%f", double(speed));
    // A broken speed stops the character instead of being clamped: 150 gives 0, not 100.
    const float factor = speed > MAX_ROOT_SPEED ? 0.0f : speed;
    // The physics' walk adds the fall of gravity itself.
    if (characterPhysics) characterPhysics->move(movement * factor);
    return true;
}

cBase* createPlofCharacterControlScriptComponent()
{
    return new cCharacterControlScriptComponent();
}
