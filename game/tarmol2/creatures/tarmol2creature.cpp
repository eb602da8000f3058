/*
 * Carries the rules castle creatures share: ini settings scaled by difficulty, touch tests against
 * the player, heading arithmetic and the death sequence. The hunter and zombie touches first ask
 * whether the player is protected, then test line or body, and report a hit by setting
 * collidedWithEnemy. Headings are radians with zero along +y, which turning and direction both
 * rely on. A death spans several steps: tarmol2CreatureDies clears the caller's finished flag, and
 * tarmol2CreatureAnimates hides the death model and sets the flag again.
 */
#include "game/tarmol2/creatures/tarmol2creature.h"

#include <cmath>

#include "base/config/configreader.h"
#include "base/scene/polygon2d.h"
#include "base/scene/uvanim.h"
#include "game/common/tarmolcapturearea.h"
#include "game/tarmol2/rules/tarmol2gamescript.h"
#include "game/tarmol2/objects/tarmol2objectkit.h"
#include "game/tarmol2/player/tarmol2playercontrolscript.h"
#include "implementation/kernel/helpers.h"
#include "implementation/sound/isound.h"

namespace {
const float SPEED_FACTOR[4] = {0.5f, 0.7f, 0.9f, 1.0f};
} // namespace

float tarmol2CreatureSpeedFactor(uint32_t difficulty)
{
    // The parameter is unsigned, so a negative difficulty arrives as a huge number and takes the
    // last entry too: -1 becomes 4294967295 and gives 1.0.
    return SPEED_FACTOR[difficulty > 3 ? 3 : difficulty];
}

tTarmol2CreatureSettings tarmol2ReadCreatureSettings(const char* iniFile, uint32_t difficulty)
{
    tTarmol2CreatureSettings settings{0.0f, 19.0f, 0.0f};
    auto* reader = createKernelObject<cConfigReader>(ClassID::CONFIG_READER);
    if (!reader) return settings;
    if (reader->load(iniFile, false)) {
        // Only the speed scales with the difficulty: 100 in the file becomes 70 at difficulty 1.
        settings.speed = reader->getFloat("speed", 0.0f) * tarmol2CreatureSpeedFactor(difficulty);
        settings.radius = reader->getFloat("radius", 19.0f);
        settings.rotationSpeed = reader->getFloat("rotationSpeed", 0.0f);
    }
    // Reached whether or not the load succeeded, so both paths release the reader.
    releaseKernelObject(reader);
    return settings;
}

bool tarmol2PlayerProtected(const cTarmol2PlayerControlScriptNativeStruct* player)
{
    // A null player counts as protected, which lets the touch functions dereference the player
    // once this has answered false.
    return !player || player->isInvulnerable || player->playerInvulnerableAfterDieTime > 0.0f;
}

bool tarmol2TouchesLine(const cTarmol2PlayerControlScriptNativeStruct* player, float x, float y, float radius)
{
    if (!player) return false;
    const auto* line = static_cast<const Vector4*>(player->capturingLinePointArray.data);
    const uint32_t count = player->capturingLinePointArray.count;
    // The live end point sits after the corners; the array keeps room for it.
    if (!line || count == 0 || count >= player->capturingLinePointArray.capacity) return false;
    // With three corners the live end is element 3, so four points are tested and the capacity
    // must be at least four.
    return tarmol2NearChain(line, count + 1, Vector4(x, y, 0.0f, 0.0f), radius);
}

bool tarmol2TouchesBody(const cTarmol2PlayerControlScriptNativeStruct* player, float x, float y, float radius)
{
    if (!player) return false;
    const float dx = x - player->objectPos[0], dy = y - player->objectPos[1];
    const float reach = player->radius + radius;
    // Comparing squares spares a root. With radii 10 and 19 the reach is 29, and an offset of (20,
    // 21) gives 841 against 841, which is not yet a touch.
    return dx * dx + dy * dy < reach * reach;
}

void tarmol2HitPlayer(cTarmol2PlayerControlScriptNativeStruct* player, const char* who)
{
    if (!player) return;
    if (!player->collidedWithEnemy)
        KLOG_MSG(MODULE_GAME, "tarmol2HitPlayer", "%s hit the player at %.0f, %.0f", who ? who : "Something",
                 double(player->objectPos[0]), double(player->objectPos[1]));
    player->collidedWithEnemy = 1;
}

bool tarmol2HunterTouch(cTarmol2PlayerControlScriptNativeStruct* player, const Vector4& at, const float* body,
                        float radius, const char* who)
{
    if (tarmol2PlayerProtected(player) || !player->isCapturing) return false;
    // The setting picks one test and there is no fallback: with line collision on, overlapping
    // bodies alone do not count. A null body cannot hit.
    const bool hit = player->collisionWithLineEnabled ? tarmol2TouchesLine(player, at.x, at.y, radius)
                                                      : body && tarmol2TouchesBody(player, body[0], body[1], radius);
    if (hit) tarmol2HitPlayer(player, who);
    return hit;
}

bool tarmol2ZombieTouch(cTarmol2PlayerControlScriptNativeStruct* player, const Vector4& at, const float* body,
                        float radius, const char* who)
{
    if (tarmol2PlayerProtected(player)) return false;
    // Unlike the hunters' touch, this does not ask for isCapturing, and a miss on the line still
    // falls through to the body test.
    bool hit = player->collisionWithLineEnabled && tarmol2TouchesLine(player, at.x, at.y, radius);
    if (!hit && body) hit = tarmol2TouchesBody(player, body[0], body[1], radius);
    if (hit) tarmol2HitPlayer(player, who);
    return hit;
}

float tarmol2WrapHeading(float r)
{
    // One correction is enough only below two full turns: 7.0 becomes about 0.717, but 14.0 would
    // stay at about 7.717.
    if (r > TARMOL2_TWO_PI) r -= TARMOL2_TWO_PI;
    if (r < -TARMOL2_TWO_PI) r += TARMOL2_TWO_PI;
    return r;
}

float tarmol2TurnToward(float r, const Vector4& from, const float* target, float rotationSpeed, float k, float slice)
{
    if (!target) return r;
    const Vector4 d = tarmol2NormalisedApprox(target[0] - from.x, target[1] - from.y);
    // Projects the target direction on the creature's local x axis. At r = 0 it faces +y, so a
    // target along +x gives s = 1 and the heading falls toward -pi/2, which faces +x. The 0.02
    // dead band, a little over one degree, keeps a creature that is on course from swinging from
    // side to side.
    const float s = d.x * std::cos(r) + d.y * std::sin(r);
    if (std::fabs(s) > 0.02f) r += rotationSpeed * k * slice * (s < 0.0f ? 1.0f : -1.0f);
    return tarmol2WrapHeading(r);
}

Vector4 tarmol2HeadingDirection(float r)
{
    return tarmol2NormalisedApprox(std::cos(r + TARMOL2_HALF_PI), std::sin(r + TARMOL2_HALF_PI));
}

bool tarmol2CreatureCaptured(ICaptureArea* area, float x, float y, float radius)
{
    return tarmol2CaptureTakes(area, x, y, radius);
}

void tarmol2CreatureDies(const tTarmol2Death& death, bool* wasDeathAnimationFinished)
{
    if (death.indicatorFirst) tarmol2CallRulesWithObject(death.level, "hideIndicator", death.object);
    tarmol2Show(death.level, death.object, false);
    tarmol2Show(death.level, death.deathObject, true);
    if (death.position) tarmol2Place(death.deathObject, death.position[0], death.position[1], death.position[2]);
    if (cUvAnimComponent* uv = tarmol2UvOf(death.object)) uv->stopAnimation();
    tarmol2PlayDefault(death.deathObject, false, false);
    // Starts the wait that tarmol2CreatureAnimates ends; while the flag is true that function
    // leaves the death model alone.
    if (wasDeathAnimationFinished) *wasDeathAnimationFinished = false;
    if (ISound* sounds = tarmol2Sound())
        if (death.cue) sounds->playSound(death.cue);
    if (!death.indicatorFirst) tarmol2CallRulesWithObject(death.level, "hideIndicator", death.object);
}

void tarmol2CreatureAnimates(const cTarmol2GameScriptNativeStruct* rules, ILevel* level, IObject* object,
                             IObject* deathObject, bool alive, bool* wasDeathAnimationFinished)
{
    // Comes before the alive test because the creature is already dead while its death animation
    // runs. A null flag skips this part.
    if (wasDeathAnimationFinished && !*wasDeathAnimationFinished) {
        cUvAnimComponent* uv = tarmol2UvOf(deathObject);
        // A death model without frames has nothing to wait for.
        if (!uv || uv->isFinished()) {
            tarmol2Show(level, deathObject, false);
            *wasDeathAnimationFinished = true;
        }
    }
    if (!alive || !rules) return;
    if (cUvAnimComponent* uv = tarmol2UvOf(object)) uv->pauseAnimation(rules->paused == 1 || rules->timeStopped == 1);
}
