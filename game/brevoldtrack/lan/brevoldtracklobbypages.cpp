// The lobby's part in the pages around it: the server list's choice marks
// and the car page opened from the lobby.
#include <cstdio>
#include <cstring>

#include "game/brevoldtrack/lan/brevoldtracklobby.h"
#include "game/brevoldtrack/menu/brevoldtrackmenurules.h"
#include "game/brevoldtrack/records/brevoldtrackmenuscriptdata.h"
#include "game/brevoldtrack/menu/brevoldtrackmenusequencer.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuunlocks.h"
#include "implementation/kernel/log.h"

namespace {

// Carries choices between the lobby and the pages beside it, through the menu record both sides
// share. A server row chosen in the list becomes a visible mark. A car chosen on the car page goes
// back in two halves: returnToLobbyFromCarPage tests the lock and saves the choice, then hands the
// action to the lobby command, which ends in returnFromCarPage. The remaining code reacts to a
// changed AI count and steps through the race types.
constexpr uint8_t SERVER_ROWS = 6;

} // namespace

void cBrevoldTrackLobby::refreshServerChoiceBox()
{
    if (!record || !menu) return;
    for (uint8_t i = 0; i < SERVER_ROWS; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "multichbox.%03u", unsigned(i));
        // With -1 as the chosen ID no row matches and all six marks are hidden; 2 shows only
        // multichbox.002.
        menu->setObjectVisible(name, int32_t(i) == record->currMultiplayerServerID);
    }
}

bool cBrevoldTrackLobby::returnFromCarPage(bool carUnlocked, const char* sound)
{
    if (!record || !menu) return false;
    if (!carUnlocked) {
        menu->playSound("menutilt");
        return false;
    }
    const uint8_t u = ownUserId();
    // A user ID without a slot is logged and writes nothing, but the player still gets back to the
    // lobby page.
    if (u < NUM_SLOTS) {
        slotCar(*record, u) = record->currCarID;
        slotPaint(*record, u) = record->currCarPaintID;
    } else {
        KLOG_ERR(MODULE_GAME, "cBrevoldTrackMenuScript::handleKeyEvent", "ASSERT FAILED %s:%d",
                 "game/brevoldtrack/brevoldtracklobbypages", __LINE__);
    }
    if (sound && sound[0]) menu->playSound(sound);
    menu->setActivePage("MultiplayerLobby");
    return true;
}

void cBrevoldTrackLobby::settingStepped(const char* member)
{
    if (!record || !member || std::strcmp(member, "lobbyAiNumber") != 0) return;
    // Only the host keeps the AI players; a player's machine takes them from it.
    if (ownUserId() != 0) return;
    fillLobbyAiPlayers();
    KLOG(trigger, MODULE_GAME, "cBrevoldTrackMenuScript::handleKeyEvent", "Lobby AI players: %d",
         int(record->lobbyAiNumber));
}

// Each unit of amount moves to the first larger type going up, or the first smaller one from the
// far end going down, which is the neighbour only while the table ascends. In a table of 1, 3 and
// 4, one step up from 1 gives 3. Running out of entries or passing the limit discards the whole
// move.
int32_t steppedLobbyRaceType(int32_t value, bool up, int32_t amount, int32_t limit, bool turnOver,
                             int32_t turnOverValue)
{
    const int32_t n = int32_t(sizeof(LOBBY_RACE_TYPES) / sizeof(LOBBY_RACE_TYPES[0]));
    int32_t at = value;
    bool within = true;
    for (int32_t step = 0; step < amount && within; ++step) {
        within = false;
        for (int32_t i = 0; i < n && !within; ++i) {
            const int32_t type = LOBBY_RACE_TYPES[up ? i : n - 1 - i];
            if (up ? type > at : type < at) {
                at = type;
                within = true;
            }
        }
    }
    if (within && (up ? at <= limit : at >= limit)) return at;
    return turnOver ? turnOverValue : value;
}

bool cBrevoldTrackMenuRules::returnToLobbyFromCarPage(const tMenuAction& action)
{
    const tMenuPage* page = getActivePage();
    if (!record || !page || page->name != "CarSelect" || !record->carSelectFromLobbyScreen) return false;
    if (action.command != MENU_ACTION_NEXT_PAGE && action.command != MENU_ACTION_NEXT_LOAD_SEQUENCE) return false;
    // The lock has to be settled here, because runLobbyCommand passes true for carUnlocked
    // whatever the car.
    record->currCarUnlocked = isCurrentCarUnlocked() ? 1 : 0;
    if (!record->currCarUnlocked) {
        scene.playSound("menutilt");
        sequencer.cancelLoadSequence();
        return true;
    }
    if (profile && record->currCarID >= 0 && record->currCarID < int32_t(NUM_MENU_CARS) && record->currCarPaintID >= 0)
        profile->setSelection(uint8_t(record->currCarID), uint8_t(record->currCarPaintID));
    // The lobby writes the car into this machine's slot and shows its page.
    if (lobbyCommand) lobbyCommand(action, lobbyCommandContext);
    return true;
}
