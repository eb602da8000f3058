/*
 * Runs a bat cave that stays closed until the player captures it and then lets its bats out one by
 * one. callFunction moves the state from closed to releasing, step counts the release timer down
 * and calls releaseBat, and the last bat turns the state to empty. The eyes blink until then.
 * Released bats are separate level instances found again by name, which is how exit removes them.
 */
#include "game/tarmol2/objects/tarmol2batcavescript.h"

#include <cstdio>
#include <cstring>

#include "base/config/configreader.h"
#include "game/tarmol2/objects/tarmol2levelobject.h"
#include "game/tarmol2/rules/tarmol2gamescript.h"
#include "implementation/base/ilevel.h"
#include "implementation/kernel/helpers.h"
#include "implementation/script/iscriptcomponent.h"

using namespace tarmol2obj;

namespace {
using tRecord = cTarmol2BatcaveScriptNativeStruct;

// A released bat is named by the count of bats its cave still holds, one
// byte: the names the caves give run through these.
constexpr uint32_t NUM_BAT_NAMES = 256;

// Taking the array by reference keeps sizeof at 32; through a plain pointer it would be the size
// of the pointer.
void batName(char (&name)[32], uint32_t index)
{
    std::snprintf(name, sizeof(name), "caveBat%u", unsigned(index));
}
} // namespace

// Follows the struct field by field, so both have to be changed together.
cTarmol2BatcaveScriptNativeStructDescription::cTarmol2BatcaveScriptNativeStructDescription()
{
#define M(field, type) NATIVE_STRUCT_MEMBER(cTarmol2BatcaveScriptNativeStruct, field, type)
    M(gameScriptEnvironment, "IScriptEnvironment*");
    M(level, "ILevel*");
    M(object, "IObject*");
    M(eyes, "IObject*");
    M(initPosition, "float[3]");
    M(initRotation, "float[9]");
    M(releaseTimer, "float");
    M(releaseTime, "float");
    M(radius, "float");
    M(blinkTimer, "float");
    M(state, "uint8");
    M(nBats, "uint8");
    M(isBlinking, "uint8");
    M(directionId, "uint8");
#undef M
    addTailPadding(sizeof(cTarmol2BatcaveScriptNativeStruct));
}

// Gives the seconds until the next blink: a random value of 0 gives 1 second and 32767 gives about
// 6.
float cTarmol2BatcaveScript::blinkInterval(int32_t randomValue) { return 1.0f + float(randomValue) * 0.00015259255f; }

// The result counts quarter turns: init multiplies it by HALF_PI to turn the model and also uses
// it as the frame number.
uint8_t cTarmol2BatcaveScript::directionOf(float angle) { return turnsOf(angle, PI / 8.0f, 2.0f / PI); }

// Reads level, object, initPosition and initRotation from the record, so they have to be filled in
// before this runs.
void cTarmol2BatcaveScript::init(IScriptEnvironment* environment)
{
    static const char* method = "cTarmol2BatcaveScript::init";
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, method, stmp != NULL)) return;
    stmp->gameScriptEnvironment = rulesEnvironmentOf(stmp->level);
    KASSERT(MODULE_GAME, method, stmp->object != NULL);
    stmp->initPosition[2] = CAVE_Z;
    place(stmp->object, stmp->initPosition[0], stmp->initPosition[1], CAVE_Z);
    stmp->directionId = directionOf(headingOf(stmp->initRotation));
    rotateZ(stmp->object, float(stmp->directionId) * HALF_PI);
    setFrame(stmp->object, stmp->directionId);
    // exit does not delete the eyes, so eyes already in the record are used again instead of a
    // second pair being made.
    if (!stmp->eyes)
        stmp->eyes = createChild(stmp->level, "/Common/bat_cave/bat_eye", "bat_eye", stmp->object, 0, 0, -0.5f);
    if (stmp->eyes) {
        show(stmp->level, stmp->eyes);
        place(stmp->eyes, 0, 0, -0.5f);
    }
    stmp->state = tRecord::STATE_CLOSED;
    // Zero makes the first bat leave in the first running step after the capture; releaseTime only
    // separates the bats that follow.
    stmp->releaseTimer = 0.0f;
    stmp->blinkTimer = blinkInterval(krvRand());
    stmp->radius = 35.0f;
    int32_t bats = 3;
    stmp->releaseTime = 5.0f;
    if (cConfigReader* ini = openConfig("batcave.ini")) {
        stmp->radius = ini->getFloat("radius", 35.0f);
        bats = ini->getInt("nBats", 3);
        stmp->releaseTime = ini->getFloat("releaseTime", 5.0f);
        closeConfig(ini);
    }
    // The count is a byte: a value outside it would wrap to another count.
    if (bats < 0 || bats > 255) {
        KLOG_WRN(MODULE_GAME, method, "nBats %d is out of range 0-255; the cave holds %d", bats, bats < 0 ? 0 : 255);
        bats = bats < 0 ? 0 : 255;
    }
    stmp->nBats = uint8_t(bats);
}

void cTarmol2BatcaveScript::step(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp) return;
    cTarmol2GameScriptNativeStruct* game = rulesOf(stmp->gameScriptEnvironment);
    if (!game) return;
    if (stepEndsInFadeIn(game, [&](float alpha) {
            setAlpha(stmp->object, alpha);
            setAlpha(stmp->eyes, alpha);
        }))
        return;
    if (game->paused || game->timeStopped) return;
    const float dt = deltaSeconds();
    // An empty cave must not blink, or the next blink would show the eyes that releaseBat has
    // hidden.
    if (stmp->state != tRecord::STATE_EMPTY && stmp->eyes) {
        stmp->blinkTimer -= dt;
        if (stmp->blinkTimer < 0.0f) {
            if (stmp->isBlinking) {
                show(stmp->level, stmp->eyes);
                stmp->isBlinking = 0;
                stmp->blinkTimer = blinkInterval(krvRand());
            } else {
                // The eyes stay hidden for a tenth of a second, then stay open for a new random
                // interval.
                hide(stmp->level, stmp->eyes);
                stmp->isBlinking = 1;
                stmp->blinkTimer = 0.1f;
            }
        }
    }
    // monsterStop holds the countdown where it is, while the blinking above goes on.
    if (stmp->state == tRecord::STATE_RELEASING && !game->monsterStop) {
        stmp->releaseTimer -= dt;
        if (stmp->releaseTimer < 0.0f) releaseBat(stmp);
    }
}

// Counts down before naming: a cave with 3 bats lets out caveBat2, caveBat1 and caveBat0. With a
// releaseTime of 5 they leave about 0, 5 and 10 seconds after the capture.
void cTarmol2BatcaveScript::releaseBat(tRecord* stmp)
{
    static const char* method = "cTarmol2BatcaveScript::releaseBat";
    // A cave that holds no bat has nothing to let out; its count must not wrap.
    if (stmp->nBats == 0) {
        stmp->state = tRecord::STATE_EMPTY;
        hide(stmp->level, stmp->eyes);
        return;
    }
    --stmp->nBats;
    if (stmp->nBats == 0) {
        // The state changes together with the last bat, so step does not start another countdown
        // for a cave without bats.
        stmp->state = tRecord::STATE_EMPTY;
        hide(stmp->level, stmp->eyes);
    }
    char name[32];
    batName(name, stmp->nBats);
    IObject* bat = duplicate(stmp->level, BAT_MODEL, name);
    // Sent after the duplicate exists, so that the new bat can be among the collected components.
    tellRules(stmp->level, "collectCapturableObjectScriptComponents");
    IScriptComponent* batScriptComponent = scriptOf(bat);
    KASSERT(MODULE_GAME, method, batScriptComponent != NULL);
    if (IScriptEnvironment* env = batScriptComponent ? batScriptComponent->getEnvironment() : nullptr) {
        env->writeField("isSeakingLevelEdge", uint8_t(1), method);
        // Picks -1 for an even random number and 1 for an odd one.
        env->writeField("flyingDirection", int8_t(krvRand() % 2 == 0 ? -1 : 1), method);
        // Starts the bat at the cave's x and y; the height in the bat's own record is left alone.
        if (auto* at = env->fieldAddress<float[3]>("initPosition", method)) {
            (*at)[0] = stmp->initPosition[0];
            (*at)[1] = stmp->initPosition[1];
        }
    }
    stmp->releaseTimer = stmp->releaseTime;
    playCue("batReleased");
    KLOG_MSG(MODULE_GAME, method, "A bat leaves the cave at %.0f, %.0f", double(stmp->initPosition[0]),
             double(stmp->initPosition[1]));
}

void cTarmol2BatcaveScript::exit(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp || !stmp->level) return;
    // The bats a cave lets out are instances made while the level plays: a
    // level started again (the editor's Stop) begins with none of them out,
    // and none is saved with the level. Every cave names its bats alike, so
    // the first cave to leave takes all of them.
    bool removed = false;
    // Goes through all the names without stopping at a gap, because the highest number leaves
    // first: with one of 3 bats out, caveBat2 exists but caveBat0 does not.
    for (uint32_t u = 0; u < NUM_BAT_NAMES; ++u) {
        char name[32];
        batName(name, u);
        // An unloading level holds no instances any more: it finds none here.
        while (IObject* bat = stmp->level->getInstanceByName(name)) {
            deleteInstance(stmp->level, bat);
            removed = true;
        }
    }
    // One call after all deletions is enough, and none is made when no bat was out.
    if (removed) tellRules(stmp->level, "collectCapturableObjectScriptComponents");
}

int32_t cTarmol2BatcaveScript::callFunction(IScriptEnvironment* environment, const char* function, const char*)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp || !function) return 0;
    // Starts the cave and its eyes invisible; the fade-in callback in step then sets the alpha of
    // both.
    if (std::strcmp(function, "prepareForFadeIn") == 0) {
        setAlpha(stmp->object, 0.0f);
        setAlpha(stmp->eyes, 0.0f);
        return 1;
    }
    if (std::strcmp(function, "handlePlayerCapture") != 0) return 0;
    const float x = stmp->initPosition[0], y = stmp->initPosition[1];
    // Only a closed cave reacts, so capturing it again neither reports it twice nor restarts the
    // release.
    if (stmp->state == tRecord::STATE_CLOSED &&
        insideCapture(captureAreaOf(stmp->gameScriptEnvironment), x, y, stmp->radius)) {
        stmp->state = tRecord::STATE_RELEASING;
        // The frames from 4 on repeat the directions for the captured cave: direction 1 changes
        // from frame 1 to frame 5.
        setFrame(stmp->object, uint16_t(stmp->directionId + 4));
        tellRulesAt(stmp->level, "batcaveCapturedAtPosition", x, y);
        playCue("batCave");
    }
    return 1;
}
