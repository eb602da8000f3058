/*
 * Runs the catapult as a state machine kept in its record: waiting, aiming, flying, done. A
 * capture message reaches callFunction, where findTarget claims a target and moves the state on;
 * step then turns the catapult, moves the stone and reports the hit to the rules. The target
 * belongs to another script and is reached through its environment by field name, so it is tested
 * again in each step that uses it. init has to run before step, and exit undoes the position
 * registration made when the stone is shot.
 */
#include "game/tarmol2/objects/tarmol2catapultscript.h"

#include <cmath>
#include <cstring>

#include "base/config/configreader.h"
#include "base/level/level.h"
#include "game/tarmol2/rules/tarmol2gamescript.h"
#include "game/tarmol2/objects/tarmol2levelobject.h"
#include "implementation/base/iobject.h"
#include "implementation/base/itransform.h"
#include "implementation/script/iscriptcomponent.h"

using namespace tarmol2obj;

namespace {
using tRecord = cTarmol2CatapultScriptNativeStruct;

// The target's "active" flag and position, read by name.
int8_t* activeOf(IScriptEnvironment* target) { return target ? target->fieldAddress<int8_t>("active") : nullptr; }

// Gives null for a missing target or one without the field, so a caller has to test the result or
// call targetActive first.
const float* positionOf(IScriptEnvironment* target)
{
    if (!target || !target->hasParameter("initPosition")) return nullptr;
    return static_cast<const float*>(target->getParameter("initPosition"));
}

// True means that both activeOf and positionOf gave a pointer, so step dereferences them after
// this test without checking again.
bool targetActive(IScriptEnvironment* target)
{
    int8_t* active = activeOf(target);
    return active && *active && positionOf(target);
}

// The defaults are written first, so a missing config file still leaves complete settings. Each
// default appears again as the fallback for a missing key; change both together.
void readSettings(tRecord* stmp)
{
    stmp->markerFadeDuration = 1.0f;
    stmp->markerRotationDuration = 2.0f;
    stmp->markerRotationSpeed = 1.0f;
    stmp->markerStartTime = 2.0f;
    stmp->markerZoomDuration = 1.0f;
    stmp->markerZoomFactor = 0.7f;
    stmp->numMarkerAnimations = 2;
    stmp->rotationSpeed = 0.349f;
    stmp->fadeDuration = 1.0f;
    cConfigReader* ini = openConfig("catapult.ini");
    if (!ini) return;
    stmp->markerFadeDuration = ini->getFloat("markerFadeDuration", 1.0f);
    stmp->markerRotationDuration = ini->getFloat("markerRotationDuration", 2.0f);
    stmp->markerRotationSpeed = ini->getFloat("markerRotationSpeed", 1.0f);
    stmp->markerStartTime = ini->getFloat("markerStartTime", 2.0f);
    stmp->markerZoomDuration = ini->getFloat("markerZoomDuration", 1.0f);
    stmp->markerZoomFactor = ini->getFloat("markerZoomFactor", 0.7f);
    // The count is stored in one byte, so it has to stay within 0-255.
    stmp->numMarkerAnimations = uint8_t(ini->getInt("numMarkerAnimations", 2));
    stmp->rotationSpeed = ini->getFloat("rotationSpeed", 0.349f);
    stmp->fadeDuration = ini->getFloat("fadeDuration", 1.0f);
    closeConfig(ini);
}
} // namespace

const char* const cTarmol2CatapultScript::TARGET_SCRIPTS[4] = {"tarmol2TowerScript", "tarmol2TowerDarkScript",
                                                                "tarmol2BallistaScript", "tarmol2MagicOrbScript"};

// Lists the fields in the order of the struct, each with its type as text. A field added, moved or
// retyped in the struct needs the same change here.
cTarmol2CatapultScriptNativeStructDescription::cTarmol2CatapultScriptNativeStructDescription()
{
#define M(field, type) NATIVE_STRUCT_MEMBER(cTarmol2CatapultScriptNativeStruct, field, type)
    M(level, "ILevel*");
    M(object, "IObject*");
    M(initPosition, "float[3]");
    M(initRotation, "float[9]");
    M(objRot, "float");
    M(rotationSpeed, "float");
    M(bullet, "IObject*");
    M(bulletPos, "float[3]");
    M(targetEnvironment, "IScriptEnvironment*");
    M(gameScriptEnvironment, "IScriptEnvironment*");
    M(triggerObj, "IObject*");
    M(triggerPosition, "float[2]");
    M(turningSound, "ISoundInstance*");
    M(flareFlashTime, "float");
    M(flareFlashCounter, "uint8");
    M(state, "int8");
    M(markerCounter, "int8");
    M(numMarkerAnimations, "uint8");
    M(markerObject, "IObject*");
    M(markerAniamtionTimer, "float");
    M(markerFadeDuration, "float");
    M(markerRotationDuration, "float");
    M(markerRotationSpeed, "float");
    M(markerRotationTimer, "float");
    M(markerStartTime, "float");
    M(markerZoomDuration, "float");
    M(markerZoomFactor, "float");
    M(fadeDuration, "float");
#undef M
    // The struct can be longer than its last field. With 8-byte pointers the fields end at byte
    // 188 and sizeof is 192, which leaves 4 bytes to account for.
    addTailPadding(sizeof(cTarmol2CatapultScriptNativeStruct));
}

// A triangle wave: 0.5 gives 0.5, 1 gives the peak 1, and 1.5 gives 0.5 again. It stays within 0-1
// only for times from 0 to 2, which step ensures by resetting the time above 2.
float cTarmol2CatapultScript::pulseOf(float t) { return t <= 1.0f ? t : 2.0f - t; }

void cTarmol2CatapultScript::init(IScriptEnvironment* environment)
{
    static const char* method = "cTarmol2CatapultScript::init";
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, method, stmp != NULL)) return;
    stmp->gameScriptEnvironment = rulesEnvironmentOf(stmp->level);
    KASSERT(MODULE_GAME, method, stmp->object != NULL);
    setAlpha(stmp->object, 1.0f);
    stmp->objRot = headingOf(stmp->initRotation);
    stmp->initPosition[2] = CATAPULT_Z;
    place(stmp->object, stmp->initPosition[0], stmp->initPosition[1], CATAPULT_Z);
    // Read after the catapult has been placed, so the capture circle is centred on its final
    // position.
    const Vector4 at = stmp->object ? worldPositionOf(stmp->object) : Vector4(0, 0, 0, 0);
    stmp->triggerPosition[0] = at.x;
    stmp->triggerPosition[1] = at.y;
    // A flare already in the record is reused, and both cases then get the same position and alpha
    // below.
    if (!stmp->triggerObj)
        stmp->triggerObj =
            createChild(stmp->level, "/Common/catapult/catapult_flare.kmf", "catapult_flare", stmp->object, 0, 0, 1);
    if (stmp->triggerObj) {
        show(stmp->level, stmp->triggerObj);
        setAlpha(stmp->triggerObj, 0.5f);
        place(stmp->triggerObj, 0, 0, 1);
    }
    // The stone is made once here and stays hidden until the shot; exit deletes it.
    stmp->bullet = duplicate(stmp->level, "/Common/catapult/bullet.kmf", "bullet");
    KASSERT(MODULE_GAME, method, stmp->bullet != NULL);
    hide(stmp->level, stmp->bullet);
    stmp->turningSound = createSound("catapult_turn");
    stmp->state = tRecord::STATE_WAITING;
    stmp->targetEnvironment = nullptr;
    stmp->flareFlashTime = 0.0f;
    stmp->flareFlashCounter = 0;
    if (!stmp->markerObject)
        stmp->markerObject = createChild(stmp->level, "/Common/catapult/catapult_marker.kmf", "catapult_marker",
                                         stmp->object, 0, 0, -0.5f);
    if (stmp->markerObject) {
        hide(stmp->level, stmp->markerObject);
        place(stmp->markerObject, 0, 0, -0.5f);
    }
    // -1 means that the marker still waits for its start time; from 0 on the counter is the number
    // of finished animations.
    stmp->markerCounter = -1;
    stmp->markerAniamtionTimer = 0.0f;
    stmp->markerRotationTimer = 0.0f;
    readSettings(stmp);
}

void cTarmol2CatapultScript::step(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp) return;
    cTarmol2GameScriptNativeStruct* game = rulesOf(stmp->gameScriptEnvironment);
    if (!game) return;
    // While the level fades in, the flare follows at half the catapult's alpha, matching the 0.5
    // set in init, and the rest of the step is skipped.
    if (stepEndsInFadeIn(game, [&](float alpha) {
            setAlpha(stmp->object, alpha);
            setAlpha(stmp->triggerObj, alpha * 0.5f);
        }))
        return;
    // Returning before any timer is touched freezes the whole state machine. The turning sound
    // needs no resume call, since the aiming state asks for it again in each step.
    if (game->timeStopped || game->paused) {
        pauseIfPlaying(stmp->turningSound);
        return;
    }
    const float dt = deltaSeconds();
    // Once the state has left waiting, flareFlashTime is no longer a pulse time but a countdown.
    // The step that takes it below zero hides the flare, and the test for >= 0 then keeps this
    // block from running again.
    if (stmp->state != tRecord::STATE_WAITING && stmp->flareFlashTime >= 0.0f) {
        stmp->flareFlashTime -= dt;
        setAlpha(stmp->triggerObj, clamp01(stmp->flareFlashTime / stmp->fadeDuration));
        if (stmp->flareFlashTime < 0.0f) hide(stmp->level, stmp->triggerObj);
    }
    switch (stmp->state) {
    case tRecord::STATE_WAITING:
        // The flare pulses three times between alpha 0.5 and 1. The third pulse ends with time 0,
        // so the flare then rests at (0 + 1) * 0.5 = 0.5.
        if (stmp->flareFlashCounter < 3) {
            stmp->flareFlashTime += dt;
            if (stmp->flareFlashTime > 2.0f) {
                ++stmp->flareFlashCounter;
                stmp->flareFlashTime = 0.0f;
            }
            setAlpha(stmp->triggerObj, (pulseOf(stmp->flareFlashTime) + 1.0f) * 0.5f);
        }
        if (stmp->markerObject) stepMarker(stmp, dt);
        break;
    case tRecord::STATE_AIMING: {
        keepPlaying(stmp->turningSound);
        // The target may be lost while the catapult is still turning; it then ends without a shot,
        // and the sound has to be stopped here.
        if (!targetActive(stmp->targetEnvironment)) {
            stop(stmp->turningSound);
            stmp->state = tRecord::STATE_DONE;
            break;
        }
        const float* target = positionOf(stmp->targetEnvironment);
        float dx = target[0] - stmp->initPosition[0], dy = target[1] - stmp->initPosition[1];
        const float length = std::sqrt(dx * dx + dy * dy);
        // A target exactly on the catapult has no direction; the guard avoids dividing by zero.
        if (length > 0.0f) dx /= length, dy /= length;
        // g is the cosine of the angle between the heading and the target direction. The shot
        // leaves at a right angle to the heading, so g is 0 when aimed, and its sign picks the
        // turning direction: heading 0 with the target along +x gives g = 1 and a negative turn
        // towards -90 degrees.
        const float g = dx * std::cos(stmp->objRot) + dy * std::sin(stmp->objRot);
        const float s = stmp->rotationSpeed * (g > 0.0f ? -1.0f : 1.0f) * dt;
        // g is also near 0 when the catapult faces directly away, so the two sign tests demand
        // that heading plus 90 degrees points to the target's side. The last test accepts an error
        // smaller than one turning step: at 0.349 rad/s and dt 0.05 that is about 0.0175, or one
        // degree. Without it the catapult could swing back and forth past the target.
        if (std::cos(stmp->objRot + HALF_PI) * dx >= 0.0f && std::sin(stmp->objRot + HALF_PI) * dy >= 0.0f &&
            std::fabs(g) < std::fabs(std::sin(s))) {
            stop(stmp->turningSound);
            playCue("catapult_shoot");
            setFrame(stmp->object, 1);
            show(stmp->level, stmp->bullet);
            // No line here assigns bulletPos; the flying state relies on this registration to keep
            // it at the stone's world position. It points into the record, so exit has to remove
            // it.
            if (ITransform* transform = stmp->bullet ? stmp->bullet->getTransform() : nullptr)
                transform->registerUpdatePointer(stmp->bulletPos, UPDATE_WORLD_POSITION_FLOATS);
            place(stmp->bullet, stmp->initPosition[0], stmp->initPosition[1], stmp->initPosition[2] - 0.5f);
            stmp->state = tRecord::STATE_FLYING;
        } else {
            stmp->objRot += s;
            rotateZ(stmp->object, stmp->objRot);
        }
        break;
    }
    case tRecord::STATE_FLYING:
        if (targetActive(stmp->targetEnvironment)) {
            const float* target = positionOf(stmp->targetEnvironment);
            const float tx = target[0], ty = target[1];
            const float dx = tx - stmp->bulletPos[0], dy = ty - stmp->bulletPos[1];
            const float distance = std::sqrt(dx * dx + dy * dy);
            const float m = STONE_SPEED * dt;
            // A move that would reach or pass the target counts as the hit: at dt 0.05 the stone
            // covers 10 units, so a distance of 8 hits and 25 flies on. The test also keeps a zero
            // distance out of the division.
            if (m < distance) {
                place(stmp->bullet, stmp->bulletPos[0] + dx / distance * m, stmp->bulletPos[1] + dy / distance * m,
                      stmp->bulletPos[2]);
            } else {
                *activeOf(stmp->targetEnvironment) = 0;
                // The target's kind is read from its object's name, as its environment alone does
                // not tell it. A name that matches none of the three sends no message, though the
                // target is already inactive by then.
                IObject** field = stmp->targetEnvironment->hasParameter("object")
                                      ? stmp->targetEnvironment->fieldAddress<IObject*>("object")
                                      : nullptr;
                IObject* object = field ? *field : nullptr;
                const char* name = object ? object->getObjectName() : nullptr;
                if (name && std::strstr(name, "tower"))
                    tellRulesAt(stmp->level, "towerDestroyedAtPosition", tx, ty);
                else if (name && std::strstr(name, "ballista"))
                    tellRulesAt(stmp->level, "ballistaDestroyedAtPosition", tx, ty);
                else if (name && std::strstr(name, "magicOrb"))
                    tellRulesAt(stmp->level, "magicOrbDestroyedAtPosition", tx, ty);
            }
        }
        // Tested again because the block above may just have cleared the flag. It also covers a
        // target that was lost while the stone was in the air.
        if (!targetActive(stmp->targetEnvironment)) {
            hide(stmp->level, stmp->bullet);
            stmp->state = tRecord::STATE_DONE;
        }
        break;
    default: break;
    }
}

// Plays the marker's animations one after another, with the counter as the index of the current
// one. Step calls it only in the waiting state.
void cTarmol2CatapultScript::stepMarker(tRecord* stmp, float dt)
{
    if (stmp->markerCounter >= int32_t(stmp->numMarkerAnimations)) return;
    float& t = stmp->markerAniamtionTimer;
    t += dt;
    if (stmp->markerCounter == -1) {
        if (!(stmp->markerStartTime <= t)) return;
        // The clock has been measuring the start delay, so it restarts for the first animation
        // with just this step's time.
        t = dt;
        stmp->markerCounter = 0;
        show(stmp->level, stmp->markerObject);
    }
    // Unlike t, this timer is not reset between animations, so the spin runs on without a jump.
    stmp->markerRotationTimer += dt;
    const float spin = stmp->markerRotationTimer * stmp->markerRotationSpeed;
    // With the defaults the scale falls from 1 to 0.7 during the first second and is back at 1
    // after two; at t = 1.5, u is 0.5 * 0.3 = 0.15 and the scale 0.85. The two halves meet without
    // a jump when the rotation lasts twice as long as the zoom.
    const float zoom = 1.0f - stmp->markerZoomFactor;
    const float u = t < stmp->markerZoomDuration ? t * zoom / stmp->markerZoomDuration
                                                 : (stmp->markerRotationDuration - t) / stmp->markerZoomDuration * zoom;
    const float scale = clamp01(1.0f - u);
    rotateScaled(stmp->markerObject, spin, scale, scale);
    // A fade duration of 0 switches fading off and avoids the division. Otherwise the first
    // animation fades in and the last fades out, while one that is both only fades in.
    if (stmp->markerFadeDuration > 0.0f) {
        float alpha = 1.0f;
        const bool last = stmp->markerCounter + 1 >= int32_t(stmp->numMarkerAnimations);
        if (stmp->markerCounter == 0 && t <= stmp->markerFadeDuration)
            alpha = t / stmp->markerFadeDuration;
        else if (stmp->markerCounter != 0 && last && stmp->markerRotationDuration - t <= stmp->markerFadeDuration)
            alpha = (stmp->markerRotationDuration - t) / stmp->markerFadeDuration;
        setAlpha(stmp->markerObject, clamp01(alpha));
    }
    // The time beyond the end is carried over, so 2.03 of 2 seconds starts the next animation at
    // 0.03 and the pace does not depend on the frame rate.
    if (t > stmp->markerRotationDuration) {
        ++stmp->markerCounter;
        if (stmp->markerCounter < int32_t(stmp->numMarkerAnimations))
            t -= stmp->markerRotationDuration;
        else
            hide(stmp->level, stmp->markerObject);
    }
}

// Searches all four script kinds and claims the closest target. It always moves the state out of
// waiting, to aiming on success and to done otherwise, so a catapult gets a single try.
bool cTarmol2CatapultScript::findTarget(tRecord* stmp)
{
    static const char* method = "cTarmol2CatapultScript::findTarget";
    auto* level = dynamic_cast<cLevel*>(stmp->level);
    IScriptEnvironment* best = nullptr;
    float bestDistance = 0.0f;
    for (const char* name : TARGET_SCRIPTS) {
        // Without a level the count is 0, and the search ends as if there were no target.
        for (uint32_t i = 0, n = level ? level->getNScriptComponent(name) : 0; i < n; ++i) {
            IScriptComponent* component = level->getScriptComponent(name, i);
            IScriptEnvironment* env = component ? component->getEnvironment() : nullptr;
            if (!env || !env->hasParameter("canBeTargeted") || !env->hasParameter("active")) continue;
            // Both flags are accessed through int8_t pointers, so a field of another size must be
            // skipped.
            if (!KCHECK(MODULE_GAME, method, env->getParameterSize("canBeTargeted") == sizeof(int8_t)) ||
                !KCHECK(MODULE_GAME, method, env->getParameterSize("active") == sizeof(int8_t)))
                continue;
            const auto* canBeTargeted = static_cast<const int8_t*>(env->getParameter("canBeTargeted"));
            const float* at = positionOf(env);
            if (!*canBeTargeted || !*activeOf(env) || !at) continue;
            const float dx = at[0] - stmp->triggerPosition[0], dy = at[1] - stmp->triggerPosition[1];
            const float distance = dx * dx + dy * dy;
            // Squared distances are enough for comparing and save the root. A tie keeps the
            // earlier find, so the order of TARGET_SCRIPTS decides.
            if (!best || distance < bestDistance) {
                best = env;
                bestDistance = distance;
            }
        }
    }
    if (!best) {
        stmp->state = tRecord::STATE_DONE;
        return false;
    }
    *static_cast<int8_t*>(best->getParameter("canBeTargeted")) = 0;
    // The flag cleared just above keeps a second catapult from choosing the same target while this
    // one is still aiming.
    stmp->targetEnvironment = best;
    stmp->state = tRecord::STATE_AIMING;
    return true;
}

// Returns 1 for a message it knows, even if the capture missed or came too late, and 0 for an
// unknown name or a missing record.
int32_t cTarmol2CatapultScript::callFunction(IScriptEnvironment* environment, const char* function, const char*)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp || !function) return 0;
    if (std::strcmp(function, "prepareForFadeIn") == 0) {
        setAlpha(stmp->object, 0.0f);
        setAlpha(stmp->triggerObj, 0.0f);
        return 1;
    }
    if (std::strcmp(function, "handlePlayerCapture") != 0) return 0;
    if (stmp->state != tRecord::STATE_WAITING) return 1;
    if (!insideCapture(captureAreaOf(stmp->gameScriptEnvironment), stmp->triggerPosition[0],
                       stmp->triggerPosition[1], TRIGGER_RADIUS))
        return 1;
    // Has to come before the message, which passes on whether a target was found.
    const bool found = findTarget(stmp);
    tellRulesAt(stmp->level, "triggerCapturedAtPosition", stmp->initPosition[0], stmp->initPosition[1], found ? 1 : 0);
    // Turns the current pulse into a countdown that starts at the same brightness. A pulse of 0.5
    // shows alpha 0.75, and 0.75 * fadeDuration divided by fadeDuration in step gives 0.75 again,
    // so the flare does not jump.
    stmp->flareFlashTime = (pulseOf(stmp->flareFlashTime) + 1.0f) * 0.5f * stmp->fadeDuration;
    // The marker is stepped only while waiting and would otherwise stay on screen, frozen.
    hide(stmp->level, stmp->markerObject);
    return 1;
}

void cTarmol2CatapultScript::exit(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp) return;
    // The transform has to let go of bulletPos while both the stone and the record still exist,
    // hence before the deletion.
    if (ITransform* transform = stmp->bullet ? stmp->bullet->getTransform() : nullptr)
        transform->unRegisterUpdatePointer(stmp->bulletPos);
    deleteInstance(stmp->level, stmp->bullet);
    releaseSound(stmp->turningSound);
}
