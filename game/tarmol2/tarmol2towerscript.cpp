/*
 * Turns difficulty and position into tower behaviour: speed, firing interval, drawing index and
 * whether a capture took the tower. The functions keep no state, and difficulty lookups share one
 * clamp. The interval builds on the shortest one of the same difficulty.
 */
#include "game/tarmol2/tarmol2towerscript.h"

#include <cmath>

#include "base/scene/polygon2d.h"
#include "game/common/tarmolcapturearea.h"

namespace {
const float SPEED_FACTOR[4] = {0.5f, 0.7f, 0.9f, 1.0f};
const float SHORTEST_INTERVAL[4] = {0.8f, 0.4f, 0.2f, 0.0f};
uint32_t clampDifficulty(uint32_t difficulty) { return difficulty > 3 ? 3 : difficulty; }
} // namespace

float tarmol2TowerSpeedFactor(uint32_t difficulty) { return SPEED_FACTOR[clampDifficulty(difficulty)]; }

float tarmol2TowerShortestInterval(uint32_t difficulty) { return SHORTEST_INTERVAL[clampDifficulty(difficulty)]; }

float tarmol2TowerShootingInterval(uint32_t difficulty, int32_t randomValue)
{
    const float shortest = tarmol2TowerShortestInterval(difficulty);
    // Difficulty 0 gives 60 - 8 = 52 steps, so r % steps ends at 51 and the result at 5.1 + 0.8 =
    // 5.9.
    const int32_t steps = 60 - int32_t(std::lround(shortest * 10.0f));
    const int32_t r = randomValue < 0 ? -randomValue : randomValue;
    return float(r % steps) * 0.1f + shortest;
}

int32_t tarmol2TowerFrame(float x, float y)
{
    const int32_t ix = int32_t(x);
    const int32_t iy = int32_t(y);
    // Integer division picks column and row, with rows counted down from 6: (640, 400) gives 1 - 3
    // + 6 = 4.
    return 3 * ix / 1280 - 3 * (3 * iy / 800) + 6;
}

bool tarmol2TowerCaptured(ICaptureArea* captureArea, float x, float y, float radius)
{
    if (!captureArea) return false;
    const Vector4* points = captureArea->getCapturedPoints();
    const uint32_t count = captureArea->getNCapturedPoint();
    if (!points || count == 0) return false;
    const Vector4 tower(x, y, 0.0f, 0.0f);
    // Fewer than three points enclose nothing; the edge loop below still tests them.
    if (count >= 3 && pointInPolygon2D(tower, points, count, true)) return true;
    for (uint32_t i = 0; i < count; ++i)
        if (isPointNearSegment2D(tower, points[i], points[(i + 1) % count], radius)) return true;
    return false;
}
