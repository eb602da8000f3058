// What the loop script does for every race, whatever its mode: the race
// order, the cars that are out, and the AI's distance to a scoring player.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/brevoldtrack/records/brevoldtrackcarcontrolscriptdata.h"
#include "game/brevoldtrack/race/brevoldtrackgps.h"
#include "game/brevoldtrack/race/brevoldtrackloopscript.h"
#include "game/brevoldtrack/profile/brevoldtrackprofile.h"
#include "game/brevoldtrack/race/brevoldtrackracetype.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "base/scene/cameracontainer.h"
#include "implementation/physics/icarphysicscomponent.h"
#include "implementation/script/iscriptenvironment.h"

namespace {

using tCar = cBrevoldTrackCarControlScriptNativeStruct::tStruct;
// Each method fetches the race state from the environment and changes nothing without it. Car
// slots have a fixed meaning for the distance rule: slot 0 is the player, and slots 1 to 4 may
// hold AI cars whose wanted distance grows with the player's score. Camera choice runs in a
// circle: the profile's index becomes a camera kind, the search turns the kind into a concrete
// camera, and the kind found goes back into the profile as an index.
constexpr int32_t KNOCKED_OUT = 100;
constexpr uint16_t GROUP_OUT = 0;

void setEffectInt(tCar* car, const char* name, int32_t value)
{
    IScriptEnvironment* effect = car->effectScriptEnvironment;
    if (effect && effect->hasParameter(name)) effect->writeField(name, value);
}

// A missing player, scoring environment or score field reads as 0, which makes the squared term in
// updateAiDistanceByScore zero.
float playerScore(const tCar* player)
{
    IScriptEnvironment* scoring = player ? player->scoringEnvironment : nullptr;
    if (!scoring || !scoring->hasParameter("score")) return 0.0f;
    return scoring->fieldOr("score", 0.0f);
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
    for (uint32_t i = 0; i < 5; ++i) {
        auto* car = static_cast<tCar*>(race->carControlScriptNativeStructs[i]);
        // The finished field holds a code, so only the exact value 100 counts here. The race and
        // the car each carry a visible flag, and both are cleared so that they agree.
        if (!car || car->finished != KNOCKED_OUT) continue;
        race->carVisible[i] = 0;
        car->visible = 0;
        if (car->car) car->car->setCollisionGroup(GROUP_OUT);
        setEffectInt(car, "carFlashingVisible", 1);
    }
}

void cBrevoldTrackLoopScript::updateAiDistanceByScore(IScriptEnvironment* environment)
{
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    if (!race) return;
    const float score = playerScore(static_cast<const tCar*>(race->carControlScriptNativeStructs[0]));
    // The four tables share one order, the unsuffixed set at index 0 and the suffixed ones after
    // it, because a single index reads all of them.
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
        // A step size of 0 marks the car's own set as unused, and the whole unsuffixed set is
        // taken instead. If that is 0 too, the division is skipped and extra stays 0.
        if (stepSizes[set] == 0) set = 0;
        float extra = 0.0f;
        if (stepSizes[set] != 0) {
            // The distance grows with the square of the score. With multiplier 1, score 2000, step
            // size 1000 and 10 per step, g is 2 and the extra is 2 * 2 * 10 = 40, cut to 30 if
            // that is the maximum. Steps are not rounded: score 1500 gives 1.5 and 22.5.
            const float g = multipliers[set] * score / float(stepSizes[set]);
            extra = std::fmin(g * g * float(byStep[set]), maxDistances[set]);
            if (race->raceType == GAME_TYPE_FREE_PLAY) extra = std::fmin(extra, car->maxAdditionalDistance);
        }
        // Adding to the original distances, not the current ones, keeps repeated calls from piling
        // up.
        car->desiredDistanceFromPlayerCar = car->origDesiredDistanceFromPlayerCar + extra;
        car->desiredDistanceFromPlayerBackward = car->origDesiredDistanceFromPlayerBackward + extra;
    }
}

void cBrevoldTrackLoopScript::switchToProfileCamera(IScriptEnvironment* environment)
{
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    static const char* const kinds[4] = {"followCamera0", "followCamera1", "BumperCam", "HoodCam"};
    const uint8_t index = race && race->profile ? race->profile->getCameraIndex() : 0;
    // An index above 3 falls back to the first kind. The order of kinds must match the list in
    // switchPlayerCamera, which saves the index read here.
    switchPlayerCamera(environment, kinds[index < 4 ? index : 0]);
}

// A given name picks the next camera whose name contains it. Null steps on to the next player
// camera, and only while carCameraStarted is 2.
void cBrevoldTrackLoopScript::switchPlayerCamera(IScriptEnvironment* environment, const char* name)
{
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    if (!race || !cameraContainer || isSummaryScreenVisible(race)) return;
    if (!name && race->carCameraStarted != 2) return;
    const uint8_t n = cameraContainer->getNCamera();
    if (n == 0) return;
    // An index out of range becomes -1, so the first step of the search lands on camera 0.
    const int32_t current = race->activeCameraIdx >= 0 && race->activeCameraIdx < n ? race->activeCameraIdx : -1;
    const char* chosen = nullptr;
    // With 4 cameras and current 2 the search tries 3, 0 and 1, then stops at 2. If the active
    // camera is the only match, nothing changes.
    for (uint8_t step = 1; step <= n && !chosen; ++step) {
        const int32_t i = (current + step) % n;
        if (i == current) break;
        const char* cameraName = cameraContainer->getCameraName(uint8_t(i));
        if (!cameraName) continue;
        const bool fits = name ? std::strstr(cameraName, name) != nullptr
                               : std::strstr(cameraName, "Player_") &&
                                     (std::strstr(cameraName, "BumperCam") || std::strstr(cameraName, "HoodCam") ||
                                      std::strstr(cameraName, "followCamera"));
        if (!fits) continue;
        chosen = cameraName;
        race->activeCameraIdx = i;
        std::snprintf(race->activeCameraName, sizeof(race->activeCameraName), "%s", cameraName);
    }
    if (!chosen) return;
    static const char* const kinds[4] = {"followCamera0", "followCamera1", "BumperCam", "HoodCam"};
    for (uint8_t k = 0; k < 4; ++k)
        if (std::strstr(chosen, kinds[k]) && race->profile) race->profile->setCameraIndex(k);
    // The link takes precedence when it is set; the container switches the camera itself only
    // without one.
    if (gameLinks.switchCamera)
        gameLinks.switchCamera(gameLinks.game, chosen);
    else if (ICamera* camera = cameraContainer->getCameraByName(chosen))
        cameraContainer->switchCamera(camera);
}
