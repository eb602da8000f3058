/*
 * Runs a tower that fires one homing cannonball at a time while the player is capturing, and that
 * falls to ruins once a capture takes it. init fills the record and makes the ball, ruins and
 * flash as hidden instances. step then handles, in this order, a change of state, animation or
 * fade-out, the ball's flight, firing and collisions, all through that record. callFunction only
 * clears active; the next full step sees that it differs from lastActive and brings in the ruins.
 */
#include "game/tarmol2/objects/tarmol2towerdarkscript.h"

#include <cmath>
#include <cstring>

#include "base/config/configreader.h"
#include "game/common/tarmolcapturearea.h"
#include "game/tarmol2/profile/itarmol2profile.h"
#include "game/tarmol2/rules/tarmol2gamescript.h"
#include "game/tarmol2/objects/tarmol2levelobject.h"
#include "game/tarmol2/player/tarmol2playercontrolscript.h"
#include "implementation/kernel/helpers.h"

using namespace tarmol2obj;

namespace {
using tRecord = cTarmol2TowerDarkScriptNativeStruct;

// Lower bound of the firing interval for difficulty 0 to 3, in the same unit as the step's dt.
const float SHORTEST_INTERVAL[4] = {0.8f, 0.4f, 0.2f, 0.0f};
constexpr uint8_t MERRY_GO_ROUND_ACHIEVEMENT = 22;

void setBulletRotation(tRecord* stmp) { rotateScaled(stmp->bulletObject, stmp->bulletRot, stmp->bulletScale, stmp->bulletScale); }

// The flag, the visible object and the indicator must end together. With the flag alone cleared,
// step would no longer call stepCannonball and the ball would stay on screen where it was.
void endBullet(tRecord* stmp)
{
    stmp->bulletActive = 0;
    hide(stmp->level, stmp->bulletObject);
    tellIndicator(stmp->level, false, stmp->bulletObject);
}

void readSettings(tRecord* stmp)
{
    cConfigReader* ini = openConfig("towerDark.ini");
    // Set before the file is looked at, so that a missing file still leaves a complete set of
    // values.
    stmp->radius = 19.0f;
    stmp->bulletRadius = 4.0f;
    stmp->bulletSpeed = 200.0f;
    stmp->fadeTimeDuration = 1.0f;
    if (ini) {
        stmp->radius = ini->getFloat("radius", 19.0f);
        stmp->bulletRadius = ini->getFloat("bulletRadius", 4.0f);
        stmp->bulletSpeed = ini->getFloat("bulletSpeed", 200.0f);
        stmp->fadeTimeDuration = ini->getFloat("fadeTimeDuration", 1.0f);
        closeConfig(ini);
    }
    // Applies to the default and to the configured speed alike. It reads difficulty from the
    // record, which must be filled in before this call.
    stmp->bulletSpeed *= speedFactor(stmp->difficulty);
}
} // namespace

// Each row pairs a field with its type as text, so a field that changes type needs its text
// changed by hand. The tail padding is worked out from the full size of the struct.
cTarmol2TowerDarkScriptNativeStructDescription::cTarmol2TowerDarkScriptNativeStructDescription()
{
#define M(field, type) NATIVE_STRUCT_MEMBER(cTarmol2TowerDarkScriptNativeStruct, field, type)
    M(playerScriptEnvironment, "IScriptEnvironment*");
    M(level, "ILevel*");
    M(object, "IObject*");
    M(ruinsObject, "IObject*");
    M(flashObject, "IObject*");
    M(bulletObject, "IObject*");
    M(firingSound, "ISoundInstance*");
    M(radius, "float");
    M(initPosition, "float[3]");
    M(shootingTimer, "float");
    M(fadeTimer, "float");
    M(fadeTimeDuration, "float");
    M(bulletSpeed, "float");
    M(bulletRadius, "float");
    M(bulletPosX, "float");
    M(bulletPosY, "float");
    M(bulletRot, "float");
    M(bulletScale, "float");
    M(bulletTotalRotation, "float");
    M(shootingEnabled, "uint8");
    M(width, "uint8");
    M(height, "uint8");
    M(bulletActive, "int8");
    M(difficulty, "int8");
    M(active, "int8");
    M(lastActive, "int8");
    M(canBeTargeted, "int8");
    M(flashAnimationFinished, "bool");
    M(padding, "char[3]");
#undef M
    addTailPadding(sizeof(cTarmol2TowerDarkScriptNativeStruct));
}

float cTarmol2TowerDarkScript::shortestInterval(int32_t difficulty)
{
    return SHORTEST_INTERVAL[difficulty < 0 ? 0 : difficulty > 3 ? 3 : difficulty];
}

float cTarmol2TowerDarkScript::shootingInterval(int32_t difficulty, int32_t randomValue)
{
    const float shortest = shortestInterval(difficulty);
    const int32_t steps = 60 - int32_t(std::lround(shortest * 10.0f));
    const int32_t r = randomValue < 0 ? -randomValue : randomValue;
    return shortest + float(r % steps) * 0.1f;
}

void cTarmol2TowerDarkScript::init(IScriptEnvironment* environment)
{
    static const char* method = "cTarmol2TowerDarkScript::init";
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, method, stmp != NULL)) return;
    IScriptEnvironment* rules = rulesEnvironmentOf(stmp->level);
    stmp->playerScriptEnvironment = playerEnvironmentOf(rules);
    stmp->difficulty = difficultyOf(rules);
    KASSERT(MODULE_GAME, method, stmp->object != NULL);
    const float x = stmp->initPosition[0], y = stmp->initPosition[1];
    show(stmp->level, stmp->object);
    setColour(stmp->object, 1, 1, 1, 1);
    stmp->initPosition[2] = TOWER_Z;
    place(stmp->object, x, y, TOWER_Z);

    stmp->bulletRot = 0.0f;
    stmp->bulletScale = 0.1f;
    stmp->bulletObject = duplicate(stmp->level, "/sets/Dark/cannonball_dark/cannonball.kmf", "cannonball");
    hide(stmp->level, stmp->bulletObject);
    setBulletRotation(stmp);
    playLoop(stmp->object);
    stmp->firingSound = createSound("darkTower_shoot");
    stmp->ruinsObject = duplicate(stmp->level, "/sets/Dark/ruins_dark/ruins.kmf", "ruins");
    hide(stmp->level, stmp->ruinsObject);
    // The tower does not move, so the ruins and the flash get their places now and step only has
    // to show them.
    place(stmp->ruinsObject, x, y, 88.0f);
    stmp->flashObject = duplicate(stmp->level, "/sets/Dark/tower_dark/tower_dark_flash.kmf", "flashObj");
    hide(stmp->level, stmp->flashObject);
    place(stmp->flashObject, x, y, 40.5f);

    // No flash has been played yet; false here would make step wait for the end of one.
    stmp->flashAnimationFinished = true;
    stmp->canBeTargeted = 1;
    stmp->active = 1;
    // Equal to active, so the first step does not take the tower for newly changed.
    stmp->lastActive = 1;
    stmp->shootingTimer = shootingInterval(stmp->difficulty, krvRand());
    stmp->bulletActive = 0;
    stmp->bulletTotalRotation = 0.0f;
    stmp->shootingEnabled = 1;
    readSettings(stmp);
    // Has to follow readSettings, which supplies the duration.
    stmp->fadeTimer = stmp->fadeTimeDuration;
}

void cTarmol2TowerDarkScript::step(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp) return;
    cTarmol2GameScriptNativeStruct* game = rulesOf(rulesEnvironmentOf(stmp->level));
    if (!game) return;
    if (stepEndsInFadeIn(game, [&](float alpha) { setColour(stmp->object, 1, 1, 1, alpha); })) return;
    const float dt = deltaSeconds();
    // True for one step after a change, so the ruins and the sound come once per change.
    if (stmp->active != stmp->lastActive) {
        stmp->lastActive = stmp->active;
        if (stmp->active) {
            show(stmp->level, stmp->object);
        } else {
            // A flash still playing is ended here, because the code below that hides a finished
            // flash runs only while the tower is active.
            if (uvOf(stmp->flashObject) && !animationFinished(stmp->flashObject)) {
                stopAnimation(stmp->flashObject);
                hide(stmp->level, stmp->flashObject);
            }
            show(stmp->level, stmp->ruinsObject);
            playCue("darkTower_destroyed");
        }
    }
    const bool frozen = game->paused || game->timeStopped;
    if (stmp->active) {
        pauseAnimation(stmp->object, frozen);
        if (!stmp->flashAnimationFinished && animationFinished(stmp->flashObject)) {
            hide(stmp->level, stmp->flashObject);
            stmp->flashAnimationFinished = true;
        } else {
            pauseAnimation(stmp->flashObject, frozen);
        }
    } else if (stmp->fadeTimer >= 0.0f) {
        // The tower fades out on top of ruins already shown. With a duration of 1, a timer of 0.25
        // gives alpha 0.25. The step that takes the timer below zero hides the tower, and the
        // condition above then keeps this branch from running again.
        stmp->fadeTimer -= dt;
        setColour(stmp->object, 1, 1, 1, clamp01(stmp->fadeTimer / stmp->fadeTimeDuration));
        if (stmp->fadeTimer < 0.0f) hide(stmp->level, stmp->object);
    }
    // Only a pause ends the step here. Stopped time is checked inside the flight and firing
    // methods, so collisions are still tested while it lasts.
    if (game->paused) return;
    // Does not ask whether the tower is active: a ball already in the air flies on after its tower
    // has fallen. Moving comes before firing, so a new ball stays at the tower until the next
    // step.
    if (stmp->bulletActive) stepCannonball(stmp, dt);
    stepShooting(stmp, dt);
    testCollisions(stmp);
}

void cTarmol2TowerDarkScript::stepCannonball(tRecord* stmp, float dt)
{
    IScriptEnvironment* rulesEnvironment = rulesEnvironmentOf(stmp->level);
    cTarmol2GameScriptNativeStruct* game = rulesOf(rulesEnvironment);
    // The ball hangs where it is and stays active, so it can still be hit.
    if (!game || game->timeStopped || game->towerStop) return;
    ICaptureArea* area = game->captureArea;
    cTarmol2PlayerControlScriptNativeStruct* player = playerOf(stmp->playerScriptEnvironment);
    const float px = player ? player->objectPos[0] : 0.0f, py = player ? player->objectPos[1] : 0.0f;
    const bool capturing = player && player->isCapturing;
    const bool achievementOpen =
        game->profile && !game->profile->getAchievementCompleted(MERRY_GO_ROUND_ACHIEVEMENT);
    float bx = stmp->bulletPosX, by = stmp->bulletPosY;
    const float bz = stmp->initPosition[2] + 0.5f;
    // A long frame is cut into pieces of at most 0.2, so 0.5 runs as 0.2, 0.2 and 0.1. Steering
    // and the edge test are repeated for each piece, which keeps the curve and the stopping point
    // close to those of short frames.
    for (float remaining = dt; remaining > 0.0f && stmp->bulletActive;) {
        const float h = remaining < 0.2f ? remaining : 0.2f;
        float dx = px - bx, dy = py - by;
        const float length = std::sqrt(dx * dx + dy * dy);
        // Projects the direction to the player onto the ball's right-hand side, giving a value
        // from -1 to 1. With heading 0 and the player along +y it is -1, and the turn below is
        // then positive, towards the player.
        const float s = length > 0.0f ? (std::cos(stmp->bulletRot - HALF_PI) * dx + std::sin(stmp->bulletRot - HALF_PI) * dy) / length
                                      : 0.0f;
        // The small dead band keeps the ball from swinging left and right around its target. A
        // player straight ahead or straight behind falls within it, and the ball holds its course.
        if (std::fabs(s) > 0.01f) {
            const float t = (s < 0.0f ? 1.0f : -1.0f) * h * TURN_RATE;
            stmp->bulletRot += t;
            if (achievementOpen && capturing) {
                // Turns are summed with their sign, so left and right cancel out and only a net
                // full circle of two pi within one capture counts.
                stmp->bulletTotalRotation += t;
                if (std::fabs(stmp->bulletTotalRotation) > 6.2831855f)
                    callScript(game->achievementScriptComponent, "setMerryGoRound");
            }
        }
        if (!capturing) stmp->bulletTotalRotation = 0.0f;
        bx += std::cos(stmp->bulletRot) * stmp->bulletSpeed * h;
        by += std::sin(stmp->bulletRot) * stmp->bulletSpeed * h;
        if (area && area->getNLevelEdgePoint() > 1 && touchesLevelEdge(area, bx, by, stmp->bulletRadius))
            stmp->bulletActive = 0;
        remaining -= h;
    }
    stmp->bulletPosX = bx;
    stmp->bulletPosY = by;
    // Catches a ball that jumped across the edge between two tests: at speed 200 a piece of 0.2
    // covers 40 units, far more than a radius of 4.
    if (stmp->bulletActive && !insideLevelEdge(area, bx, by)) stmp->bulletActive = 0;
    if (stmp->bulletActive) {
        place(stmp->bulletObject, bx, by, bz);
    } else {
        hide(stmp->level, stmp->bulletObject);
        tellIndicator(stmp->level, false, stmp->bulletObject);
    }
    if (stmp->bulletScale < 1.0f) {
        // Growth is tied to speed: at 200 a dt of 0.02 adds 0.32, so a ball reaches full size
        // within a few frames. After that the matrix is no longer rewritten, and steering changes
        // the path but not the drawn angle.
        stmp->bulletScale = std::fmin(1.0f, stmp->bulletScale + stmp->bulletSpeed * dt * 0.08f);
        setBulletRotation(stmp);
    }
}

void cTarmol2TowerDarkScript::stepShooting(tRecord* stmp, float dt)
{
    cTarmol2GameScriptNativeStruct* game = rulesOf(rulesEnvironmentOf(stmp->level));
    if (!stmp->active || !game || game->towerStop || game->timeStopped) return;
    cTarmol2PlayerControlScriptNativeStruct* player = playerOf(stmp->playerScriptEnvironment);
    if (player && player->isCapturing && stmp->shootingEnabled) {
        stmp->shootingTimer -= dt;
        // The timer goes on falling while a ball is in flight, so a shot that came due meanwhile
        // is fired as soon as that ball is gone.
        if (stmp->shootingTimer >= 0.0f || stmp->bulletActive) return;
        stmp->shootingTimer = shootingInterval(stmp->difficulty, krvRand());
        play(stmp->firingSound);
        stmp->bulletPosX = stmp->initPosition[0];
        stmp->bulletPosY = stmp->initPosition[1];
        stmp->bulletScale = 0.1f;
        stmp->bulletActive = 1;
        stmp->bulletTotalRotation = 0.0f;
        show(stmp->level, stmp->bulletObject);
        // Every way in which the ball ends has to take this mark back, as endBullet and
        // stepCannonball do.
        tellIndicator(stmp->level, true, stmp->bulletObject);
        playLoop(stmp->bulletObject);
        show(stmp->level, stmp->flashObject);
        playOnce(stmp->flashObject);
        stmp->flashAnimationFinished = false;
        const float dx = player->objectPos[0] - stmp->initPosition[0], dy = player->objectPos[1] - stmp->initPosition[1];
        const float length = std::sqrt(dx * dx + dy * dy);
        // The first course points straight at the player, and stepCannonball bends it from there.
        // A cosine fits two angles, so dy is passed along to choose between them.
        stmp->bulletRot = angleOf(length > 0.0f ? dx / length : NAN, dy);
        setBulletRotation(stmp);
        place(stmp->bulletObject, stmp->bulletPosX, stmp->bulletPosY, stmp->initPosition[2] + 0.5f);
    } else if (stmp->shootingTimer < shortestInterval(stmp->difficulty)) {
        // Outside a capture the timer stands still, and one that is nearly spent is drawn again.
        // At difficulty 0 a remainder of 0.3 is below 0.8 and is replaced, so the next capture
        // does not begin with an immediate shot.
        stmp->shootingTimer = shootingInterval(stmp->difficulty, krvRand());
    }
}

void cTarmol2TowerDarkScript::testCollisions(tRecord* stmp)
{
    cTarmol2PlayerControlScriptNativeStruct* player = playerOf(stmp->playerScriptEnvironment);
    if (!playerHittable(player)) return;
    const float tx = stmp->initPosition[0], ty = stmp->initPosition[1];
    // While the line can be hit, only its segments are tested; the return below skips the tests
    // against the player's body.
    if (player->collisionWithLineEnabled) {
        for (uint32_t i = 0, n = lineSegmentCount(player); i < n; ++i) {
            if (stmp->active && bodyOnLineSegment(player, i, tx, ty, stmp->radius)) player->collidedWithEnemy = 1;
            if (stmp->bulletActive && bodyOnLineSegment(player, i, stmp->bulletPosX, stmp->bulletPosY, stmp->bulletRadius)) {
                player->collidedWithEnemy = 1;
                KLOG_MSG(MODULE_GAME, "cTarmol2TowerDarkScript::testCollisions",
                         "Dark tower cannonball hit the player's line at %.0f, %.0f", double(stmp->bulletPosX),
                         double(stmp->bulletPosY));
                // Its danger mark goes with it.
                endBullet(stmp);
            }
        }
        return;
    }
    // A hit on the body only sets the player's flag; unlike a hit on the line, it leaves the ball
    // flying.
    if (stmp->bulletActive && bodyTouchesPlayer(player, stmp->bulletPosX, stmp->bulletPosY, stmp->bulletRadius))
        player->collidedWithEnemy = 1;
    if (stmp->active && bodyTouchesPlayer(player, tx, ty, stmp->radius)) player->collidedWithEnemy = 1;
}

int32_t cTarmol2TowerDarkScript::callFunction(IScriptEnvironment* environment, const char* function, const char*)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp || !function || std::strcmp(function, "handlePlayerCapture") != 0) return 0;
    const float x = stmp->initPosition[0], y = stmp->initPosition[1];
    if (stmp->active && insideCapture(captureAreaOf(rulesEnvironmentOf(stmp->level)), x, y, stmp->radius)) {
        // Cleared before the rules are told, so the tower already counts as fallen during that
        // call, and a later capture over the ruins reports nothing.
        stmp->active = 0;
        tellRulesAt(stmp->level, "towerCapturedAtPosition", x, y, 2);
    }
    // Says that the function is known, whether or not the tower was taken; other names return 0.
    return 1;
}

// Gives back only what init created. The tower's own object was not made here and is left alone.
void cTarmol2TowerDarkScript::exit(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp) return;
    deleteInstance(stmp->level, stmp->ruinsObject);
    deleteInstance(stmp->level, stmp->bulletObject);
    deleteInstance(stmp->level, stmp->flashObject);
    releaseSound(stmp->firingSound);
}
