/*
 * Plays the key's way from the field to its gate as a small state machine. The gate script fills
 * in the shared fields and later sets the state to KEY_CAPTURED; until then a step changes nothing
 * on screen. From there each step starts or reads the opening object's animation, turns its frame
 * length into seconds and moves the phases on by the frame time. The gate learns that it may open
 * through doOpenPtr, which points into the gate's own record, so that record has to outlive the
 * pointer.
 */
#include "game/tarmol2/objects/tarmol2gateopeningscript.h"
#include "kernel/kerneltimer.h"

#include <cmath>

#include "base/scene/uvanim.h"
#include "game/tarmol2/creatures/tarmol2creature.h"
#include "game/tarmol2/objects/tarmol2objectkit.h"
#include "implementation/base/iobject.h"
#include "implementation/kernel/helpers.h"

namespace {
using tRecord = cTarmol2GateOpeningScriptNativeStruct;

// The gate stands at z 87, so the opening object and the key each get a depth of their own, half a
// unit apart.
constexpr float OPENING_Z = 86.5f;
constexpr float KEY_Z = 86.0f;
// Frames of the opening animation each phase lasts, by state.
constexpr float PHASE_FRAMES[6] = {0, 13, 13, 9, 5, 0};

void scaleAndTurn(IObject* object, float scale, float angle)
{
    tarmol2Turn(object, angle, scale, scale);
}
} // namespace

cTarmol2GateOpeningScriptNativeStructDescription::cTarmol2GateOpeningScriptNativeStructDescription()
{
#define M(field, type) NATIVE_STRUCT_MEMBER(cTarmol2GateOpeningScriptNativeStruct, field, type)
    M(level, "ILevel*");
    M(object, "IObject*");
    M(keyObject, "IObject*");
    M(triggerObj, "IObject*");
    M(keyTimer, "float");
    M(gatePos, "float[2]");
    M(doOpenPtr, "uint8*");
    M(state, "uint8");
    M(orientation, "uint8");
    M(gateId, "uint8");
    M(wasAnimationFinished, "bool");
#undef M
    addTailPadding(sizeof(cTarmol2GateOpeningScriptNativeStruct));
}

// The curve starts fast and settles gently: x = 0.5 leaves t = 0.5 and gives 0.75. The NaN test
// comes first because a phase of zero length at timer zero divides 0 by 0, and such a phase has to
// count as complete.
float cTarmol2GateOpeningScript::ease(float x)
{
    if (std::isnan(x)) return 1.0f;
    const float t = 1.0f - clampFloat(x, 0.0f, 1.0f);
    return 1.0f - t * t;
}

void cTarmol2GateOpeningScript::init(IScriptEnvironment* environment)
{
    static const char* method = "cTarmol2GateOpeningScript::init";
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, method, stmp != NULL)) return;
    KASSERT(MODULE_GAME, method, stmp->object != NULL);
    tarmol2Show(stmp->level, stmp->object, false);
    tarmol2Place(stmp->object, stmp->gatePos[0], stmp->gatePos[1], OPENING_Z);
    if (stmp->orientation == 1) tarmol2Turn(stmp->object, TARMOL2_HALF_PI);
    // This second key is a copy owned by this script and destroyed in exit; triggerObj is the key
    // already lying on the field. It waits hidden at the gate, showing the frame of its gate's
    // number.
    stmp->keyObject = tarmol2Duplicate(stmp->level, "/Common/key/gateKey", nullptr);
    tarmol2Show(stmp->level, stmp->keyObject, false);
    tarmol2Place(stmp->keyObject, stmp->gatePos[0], stmp->gatePos[1], KEY_Z);
    tarmol2ShowFrame(stmp->keyObject, stmp->gateId);
    // True means there is no animation to clean up after, so step leaves the hidden objects alone
    // until playback has started.
    stmp->wasAnimationFinished = true;
}

void cTarmol2GateOpeningScript::step(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp) return;
    cUvAnimComponent* uv = tarmol2UvOf(stmp->object);
    if (stmp->state >= tRecord::KEY_CAPTURED && stmp->state <= tRecord::KEY_TURNING) {
        // Playback starts once, since stepPhases leaves KEY_CAPTURED in the same step.
        if (stmp->state == tRecord::KEY_CAPTURED && uv && !uv->isPlaying()) {
            uv->playAnimation("(default)", 0, 0);
            stmp->wasAnimationFinished = false;
        }
        if (uv) {
            const uint8_t id = uv->getAnimationId("(default)");
            const uint16_t frames = id != cUvAnimComponent::NO_ANIMATION ? uv->getAnimationLength(id) : 0;
            // An animation that is missing or has no frames gives 0 seconds per frame. Every phase
            // then has length zero and ends at once, one phase per step, so the gate still opens.
            const float secondsPerFrame = frames ? uv->getAnimationDuration(id) / float(frames) : 0.0f;
            stepPhases(stmp, cWin32KernelTimer::frameSeconds(), secondsPerFrame);
        }
    }
    // This stands outside the state test because the animation may outlast the last phase: the
    // objects are hidden when playback ends, even if the state is already DONE.
    if (!stmp->wasAnimationFinished && uv && uv->isFinished()) {
        tarmol2Show(stmp->level, stmp->object, false);
        tarmol2Show(stmp->level, stmp->keyObject, false);
        stmp->wasAnimationFinished = true;
    }
}

void cTarmol2GateOpeningScript::stepPhases(tRecord* stmp, float dt, float secondsPerFrame)
{
    stmp->keyTimer += dt;
    if (stmp->state == tRecord::KEY_CAPTURED) {
        tarmol2Show(stmp->level, stmp->object, true);
        tarmol2Show(stmp->level, stmp->keyObject, true);
        stmp->state = tRecord::KEY_FLYING;
    }
    // The length is taken after the switch to KEY_FLYING, so the flight uses entry 2. At 0.04
    // seconds per frame the flight lasts 0.52 s, the pause 0.36 s and the turn 0.2 s.
    const float length = PHASE_FRAMES[stmp->state < 6 ? stmp->state : 0] * secondsPerFrame;
    const float e = ease(stmp->keyTimer / length);
    const bool ended = !(stmp->keyTimer < length);
    switch (stmp->state) {
    case tRecord::KEY_FLYING:
        if (!ended) {
            // The two keys cross-fade: at e = 0.75 the field key has alpha 0.25 and scale 2.875,
            // while the gate key has alpha 0.75 and scale 1.625.
            tarmol2SetAlpha(stmp->triggerObj, 1.0f - e);
            scaleAndTurn(stmp->triggerObj, 1.0f + 2.5f * e, 0.0f);
            tarmol2SetAlpha(stmp->keyObject, e);
            scaleAndTurn(stmp->keyObject, 1.0f + 2.5f * (1.0f - e), 0.0f);
        } else {
            tarmol2Show(stmp->level, stmp->triggerObj, false);
            tarmol2SetAlpha(stmp->keyObject, 1.0f);
            scaleAndTurn(stmp->keyObject, 1.0f, 0.0f);
            stmp->state = tRecord::PAUSING;
            // Subtracting the length instead of clearing the timer carries the overshoot into the
            // next phase, so the total time does not depend on the frame rate.
            stmp->keyTimer -= length;
        }
        break;
    case tRecord::PAUSING:
        if (ended) {
            // The gate reads this flag in its own step and changes its drawing there, while the
            // key begins to turn.
            if (stmp->doOpenPtr) *stmp->doOpenPtr = 1;
            stmp->state = tRecord::KEY_TURNING;
            stmp->keyTimer -= length;
        }
        break;
    case tRecord::KEY_TURNING:
        if (!ended) {
            tarmol2SetAlpha(stmp->keyObject, 1.0f - e);
            scaleAndTurn(stmp->keyObject, 1.0f, e * TARMOL2_HALF_PI);
        } else {
            stmp->state = tRecord::DONE;
        }
        break;
    default: break;
    }
}

void cTarmol2GateOpeningScript::exit(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (stmp) tarmol2Destroy(stmp->level, stmp->keyObject);
}
