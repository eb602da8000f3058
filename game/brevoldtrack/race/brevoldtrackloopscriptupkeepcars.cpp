// The cars' part of the race upkeep: a car put back on the road after a reset
// drives through the others until it is clear of them, the AI cars forget
// the player's score on a restart, and the player's lap without touching a
// wall pays a bonus while the HUD's gauge follows the nitro.
#include "game/brevoldtrack/records/brevoldtrackcarcontrolscriptdata.h"
#include "game/brevoldtrack/records/brevoldtrackfields.h"
#include "game/brevoldtrack/race/brevoldtrackloopscript.h"
#include "game/brevoldtrack/records/brevoldtrackscoringdata.h"
#include "game/brevoldtrack/race/brevoldtrackscoringscript.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "implementation/base/iobject.h"
#include "implementation/physics/icarphysicscomponent.h"
#include "physics/physx/ngeometryphysicscomponent.h"

namespace {

using tCar = tBrevoldTrackCarRecordData;

constexpr uint32_t NUM_CAR_SLOTS = 5;
// A ghost car collides again once no other car is this near.
constexpr float GHOST_CLEARANCE = 5.0f;
// The flashing after a reset lasts 3 s; a ghost that cannot land yet is held inside it.
constexpr float FLASHING_SECONDS = 3.0f;
constexpr float GHOST_FLASHING_HOLD = 2.0f;
constexpr uint16_t GROUP_GHOST = 9;
constexpr uint16_t GROUP_AI_CAR = 3;
constexpr uint16_t GROUP_PLAYER_CAR = 2;
constexpr float PERFECT_LAP_BONUS = 1000.0f;
// With this much score the nitro can always be used: the gauge shows full.
constexpr float FULL_GAUGE_SCORE = 1000.0f;
constexpr int32_t ENCOURAGE_PERFECT_LAP = 8;

tCar* carAt(cBrevoldTrackLoopScriptStruct* race, uint32_t slot)
{
    return static_cast<tCar*>(race->carControlScriptNativeStructs[slot]);
}

bool otherCarNear(cBrevoldTrackLoopScriptStruct* race, uint32_t slot)
{
    const tCar* car = carAt(race, slot);
    for (uint32_t j = 0; j < NUM_CAR_SLOTS; ++j) {
        const tCar* other = carAt(race, j);
        if (j == slot || !other) continue;
        const float dx = other->worldPosition[0] - car->worldPosition[0];
        const float dy = other->worldPosition[1] - car->worldPosition[1];
        const float dz = other->worldPosition[2] - car->worldPosition[2];
        if (dx * dx + dy * dy + dz * dz < GHOST_CLEARANCE * GHOST_CLEARANCE) return true;
    }
    return false;
}

// A wall, kerb or other fixed geometry among the car's contacts.
bool touchesFixedGeometry(const tCar* car)
{
    auto** objects = static_cast<IObject**>(car->contactObjects);
    const int32_t n = cBrevoldTrackCarControlScriptNativeStruct::heldContactCount(car);
    for (int32_t i = 0; i < n; ++i) {
        IComponent* physics = objects[i] ? objects[i]->getComponent(OBJECT_PHYSICS_COMPONENT) : nullptr;
        if (!physics || physics->classId != ClassID::PHYSICS_GEOMETRY_COMPONENT) continue;
        auto* geometry = dynamic_cast<cNGeometryPysicsComponent*>(physics);
        if (geometry && !geometry->isDynamic()) return true;
    }
    return false;
}

} // namespace

void cBrevoldTrackLoopScript::updateCarCollisions(IScriptEnvironment* environment)
{
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    if (!race) return;
    for (uint32_t i = 0; i < NUM_CAR_SLOTS; ++i) {
        tCar* car = carAt(race, i);
        if (!car) continue;
        IScriptEnvironment* effect = car->effectScriptEnvironment;
        if (race->carCollisionDisabled[i]) {
            if (!otherCarNear(race, i)) {
                if (car->car) car->car->setCollisionGroup(car->aiControl ? GROUP_AI_CAR : GROUP_PLAYER_CAR);
                race->carCollisionDisabled[i] = 0;
            } else {
                brevoldfields::setFloat(effect, "carFlashingTime", GHOST_FLASHING_HOLD);
            }
        } else if (brevoldfields::getFloat(effect, "carFlashingTime", FLASHING_SECONDS) < FLASHING_SECONDS) {
            if (car->car) car->car->setCollisionGroup(GROUP_GHOST);
            race->carCollisionDisabled[i] = 1;
        }
    }
}

void cBrevoldTrackLoopScript::resetAiDistances(IScriptEnvironment* environment)
{
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    if (!race) return;
    for (uint32_t i = 0; i < NUM_CAR_SLOTS; ++i)
        if (tCar* car = carAt(race, i)) car->desiredDistanceFromPlayerCar = car->origDesiredDistanceFromPlayerCar;
}

void cBrevoldTrackLoopScript::updatePerfectLapAndNitroGauge(IScriptEnvironment* environment)
{
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    tCar* car = race ? carAt(race, 0) : nullptr;
    if (!car || !race->hudEnvironment || !car->scoringEnvironment) return;
    tBrevoldTrackScoringRecord* scoring = cBrevoldTrackScoringScript::getRecord(car->scoringEnvironment);
    const float score = scoring ? scoring->score : 0.0f;
    brevoldfields::setFloat(race->hudEnvironment, "playerNitroLevel",
                            score > FULL_GAUGE_SCORE ? 1.0f : car->nitroLevel);

    if (touchesFixedGeometry(car) || car->laps < race->prevLap) race->perfectLap = 0;
    if (car->laps > race->prevLap && race->prevLap != 0) {
        if (race->perfectLap == 1 && scoring) {
            scoring->currEncourageTextIdx = ENCOURAGE_PERFECT_LAP;
            scoring->encourageTextTime = 0.0f;
            scoring->movingScore = int32_t(PERFECT_LAP_BONUS);
            scoring->score += PERFECT_LAP_BONUS;
        }
        // The lap now begun starts clean.
        race->perfectLap = 1;
    }
    race->prevLap = car->laps;
}
