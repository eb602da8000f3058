/*
 * Runs a ballista from its record: init reads the settings and makes the arrow, the explosion and
 * the sounds, step moves the arrow, aims and tests hits in that order, and exit releases what init
 * made. The object's reload animation doubles as the shot clock, so a new shot waits until it has
 * finished and no arrow is in flight. A capture clears active in callFunction, and a later step
 * notices that it differs from lastActive and plays the destruction. An arrow already in flight
 * outlives its ballista.
 */
#include "game/tarmol2/objects/tarmol2ballistascript.h"

#include <cmath>
#include <cstring>

#include "base/config/configreader.h"
#include "game/tarmol2/rules/tarmol2gamescript.h"
#include "game/tarmol2/objects/tarmol2levelobject.h"
#include "game/tarmol2/player/tarmol2playercontrolscript.h"

using namespace tarmol2obj;

namespace {
using tRecord = cTarmol2BallistaScriptNativeStruct;

// Edge and hit tests use the tip, while the record stores the point ARROW_LENGTH behind it. An
// arrow at 100, 50 with arrowRot 0 has its tip at 123, 50.
void tipOf(const tRecord* stmp, float* x, float* y)
{
    *x = stmp->arrowPosX + std::cos(stmp->arrowRot) * cTarmol2BallistaScript::ARROW_LENGTH;
    *y = stmp->arrowPosY + std::sin(stmp->arrowRot) * cTarmol2BallistaScript::ARROW_LENGTH;
}

// Hides the arrow at once: stepArrow, which also hides an inactive arrow, has already run in this
// step when testCollisions gets here.
void endArrow(tRecord* stmp)
{
    stmp->arrowActive = 0;
    hide(stmp->level, stmp->arrowObject);
}
} // namespace

// The list names every field in the struct's order, padding included, so a field added, moved or
// retyped there needs the same change here.
cTarmol2BallistaScriptNativeStructDescription::cTarmol2BallistaScriptNativeStructDescription()
{
#define M(field, type) NATIVE_STRUCT_MEMBER(cTarmol2BallistaScriptNativeStruct, field, type)
    M(gameScriptEnvironment, "IScriptEnvironment*");
    M(playerScriptEnvironment, "IScriptEnvironment*");
    M(level, "ILevel*");
    M(firingSound, "ISoundInstance*");
    M(turningSound, "ISoundInstance*");
    M(object, "IObject*");
    M(explosionObject, "IObject*");
    M(arrowObject, "IObject*");
    M(arrowPosX, "float");
    M(arrowPosY, "float");
    M(arrowRot, "float");
    M(arrowSpeed, "float");
    M(arrowRadius, "float");
    M(radius, "float");
    M(rotation, "float");
    M(rotationSpeed, "float");
    M(initPosition, "float[3]");
    M(initRotation, "float[9]");
    M(shootingInterval, "float");
    M(difficulty, "int8");
    M(active, "int8");
    M(lastActive, "int8");
    M(canBeTargeted, "int8");
    M(arrowActive, "uint8");
    M(padding, "char[3]");
#undef M
    // With 8-byte pointers the members end at 156 bytes and sizeof rounds up to 160, which leaves
    // 4 bytes of tail.
    addTailPadding(sizeof(cTarmol2BallistaScriptNativeStruct));
}

// The record must already hold level, object, initRotation and the x and y of initPosition: they
// are read here, and only the height is replaced.
void cTarmol2BallistaScript::init(IScriptEnvironment* environment)
{
    static const char* method = "cTarmol2BallistaScript::init";
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, method, stmp != NULL)) return;
    stmp->gameScriptEnvironment = rulesEnvironmentOf(stmp->level);
    stmp->playerScriptEnvironment = playerEnvironmentOf(stmp->gameScriptEnvironment);
    stmp->difficulty = difficultyOf(stmp->gameScriptEnvironment);
    KASSERT(MODULE_GAME, method, stmp->object != NULL);
    show(stmp->level, stmp->object);
    const float x = stmp->initPosition[0], y = stmp->initPosition[1];
    stmp->rotation = headingOf(stmp->initRotation);
    stmp->initPosition[2] = BALLISTA_Z;
    place(stmp->object, x, y, BALLISTA_Z);
    stmp->arrowObject = duplicate(stmp->level, "/Common/ballista/ballista_arrow.kmf", "arrow");
    hide(stmp->level, stmp->arrowObject);
    stmp->firingSound = createSound("ballista_shoot");
    stmp->turningSound = createSound("ballista_turn");

    // These values stand when ballista.ini cannot be opened. The same numbers are passed again
    // below as the default of each key, so change both places together.
    stmp->radius = 19.0f;
    stmp->rotationSpeed = 2.0f;
    stmp->arrowSpeed = 250.0f;
    stmp->arrowRadius = 6.0f;
    stmp->shootingInterval = 4.0f;
    if (cConfigReader* ini = openConfig("ballista.ini")) {
        stmp->radius = ini->getFloat("radius", 19.0f);
        stmp->rotationSpeed = ini->getFloat("rotationSpeed", 2.0f);
        stmp->arrowSpeed = ini->getFloat("arrowSpeed", 250.0f);
        stmp->arrowRadius = ini->getFloat("arrowRadius", 6.0f);
        stmp->shootingInterval = ini->getFloat("shootingInterval", 4.0f);
        closeConfig(ini);
    }
    // Scaling comes after the config is read, so the difficulty acts on a configured speed as well
    // as on the default one.
    stmp->arrowSpeed *= speedFactor(stmp->difficulty);

    // The reload animation lasts one shooting interval; the first shot waits for it.
    playOnce(stmp->object);
    setAnimationLength(stmp->object, stmp->shootingInterval);
    stmp->explosionObject = duplicate(stmp->level, "/Common/ballista/ballista_explosion.kmf", "ballista_explosion");
    hide(stmp->level, stmp->explosionObject);
    place(stmp->explosionObject, x, y, BALLISTA_Z);
    stmp->canBeTargeted = 1;
    stmp->active = 1;
    // Starts equal to active, so the first step does not take the start for a change of state.
    stmp->lastActive = 1;
    stmp->arrowActive = 0;
}

// A pause ends the step before anything moves. Stopped time does not: stepArrow and stepAiming
// then hold their motion themselves, while testCollisions can still hit the player.
void cTarmol2BallistaScript::step(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp) return;
    cTarmol2GameScriptNativeStruct* game = rulesOf(stmp->gameScriptEnvironment);
    if (!game) return;
    const bool frozen = game->paused || game->timeStopped;
    if (frozen) pauseIfPlaying(stmp->turningSound);
    if (stepEndsInFadeIn(game, [&](float alpha) { setColour(stmp->object, 1, 1, 1, alpha); })) return;
    // Comparing with the last handled value makes the explosion, the sound cue and the indicator
    // call happen once per change, however long the ballista stays destroyed.
    if (stmp->active != stmp->lastActive) {
        stmp->lastActive = stmp->active;
        if (stmp->active) {
            show(stmp->level, stmp->object);
        } else {
            hide(stmp->level, stmp->object);
            stop(stmp->turningSound);
            show(stmp->level, stmp->explosionObject);
            rotateZ(stmp->explosionObject, stmp->rotation);
            stopAnimation(stmp->object);
            playOnce(stmp->explosionObject);
            playCue("ballista_destroyed");
        }
        tellIndicator(stmp->level, stmp->active != 0, stmp->object);
    }
    // Holding this animation also holds the reload, because stepAiming waits for its end.
    // towerStop is not part of frozen, so reloading goes on under it.
    if (stmp->active) pauseAnimation(stmp->object, frozen);
    if (game->paused) return;
    const float dt = deltaSeconds();
    stepArrow(stmp, dt);
    stepAiming(stmp, dt);
    testCollisions(stmp);
}

// Does not ask whether the ballista is active, so an arrow shot before the capture keeps flying.
// At a speed of 250 and a dt of 0.02 it advances 5 units along arrowRot.
void cTarmol2BallistaScript::stepArrow(tRecord* stmp, float dt)
{
    cTarmol2GameScriptNativeStruct* game = rulesOf(stmp->gameScriptEnvironment);
    if (!game) return;
    if (stmp->arrowActive && !game->timeStopped && !game->towerStop) {
        stmp->arrowPosX += std::cos(stmp->arrowRot) * stmp->arrowSpeed * dt;
        stmp->arrowPosY += std::sin(stmp->arrowRot) * stmp->arrowSpeed * dt;
        float tx = 0.0f, ty = 0.0f;
        tipOf(stmp, &tx, &ty);
        // An arrow that ends here is not placed again; the code below hides it in the same step.
        if (touchesLevelEdge(game->captureArea, tx, ty, stmp->arrowRadius) || tx < 0.0f || tx > LAYOUT_WIDTH ||
            ty < 0.0f || ty > LAYOUT_HEIGHT)
            stmp->arrowActive = 0;
        else
            place(stmp->arrowObject, stmp->arrowPosX, stmp->arrowPosY, BALLISTA_Z + 0.5f);
    }
    // Runs even while motion is held. It is also what makes a new arrow visible, one step after
    // the shot, since stepAiming comes after this method.
    if (stmp->arrowActive)
        show(stmp->level, stmp->arrowObject);
    else
        hide(stmp->level, stmp->arrowObject);
}

// Turns by rotationSpeed * dt per step and fires once the remaining error is smaller than that
// turn. The ballista points along rotation + HALF_PI, not along rotation itself.
void cTarmol2BallistaScript::stepAiming(tRecord* stmp, float dt)
{
    cTarmol2GameScriptNativeStruct* game = rulesOf(stmp->gameScriptEnvironment);
    cTarmol2PlayerControlScriptNativeStruct* player = playerOf(stmp->playerScriptEnvironment);
    if (!game || !player || !stmp->active || game->towerStop || game->timeStopped) return;
    if (stmp->arrowActive || !animationFinished(stmp->object)) return;
    keepPlaying(stmp->turningSound);
    const float x = stmp->initPosition[0], y = stmp->initPosition[1];
    float dx = player->objectPos[0] - x, dy = player->objectPos[1] - y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // A player exactly on the ballista keeps a zero direction instead of causing a division by
    // zero.
    if (length > 0.0f) dx /= length, dy /= length;
    // The size of g is the sine of the aiming error, and its sign picks the shorter way round.
    // With rotation 0 the ballista points along +Y; a player towards +X gives g = 1, so s is
    // negative and turns it towards +X.
    const float g = dx * std::cos(stmp->rotation) + dy * std::sin(stmp->rotation);
    const float s = stmp->rotationSpeed * (g > 0.0f ? -1.0f : 1.0f) * dt;
    // g is also near zero when the player is straight behind, so the two sign tests demand that
    // the pointing axis agrees with the player's direction. With rotationSpeed 2 and dt 0.02 the
    // turn is 0.04, and an error below about 0.04 radians fires.
    const bool facing = std::cos(stmp->rotation + HALF_PI) * dx >= 0.0f &&
                        std::sin(stmp->rotation + HALF_PI) * dy >= 0.0f && std::fabs(g) < std::fabs(std::sin(s));
    if (facing) {
        // Snaps to the exact direction, so the shot does not carry the leftover error. A player
        // angle of 0 gives -PI/2, which is wrapped to 3PI/2.
        stmp->rotation = angleOf(dx, dy) - HALF_PI;
        if (stmp->rotation < 0.0f) stmp->rotation += TWO_PI;
        play(stmp->firingSound);
        // Restarts the reload, which blocks both turning and firing until it has run out.
        playOnce(stmp->object);
        stmp->arrowPosX = x;
        stmp->arrowPosY = y;
        // The flight needs the pointing angle, while both models are turned by the plain rotation.
        stmp->arrowRot = stmp->rotation + HALF_PI;
        stmp->arrowActive = 1;
        rotateZ(stmp->arrowObject, stmp->rotation);
        place(stmp->arrowObject, x, y, BALLISTA_Z + 0.5f);
        stop(stmp->turningSound);
    } else {
        stmp->rotation += s;
    }
    rotateZ(stmp->object, stmp->rotation);
}

// Tests the player's line segments while collision with the line is enabled and the player's body
// otherwise. Contacts only set collidedWithEnemy; nothing here clears it.
void cTarmol2BallistaScript::testCollisions(tRecord* stmp)
{
    cTarmol2PlayerControlScriptNativeStruct* player = playerOf(stmp->playerScriptEnvironment);
    if (!playerHittable(player)) return;
    const float x = stmp->initPosition[0], y = stmp->initPosition[1];
    float tx = 0.0f, ty = 0.0f;
    tipOf(stmp, &tx, &ty);
    const bool arrow = stmp->arrowActive && stmp->arrowObject;
    if (player->collisionWithLineEnabled) {
        for (uint32_t i = 0, n = lineSegmentCount(player); i < n; ++i) {
            if (stmp->active && bodyOnLineSegment(player, i, x, y, stmp->radius)) player->collidedWithEnemy = 1;
            // arrowActive is read again for each segment because endArrow clears it: an arrow
            // touching two segments counts as one hit.
            if (arrow && stmp->arrowActive && bodyOnLineSegment(player, i, tx, ty, stmp->arrowRadius)) {
                player->collidedWithEnemy = 1;
                endArrow(stmp);
                KLOG_MSG(MODULE_GAME, "cTarmol2BallistaScript::testCollisions",
                         "Ballista arrow hit the player's line at %.0f, %.0f", double(tx), double(ty));
            }
        }
        return;
    }
    if (arrow && bodyTouchesPlayer(player, tx, ty, stmp->arrowRadius)) player->collidedWithEnemy = 1;
    if (stmp->active && bodyTouchesPlayer(player, x, y, stmp->radius)) player->collidedWithEnemy = 1;
}

// Returns 1 whenever the function name is known, even if the ballista lies outside the captured
// area, and 0 for other names. Clearing active also keeps a second capture from being reported.
int32_t cTarmol2BallistaScript::callFunction(IScriptEnvironment* environment, const char* function, const char*)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp || !function || std::strcmp(function, "handlePlayerCapture") != 0) return 0;
    const float x = stmp->initPosition[0], y = stmp->initPosition[1];
    if (stmp->active && insideCapture(captureAreaOf(stmp->gameScriptEnvironment), x, y, stmp->radius)) {
        stmp->active = 0;
        tellRulesAt(stmp->level, "ballistaCapturedAtPosition", x, y);
    }
    return 1;
}

// Gives back the two duplicates and the two sounds made by init. The ballista's own object was not
// made there and stays.
void cTarmol2BallistaScript::exit(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp) return;
    deleteInstance(stmp->level, stmp->explosionObject);
    deleteInstance(stmp->level, stmp->arrowObject);
    releaseSound(stmp->firingSound);
    releaseSound(stmp->turningSound);
}
