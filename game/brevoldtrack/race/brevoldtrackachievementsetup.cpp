// The race's achievement script: made with the race scene when the menu
// runs the race (a menu-skipping demo or test race earns nothing), and
// taken down with it.
#include <cstring>

#include "game/brevoldtrack/brevoldtrack.h"
#include "game/brevoldtrack/car/brevoldtrackscriptcomponent.h"
#include "game/brevoldtrack/hud/brevoldtrackawardscreen.h"
#include "game/brevoldtrack/hud/brevoldtrackhudscript.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuscript.h"
#include "game/brevoldtrack/profile/brevoldtrackprofile.h"
#include "game/brevoldtrack/race/brevoldtrackachievementscript.h"
#include "game/brevoldtrack/records/brevoldtrackcarcontrolscriptdata.h"
#include "game/brevoldtrack/records/brevoldtrackhuddata.h"
#include "game/brevoldtrack/records/brevoldtrackmenuscriptdata.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/script/iscriptcomponent.h"
#include "kernel/dependencygraph.h"
#include "script/scriptcomponentmaker.h"

namespace {

// In this mode, raceID and the human player count are taken from the menu's lobby fields.
constexpr int32_t GAME_TYPE_LOBBY = 2;
constexpr int32_t NO_CAR_ID = 15;

// Turns one race's trophy time into seconds: 1 minute, 23 seconds and 45 hundredths give 60 + 23 +
// 0.45 = 83.45. The id is used as an index without a check, so the caller must have range-checked
// it.
float trophySeconds(const int32_t* minutes, const int32_t* seconds, const int32_t* hundredths, int32_t id)
{
    // If even one of the three tables is missing, the result is 0 rather than a partial time.
    if (!minutes || !seconds || !hundredths) return 0.0f;
    return float(minutes[id]) * 60.0f + float(seconds[id]) + float(hundredths[id]) * 0.01f;
}

} // namespace

// Attaches the script to the race's dependency graph, fills its record from the HUD, cars, menu
// and profile, and then publishes the record to the loop script. The HUD, loop script, cars and
// menu are each optional here; a missing one leaves its fields null or at their earlier values.
void cBrevoldTrack::initAchievementScript()
{
    static const char* method = "cBrevoldTrack::initAchievementScript";
    achievementScriptComponent = makeScriptComponent(new cBrevoldTrackAchievementScriptResource(), nullptr, method);
    if (!achievementScriptComponent) return;
    if (dependencyGraph) {
        achievementScriptComponent->insert(dependencyGraph, 1);
        if (timerNode) dependencyGraph->addLink(timerNode, achievementScriptComponent, 1, 0);
    }
    tBrevoldTrackAchievementScriptRecord* s =
        cBrevoldTrackAchievementScript::getRecord(achievementScriptComponent->getEnvironment());
    if (!s) return;
    s->profile = globalBrevoldTrackProfile;
    s->hudScriptEnvironment = hudScriptComponent ? hudScriptComponent->getEnvironment() : nullptr;
    s->loopScriptEnvironment = globalLoopScriptComponent ? globalLoopScriptComponent->getEnvironment() : nullptr;
    if (cBrevoldTrackHudScriptNativeStruct* hud =
            hudScriptComponent ? cBrevoldTrackHudScript::getRecord(hudScriptComponent->getEnvironment()) : nullptr)
        s->level = hud->level;
    // Counts all cars in the race, not just human drivers. The car at index 0 is taken as the
    // player's.
    s->nPlayer = int32_t(cars.size());
    s->playerCarData = !cars.empty() && cars[0]->carComponent
                           ? cBrevoldTrackCarControlScriptNativeStruct::of(cars[0]->carComponent->getEnvironment())
                           : nullptr;
    // Set before the menu lookup, so it remains when there is no menu record or no car name
    // matches.
    s->carID = NO_CAR_ID;
    if (cBrevoldTrackMenuScriptNativeStruct* menu = cBrevoldTrackMenuScript::getRecord(menuEnvironment)) {
        // The type, trophy times and best time below are all looked up with this id, even in a
        // lobby race, where raceID itself is replaced afterwards.
        const int32_t id = menu->currRaceID;
        s->raceID = id;
        s->gameType = menu->gameType;
        // A race outside the menu's table has no type or trophy times to give.
        if (id >= 0 && id < menu->nRaceProperty) {
            s->raceType = menu->raceTypes ? menu->raceTypes[id] : 0;
            // The tables named MiliSec are read as hundredths of a second, so an entry of 45 adds
            // 0.45 s.
            s->raceGoldTime = trophySeconds(menu->raceGoldTrophyTimeMin, menu->raceGoldTrophyTimeSec,
                                            menu->raceGoldTrophyTimeMiliSec, id);
            s->raceSilverTime = trophySeconds(menu->raceSilverTrophyTimeMin, menu->raceSilverTrophyTimeSec,
                                              menu->raceSilverTrophyTimeMiliSec, id);
            s->raceBronzeTime = trophySeconds(menu->raceBronzeTrophyTimeMin, menu->raceBronzeTrophyTimeSec,
                                              menu->raceBronzeTrophyTimeMiliSec, id);
        } else {
            // Only a warning: setup goes on, and raceID keeps the id that was not found.
            KLOG_WRN(MODULE_GAME, method, "Race %d is not in the menu's race table", int(id));
        }
        // The profile has its own bound, separate from the menu's table. Checking it first keeps
        // the narrowing cast from wrapping; -1 would otherwise become 255.
        if (globalBrevoldTrackProfile && id >= 0 && id < int32_t(NUM_CAMPAIGN_RACES))
            s->playerBestTime = globalBrevoldTrackProfile->getCampaignRaceBestTime(uint8_t(id));
        // The car ID is the position of the first menu car whose name equals the player's, so it
        // depends on the order getMenuCarName uses.
        for (int32_t c = 0; c < int32_t(NUM_MENU_CARS); ++c)
            if (std::strcmp(menu->playerCarName, getMenuCarName(c)) == 0) {
                s->carID = c;
                break;
            }
        if (s->gameType == GAME_TYPE_LOBBY) {
            s->raceID = menu->lobbyLocation;
            // With 4 lobby players of which 1 is AI, this gives 3.
            s->nLobbyHumanPlayer = menu->nLobbyPlayer - menu->lobbyAiNumber;
        }
    }
    KCHECK(MODULE_GAME, method, s->carID < int32_t(NUM_BREVOLDTRACK_CARS));
    // Published only once the fields above are filled in. The pointer is borrowed, so
    // killAchievementScript must clear it before the component goes.
    if (globalLoopScriptStruct) globalLoopScriptStruct->achievementScriptData = s;
    cBrevoldTrackAwardScreen::createAwardObjects(achievementScriptComponent->getEnvironment(),
                                                 cBrevoldTrackMenuScript::getRecord(menuEnvironment));
    KLOG(trigger, MODULE_GAME, method, "Achievements watched: race %d, type %d, game type %d, car %d", int(s->raceID),
         int(s->raceType), int(s->gameType), int(s->carID));
}

// Undoes the setup and does nothing if no component was made. The component is released last
// because the steps before it still use it or its environment.
void cBrevoldTrack::killAchievementScript()
{
    if (!achievementScriptComponent) return;
    if (dependencyGraph) {
        // The timer link is taken out while the component is still in the graph, the reverse of
        // the order in which they were added.
        if (timerNode) dependencyGraph->removeLink(timerNode, achievementScriptComponent);
        achievementScriptComponent->remove(dependencyGraph);
    }
    if (globalLoopScriptStruct) globalLoopScriptStruct->achievementScriptData = nullptr;
    cBrevoldTrackAwardScreen::releaseAwardObjects(achievementScriptComponent->getEnvironment());
    releaseOwnedScriptComponent(achievementScriptComponent);
}
