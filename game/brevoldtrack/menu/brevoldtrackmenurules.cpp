/*
 * Decides whether a menu action may go ahead and keeps the menu record in step with what is
 * chosen: car, paint, map, race and lobby values. runPageRules gives the verdict on an action, and
 * runCommand carries out the commands that change a value, leaving the rest to the base class. A
 * map change that runs to its end finishes in changeRace, which settles the race, its lock flag
 * and its marker. Both depend on raceInfoBoxAnimTimer: a change asked for as the race box closes
 * is stored, and replayDeferredSelection runs it once the timer stands at 1.
 */
#include "game/brevoldtrack/menu/brevoldtrackmenurules.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/brevoldtrack/lan/brevoldtracklobby.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuraceboxes.h"
#include "game/brevoldtrack/race/brevoldtrackracetype.h"
#include "game/brevoldtrack/records/brevoldtrackmenuscriptdata.h"
#include "game/brevoldtrack/menu/brevoldtrackmenusequencer.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuunlocks.h"
#include "base/config/lockit.h"
#include "base/config/options.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"

namespace {

// Sound for a locked car, paint or race; a locked map has a sound of its own in changeMap.
constexpr const char* REFUSED = "menutilt";

// "prev" and "next" step round the range; a number is taken as it is.
int32_t stepped(const std::string& argument, int32_t value, int32_t count)
{
    // With a count of 5, "prev" from 0 gives 4 and "next" from 4 gives 0. A number is not held to
    // the count here: stepCar tests the car or paint that comes of it.
    if (argument == "prev") return value <= 0 ? count - 1 : value - 1;
    if (argument == "next") return (value + 1) % count;
    return std::atoi(argument.c_str());
}

// The fixed camera above each campaign map.
const char* const MAP_CAMERA_NAMES[NUM_CAMPAIGN_MAPS] = {"mapcam.002", "mapcam.010", "mapcam.009", "mapcam.008",
                                                         "mapcam.005", "mapcam.006", "mapcam.007", "mapcam.003"};

// The objects that mark each race slot on the campaign world, by map and slot.
const char* const RACE_MARKER_NAMES[NUM_CAMPAIGN_MAPS][NUM_CAMPAIGN_SLOTS] = {
    {"l02p01", "l02p01", "l02p01", "l02p01", "l02p01"}, {"l10p01", "l10p02", "l10p03", "l10p02", "l10p03"},
    {"l09p02", "l09p01", "l09p02", "l09p03", "l09p03"}, {"l08p01", "l08p02", "l08p03", "l08p01", "l08p03"},
    {"l05p01", "l05p02", "l05p03", "l05p01", "l05p02"}, {"l06p01", "l06p02", "l06p02", "l06p02", "l06p01"},
    {"l07p01", "l07p02", "l07p03", "l07p02", "l07p03"}, {"l03p01", "l03p02", "l03p03", "l03p01", "l03p03"}};
// Indexed by map like the camera and marker tables, so the three must keep the same order: map 1
// is mapcam.010, the l10 markers and levelshot_10.
const char* const MAP_SHOT_NAMES[NUM_CAMPAIGN_MAPS] = {"levelshot_02", "levelshot_10", "levelshot_09",
                                                       "levelshot_08", "levelshot_05", "levelshot_06",
                                                       "levelshot_07", "levelshot_03"};

// The map a map number picks.
const int32_t MAP_NUMBER_ORDER[NUM_CAMPAIGN_MAPS] = {0, 7, 4, 5, 6, 3, 2, 1};

// Falls back to the key itself, so a caller can print the result without a null test even when
// there is no localisation service or no text.
const char* localisedText(const char* key)
{
    auto* locKit = kernelService<cLocKit>(ClassID::LOC_KIT);
    const char* text = locKit ? locKit->getLocText(key) : nullptr;
    return text ? text : key;
}

// Finds a record field by the name a menu action carries. Only four-byte int32 and uint32 members
// pass, so a float, a flag or a string is never overwritten as a number; anything else gives null.
int32_t* recordInt(cBrevoldTrackMenuScriptNativeStruct* record, const char* name)
{
    const tMenuRecordMember* member = findMenuRecordMember(name);
    if (!record || !member || member->size != sizeof(int32_t) ||
        (std::strcmp(member->type, "int32") != 0 && std::strcmp(member->type, "uint32") != 0))
        return nullptr;
    // The offset counts bytes from the start of the record, hence the step through char*.
    return reinterpret_cast<int32_t*>(reinterpret_cast<char*>(record) + member->offset);
}

} // namespace

// A missing record or a car id off the grid counts as locked, but without unlock data every car on
// the grid counts as open. Callers rely on the range test before they narrow the id to a byte.
bool cBrevoldTrackMenuRules::isCurrentCarUnlocked()
{
    if (!record) return false;
    if (record->currCarID < 0 || record->currCarID >= int32_t(NUM_MENU_CARS)) return false;
    if (!unlockTables || !unlockState) return true;
    return unlockTables->isCarUnlocked(uint8_t(record->currCarID), *unlockState);
}

// Passes the selected race's name to the setRaceName callback. The index is tested before it
// reaches the race table; with no valid race the callback is not called and the earlier name
// stands.
void cBrevoldTrackMenuRules::chooseRace()
{
    if (!record || !setRaceName || !unlockTables) return;
    const int32_t race = record->currRaceID;
    if (race < 0 || race >= int32_t(NUM_CAMPAIGN_RACES)) return;
    setRaceName(unlockTables->races[race].name.c_str(), raceNameContext);
}

// Answers true when the race's own load sequence may run. False means that the start was refused,
// that the menu went back to the lobby, or that a tutorial sequence runs instead.
bool cBrevoldTrackMenuRules::startRaceRules(tMenuAction& action)
{
    if (!record) return false;
    const int32_t car = record->currCarID;
    // Paint ids start at 0, so the number of unlocked paints is the first locked id: with 3
    // unlocked, paint 3 is refused and paint 2 passes.
    if (profile && car >= 0 && car < int32_t(NUM_MENU_CARS) &&
        record->currCarPaintID >= int32_t(profile->getNumUnlockedPaints(uint8_t(car)))) {
        scene.playSound(REFUSED);
        return false;
    }
    if (returnToLobbyFromCarPage(action)) return false;
    record->playerRole = 0;
    record->currCarUnlocked = isCurrentCarUnlocked() ? 1 : 0;
    if (!record->currCarUnlocked) {
        scene.playSound(REFUSED);
        return false;
    }
    // Reached only with an unlocked car, so a refused start leaves no trace in the profile. The
    // car id needs no second range test, because isCurrentCarUnlocked is false for an id off the
    // grid.
    if (profile && record->currRaceID >= 0 && record->currRaceID < int32_t(NUM_CAMPAIGN_RACES)) {
        profile->markRaceAndCarUsed(uint8_t(record->currRaceID), uint8_t(car));
        profile->setSelection(uint8_t(car), uint8_t(record->currCarPaintID));
    }
    return !runFirstRaceTutorial(action);
}

// Starts the tutorial for the current race's type the first time the profile meets that type in
// the campaign, and answers true if it did. The record must not be null; startRaceRules has tested
// it. A race type outside the table has no tutorial.
bool cBrevoldTrackMenuRules::runFirstRaceTutorial(const tMenuAction& action)
{
    const int32_t race = record->currRaceID;
    if (record->gameType != GAME_TYPE_CAMPAIGN || !profile || !record->raceTypes || race < 0 ||
        race >= record->nRaceProperty)
        return false;
    static const struct {
        int32_t type;
        const char* sequence;
    } TUTORIALS[] = {{RACE_TYPE_SUDDEN_DEATH, "tutorSeq_SuddenDeath"},
                     {RACE_TYPE_RUN_OUT, "tutorSeq_RunOut"},
                     {RACE_TYPE_KNOCKOUT, "tutorSeq_Knockout"},
                     {RACE_TYPE_RACE, "tutorSeq_IntroRun"}};
    const int32_t type = record->raceTypes[race];
    for (const auto& tutorial : TUTORIALS) {
        if (tutorial.type != type || profile->isRaceTypeTutorialShown(uint8_t(type))) continue;
        // A description without the tutorial goes straight to the race.
        if (!sequencer.runLoadSequence(tutorial.sequence)) return false;
        // Marked only once the sequence has started, so a tutorial that could not run is tried
        // again at the next race of its type.
        profile->setRaceTypeTutorialShown(uint8_t(type));
        // startRaceRules answers false after this, so the action's own sound is played here.
        if (!action.sound.empty()) scene.playSound(action.sound.c_str());
        return true;
    }
    return false;
}

// Answers whether the page change may go ahead. False also covers the cases where something else
// takes its place, such as the return to the lobby or a race that starts at once. The early exits
// come before the later record changes, so their order matters.
bool cBrevoldTrackMenuRules::pageChangeRules(tMenuAction& action)
{
    tMenuPage* page = getActivePage();
    if (!record || !page) return true;
    const std::string& target = action.argument;
    if (target != "CarSelect" && returnToLobbyFromCarPage(action)) return false;
    // A change that fades the map makes no page sound here, and it can still be refused because of
    // a locked paint. Of the other changes only Profile to Options with no previous page, as at a
    // first profile, stays silent.
    if (isMapFadeChange(page->name.c_str(), target.c_str())) {
        if (!mapFade(*page, target)) return false;
    } else if (getPreviousPage() || page->name != "Profile" || target != "Options") {
        scene.playSound("fomenusuhog");
    }
    if (target == "CarSelect") {
        // The car page is reached from several pages, so its origin is kept in the record; mapFade
        // reads the lobby flag later to decide what to do with a locked paint.
        record->carSelectFromFreePlay = page->name == "FreePlay" ? 1 : 0;
        record->carSelectFromLobbyScreen = page->name == "MultiplayerLobby" ? 1 : 0;
        record->currCarUnlocked = isCurrentCarUnlocked() ? 1 : 0;
        if (record->gameType == GAME_TYPE_CAMPAIGN && record->selectedLevelID == 0) {
            // The first campaign map races the selected car at once.
            if (profile && record->currRaceID >= 0 && record->currRaceID < int32_t(NUM_CAMPAIGN_RACES) &&
                record->currCarID >= 0 && record->currCarID < int32_t(NUM_MENU_CARS)) {
                profile->markRaceAndCarUsed(uint8_t(record->currRaceID), uint8_t(record->currCarID));
                profile->setSelection(uint8_t(record->currCarID), uint8_t(record->currCarPaintID));
            }
            // The name has to be handed over before the sequence starts. The false answer below
            // then keeps the car page from opening over the race start.
            chooseRace();
            sequencer.runLoadSequence("startRaceSeq");
            scene.playSound("menu_racestart");
            return false;
        }
        // A campaign or free-play race runs on the chosen track.
        if (record->gameType == GAME_TYPE_CAMPAIGN || record->gameType == GAME_TYPE_FREE_PLAY) {
            // Missing unlock data or a negative race id counts as open, so only a race known to be
            // locked is refused.
            const bool open = !unlockTables || !unlockState || record->currRaceID < 0 ||
                              unlockTables->isRaceUnlocked(uint8_t(record->currRaceID), *unlockState);
            record->currRaceUnlocked = open ? 1 : 0;
            if (!open) {
                scene.playSound(REFUSED);
                // Leaving Campaign or FreePlay has already started the fade sequence in mapFade;
                // it must be cancelled, or the fade would run although the page stays.
                sequencer.cancelLoadSequence();
                return false;
            }
            chooseRace();
        }
    } else if (target == "Campaign" && page->name == "CarSelect" && profile) {
        // Going back to the map drops a car that was only looked at and takes the profile's car
        // again. Type and model follow from five models to a type: car 7 is type 1, model 2.
        record->currCarID = profile->getSelectedCar();
        record->currTypeID = record->currCarID / 5;
        record->currModelID = record->currCarID % 5;
    }
    if (page->name == "Achivements") scene.hideAchievementIcons();
    return true;
}

// Prepares the record and starts the fade between a map page and another. It needs a record, which
// pageChangeRules has tested, and answers false only when a locked paint keeps the player on the
// page.
bool cBrevoldTrackMenuRules::mapFade(const tMenuPage& page, const std::string& target)
{
    const int32_t car = record->currCarID;
    if (profile && car >= 0 && car < int32_t(NUM_MENU_CARS)) {
        const int32_t paints = profile->getNumUnlockedPaints(uint8_t(car));
        if (record->currCarPaintID >= paints) {
            // The lobby keeps a paint it cannot show; elsewhere the last open paint is taken.
            if ((page.name == "CarSelect" || target == "Campaign") && record->carSelectFromLobbyScreen) return false;
            KLOG(trigger, MODULE_GAME, "cBrevoldTrackMenuScript::setActivePage",
                 "Paint %d not won: the car takes paint %d", int(record->currCarPaintID),
                 int(paints > 0 ? paints - 1 : 0));
            // With 2 paints unlocked, paint 4 becomes paint 1; with none unlocked it becomes 0
            // rather than -1.
            record->currCarPaintID = paints > 0 ? paints - 1 : 0;
            scene.applyPaint();
        }
    }
    // The map then shows its first race still to win.
    record->lastRaceWon = 1;
    sequencer.runLoadSequence("mapFadeSeq");
    // Tells handleKeyEvent that the key it is handling led to a fade.
    mapFadeStarted = true;
    const bool mapPage = target == "Campaign" || target == "MultiplayerLobby" || target == "FreePlay" ||
                         target == "MultiplayerCreateGame";
    // The setting is written at each fade: on for the four pages named above, off for any other
    // target, CarSelect among them.
    if (auto* options = kernelService<cOptions>(ClassID::OPTIONS)) options->setActivateDepthOfFieldSetting(mapPage ? 1 : 0);
    return true;
}

// Lets the base class handle the key and then, if that started a map fade, calls stepMenu twice at
// once. mapFade reports back through mapFadeStarted, which is cleared beforehand so that a fade
// begun outside a key press is not taken for this one.
void cBrevoldTrackMenuRules::handleKeyEvent(int32_t code, float value, bool fromMouse)
{
    mapFadeStarted = false;
    cBrevoldTrackMenuPages::handleKeyEvent(code, value, fromMouse);
    if (!mapFadeStarted) return;
    mapFadeStarted = false;
    if (!stepMenu) return;
    stepMenu(stepMenuContext);
    stepMenu(stepMenuContext);
}

// The start of a race is judged first and skips the campaign page's rules. Of the other actions
// only page changes, and point changes on the Campaign page, can be refused.
bool cBrevoldTrackMenuRules::runPageRules(tMenuAction& action, uint32_t)
{
    if (action.command == MENU_ACTION_NEXT_LOAD_SEQUENCE && action.argument == "startRaceSeq")
        return startRaceRules(action);
    tMenuPage* page = getActivePage();
    const bool campaign = page && page->name == "Campaign" && record;
    if (campaign && record->isRaceInfoBoxVisible) {
        // Any action on the open race info turns the box back.
        record->isRaceInfoBoxShowing = 0;
        // Zero marks the start of closing: changeRace and changeMap store what is asked from now
        // on. The action itself goes on to the tests below, where a point change is refused
        // because the timer is under 0.5, while a page change is still judged by its own rules.
        record->raceInfoBoxAnimTimer = 0.0f;
        scene.playSound("menu_atfordul");
        setActivePagePoint("mapSelect");
    }
    if (action.command == MENU_ACTION_NEXT_PAGE) return pageChangeRules(action);
    if (campaign && action.command == MENU_ACTION_NEXT_POINT) return campaignPointRules(action);
    return true;
}

// Turns the selected box to its race info or back again, as the action's target point asks. Other
// points pass with the box left as it is.
bool cBrevoldTrackMenuRules::campaignPointRules(const tMenuAction& action)
{
    // The box is still turning.
    if (record->raceInfoBoxAnimTimer < 0.5f) return false;
    if (action.argument == "raceInfo") {
        if (!record->currRaceUnlocked) {
            scene.playSound(REFUSED);
            return false;
        }
        record->isRaceInfoBoxShowing = 1;
        // Opening starts just above zero because changeRace reads exactly zero as closing. With
        // 0.0001 a race change asked for during the turn is dropped; with 0 it would be stored and
        // replayed.
        record->raceInfoBoxAnimTimer = 0.0001f;
    } else if (action.argument == "mapSelect") {
        record->isRaceInfoBoxShowing = 0;
        record->raceInfoBoxAnimTimer = 0.0f;
    }
    return true;
}

void cBrevoldTrackMenuRules::onPageShown(tMenuPage& page)
{
    cBrevoldTrackMenuPages::onPageShown(page);
    if (!record) return;
    // The race pages show the map they stand on: the camera comes to it.
    if (page.name == "FreePlay" || page.name == "MultiplayerCreateGame") {
        // The empty command neither steps nor picks a map; it sets up the camera, markers, name
        // and race again for the one already selected.
        changeMap("");
        return;
    }
    if (page.name != "Campaign" || !raceBoxes) return;
    // Back from the car page the race stays; from anywhere else the map shows the next race to drive.
    const tMenuPage* from = getPreviousPage();
    if (!from || from->name != "CarSelect") raceBoxes->findNextCampaignRace();
    // Comes after the choice of the next race, since changeMap works from the selection it finds
    // in the record.
    changeMap("");
}

// Applies a car, type, model or paint change. A new type starts at its first model, and type and
// model together give the car id. The grid is three types of five models, hence the counts 15, 3
// and 5.
void cBrevoldTrackMenuRules::stepCar(const tMenuAction& action)
{
    if (!record) return;
    switch (action.command) {
    case MENU_ACTION_CHANGE_CAR: record->currCarID = stepped(action.argument, record->currCarID, 15); break;
    case MENU_ACTION_CHANGE_TYPE:
        record->currTypeID = stepped(action.argument, record->currTypeID, 3);
        record->currModelID = 0;
        record->currCarID = carOfGrid(record->currTypeID, 0);
        break;
    case MENU_ACTION_CHANGE_MODEL:
        record->currModelID = stepped(action.argument, record->currModelID, 5);
        record->currCarID = carOfGrid(record->currTypeID, record->currModelID);
        break;
    case MENU_ACTION_CHANGE_PAINT: {
        const int32_t paint = stepped(action.argument, record->currCarPaintID, 5);
        // A locked paint may be chosen here so that it can be looked at; startRaceRules and
        // mapFade deal with it later. A number outside 0 to 4 leaves the paint alone, and the
        // return keeps the reset below for car changes.
        if (paint >= 0 && paint < 5) record->currCarPaintID = paint;
        return;
    }
    default: return;
    }
    // A number from the description outside the grid leaves no car chosen.
    if (record->currCarID < 0 || record->currCarID >= int32_t(NUM_MENU_CARS)) record->currCarID = 0;
    // Each change of car renews the lock flag and goes back to paint 0, since the old paint id may
    // be locked on the new car.
    record->currCarUnlocked = isCurrentCarUnlocked() ? 1 : 0;
    record->currCarPaintID = 0;
}

// Steps the record number that the action names, then brings the values that hang on it into line:
// the lobby's AI count, the laps of a knockout, the saved volumes. Answers false, changing
// nothing, when the name is not a whole-number member of the record.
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
    // The limit is the highest value for an increase and the lowest for a decrease, so one field
    // serves both directions.
    const int32_t a = action.amount, l = action.limit;
    const bool turnOver = action.hasTurnOver != 0;
    if (action.argument == "lobbyAiNumber") {
        // The action's limit is ignored here, as humans and AI cars share five places. With 2
        // humans the most is 3: one up from 3 turns over to 0 or stays at 3, and one down from 0
        // turns over to 3 or stays at 0.
        const int32_t most = 5 - record->lobbyHumanNumber;
        if (up)
            *value = *value + a <= most ? *value + a : turnOver ? 0 : *value;
        else
            *value = *value - a >= 0 ? *value - a : turnOver ? most : *value;
    } else if (action.argument == "lobbyRaceType") {
        *value = steppedLobbyRaceType(*value, up, a, l, turnOver, action.turnOverValue);
    } else if (up) {
        // A step that would pass the limit is not cut short: 9 plus 2 with a limit of 10 stays at
        // 9, or takes the turn-over value if there is one.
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
    KLOG(trigger, MODULE_GAME, method, "Value <%s> = %d", action.argument.c_str(), int(*value));
    // Sent after the step, so the callback finds the new number in the record.
    if (action.argument == "lobbyAiNumber" && lobbyCommand) lobbyCommand(action, lobbyCommandContext);
    if (action.argument == "lobbyRaceType") {
        // A knockout drops one car a lap: the laps follow the players and cannot be chosen.
        const bool knockout = *value == 1;
        // Five players give four laps. On leaving the knockout only a lap count of 0 is raised to
        // 1; any other count is kept.
        if (knockout)
            record->lobbyLapNumber = record->nLobbyPlayer - 1;
        else if (record->lobbyLapNumber == 0)
            record->lobbyLapNumber = 1;
        tMenuPage* lobby = description.findPage("MultiplayerLobby");
        if (tMenuLabel* laps = lobby ? lobby->findLabel("lobby_04b") : nullptr) {
            // Navigation skips the lap label while the race type fixes the laps. The refresh is
            // needed in both cases, because the lap number may have changed too.
            laps->skipOnNavigation = knockout ? 1 : 0;
            laps->needsRefresh = 1;
        }
    }
    if (action.argument == "freePlayRaceType") {
        // The same rule for free play, taken from the number of AI players: 4 of them give 4 laps.
        if (*value == 1)
            record->freePlayLaps = record->freePlayAiPlayers;
        else if (record->freePlayLaps == 0)
            record->freePlayLaps = 1;
    }
    if (action.argument.compare(0, 5, "audio") == 0 && profile) {
        // Clamped before the cast to a byte, which would otherwise turn 300 into 44. Both volumes
        // are stored together, whichever of them was stepped.
        auto clampVolume = [](int32_t v) { return uint8_t(v < 0 ? 0 : v > 100 ? 100 : v); };
        profile->setVolumes(clampVolume(record->audioSoundVol), clampVolume(record->audioMusicVol));
    }
    return true;
}

// Carries out the commands this class knows. Lobby commands go to the lobbyCommand callback and do
// nothing when none is set; everything else goes to the base class.
void cBrevoldTrackMenuRules::runCommand(tMenuAction& action)
{
    switch (action.command) {
    case MENU_ACTION_CHANGE_CAR:
    case MENU_ACTION_CHANGE_TYPE:
    case MENU_ACTION_CHANGE_MODEL:
    case MENU_ACTION_CHANGE_PAINT: stepCar(action); break;
    case MENU_ACTION_INCREASE:
    case MENU_ACTION_DECREASE: stepValue(action); break;
    case MENU_ACTION_CHANGE_MAP: changeMap(action.argument.c_str()); break;
    case MENU_ACTION_CHANGE_RACE: changeRace(action.argument.c_str()); break;
    case MENU_ACTION_SET_READY_FLAG:
    case MENU_ACTION_KICK:
    case MENU_ACTION_ENTER_CHAT_MESSAGE:
    case MENU_ACTION_CANCEL_CHAT_MESSAGE:
    case MENU_ACTION_SEND_CHAT_MESSAGE:
        if (lobbyCommand) lobbyCommand(action, lobbyCommandContext);
        break;
    default: cBrevoldTrackMenuPages::runCommand(action); break;
    }
}

// Wraps a command in an action so that code outside the page description can use the same callback
// as the menu. A null argument leaves hasArgument false, which keeps it apart from an empty
// string.
void cBrevoldTrackMenuRules::sendLobbyCommand(int32_t command, const char* argument)
{
    tMenuAction action;
    action.command = command;
    action.hasArgument = argument != nullptr;
    if (argument) action.argument = argument;
    if (lobbyCommand) lobbyCommand(action, lobbyCommandContext);
}

// Selects a campaign map and brings the camera, markers, map name and race after it. "prev" and
// "next" look for the nearest open map, a string of digits picks one through MAP_NUMBER_ORDER, and
// any other text, the empty one included, keeps the map and sets it up again.
void cBrevoldTrackMenuRules::changeMap(const char* command)
{
    static const char* method = "cBrevoldTrackMenuScript::changeMap";
    if (!record || !command) return;
    // While the race box turns the change waits; the menu step replays it when the box is at rest.
    if (record->raceInfoBoxAnimTimer < 1.0f) {
        deferredMap = command;
        // The record holds only a pointer into deferredMap, so that string must stay unchanged
        // while the pointer is set. A pointer that is not null marks a waiting change.
        record->mapAfterRaceSelectAnim = deferredMap.c_str();
        return;
    }
    int32_t map = record->selectedLevelID;
    if (map < 0 || map >= int32_t(NUM_CAMPAIGN_MAPS)) map = 0;
    const std::string text = command;
    // A map is as open as the race in its first slot; without unlock data every map is open.
    auto open = [&](int32_t candidate) {
        const int32_t race = campaignSlotRace(uint32_t(candidate), 0);
        return !unlockTables || !unlockState || unlockTables->isRaceUnlocked(uint8_t(race), *unlockState);
    };
    if (text == "prev" || text == "next") {
        // Every map is tried once; with none open the map stays.
        int32_t candidate = map;
        bool found = false;
        for (uint32_t tries = 0; tries < NUM_CAMPAIGN_MAPS && !found; ++tries) {
            // Adding the count before taking one away keeps the remainder from going negative:
            // from map 0, "prev" gives 7. The eighth try comes back to the starting map.
            candidate = text == "prev" ? (candidate + int32_t(NUM_CAMPAIGN_MAPS) - 1) % int32_t(NUM_CAMPAIGN_MAPS)
                                       : (candidate + 1) % int32_t(NUM_CAMPAIGN_MAPS);
            found = open(candidate);
        }
        if (!found) {
            KLOG_WRN(MODULE_GAME, method, "No campaign map is open; the map stays");
        } else {
            map = candidate;
            record->selectedRaceID = 0;
        }
    } else if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) {
        const int32_t n = std::atoi(text.c_str());
        if (n < 0 || n >= int32_t(NUM_CAMPAIGN_MAPS)) {
            KLOG_WRN(MODULE_GAME, method, "Map number <%s> is out of range", command);
            return;
        }
        // The number is not the map index: number 1 picks map 7 and number 7 picks map 1.
        const int32_t candidate = MAP_NUMBER_ORDER[n];
        if (!open(candidate)) {
            scene.playSound("menu_closedmap");
            return;
        }
        map = candidate;
        record->selectedRaceID = 0;
    }
    // Read before the new map is stored, as the camera path, the log and the sound need both.
    const int32_t oldMap = record->selectedLevelID >= 0 && record->selectedLevelID < int32_t(NUM_CAMPAIGN_MAPS)
                               ? record->selectedLevelID
                               : 0;
    record->selectedLevelID = map;
    if (map != oldMap) KLOG(trigger, MODULE_GAME, method, "Campaign map %d", int(map));
    const bool campaign = getActivePage() && getActivePage()->name == "Campaign";
    const tMenuPage* previous = getPreviousPage();
    // Coming back to the lobby from MessageBox2 leaves the car and the camera as they are.
    const bool lobbyBack = getActivePage() && getActivePage()->name == "MultiplayerLobby" && previous &&
                           previous->name == "MessageBox2";
    if (!lobbyBack) {
        // The map, not the car, is shown while the camera travels.
        scene.setMenuCarVisible(false);
        // The camera rises from the old map, crosses above it to the new one and comes down.
        char names[3][32];
        const char* prefix = campaign ? "c_" : "";
        std::snprintf(names[0], sizeof(names[0]), "%s%s_hi", prefix, MAP_CAMERA_NAMES[oldMap]);
        std::snprintf(names[1], sizeof(names[1]), "%s%s_hi", prefix, MAP_CAMERA_NAMES[map]);
        std::snprintf(names[2], sizeof(names[2]), "%s%s", prefix, MAP_CAMERA_NAMES[map]);
        // On the Campaign page, going from map 0 to map 1 queues c_mapcam.002_hi, c_mapcam.010_hi
        // and c_mapcam.010; other pages use the same names without "c_".
        const char* const queue[3] = {names[0], names[1], names[2]};
        scene.queueCameras(queue, 3);
        invalidatePointAreas();
    }
    // Runs after the map is settled, so it overrides the slot chosen before. If no race is both
    // open and still to win, or the unlock data is missing, the first slot is taken.
    if (campaign && record->lastRaceWon) {
        // After a win the map shows its first open race still to win.
        record->selectedRaceID = 0;
        for (uint32_t slot = 0; slot < NUM_CAMPAIGN_SLOTS; ++slot) {
            const int32_t race = campaignSlotRace(uint32_t(map), slot);
            if (unlockTables && unlockState && !unlockState->isRaceCompleted(uint8_t(race)) &&
                unlockTables->isRaceUnlocked(uint8_t(race), *unlockState)) {
                record->selectedRaceID = int32_t(slot);
                break;
            }
        }
    }
    // Clears the markers of every map, not just the old one, and leaves it to changeRace at the
    // end to show the one selected.
    for (uint32_t m = 0; m < NUM_CAMPAIGN_MAPS; ++m) {
        scene.setObjectVisible(MAP_SHOT_NAMES[m], false);
        for (uint32_t slot = 0; slot < NUM_CAMPAIGN_SLOTS; ++slot) scene.setObjectVisible(RACE_MARKER_NAMES[m][slot], false);
    }
    markerBlinkTimer = 0.0f;
    if (map != oldMap && !getFadingPage()) scene.playSound("terkepsuhog");
    record->currRaceID = campaignSlotRace(uint32_t(map), uint32_t(record->selectedRaceID));
    // A negative race means that the slot holds none on this map; the selection then falls back to
    // the first slot, in the record as well.
    if (record->currRaceID < 0) record->currRaceID = campaignSlotRace(uint32_t(map), record->selectedRaceID = 0);
    char key[32];
    // The key uses the map index, so map 3 asks for "LevelName_03".
    std::snprintf(key, sizeof(key), "LevelName_%02d", int(map));
    std::snprintf(record->currMapName, sizeof(record->currMapName), "%s", localisedText(key));
    KLOG_MSG(MODULE_GAME, method, "Select map: %s", record->currMapName);
    if (campaign && raceBoxes) raceBoxes->refreshCampaignMap();
    // The empty command keeps the slot set above and renews its marker, lock flag and texts. It is
    // not deferred, because the timer has been found to be at least 1.
    changeRace("");
}

// Runs the changes stored while the race box was turning, the race first and then the map. The
// timer is compared with exactly 1, so whatever advances it must stop on that value.
void cBrevoldTrackMenuRules::replayDeferredSelection()
{
    if (!record || record->raceInfoBoxAnimTimer != 1.0f) return;
    if (record->raceAfterRaceSelectAnim) {
        // The change may store a new command: replay a copy.
        const std::string race = deferredRace;
        // Cleared before the replay, so that a change stored again meanwhile is not lost. If the
        // replay opens the race info, for instance, the map change below finds the timer under 1
        // and waits once more.
        record->raceAfterRaceSelectAnim = nullptr;
        changeRace(race.c_str());
        if (getActivePage()) setActivePagePoint("mapSelect");
    }
    if (record->mapAfterRaceSelectAnim) {
        const std::string map = deferredMap;
        record->mapAfterRaceSelectAnim = nullptr;
        changeMap(map.c_str());
    }
}

// Null for a map or slot off the table, which the marker methods take as nothing to draw.
const char* cBrevoldTrackMenuRules::raceMarkerName(int32_t map, int32_t slot)
{
    if (map < 0 || map >= int32_t(NUM_CAMPAIGN_MAPS) || slot < 0 || slot >= int32_t(NUM_CAMPAIGN_SLOTS)) return nullptr;
    return RACE_MARKER_NAMES[map][slot];
}

// Both arrays must hold four floats. The first colour is the marker at rest, the second the far
// end of its blink.
void cBrevoldTrackMenuRules::setMarkerColours(const float marker[4], const float blink[4])
{
    std::memcpy(markerColour, marker, sizeof(markerColour));
    std::memcpy(markerBlinkColour, blink, sizeof(markerBlinkColour));
}

// Works on the slot now in the record, so a selection change has to hide the old marker before it
// writes the new slot and show the marker afterwards. The colour is set again on showing because
// the blink may have left it halfway.
void cBrevoldTrackMenuRules::showSlotMarker(bool shown)
{
    const char* marker = record ? raceMarkerName(record->selectedLevelID, record->selectedRaceID) : nullptr;
    if (!marker) return;
    if (shown) scene.setObjectColour(marker, markerColour);
    scene.setObjectVisible(marker, shown);
}

void cBrevoldTrackMenuRules::stepMarkerBlink(float frameTime)
{
    const char* marker = record ? raceMarkerName(record->selectedLevelID, record->selectedRaceID) : nullptr;
    if (!marker) return;
    markerBlinkTimer += frameTime;
    if (markerBlinkTimer > 2.0f) markerBlinkTimer = 0.0f;
    // Rises from 0 to 1 in the first second and falls back in the next: 0.5 and 1.5 both give an
    // even mix. The reset above keeps a long frame from taking the weight below zero.
    const float n = markerBlinkTimer <= 1.0f ? markerBlinkTimer : 2.0f - markerBlinkTimer;
    float colour[4];
    for (int i = 0; i < 3; ++i) colour[i] = (1.0f - n) * markerColour[i] + n * markerBlinkColour[i];
    colour[3] = 1.0f;
    scene.setObjectColour(marker, colour);
}

// Tells whether going from one page to the other needs the map fade. Any change from or to
// Campaign or FreePlay does, as does any from MultiplayerLobby, while Multiplayer to MainMenu does
// not. A null name matches no page.
bool cBrevoldTrackMenuRules::isMapFadeChange(const char* from, const char* to)
{
    const std::string p = from ? from : "", t = to ? to : "";
    return p == "Campaign" || t == "Campaign" || p == "FreePlay" || t == "FreePlay" ||
           (p == "Multiplayer" && t != "MainMenu") || (p == "MultiplayerCreateGame" && t != "MultiplayerLobby") ||
           p == "MultiplayerLobby";
}

// Selects a race slot on the current map by "prev", "next" or "race01" to "race05"; other text
// keeps the slot and renews what is shown for it. Naming the selected box again on the Campaign
// page opens its race info instead.
void cBrevoldTrackMenuRules::changeRace(const char* command)
{
    static const char* method = "cBrevoldTrackMenuScript::changeRace";
    tMenuPage* page = getActivePage();
    if (!record || !page || !command) return;
    // Asked as the box starts to close, the change waits for it; while it turns otherwise it is dropped.
    if (record->raceInfoBoxAnimTimer == 0.0f) {
        deferredRace = command;
        record->raceAfterRaceSelectAnim = deferredRace.c_str();
        return;
    }
    if (record->raceInfoBoxAnimTimer > 0.0f && record->raceInfoBoxAnimTimer < 1.0f) return;
    // Must come before selectedRaceID changes, because the marker to hide is looked up from it.
    showSlotMarker(false);
    const bool campaign = page->name == "Campaign";
    // Pages other than Campaign offer three slots: "next" from slot 2 gives 0, and "race04" there
    // keeps the current slot.
    const int32_t slots = campaign ? int32_t(NUM_CAMPAIGN_SLOTS) : 3;
    int32_t map = record->selectedLevelID;
    if (map < 0 || map >= int32_t(NUM_CAMPAIGN_MAPS)) map = 0;
    int32_t slot = record->selectedRaceID;
    if (slot < 0 || slot >= slots) slot = 0;
    const int32_t previous = slot;
    const std::string text = command;
    if (text == "prev")
        slot = slot == 0 ? slots - 1 : slot - 1;
    else if (text == "next")
        slot = (slot + 1) % slots;
    else if (text.size() == 6 && text.compare(0, 4, "race") == 0 && text[4] == '0' && text[5] >= '1' && text[5] <= '5') {
        const int32_t chosen = text[5] - '1' < slots ? text[5] - '1' : slot;
        if (chosen == slot && raceBoxes && campaign) {
            // The selected box again: an open race turns its box to the race info.
            if (record->currRaceUnlocked) {
                record->isRaceInfoBoxShowing = 1;
                record->raceInfoBoxAnimTimer = 0.0001f;
            } else {
                scene.playSound(REFUSED);
            }
            // The race stays selected: so does its marker.
            showSlotMarker(true);
            return;
        }
        slot = chosen;
    }
    // The first map has a single selectable race, whatever was asked for.
    if (map == 0) slot = 0;
    if (page->name == "MultiplayerLobby" && unlockTables && unlockState) {
        const int32_t race = campaignSlotRace(uint32_t(map), uint32_t(slot));
        // In the lobby one uncompleted dependency is enough to put the selection back on the slot
        // it had before.
        for (int32_t dependency : unlockTables->races[race].dependencies)
            if (!unlockState->isRaceCompleted(uint8_t(dependency))) slot = previous;
    }
    record->selectedRaceID = slot;
    markerBlinkTimer = 0.0f;
    showSlotMarker(true);
    record->currRaceID = campaignSlotRace(uint32_t(map), uint32_t(slot));
    record->lobbyLocation = record->currRaceID;
    const bool open = !unlockTables || !unlockState ||
                      unlockTables->isRaceUnlocked(uint8_t(record->currRaceID), *unlockState);
    // Kept in the record for campaignPointRules and the branch above, which open the race info
    // only for an unlocked race.
    record->currRaceUnlocked = open ? 1 : 0;
    const char* name = unlockTables ? unlockTables->races[record->currRaceID].name.c_str() : "";
    KLOG_MSG(MODULE_GAME, method, "Select race: %s", name);
    if (!campaign) std::snprintf(record->raceName1, sizeof(record->raceName1), "%s", localisedText(name));
    if (campaign && raceBoxes) {
        // Moves the focus from the back button to the map, so that the next action applies to the
        // race just chosen.
        if (page->activePoint && page->activePoint->id == "back") setActivePagePoint("mapSelect");
        raceBoxes->turnCarousel(slot);
        raceBoxes->buildRacePrice(record->currRaceID, "Price: ");
    }
}
