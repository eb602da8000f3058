/*
 * Lets a zombie wander in a straight line and turn at random when a wall, a gate or the level edge
 * blocks it. step handles death, animation and stopped time, then walk splits the frame into
 * slices and tries one move in each. terrainFactor slows the move, and wallInTheWay and
 * gateInTheWay judge the place it would lead to. The heading in the record lasts between frames
 * and changes only at an obstacle or while the player is capturing. A capture clears active in
 * callFunction, and a later step plays the death.
 */
#include "game/tarmol2/creatures/tarmol2zombiescript.h"
#include "kernel/kerneltimer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/level/level.h"
#include "base/scene/polygon2d.h"
#include "game/common/tarmolcapturearea.h"
#include "game/tarmol2/creatures/tarmol2creature.h"
#include "game/tarmol2/rules/tarmol2gamescript.h"
#include "game/tarmol2/objects/tarmol2objectkit.h"
#include "game/tarmol2/player/tarmol2playercontrolscript.h"
#include "implementation/base/iobject.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/helpers.h"
#include "script/scriptsystem.h"

namespace {
using tRecord = cTarmol2ZombieScriptNativeStruct;
constexpr float Z = cTarmol2ZombieScript::ZOMBIE_Z;

// Both kinds of gate are asked the same question in gateInTheWay, so another kind of gate has to
// be listed here and answer isGateInTheWay.
const char* const GATE_SCRIPTS[] = {"tarmol2GateScript", "tarmol2GateDarkScript"};

// The area lists are walked with an 8-bit index: a level holds at most 255 of each.
bool insideAny(Vector4** polygons, const uint32_t* counts, uint32_t n, const Vector4& at)
{
    // With n = 300 only the first 255 areas are tested. Missing lists, missing polygons and those
    // with fewer than three points are skipped and count as outside.
    const uint32_t limit = std::min<uint32_t>(n, 255);
    for (uint32_t i = 0; polygons && counts && i < limit; ++i)
        if (polygons[i] && counts[i] >= 3 && pointInPolygon2D(at, polygons[i], counts[i], false)) return true;
    return false;
}
} // namespace

// Follows the order of the record's members; a change to the struct has to be repeated here.
cTarmol2ZombieScriptNativeStructDescription::cTarmol2ZombieScriptNativeStructDescription()
{
#define M(field, type) NATIVE_STRUCT_MEMBER(cTarmol2ZombieScriptNativeStruct, field, type)
    M(levelScriptEnvironment, "IScriptEnvironment*");
    M(playerScriptEnvironment, "IScriptEnvironment*");
    M(level, "ILevel*");
    M(object, "IObject*");
    M(deathAnimationObj, "IObject*");
    M(speed, "float");
    M(radius, "float");
    M(objectPos, "float[3]");
    M(initPosition, "float[3]");
    M(initRotation, "float[9]");
    M(rotation, "float");
    M(rotationSpeed, "float");
    M(canBeKilledByPowerup, "uint8");
    M(difficulty, "uint8");
    M(active, "uint8");
    M(lastActive, "uint8");
    M(wasDeathAnimationFinished, "bool");
    M(padding, "char[3]");
#undef M
    addTailPadding(sizeof(cTarmol2ZombieScriptNativeStruct));
}

void cTarmol2ZombieScript::init(IScriptEnvironment* environment)
{
    static const char* method = "cTarmol2ZombieScript::init";
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, method, stmp != NULL)) return;
    // Comes first because the player environment and the difficulty are both looked up through it.
    stmp->levelScriptEnvironment = tarmol2RulesEnvironmentOf(stmp->level);
    stmp->playerScriptEnvironment = tarmol2PlayerEnvironmentOf(stmp->levelScriptEnvironment);
    stmp->difficulty = tarmol2DifficultyOf(stmp->levelScriptEnvironment);
    KASSERT(MODULE_GAME, method, stmp->object != NULL);
    tarmol2Show(stmp->level, stmp->object, true);
    // The transform gets the address of objectPos inside the record, so exit must unregister it.
    // The script itself only reads the array.
    if (stmp->object && stmp->object->getTransform())
        stmp->object->getTransform()->registerUpdatePointer(stmp->objectPos, UPDATE_WORLD_POSITION_FLOATS);
    // Starts at a random whole degree from 0 to 359; the heading is kept in the unit that
    // TARMOL2_DEGREE converts to.
    stmp->rotation = float(tarmol2Random() % 360) * TARMOL2_DEGREE;
    tarmol2Turn(stmp->object, stmp->rotation);
    stmp->initPosition[2] = Z;
    tarmol2Place(stmp->object, stmp->initPosition[0], stmp->initPosition[1], Z);
    tarmol2PlayDefault(stmp->object, true, true);
    stmp->deathAnimationObj = tarmol2Duplicate(stmp->level, TARMOL2_DEATH_MODEL, "zombieDeath");
    tarmol2Show(stmp->level, stmp->deathAnimationObj, false);
    // Both flags start equal, so the first step finds no death to handle.
    stmp->active = stmp->lastActive = 1;
    stmp->canBeKilledByPowerup = 1;
    stmp->wasDeathAnimationFinished = true;
    const tTarmol2CreatureSettings settings = tarmol2ReadCreatureSettings("ini/config/zombie.ini", stmp->difficulty);
    stmp->speed = settings.speed;
    stmp->radius = settings.radius;
    stmp->rotationSpeed = settings.rotationSpeed;
}

float cTarmol2ZombieScript::terrainFactor(const cTarmol2GameScriptNativeStruct* rules, const Vector4& at)
{
    if (!rules) return 1.0f;
    // Swamps are tested first, so where a swamp and water overlap the factor is 0.5 and not 0.7.
    if (insideAny(rules->swampPoints, rules->nSwampPoints, rules->nSwamps, at)) return 0.5f;
    if (insideAny(rules->waterPoints, rules->nWaterPoints, rules->nWaters, at)) return 0.7f;
    return 1.0f;
}

bool cTarmol2ZombieScript::wallInTheWay(const cTarmol2GameScriptNativeStruct* rules, const Vector4& from,
                                        const Vector4& to, const Vector4& ahead, float radius)
{
    if (!rules || !rules->wallPoints || !rules->nWallPoints) return false;
    // A move counts only when the whole-number part of x or y changes: 10.2 to 10.9 does not, 10.9
    // to 11.1 does. Slow zombies may therefore skip the crossing test for several slices.
    const bool moved = std::trunc(to.x) != std::trunc(from.x) || std::trunc(to.y) != std::trunc(from.y);
    const uint32_t nWalls = std::min<uint32_t>(rules->nWalls, 255);
    for (uint32_t w = 0; w < nWalls; ++w) {
        const Vector4* wall = rules->wallPoints[w];
        const uint32_t c = rules->nWallPoints[w];
        if (!wall || c == 0) continue;
        // With three or more points the wall is also an area, and a target inside it is blocked
        // even if no edge is near.
        if (c >= 3 && pointInPolygon2D(to, wall, c, false)) return true;
        // The tested line runs from ahead to the target, not from the old position. Here the wall
        // is an open chain: four points give three edges.
        if (moved)
            for (uint32_t k = 1; k < c; ++k)
                if (segmentsIntersect2D(ahead, to, wall[k - 1], wall[k])) return true;
        // Here the wall is closed: with c = 4 the index k % c turns 4 into 0 and adds the edge
        // from the last point to the first. This test also runs when moved is false, so the radius
        // is still kept clear.
        for (uint32_t k = 1; k <= c; ++k)
            if (isPointNearSegment2D(to, wall[k - 1], wall[k % c], radius)) return true;
    }
    return false;
}

bool cTarmol2ZombieScript::gateInTheWay(ILevel* level, const Vector4& from, const Vector4& to, const Vector4& ahead,
                                        float radius)
{
    cLevel* castle = tarmol2CastleLevel(level);
    auto* scripts = kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM);
    // Without the level or the script system no gate can be asked, and the way counts as free.
    if (!castle || !scripts) return false;
    const bool moved = std::trunc(to.x) != std::trunc(from.x) || std::trunc(to.y) != std::trunc(from.y);
    char text[128];
    // callFunction takes only text, so the two points, the moved flag and the radius travel as a
    // string. The gate scripts read this form, so its order and labels must stay in step with
    // them.
    std::snprintf(text, sizeof(text), "%f, %f, %f, %f, isMoved=%d, radius=%f", double(ahead.x), double(ahead.y),
                  double(to.x), double(to.y), moved ? 1 : 0, double(radius));
    // The first gate that answers 1 ends the search.
    for (const char* name : GATE_SCRIPTS)
        for (uint32_t i = 0, n = castle->getNScriptComponent(name); i < n; ++i)
            if (scripts->callFunction(castle->getScriptComponent(name, i), "isGateInTheWay", text) == 1) return true;
    return false;
}

void cTarmol2ZombieScript::walk(tRecord* stmp, cTarmol2GameScriptNativeStruct* rules, float dt)
{
    cTarmol2PlayerControlScriptNativeStruct* player = tarmol2Player(stmp->playerScriptEnvironment);
    ICaptureArea* area = rules ? rules->captureArea : nullptr;
    // Slices advance this copy, and the object is placed only once after the loop, so each slice
    // starts from where the last one ended.
    Vector4 pos(stmp->objectPos[0], stmp->objectPos[1], stmp->objectPos[2], 0.0f);
    for (float remaining = dt; remaining > 0.0f;) {
        const float slice = std::min(remaining, TARMOL2_MAX_CREATURE_SLICE);
        // The zombie turns toward the player only during a capture; otherwise it keeps its
        // heading.
        if (player && player->isCapturing)
            stmp->rotation =
                tarmol2TurnToward(stmp->rotation, pos, player->objectPos, stmp->rotationSpeed, 1.0f, slice);
        // Taken at the present position, not at the target. With a speed of 40 and a slice of 0.1
        // the step is 4 on plain ground and 2 in a swamp.
        const float f = terrainFactor(rules, pos);
        const Vector4 dir = tarmol2HeadingDirection(stmp->rotation);
        const Vector4 next(pos.x + dir.x * f * slice * stmp->speed, pos.y + dir.y * f * slice * stmp->speed, pos.z,
                           0.0f);
        // A point one direction vector away, whatever the speed or terrain; the wall and gate
        // tests use it as the other end of their line.
        const Vector4 ahead(pos.x + dir.x, pos.y + dir.y, pos.z, 0.0f);
        // The tests stop at the first hit, so the gate scripts are called only when no wall
        // blocks.
        const bool blocked = wallInTheWay(rules, pos, next, ahead, stmp->radius) ||
                             gateInTheWay(stmp->level, pos, next, ahead, stmp->radius) ||
                             tarmol2NearLevelEdge(area, next, stmp->radius);
        // Adds 90 to 269 degrees, so a random value of 100 turns the zombie by 190. It stays where
        // it is, the slice is used up, and the new heading is tried in the next one.
        if (blocked)
            stmp->rotation += float(tarmol2Random() % 180 + 90) * TARMOL2_DEGREE;
        else
            pos = next;
        remaining -= slice;
        // Runs after every slice, blocked or not, so contact is also tested along the way in a
        // long frame.
        tarmol2ZombieTouch(player, pos, stmp->objectPos, stmp->radius, "Zombie");
    }
    tarmol2Place(stmp->object, pos.x, pos.y, pos.z);
    tarmol2Turn(stmp->object, stmp->rotation);
}

void cTarmol2ZombieScript::step(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, "cTarmol2ZombieScript::step", stmp != NULL)) return;
    cTarmol2GameScriptNativeStruct* rules = tarmol2Rules(stmp->levelScriptEnvironment);
    if (!rules || tarmol2FadingIn(rules, &stmp->object, 1)) return;
    // A dead zombie stays dead: only the change to 0 is handled.
    if (!stmp->active && stmp->lastActive) {
        // Cleared at once, so the death is started in one step only.
        stmp->lastActive = 0;
        tarmol2CreatureDies({stmp->level, stmp->object, stmp->deathAnimationObj, stmp->objectPos, "zombie_death", true},
                            &stmp->wasDeathAnimationFinished);
    }
    // Comes before the pause test, so the animation code is told about a pause instead of being
    // skipped.
    tarmol2CreatureAnimates(rules, stmp->level, stmp->object, stmp->deathAnimationObj, stmp->active && stmp->lastActive,
                            &stmp->wasDeathAnimationFinished);
    if (rules->paused || !stmp->active || !stmp->lastActive) return;
    // A stopped zombie neither turns nor walks, but the touch test still runs.
    if (rules->timeStopped || rules->monsterStop) {
        tarmol2ZombieTouch(tarmol2Player(stmp->playerScriptEnvironment),
                           Vector4(stmp->objectPos[0], stmp->objectPos[1], stmp->objectPos[2], 0.0f), stmp->objectPos,
                           stmp->radius, "Zombie");
        return;
    }
    walk(stmp, rules, cWin32KernelTimer::frameSeconds());
}

void cTarmol2ZombieScript::exit(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp) return;
    // The registered address lies in the record, so the transform has to let go of it here.
    if (stmp->object && stmp->object->getTransform())
        stmp->object->getTransform()->unRegisterUpdatePointer(stmp->objectPos);
    tarmol2Destroy(stmp->level, stmp->deathAnimationObj);
}

int32_t cTarmol2ZombieScript::callFunction(IScriptEnvironment* environment, const char* function, const char*)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    // 0 means the call was not handled here; an inactive or uncaptured zombie still answers 1.
    if (!stmp || !function || std::strcmp(function, "handlePlayerCapture") != 0) return 0;
    if (!stmp->active) return 1;
    cTarmol2GameScriptNativeStruct* levelData = tarmol2Rules(stmp->levelScriptEnvironment);
    const float x = stmp->objectPos[0], y = stmp->objectPos[1];
    if (!levelData || !tarmol2CreatureCaptured(levelData->captureArea, x, y, stmp->radius)) return 1;
    // Cleared before the rules are told and the count is lowered, so a repeated call returns above
    // and one zombie is not counted twice.
    stmp->active = 0;
    tarmol2CallRulesAt(stmp->level, "zombieCapturedAtPosition", x, y);
    // The count never wraps below zero.
    if (KCHECK(MODULE_GAME, "cTarmol2ZombieScript::callFunction", levelData->nZombies > 0)) --levelData->nZombies;
    return 1;
}
