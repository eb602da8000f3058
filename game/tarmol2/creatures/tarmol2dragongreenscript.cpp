/*
 * Runs the dragons that circle without fire. init looks up the rules and player environments, sets
 * the dragon up and loads its settings; step then handles death, animation and flight. A capture
 * arrives through callFunction, which only clears active and notifies the rules; the next step
 * that gets past the fade-in sees active differ from lastActive and starts the death. Subclasses
 * change the settings file, the turn factor and the notification through virtual methods.
 */
#include "game/tarmol2/creatures/tarmol2dragongreenscript.h"
#include "kernel/kerneltimer.h"

#include <cstring>
#include <string>

#include "game/tarmol2/creatures/tarmol2creature.h"
#include "game/tarmol2/creatures/tarmol2dragon.h"
#include "game/tarmol2/rules/tarmol2gamescript.h"
#include "game/tarmol2/objects/tarmol2objectkit.h"
#include "game/tarmol2/player/tarmol2playercontrolscript.h"
#include "implementation/base/iobject.h"
#include "implementation/kernel/helpers.h"

namespace {
using tRecord = cTarmol2DragonGreenScriptNativeStruct;
} // namespace

// The names and types repeat the record in its declared order, so a member added to the struct
// needs a line at the same place here.
cTarmol2DragonGreenScriptNativeStructDescription::cTarmol2DragonGreenScriptNativeStructDescription()
{
#define M(field, type) NATIVE_STRUCT_MEMBER(cTarmol2DragonGreenScriptNativeStruct, field, type)
    M(gameScriptEnvironment, "IScriptEnvironment*");
    M(playerScriptEnvironment, "IScriptEnvironment*");
    M(level, "ILevel*");
    M(object, "IObject*");
    M(speed, "float");
    M(radius, "float");
    M(objectPos, "float[3]");
    M(initPosition, "float[3]");
    M(initRotation, "float[9]");
    M(rot, "float");
    M(rotationSpeed, "float");
    M(deathAnimationObj, "IObject*");
    M(canBeKilledByPowerup, "uint8");
    M(active, "int8");
    M(lastActive, "int8");
    M(difficulty, "int8");
    M(isMovingClockwise, "int8");
    M(wasDeathAnimationFinished, "bool");
    M(padding, "char[2]");
#undef M
    addTailPadding(sizeof(cTarmol2DragonGreenScriptNativeStruct));
}

const char* cTarmol2DragonGreenScript::captureNotificationFor(const char* objectName)
{
    // The text may stand anywhere in the name, so dragon_red.2 gives the red notification; a null
    // name or one without it gives the green one.
    return objectName && std::strstr(objectName, "dragon_red") ? "dragonRedCapturedAtPosition"
                                                               : "dragonGreenCapturedAtPosition";
}

const char* cTarmol2DragonGreenScript::captureNotification(IObject* object) const
{
    return captureNotificationFor(object ? object->getObjectName() : nullptr);
}

void cTarmol2DragonGreenScript::init(IScriptEnvironment* environment)
{
    // className comes from the constructor, so a bone dragon reports itself as
    // cTarmol2DragonBoneScript::init.
    const std::string method = std::string(className) + "::init";
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, method.c_str(), stmp != NULL)) return;
    // The order matters: the player environment and the difficulty are both looked up through the
    // rules environment, and the settings below are read for that difficulty.
    stmp->gameScriptEnvironment = tarmol2RulesEnvironmentOf(stmp->level);
    stmp->playerScriptEnvironment = tarmol2PlayerEnvironmentOf(stmp->gameScriptEnvironment);
    stmp->difficulty = int8_t(tarmol2DifficultyOf(stmp->gameScriptEnvironment));
    KASSERT(MODULE_GAME, method.c_str(), stmp->object != NULL);
    tarmol2DragonStarts({stmp->level, stmp->object, stmp->objectPos, stmp->initPosition, &stmp->rot});
    tarmol2PlayDefault(stmp->object, true, true);
    stmp->deathAnimationObj = tarmol2Duplicate(stmp->level, TARMOL2_DEATH_MODEL, "dragonDeath");
    tarmol2Show(stmp->level, stmp->deathAnimationObj, false);
    // Equal flags mean that no death is pending, so the first step does not start one.
    stmp->active = stmp->lastActive = 1;
    stmp->isMovingClockwise = int8_t(tarmol2Random() % 2);
    stmp->canBeKilledByPowerup = 1;
    stmp->wasDeathAnimationFinished = true;
    const tTarmol2CreatureSettings settings = tarmol2ReadCreatureSettings(iniFile(), uint32_t(stmp->difficulty));
    stmp->speed = settings.speed;
    stmp->radius = settings.radius;
    stmp->rotationSpeed = settings.rotationSpeed;
}

void cTarmol2DragonGreenScript::step(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp) return;
    cTarmol2GameScriptNativeStruct* rules = tarmol2Rules(stmp->gameScriptEnvironment);
    if (!rules || tarmol2FadingIn(rules, &stmp->object, 1)) return;
    // A capture leaves active at 0 and lastActive at 1. Clearing lastActive makes both 0, so the
    // death starts only once.
    if (!stmp->active && stmp->lastActive) {
        stmp->lastActive = 0;
        tarmol2CreatureDies(
            {stmp->level, stmp->object, stmp->deathAnimationObj, stmp->objectPos, TARMOL2_DRAGON_DEATH_CUE, true},
            &stmp->wasDeathAnimationFinished);
    }
    // Both flags count: setting active back to 1 after a death would leave lastActive at 0, and
    // the dragon would still not fly.
    const bool alive = stmp->active && stmp->lastActive;
    tarmol2CreatureAnimates(rules, stmp->level, stmp->object, stmp->deathAnimationObj, alive,
                            &stmp->wasDeathAnimationFinished);
    if (rules->paused || !alive) return;
    cTarmol2PlayerControlScriptNativeStruct* player = tarmol2Player(stmp->playerScriptEnvironment);
    // While time or the monsters are stopped the dragon does not fly, but the touch test still
    // runs at the place where it hangs.
    if (rules->timeStopped || rules->monsterStop) {
        tarmol2HunterTouch(player, Vector4(stmp->objectPos[0], stmp->objectPos[1], stmp->objectPos[2], 0.0f),
                           stmp->objectPos, stmp->radius, className);
        return;
    }
    // huntFactor is 0 here and 3.5 for the bone dragon. The angle and the direction go in by
    // address, so the flight can change them in the record.
    tarmol2DragonFly({stmp->object, &stmp->rot, &stmp->isMovingClockwise, stmp->objectPos, stmp->speed, stmp->radius,
                      stmp->rotationSpeed, huntFactor(), className},
                     rules, player, cWin32KernelTimer::frameSeconds());
}

void cTarmol2DragonGreenScript::exit(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (stmp) tarmol2DragonEnds(stmp->level, stmp->object, stmp->objectPos, &stmp->deathAnimationObj);
}

int32_t cTarmol2DragonGreenScript::callFunction(IScriptEnvironment* environment, const char* function, const char*)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    // 0 means the call was not handled here; 1 means it was, even if the dragon is already
    // inactive or was not captured.
    if (!stmp || !function || std::strcmp(function, "handlePlayerCapture") != 0) return 0;
    if (!stmp->active) return 1;
    cTarmol2GameScriptNativeStruct* rules = tarmol2Rules(stmp->gameScriptEnvironment);
    const float x = stmp->objectPos[0], y = stmp->objectPos[1];
    if (!rules || !tarmol2CreatureCaptured(rules->captureArea, x, y, stmp->radius)) return 1;
    // Cleared before the rules are told, so a further capture call returns above and the dragon is
    // not reported twice.
    stmp->active = 0;
    tarmol2CallRulesAt(stmp->level, captureNotification(stmp->object), x, y);
    return 1;
}
