/*
 * Runs the black dragon, which circles, turns toward a player who is drawing a line, and fires
 * volleys of fireballs. Each step settles a pending death, updates the animations, moves the
 * fireballs and only then flies the dragon and counts down to the next volley. Fireballs belong to
 * the record and are reused, so they fly on after the dragon dies. A capture reported through
 * callFunction merely clears active; the following step notices the difference from lastActive and
 * plays the death.
 */
#include "game/tarmol2/creatures/tarmol2dragonblackscript.h"
#include "kernel/kerneltimer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/level/level.h"
#include "game/common/tarmolcapturearea.h"
#include "game/tarmol2/creatures/tarmol2creature.h"
#include "game/tarmol2/creatures/tarmol2dragon.h"
#include "game/tarmol2/rules/tarmol2gamescript.h"
#include "game/tarmol2/objects/tarmol2objectkit.h"
#include "game/tarmol2/player/tarmol2playercontrolscript.h"
#include "implementation/base/iobject.h"
#include "implementation/kernel/helpers.h"
#include "implementation/sound/isound.h"

namespace {
using tRecord = cTarmol2DragonBlackScriptNativeStruct;

// The heading and twelve degrees to either side.
const float VOLLEY_OFFSETS[TARMOL2_NUM_FIREBALLS] = {TARMOL2_HALF_PI, TARMOL2_HALF_PI - 0.20943952f, 1.7802359f};

void endFireball(tRecord* stmp, uint32_t i)
{
    // Clearing the flag frees the slot, and stepVolley waits until all slots are free. The object
    // is only hidden, since the next volley shows it again.
    stmp->fireballActive[i] = 0;
    tarmol2Show(stmp->level, stmp->fireballObjects[i], false);
    tarmol2CallRulesWithObject(stmp->level, "hideIndicator", stmp->fireballObjects[i]);
}
} // namespace

cTarmol2DragonBlackScriptNativeStructDescription::cTarmol2DragonBlackScriptNativeStructDescription()
{
#define M(field, type) NATIVE_STRUCT_MEMBER(cTarmol2DragonBlackScriptNativeStruct, field, type)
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
    M(shootingTimer, "float");
    M(firingSound, "ISoundInstance*");
    M(deathAnimationObj, "IObject*");
    M(fireballObjects, "IObject*[3]");
    // The array lengths in these strings are plain text and do not follow a change of
    // TARMOL2_NUM_FIREBALLS.
    M(fireballPosX, "float[3]");
    M(fireballPosY, "float[3]");
    M(fireballRot, "float[3]");
    M(canBeKilledByPowerup, "uint8");
    M(fireballActive, "int8[3]");
    M(active, "int8");
    M(lastActive, "int8");
    M(difficulty, "int8");
    M(isMovingClockwise, "int8");
    M(wasDeathAnimationFinished, "bool");
    M(padding, "char[3]");
#undef M
    addTailPadding(sizeof(cTarmol2DragonBlackScriptNativeStruct));
}

void cTarmol2DragonBlackScript::init(IScriptEnvironment* environment)
{
    static const char* method = "cTarmol2DragonBlackScript::init";
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, method, stmp != NULL)) return;
    IScriptEnvironment* rulesEnvironment = tarmol2RulesEnvironmentOf(stmp->level);
    stmp->playerScriptEnvironment = tarmol2PlayerEnvironmentOf(rulesEnvironment);
    // Must be stored before the settings are read at the end of init, because the speed is scaled
    // by it.
    stmp->difficulty = int8_t(tarmol2DifficultyOf(rulesEnvironment));
    KASSERT(MODULE_GAME, method, stmp->object != NULL);
    tarmol2DragonStarts({stmp->level, stmp->object, stmp->objectPos, stmp->initPosition, &stmp->rot});

    cLevel* castle = tarmol2CastleLevel(stmp->level);
    // The model is loaded once and instanced for each slot; without a castle level or a model the
    // slots stay null.
    const uint32_t model = castle ? castle->loadObject(FIREBALL_MODEL) : ILevel::NO_OBJECT;
    for (uint32_t i = 0; i < TARMOL2_NUM_FIREBALLS; ++i) {
        char name[16];
        std::snprintf(name, sizeof(name), "fireball%u", i);
        stmp->fireballObjects[i] =
            castle && model != ILevel::NO_OBJECT ? castle->createObjectInstance(model, name, false, nullptr) : nullptr;
        tarmol2Show(stmp->level, stmp->fireballObjects[i], false);
        stmp->fireballActive[i] = 0;
        tarmol2PlayDefault(stmp->fireballObjects[i], true, true);
    }
    if (ISound* sounds = tarmol2Sound()) stmp->firingSound = sounds->createSoundInstance("dragon_fireball");
    tarmol2PlayDefault(stmp->object, true, true);
    stmp->deathAnimationObj = tarmol2Duplicate(stmp->level, TARMOL2_DEATH_MODEL, "dragonDeath");
    tarmol2Show(stmp->level, stmp->deathAnimationObj, false);
    // Both flags start equal, so the first step sees no change and plays no death.
    stmp->active = stmp->lastActive = 1;
    // A full interval has to pass before the first volley.
    stmp->shootingTimer = VOLLEY_INTERVAL;
    stmp->isMovingClockwise = int8_t(tarmol2Random() % 2);
    stmp->canBeKilledByPowerup = 1;
    // True means that no death animation is pending; false here would make the first step treat
    // the death model as playing.
    stmp->wasDeathAnimationFinished = true;
    const tTarmol2CreatureSettings settings =
        tarmol2ReadCreatureSettings("ini/config/dragon_black.ini", uint32_t(stmp->difficulty));
    stmp->speed = settings.speed;
    stmp->radius = settings.radius;
    stmp->rotationSpeed = settings.rotationSpeed;
}

bool cTarmol2DragonBlackScript::fireballHits(tRecord* stmp, float x, float y)
{
    cTarmol2PlayerControlScriptNativeStruct* player = tarmol2Player(stmp->playerScriptEnvironment);
    // The protection test has to stay first: it also answers true for a null player, which the
    // later terms dereference. A player who is not capturing, or whose line has no corner yet,
    // cannot be hit.
    if (tarmol2PlayerProtected(player) || !player->isCapturing || player->capturingLinePointArray.count == 0)
        return false;
    const bool hit = !player->collidedWithEnemy ? tarmol2TouchesBody(player, x, y, stmp->radius)
                                                : tarmol2TouchesLine(player, x, y, FIREBALL_RADIUS);
    if (hit) tarmol2HitPlayer(player, "A fireball");
    return hit;
}

void cTarmol2DragonBlackScript::moveFireballs(tRecord* stmp, const cTarmol2GameScriptNativeStruct* rules, float dt)
{
    // Stopped time freezes the fireballs in place, while monsterStop does not: under it the dragon
    // stands still and its fireballs keep flying.
    if (rules && rules->timeStopped) return;
    ICaptureArea* area = rules ? rules->captureArea : nullptr;
    // Half a unit above the dragon, so a fireball does not share its depth. After the dragon's
    // death the record's last position still supplies the height.
    const float z = stmp->objectPos[2] + 0.5f;
    for (uint32_t i = 0; i < TARMOL2_NUM_FIREBALLS; ++i) {
        if (!stmp->fireballObjects[i] || !stmp->fireballActive[i]) continue;
        // Uses the angle as it is, without tarmol2HeadingDirection, because VOLLEY_OFFSETS already
        // contains the quarter turn.
        const Vector4 d = tarmol2NormalisedApprox(std::cos(stmp->fireballRot[i]), std::sin(stmp->fireballRot[i]));
        const float x = stmp->fireballPosX[i] + d.x * FIREBALL_SPEED * dt;
        const float y = stmp->fireballPosY[i] + d.y * FIREBALL_SPEED * dt;
        stmp->fireballPosX[i] = x;
        stmp->fireballPosY[i] = y;
        // The hit test comes last and is skipped once an earlier term holds, so a fireball that
        // has reached the level edge or left the 1280 by 800 field cannot hurt the player in that
        // step.
        const bool ended = tarmol2NearLevelEdge(area, Vector4(x, y, 0.0f, 0.0f), FIREBALL_RADIUS) || x < 0.0f ||
                           x > 1280.0f || y < 0.0f || y > 800.0f || fireballHits(stmp, x, y);
        if (ended)
            endFireball(stmp, i);
        else
            tarmol2Place(stmp->fireballObjects[i], x, y, z);
    }
}

void cTarmol2DragonBlackScript::stepVolley(tRecord* stmp, float dt)
{
    stmp->shootingTimer -= dt;
    // Exactly zero still waits; only a negative timer fires.
    if (!(stmp->shootingTimer < 0.0f)) return;
    for (uint32_t i = 0; i < TARMOL2_NUM_FIREBALLS; ++i)
        if (stmp->fireballActive[i]) return;
    stmp->shootingTimer = VOLLEY_INTERVAL;
    tarmol2Play(stmp->firingSound);
    KLOG_MSG(MODULE_GAME, "cTarmol2DragonBlackScript::stepVolley", "Black dragon fires at %.0f, %.0f",
             double(stmp->objectPos[0]), double(stmp->objectPos[1]));
    for (uint32_t i = 0; i < TARMOL2_NUM_FIREBALLS; ++i) {
        // With rot 0 the angles are about 1.571, 1.361 and 1.780, that is 90, 78 and 102 degrees.
        // The first matches the dragon's own flight direction, which adds the same quarter turn to
        // the heading.
        stmp->fireballRot[i] = stmp->rot + VOLLEY_OFFSETS[i];
        stmp->fireballActive[i] = 1;
        stmp->fireballPosX[i] = stmp->objectPos[0];
        stmp->fireballPosY[i] = stmp->objectPos[1];
        tarmol2Place(stmp->fireballObjects[i], stmp->objectPos[0], stmp->objectPos[1], stmp->objectPos[2] + 0.5f);
        tarmol2Turn(stmp->fireballObjects[i], stmp->fireballRot[i]);
        tarmol2Show(stmp->level, stmp->fireballObjects[i], true);
        tarmol2CallRulesWithObject(stmp->level, "showIndicator", stmp->fireballObjects[i]);
    }
}

void cTarmol2DragonBlackScript::step(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp) return;
    // The record keeps no field for the rules: they are looked up each step.
    cTarmol2GameScriptNativeStruct* rules = tarmol2Rules(tarmol2RulesEnvironmentOf(stmp->level));
    // Until the fade is over nothing below runs: no flight, no volley countdown and no death.
    if (!rules || tarmol2FadingIn(rules, &stmp->object, 1)) return;
    // Setting lastActive at once makes the death play a single time, though active stays zero on
    // later steps.
    if (!stmp->active && stmp->lastActive) {
        stmp->lastActive = 0;
        tarmol2CreatureDies(
            {stmp->level, stmp->object, stmp->deathAnimationObj, stmp->objectPos, TARMOL2_DRAGON_DEATH_CUE, true},
            &stmp->wasDeathAnimationFinished);
    }
    // Both flags are needed: setting active again without lastActive does not bring the dragon
    // back in this step.
    const bool alive = stmp->active && stmp->lastActive;
    // Called for a dead dragon too, since this is what ends its death animation.
    tarmol2CreatureAnimates(rules, stmp->level, stmp->object, stmp->deathAnimationObj, alive,
                            &stmp->wasDeathAnimationFinished);
    for (uint32_t i = 0; alive && i < TARMOL2_NUM_FIREBALLS; ++i)
        if (stmp->fireballActive[i])
            tarmol2CreatureAnimates(rules, stmp->level, stmp->fireballObjects[i], nullptr, true, nullptr);
    // Comes after the animation calls; returning earlier would leave the frame animations running
    // during a pause.
    if (rules->paused) return;
    const float dt = cWin32KernelTimer::frameSeconds();
    // Placed before the alive test so that fireballs already in the air finish their flight after
    // the dragon's death.
    moveFireballs(stmp, rules, dt);
    if (!alive) return;
    cTarmol2PlayerControlScriptNativeStruct* player = tarmol2Player(stmp->playerScriptEnvironment);
    // A halted dragon neither moves nor counts down to a volley, but a capturing player can still
    // be hit by it, so the touch is tested once at its resting place.
    if (rules->timeStopped || rules->monsterStop) {
        tarmol2HunterTouch(player, Vector4(stmp->objectPos[0], stmp->objectPos[1], stmp->objectPos[2], 0.0f),
                           stmp->objectPos, stmp->radius, "Black dragon");
        return;
    }
    tarmol2DragonFly({stmp->object, &stmp->rot, &stmp->isMovingClockwise, stmp->objectPos, stmp->speed, stmp->radius,
                      stmp->rotationSpeed, HUNT_FACTOR, "Black dragon"},
                     rules, player, dt);
    // Follows the flight so that the volley takes the heading the dragon has just turned to.
    stepVolley(stmp, dt);
}

void cTarmol2DragonBlackScript::exit(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp) return;
    // Unhooks objectPos from the transform and destroys the death model; the fireballs and the
    // sound instance were made by this script's init and are given up separately below.
    tarmol2DragonEnds(stmp->level, stmp->object, stmp->objectPos, &stmp->deathAnimationObj);
    for (IObject*& fireball : stmp->fireballObjects) tarmol2Destroy(stmp->level, fireball);
    tarmol2Release(stmp->firingSound);
}

int32_t cTarmol2DragonBlackScript::callFunction(IScriptEnvironment* environment, const char* function, const char*)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    // Zero means the call was not handled. A known call returns 1 even when the dragon is already
    // dead or lies outside the captured area.
    if (!stmp || !function || std::strcmp(function, "handlePlayerCapture") != 0) return 0;
    // A second capture before the next step stops here, so the rules hear of each death by capture
    // once.
    if (!stmp->active) return 1;
    cTarmol2GameScriptNativeStruct* rules = tarmol2Rules(tarmol2RulesEnvironmentOf(stmp->level));
    const float x = stmp->objectPos[0], y = stmp->objectPos[1];
    if (!rules || !tarmol2CreatureCaptured(rules->captureArea, x, y, stmp->radius)) return 1;
    // Leaves lastActive at 1 on purpose of the next step, which needs the difference to play the
    // death.
    stmp->active = 0;
    tarmol2CallRulesAt(stmp->level, "dragonBlackCapturedAtPosition", x, y);
    return 1;
}
