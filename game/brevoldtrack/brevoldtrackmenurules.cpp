/*
 * Decides whether a menu action may go ahead and carries out the ones that change the selection or
 * a number. runPageRules checks race starts and page changes, where false means the action is not
 * to continue as asked; runCommand steps cars, paints and values and leaves other commands to the
 * base class. Both work on the shared menu record. The profile and the unlock tables may be
 * absent: choices are then not stored, and cars and races within range count as unlocked.
 */
#include "game/brevoldtrack/brevoldtrackmenurules.h"

#include <cstdlib>
#include <cstring>

#include "game/brevoldtrack/brevoldtrackmenuscriptdata.h"
#include "game/brevoldtrack/brevoldtrackmenusequencer.h"
#include "game/brevoldtrack/brevoldtrackmenuunlocks.h"
#include "implementation/kernel/log.h"

namespace {

constexpr const char* REFUSED = "menutilt";

// "prev" and "next" step round the range; a number is taken as it is.
int32_t stepped(const std::string& argument, int32_t value, int32_t count)
{
    // With a count of 5, "prev" from 0 gives 4 and "next" from 4 gives 0. Text that is not a
    // number comes out of atoi as 0, and a number is not held to the range, so callers check the
    // result.
    if (argument == "prev") return value <= 0 ? count - 1 : value - 1;
    if (argument == "next") return (value + 1) % count;
    return std::atoi(argument.c_str());
}

// Finds a record member by its name in the description. Type and size are both checked before the
// cast, because the caller writes through the pointer; a float of the same size is turned away.
int32_t* recordInt(cBrevoldTrackMenuScriptNativeStruct* record, const char* name)
{
    const tMenuRecordMember* member = findMenuRecordMember(name);
    if (!record || !member || member->size != sizeof(int32_t) ||
        (std::strcmp(member->type, "int32") != 0 && std::strcmp(member->type, "uint32") != 0))
        return nullptr;
    return reinterpret_cast<int32_t*>(reinterpret_cast<char*>(record) + member->offset);
}

} // namespace

bool cBrevoldTrackMenuRules::isCurrentCarUnlocked()
{
    if (!record) return false;
    // The range is checked before the cast to uint8_t, which would turn 256 into car 0. It also
    // comes before the test for missing tables, so true means the index is valid.
    if (record->currCarID < 0 || record->currCarID >= int32_t(NUM_MENU_CARS)) return false;
    if (!unlockTables || !unlockState) return true;
    return unlockTables->isCarUnlocked(uint8_t(record->currCarID), *unlockState);
}

void cBrevoldTrackMenuRules::chooseRace()
{
    if (!record || !setRaceName || !unlockTables) return;
    const int32_t race = record->currRaceID;
    if (race < 0 || race >= int32_t(NUM_CAMPAIGN_RACES)) return;
    setRaceName(unlockTables->races[race].name.c_str(), raceNameContext);
}

bool cBrevoldTrackMenuRules::startRaceRules(tMenuAction&)
{
    if (!record) return false;
    const int32_t car = record->currCarID;
    // Paint indices count from 0, so with 2 paints unlocked 0 and 1 pass and 2 is refused. A car
    // out of range skips this test and is refused by the unlock check below.
    if (profile && car >= 0 && car < int32_t(NUM_MENU_CARS) &&
        record->currCarPaintID >= int32_t(profile->getNumUnlockedPaints(uint8_t(car)))) {
        scene.playSound(REFUSED);
        return false;
    }
    record->playerRole = 0;
    record->currCarUnlocked = isCurrentCarUnlocked() ? 1 : 0;
    if (!record->currCarUnlocked) {
        scene.playSound(REFUSED);
        return false;
    }
    // The car index is known to be in range here, since isCurrentCarUnlocked has returned true;
    // only the race still needs checking.
    if (profile && record->currRaceID >= 0 && record->currRaceID < int32_t(NUM_CAMPAIGN_RACES)) {
        profile->markRaceAndCarUsed(uint8_t(record->currRaceID), uint8_t(car));
        profile->setSelection(uint8_t(car), uint8_t(record->currCarPaintID));
    }
    return true;
}

bool cBrevoldTrackMenuRules::pageChangeRules(tMenuAction& action)
{
    tMenuPage* page = getActivePage();
    if (!record || !page) return true;
    const std::string& target = action.argument;
    if (target == "CarSelect") {
        record->carSelectFromFreePlay = page->name == "FreePlay" ? 1 : 0;
        record->carSelectFromLobbyScreen = page->name == "MultiplayerLobby" ? 1 : 0;
        record->currCarUnlocked = isCurrentCarUnlocked() ? 1 : 0;
        // False does not mean a refusal in this branch: the race is started from here, so the page
        // change is no longer wanted.
        if (record->gameType == 0 && record->selectedLevelID == 0) {
            // The first campaign map races the selected car at once.
            if (profile && record->currRaceID >= 0 && record->currRaceID < int32_t(NUM_CAMPAIGN_RACES) &&
                record->currCarID >= 0 && record->currCarID < int32_t(NUM_MENU_CARS)) {
                profile->markRaceAndCarUsed(uint8_t(record->currRaceID), uint8_t(record->currCarID));
                profile->setSelection(uint8_t(record->currCarID), uint8_t(record->currCarPaintID));
            }
            // The race name is set before the load sequence starts, so that the sequence finds the
            // chosen race.
            chooseRace();
            sequencer.runLoadSequence("startRaceSeq");
            scene.playSound("menu_racestart");
            return false;
        }
        if (record->gameType == 0) {
            // Without tables or state, or with a negative race, the race counts as open;
            // chooseRace then does its own check and sets no name for an index outside the
            // campaign.
            const bool open = !unlockTables || !unlockState || record->currRaceID < 0 ||
                              unlockTables->isRaceUnlocked(uint8_t(record->currRaceID), *unlockState);
            record->currRaceUnlocked = open ? 1 : 0;
            if (!open) {
                scene.playSound(REFUSED);
                sequencer.cancelLoadSequence();
                return false;
            }
            chooseRace();
        }
    } else if (target == "Campaign" && page->name == "CarSelect" && profile) {
        // Going back from the car page drops an unconfirmed choice and returns to the profile's
        // car. Type and model follow from its index: car 7 is type 1, model 2.
        record->currCarID = profile->getSelectedCar();
        record->currTypeID = record->currCarID / 5;
        record->currModelID = record->currCarID % 5;
    }
    return true;
}

bool cBrevoldTrackMenuRules::runPageRules(tMenuAction& action, uint32_t)
{
    if (action.command == MENU_ACTION_NEXT_LOAD_SEQUENCE && action.argument == "startRaceSeq")
        return startRaceRules(action);
    if (action.command == MENU_ACTION_NEXT_PAGE) return pageChangeRules(action);
    return true;
}

// Car, type and model changes fall through to the common end, which refreshes the unlock flag and
// resets the paint. A paint change returns early, or it would undo itself.
void cBrevoldTrackMenuRules::stepCar(const tMenuAction& action)
{
    if (!record) return;
    switch (action.command) {
    case MENU_ACTION_CHANGE_CAR: record->currCarID = stepped(action.argument, record->currCarID, 15); break;
    case MENU_ACTION_CHANGE_TYPE:
        record->currTypeID = stepped(action.argument, record->currTypeID, 3);
        // A new type starts at its first model, so that type, model and car index agree.
        record->currModelID = 0;
        record->currCarID = carOfGrid(record->currTypeID, 0);
        break;
    case MENU_ACTION_CHANGE_MODEL:
        record->currModelID = stepped(action.argument, record->currModelID, 5);
        record->currCarID = carOfGrid(record->currTypeID, record->currModelID);
        break;
    case MENU_ACTION_CHANGE_PAINT: {
        const int32_t paint = stepped(action.argument, record->currCarPaintID, 5);
        // A paint number outside 0 to 4 is dropped and the current paint stays.
        if (paint >= 0 && paint < 5) record->currCarPaintID = paint;
        return;
    }
    default: return;
    }
    // A number from the description outside the grid leaves no car chosen.
    if (record->currCarID < 0 || record->currCarID >= int32_t(NUM_MENU_CARS)) record->currCarID = 0;
    record->currCarUnlocked = isCurrentCarUnlocked() ? 1 : 0;
    record->currCarPaintID = 0;
}

// Steps a number of the record that the action names. The limit is an upper bound when increasing
// and a lower bound when decreasing.
bool cBrevoldTrackMenuRules::stepValue(const tMenuAction& action)
{
    static const char* method = "cBrevoldTrackMenuScript::handleKeyEvent";
    int32_t* value = recordInt(record, action.argument.c_str());
    if (!value) {
        KLOG_WRN(MODULE_GAME, method, "ASSERT numPtr != NULL (<%s> is no number of the menu record)",
                 action.argument.c_str());
        return false;
    }
    const bool up = action.command == MENU_ACTION_INCREASE;
    const int32_t a = action.amount, l = action.limit;
    const bool turnOver = action.hasTurnOver != 0;
    if (action.argument == "lobbyAiNumber") {
        // Humans and AI cars share 5 places, so the action's own limit is not used. With 3 humans
        // the most is 2: a step up from 2 turns over to 0, or stays at 2 without turn-over.
        const int32_t most = 5 - record->lobbyHumanNumber;
        if (up)
            *value = *value + a <= most ? *value + a : turnOver ? 0 : *value;
        else
            *value = *value - a >= 0 ? *value - a : turnOver ? most : *value;
    } else if (up) {
        // A step that would pass the limit is not cut to fit. From 8 by 5 with limit 10 the value
        // becomes the turn-over value, or stays 8.
        if (*value + a <= l)
            *value += a;
        else if (turnOver)
            *value = action.turnOverValue;
    } else {
        if (*value - a >= l)
            *value -= a;
        else if (turnOver)
            *value = action.turnOverValue;
    }
    // Runs after the step, on the new race type. Type 1 takes its laps from the number of AI
    // players, which can leave 0 behind, so the other types raise 0 laps to 1.
    if (action.argument == "freePlayRaceType") {
        if (*value == 1)
            record->freePlayLaps = record->freePlayAiPlayers;
        else if (record->freePlayLaps == 0)
            record->freePlayLaps = 1;
    }
    if (action.argument.compare(0, 5, "audio") == 0 && profile) {
        // Clamping comes before the narrowing to uint8_t, where 300 would otherwise end up as 44.
        auto clampVolume = [](int32_t v) { return uint8_t(v < 0 ? 0 : v > 100 ? 100 : v); };
        profile->setVolumes(clampVolume(record->audioSoundVol), clampVolume(record->audioMusicVol));
    }
    return true;
}

void cBrevoldTrackMenuRules::runCommand(tMenuAction& action)
{
    switch (action.command) {
    case MENU_ACTION_CHANGE_CAR:
    case MENU_ACTION_CHANGE_TYPE:
    case MENU_ACTION_CHANGE_MODEL:
    case MENU_ACTION_CHANGE_PAINT: stepCar(action); break;
    case MENU_ACTION_INCREASE:
    case MENU_ACTION_DECREASE: stepValue(action); break;
    default: cBrevoldTrackMenuPages::runCommand(action); break;
    }
}
