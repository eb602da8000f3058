/*
 * Drives the Lomrat, a walking enemy that casts lightnings and from time to time splits into
 * replicas, which are further instances running this same script with isReplica set. Each step
 * first turns a change of active into show, hide and death animation, then moves the lightnings,
 * then the body, and last either a replica's timed speed or the master's split. The master alone
 * runs the split's phases and writes straight into the replicas' records, so both sides share
 * replicationState, replicationTimer, speed and rot. Transforms write positions into the record,
 * so exit has to run before its memory goes.
 */
#include "game/tarmol2/objects/tarmol2lomratscript.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/config/configreader.h"
#include "game/common/tarmolcapturearea.h"
#include "game/tarmol2/rules/tarmol2gamescript.h"
#include "game/tarmol2/objects/tarmol2levelobject.h"
#include "game/tarmol2/player/tarmol2playercontrolscript.h"
#include "implementation/base/iobject.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/helpers.h"
#include "implementation/script/iscriptcomponent.h"

using namespace tarmol2obj;

namespace {
using tRecord = cTarmol2LomratScriptNativeStruct;
using tBreakPoint = tRecord::tBreakPoint;

// Sideways moves in pixels, each added to the position the last one left. They sum to 0, so the
// Lomrat ends the shake where it began; changed values must keep that sum.
const float SHAKE_OFFSETS[10] = {1, -1, 1, -1, 2, -2, 3, -3, 3, -3};
// Ten steps in 0.875 s, the time after which the shaking phase ends. The three belong together:
// table length, this rate and that limit.
constexpr float SHAKE_STEPS_PER_SECOND = 11.428572f;
constexpr float RUN_RATE = 5.2359877f; // covers the distance in 0.3 s
// One over 0.3 s. It fades the glow and also paces the glow trail, so both last as long as a
// replica's run.
constexpr float GLOW_FADE_RATE = 3.3333333f;
// Eleven frames fit into the 0.3 s of a run.
constexpr float FRAME_TIME = 0.02727273f;

// The two phases in which a replica's speed comes from the run's time and its heading stays
// straight, while the master stands still.
bool isRunning(uint8_t phase) { return phase == cTarmol2LomratScript::PHASE_RUNNING_OUT || phase == cTarmol2LomratScript::PHASE_RUNNING_BACK; }

// Corrects by one turn at most, so the input must lie within a turn of the range. The callers keep
// to that: their largest addition is 269 degrees, and 350 + 269 = 619 comes back as 259.
float wrapAngle(float a)
{
    if (a >= TWO_PI) a -= TWO_PI;
    if (a < 0.0f) a += TWO_PI;
    return a;
}

// The glow tint of the given strength; strength 0 is no glow.
void setGlow(tRecord* stmp, float strength)
{
    // Callers pass strengths that run below 0 once the fade is over, such as 1 - 0.45 / 0.3 =
    // -0.5; the clamp holds those at black, which is no glow.
    const float f = clamp01(strength);
    setColour(stmp->object, f, f * 0.635294f, 0.0f, 1.0f);
}

// Size follows alpha: half size at alpha 0, 0.75 at 0.5 and full size at 1. The rotation is set to
// 0 along with it, so a heading for the glow has to be given after this call.
void setGlowLook(IObject* glow, float alpha)
{
    setAlpha(glow, alpha);
    rotateScaled(glow, 0.0f, (alpha + 1.0f) * 0.5f, (alpha + 1.0f) * 0.5f);
}

// Clears the trail's place in the list together with both ends, since it may point at any of the
// deleted points. An empty list passes through unharmed.
void freeBreakPoints(tRecord* stmp)
{
    for (tBreakPoint* p = stmp->firstBreakPoint; p;) {
        tBreakPoint* next = p->next;
        delete p;
        p = next;
    }
    stmp->firstBreakPoint = stmp->lastBreakPoint = stmp->currentBreakPoint = nullptr;
}

// Appends to the list of turns that the record owns until freeBreakPoints. currentBreakPoint is
// the next turn the glow has yet to pass, and is null when it has passed them all.
void addBreakPoint(tRecord* stmp, float x, float y)
{
    auto* p = new tBreakPoint{x, y, nullptr};
    if (!stmp->firstBreakPoint) {
        KASSERT(MODULE_GAME, "cTarmol2LomratScript::stepWalking", stmp->currentBreakPoint == NULL);
        stmp->firstBreakPoint = stmp->currentBreakPoint = p;
    } else {
        stmp->lastBreakPoint->next = p;
        // A trail that has caught up with every point so far goes on from this one.
        if (!stmp->currentBreakPoint) stmp->currentBreakPoint = p;
    }
    stmp->lastBreakPoint = p;
    KLOG_MSG(MODULE_GAME, "cTarmol2LomratScript::stepWalking", "Lomrat replica turned at the level edge at %.0f, %.0f",
             double(x), double(y));
}

// Turns `rot` back to 0 in steps of at most 0.2 s; true once it is there.
bool turnHome(tRecord* stmp, float dt, float factor)
{
    if (stmp->rot == 0.0f) return true;
    // Goes the shorter way round: above PI the angle grows towards a full turn, otherwise it
    // shrinks towards 0. With rotationSpeed 2 and factor 2, a step of 0.1 s takes 3.5 to 3.9 and
    // 1.0 to 0.6.
    for (float remaining = dt; remaining > 0.0f && stmp->rot != 0.0f;) {
        const float h = remaining < 0.2f ? remaining : 0.2f;
        stmp->rot += stmp->rotationSpeed * (stmp->rot > PI ? 1.0f : -1.0f) * h * factor;
        // Passing either end is set to exactly 0, which is what the comparisons with 0.0f here and
        // in the callers depend on.
        if (stmp->rot >= TWO_PI || stmp->rot <= 0.0f) stmp->rot = 0.0f;
        remaining -= h;
    }
    rotateZ(stmp->object, stmp->rot);
    return stmp->rot == 0.0f;
}

// Needs stmp->difficulty, so init sets that first. Walking and lightning speed are scaled by it,
// the turning speed is not.
void readSettings(tRecord* stmp)
{
    // The defaults go in first for the case that no reader can be made. The same values stand
    // again in the getFloat calls for missing keys, so a changed default has to be changed in both
    // places.
    stmp->speed = 0.0f;
    stmp->rotationSpeed = 0.0f;
    stmp->radius = 19.0f;
    stmp->lightningRadius = 4.0f;
    stmp->lightningSpeed = 300.0f;
    stmp->shootingTimeInterval = 5.0f;
    stmp->maxTimeBetweenReplication = 30.0f;
    stmp->maxLifeTime = 15.0f;
    stmp->maxDistanceToCover = 256.0f;
    if (cConfigReader* ini = openConfig("lomrat.ini")) {
        stmp->speed = ini->getFloat("speed", 0.0f);
        stmp->rotationSpeed = ini->getFloat("rotationSpeed", 0.0f);
        stmp->radius = ini->getFloat("radius", 19.0f);
        stmp->lightningRadius = ini->getFloat("lightningRadius", 4.0f);
        stmp->lightningSpeed = ini->getFloat("lightningSpeed", 300.0f);
        stmp->shootingTimeInterval = ini->getFloat("shootingTimeInterval", 5.0f);
        stmp->maxTimeBetweenReplication = ini->getFloat("maxTimeBetweenReplication", 30.0f);
        // The key in the ini file is lifeTime, not the name of the field.
        stmp->maxLifeTime = ini->getFloat("lifeTime", 15.0f);
        stmp->maxDistanceToCover = ini->getFloat("maxDistanceToCover", 256.0f);
        closeConfig(ini);
    }
    stmp->speed *= speedFactor(stmp->difficulty);
    stmp->lightningSpeed *= speedFactor(stmp->difficulty);
}

IScriptComponent* componentOf(tRecord* replica) { return replica ? scriptOf(replica->object) : nullptr; }

void placeGlowAndBlur(tRecord* replica, float x, float y, float glowZ, float blurZ)
{
    place(replica->replicaGlow, x, y, glowZ);
    place(replica->replicaBlur, x, y, blurZ);
}

// Plays the split's frames on the replicas: the number counts up during the first 0.15 s of the
// master's timer and down after that. Starting from 0 with short passes it climbs to 5 and then
// returns.
void splitFrames(tRecord* stmp)
{
    while (stmp->replicaGlowFrameTimer > FRAME_TIME) {
        stmp->replicaGlowFrameTimer -= FRAME_TIME;
        stmp->replicaGlowFrameId = int8_t(stmp->replicaGlowFrameId + (stmp->replicationTimer < 0.15f ? 1 : -1));
        // The count down can run below 0 before the phase ends; the replicas then keep the last
        // frame they were given.
        if (stmp->replicaGlowFrameId >= 0 && stmp->replicaGlowFrameId <= 6)
            for (tRecord* r : stmp->replicaData)
                if (r) setFrame(r->object, uint16_t(stmp->replicaGlowFrameId));
    }
}

void glowTrail(tRecord* stmp, float dt)
{
    for (tRecord* r : stmp->replicaData) {
        if (!r || !r->active) continue;
        float a = r->maxDistanceToCover * GLOW_FADE_RATE * dt;
        // The start is the glow's own last world position, which its transform writes into the
        // record.
        float gx = r->replicaGlowPos[0], gy = r->replicaGlowPos[1];
        if (r->currentBreakPoint) {
            float a2 = a * a;
            while (r->currentBreakPoint) {
                const float dx = r->currentBreakPoint->x - gx, dy = r->currentBreakPoint->y - gy;
                const float d2 = dx * dx + dy * dy;
                if (!(a2 > d2)) break;
                gx = r->currentBreakPoint->x;
                gy = r->currentBreakPoint->y;
                r->currentBreakPoint = r->currentBreakPoint->next;
                a2 -= d2;
            }
            a = std::sqrt(a2);
        }
        // At rot 0 the Lomrat faces along +y, so a quarter turn is added to get the direction of
        // travel, just as in stepWalking.
        gx += a * std::cos(r->rot + HALF_PI);
        gy += a * std::sin(r->rot + HALF_PI);
        placeGlowAndBlur(r, gx, gy, stmp->objectPos[2] + 0.7f, stmp->objectPos[2] - 0.6f);
    }
}
} // namespace

cTarmol2LomratScriptNativeStructDescription::cTarmol2LomratScriptNativeStructDescription()
{
// Ties each entry to the Lomrat's record and is undefined again after the list, so that so short a
// name does not reach the code below.
#define M(field, type) NATIVE_STRUCT_MEMBER(cTarmol2LomratScriptNativeStruct, field, type)
    M(gameScriptEnvironment, "IScriptEnvironment*");
    M(playerScriptEnvironment, "IScriptEnvironment*");
    M(level, "ILevel*");
    M(object, "IObject*");
    M(deathAnimationObj, "IObject*");
    M(replicaBlur, "IObject*");
    M(replicaGlow, "IObject*");
    M(lightningObject, "IObject*[NUM_LIGHTNINGS]");
    M(firingSound, "ISoundInstance*");
    M(replicatingSound, "ISoundInstance*");
    M(replicaData, "cTarmol2LomratScriptNativeStruct::tStruct*[NUM_REPLICAS]");
    M(firstBreakPoint, "tBreakPoint*");
    M(lastBreakPoint, "tBreakPoint*");
    M(currentBreakPoint, "tBreakPoint*");
    M(speed, "float");
    M(radius, "float");
    M(objectPos, "float[3]");
    M(initPosition, "float[3]");
    M(initRotation, "float[9]");
    M(rot, "float");
    M(rotationSpeed, "float");
    M(replicationTimer, "float");
    M(maxTimeBetweenReplication, "float");
    M(shootingTimer, "float");
    M(shootingTimeInterval, "float");
    M(replicaGlowPos, "float[3]");
    M(replicaGlowFrameTimer, "float");
    M(maxLifeTime, "float");
    M(maxDistanceToCover, "float");
    M(lightningPosX, "float[NUM_LIGHTNINGS]");
    M(lightningPosY, "float[NUM_LIGHTNINGS]");
    M(lightningRot, "float[NUM_LIGHTNINGS]");
    M(lightningSpeed, "float");
    M(lightningRadius, "float");
    M(lightningActive, "int8[NUM_LIGHTNINGS]");
    M(isMovingClockwise, "int8");
    M(active, "int8");
    M(lastActive, "int8");
    M(difficulty, "int8");
    M(isReplica, "int8");
    M(replicationState, "uint8");
    M(isTurningClockwise, "uint8");
    M(replicaGlowFrameId, "int8");
    M(wasDeathAnimationFinished, "bool");
    M(showDeathAnimation, "bool");
    M(padding, "char[2]");
#undef M
    // Comes last because the room left at the end depends on where the last member stops.
    addTailPadding(sizeof(cTarmol2LomratScriptNativeStruct));
}

// Sets up master and replica alike up to the isReplica branch; there a replica goes to wait, while
// the master goes on to create its replicas. Rules, player and difficulty are looked up in this
// order because each lookup after the first starts from the rules environment.
void cTarmol2LomratScript::init(IScriptEnvironment* environment)
{
    static const char* method = "cTarmol2LomratScript::init";
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, method, stmp != NULL)) return;
    stmp->gameScriptEnvironment = rulesEnvironmentOf(stmp->level);
    stmp->playerScriptEnvironment = playerEnvironmentOf(stmp->gameScriptEnvironment);
    stmp->difficulty = difficultyOf(stmp->gameScriptEnvironment);
    KASSERT(MODULE_GAME, method, stmp->object != NULL);
    // From here the transform keeps objectPos up to date. The code moves the object with place and
    // only reads objectPos, and exit must unregister the pointer.
    if (ITransform* transform = stmp->object ? stmp->object->getTransform() : nullptr)
        transform->registerUpdatePointer(stmp->objectPos, UPDATE_WORLD_POSITION_FLOATS);
    setColour(stmp->object, 0, 0, 0, 1);
    if (!stmp->isReplica) {
        show(stmp->level, stmp->object);
        // The heading goes into rot as a plain angle for the walk, while the object gets the full
        // matrix. A replica needs neither, since the split gives it its heading.
        stmp->rot = headingOf(stmp->initRotation);
        const float* m = stmp->initRotation;
        if (ITransform* transform = stmp->object ? stmp->object->getTransform() : nullptr)
            transform->setRotation(Matrix3(Vector3(m[0], m[1], m[2]), Vector3(m[3], m[4], m[5]), Vector3(m[6], m[7], m[8])));
        // Whatever height the level gave, the Lomrat walks at LOMRAT_Z.
        stmp->initPosition[2] = LOMRAT_Z;
        place(stmp->object, stmp->initPosition[0], stmp->initPosition[1], LOMRAT_Z);
    }
    // Master and replicas each own a set of lightnings, so a cast by one does not take slots from
    // another.
    for (uint32_t i = 0; i < NUM_LIGHTNINGS; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "lomratLightning_%u", i);
        stmp->lightningObject[i] = duplicate(stmp->level, "/characters/lomrat/lomrat_lighting/lomratLightning.kmf", name);
        hide(stmp->level, stmp->lightningObject[i]);
    }
    stmp->firingSound = createSound("lomrat_fire");
    stmp->replicatingSound = createSound("lomrat_mirrorEffect");
    playLoop(stmp->object);
    stmp->deathAnimationObj = duplicate(stmp->level, "/Common/death/dragonDeath.kmf", nullptr);
    hide(stmp->level, stmp->deathAnimationObj);
    // Nothing is playing yet. With false, the first step would treat the hidden animation as one
    // that has just ended.
    stmp->wasDeathAnimationFinished = true;
    readSettings(stmp);
    for (int8_t& a : stmp->lightningActive) a = 0;
    stmp->isMovingClockwise = int8_t(krvRand() % 2);
    // Starts past the 0.3 s in which a walking Lomrat still glows from its replicas' return, so a
    // fresh one shows no such glow.
    stmp->replicationTimer = 0.3f;
    stmp->replicationState = PHASE_WALKING;
    stmp->showDeathAnimation = true;

    if (stmp->isReplica) {
        stmp->replicaGlow = duplicate(stmp->level, "/characters/lomrat/fission_glow", nullptr);
        if (!stmp->replicaGlow) KLOG_ERR(MODULE_GAME, method, "Failed to duplicate /characters/lomrat/fission_glow");
        if (ITransform* transform = stmp->replicaGlow ? stmp->replicaGlow->getTransform() : nullptr)
            transform->registerUpdatePointer(stmp->replicaGlowPos, UPDATE_WORLD_POSITION_FLOATS);
        hide(stmp->level, stmp->replicaGlow);
        stmp->replicaBlur = duplicate(stmp->level, "/characters/lomrat/fission_blur", nullptr);
        if (!stmp->replicaBlur) KLOG_ERR(MODULE_GAME, method, "Failed to duplicate /characters/lomrat/fission_blur");
        hide(stmp->level, stmp->replicaBlur);
        setAlpha(stmp->replicaBlur, 0.6f);
        // A replica waits, inactive and hidden, for its master's split.
        stmp->active = stmp->lastActive = 0;
        hide(stmp->level, stmp->object);
        return;
    }
    // Equal to active, so the first step sees no change and neither restarts the animation nor
    // sends an indicator message.
    stmp->lastActive = 1;
    // Must follow readSettings, which fills the interval. The first cast thus comes a full
    // interval after the start, 5 s by default.
    stmp->shootingTimer = stmp->shootingTimeInterval;
    stmp->active = 1;
    for (uint32_t i = 0; i < NUM_REPLICAS; ++i) {
        KASSERT(MODULE_GAME, method, stmp->replicaData[i] == NULL);
        if (stmp->replicaData[i]) continue;
        IObject* copy = duplicate(stmp->level, REPLICA_MODEL, nullptr);
        hide(stmp->level, copy);
        IScriptComponent* replicaScriptComponent = scriptOf(copy);
        KASSERT(MODULE_GAME, method, replicaScriptComponent != NULL);
        IScriptEnvironment* replicaScriptEnvironment =
            replicaScriptComponent ? replicaScriptComponent->getEnvironment() : nullptr;
        KASSERT(MODULE_GAME, method, replicaScriptEnvironment != NULL);
        auto* replica = replicaScriptEnvironment
                            ? static_cast<tRecord*>(replicaScriptEnvironment->getParameter(RECORD_NAME))
                            : nullptr;
        // Without its record a copy cannot be steered, so it is deleted and its slot stays null.
        // That is why the loops over replicaData test each entry.
        if (!replica) {
            deleteInstance(stmp->level, copy);
            continue;
        }
        stmp->replicaData[i] = replica;
        // A copy whose init finds this flag set makes no replicas of its own; without it each copy
        // would create further copies without end.
        replica->isReplica = 1;
    }
}

// A new cast waits until this is false, because cast fills the same slots again from the start.
bool cTarmol2LomratScript::anyLightningFlying(const tRecord* stmp)
{
    for (int8_t a : stmp->lightningActive)
        if (a) return true;
    return false;
}

// Just fills the slots; the lightnings become visible in the next stepLightnings. Callers first
// make sure that none is flying, since positions are overwritten without a test.
void cTarmol2LomratScript::cast(tRecord* stmp)
{
    stmp->shootingTimer = stmp->shootingTimeInterval;
    play(stmp->firingSound);
    const float c = std::cos(stmp->rot), s = std::sin(stmp->rot);
    // The point (42, 42) beside the Lomrat, turned with it: at rot 0 the offset is (42, 42), at a
    // quarter turn (-42, 42).
    const float x = stmp->objectPos[0] + 42.0f * c - 42.0f * s, y = stmp->objectPos[1] + 42.0f * s + 42.0f * c;
    for (uint32_t i = 0; i < NUM_LIGHTNINGS; ++i) {
        stmp->lightningActive[i] = 1;
        stmp->lightningPosX[i] = x;
        stmp->lightningPosY[i] = y;
        // The directions are fixed in the layout, 45 degrees apart, and do not turn with the
        // Lomrat: lightning 2 flies at 90 degrees whatever rot is.
        stmp->lightningRot[i] = float(i) * PI / 4.0f;
    }
    KLOG_MSG(MODULE_GAME, "cTarmol2LomratScript::cast", "Lomrat cast its lightnings at %.0f, %.0f",
             double(stmp->objectPos[0]), double(stmp->objectPos[1]));
}

void cTarmol2LomratScript::step(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp) return;
    cTarmol2GameScriptNativeStruct* game = rulesOf(stmp->gameScriptEnvironment);
    if (!game) return;
    if (stepEndsInFadeIn(game, [&](float alpha) { setAlpha(stmp->object, alpha); })) return;
    // Captures and the split just set active. The difference from lastActive is noticed here, in
    // the object's own step, so the visible side of appearing and dying happens once for each
    // change.
    if (stmp->active != stmp->lastActive) {
        stmp->lastActive = stmp->active;
        if (stmp->active) {
            show(stmp->level, stmp->object);
            playLoop(stmp->object);
        } else {
            // showDeathAnimation is false for a replica that has run back into its master, which
            // vanishes without dying. An animation still playing from an earlier death is not
            // restarted.
            if (animationFinished(stmp->deathAnimationObj) && stmp->showDeathAnimation && stmp->deathAnimationObj) {
                playOnce(stmp->deathAnimationObj);
                stmp->wasDeathAnimationFinished = false;
                show(stmp->level, stmp->deathAnimationObj);
                place(stmp->deathAnimationObj, stmp->objectPos[0], stmp->objectPos[1], stmp->objectPos[2]);
            }
            stopAnimation(stmp->object);
            hide(stmp->level, stmp->object);
            // Makes a dead replica count as having lived its full time, so that it does not hold
            // up the others when the master waits for all of them to grow old.
            stmp->replicationTimer = stmp->maxLifeTime;
            // stepSplit does nothing for an inactive master, so glows and blurs of a split under
            // way would stay on screen if they were not hidden here.
            if (!stmp->isReplica)
                for (tRecord* r : stmp->replicaData)
                    if (r) {
                        hide(stmp->level, r->replicaGlow);
                        hide(stmp->level, r->replicaBlur);
                    }
            playCue("lomratDeath");
        }
        tellIndicator(stmp->level, stmp->active != 0, stmp->object);
    }
    if (!stmp->wasDeathAnimationFinished && animationFinished(stmp->deathAnimationObj)) {
        hide(stmp->level, stmp->deathAnimationObj);
        stmp->wasDeathAnimationFinished = true;
    }
    // Stands before the pause test below, because a paused game has to freeze the animation too.
    // The same call lets it run again afterwards.
    if (stmp->active) pauseAnimation(stmp->object, game->paused || game->timeStopped);
    if (game->paused) {
        // The shaking and running-out phases resume the sound when the game goes on.
        pauseIfPlaying(stmp->replicatingSound);
        return;
    }
    const float dt = deltaSeconds();
    // Called for an inactive Lomrat as well, so lightnings already cast fly on after its death.
    stepLightnings(stmp, dt);
    stepWalking(stmp, dt);
    if (stmp->isReplica)
        stepReplicaSpeed(stmp, dt);
    else
        stepSplit(stmp, dt);
}

void cTarmol2LomratScript::stepLightnings(tRecord* stmp, float dt)
{
    cTarmol2GameScriptNativeStruct* game = rulesOf(stmp->gameScriptEnvironment);
    if (!game || game->timeStopped) return;
    // A lightning goes its way in steps no longer than itself, each tried
    // against the line: a long pass would otherwise carry it over a line it
    // flew through.
    const float reach = std::max(stmp->lightningRadius, 1.0f);
    const float length = stmp->lightningSpeed * dt;
    // At 300 pixels per second, radius 4 and a pass of 0.05 s the way is 15, so 15 / 4 is rounded
    // up to 4 steps of 3.75. The cap of 1000 bounds the work of a very long pass.
    const uint32_t nStep = length > reach ? uint32_t(std::min(std::ceil(length / reach), 1000.0f)) : 1u;
    for (uint32_t i = 0; i < NUM_LIGHTNINGS; ++i) {
        if (!stmp->lightningActive[i]) continue;
        float& x = stmp->lightningPosX[i];
        float& y = stmp->lightningPosY[i];
        for (uint32_t k = 0; k < nStep && stmp->lightningActive[i]; ++k) {
            x += std::cos(stmp->lightningRot[i]) * length / float(nStep);
            y += std::sin(stmp->lightningRot[i]) * length / float(nStep);
            // A lightning ends at the level edge or outside the layout. Otherwise the positions on
            // the way are tested against the player here, while the last one is left to
            // testCollisions, which stepWalking calls next for an active Lomrat.
            if (touchesLevelEdge(game->captureArea, x, y, stmp->lightningRadius) || x < 0.0f || x > LAYOUT_WIDTH ||
                y < 0.0f || y > LAYOUT_HEIGHT)
                stmp->lightningActive[i] = 0;
            else if (k + 1 < nStep)
                testLightningCollision(stmp, i);
        }
        // cast does not show anything, so the object is shown here after it has been placed; the
        // other way round it would flash up at its old spot.
        if (stmp->lightningActive[i]) {
            place(stmp->lightningObject[i], x, y, stmp->objectPos[2] + 0.5f);
            rotateZ(stmp->lightningObject[i], stmp->lightningRot[i]);
            show(stmp->level, stmp->lightningObject[i]);
            tellIndicator(stmp->level, true, stmp->lightningObject[i]);
        } else {
            hide(stmp->level, stmp->lightningObject[i]);
            tellIndicator(stmp->level, false, stmp->lightningObject[i]);
        }
    }
    // A lightning ended by testCollisions later in the pass is noticed here in the next one.
    if (!anyLightningFlying(stmp)) stop(stmp->firingSound);
}

void cTarmol2LomratScript::stepWalking(tRecord* stmp, float dt)
{
    if (!stmp->active) return;
    cTarmol2GameScriptNativeStruct* game = rulesOf(stmp->gameScriptEnvironment);
    if (!game) return;
    const uint8_t phase = stmp->replicationState;
    // The master stands from the turn home until the split is done, and again while its replicas
    // gather and return, so they have a fixed point to run from and to. Standing bodies are still
    // tested, because the player can move into them.
    const bool standing = game->timeStopped || game->monsterStop || phase == PHASE_TURNING_HOME ||
                          phase == PHASE_SHAKING || phase == PHASE_GATHERING || (!stmp->isReplica && isRunning(phase));
    if (standing) {
        testCollisions(stmp, stmp->objectPos[0], stmp->objectPos[1]);
        return;
    }
    const bool turning = !isRunning(phase);
    ICaptureArea* area = game->captureArea;
    float px = stmp->objectPos[0], py = stmp->objectPos[1];
    // A long pass is cut into pieces of at most 0.2 s, 0.5 s giving 0.2, 0.2 and 0.1, so that the
    // curve, the edge and the player are tested along the way.
    for (float remaining = dt; remaining > 0.0f;) {
        const float h = remaining < 0.2f ? remaining : 0.2f;
        if (turning) stmp->rot = wrapAngle(stmp->rot + stmp->rotationSpeed * (stmp->isMovingClockwise ? 1.0f : -1.0f) * h);
        float sx = std::cos(stmp->rot + HALF_PI) * stmp->speed * h, sy = std::sin(stmp->rot + HALF_PI) * stmp->speed * h;
        const float nx = px + sx, ny = py + sy;
        // A replica on its way back ignores the edge, since a turn there would lead it away from
        // the master. One segment, that is two points, is the least that can be touched.
        if (phase != PHASE_RUNNING_BACK && area && area->getNLevelEdgePoint() > 1 &&
            touchesLevelEdge(area, nx, ny, stmp->radius)) {
            stmp->isMovingClockwise = int8_t(krvRand() % 2);
            if (turning) {
                // A random turn of 90 to 269 degrees, always more away from the old heading than
                // along it.
                stmp->rot = wrapAngle(stmp->rot + float(krvRand() % 180 + 90) * PI / 180.0f);
            } else {
                // A running replica goes straight back the way it came.
                stmp->rot += PI;
                if (stmp->rot > TWO_PI) stmp->rot -= TWO_PI;
            }
            // The step into the edge is dropped but its time is still used up, so the loop ends
            // even when each new heading meets the edge again.
            sx = sy = 0.0f;
            if (stmp->isReplica && phase == PHASE_RUNNING_OUT) addBreakPoint(stmp, nx, ny);
        }
        // A replica fresh from the split has speed 0 until stepReplicaSpeed, later in the same
        // pass, gives it one. At the end of a run the cosine turns negative and would carry it
        // backwards.
        if (isRunning(phase) && stmp->speed <= 0.0f) break;
        px += sx;
        py += sy;
        remaining -= h;
        testCollisions(stmp, px, py);
    }
    place(stmp->object, px, py, stmp->objectPos[2]);
    // A running replica is drawn upright; its rot then holds just the direction of the run.
    rotateZ(stmp->object, turning ? stmp->rot : 0.0f);
    // The master keeps the time for the whole group, so replicas stop here and cast when they are
    // told to.
    if (stmp->isReplica || (phase != PHASE_WALKING && phase != PHASE_TOGETHER)) return;
    stmp->shootingTimer -= dt;
    // The timer stays below 0 while lightnings are in the air, so the delayed cast follows in the
    // first pass in which all slots are free.
    if (stmp->shootingTimer >= 0.0f || anyLightningFlying(stmp)) return;
    // One replica with a lightning still flying holds back the group, even when that replica is
    // dead, so that all cast together.
    for (tRecord* r : stmp->replicaData)
        if (r && callScript(componentOf(r), "canCastLightnings") != 1) return;
    cast(stmp);
    for (tRecord* r : stmp->replicaData)
        if (r) callScript(componentOf(r), "castLightnings");
}

void cTarmol2LomratScript::stepReplicaSpeed(tRecord* stmp, float dt)
{
    cTarmol2GameScriptNativeStruct* game = rulesOf(stmp->gameScriptEnvironment);
    if (!stmp->active || !game || game->timeStopped || game->monsterStop) return;
    // Outside the runs this is the replica's age, counted from the split and compared with
    // maxLifeTime by the master.
    stmp->replicationTimer += dt;
    if (!isRunning(stmp->replicationState)) return;
    // The slope of distance * sin(time * RUN_RATE), so the pieces add up to the whole distance
    // after 0.3 s, when the speed reaches 0. For 256 pixels the run begins at about 1340 pixels
    // per second.
    stmp->speed = std::cos(stmp->replicationTimer * RUN_RATE) * stmp->maxDistanceToCover * RUN_RATE;
    // A speed of 0 on the way back means that the replica has reached the master and merges with
    // it.
    if (stmp->replicationState == PHASE_RUNNING_BACK && stmp->speed <= 0.0f) {
        stmp->active = 0;
        stmp->showDeathAnimation = false;
    }
}

// One pass of the master's cycle: walking, turning home, shaking, running out, together,
// gathering, running back, then walking again. The timer t counts within a phase, and whoever
// changes the phase also sets t to what the next one expects.
void cTarmol2LomratScript::stepSplit(tRecord* stmp, float dt)
{
    cTarmol2GameScriptNativeStruct* game = rulesOf(stmp->gameScriptEnvironment);
    if (!stmp->active || !game || game->timeStopped || game->monsterStop) return;
    float& t = stmp->replicationTimer;
    tRecord* const* replicas = stmp->replicaData;
    const float z = stmp->objectPos[2];
    switch (stmp->replicationState) {
    case PHASE_WALKING: {
        const float before = t;
        t += dt;
        // Tests the time before the pass, so the pass that crosses 0.3 s still writes once and
        // leaves the colour at black.
        if (before < 0.3f) setGlow(stmp, 1.0f - t * GLOW_FADE_RATE);
        // The glow of replica 0 serves as the afterglow of the merging, over the master. It fades
        // within 0.25 s: at t = 0.1 its alpha is 0.6.
        if (tRecord* r = replicas[0]) {
            if (t < 0.25f) {
                const float a = (0.25f - t) * 4.0f;
                place(r->replicaGlow, stmp->objectPos[0], stmp->objectPos[1], z + 0.7f);
                setGlowLook(r->replicaGlow, a);
            } else {
                hide(stmp->level, r->replicaGlow);
            }
        }
        if (t >= stmp->maxTimeBetweenReplication) {
            t = stmp->maxTimeBetweenReplication;
            stmp->isTurningClockwise = stmp->rot > PI ? 1 : 0;
            stmp->replicationState = PHASE_TURNING_HOME;
        }
        break;
    }
    case PHASE_TURNING_HOME:
        // The split waits for rot 0, because the replicas leave to the left and right of an
        // upright Lomrat.
        if (!turnHome(stmp, dt, 2.0f)) break;
        play(stmp->replicatingSound);
        for (tRecord* r : stmp->replicaData) {
            if (!r) continue;
            placeGlowAndBlur(r, stmp->objectPos[0], stmp->objectPos[1], z + 0.7f, z - 0.6f);
            show(stmp->level, r->replicaBlur);
            show(stmp->level, r->replicaGlow);
        }
        t = 0.0f;
        stmp->replicationState = PHASE_SHAKING;
        break;
    case PHASE_SHAKING: {
        resumeIfPaused(stmp->replicatingSound);
        // Counts the shake steps passed so far, so a slow pass catches up. From t = 0.3 to 0.5 the
        // count goes from 3 to 5, and offsets 3 and 4 move the Lomrat by -1 + 2 = 1.
        const int32_t before = int32_t(t * SHAKE_STEPS_PER_SECOND);
        t += dt;
        const int32_t now = int32_t(t * SHAKE_STEPS_PER_SECOND);
        float x = stmp->objectPos[0];
        for (int32_t i = before; i < now; ++i)
            if (i >= 0 && i < 10) x += SHAKE_OFFSETS[i];
        if (now != before) place(stmp->object, x, stmp->objectPos[1], z);
        // The factor is one over 0.875 s, so the glow is at full strength just when the shake
        // ends.
        const float f = clamp01(t * 1.1428572f);
        for (tRecord* r : stmp->replicaData)
            if (r) setGlowLook(r->replicaGlow, f);
        if (t < 0.875f) break;
        stmp->rot = 0.0f;
        t = 0.0f;
        stmp->replicaGlowFrameId = 0;
        for (uint32_t i = 0; i < NUM_REPLICAS; ++i) {
            tRecord* r = stmp->replicaData[i];
            if (!r) continue;
            // The last return may have left this false, and a replica captured from now on must
            // show its death.
            r->showDeathAnimation = true;
            r->replicationTimer = 0.0f;
            r->active = 1;
            // Speed 0 together with timer 0 marks a replica that has not run yet; the next phase
            // would otherwise take it for one that has arrived.
            r->speed = 0.0f;
            r->shootingTimer = stmp->shootingTimer;
            // With the quarter turn added in stepWalking, replica 0 runs towards -x and any other
            // towards +x.
            r->rot = i == 0 ? HALF_PI : 3.0f * HALF_PI;
            r->replicationState = PHASE_RUNNING_OUT;
            r->maxDistanceToCover = stmp->maxDistanceToCover;
            // Half a unit above or below the master at random, so the bodies do not share one
            // depth.
            place(r->object, stmp->objectPos[0], stmp->objectPos[1], z + float(krvRand() % 2) - 0.5f);
            show(stmp->level, r->replicaBlur);
        }
        stmp->replicationState = PHASE_RUNNING_OUT;
        KLOG_MSG(MODULE_GAME, "cTarmol2LomratScript::stepSplit", "Lomrat split at %.0f, %.0f",
                 double(stmp->objectPos[0]), double(stmp->objectPos[1]));
        break;
    }
    case PHASE_RUNNING_OUT: {
        resumeIfPaused(stmp->replicatingSound);
        t += dt;
        stmp->replicaGlowFrameTimer += dt;
        const float strength = 1.0f - t * GLOW_FADE_RATE;
        setGlow(stmp, strength);
        for (tRecord* r : stmp->replicaData)
            if (r) setGlow(r, strength);
        splitFrames(stmp);
        glowTrail(stmp, dt);
        bool moving = false;
        // A replica that has not stepped since the split has not started to run.
        for (tRecord* r : stmp->replicaData)
            if (r && r->active && (r->speed > 0.0f || r->replicationTimer == 0.0f)) moving = true;
        if (moving) break;
        t += dt;
        for (tRecord* r : stmp->replicaData) {
            if (!r) continue;
            // The turns are needed just by the trail of the run out. An empty list lets the trail
            // of the way back go straight.
            freeBreakPoints(r);
            r->replicationState = PHASE_TOGETHER;
            r->rot = 0.0f;
            // The run has overwritten the replica's walking speed, so it takes the master's, which
            // is already scaled by difficulty.
            r->speed = stmp->speed;
            hide(stmp->level, r->replicaGlow);
            hide(stmp->level, r->replicaBlur);
        }
        stmp->replicationState = PHASE_TOGETHER;
        break;
    }
    case PHASE_TOGETHER: {
        if (t < 0.25f) {
            const float a = (0.25f - t) * 4.0f;
            for (tRecord* r : stmp->replicaData)
                if (r) setAlpha(r->replicaGlow, a);
            t += dt;
            if (t >= 0.25f)
                for (tRecord* r : stmp->replicaData)
                    if (r) hide(stmp->level, r->replicaGlow);
        }
        bool anyActive = false, allOld = true;
        for (tRecord* r : stmp->replicaData) {
            if (!r) continue;
            anyActive = anyActive || r->active;
            // Dead replicas pass this test because their step set the timer to the full life time.
            allOld = allOld && r->replicationTimer >= stmp->maxLifeTime;
        }
        if (!anyActive) {
            // Nothing has merged, so the walk begins past its glow.
            t = 0.3f;
            stmp->replicationState = PHASE_WALKING;
            KLOG_MSG(MODULE_GAME, "cTarmol2LomratScript::stepSplit", "Lomrat walks alone again at %.0f, %.0f",
                     double(stmp->objectPos[0]), double(stmp->objectPos[1]));
        } else if (allOld) {
            t = 0.0f;
            for (tRecord* r : stmp->replicaData) {
                if (!r) continue;
                r->replicationTimer = 0.0f;
                r->replicationState = PHASE_GATHERING;
                const float dx = stmp->objectPos[0] - r->objectPos[0], dy = stmp->objectPos[1] - r->objectPos[1];
                const float distance = std::sqrt(dx * dx + dy * dy);
                // The run formula carries a replica exactly this far. Both stand still until it
                // starts, and the master also during the run, so it ends on the master.
                r->maxDistanceToCover = distance;
                // The quarter turn taken off here is added again when walking: a master straight
                // to the right gives angle 0, rot 3/2 PI and a heading along +x. At distance 0 the
                // fallback avoids the division.
                r->rot = wrapAngle(angleOf(distance > 0.0f ? dx / distance : 1.0f, dy) - HALF_PI);
                show(stmp->level, r->replicaGlow);
                setAlpha(r->replicaGlow, 0.0f);
                placeGlowAndBlur(r, r->objectPos[0], r->objectPos[1], r->objectPos[2] + 0.7f, r->objectPos[2] - 0.6f);
            }
            stmp->replicationState = PHASE_GATHERING;
        }
        break;
    }
    case PHASE_GATHERING: {
        // The master may have been walking at any angle. The turn goes three times as fast as
        // before a split and continues in the next phase if 0.25 s is too short.
        if (stmp->rot != 0.0f) turnHome(stmp, dt, 6.0f);
        t += dt;
        const float f = clamp01(t * 4.0f);
        setGlow(stmp, f);
        for (tRecord* r : stmp->replicaData)
            if (r && r->active) setGlowLook(r->replicaGlow, f);
        if (t < 0.25f) break;
        t = 0.0f;
        stmp->replicaGlowFrameTimer = 0.0f;
        stmp->replicaGlowFrameId = 0;
        for (tRecord* r : stmp->replicaData) {
            if (!r) continue;
            r->replicationState = PHASE_RUNNING_BACK;
            r->replicationTimer = 0.0f;
            if (!r->active) continue;
            // Has to follow setGlowLook above, which sets the glow's rotation to 0.
            rotateZ(r->replicaGlow, r->rot + HALF_PI);
            placeGlowAndBlur(r, r->objectPos[0], r->objectPos[1], r->objectPos[2] + 0.6f, r->objectPos[2] - 0.7f);
            show(stmp->level, r->replicaBlur);
        }
        stmp->replicationState = PHASE_RUNNING_BACK;
        break;
    }
    case PHASE_RUNNING_BACK: {
        t += dt;
        stmp->replicaGlowFrameTimer += dt;
        if (stmp->rot != 0.0f) turnHome(stmp, dt, 6.0f);
        splitFrames(stmp);
        glowTrail(stmp, dt);
        bool anyActive = false;
        // Replicas leave this phase by merging in stepReplicaSpeed or by being captured; either
        // clears active.
        for (tRecord* r : stmp->replicaData)
            if (r && r->active) anyActive = true;
        if (anyActive) break;
        // Starting from 0 makes the walk begin with the fading glow of the merging.
        t = 0.0f;
        for (uint32_t i = 0; i < NUM_REPLICAS; ++i) {
            tRecord* r = stmp->replicaData[i];
            if (!r) continue;
            r->replicationState = PHASE_WALKING;
            r->replicationTimer = 0.0f;
            hide(stmp->level, r->replicaBlur);
            // The walking phase fades just the first replica's glow, so the others are hidden at
            // once.
            if (i == 0)
                show(stmp->level, r->replicaGlow);
            else
                hide(stmp->level, r->replicaGlow);
        }
        stmp->replicationState = PHASE_WALKING;
        KLOG_MSG(MODULE_GAME, "cTarmol2LomratScript::stepSplit", "Lomrat walks alone again at %.0f, %.0f",
                 double(stmp->objectPos[0]), double(stmp->objectPos[1]));
        break;
    }
    default: break;
    }
}

namespace {
// Ends a lightning on a hit. stepLightnings skips inactive slots, so the hiding and the indicator
// message have to happen here or the object would stay on screen.
void endLightning(cTarmol2LomratScriptNativeStruct* stmp, uint32_t i, const char* what)
{
    KLOG_MSG(MODULE_GAME, "cTarmol2LomratScript::testCollisions", "Lomrat lightning hit %s at %.0f, %.0f", what,
             double(stmp->lightningPosX[i]), double(stmp->lightningPosY[i]));
    stmp->lightningActive[i] = 0;
    hide(stmp->level, stmp->lightningObject[i]);
    tellIndicator(stmp->level, false, stmp->lightningObject[i]);
}
} // namespace

// Tests one lightning at a place between two passes. With line hits on, only the capturing line
// counts; otherwise only the player's body does.
void cTarmol2LomratScript::testLightningCollision(tRecord* stmp, uint32_t i)
{
    cTarmol2PlayerControlScriptNativeStruct* player = playerOf(stmp->playerScriptEnvironment);
    if (!playerHittable(player) || !stmp->lightningActive[i]) return;
    const float x = stmp->lightningPosX[i], y = stmp->lightningPosY[i];
    if (player->collisionWithLineEnabled) {
        // The loop stops at the first segment hit, since the lightning is then gone.
        for (uint32_t s = 0, n = lineSegmentCount(player); s < n && stmp->lightningActive[i]; ++s) {
            if (!bodyOnLineSegment(player, s, x, y, stmp->lightningRadius)) continue;
            player->collidedWithEnemy = 1;
            endLightning(stmp, i, "the player's line");
        }
    } else if (bodyTouchesPlayer(player, x, y, stmp->lightningRadius)) {
        player->collidedWithEnemy = 1;
        endLightning(stmp, i, "the player");
    }
}

// The position of the body is passed in because stepWalking tests places along its way that
// objectPos does not hold yet. The lightnings are taken from their own slots.
void cTarmol2LomratScript::testCollisions(tRecord* stmp, float x, float y)
{
    cTarmol2PlayerControlScriptNativeStruct* player = playerOf(stmp->playerScriptEnvironment);
    if (!playerHittable(player)) return;
    if (player->collisionWithLineEnabled) {
        for (uint32_t s = 0, n = lineSegmentCount(player); s < n; ++s) {
            if (stmp->active && bodyOnLineSegment(player, s, x, y, stmp->radius)) player->collidedWithEnemy = 1;
            for (uint32_t i = 0; i < NUM_LIGHTNINGS; ++i) {
                // A lightning ended by an earlier segment is inactive by now and cannot hit twice.
                if (!stmp->lightningActive[i] ||
                    !bodyOnLineSegment(player, s, stmp->lightningPosX[i], stmp->lightningPosY[i], stmp->lightningRadius))
                    continue;
                player->collidedWithEnemy = 1;
                endLightning(stmp, i, "the player's line");
            }
        }
        return;
    }
    if (stmp->active && bodyTouchesPlayer(player, x, y, stmp->radius)) player->collidedWithEnemy = 1;
    for (uint32_t i = 0; i < NUM_LIGHTNINGS; ++i) {
        if (!stmp->lightningActive[i] ||
            !bodyTouchesPlayer(player, stmp->lightningPosX[i], stmp->lightningPosY[i], stmp->lightningRadius))
            continue;
        player->collidedWithEnemy = 1;
        endLightning(stmp, i, "the player");
    }
}

// Takes a replica at once, but lets a replica outside the captured area die for a captured master.
// Here just the flags and positions change; hiding and death animation follow in each object's
// next step.
void cTarmol2LomratScript::capture(tRecord* stmp)
{
    if (stmp->isReplica) {
        stmp->active = 0;
        stmp->showDeathAnimation = true;
    } else {
        bool saved = false;
        for (tRecord* r : stmp->replicaData) {
            if (!r) continue;
            // Asked first, so that replicas caught in the same area are gone before one is chosen
            // to stand in for the master.
            callScript(componentOf(r), "handlePlayerCapture");
            if (!r->active) continue;
            // During a run the replicas are not yet, or no longer, separate enough to save the
            // master, so they die with it.
            if (isRunning(stmp->replicationState)) {
                r->active = 0;
                r->showDeathAnimation = true;
                continue;
            }
            // The replica dies in the master's place, and the master goes on where it stood.
            const float mx = stmp->objectPos[0], my = stmp->objectPos[1], mz = stmp->objectPos[2];
            // Both positions are copied before anything is placed, because placing an object
            // changes its objectPos and the second one would land on the wrong spot. Each keeps
            // its own z.
            const float rx = r->objectPos[0], ry = r->objectPos[1], rz = r->objectPos[2];
            place(r->object, mx, my, rz);
            place(stmp->object, rx, ry, mz);
            r->active = 0;
            r->showDeathAnimation = true;
            saved = true;
            break;
        }
        if (!saved) {
            stmp->active = 0;
            stmp->showDeathAnimation = true;
        }
    }
    // A master still active was saved by one of its replicas.
    const char* taken = "Lomrat";
    if (stmp->isReplica)
        taken = "Lomrat replica";
    else if (stmp->active)
        taken = "Lomrat replica in the Lomrat's place";
    KLOG_MSG(MODULE_GAME, "cTarmol2LomratScript::capture", "%s captured at %.0f, %.0f", taken,
             double(stmp->objectPos[0]), double(stmp->objectPos[1]));
    tellRulesAt(stmp->level, "lomratCapturedAtPosition", stmp->objectPos[0], stmp->objectPos[1]);
}

// Entry for calls by name, from the master to its replicas among others. An unknown name, like a
// missing record, gives 0.
int32_t cTarmol2LomratScript::callFunction(IScriptEnvironment* environment, const char* function, const char*)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp || !function) return 0;
    if (std::strcmp(function, "castLightnings") == 0) {
        // An inactive replica takes the call without casting and still answers 1.
        if (stmp->active) cast(stmp);
        return 1;
    }
    if (std::strcmp(function, "canCastLightnings") == 0) return anyLightningFlying(stmp) ? 0 : 1;
    if (std::strcmp(function, "handlePlayerCapture") != 0) return 0;
    // The test for active keeps a Lomrat that is already taken from being captured and reported
    // again.
    if (stmp->active &&
        insideCapture(captureAreaOf(stmp->gameScriptEnvironment), stmp->objectPos[0], stmp->objectPos[1], stmp->radius))
        capture(stmp);
    return 1;
}

// Undoes the registrations first: the transforms hold addresses inside this record, and the glow's
// must be given up before the glow is deleted.
void cTarmol2LomratScript::exit(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp) return;
    if (ITransform* transform = stmp->object ? stmp->object->getTransform() : nullptr)
        transform->unRegisterUpdatePointer(stmp->objectPos);
    if (ITransform* transform = stmp->replicaGlow ? stmp->replicaGlow->getTransform() : nullptr)
        transform->unRegisterUpdatePointer(stmp->replicaGlowPos);
    deleteInstance(stmp->level, stmp->replicaGlow);
    deleteInstance(stmp->level, stmp->replicaBlur);
    for (tRecord*& r : stmp->replicaData) {
        if (!r) continue;
        // The object is read and the slot cleared before the deletion, since the replica's record
        // belongs to the copy's own script and may go with it.
        IObject* copy = r->object;
        r = nullptr;
        deleteInstance(stmp->level, copy);
    }
    for (IObject*& lightning : stmp->lightningObject) deleteInstance(stmp->level, lightning);
    // Frees turns left over when the level ends in the middle of a run.
    freeBreakPoints(stmp);
    releaseSound(stmp->firingSound);
    releaseSound(stmp->replicatingSound);
}
