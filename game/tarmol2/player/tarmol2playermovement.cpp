/*
 * Moves the avatar in grid steps along the closed edge of the field and, once it leaves the edge,
 * draws a capturing line behind it. step() takes the wanted direction from movingDir or from a
 * planned path, works out a target point, tests it against line, edge, walls and gates, and
 * commits it last. posX and posY carry the exact position between passes, alignedPos the grid
 * position. line[0] to line[lineCount - 1] are fixed points and line[lineCount] is the live end,
 * so the array needs one slot beyond the count. Reaching the edge again sets playerCapturedState.
 */
#include "game/tarmol2/player/tarmol2playermovement.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/scene/polygon2d.h"
#include "game/common/tarmolcapturearea.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/log.h"

namespace {

Vector4 at(float x, float y) { return Vector4(x, y, tTarmol2PlayerMovement::Z, 0.0f); }

// Compares whole parts: 12.2 and 12.9 are the same point, 12.9 and 13.0 are not.
bool sameTruncated(const Vector4& a, const Vector4& b)
{
    return std::trunc(a.x) == std::trunc(b.x) && std::trunc(a.y) == std::trunc(b.y);
}

float clampUnit(float v) { return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v); }

bool reverses(uint8_t a, uint8_t b)
{
    using M = tTarmol2PlayerMovement;
    return (a == M::UP && b == M::DOWN) || (a == M::DOWN && b == M::UP) || (a == M::LEFT && b == M::RIGHT) ||
           (a == M::RIGHT && b == M::LEFT);
}

// A whole-grid move: under one step nothing, else cut towards zero to steps.
float gridDelta(float d)
{
    // With a GRID of 4, 7 becomes 4, -7 becomes -4 and 3 becomes 0.
    return std::trunc(d / tTarmol2PlayerMovement::GRID) * tTarmol2PlayerMovement::GRID;
}

} // namespace

Vector4 tTarmol2PlayerMovement::directionVector(uint8_t direction)
{
    switch (direction) {
    case UP: return Vector4(0.0f, 1.0f, 0.0f, 0.0f);
    case DOWN: return Vector4(0.0f, -1.0f, 0.0f, 0.0f);
    case LEFT: return Vector4(-1.0f, 0.0f, 0.0f, 0.0f);
    case RIGHT: return Vector4(1.0f, 0.0f, 0.0f, 0.0f);
    default: return Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    }
}

// Places the avatar outright, without tests for walls or edge. The line's live end moves along
// while capturing; otherwise the next line's start does.
void tTarmol2PlayerMovement::setPlayerPosition(const Vector4& point)
{
    posX = point.x;
    posY = point.y;
    alignedPos = at(roundToNearest(point.x), roundToNearest(point.y));
    if (isCapturing)
        line[lineCount] = alignedPos;
    else
        line[0] = alignedPos;
    // Forgetting both directions makes the next step count as a fresh start, neither a continued
    // walk nor a turn.
    lastMovedDir = NONE;
    prevMovingDir = NONE;
}

// Drops path and direction along with the line. To put the avatar back on the line's start, copy
// line[0] first and place it after this call, when isCapturing is already 0 and line[0] is the
// slot written.
void tTarmol2PlayerMovement::resetCapturingLine()
{
    isCapturing = 0;
    lineCount = 0;
    pathCount = 0;
    movingDir = NONE;
}

// Returns the number i of the segment from edge[i - 1] to edge[i], counted from 1 so that 0 can
// mean no crossing; the point is then left untouched. Of equally near crossings the first wins.
uint32_t tTarmol2PlayerMovement::findNearestEdgeCrossing(const Vector4& from, const Vector4& to, Vector4* point) const
{
    uint32_t best = 0;
    float bestDistance = 0.0f;
    for (uint32_t i = 1; edge && nEdge >= 2 && i < nEdge; ++i) {
        Vector4 hit;
        if (!segmentsIntersect2D(from, to, edge[i - 1], edge[i], &hit)) continue;
        // Squared distances are enough for comparing and save the root.
        const float dx = hit.x - from.x, dy = hit.y - from.y, distance = dx * dx + dy * dy;
        if (!best || distance < bestDistance) {
            best = i;
            bestDistance = distance;
            if (point) *point = hit;
        }
    }
    return best;
}

uint32_t tTarmol2PlayerMovement::findNearestEdgePoint(const Vector4& position, Vector4* point) const
{
    // Rays to the four sides of the field meet the edge; then its corners compete.
    const Vector4 ends[4] = {at(0.0f, position.y), at(1280.0f, position.y), at(position.x, 0.0f),
                             at(position.x, 800.0f)};
    uint32_t best = 0;
    float bestDistance = 0.0f;
    Vector4 bestPoint = position;
    for (const Vector4& end : ends) {
        Vector4 hit;
        const uint32_t i = findNearestEdgeCrossing(at(position.x, position.y), end, &hit);
        if (!i) continue;
        const float dx = hit.x - position.x, dy = hit.y - position.y, distance = dx * dx + dy * dy;
        if (!best || distance < bestDistance) {
            best = i;
            bestDistance = distance;
            bestPoint = hit;
        }
    }
    // Corners compete only when some ray has met the edge. Corner i stands for the segment ending
    // in it, which keeps the returned number usable as a segment.
    for (uint32_t i = 1; best && i < nEdge; ++i) {
        const float dx = edge[i].x - position.x, dy = edge[i].y - position.y, distance = dx * dx + dy * dy;
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
            bestPoint = edge[i];
        }
    }
    // Without a hit this hands back the position itself, so callers have to look at the returned
    // number.
    if (point) *point = bestPoint;
    return best;
}

// Plans the shorter way round the closed edge: the corners between the two segments, then the
// rounded target point. Fails when the start is not on the edge or the target finds none, and an
// older path then stays as it was.
bool tTarmol2PlayerMovement::planPathAlongEdge(const Vector4& start, const Vector4& target)
{
    if (!path || !edge || nEdge < 2) return false;
    uint32_t a = 0;
    for (uint32_t i = 1; i < nEdge && !a; ++i)
        if (isPointOnSegment(start, edge[i - 1], edge[i])) a = i;
    if (!a) return false;
    Vector4 q;
    const uint32_t c = findNearestEdgePoint(target, &q);
    if (!c) return false;
    pathCount = 0;
    // Corners by index 1..n-1: the closed edge's point 0 is its point n-1.
    const uint32_t n = nEdge;
    // These three helpers step round the ring without visiting its doubled point twice. With 5
    // points, next(4) is 1 and previous(1) is 4.
    auto norm = [n](uint32_t i) { return i == 0 ? n - 1 : i; };
    auto next = [n](uint32_t i) { return i == n - 1 ? 1 : i + 1; };
    auto previous = [n](uint32_t i) { return i == 1 ? n - 1 : i - 1; };
    auto lengthOf = [&start, &q](const std::vector<Vector4>& corners) {
        float sum = 0.0f;
        Vector4 from = start;
        for (const Vector4& corner : corners) {
            sum += std::hypot(corner.x - from.x, corner.y - from.y);
            from = corner;
        }
        return sum + std::hypot(q.x - from.x, q.y - from.y);
    };
    std::vector<Vector4> corners;
    if (a != c) {
        std::vector<Vector4> forward, backward;
        // Forward leaves segment a over its end, edge[a], and stops before edge[c], the far end of
        // the target's segment. With 5 points, a = 1 and c = 3 this collects corners 1 and 2.
        for (uint32_t i = norm(a), guard = 0; i != c && guard < n; i = next(i), ++guard) forward.push_back(edge[i]);
        // Backward leaves over the start of segment a and includes edge[c], where it enters the
        // target's segment. In the same case it collects corners 4 and 3. The guard ends the loop
        // after at most one round.
        for (uint32_t i = norm(a - 1), guard = 0; guard < n; i = previous(i), ++guard) {
            backward.push_back(edge[i]);
            if (i == c) break;
        }
        corners = lengthOf(forward) <= lengthOf(backward) ? forward : backward;
    }
    // Corners may fill all but one slot, which keeps room for the target point.
    for (const Vector4& corner : corners)
        if (pathCount < LINE_CAPACITY - 1) path[pathCount++] = corner;
    path[pathCount++] = at(roundToNearest(q.x), roundToNearest(q.y));
    currPathPoint = 0;
    return true;
}

// Looks for the edge on the stretch from the last fixed point to the live end. True means the pass
// is over, whether the line was closed or dropped.
bool tTarmol2PlayerMovement::tryCloseCapturingLine()
{
    if (lineCount == 0 || nEdge < 2) return false;
    const Vector4& from = line[lineCount - 1];
    const Vector4& to = line[lineCount];
    bool found = false;
    Vector4 best;
    float bestDistance = 0.0f;
    for (uint32_t i = 1; i < nEdge; ++i) {
        Vector4 hit;
        if (!segmentsIntersect2D(to, from, edge[i - 1], edge[i], &hit)) continue;
        // Touching the edge where the line began is no closure.
        if (roundToNearest(hit.x) == std::trunc(line[0].x) && roundToNearest(hit.y) == std::trunc(line[0].y))
            continue;
        // Measured from the last fixed point, so when the stretch crosses the edge several times
        // the first crossing on the way counts.
        const float dx = hit.x - from.x, dy = hit.y - from.y, dz = hit.z - from.z;
        const float distance = dx * dx + dy * dy + dz * dz;
        if (!found || distance < bestDistance) {
            found = true;
            best = hit;
            bestDistance = distance;
        }
    }
    if (!found) return false;
    // Must come before isCapturing is cleared: now it moves the live end onto the edge, afterwards
    // it would overwrite line[0], which the test below needs.
    setPlayerPosition(best);
    bool startOnEdge = false;
    for (uint32_t i = 1; i < nEdge && !startOnEdge; ++i) startOnEdge = isPointOnSegment(line[0], edge[i - 1], edge[i]);
    // A line whose start is not on the edge encloses nothing with it, so it is dropped.
    if (!startOnEdge) {
        resetCapturingLine();
        return true;
    }
    // lineCount and the points stay, so the closed line can still be read after the capture is
    // announced.
    isCapturing = 0;
    playerCapturedState = 1;
    return true;
}

// Tests one wall and returns true if it stops the avatar. It may instead shorten target and step
// for the caller, and later tests then see the shorter move. A wall of up to two points has no
// inside and is tested for crossing only.
bool tTarmol2PlayerMovement::checkWallCollision(const Vector4* wall, uint32_t n, Vector4& target,
                                                const Vector4& direction, const Vector4& current, float& step)
{
    // The crossing test starts one unit ahead, so a wall touched at the present position does not
    // hold an avatar that walks away from it.
    const Vector4 probe = at(current.x + direction.x, current.y + direction.y);
    const bool moved = !sameTruncated(current, target);
    const bool inWay = (n > 2 && pointInPolygon2D(target, wall, n, false)) ||
                       (moved && isPolylineCrossingSegment2D(wall, probe, target, n));
    if (!inWay) return false;
    if (step <= GRID) {
        isOverObstacle = 1;
    } else {
        // A long step may still go one grid step, short of the wall.
        const Vector4 t4 = at(roundToNearest(posX + GRID * direction.x), roundToNearest(posY + GRID * direction.y));
        if (n > 2 && pointInPolygon2D(t4, wall, n, false)) {
            isOverObstacle = 1;
        } else if (!moved || !isPolylineCrossingSegment2D(wall, probe, t4, n)) {
            // The shortened move is clear of this wall, so isOverObstacle stays unset and the
            // function returns false.
            step = GRID;
            target = t4;
        } else {
            isOverObstacle = 1;
        }
    }
    // A flying avatar passes, but isOverObstacle keeps the fact that it is above something.
    if (!isOverObstacle || isFlying) return false;
    posX = current.x;
    posY = current.y;
    return true;
}

// Same scheme as for walls, with the geometry left to the callback: it gets the gate kind, the
// stretch to test and whether the move changes the position at all.
bool tTarmol2PlayerMovement::checkGatesInTheWay(uint8_t kind, Vector4& target, const Vector4& direction,
                                                const Vector4& current, float& step)
{
    if (!gateInTheWay) return false;
    const Vector4 probe = at(current.x + direction.x, current.y + direction.y);
    const bool moved = !sameTruncated(current, target);
    if (!gateInTheWay(gateUser, kind, probe, target, moved)) return false;
    if (step <= GRID) {
        isOverObstacle = 1;
    } else {
        const Vector4 t4 = at(roundToNearest(posX + GRID * direction.x), roundToNearest(posY + GRID * direction.y));
        if (gateInTheWay(gateUser, kind, probe, t4, moved)) {
            isOverObstacle = 1;
        } else {
            step = GRID;
            target = t4;
        }
    }
    if (!isOverObstacle || isFlying) return false;
    posX = current.x;
    posY = current.y;
    return true;
}

// Runs the obstacle tests for one move. Even when it returns false, target and step may have been
// cut to one grid step, so the caller must go on with the changed values.
bool tTarmol2PlayerMovement::isMoveBlocked(Vector4& target, const Vector4& direction, const Vector4& current,
                                           float& step, bool leaving)
{
    isOverObstacle = 0;
    bool blocked = false;
    // On the edge, walls only matter where it runs along the game area's border.
    const bool onEdge = !isCapturing && !leaving;
    const bool onBorder = std::trunc(target.x) == gameAreaMin[0] || std::trunc(target.x) == gameAreaMax[0] ||
                          std::trunc(target.y) == gameAreaMin[1] || std::trunc(target.y) == gameAreaMax[1];
    if (!onEdge || onBorder) {
        for (uint32_t w = 0; w < nWalls && walls && nWallPoints && !blocked; ++w) {
            // Over one obstacle in flight, further walls cannot change the result.
            if (isOverObstacle && isFlying) break;
            if (walls[w] && checkWallCollision(walls[w], nWallPoints[w], target, direction, current, step)) blocked = true;
        }
    }
    // Gates are left out while the avatar walks the edge. Kind 0 goes first and may shorten the
    // move, so kind 1 is tested against what is left of it.
    if (!blocked && !onEdge) {
        if (checkGatesInTheWay(0, target, direction, current, step)) {
            blocked = true;
        } else if (checkGatesInTheWay(1, target, direction, current, step)) {
            blocked = true;
            // Reached when a kind 1 gate really stops the move; flying over it, or a step cut
            // short before it, does not kill.
            if (!isInvulnerable) killedByDarkGate = true;
        }
    }
    if (!blocked) return false;
    lastMovedDir = NONE;
    if (std::trunc(current.x) != std::trunc(prevCollisionPoint.x) &&
        std::trunc(current.y) != std::trunc(prevCollisionPoint.y)) {
        ++wallCollisions;
        prevCollisionPoint = at(std::trunc(current.x), std::trunc(current.y));
    }
    return true;
}

// One pass of movement. Many branches return early, and those that stop the avatar clear
// lastMovedDir, which the corner rule reads on the next pass.
void tTarmol2PlayerMovement::step(float dt)
{
    bool cornerRuleOff = false;
    const bool following = isFollowingPath();
    if (following) {
        // The next path point gives the direction; a reached point is passed.
        const Vector4& point = path[currPathPoint];
        const float px = roundToNearest(point.x) - alignedPos.x, py = roundToNearest(point.y) - alignedPos.y;
        const float length = std::hypot(px, py);
        if (length < 0.1f) {
            ++currPathPoint;
            // A path walked while capturing leads back along the line, so a reached point takes
            // one fixed point off it; with the last one gone the line ends.
            if (isCapturing && lineCount && --lineCount == 0) resetCapturingLine();
            return;
        }
        // acos covers 0 to 180 degrees, so a negative py is mirrored: px = 0 and py = -4 give 90,
        // then 270, which is DOWN. Ways more than 2 degrees off an axis are refused.
        float angle = std::acos(std::clamp(px / length, -1.0f, 1.0f)) * 180.0f / 3.14159265f;
        if (py < 0.0f) angle = 360.0f - angle;
        if (angle < 2.0f || angle > 358.0f)
            movingDir = RIGHT;
        else if (std::fabs(angle - 90.0f) <= 2.0f)
            movingDir = UP;
        else if (std::fabs(angle - 180.0f) <= 2.0f)
            movingDir = LEFT;
        else if (std::fabs(angle - 270.0f) <= 2.0f)
            movingDir = DOWN;
        else {
            KLOG_WRN(MODULE_GAME, "tTarmol2PlayerMovement::step", "Invalid direction!");
            return;
        }
    } else if (waitAtCornerTimer > 0.0f) {
        // While the timer runs, the held direction is swallowed. Another direction or the end of
        // the time lifts the wait, and cornerRuleOff keeps this pass from starting it again.
        waitAtCornerTimer -= dt;
        if (waitAtCornerTimer > 0.0f && movingDir == overrideDirection) {
            movingDir = NONE;
        } else {
            waitAtCornerTimer = 0.0f;
            overrideDirection = NONE;
            cornerRuleOff = true;
        }
    }
    if (movingDir == NONE) {
        lastMovedDir = NONE;
        return;
    }
    const bool sameAsLast = movingDir == lastMovedDir;
    const Vector4 d = directionVector(movingDir);
    const Vector4 current = at(alignedPos.x, alignedPos.y);
    // The axis across the movement snaps to the grid position, so leftovers from an earlier
    // direction do not pull the avatar sideways.
    if (movingDir == UP || movingDir == DOWN)
        posX = alignedPos.x;
    else
        posY = alignedPos.y;

    // Short steps add up in posX and posY until they make a whole grid step. With a GRID of 4 and
    // steps of 2, the first pass leaves the target where it was and the second moves it by 4.
    float stepLength = speed * runningModifier * dt;
    float dx = roundToNearest(posX + stepLength * d.x) - alignedPos.x;
    float dy = roundToNearest(posY + stepLength * d.y) - alignedPos.y;
    if (std::fabs(dx) >= GRID || std::fabs(dy) >= GRID) {
        dx = gridDelta(dx);
        dy = gridDelta(dy);
    } else {
        dx = dy = 0.0f;
    }
    pixelTravelled += uint32_t(std::fabs(dx) + std::fabs(dy));
    Vector4 target = at(alignedPos.x + dx, alignedPos.y + dy);
    if ((dx != 0.0f || dy != 0.0f) && following) {
        const Vector4 point = path[currPathPoint];
        const float toTarget = std::hypot(point.x - target.x, point.y - target.y);
        // The part of the way past the point, measured along the direction: zero or more means the
        // step reaches or passes it.
        const float beyond = (target.x - point.x) * d.x + (target.y - point.y) * d.y;
        if (beyond >= 0.0f || toTarget >= std::hypot(point.x - current.x, point.y - current.y) || toTarget < GRID) {
            // The step reaches the point, or would pass it: it lands on it, and
            // the last one ends the walk there. A long pass makes a long step:
            // one that stopped where it stood would leave the avatar short of
            // the point, and a second click as short again.
            Vector4 reached = point;
            // isMoveBlocked() may change its target, so it gets the copy, and the avatar is placed
            // on the untouched point.
            if (!isCapturing && currPathPoint + 1 == pathCount) {
                if (!isMoveBlocked(reached, d, current, stepLength, false)) setPlayerPosition(point);
                pathCount = 0;
                lastMovedDir = NONE;
                return;
            }
            if (isCapturing || !isMoveBlocked(reached, d, current, stepLength, false)) {
                setPlayerPosition(point);
                ++currPathPoint;
                if (isCapturing && lineCount && --lineCount == 0) resetCapturingLine();
            } else {
                // A blocked path is given up instead of being tried again on the next pass.
                pathCount = 0;
            }
            return;
        }
        // On the way back the live end follows the avatar, so the line shrinks with it.
        if (isCapturing) line[lineCount] = current;
    }
    // One unit beyond the target, so the line stops before it touches itself. The crossing test
    // leaves out the stretch ending in the last fixed point, since the new one begins there.
    const Vector4 ahead = at(target.x + d.x, target.y + d.y);

    // The line may not run into itself.
    if (isCapturing && lineCount > 1 && isPolylineCrossingSegment2D(line, line[lineCount - 1], ahead, lineCount - 1)) {
        posX = current.x;
        posY = current.y;
        // Counted once per position: pushing on against the line from the same spot adds nothing
        // until the avatar has moved again.
        if (!sameTruncated(current, prevLineIntersectionPoint)) {
            ++lineCrossings;
            prevLineIntersectionPoint = at(std::trunc(current.x), std::trunc(current.y));
        }
        lastMovedDir = NONE;
        return;
    }

    bool leaving = false;
    if (!isCapturing) {
        line[0] = current;
        // The edge is sought between one and two units ahead. Starting at the present point would
        // also find segments that merely pass through it.
        const Vector4 probe = at(current.x + d.x, current.y + d.y);
        const bool moves = !sameTruncated(target, current);
        const Vector4 look = moves ? at(current.x + 2.0f * d.x, current.y + 2.0f * d.y) : current;
        uint32_t met = 0;
        for (uint32_t i = 1; i < nEdge && !met; ++i)
            if (segmentsIntersect2D(edge[i], edge[i - 1], probe, look)) met = i;
        if (met) {
            if (!isPointOnSegment(target, edge[met - 1], edge[met])) {
                // Short of the next grid point the avatar slides onto the corner.
                const uint32_t before = met >= 2 ? met - 1 : nEdge - 1;
                const uint32_t after = (met + 1) % nEdge;
                Vector4 p = current;
                // Goes unit by unit, at most four, while the next point still lies on the met
                // segment or a neighbour. With the corner 2 units ahead, p stops there after two
                // rounds.
                for (int k = 0; k < 4; ++k) {
                    const Vector4 next = at(p.x + d.x, p.y + d.y);
                    if (!isPointOnSegment(next, edge[met - 1], edge[met]) &&
                        !isPointOnSegment(next, edge[before - 1], edge[before]) &&
                        !isPointOnSegment(next, edge[met], edge[after]))
                        break;
                    p = next;
                }
                Vector4 reached = p;
                // A step of GRID cannot be shortened by the obstacle tests, so the slide is either
                // allowed whole or refused.
                float slide = GRID;
                if (!isMoveBlocked(reached, d, current, slide, false)) {
                    alignedPos = at(roundToNearest(reached.x), roundToNearest(reached.y));
                    posX = alignedPos.x;
                    posY = alignedPos.y;
                }
                lastMovedDir = NONE;
                return;
            }
        } else {
            // No edge ahead means the move leaves it. That is allowed towards the inside of the
            // field; outwards the avatar stays where it is.
            leaving = true;
            if (nEdge < 3 || !pointInPolygon2D(look, edge, nEdge, true)) {
                lastMovedDir = NONE;
                return;
            }
            // Walking into an inward corner waits a moment before the line starts.
            if (sameAsLast && !cornerRuleOff) {
                // Applies when the avatar was already walking this way and the edge turned off
                // under it. A newly chosen direction starts the line at once.
                overrideDirection = movingDir;
                waitAtCornerTimer = CORNER_WAIT;
                return;
            }
            // A runningModifier above 1 keeps the avatar on the edge; no line starts at that
            // speed.
            if (runningModifier > 1.0f) return;
        }
    }
    // Has to come before the line is touched, since it may cut target and stepLength.
    if (isMoveBlocked(target, d, current, stepLength, leaving)) return;

    if ((isCapturing || leaving) && !following) {
        if (!isCapturing) {
            line[0] = current;
            lineCount = 1;
            isCapturing = 1;
        } else if (movingDir != prevMovingDir) {
            // A turn fixes the live end as a corner. Turning straight back adds none, because the
            // live end simply retreats along its own stretch.
            line[lineCount] = current;
            if (!(reverses(movingDir, prevMovingDir) && prevMovingDir != NONE)) {
                ++lineCount;
                if (lineCount > 2) {
                    // Two turns on one grid point leave no corner behind.
                    const Vector4& a = line[lineCount - 3];
                    // Example: from a = (0,0) right to b = (10,0), then up and right again without
                    // leaving b. The next point (11,0) continues a to b, so both corners at b go
                    // and lineCount falls from 3 to 1.
                    const Vector4& b = line[lineCount - 2];
                    const Vector4 u(clampUnit(b.x - a.x), clampUnit(b.y - a.y), 0.0f, 0.0f);
                    const Vector4 next = at(current.x + d.x, current.y + d.y);
                    if (isPointOnSegment(next, a, at(b.x - u.x, b.y - u.y)) ||
                        isPointOnSegment(next, at(b.x + u.x, b.y + u.y), at(b.x + 10.0f * u.x, b.y + 10.0f * u.y)))
                        lineCount -= 2;
                }
                // The last slot belongs to the live end. With the array full the turn is not
                // carried out.
                if (lineCount >= LINE_CAPACITY - 1) {
                    lineCount = LINE_CAPACITY - 1;
                    return;
                }
            }
        }
        line[lineCount] = target;
        // Back over the start on the first stretch: the line is cancelled.
        if (lineCount == 1 && !sameTruncated(target, current) && !sameTruncated(current, line[0]) &&
            isPointOnSegment(line[0], current, target)) {
            // Copied because the reset and the placing that follow work on the same line.
            const Vector4 start = line[0];
            resetCapturingLine();
            setPlayerPosition(start);
            return;
        }
        // Whether closed or dropped, the line is dealt with and the avatar placed, so the position
        // update below must not run.
        if (tryCloseCapturingLine()) return;
        // A first stretch that ends outside the field without closing is taken back to its start.
        if (lineCount == 1 && (nEdge < 3 || !pointInPolygon2D(target, edge, nEdge, true))) {
            const Vector4 start = line[0];
            resetCapturingLine();
            setPlayerPosition(start);
            return;
        }
    }

    // Adds the exact length, not the grid move, so the fraction carries over. After a shortened
    // move stepLength is GRID.
    posX += stepLength * d.x;
    posY += stepLength * d.y;
    // lastMovedDir records real grid moves, not passes that merely gathered distance. Clearing the
    // two points lets the next collision or crossing count again.
    if (!sameTruncated(alignedPos, target)) {
        alignedPos = target;
        lastMovedDir = movingDir;
        prevLineIntersectionPoint = at(0.0f, 0.0f);
        prevCollisionPoint = at(0.0f, 0.0f);
    }
    prevMovedAmount = stepLength;
    prevMovingDir = movingDir;
    // A completed pass uses up the direction, so it has to be set again before the next one.
    movingDir = NONE;
}
