/*
 * Flies a bat along the edge of the level and lets it hurt the player on contact. A bat may first
 * seek the nearest point of the edge with findNearestPosition and seekEdge, growing as it goes;
 * followEdge then carries it from corner to corner. All state lives in the native record of the
 * environment, where startPos, moveDirVec and distSquareToCover together describe the current run
 * and must change together. When the player captures area, callFunction fits the bat to the new
 * edge or declares it captured.
 */
#include "game/tarmol2/creatures/tarmol2bloodbatscript.h"
#include "kernel/kerneltimer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "game/common/tarmolcapturearea.h"
#include "game/tarmol2/creatures/tarmol2creature.h"
#include "game/tarmol2/rules/tarmol2gamescript.h"
#include "game/tarmol2/objects/tarmol2objectkit.h"
#include "game/tarmol2/player/tarmol2playercontrolscript.h"
#include "implementation/base/iobject.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/helpers.h"

namespace {
using tRecord = cTarmol2BloodBatScriptNativeStruct;
constexpr float Z = cTarmol2BloodBatScript::BAT_Z;

float squared(float x, float y, float z = 0.0f)
{
    return x * x + y * y + z * z;
}

void setDirection(tRecord* stmp, float dx, float dy)
{
    const Vector4 d = tarmol2NormalisedApprox(dx, dy);
    stmp->moveDirVec[0] = d.x;
    stmp->moveDirVec[1] = d.y;
}

// Starts the run along the edge that begins at point j.
void startRunAt(tRecord* stmp, const Vector4* edge, uint32_t m, uint32_t j)
{
    // The direction has to be stored before updateOrientation, which reads it from the record.
    const uint32_t k = cTarmol2BloodBatScript::nextIndex(j, stmp->flyingDirection, m);
    stmp->currLevelEdgePoint = uint16_t(j);
    setDirection(stmp, edge[k].x - edge[j].x, edge[k].y - edge[j].y);
    cTarmol2BloodBatScript::updateOrientation(stmp);
    stmp->startPos[0] = edge[j].x;
    stmp->startPos[1] = edge[j].y;
    // Kept squared so that followEdge can detect the end of a run without a square root: an edge
    // from (0, 0) to (30, 40) gives 2500.
    stmp->distSquareToCover = squared(edge[k].x - edge[j].x, edge[k].y - edge[j].y);
}

// Without rules or a capture area the result is null with a count of zero, which the callers
// check. The points are borrowed and fetched again for each use, since the edge can change with a
// capture.
const Vector4* edgeOf(const cTarmol2GameScriptNativeStruct* rules, uint32_t* n)
{
    ICaptureArea* area = rules ? rules->captureArea : nullptr;
    *n = area ? area->getNLevelEdgePoint() : 0;
    return area ? area->getLevelEdgePoints() : nullptr;
}
} // namespace

cTarmol2BloodBatScriptNativeStructDescription::cTarmol2BloodBatScriptNativeStructDescription()
{
#define M(field, type) NATIVE_STRUCT_MEMBER(cTarmol2BloodBatScriptNativeStruct, field, type)
    M(gameScriptEnvironment, "IScriptEnvironment*");
    M(playerScriptEnvironment, "IScriptEnvironment*");
    M(level, "ILevel*");
    M(object, "IObject*");
    M(deathAnimationObj, "IObject*");
    M(speed, "float");
    M(radius, "float");
    M(objectPos, "float[3]");
    M(initPosition, "float[3]");
    M(nearestLinePos, "float[2]");
    M(startPos, "float[2]");
    M(moveDirVec, "float[2]");
    M(distSquareToCover, "float");
    M(scale, "float");
    M(maxStepDistance, "float");
    M(currLevelEdgePoint, "uint16");
    M(active, "int8");
    M(lastActive, "int8");
    M(difficulty, "int8");
    M(flyingDirection, "int8");
    M(isSeakingLevelEdge, "uint8");
    M(canBeKilledByPowerup, "uint8");
    M(wasDeathAnimationFinished, "bool");
    // The uint16 and the seven one-byte fields before this take 9 bytes, and these three fill them
    // up to 12, a multiple of four.
    M(padding, "char[3]");
#undef M
    addTailPadding(sizeof(cTarmol2BloodBatScriptNativeStruct));
}

// Steps round a closed ring of m points in either direction. Signed arithmetic and the added m
// keep the sum from going negative: index 0 with direction -1 and m = 5 gives (0 - 1 + 5) % 5 = 4.
// An empty ring gives 0.
uint32_t cTarmol2BloodBatScript::nextIndex(uint32_t index, int32_t direction, uint32_t m)
{
    if (m == 0) return 0;
    return uint32_t((int64_t(index % m) + direction % int64_t(m) + m) % m);
}

void cTarmol2BloodBatScript::updateOrientation(tRecord* stmp)
{
    const float x = stmp->moveDirVec[0];
    // The direction is only approximately normalised, so x may lie slightly beyond 1, where acos
    // would return NaN.
    const float c = std::isnan(x) ? -1.0f : clampFloat(x, -1.0f, 1.0f);
    float angle = std::acos(c);
    // acos covers just the upper half circle, so a negative y takes the mirrored angle. Direction
    // (0, -1) gives 3 pi / 2 and, after the quarter turn below, pi; direction (0, 1) ends at zero.
    // The scale goes out in the same call, so a change of scale needs this method too.
    if (stmp->moveDirVec[1] < 0.0f) angle = TARMOL2_TWO_PI - angle;
    tarmol2Turn(stmp->object, angle - TARMOL2_HALF_PI, stmp->scale, stmp->scale);
}

// Projects the bat onto each edge segment, compares the corners as well, and sets up a straight
// run to the closest point found. currLevelEdgePoint becomes the corner where that segment begins
// in flying direction, which seekEdge needs to continue from there.
void cTarmol2BloodBatScript::findNearestPosition(tRecord* stmp, const Vector4* edge, uint32_t nEdge)
{
    const uint32_t nLevelEdgePoints = nEdge;
    KASSERT(MODULE_GAME, "cTarmol2BloodBatScript::findNearestPosition", nLevelEdgePoints > 4);
    const float px = stmp->objectPos[0], py = stmp->objectPos[1];
    float best = FLT_MAX;
    stmp->startPos[0] = px;
    stmp->startPos[1] = py;
    stmp->currLevelEdgePoint = 1;
    // The last point is left out of the ring, and index m - 1 is followed by 0. With fewer than
    // two points left, the target and direction stay as they were.
    const uint32_t m = nEdge > 0 ? nEdge - 1 : 0;
    if (!edge || m < 2) return;
    uint32_t i = 1;
    // At most one turn round the edge, whatever the direction holds.
    for (uint32_t walked = 0; walked < m; ++walked) {
        const uint32_t j = nextIndex(i, stmp->flyingDirection, m);
        const Vector4 &a = edge[i], &b = edge[j];
        const float ex = b.x - a.x, ey = b.y - a.y, ez = b.z - a.z;
        // t is the position of the perpendicular foot along the segment. For a = (0, 0), b = (10,
        // 0) and a bat at (4, 3) it is 40 / 100 = 0.4, so the foot is (4, 0) at squared distance
        // 9. Two coinciding points give NaN, which fails both comparisons and leaves the decision
        // to the corner test.
        const float t = ((px - a.x) * ex + (py - a.y) * ey) / squared(ex, ey, ez);
        if (t > 0.0f && t < 1.0f) {
            const float qx = a.x + t * ex, qy = a.y + t * ey;
            const float d = squared(qx - px, qy - py);
            if (d < best) {
                best = d;
                stmp->nearestLinePos[0] = qx;
                stmp->nearestLinePos[1] = qy;
                stmp->currLevelEdgePoint = uint16_t(i);
            }
        }
        // Testing corner a is enough, because b becomes a on the next pass. This catches bats
        // whose foot falls outside the segments.
        const float d = squared(a.x - px, a.y - py);
        if (d < best) {
            best = d;
            stmp->nearestLinePos[0] = a.x;
            stmp->nearestLinePos[1] = a.y;
            stmp->currLevelEdgePoint = uint16_t(i);
        }
        i = j;
        if (i == 1) break;
    }
    const float dx = stmp->nearestLinePos[0] - px, dy = stmp->nearestLinePos[1] - py;
    stmp->distSquareToCover = squared(dx, dy);
    setDirection(stmp, dx, dy);
    updateOrientation(stmp);
}

// Expects level, object, initPosition and isSeakingLevelEdge to be filled in already, and for a
// seeking bat flyingDirection too, since it is read here without being set.
void cTarmol2BloodBatScript::init(IScriptEnvironment* environment)
{
    static const char* method = "cTarmol2BloodBatScript::init";
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, method, stmp != NULL)) return;
    stmp->gameScriptEnvironment = tarmol2RulesEnvironmentOf(stmp->level);
    stmp->playerScriptEnvironment = tarmol2PlayerEnvironmentOf(stmp->gameScriptEnvironment);
    stmp->difficulty = int8_t(tarmol2DifficultyOf(stmp->gameScriptEnvironment));
    KASSERT(MODULE_GAME, method, stmp->object != NULL);
    tarmol2Show(stmp->level, stmp->object, true);
    // The registration precedes the placement because findNearestPosition below works from
    // objectPos, not from initPosition.
    if (stmp->object && stmp->object->getTransform())
        stmp->object->getTransform()->registerUpdatePointer(stmp->objectPos, UPDATE_WORLD_POSITION_FLOATS);
    stmp->initPosition[2] = Z;
    tarmol2Place(stmp->object, stmp->initPosition[0], stmp->initPosition[1], Z);
    tarmol2Turn(stmp->object, 0.0f);
    tarmol2PlayDefault(stmp->object, true, true);
    stmp->deathAnimationObj = tarmol2Duplicate(stmp->level, TARMOL2_DEATH_MODEL, "dragonDeath");
    tarmol2Show(stmp->level, stmp->deathAnimationObj, false);
    tarmol2Turn(stmp->deathAnimationObj, 0.0f, 0.5f, 0.5f);
    stmp->active = stmp->lastActive = 1;
    stmp->canBeKilledByPowerup = 1;
    stmp->wasDeathAnimationFinished = true;
    stmp->startPos[0] = stmp->startPos[1] = 0.0f;
    stmp->moveDirVec[0] = stmp->moveDirVec[1] = 0.0f;
    stmp->distSquareToCover = 0.0f;
    if (stmp->isSeakingLevelEdge) {
        uint32_t n = 0;
        const Vector4* edge = edgeOf(tarmol2Rules(stmp->gameScriptEnvironment), &n);
        findNearestPosition(stmp, edge, n);
        // findNearestPosition has already turned the bat, but with the previous scale, so the
        // orientation is applied again after this change.
        stmp->scale = 0.1f;
        updateOrientation(stmp);
    } else {
        // With the distance to cover at zero, a bat placed away from the origin overshoots in the
        // first slice of followEdge and starts its run at point 0, one step back from 1.
        stmp->currLevelEdgePoint = 1;
        stmp->flyingDirection = -1;
        stmp->scale = 1.0f;
    }
    const tTarmol2CreatureSettings settings =
        tarmol2ReadCreatureSettings("ini/config/bloodBat.ini", uint32_t(stmp->difficulty));
    stmp->speed = settings.speed;
    stmp->radius = settings.radius;
    // Holds a time, not a distance: the seconds needed to fly one diameter. Radius 3 and speed 12
    // give 0.5.
    stmp->maxStepDistance = 2.0f * stmp->radius / stmp->speed;
}

void cTarmol2BloodBatScript::seekEdge(tRecord* stmp, const Vector4* edge, uint32_t nEdge, float dt)
{
    float nx = stmp->objectPos[0] + stmp->moveDirVec[0] * stmp->speed * dt;
    float ny = stmp->objectPos[1] + stmp->moveDirVec[1] * stmp->speed * dt;
    // A bat that starts on its target has no direction to fly in: it has arrived.
    const bool arrived = stmp->distSquareToCover <= 0.0f ||
                         squared(nx - stmp->startPos[0], ny - stmp->startPos[1]) > stmp->distSquareToCover;
    // Snapping to the target removes any overshoot, so the bat starts exactly on the edge. Its
    // first run covers just the rest of the segment, from here to the next corner, while
    // currLevelEdgePoint still names the segment's beginning for the test in followEdge.
    if (arrived) {
        stmp->startPos[0] = nx = stmp->nearestLinePos[0];
        stmp->startPos[1] = ny = stmp->nearestLinePos[1];
        const uint32_t m = nEdge > 0 ? nEdge - 1 : 0;
        if (edge && m >= 2) {
            const uint32_t j = nextIndex(stmp->currLevelEdgePoint, stmp->flyingDirection, m);
            stmp->distSquareToCover = squared(edge[j].x - nx, edge[j].y - ny);
            setDirection(stmp, edge[j].x - nx, edge[j].y - ny);
        }
        stmp->isSeakingLevelEdge = 0;
        updateOrientation(stmp);
    }
    tarmol2Place(stmp->object, nx, ny, Z);
}

void cTarmol2BloodBatScript::followEdge(tRecord* stmp, const Vector4* edge, uint32_t nEdge, float dt)
{
    const uint32_t m = nEdge > 0 ? nEdge - 1 : 0;
    if (!edge || m < 2) return;
    Vector4 pos(stmp->objectPos[0], stmp->objectPos[1], stmp->objectPos[2], 0.0f);
    for (float remaining = dt; remaining > 0.0f;) {
        // Slices no longer than one diameter of flight keep the bat from leaping over the player
        // in a slow frame. With a limit of 0.5, a frame of 1.2 seconds becomes 0.5, 0.5 and 0.2.
        const float slice = stmp->maxStepDistance > 0.0f ? std::min(remaining, stmp->maxStepDistance) : remaining;
        // The stored index may come from a longer edge, so it is brought into range before use.
        const uint32_t c = stmp->currLevelEdgePoint % m;
        const uint32_t j = nextIndex(c, stmp->flyingDirection, m);
        const Vector4 next(pos.x + stmp->moveDirVec[0] * stmp->speed * slice,
                           pos.y + stmp->moveDirVec[1] * stmp->speed * slice, pos.z, 0.0f);
        const float covered = squared(next.x - stmp->startPos[0], next.y - stmp->startPos[1], next.z - Z);
        // A run ends by overshooting or by leaving the segment. Either way the bat is set on
        // corner j and the rest of the slice's travel is dropped.
        if (covered > stmp->distSquareToCover || !isPointOnSegment(next, edge[c], edge[j])) {
            startRunAt(stmp, edge, m, j);
            pos = Vector4(edge[j].x, edge[j].y, Z, 0.0f);
        } else {
            pos = next;
        }
        remaining -= slice;
        // The touch test takes the local position because the object itself is moved once, after
        // the loop.
        touches(stmp, pos);
    }
    tarmol2Place(stmp->object, pos.x, pos.y, pos.z);
}

bool cTarmol2BloodBatScript::touches(tRecord* stmp, const Vector4& at)
{
    cTarmol2PlayerControlScriptNativeStruct* player = tarmol2Player(stmp->playerScriptEnvironment);
    if (tarmol2PlayerProtected(player) || !stmp->active) return false;
    // The player's path since the previous position is tested as well as the distance, so a fast
    // player who crosses the bat between two frames is still hit. Both ends take the bat's z,
    // which makes the test flat.
    const Vector4 from(player->prevPos[0], player->prevPos[1], at.z, 0.0f);
    const Vector4 to(player->objectPos[0], player->objectPos[1], at.z, 0.0f);
    const float dx = player->objectPos[0] - at.x, dy = player->objectPos[1] - at.y;
    const bool hit = isPointOnSegment(at, from, to) || dx * dx + dy * dy < stmp->radius * stmp->radius;
    if (hit) tarmol2HitPlayer(player, "Blood bat");
    return hit;
}

void cTarmol2BloodBatScript::step(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, "cTarmol2BloodBatScript::step", stmp != NULL)) return;
    cTarmol2GameScriptNativeStruct* rules = tarmol2Rules(stmp->gameScriptEnvironment);
    if (!rules || tarmol2FadingIn(rules, &stmp->object, 1)) return;
    tarmol2CreatureActivityChanges(stmp, "bloodBat_death");
    const float dt = cWin32KernelTimer::frameSeconds();
    tarmol2CreatureAnimates(rules, stmp->level, stmp->object, stmp->deathAnimationObj, stmp->active != 0,
                            &stmp->wasDeathAnimationFinished);
    // Growth comes before the pause check and ends at full size. At speed 10 the scale gains 0.8
    // per second, so going from 0.1 to 1 takes about 1.1 seconds.
    if (stmp->active && stmp->scale < 1.0f) {
        stmp->scale = std::min(1.0f, stmp->scale + stmp->speed * dt * 0.08f);
        updateOrientation(stmp);
    }
    if (rules->paused || !stmp->active) return;
    const bool stopped = rules->timeStopped || rules->monsterStop;
    uint32_t n = 0;
    const Vector4* edge = edgeOf(rules, &n);
    // Stopped monsters keep their place, yet a bat on the edge still hurts a player who runs into
    // it. A seeking bat is not tested against the player at all.
    if (stmp->isSeakingLevelEdge) {
        if (!stopped) seekEdge(stmp, edge, n, dt);
    } else if (stopped) {
        touches(stmp, Vector4(stmp->objectPos[0], stmp->objectPos[1], stmp->objectPos[2], 0.0f));
    } else {
        followEdge(stmp, edge, n, dt);
    }
}

void cTarmol2BloodBatScript::exit(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp) return;
    // objectPos lies inside the record, so the transform must stop writing to it before the record
    // goes away. The death model is destroyed here because init duplicated it.
    if (stmp->object && stmp->object->getTransform())
        stmp->object->getTransform()->unRegisterUpdatePointer(stmp->objectPos);
    tarmol2Destroy(stmp->level, stmp->deathAnimationObj);
}

// Returns 1 when the call was handled, and 0 for another function name or a missing record. An
// inactive bat counts as handled and stays unchanged.
int32_t cTarmol2BloodBatScript::callFunction(IScriptEnvironment* environment, const char* function, const char*)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp || !function || std::strcmp(function, "handlePlayerCapture") != 0) return 0;
    if (!stmp->active) return 1;
    cTarmol2GameScriptNativeStruct* rules = tarmol2Rules(stmp->gameScriptEnvironment);
    uint32_t n = 0;
    const Vector4* edge = edgeOf(rules, &n);
    const float x = stmp->objectPos[0], y = stmp->objectPos[1];
    // A seeking bat that the capture did not take needs a new target, as its old one may no longer
    // lie on the edge.
    if (stmp->isSeakingLevelEdge && !tarmol2CaptureTakes(rules ? rules->captureArea : nullptr, x, y, stmp->radius)) {
        findNearestPosition(stmp, edge, n);
        return 1;
    }
    const uint32_t m = n > 0 ? n - 1 : 0;
    const Vector4 at(x, y, 0.0f, 0.0f);
    uint32_t i = 0;
    for (uint32_t walked = 0; edge && m >= 2 && walked < m; ++walked) {
        const uint32_t j = nextIndex(i, stmp->flyingDirection, m);
        // A bat still on the edge adopts the segment's current index, start and length, since the
        // corners may be numbered differently now. Its direction is kept.
        if (isPointOnSegment(at, edge[i], edge[j])) {
            stmp->currLevelEdgePoint = uint16_t(i);
            stmp->startPos[0] = edge[i].x;
            stmp->startPos[1] = edge[i].y;
            stmp->distSquareToCover = squared(edge[j].x - edge[i].x, edge[j].y - edge[i].y);
            return 1;
        }
        i = j;
        if (i == 0) break;
    }
    // Reached when no segment holds the bat, which includes an edge with too few points. Clearing
    // active ends its flight and its touch tests in step.
    tarmol2CallRulesAt(stmp->level, "bloodBatCapturedAtPosition", x, y);
    stmp->active = 0;
    return 1;
}
