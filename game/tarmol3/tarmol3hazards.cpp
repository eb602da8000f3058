#include "game/tarmol3/tarmol3hazards.h"

#include <algorithm>
#include <cmath>

#include "game/tarmol3/tarmol3playercontrolscript.h"
#include "implementation/kernel/log.h"
#include "platform/math/vectormath.h"

namespace tarmol3hazard {
namespace {

float distanceToSegment(float px, float py, float ax, float ay, float bx, float by)
{
    const float dx = bx - ax, dy = by - ay;
    const float lengthSquared = dx * dx + dy * dy;
    float t = lengthSquared > 0.0f ? ((px - ax) * dx + (py - ay) * dy) / lengthSquared : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const float cx = ax + t * dx - px, cy = ay + t * dy - py;
    return std::sqrt(cx * cx + cy * cy);
}

} // namespace

bool touches(const cTarmol3PlayerControlScriptNativeStruct* player, float x, float y, float radius)
{
    if (!player || !player->isCapturing || !(radius >= 0.0f)) return false;
    const float px = player->objectPos[0], py = player->objectPos[1];
    const float reach = radius + PLAYER_RADIUS;
    if ((px - x) * (px - x) + (py - y) * (py - y) <= reach * reach) return true;
    const auto* line = static_cast<const Vector4*>(player->capturingLinePointArray.data);
    const uint32_t count = line ? std::min(player->capturingLinePointArray.count, player->capturingLinePointArray.capacity) : 0;
    for (uint32_t i = 0; i < count; ++i) {
        const Vector4& a = line[i];
        const float bx = i + 1 < count ? line[i + 1].x : px, by = i + 1 < count ? line[i + 1].y : py;
        if (distanceToSegment(x, y, a.x, a.y, bx, by) <= radius) return true;
    }
    return false;
}

bool hurt(cTarmol3PlayerControlScriptNativeStruct* player)
{
    if (!player || player->life == 0 || player->collidedWithEnemy || player->isInvulnerable ||
        player->playerInvulnerableAfterDieTime > 0.0f)
        return false;
    player->collidedWithEnemy = 1;
    KLOG_MSG(MODULE_GAME, "tarmol3hazard::hurt", "The player is hit at (%.0f, %.0f)", double(player->objectPos[0]),
             double(player->objectPos[1]));
    return true;
}

bool strike(cTarmol3PlayerControlScriptNativeStruct* player, float x, float y, float radius)
{
    return touches(player, x, y, radius) && hurt(player);
}

} // namespace tarmol3hazard
