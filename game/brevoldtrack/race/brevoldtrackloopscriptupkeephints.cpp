// The help lines the race writes into the HUD's info text for the player:
// how to match a drafting car's speed, that a car drafts behind, and how to
// free a car that stands against a barrier.
#include <cstdio>
#include <cstring>

#include "game/brevoldtrack/records/brevoldtrackcarcontrolscriptdata.h"
#include "game/brevoldtrack/records/brevoldtrackfields.h"
#include "game/brevoldtrack/race/brevoldtrackloopscript.h"
#include "game/brevoldtrack/profile/brevoldtrackprofile.h"
#include "game/brevoldtrack/records/brevoldtrackscoringdata.h"
#include "game/brevoldtrack/race/brevoldtrackscoringscript.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "implementation/base/iobject.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "kernel/kerneltimer.h"

namespace {

using tCar = tBrevoldTrackCarRecordData;

// Codes from here on are pad and mouse inputs without a printable name.
constexpr uint32_t NO_KEY_NAME_FROM = 512;
// The speed-match hint is given in this many races at most, over the profile's life.
constexpr uint8_t SPEED_MATCH_HINT_RACES = 10;
constexpr float DRAFTER_BEHIND = 0.5f;
// Slower than this against a barrier counts as stuck; once this long, the hint shows.
constexpr float STUCK_SPEED = 1.0f;
constexpr float STUCK_SECONDS = 1.0f;
constexpr uint8_t CONTROL_KEY_RESET = 8;

enum : int32_t { RESET_HINT_NONE = 0, RESET_HINT_SHOWN = 1, RESET_HINT_DONE = 2 };

const char* keyName(uint32_t code)
{
    const char* name = code < NO_KEY_NAME_FROM ? IInput::getKeyName(uint16_t(code)) : nullptr;
    return name ? name : "";
}

bool infoTextEmpty(IScriptEnvironment* hud)
{
    const char* text = brevoldfields::getText(hud, "infoText");
    return text && !text[0];
}

bool touchesBarrier(const tCar* car)
{
    auto** objects = static_cast<IObject**>(car->contactObjects);
    const int32_t n = cBrevoldTrackCarControlScriptNativeStruct::heldContactCount(car);
    for (int32_t i = 0; i < n; ++i) {
        const char* name = objects[i] ? objects[i]->getObjectName() : nullptr;
        if (name && std::strstr(name, "coll_side")) return true;
    }
    return false;
}

float frameSeconds()
{
    auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    return timer ? timer->getDeltaSeconds() : 0.0f;
}

} // namespace

void cBrevoldTrackLoopScript::updateHints(IScriptEnvironment* environment)
{
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    auto* car = race ? static_cast<tCar*>(race->carControlScriptNativeStructs[0]) : nullptr;
    if (!car || !race->hudEnvironment) return;
    IScriptEnvironment* hud = race->hudEnvironment;
    const tBrevoldTrackScoringRecord* scoring = cBrevoldTrackScoringScript::getRecord(car->scoringEnvironment);
    if (scoring && scoring->tmpDraftScore > 0.0f) {
        cBrevoldTrackProfile* profile = race->profile;
        const uint8_t hintsGiven = profile ? profile->getSpeedMatchHintCount() : 0;
        if (car->keySpeedMatch == 0.0f && !car->speedMatchHelpPrinted && infoTextEmpty(hud) &&
            hintsGiven < SPEED_MATCH_HINT_RACES) {
            char hint[160];
            std::snprintf(hint, sizeof(hint), brevoldfields::localisedFormat("Hold '%s' to use speed match!", "s"),
                          keyName(uint32_t(car->speedMatchKeyCode)));
            brevoldfields::setText(hud, "infoText", hint);
            if (profile) profile->increaseSpeedMatchHintCount();
        }
        // Once the player has used it, the hint has done its work for this race.
        if (car->keySpeedMatch != 0.0f) car->speedMatchHelpPrinted = 1;
    }
    if (car->draftingActive > DRAFTER_BEHIND && infoTextEmpty(hud))
        brevoldfields::setText(hud, "infoText", brevoldfields::localised("Drafter behind!"));
}

void cBrevoldTrackLoopScript::checkPlayerCarStucked(IScriptEnvironment* environment)
{
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    auto* car = race ? static_cast<tCar*>(race->carControlScriptNativeStructs[0]) : nullptr;
    if (!car) return;
    // Short stops against the barrier add up: the timer never goes back.
    if (touchesBarrier(car) && car->velocity < STUCK_SPEED) {
        if (race->carResetTextShowedStatus == RESET_HINT_NONE) {
            race->showCarResetTextTimer += frameSeconds();
            if (race->showCarResetTextTimer > STUCK_SECONDS) race->carResetTextShowedStatus = RESET_HINT_SHOWN;
        }
    } else if (race->carResetTextShowedStatus == RESET_HINT_SHOWN && car->velocity > STUCK_SPEED) {
        race->carResetTextShowedStatus = RESET_HINT_DONE;
    }
    if (race->carResetTextShowedStatus != RESET_HINT_SHOWN) return;
    // The profile answers the key of its active set (the pad's when a controller is chosen).
    const uint32_t code = race->profile ? race->profile->getControlKey(CONTROL_KEY_RESET) : NO_KEY_NAME_FROM;
    char hint[160];
    std::snprintf(hint, sizeof(hint), brevoldfields::localisedFormat("Press '%s' to reset your car!", "s"),
                  keyName(code));
    brevoldfields::setText(race->hudEnvironment, "infoText", hint);
}
