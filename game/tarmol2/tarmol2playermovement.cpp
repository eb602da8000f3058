/*
 * Moves the avatar in whole grid steps along an edge polygon and, once it leaves the edge, draws a
 * line until that line meets the edge again. One step turns movingDir into a target, refuses it if
 * the line would cross itself, decides whether the avatar follows or leaves the edge, lets walls
 * and gates shorten or stop the move, and then extends the line and tries to close it. posX and
 * posY gather fractions of a step, while alignedPos holds the grid position. While capturing,
 * line[0] to line[lineCount - 1] are fixed points and line[lineCount] is the moving end.
 */
#include "game/tarmol2/tarmol2playermovement.h"

#include <cmath>

#include "base/scene/polygon2d.h"
#include "game/common/tarmolcapturearea.h"
#include "implementation/kernel/helpers.h"

namespace {

Vector4 at(float x, float y) { return Vector4(x, y, tTarmol2PlayerMovement::Z, 0.0f); }

// Points are the same when their whole units agree: 3.2 and 3.9 match, 2.9 and 3.0 do not.
bool sameTruncated(const Vector4& a, const Vector4& b)
{
    return std::trunc(a.x) == std::trunc(b.x) && std::trunc(a.y) == std::trunc(b.y);
}

// Turns a difference in whole units into a direction: 7 gives 1, -3 gives -1 and 0 stays 0.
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
    // With a GRID of 2, for example, 5 becomes 4 and -5 becomes -4; rounding down would give -6
    // and favour one direction.
    return std::trunc(d / tTarmol2PlayerMovement::GRID) * tTarmol2PlayerMovement::GRID;
}

} // namespace

// The vectors are one unit long, so adding one to a position gives a probe just ahead of it. Any
// other value, NONE included, gives no movement.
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

// While capturing, the point becomes the moving end of the line, otherwise its start, so callers
// must set or clear isCapturing with that in mind. Forgetting the directions makes the next step
// count as a fresh start.
void tTarmol2PlayerMovement::setPlayerPosition(const Vector4& point)
{
    posX = point.x;
    posY = point.y;
    alignedPos = at(roundToNearest(point.x), roundToNearest(point.y));
    if (isCapturing)
        line[lineCount] = alignedPos;
    else
        line[0] = alignedPos;
    lastMovedDir = NONE;
    prevMovingDir = NONE;
}

void tTarmol2PlayerMovement::resetCapturingLine()
{
    isCapturing = 0;
    lineCount = 0;
    movingDir = NONE;
}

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
        const float dx = hit.x - from.x, dy = hit.y - from.y, dz = hit.z - from.z;
        const float distance = dx * dx + dy * dy + dz * dz;
        // A long stretch can meet several edge segments; the hit nearest to the last fixed point
        // is the one the avatar reaches first.
        if (!found || distance < bestDistance) {
            found = true;
            best = hit;
            bestDistance = distance;
        }
    }
    if (!found) return false;
    // This has to run while isCapturing is still set, so that the hit is stored as the line's end;
    // afterwards it would overwrite line[0].
    setPlayerPosition(best);
    bool startOnEdge = false;
    for (uint32_t i = 1; i < nEdge && !startOnEdge; ++i) startOnEdge = isPointOnSegment(line[0], edge[i - 1], edge[i]);
    // A line whose start lies on no edge segment encloses nothing usable and is dropped. The
    // result is still true, because the avatar has already been placed on the edge.
    if (!startOnEdge) {
        resetCapturingLine();
        return true;
    }
    // lineCount and the points are kept for the capture. They must be read before the avatar moves
    // on, since a later step along the edge writes line[0] again.
    isCapturing = 0;
    playerCapturedState = 1;
    return true;
}

bool tTarmol2PlayerMovement::checkWallCollision(const Vector4* wall, uint32_t n, Vector4& target,
                                                const Vector4& direction, const Vector4& current, float& step)
{
    // Starting one unit ahead keeps a wall that touches the current position from blocking a move
    // away from it.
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
            // The caller's step and target are both shortened, so later walls and gates test the
            // shorter move and the position advances by the same amount.
            step = GRID;
            target = t4;
        } else {
            isOverObstacle = 1;
        }
    }
    if (!isOverObstacle || isFlying) return false;
    // Fractions gathered towards the obstacle are dropped; otherwise they would build up while the
    // player keeps pushing.
    posX = current.x;
    posY = current.y;
    return true;
}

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

bool tTarmol2PlayerMovement::isMoveBlocked(Vector4& target, const Vector4& direction, const Vector4& current,
                                           float& step, bool leaving)
{
    isOverObstacle = 0;
    bool blocked = false;
    // On the edge, walls only matter where it runs along the game area's border.
    const bool onEdge = !isCapturing && !leaving;
    // The target is truncated before the comparison, so the area's limits only match if they are
    // whole numbers.
    const bool onBorder = std::trunc(target.x) == gameAreaMin[0] || std::trunc(target.x) == gameAreaMax[0] ||
                          std::trunc(target.y) == gameAreaMin[1] || std::trunc(target.y) == gameAreaMax[1];
    if (!onEdge || onBorder) {
        for (uint32_t w = 0; w < nWalls && walls && nWallPoints && !blocked; ++w) {
            if (isOverObstacle && isFlying) break;
            if (walls[w] && checkWallCollision(walls[w], nWallPoints[w], target, direction, current, step)) blocked = true;
        }
    }
    if (!blocked && !onEdge) {
        // Kind 0 is tested first, so a move it stops cannot kill. A flying avatar passes both
        // kinds, as the check then reports no block.
        if (checkGatesInTheWay(0, target, direction, current, step)) {
            blocked = true;
        } else if (checkGatesInTheWay(1, target, direction, current, step)) {
            blocked = true;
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

void tTarmol2PlayerMovement::step(float dt)
{
    bool cornerRuleOff = false;
    if (waitAtCornerTimer > 0.0f) {
        waitAtCornerTimer -= dt;
        if (waitAtCornerTimer > 0.0f && movingDir == overrideDirection) {
            movingDir = NONE;
        } else {
            waitAtCornerTimer = 0.0f;
            overrideDirection = NONE;
            // Needed when the wait runs out on the very next step: lastMovedDir still equals
            // movingDir then, and the wait would start over.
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
    // The axis across the movement snaps back to the grid, so fractions from before a turn do not
    // shift the new path.
    if (movingDir == UP || movingDir == DOWN)
        posX = alignedPos.x;
    else
        posY = alignedPos.y;

    float stepLength = speed * runningModifier * dt;
    float dx = roundToNearest(posX + stepLength * d.x) - alignedPos.x;
    float dy = roundToNearest(posY + stepLength * d.y) - alignedPos.y;
    // Short steps add up in posX and posY. With a GRID of 2, alignedPos.x at 10 and steps of 0.8,
    // the first gives 10.8, rounded to 11, and its dx of 1 is cut to 0; the second gives 11.6,
    // rounded to 12, and moves the avatar by 2.
    if (std::fabs(dx) >= GRID || std::fabs(dy) >= GRID) {
        dx = gridDelta(dx);
        dy = gridDelta(dy);
    } else {
        dx = dy = 0.0f;
    }
    pixelTravelled += uint32_t(std::fabs(dx) + std::fabs(dy));
    Vector4 target = at(alignedPos.x + dx, alignedPos.y + dy);
    const Vector4 ahead = at(target.x + d.x, target.y + d.y);

    // The line may not run into itself.
    if (isCapturing && lineCount > 1 && isPolylineCrossingSegment2D(line, line[lineCount - 1], ahead, lineCount - 1)) {
        posX = current.x;
        posY = current.y;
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
        const Vector4 probe = at(current.x + d.x, current.y + d.y);
        const bool moves = !sameTruncated(target, current);
        // When no grid step is due, the probe looks back to the current position, so the edge
        // underfoot is found and the fractions can go on gathering.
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
                for (int k = 0; k < 4; ++k) {
                    const Vector4 next = at(p.x + d.x, p.y + d.y);
                    if (!isPointOnSegment(next, edge[met - 1], edge[met]) &&
                        !isPointOnSegment(next, edge[before - 1], edge[before]) &&
                        !isPointOnSegment(next, edge[met], edge[after]))
                        break;
                    p = next;
                }
                Vector4 reached = p;
                // A step of GRID makes an obstacle refuse the slide outright instead of shortening
                // it to another point.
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
            leaving = true;
            if (nEdge < 3 || !pointInPolygon2D(look, edge, nEdge, true)) {
                lastMovedDir = NONE;
                return;
            }
            // Walking into an inward corner waits a moment before the line starts.
            if (sameAsLast && !cornerRuleOff) {
                overrideDirection = movingDir;
                waitAtCornerTimer = CORNER_WAIT;
                return;
            }
            if (runningModifier > 1.0f) return;
        }
    }
    if (isMoveBlocked(target, d, current, stepLength, leaving)) return;

    if (isCapturing || leaving) {
        if (!isCapturing) {
            line[0] = current;
            lineCount = 1;
            isCapturing = 1;
        } else if (movingDir != prevMovingDir) {
            line[lineCount] = current;
            // A reversal fixes no corner: the moving end just travels back and shortens the
            // stretch.
            if (!(reverses(movingDir, prevMovingDir) && prevMovingDir != NONE)) {
                ++lineCount;
                if (lineCount > 2) {
                    // Two turns on one grid point leave no corner behind.
                    const Vector4& a = line[lineCount - 3];
                    const Vector4& b = line[lineCount - 2];
                    const Vector4 u(clampUnit(b.x - a.x), clampUnit(b.y - a.y), 0.0f, 0.0f);
                    const Vector4 next = at(current.x + d.x, current.y + d.y);
                    if (isPointOnSegment(next, a, at(b.x - u.x, b.y - u.y)) ||
                        isPointOnSegment(next, at(b.x + u.x, b.y + u.y), at(b.x + 10.0f * u.x, b.y + 10.0f * u.y)))
                        lineCount -= 2;
                }
                // line[lineCount] must stay a valid index for the moving end, so at the limit the
                // turn is refused and the avatar stays put.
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
            const Vector4 start = line[0];
            resetCapturingLine();
            setPlayerPosition(start);
            return;
        }
        // Closing comes before the test for leaving the polygon, since a target beyond the
        // opposite edge is a closure and not a line to cancel.
        if (tryCloseCapturingLine()) return;
        if (lineCount == 1 && (nEdge < 3 || !pointInPolygon2D(target, edge, nEdge, true))) {
            const Vector4 start = line[0];
            resetCapturingLine();
            setPlayerPosition(start);
            return;
        }
    }

    // stepLength may have been cut to GRID by isMoveBlocked, which keeps this position in step
    // with the shortened target.
    posX += stepLength * d.x;
    posY += stepLength * d.y;
    if (!sameTruncated(alignedPos, target)) {
        alignedPos = target;
        lastMovedDir = movingDir;
        // A real advance clears the remembered points, so an avatar that stays stuck in one place
        // adds a line crossing only once.
        prevLineIntersectionPoint = at(0.0f, 0.0f);
        prevCollisionPoint = at(0.0f, 0.0f);
    }
    prevMovedAmount = stepLength;
    prevMovingDir = movingDir;
    // A completed step uses up the direction; it has to be set again before the next one moves the
    // avatar.
    movingDir = NONE;
}
