/*
 * Walks a guard along a route graph. init derives the graph's name from the object's name and puts
 * the guard on the first node; walk moves it in short time slices and calls chooseNextWaypoint
 * when a leg is finished or the level edge is near. currWaypoint and nextWaypoint are the ends of
 * the present leg and patrolDistanceSquare is its squared length, so the three must change
 * together. callFunction only marks a captured guard inactive and notifies the rules, and step
 * deals with the rest.
 */
#include "game/tarmol2/creatures/tarmol2patrolscript.h"
#include "kernel/kerneltimer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/level/level.h"
#include "game/common/tarmolcapturearea.h"
#include "game/tarmol2/creatures/tarmol2creature.h"
#include "game/tarmol2/rules/tarmol2gamescript.h"
#include "game/tarmol2/objects/tarmol2objectkit.h"
#include "game/tarmol2/player/tarmol2playercontrolscript.h"
#include "implementation/base/igraph.h"
#include "implementation/base/iobject.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/helpers.h"

namespace {
using tRecord = cTarmol2PatrolScriptNativeStruct;
constexpr float Z = cTarmol2PatrolScript::PATROL_Z;

void face(tRecord* stmp, float dx, float dy)
{
    const Vector4 d = tarmol2NormalisedApprox(dx, dy);
    tarmol2Turn(stmp->object, tarmol2HeadingOf(d.x, d.y));
}

Vector4 positionOf(IGraphNode* node)
{
    // A null node gives the origin, so callers need no test of their own.
    Vector4 p(0, 0, 0, 0);
    if (node) node->getPosition(p);
    return p;
}
} // namespace

cTarmol2PatrolScriptNativeStructDescription::cTarmol2PatrolScriptNativeStructDescription()
{
#define M(field, type) NATIVE_STRUCT_MEMBER(cTarmol2PatrolScriptNativeStruct, field, type)
    M(gameScriptEnvironment, "IScriptEnvironment*");
    M(playerScriptEnvironment, "IScriptEnvironment*");
    M(level, "ILevel*");
    M(object, "IObject*");
    M(deathAnimationObj, "IObject*");
    M(currWaypoint, "IGraphNode*");
    M(nextWaypoint, "IGraphNode*");
    M(speed, "float");
    M(radius, "float");
    M(objectPos, "float[3]");
    M(initPosition, "float[3]");
    M(initRotation, "float[9]");
    M(patrolDistanceSquare, "float");
    M(active, "int8");
    M(lastActive, "int8");
    M(difficulty, "int8");
    M(isMovingForwardInGraph, "int8");
    M(canBeKilledByPowerup, "uint8");
    M(wasDeathAnimationFinished, "bool");
    M(padding, "char[2]");
#undef M
    addTailPadding(sizeof(cTarmol2PatrolScriptNativeStruct));
}

// The object's number picks the route: patrol.7 gives graph.path.0007. In zombie mode only names
// such as patrolZombie.7 match, so a plain patrol.7 then has no route.
bool cTarmol2PatrolScript::routeNameOf(const char* objectName, bool zombieMode, char* out, size_t outSize)
{
    unsigned number = 0;
    if (!objectName || !out || outSize == 0) return false;
    if (std::sscanf(objectName, zombieMode ? "patrolZombie.%u" : "patrol.%u", &number) != 1) return false;
    // snprintf returns the length the full text needs, so a cut-off name counts as a failure.
    // graph.path.0007 has 15 characters and needs a buffer of at least 16.
    return std::snprintf(out, outSize, "graph.path.%04u", number) < int(outSize);
}

void cTarmol2PatrolScript::chooseNextWaypoint(tRecord* stmp)
{
    // The node just headed for becomes the start of the new leg, whether or not the guard really
    // reached it.
    stmp->currWaypoint = stmp->nextWaypoint;
    IGraphNode* node = stmp->currWaypoint;
    if (!node) return;
    auto linksOf = [node](bool forward, uint32_t* n) {
        *n = forward ? node->getNLinks() : node->getNLinkedNodes();
        return forward ? node->getLinks() : node->getLinkedNodes();
    };
    uint32_t n = 0;
    // Going forward uses the node's links, going back its linked nodes. If the first list is
    // empty, the direction flips and the other list is tried, which is how a guard turns round at
    // the end of a route.
    IGraphNode** links = linksOf(stmp->isMovingForwardInGraph == 1, &n);
    if (n == 0 || !links) {
        stmp->isMovingForwardInGraph = stmp->isMovingForwardInGraph == 1 ? 0 : 1;
        links = linksOf(stmp->isMovingForwardInGraph == 1, &n);
    }
    // A node linked to nothing either way cannot be left: the patrol stands there.
    stmp->nextWaypoint = n && links ? links[uint32_t(tarmol2Random()) % n] : node;
    const Vector4 from = positionOf(stmp->currWaypoint), to = positionOf(stmp->nextWaypoint);
    const float dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
    // Kept squared so that walk can compare without a square root: a level leg from (0, 0) to (30,
    // 40) gives 2500.
    stmp->patrolDistanceSquare = dx * dx + dy * dy + dz * dz;
    // The heading starts from the guard's own position, not from the node, because it may have
    // turned before reaching the node.
    face(stmp, to.x - stmp->objectPos[0], to.y - stmp->objectPos[1]);
}

void cTarmol2PatrolScript::init(IScriptEnvironment* environment)
{
    static const char* method = "cTarmol2PatrolScript::init";
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, method, stmp != NULL)) return;
    // The player environment and the difficulty are both found through the rules environment, so
    // this lookup comes first.
    stmp->gameScriptEnvironment = tarmol2RulesEnvironmentOf(stmp->level);
    stmp->playerScriptEnvironment = tarmol2PlayerEnvironmentOf(stmp->gameScriptEnvironment);
    stmp->difficulty = int8_t(tarmol2DifficultyOf(stmp->gameScriptEnvironment));
    KASSERT(MODULE_GAME, method, stmp->object != NULL);
    tarmol2Show(stmp->level, stmp->object, true);
    // Hands objectPos to the transform, since nothing in this script writes the array itself. It
    // lies inside the record, so exit has to take the pointer back.
    if (stmp->object && stmp->object->getTransform())
        stmp->object->getTransform()->registerUpdatePointer(stmp->objectPos, UPDATE_WORLD_POSITION_FLOATS);
    stmp->initPosition[2] = Z;
    tarmol2Place(stmp->object, stmp->initPosition[0], stmp->initPosition[1], Z);
    // The first two numbers of initRotation serve as the x and y of the starting direction.
    face(stmp, stmp->initRotation[0], stmp->initRotation[1]);
    tarmol2PlayDefault(stmp->object, true, true);
    stmp->deathAnimationObj = tarmol2Duplicate(stmp->level, TARMOL2_DEATH_MODEL, "dragonDeath");
    tarmol2Show(stmp->level, stmp->deathAnimationObj, false);
    stmp->active = stmp->lastActive = 1;
    stmp->canBeKilledByPowerup = 1;
    stmp->wasDeathAnimationFinished = true;
    const tTarmol2CreatureSettings settings =
        tarmol2ReadCreatureSettings("ini/config/patrol.ini", uint32_t(stmp->difficulty));
    stmp->speed = settings.speed;
    stmp->radius = settings.radius;

    char route[32];
    const char* name = stmp->object ? stmp->object->getObjectName() : nullptr;
    cLevel* castle = tarmol2CastleLevel(stmp->level);
    // Without a route init ends here with the guard set up but no waypoints chosen; walk does
    // nothing while either waypoint is null.
    if (!castle || !routeNameOf(name, cTarmol2GameScript::isZombieMode(), route, sizeof(route))) return;
    IGraph* graph = castle->getGraph(route);
    if (!graph || graph->getNNodes() < 2 || !graph->getNodes()) return;
    // The first node goes into nextWaypoint because chooseNextWaypoint moves it to currWaypoint
    // and then picks the real target.
    stmp->nextWaypoint = graph->getNodes()[0];
    const Vector4 start = positionOf(stmp->nextWaypoint);
    // Only x and y come from the node; the height stays at PATROL_Z.
    tarmol2Place(stmp->object, start.x, start.y, Z);
    stmp->isMovingForwardInGraph = 1;
    chooseNextWaypoint(stmp);
}

void cTarmol2PatrolScript::walk(tRecord* stmp, ICaptureArea* area, float dt)
{
    // Written as a negation so that a NaN time is turned away as well as zero and negative ones.
    if (!stmp->currWaypoint || !stmp->nextWaypoint || !(dt > 0.0f)) return;
    cTarmol2PlayerControlScriptNativeStruct* player = tarmol2Player(stmp->playerScriptEnvironment);
    Vector4 pos(stmp->objectPos[0], stmp->objectPos[1], stmp->objectPos[2], 0.0f);
    // A long frame is cut into slices: a dt of two and a half slices runs as full, full, half. The
    // last subtraction leaves exactly zero, which ends the loop.
    for (float remaining = dt; remaining > 0.0f; remaining -= std::min(remaining, TARMOL2_MAX_CREATURE_SLICE)) {
        const float slice = std::min(remaining, TARMOL2_MAX_CREATURE_SLICE);
        const Vector4 target = positionOf(stmp->nextWaypoint);
        const float dx = target.x - pos.x, dy = target.y - pos.y;
        const Vector4 current = positionOf(stmp->currWaypoint);
        // Exactly on the target there is no direction to normalise, so this slice only chooses the
        // next leg.
        if (dx == 0.0f && dy == 0.0f) {
            chooseNextWaypoint(stmp);
        } else {
            const Vector4 dir = tarmol2NormalisedApprox(dx, dy);
            const float cx = pos.x - current.x, cy = pos.y - current.y;
            // The leg is over once the guard is as far from its start as the leg is long. This
            // still triggers when a step overshoots the node, where a test for equal positions
            // would fail.
            const bool passed = cx * cx + cy * cy >= stmp->patrolDistanceSquare;
            const Vector4 next(pos.x + dir.x * stmp->speed * slice, pos.y + dir.y * stmp->speed * slice, pos.z, 0.0f);
            if (passed) {
                chooseNextWaypoint(stmp);
            } else if (tarmol2NearLevelEdge(area, next, stmp->radius)) {
                // With A at (0, 0), B at (100, 0) and a turn at x = 60, B becomes the start of the
                // new leg. If A is then picked as the target, the guard is 40 from B, short of the
                // full 100, and walks on to A.
                stmp->isMovingForwardInGraph = stmp->isMovingForwardInGraph == 1 ? 0 : 1;
                chooseNextWaypoint(stmp);
            } else {
                pos = next;
                tarmol2Place(stmp->object, pos.x, pos.y, pos.z);
            }
        }
        // Tested in each slice, also when the guard only turned, so a long frame does not carry it
        // past the player untested.
        tarmol2HunterTouch(player, pos, stmp->objectPos, stmp->radius, "Patrol");
    }
}

void cTarmol2PatrolScript::step(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, "cTarmol2PatrolScript::step", stmp != NULL)) return;
    cTarmol2GameScriptNativeStruct* rules = tarmol2Rules(stmp->gameScriptEnvironment);
    if (!rules || tarmol2FadingIn(rules, &stmp->object, 1)) return;
    // This and the animation come before the pause test, so both also run while the game is
    // paused.
    tarmol2CreatureActivityChanges(stmp, "patrolDeath");
    tarmol2CreatureAnimates(rules, stmp->level, stmp->object, stmp->deathAnimationObj, stmp->active != 0,
                            &stmp->wasDeathAnimationFinished);
    if (rules->paused || !stmp->active) return;
    // A stopped guard does not walk, but the touch test goes on where it stands.
    if (rules->timeStopped || rules->monsterStop) {
        tarmol2HunterTouch(tarmol2Player(stmp->playerScriptEnvironment),
                           Vector4(stmp->objectPos[0], stmp->objectPos[1], stmp->objectPos[2], 0.0f), stmp->objectPos,
                           stmp->radius, "Patrol");
        return;
    }
    walk(stmp, rules->captureArea, cWin32KernelTimer::frameSeconds());
}

void cTarmol2PatrolScript::exit(IScriptEnvironment* environment)
{
    // The transform must not keep a pointer into the record after the script has ended.
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    // The death object stays with the level, which destroys its instances.
    if (stmp && stmp->object && stmp->object->getTransform())
        stmp->object->getTransform()->unRegisterUpdatePointer(stmp->objectPos);
}

int32_t cTarmol2PatrolScript::callFunction(IScriptEnvironment* environment, const char* function, const char*)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    // Returns 0 for a call not handled here and 1 for a handled one, even if the guard was not
    // captured.
    if (!stmp || !function || std::strcmp(function, "handlePlayerCapture") != 0) return 0;
    if (!stmp->active) return 1;
    cTarmol2GameScriptNativeStruct* rules = tarmol2Rules(stmp->gameScriptEnvironment);
    const float x = stmp->objectPos[0], y = stmp->objectPos[1];
    if (!rules || !tarmol2CreatureCaptured(rules->captureArea, x, y, stmp->radius)) return 1;
    // Cleared before the notification, so the same guard is not reported again by a later capture
    // call.
    stmp->active = 0;
    tarmol2CallRulesAt(stmp->level, "patrolCapturedAtPosition", x, y);
    return 1;
}
