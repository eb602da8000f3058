// What the loop script does for every race, whatever its mode: the race
// order, the cars that are out, and the AI's distance to a scoring player.
#include <cmath>
#include <cstring>

#include "game/brevoldtrack/brevoldtrackcarcontrolscriptdata.h"
#include "game/brevoldtrack/brevoldtrackgps.h"
#include "game/brevoldtrack/brevoldtrackloopscript.h"
#include "game/brevoldtrack/brevoldtrackscriptdata.h"
#include "implementation/physics/icarphysicscomponent.h"
#include "implementation/script/iscriptenvironment.h"

namespace {

using tCar = cBrevoldTrackCarControlScriptNativeStruct::tStruct;
constexpr int32_t KNOCKED_OUT = 100;
constexpr uint16_t GROUP_OUT = 0;

// Writes an effect parameter only if it exists with exactly the size of an int32_t, so the copy
// cannot run past it. Anything else is silently left alone.
void setEffectInt(tCar* car, const char* name, int32_t value)
{
    IScriptEnvironment* effect = car->effectScriptEnvironment;
    if (effect && effect->hasParameter(name) && effect->getParameterSize(name) == sizeof(value))
        std::memcpy(effect->getParameter(name), &value, sizeof(value));
}

// Falls back to 0 when there is no player, no scoring script or no float of that name. A score of
// 0 adds no distance in updateAiDistanceByScore, so the AI cars then keep their original
// distances.
float playerScore(const tCar* player)
{
    IScriptEnvironment* scoring = player ? player->scoringEnvironment : nullptr;
    if (!scoring || !scoring->hasParameter("score") || scoring->getParameterSize("score") != sizeof(float)) return 0.0f;
    float score = 0.0f;
    std::memcpy(&score, scoring->getParameter("score"), sizeof(score));
    return score;
}

} // namespace

void cBrevoldTrackLoopScript::updateRaceOrder(IScriptEnvironment* environment)
{
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    if (race && race->gps) race->gps->update();
}

void cBrevoldTrackLoopScript::hideKnockedOutCars(IScriptEnvironment* environment)
{
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    if (!race) return;
    // Slot 0, the player's car, is treated like the others. The settings are applied again on each
    // call, so a car that is out stays hidden even if something else shows it in between.
    for (uint32_t i = 0; i < 5; ++i) {
        auto* car = static_cast<tCar*>(race->carControlScriptNativeStructs[i]);
        if (!car || car->finished != KNOCKED_OUT) continue;
        race->carVisible[i] = 0;
        car->visible = 0;
        if (car->car) car->car->setCollisionGroup(GROUP_OUT);
        setEffectInt(car, "carFlashingVisible", 1);
    }
}

// Sets how far the AI cars in slots 1 to 4 aim to be from the player, growing with the score of
// the player in slot 0. In the arrays below, index 0 is the general set and index k the set with
// suffix k - 1.
void cBrevoldTrackLoopScript::updateAiDistanceByScore(IScriptEnvironment* environment)
{
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    if (!race) return;
    const float score = playerScore(static_cast<const tCar*>(race->carControlScriptNativeStructs[0]));
    const uint32_t stepSizes[5] = {race->aiDistanceModifyStepSize, race->aiDistanceModifyStepSize0,
                                   race->aiDistanceModifyStepSize1, race->aiDistanceModifyStepSize2,
                                   race->aiDistanceModifyStepSize3};
    const uint32_t byStep[5] = {race->aiDistanceModifyDistanceByStep, race->aiDistanceModifyDistanceByStep0,
                                race->aiDistanceModifyDistanceByStep1, race->aiDistanceModifyDistanceByStep2,
                                race->aiDistanceModifyDistanceByStep3};
    const float multipliers[5] = {race->aiDistanceModifyStepSizeMultiplier, race->aiDistanceModifyStepSizeMultiplier0,
                                  race->aiDistanceModifyStepSizeMultiplier1, race->aiDistanceModifyStepSizeMultiplier2,
                                  race->aiDistanceModifyStepSizeMultiplier3};
    const float maxDistances[5] = {race->aiDistanceModifyMaxDistance, race->aiDistanceModifyMaxDistance0,
                                   race->aiDistanceModifyMaxDistance1, race->aiDistanceModifyMaxDistance2,
                                   race->aiDistanceModifyMaxDistance3};
    for (uint32_t k = 1; k < 5; ++k) {
        auto* car = static_cast<tCar*>(race->carControlScriptNativeStructs[k]);
        if (!car || !car->aiControl) continue;
        uint32_t set = k; // the set with suffix k - 1
        // A step size of 0 marks a car's own set as unused, and the whole general set takes its
        // place, not just the step size. If that is 0 too, the division is skipped and the extra
        // distance stays 0.
        if (stepSizes[set] == 0) set = 0;
        float extra = 0.0f;
        if (stepSizes[set] != 0) {
            // The distance grows with the square of the steps, and part steps count. With
            // multiplier 1, step size 1000 and 5 by step, a score of 2000 gives g = 2 and 20
            // extra, a score of 500 gives 1.25. A maximum of 15 would cut the 20 to 15.
            const float g = multipliers[set] * score / float(stepSizes[set]);
            extra = std::fmin(g * g * float(byStep[set]), maxDistances[set]);
            // In this race type the car's own limit applies on top of the set's maximum, and the
            // smaller one wins.
            if (race->raceType == 1) extra = std::fmin(extra, car->maxAdditionalDistance);
        }
        // Starting from the original distances keeps repeated calls from adding up, and lets the
        // distance shrink again when the score falls.
        car->desiredDistanceFromPlayerCar = car->origDesiredDistanceFromPlayerCar + extra;
        car->desiredDistanceFromPlayerBackward = car->origDesiredDistanceFromPlayerBackward + extra;
    }
}
