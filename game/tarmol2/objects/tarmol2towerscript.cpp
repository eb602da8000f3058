/*
 * Runs a tower that shoots at the player during a capture and falls into ruins when the captured
 * area takes it. init fills the record, makes the ball, explosion and ruins and reads the
 * settings; a step that no fade or pause holds back then moves the ball, counts down to the next
 * shot and tests for hits, in that order. callFunction only clears active when the tower is taken,
 * and the next step sees that active differs from lastActive and swaps the models. A ball already
 * in flight goes on after that, because its movement and hit tests ask for bulletActive and not
 * for active.
 */
#include "game/tarmol2/objects/tarmol2towerscript.h"
#include "kernel/kerneltimer.h"

#include <algorithm>
#include <cmath>

#include <cstdio>
#include <cstring>

#include "base/scene/polygon2d.h"
#include "base/scene/uvanim.h"
#include "base/config/configreader.h"
#include "game/common/tarmolcapturearea.h"
#include "game/tarmol2/creatures/tarmol2creature.h"
#include "game/tarmol2/rules/tarmol2gamescript.h"
#include "game/tarmol2/objects/tarmol2objectkit.h"
#include "game/tarmol2/player/tarmol2playercontrolscript.h"
#include "implementation/base/iobject.h"
#include "implementation/kernel/helpers.h"
#include "implementation/sound/isound.h"

namespace {
// Indexed by difficulty: the default ball speed of 200 becomes 100 at 0 and stays 200 at 3.
const float SPEED_FACTOR[4] = {0.5f, 0.7f, 0.9f, 1.0f};
const float SHORTEST_INTERVAL[4] = {0.8f, 0.4f, 0.2f, 0.0f};
// The parameter is unsigned, so a negative difficulty cast by a caller lands on 3 as well: -1
// arrives as 4294967295.
uint32_t clampDifficulty(uint32_t difficulty) { return difficulty > 3 ? 3 : difficulty; }
} // namespace

float tarmol2TowerSpeedFactor(uint32_t difficulty) { return SPEED_FACTOR[clampDifficulty(difficulty)]; }

float tarmol2TowerShortestInterval(uint32_t difficulty) { return SHORTEST_INTERVAL[clampDifficulty(difficulty)]; }

float tarmol2TowerShootingInterval(uint32_t difficulty, int32_t randomValue)
{
    const float shortest = tarmol2TowerShortestInterval(difficulty);
    // The number of tenths from the shortest interval up to 5.9. At difficulty 0 there are 60 - 8
    // = 52 steps, and a random value of 100 gives 100 % 52 = 48, so 4.8 + 0.8 = 5.6 seconds.
    // Rounding keeps a product that falls just under a whole number from losing a step.
    const int32_t steps = 60 - int32_t(std::lround(shortest * 10.0f));
    // A negative remainder would pull the interval below the shortest one, so the sign is dropped
    // first.
    const int32_t r = randomValue < 0 ? -randomValue : randomValue;
    return float(r % steps) * 0.1f + shortest;
}

int32_t tarmol2TowerFrame(float x, float y)
{
    const int32_t ix = int32_t(x);
    const int32_t iy = int32_t(y);
    // Whole-number division picks the column and the row, and a larger y gives a lower frame.
    // (700, 300) is column 1, row 1, so 1 - 3 + 6 = 4. Positions off the field can leave the range
    // 0 to 8: (0, 800) gives -3.
    return 3 * ix / 1280 - 3 * (3 * iy / 800) + 6;
}

bool tarmol2TowerCaptured(ICaptureArea* captureArea, float x, float y, float radius)
{
    if (!captureArea) return false;
    const Vector4* points = captureArea->getCapturedPoints();
    const uint32_t count = captureArea->getNCapturedPoint();
    if (!points || count == 0) return false;
    const Vector4 tower(x, y, 0.0f, 0.0f);
    // A tower deep inside a large capture can lie farther than radius from every edge, so the loop
    // below would miss it. Fewer than three points enclose nothing and are tested as segments
    // only.
    if (count >= 3 && pointInPolygon2D(tower, points, count, true)) return true;
    // The modulo joins the last point to the first, so the closing edge counts too; a single point
    // becomes a segment of no length.
    for (uint32_t i = 0; i < count; ++i)
        if (isPointNearSegment2D(tower, points[i], points[(i + 1) % count], radius)) return true;
    return false;
}

// ---------------------------------------------------------------------------
// The script

namespace {
using tRecord = cTarmol2TowerScriptNativeStruct;

constexpr float CANNONBALL_Z = 40.5f;
constexpr float RUINS_Z = 88.0f;
// The longest time the ball moves between two tests against the level edge; at 200 units a second
// that is 40 units.
constexpr float MAX_FLIGHT_SLICE = 0.2f;

struct tTowerModels {
    const char* cannonball;
    const char* explosion;
    const char* ruins;
    const char* shot;
    const char* destroyed;
};
const tTowerModels GREEN_TOWER = {"/sets/Green/cannonball/cannonball.kmf", "/sets/Green/explosion/explosion.kmf",
                                  "/sets/Green/ruins/ruins.kmf", "tower_shoot", "tower_destroyed"};
const tTowerModels ORC_TOWER = {"/sets/Orc/cannonball_orc/cannonball.kmf", "/sets/Orc/explosion_orc/explosion.kmf",
                                "/sets/Orc/ruins_orc/ruins.kmf", "orcTower_shoot", "orcTower_destroyed"};

float newInterval(const tRecord* stmp) { return tarmol2TowerShootingInterval(uint32_t(stmp->difficulty), krvRand()); }

// Applies heading and size in one call, so code that changes bulletRot or bulletScale calls this
// afterwards.
void turnBullet(tRecord* stmp) { tarmol2Turn(stmp->bulletObject, stmp->bulletRot, stmp->bulletScale, stmp->bulletScale); }

// Ends a flight for both moveBullet and testHit, so that the flag, the model and the indicator
// change together.
void endBullet(tRecord* stmp)
{
    stmp->bulletActive = 0;
    tarmol2Show(stmp->level, stmp->bulletObject, false);
    tarmol2CallRulesWithObject(stmp->level, "hideIndicator", stmp->bulletObject);
}

// Falls back to the built-in values when the reader, the file or a key is missing. difficulty must
// be set before this runs because it scales the speed: 200 at difficulty 1 becomes 140.
void readTowerConfig(tRecord* stmp)
{
    float radius = 19.0f, bulletRadius = 4.0f, bulletSpeed = 200.0f;
    if (auto* reader = createKernelObject<cConfigReader>(ClassID::CONFIG_READER)) {
        if (reader->load("ini/config/tower.ini", false)) {
            radius = reader->getFloat("radius", radius);
            bulletRadius = reader->getFloat("bulletRadius", bulletRadius);
            bulletSpeed = reader->getFloat("bulletSpeed", bulletSpeed);
        }
        releaseKernelObject(reader);
    }
    stmp->radius = radius;
    stmp->bulletRadius = bulletRadius;
    stmp->bulletSpeed = bulletSpeed * tarmol2TowerSpeedFactor(uint32_t(stmp->difficulty));
}
} // namespace

cTarmol2TowerScriptNativeStructDescription::cTarmol2TowerScriptNativeStructDescription()
{
#define M(field, type) NATIVE_STRUCT_MEMBER(cTarmol2TowerScriptNativeStruct, field, type)
    M(gameScriptEnvironment, "IScriptEnvironment*");
    M(playerScriptEnvironment, "IScriptEnvironment*");
    M(level, "ILevel*");
    M(object, "IObject*");
    M(ruinsObject, "IObject*");
    M(bulletObject, "IObject*");
    M(turretExplosionObject, "IObject*");
    M(firingSound, "ISoundInstance*");
    M(turretExplosionSound, "ISoundInstance*");
    M(radius, "float");
    M(initPosition, "float[3]");
    M(shootingTimer, "float");
    M(bulletScale, "float");
    M(bulletPosX, "float");
    M(bulletPosY, "float");
    M(bulletRot, "float");
    M(bulletRadius, "float");
    M(bulletSpeed, "float");
    M(bulletActive, "int8");
    M(difficulty, "int8");
    M(active, "int8");
    M(lastActive, "int8");
    M(canBeTargeted, "int8");
    M(shootingEnabled, "uint8");
    M(isOrcTower, "bool");
    M(wasAnimationFinished, "bool");
#undef M
    // With 8-byte pointers the members fill 124 bytes and sizeof is 128, so four bytes follow the
    // last bool.
    addTailPadding(sizeof(cTarmol2TowerScriptNativeStruct));
}

// Expects level, object and initPosition in the record already. The rules environment is fetched
// first, since the player's environment and the difficulty are looked up through it.
void cTarmol2TowerScript::init(IScriptEnvironment* environment)
{
    static const char* method = "cTarmol2TowerScript::init";
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, method, stmp != NULL)) return;
    stmp->gameScriptEnvironment = tarmol2RulesEnvironmentOf(stmp->level);
    stmp->playerScriptEnvironment = tarmol2PlayerEnvironmentOf(stmp->gameScriptEnvironment);
    stmp->difficulty = int8_t(tarmol2DifficultyOf(stmp->gameScriptEnvironment));
    KASSERT(MODULE_GAME, method, stmp->object != NULL);
    const float x = stmp->initPosition[0], y = stmp->initPosition[1];
    tarmol2Show(stmp->level, stmp->object, true);
    tarmol2SetColour(stmp->object, 1.0f, 1.0f, 1.0f, 1.0f);
    tarmol2Place(stmp->object, x, y, TOWER_Z);
    stmp->initPosition[2] = TOWER_Z;

    const char* name = stmp->object ? stmp->object->getObjectName() : nullptr;
    // The lower-case letters "orc" anywhere in the object's name pick the orc models and sounds;
    // an object without a name gets the green set.
    stmp->isOrcTower = name && std::strstr(name, "orc");
    const tTowerModels& models = stmp->isOrcTower ? ORC_TOWER : GREEN_TOWER;
    stmp->bulletObject = tarmol2Duplicate(stmp->level, models.cannonball, "cannonball");
    stmp->turretExplosionObject = tarmol2Duplicate(stmp->level, models.explosion, "explosion");
    stmp->ruinsObject = tarmol2Duplicate(stmp->level, models.ruins, "ruins");
    if (ISound* sounds = tarmol2Sound()) {
        stmp->firingSound = sounds->createSoundInstance(models.shot);
        stmp->turretExplosionSound = sounds->createSoundInstance(models.destroyed);
    }
    KASSERT(MODULE_GAME, method, stmp->bulletObject != NULL);
    tarmol2Show(stmp->level, stmp->bulletObject, false);
    KASSERT(MODULE_GAME, method, stmp->turretExplosionObject != NULL);
    tarmol2Show(stmp->level, stmp->turretExplosionObject, false);
    tarmol2Place(stmp->turretExplosionObject, x, y, TOWER_Z);
    if (stmp->ruinsObject) {
        tarmol2Show(stmp->level, stmp->ruinsObject, false);
        tarmol2Place(stmp->ruinsObject, x, y, RUINS_Z);
    }
    const int32_t frame = tarmol2TowerFrame(x, y);
    // A negative frame would wrap in the cast, -3 becoming 65533, so the object then keeps the
    // frame it has.
    if (frame >= 0) tarmol2ShowFrame(stmp->object, uint16_t(frame));

    stmp->bulletScale = 0.1f;
    turnBullet(stmp);
    // lastActive starts equal to active, so the first step sees no change and shows neither ruins
    // nor explosion.
    stmp->canBeTargeted = stmp->active = stmp->lastActive = 1;
    stmp->bulletActive = 0;
    stmp->shootingEnabled = 1;
    stmp->wasAnimationFinished = true;
    readTowerConfig(stmp);
    stmp->shootingTimer = newInterval(stmp);
}

void cTarmol2TowerScript::step(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, "cTarmol2TowerScript::step", stmp != NULL)) return;
    cTarmol2GameScriptNativeStruct* rules = tarmol2Rules(stmp->gameScriptEnvironment);
    if (!rules) return;
    if (tarmol2FadingIn(rules, &stmp->object, 1)) return;

    // Runs once per change of active. A capture arrives through callFunction, between steps, and
    // what is seen changes here.
    if (stmp->lastActive != stmp->active) {
        stmp->lastActive = stmp->active;
        if (stmp->active) {
            tarmol2Show(stmp->level, stmp->object, true);
        } else {
            tarmol2Show(stmp->level, stmp->object, false);
            tarmol2Show(stmp->level, stmp->ruinsObject, true);
            tarmol2Show(stmp->level, stmp->turretExplosionObject, true);
            tarmol2PlayDefault(stmp->turretExplosionObject, false, false);
            tarmol2Play(stmp->turretExplosionSound);
        }
    }
    if (cUvAnimComponent* explosion = tarmol2UvOf(stmp->turretExplosionObject)) {
        const bool finished = explosion->isFinished();
        // Hides the explosion on the step where it goes from running to finished. The flag starts
        // true, so an explosion that has not played yet is not taken for one that has just ended.
        if (finished && !stmp->wasAnimationFinished) tarmol2Show(stmp->level, stmp->turretExplosionObject, false);
        stmp->wasAnimationFinished = finished;
    }
    // Stands before the return for a paused game, or the ball's animation would run on through the
    // pause.
    if (stmp->active)
        if (cUvAnimComponent* ball = tarmol2UvOf(stmp->bulletObject))
            ball->pauseAnimation(rules->paused == 1 || rules->timeStopped == 1);
    if (rules->paused) return;

    const float dt = cWin32KernelTimer::frameSeconds();
    // Because moving comes before firing, a new ball is still at the tower for this step's hit
    // test and first moves on the next step.
    moveBullet(stmp, dt);
    stepShooting(stmp, dt);
    testHit(stmp);
}

void cTarmol2TowerScript::moveBullet(tRecord* stmp, float dt)
{
    cTarmol2GameScriptNativeStruct* rules = tarmol2Rules(stmp->gameScriptEnvironment);
    if (!stmp->bulletActive || !rules || rules->timeStopped || rules->towerStop) return;
    ICaptureArea* area = rules->captureArea;
    const Vector4* edge = area ? area->getLevelEdgePoints() : nullptr;
    const uint32_t nEdge = area ? area->getNLevelEdgePoint() : 0;
    float x = stmp->bulletPosX, y = stmp->bulletPosY;
    const float dx = std::cos(stmp->bulletRot), dy = std::sin(stmp->bulletRot);
    // A long frame is flown in pieces with an edge test after each: 0.5 seconds become 0.2, 0.2
    // and 0.1. The heading was fixed when the ball was fired, so the flight is straight.
    for (float remaining = dt; remaining > 0.0f && stmp->bulletActive;) {
        const float slice = std::min(remaining, MAX_FLIGHT_SLICE);
        x += dx * stmp->bulletSpeed * slice;
        y += dy * stmp->bulletSpeed * slice;
        remaining -= slice;
        if (tarmol2NearChain(edge, nEdge, Vector4(x, y, 0.0f, 0.0f), stmp->bulletRadius)) stmp->bulletActive = 0;
    }
    stmp->bulletPosX = x;
    stmp->bulletPosY = y;
    if (stmp->bulletActive && (nEdge < 3 || !pointInPolygon2D(Vector4(x, y, 0.0f, 0.0f), edge, nEdge, true)))
        stmp->bulletActive = 0;
    if (stmp->bulletActive) {
        tarmol2Show(stmp->level, stmp->bulletObject, true);
        tarmol2Place(stmp->bulletObject, x, y, CANNONBALL_Z);
        tarmol2CallRulesWithObject(stmp->level, "showIndicator", stmp->bulletObject);
    } else {
        endBullet(stmp);
    }
    if (stmp->bulletScale < 1.0f) {
        // The ball grows with the distance flown: from 0.1 to full size takes 0.9 / 0.08 = 11.25
        // units, whatever its speed.
        stmp->bulletScale = std::min(1.0f, stmp->bulletScale + stmp->bulletSpeed * dt * 0.08f);
        turnBullet(stmp);
    }
}

void cTarmol2TowerScript::stepShooting(tRecord* stmp, float dt)
{
    cTarmol2GameScriptNativeStruct* rules = tarmol2Rules(stmp->gameScriptEnvironment);
    cTarmol2PlayerControlScriptNativeStruct* player = tarmol2Player(stmp->playerScriptEnvironment);
    if (!stmp->active || !rules || !player || rules->timeStopped || rules->towerStop) return;
    if (player->isCapturing && stmp->shootingEnabled) {
        // The timer keeps falling while a ball is in flight, so a timer already below zero fires
        // as soon as this runs after that ball has ended.
        stmp->shootingTimer -= dt;
        if (stmp->shootingTimer < 0.0f && !stmp->bulletActive) {
            stmp->shootingTimer = newInterval(stmp);
            tarmol2Play(stmp->firingSound);
            stmp->bulletPosX = stmp->initPosition[0];
            stmp->bulletPosY = stmp->initPosition[1];
            stmp->bulletActive = 1;
            stmp->bulletScale = 0.1f;
            tarmol2PlayDefault(stmp->bulletObject, true, true);
            // Aims at where the player is now; the ball must already have been put at the tower
            // for the difference to be right.
            stmp->bulletRot = tarmol2HeadingOf(player->objectPos[0] - stmp->bulletPosX,
                                               player->objectPos[1] - stmp->bulletPosY);
            turnBullet(stmp);
        }
    } else if (stmp->shootingTimer < tarmol2TowerShortestInterval(uint32_t(stmp->difficulty))) {
        // When no line is being drawn, a nearly spent timer is drawn anew, so the next capture
        // does not open with a shot at once. At difficulty 3 the limit is 0, so only a negative
        // timer is replaced.
        stmp->shootingTimer = newInterval(stmp);
    }
}

void cTarmol2TowerScript::testHit(tRecord* stmp)
{
    cTarmol2PlayerControlScriptNativeStruct* player = tarmol2Player(stmp->playerScriptEnvironment);
    if (tarmol2PlayerProtected(player) || !player->isCapturing) return;
    bool hit = false;
    if (player->collisionWithLineEnabled) {
        if (stmp->active &&
            tarmol2TouchesLine(player, stmp->initPosition[0], stmp->initPosition[1], stmp->radius))
            hit = true;
        if (stmp->bulletActive && tarmol2TouchesLine(player, stmp->bulletPosX, stmp->bulletPosY, stmp->bulletRadius)) {
            hit = true;
            // With line collisions on, a hit uses the ball up; the body branch below leaves it
            // flying.
            endBullet(stmp);
        }
    } else {
        if (stmp->bulletActive &&
            tarmol2TouchesBody(player, stmp->bulletPosX, stmp->bulletPosY, stmp->bulletRadius))
            hit = true;
        if (stmp->active && tarmol2TouchesBody(player, stmp->initPosition[0], stmp->initPosition[1], stmp->radius))
            hit = true;
    }
    // One call, even if tower and ball both touch the player in the same step.
    if (hit) tarmol2HitPlayer(player, "Tower");
}

void cTarmol2TowerScript::exit(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp) return;
    // Destroys only what init duplicated; the tower's own object is left alone.
    tarmol2Destroy(stmp->level, stmp->ruinsObject);
    tarmol2Destroy(stmp->level, stmp->turretExplosionObject);
    tarmol2Destroy(stmp->level, stmp->bulletObject);
    tarmol2Release(stmp->firingSound);
    tarmol2Release(stmp->turretExplosionSound);
}

// Returns 1 once the function name is recognised, even if the tower was already taken or is not
// inside the capture, and 0 otherwise.
int32_t cTarmol2TowerScript::callFunction(IScriptEnvironment* environment, const char* function, const char*)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp || !function || std::strcmp(function, "handlePlayerCapture") != 0) return 0;
    if (!stmp->active) return 1;
    cTarmol2GameScriptNativeStruct* rules = tarmol2Rules(stmp->gameScriptEnvironment);
    const float x = stmp->initPosition[0], y = stmp->initPosition[1];
    if (!rules || !tarmol2TowerCaptured(rules->captureArea, x, y, stmp->radius)) return 1;
    // Cleared before the rules are told, so a further handlePlayerCapture stops at the test above
    // and the tower is reported once.
    stmp->active = 0;
    char text[96];
    // An orc tower at (100, 200) is reported as "100.000000, 200.000000, 1".
    std::snprintf(text, sizeof(text), "%f, %f, %u", double(x), double(y), stmp->isOrcTower ? 1u : 0u);
    tarmol2CallRules(stmp->level, "towerCapturedAtPosition", text);
    return 1;
}
