/*
 * Runs the LAN lobby on the host and on the joined machines, with the menu record as the state
 * they share. Registered members of that record travel through the organizer, and a machine's user
 * id is its slot, slot 0 being the host's. A pass of stepLobby checks the received values, takes
 * in the server's connect and disconnect events, does the host's or the player's part, counts the
 * time-outs down and updates the menu. hostGame and the connect methods open a lobby and
 * leaveLobby closes it. hostStart raises the start flag, stepLobbyStartRace acts on it on both
 * sides, and stepMultiplayerLobbyReturn leads both back after the race.
 */
#include "game/brevoldtrack/lan/brevoldtracklobby.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "base/config/configreader.h"
#include "base/config/options.h"
#include "game/brevoldtrack/brevoldtrack.h"
#include "game/brevoldtrack/race/brevoldtrackracetype.h"
#include "game/brevoldtrack/records/brevoldtrackfields.h"
#include "game/brevoldtrack/records/brevoldtrackmenuscriptdata.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuunlocks.h"
#include "implementation/base/ionlinegameorganizer.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/dependencysolver.h"
#include "network/gameserver.h"

// What a player sees happen in the lobby goes to the trigger log, which the
// game shows on its console.
#define KLOG_TRG(module, method, ...) KLOG(trigger, module, method, __VA_ARGS__)

namespace {

using tRecord = cBrevoldTrackMenuScriptNativeStruct;

// Connecting to this address opens the listener for hosts that announce themselves. Hosting or
// joining a game closes it by the same address.
constexpr const char* BROADCAST = "255.255.255.255";
// Stands for "no user id", both from ownUserId without a server and as an invalid entry in the
// event lists. It lies above the slot numbers, so a test of u < NUM_SLOTS shuts it out.
constexpr uint8_t NO_USER = 255;
// The member tables below carry this size in their type, so a record text of another length does
// not compile. copyText sees a bare pointer and relies on it.
constexpr uint32_t TEXT_SIZE = 64;

// An index past the table gives the last member instead of memory beyond it: k = 7 in a table of
// five gives entry 4. Callers must still test a user id first, or a write for user 255 would land
// in slot 4.
template <typename T, size_t N>
T& pick(tRecord& r, T tRecord::*const (&members)[N], uint32_t k)
{
    return r.*members[k < N ? k : N - 1];
}

// The same clamp for texts. The array decays to a plain pointer here, so the size is lost and
// whoever writes must keep to TEXT_SIZE.
template <size_t N>
char* pickText(tRecord& r, char (tRecord::*const (&members)[N])[TEXT_SIZE], uint32_t k)
{
    return r.*members[k < N ? k : N - 1];
}

// In the slot tables the index is the slot number, which is also the user id. The order must be
// the same in all of them, since one k picks a slot's car, paint, flags and texts together.
int32_t tRecord::*const CARS[] = {&tRecord::lobbyPlayer0Car, &tRecord::lobbyPlayer1Car, &tRecord::lobbyPlayer2Car,
                                  &tRecord::lobbyPlayer3Car, &tRecord::lobbyPlayer4Car};
int32_t tRecord::*const PAINTS[] = {&tRecord::lobbyPlayer0PaintID, &tRecord::lobbyPlayer1PaintID,
                                    &tRecord::lobbyPlayer2PaintID, &tRecord::lobbyPlayer3PaintID,
                                    &tRecord::lobbyPlayer4PaintID};
int32_t tRecord::*const READY[] = {&tRecord::lobbyPlayer0Ready, &tRecord::lobbyPlayer1Ready,
                                   &tRecord::lobbyPlayer2Ready, &tRecord::lobbyPlayer3Ready,
                                   &tRecord::lobbyPlayer4Ready};
int32_t tRecord::*const CONFIRMED[] = {&tRecord::lobbyPlayer0ReadyConfirmed, &tRecord::lobbyPlayer1ReadyConfirmed,
                                       &tRecord::lobbyPlayer2ReadyConfirmed, &tRecord::lobbyPlayer3ReadyConfirmed,
                                       &tRecord::lobbyPlayer4ReadyConfirmed};
int32_t tRecord::*const STARTPOINTS[] = {&tRecord::lobbyPlayer0Startpoint, &tRecord::lobbyPlayer1Startpoint,
                                         &tRecord::lobbyPlayer2Startpoint, &tRecord::lobbyPlayer3Startpoint,
                                         &tRecord::lobbyPlayer4Startpoint};
int32_t tRecord::*const HUMANS[] = {&tRecord::lobbyPlayer0Human, &tRecord::lobbyPlayer1Human,
                                    &tRecord::lobbyPlayer2Human, &tRecord::lobbyPlayer3Human,
                                    &tRecord::lobbyPlayer4Human};
float tRecord::*const TIMEOUTS[] = {&tRecord::lobbyPlayer0Timeout, &tRecord::lobbyPlayer1Timeout,
                                    &tRecord::lobbyPlayer2Timeout, &tRecord::lobbyPlayer3Timeout,
                                    &tRecord::lobbyPlayer4Timeout};
char (tRecord::*const NAMES[])[TEXT_SIZE] = {&tRecord::lobbyPlayer0Name, &tRecord::lobbyPlayer1Name,
                                             &tRecord::lobbyPlayer2Name, &tRecord::lobbyPlayer3Name,
                                             &tRecord::lobbyPlayer4Name};
// What the menu shows for a slot, name and car name in turn. It is worked out on each machine in
// stepLobby and is not among the members that travel.
char (tRecord::*const NAME_TEXTS[])[TEXT_SIZE] = {&tRecord::lobbyPlayer0NameText, &tRecord::lobbyPlayer1NameText,
                                                  &tRecord::lobbyPlayer2NameText, &tRecord::lobbyPlayer3NameText,
                                                  &tRecord::lobbyPlayer4NameText};
// A joined player's outgoing chat line, with a number in front. The host gathers these into the
// shared chat lines in collectChat.
char (tRecord::*const CHAT_MESSAGES[])[TEXT_SIZE] = {
    &tRecord::lobbyPlayer0ChatMessage, &tRecord::lobbyPlayer1ChatMessage, &tRecord::lobbyPlayer2ChatMessage,
    &tRecord::lobbyPlayer3ChatMessage, &tRecord::lobbyPlayer4ChatMessage};
char (tRecord::*const CHAT_LINES[])[TEXT_SIZE] = {&tRecord::chatLine0, &tRecord::chatLine1, &tRecord::chatLine2,
                                                  &tRecord::chatLine3, &tRecord::chatLine4, &tRecord::chatLine5};
// Holds, at the same index as chatLine, the raw message that line was made from. collectChat
// compares against it, so the two tables must be shifted and cleared together.
char (tRecord::*const RECV_CHAT_LINES[])[TEXT_SIZE] = {&tRecord::recvChatLine0, &tRecord::recvChatLine1,
                                                       &tRecord::recvChatLine2, &tRecord::recvChatLine3,
                                                       &tRecord::recvChatLine4, &tRecord::recvChatLine5};
// Unlike the slot tables, this one and the next two are indexed by the position in an event list;
// the entry found there is the user id.
int32_t tRecord::*const DISCONNECTED[] = {&tRecord::disconnectedUser0, &tRecord::disconnectedUser1,
                                          &tRecord::disconnectedUser2, &tRecord::disconnectedUser3,
                                          &tRecord::disconnectedUser4};
int32_t tRecord::*const TIMED_OUT[] = {&tRecord::timeoutUser0, &tRecord::timeoutUser1, &tRecord::timeoutUser2,
                                       &tRecord::timeoutUser3, &tRecord::timeoutUser4};
int32_t tRecord::*const CONNECTED[] = {&tRecord::connectedUser0, &tRecord::connectedUser1,
                                       &tRecord::connectedUser2, &tRecord::connectedUser3,
                                       &tRecord::connectedUser4};

// The numbers other machines write, with the range each may hold. A value
// outside is dropped and the last accepted one stays.
struct tCheckedNumber {
    // Serves the warning in checkReceivedValues; the value itself is reached through member.
    const char* name;
    int32_t tRecord::*member;
    // Both ends belong to the range.
    int32_t least, most;
};
// Some of these values are used as indexes later without a test of their own: stepLobbyStartRace
// takes lobbyLocation straight into the race table. A new shared whole number that picks an entry
// somewhere needs a row here. The time-outs are floats and are checked separately.
const tCheckedNumber CHECKED_NUMBERS[] = {
    {"lobbyLocation", &tRecord::lobbyLocation, 0, int32_t(NUM_CAMPAIGN_RACES) - 1},
    {"lobbyAiNumber", &tRecord::lobbyAiNumber, 0, 4},
    {"lobbyAiDifficulty", &tRecord::lobbyAiDifficulty, 0, 2},
    {"lobbyLapNumber", &tRecord::lobbyLapNumber, 0, 99},
    {"lobbyEnvironment", &tRecord::lobbyEnvironment, 0, int32_t(cBrevoldTrack::NUM_ENVIRONMENTS) - 1},
    {"lobbyRaceType", &tRecord::lobbyRaceType, 0, 99},
    {"lobbyStartRace", &tRecord::lobbyStartRace, 0, 1},
    {"nLobbyPlayer", &tRecord::nLobbyPlayer, 0, 5},
    {"lobbyPlayer0Car", &tRecord::lobbyPlayer0Car, 0, int32_t(NUM_MENU_CARS) - 1},
    {"lobbyPlayer1Car", &tRecord::lobbyPlayer1Car, 0, int32_t(NUM_MENU_CARS) - 1},
    {"lobbyPlayer2Car", &tRecord::lobbyPlayer2Car, 0, int32_t(NUM_MENU_CARS) - 1},
    {"lobbyPlayer3Car", &tRecord::lobbyPlayer3Car, 0, int32_t(NUM_MENU_CARS) - 1},
    {"lobbyPlayer4Car", &tRecord::lobbyPlayer4Car, 0, int32_t(NUM_MENU_CARS) - 1},
    {"lobbyPlayer0PaintID", &tRecord::lobbyPlayer0PaintID, 0, int32_t(NUM_MENU_PAINTS_PER_CAR) - 1},
    {"lobbyPlayer1PaintID", &tRecord::lobbyPlayer1PaintID, 0, int32_t(NUM_MENU_PAINTS_PER_CAR) - 1},
    {"lobbyPlayer2PaintID", &tRecord::lobbyPlayer2PaintID, 0, int32_t(NUM_MENU_PAINTS_PER_CAR) - 1},
    {"lobbyPlayer3PaintID", &tRecord::lobbyPlayer3PaintID, 0, int32_t(NUM_MENU_PAINTS_PER_CAR) - 1},
    {"lobbyPlayer4PaintID", &tRecord::lobbyPlayer4PaintID, 0, int32_t(NUM_MENU_PAINTS_PER_CAR) - 1},
    {"lobbyPlayer0Startpoint", &tRecord::lobbyPlayer0Startpoint, 0, 4},
    {"lobbyPlayer1Startpoint", &tRecord::lobbyPlayer1Startpoint, 0, 4},
    {"lobbyPlayer2Startpoint", &tRecord::lobbyPlayer2Startpoint, 0, 4},
    {"lobbyPlayer3Startpoint", &tRecord::lobbyPlayer3Startpoint, 0, 4},
    {"lobbyPlayer4Startpoint", &tRecord::lobbyPlayer4Startpoint, 0, 4},
    {"lobbyPlayer0Ready", &tRecord::lobbyPlayer0Ready, 0, 1},
    {"lobbyPlayer1Ready", &tRecord::lobbyPlayer1Ready, 0, 1},
    {"lobbyPlayer2Ready", &tRecord::lobbyPlayer2Ready, 0, 1},
    {"lobbyPlayer3Ready", &tRecord::lobbyPlayer3Ready, 0, 1},
    {"lobbyPlayer4Ready", &tRecord::lobbyPlayer4Ready, 0, 1},
    {"lobbyPlayer0ReadyConfirmed", &tRecord::lobbyPlayer0ReadyConfirmed, 0, 1},
    {"lobbyPlayer1ReadyConfirmed", &tRecord::lobbyPlayer1ReadyConfirmed, 0, 1},
    {"lobbyPlayer2ReadyConfirmed", &tRecord::lobbyPlayer2ReadyConfirmed, 0, 1},
    {"lobbyPlayer3ReadyConfirmed", &tRecord::lobbyPlayer3ReadyConfirmed, 0, 1},
    {"lobbyPlayer4ReadyConfirmed", &tRecord::lobbyPlayer4ReadyConfirmed, 0, 1},
    {"lobbyPlayer0Human", &tRecord::lobbyPlayer0Human, 0, 1},
    {"lobbyPlayer1Human", &tRecord::lobbyPlayer1Human, 0, 1},
    {"lobbyPlayer2Human", &tRecord::lobbyPlayer2Human, 0, 1},
    {"lobbyPlayer3Human", &tRecord::lobbyPlayer3Human, 0, 1},
    {"lobbyPlayer4Human", &tRecord::lobbyPlayer4Human, 0, 1},
};
constexpr size_t NUM_CHECKED = sizeof(CHECKED_NUMBERS) / sizeof(CHECKED_NUMBERS[0]);

// The members that travel; a "<USERID>" tag names the one user whose value counts.
const char* const SHARED_MEMBERS[] = {
    "lobbyLocation", "lobbyAiNumber", "lobbyAiDifficulty", "lobbyLapNumber", "lobbyEnvironment", "lobbyRaceType",
    "lobbyStartRace", "nLobbyPlayer", "chatLine0", "chatLine1", "chatLine2", "chatLine3", "chatLine4", "chatLine5"};
// The %u takes the slot number in forEachMemberName. These names carry no owner tag; the confirmed
// flags and the start points are worked out by the host in stepLobby.
const char* const SHARED_SLOT_MEMBERS[] = {"lobbyPlayer%uHuman", "lobbyPlayer%uReadyConfirmed",
                                           "lobbyPlayer%uStartpoint"};
const char* const OWNED_SLOT_MEMBERS[] = {"Car", "Ready", "PaintID", "Timeout", "Name", "ChatMessage"};

// The target must have room for TEXT_SIZE bytes. A longer text is cut to 63 characters and its end
// mark, and a null source gives an empty text.
void copyText(char* to, const char* from)
{
    std::snprintf(to, TEXT_SIZE, "%s", from ? from : "");
}

} // namespace

// Clearing first makes the call repeatable: asking to keep running twice leaves the two classes in
// the filter once, and false leaves the filter empty.
void keepRunningInBackground(bool keep)
{
    auto* solver = kernelService<IDependencySolver>(ClassID::DEPENDENCY_SOLVER);
    if (!solver) return;
    solver->clearFilterClasses();
    if (keep) {
        solver->addFilterClass(ClassID::RENDER_TARGET);
        solver->addFilterClass(ClassID::PERSPECTIVE);
    }
}

// The table has 38 rows, eight for the lobby and six for each of five slots, and the accepted
// values are indexed by row.
static_assert(NUM_CHECKED <= 64, "the accepted values need room for every checked number");

// These return references into the record, so they serve for reading and for writing. The index is
// clamped by pick, not refused.
int32_t& cBrevoldTrackLobby::slotCar(tRecord& r, uint32_t k) { return pick(r, CARS, k); }
int32_t& cBrevoldTrackLobby::slotPaint(tRecord& r, uint32_t k) { return pick(r, PAINTS, k); }
int32_t& cBrevoldTrackLobby::slotReady(tRecord& r, uint32_t k) { return pick(r, READY, k); }
int32_t& cBrevoldTrackLobby::slotConfirmed(tRecord& r, uint32_t k) { return pick(r, CONFIRMED, k); }
int32_t& cBrevoldTrackLobby::slotStartpoint(tRecord& r, uint32_t k) { return pick(r, STARTPOINTS, k); }
int32_t& cBrevoldTrackLobby::slotHuman(tRecord& r, uint32_t k) { return pick(r, HUMANS, k); }
float& cBrevoldTrackLobby::slotTimeout(tRecord& r, uint32_t k) { return pick(r, TIMEOUTS, k); }
char* cBrevoldTrackLobby::slotName(tRecord& r, uint32_t k) { return pickText(r, NAMES, k); }
char* cBrevoldTrackLobby::slotNameText(tRecord& r, uint32_t k) { return pickText(r, NAME_TEXTS, k); }
char* cBrevoldTrackLobby::slotChatMessage(tRecord& r, uint32_t k) { return pickText(r, CHAT_MESSAGES, k); }
// Here the index is a chat line, 0 to 5, not a slot.
char* cBrevoldTrackLobby::chatLine(tRecord& r, uint32_t i) { return pickText(r, CHAT_LINES, i); }
char* cBrevoldTrackLobby::recvChatLine(tRecord& r, uint32_t i) { return pickText(r, RECV_CHAT_LINES, i); }

// Null counts as given too: after setServices(nullptr, nullptr) the lobby works without server and
// organizer and does not fall back to the kernel's.
void cBrevoldTrackLobby::setServices(cGameServer* newServer, IOnlineGameOrganizer* newOrganizer)
{
    server = newServer;
    lobbyOrganizer = newOrganizer;
    servicesGiven = true;
}

// Looked up anew at each call unless a server was given. The result can be null, which is why the
// callers test it before use.
cGameServer* cBrevoldTrackLobby::gameServer()
{
    return servicesGiven ? server : kernelService<cGameServer>(ClassID::GAME_SERVER);
}

IOnlineGameOrganizer* cBrevoldTrackLobby::organizer()
{
    return servicesGiven ? lobbyOrganizer : kernelService<IOnlineGameOrganizer>(ClassID::ONLINE_GAME_ORGANIZER);
}

// 0 means the host and 1 to 4 a joined player. Without a server the answer is NO_USER, which
// matches neither side of stepLobby.
uint8_t cBrevoldTrackLobby::ownUserId()
{
    cGameServer* s = gameServer();
    return s ? s->getUserId() : NO_USER;
}

// The shorter or longer wait depends on the state at the time of the call: hostGame and
// connectToLobbyServer ask before they set state 3, so coming from another state their first
// deadline is AWAY_TIMEOUT. That is also the upper bound in checkReceivedValues, so LOBBY_TIMEOUT
// must not exceed it.
float cBrevoldTrackLobby::keepAlive() const
{
    return record && record->lobbyState == 3 ? LOBBY_TIMEOUT : AWAY_TIMEOUT;
}

// Gives an empty text instead of null, so callers can format and copy it without a test.
const char* cBrevoldTrackLobby::profileName()
{
    const char* name = menu ? menu->getProfileName() : nullptr;
    return name ? name : "";
}

// Every member the organizer shares: the lobby's own, then each slot's shared
// and owned ones.
static void forEachMemberName(const std::function<void(const char*)>& visit)
{
    // The buffer is written again for each slot member, so the pointer handed to visit holds its
    // text just for the length of that call.
    char name[64];
    for (const char* member : SHARED_MEMBERS) visit(member);
    for (uint32_t k = 0; k < cBrevoldTrackLobby::NUM_SLOTS; ++k) {
        for (const char* member : SHARED_SLOT_MEMBERS) {
            std::snprintf(name, sizeof(name), member, k);
            visit(name);
        }
        for (const char* member : OWNED_SLOT_MEMBERS) {
            // Slot 1 and "Car" give "lobbyPlayer<USERID>1</>Car", which makes user 1 the one whose
            // value counts for that member.
            std::snprintf(name, sizeof(name), "lobbyPlayer<USERID>%u</>%s", k, member);
            visit(name);
        }
    }
}

// The flag keeps the members from being registered twice. It stays false when the organizer or the
// environment is missing, so a later startOrganizer tries again.
void cBrevoldTrackLobby::registerSharedMembers()
{
    IOnlineGameOrganizer* o = organizer();
    if (membersRegistered || !o || !menuEnvironment) return;
    forEachMemberName([&](const char* name) { o->registerScriptEnvironment(menuEnvironment, name); });
    membersRegistered = true;
}

// The members are registered and the relay is set for the role before the organizer starts.
// Without an organizer the server still gets its event environment, but nothing is started and no
// snapshot is taken.
void cBrevoldTrackLobby::startOrganizer(bool host)
{
    registerSharedMembers();
    // Through this environment the server reports who connected, left or timed out; stepLobby
    // reads those lists from the record.
    if (cGameServer* s = gameServer(); s && menuEnvironment) {
        s->setDisconnectedUsersEnvironment(menuEnvironment);
        s->setConnectedUsersEnvironment(menuEnvironment);
        s->setTimeoutUsersEnvironment(menuEnvironment);
    }
    IOnlineGameOrganizer* o = organizer();
    if (!o) return;
    if (host)
        o->enableRelay();
    else
        o->disableRelay();
    o->start();
    organizerRunning = true;
    // Gives checkReceivedValues a set of values to fall back on before the first ones arrive from
    // other machines.
    snapshotValues();
}

// The members stay registered, so a later start finds membersRegistered set and goes straight on.
// releaseSharedMembers takes them off.
void cBrevoldTrackLobby::stopOrganizer()
{
    if (IOnlineGameOrganizer* o = organizer()) o->stop();
    organizerRunning = false;
}

// Must run while menuEnvironment is still set, since without it neither the server nor the
// organizer lets go of it. The server is detached even if no member was registered, and the
// organizer is stopped before its members are taken away.
void cBrevoldTrackLobby::releaseSharedMembers()
{
    if (cGameServer* s = gameServer(); s && menuEnvironment) {
        s->setDisconnectedUsersEnvironment(nullptr);
        s->setConnectedUsersEnvironment(nullptr);
        s->setTimeoutUsersEnvironment(nullptr);
    }
    IOnlineGameOrganizer* o = organizer();
    if (!membersRegistered || !o || !menuEnvironment) return;
    stopOrganizer();
    forEachMemberName([&](const char* name) { o->unregisterScriptEnvironment(menuEnvironment, name); });
    membersRegistered = false;
}

void cBrevoldTrackLobby::listenForServers()
{
    if (cGameServer* s = gameServer()) s->connectToHost(BROADCAST);
}

// The received lines are emptied along with the shown ones. A stale one would make collectChat
// take an equal new message for one already shown.
void cBrevoldTrackLobby::clearChat()
{
    if (!record) return;
    for (uint32_t k = 0; k < NUM_SLOTS; ++k) slotChatMessage(*record, k)[0] = 0;
    for (uint32_t i = 0; i < NUM_CHAT_LINES; ++i) chatLine(*record, i)[0] = recvChatLine(*record, i)[0] = 0;
}

void cBrevoldTrackLobby::showLobbyButtons(bool host)
{
    // The lobby's track shows from its first pass on, on every machine.
    if (record) record->prevLobbyLocation = -1;
    // The host's first button starts the race, a player's marks him ready.
    if (!menu) return;
    // The names of the first and third button are swapped between the roles. stepLobby therefore
    // reaches lobby_14 as "start" on the host and as "ready" on a player, while lobby_16 keeps the
    // other name under an empty caption.
    menu->renamePagePoint("lobby_14", host ? "start" : "ready");
    menu->renamePagePoint("lobby_15", "back");
    menu->renamePagePoint("lobby_16", host ? "ready" : "start");
    menu->setLabelText("lobby_14", host ? "START" : "READY");
    menu->setLabelText("lobby_15", "BACK");
    menu->setLabelText("lobby_16", "");
    menu->showLobbyArrows(host);
}

// Leaves lobbyState, playerRole, the chat and the slots' human and confirmed flags as they are;
// hostGame clears the chat and those flags itself.
void cBrevoldTrackLobby::resetLobbyState()
{
    if (!record) return;
    record->lobbyLocation = record->prevLobbyLocation = 0;
    record->lobbyAiNumber = record->lobbyAiDifficulty = record->lobbyEnvironment = record->lobbyRaceType = 0;
    record->carSelectFromLobbyScreen = 0;
    record->lobbyStartRace = record->nLobbyPlayer = record->prevNLobbyPlayer = 0;
    record->lobbyLapNumber = 1;
    record->lobbyPlayerFlashTime = 0.0f;
    for (uint32_t k = 0; k < NUM_SLOTS; ++k) {
        slotName(*record, k)[0] = slotNameText(*record, k)[0] = 0;
        slotCar(*record, k) = slotPaint(*record, k) = slotReady(*record, k) = slotStartpoint(*record, k) = 0;
        slotTimeout(*record, k) = 0.0f;
    }
    record->lobbyServerName[0] = 0;
    record->nDisconnectedUsers = 0;
    record->disconnectedUser0 = record->disconnectedUser1 = record->disconnectedUser2 = 0;
    record->disconnectedUser3 = record->disconnectedUser4 = 0;
}

// Opens a fresh lobby, for a first game and for the return after a race alike. Without a record or
// a server it changes nothing, so lobbyState tells whether it worked. The slots must be emptied
// before fillLobbyAiPlayers, which counts the human flags.
void cBrevoldTrackLobby::hostGame()
{
    cGameServer* s = gameServer();
    if (!record || !s) return;
    keepRunningInBackground(true);
    s->disconnectByAddress(BROADCAST);
    showLobbyButtons(true);
    s->hostLanGame(profileName());
    startOrganizer(true);
    record->lobbyStartRace = record->nLobbyPlayer = record->prevNLobbyPlayer = 0;
    if (menu)
        for (uint32_t k = 0; k < NUM_SLOTS; ++k) {
            char point[16], object[24];
            // Menu points count from 1: slot 0 is "kick.001" and slot 4 is "kick.005". stepLobby
            // shows them again for joined players.
            std::snprintf(point, sizeof(point), "kick.%03u", k + 1);
            std::snprintf(object, sizeof(object), "lobby_kick.%03u", k + 1);
            menu->setPointDisabled(point, true);
            menu->setObjectVisible(object, false);
        }
    for (uint32_t k = 0; k < NUM_SLOTS; ++k) {
        slotName(*record, k)[0] = slotNameText(*record, k)[0] = 0;
        if (k > 0) slotCar(*record, k) = 0;
        slotTimeout(*record, k) = 0.0f;
        slotPaint(*record, k) = slotReady(*record, k) = slotConfirmed(*record, k) = 0;
        slotStartpoint(*record, k) = slotHuman(*record, k) = 0;
    }
    clearChat();
    // Opens on the race last chosen if that is a campaign race, otherwise on race 0.
    record->lobbyLocation = record->currRaceID >= 0 && record->currRaceID < int32_t(NUM_CAMPAIGN_RACES)
                                ? record->currRaceID
                                : 0;
    // A loaded car goes before the chosen one: loadedCarID 7 and currCarID 3 give 7, loadedCarID
    // -1 gives 3. Anything outside the menu's cars becomes car 0.
    const int32_t car = record->loadedCarID >= 0 ? record->loadedCarID : record->currCarID;
    record->lobbyPlayer0Car = car >= 0 && car < int32_t(NUM_MENU_CARS) ? car : 0;
    record->lobbyPlayer0Ready = 1;
    // Set before fillLobbyAiPlayers because the knockout lap count is taken from it: three AI
    // players give 4 players and 3 laps.
    record->nLobbyPlayer = record->lobbyAiNumber + 1;
    record->lobbyPlayerFlashTime = 0.0f;
    copyText(record->lobbyPlayer0Name, profileName());
    fillLobbyAiPlayers();
    s->setRenumberUserIds(1);
    record->lobbyPlayer0Timeout = keepAlive();
    record->playerRole = LOBBY_HOST;
    record->lobbyState = 3;
    // startOrganizer took its snapshot before the slots were filled. This one makes the host's new
    // settings the values to fall back on.
    snapshotValues();
}

// A failed join leaves state, role and slots untouched, so the caller can simply try again.
bool cBrevoldTrackLobby::connectToLobbyServer(const char* serverName)
{
    cGameServer* s = gameServer();
    if (!record || !s) return false;
    // The list goes on listening until the join succeeds. A returning player
    // tries again on every pass once his wait is over: closed and opened
    // again each time, the listener would never live long enough to read the
    // host's next announcement, and the host's game would never show.
    if (!s->connectToServer(serverName)) {
        listenForServers();
        return false;
    }
    s->disconnectByAddress(BROADCAST);
    keepRunningInBackground(true);
    // stepLobbyStartRace sets the ready flags to 1. Left so, a returning player would count as
    // ready at once and his car choice would be locked.
    for (uint32_t k = 0; k < NUM_SLOTS; ++k) slotReady(*record, k) = slotConfirmed(*record, k) = 0;
    clearChat();
    startOrganizer(false);
    showLobbyButtons(false);
    record->lobbyPlayerFlashTime = 0.0f;
    // Slot 0's time-out stands for the host. This gives him a first span in which his own
    // keep-alive must arrive.
    record->lobbyPlayer0Timeout = keepAlive();
    record->lobbyState = 3;
    record->playerRole = LOBBY_PLAYER;
    return true;
}

// A failed connect still sets up the player's side, with slot 0's time-out as the deadline for the
// wait; the return value tells the caller. A refused port, in contrast, changes nothing.
bool cBrevoldTrackLobby::connectToIp(uint32_t ip, uint32_t port)
{
    static const char* method = "cBrevoldTrackMenuScript::connectToIp";
    cGameServer* s = gameServer();
    if (!record || !s) return false;
    // The game's datagram port is the one after its stream port.
    if (port == 0 || port >= 65535) {
        // 65535 is refused along with 0 because port + 1 would wrap to 0 in 16 bits; 65534 is the
        // highest that passes.
        KLOG_ERR(MODULE_GAME, method, "Port %u is no game port; not connecting", port);
        return false;
    }
    s->disconnectByAddress(BROADCAST);
    keepRunningInBackground(true);
    // The settings are read, changed in the two ports and handed back, so the others keep their
    // values. They must be set before connectToHost.
    tLanSettings settings = s->getSettings();
    settings.gamePort = uint16_t(port);
    settings.datagramPort = uint16_t(port + 1);
    s->setSettings(settings);
    char address[16];
    // The highest byte of ip comes first in the text. Four numbers of up to three digits with
    // three dots are 15 characters, so 16 bytes hold the longest one with its end mark.
    std::snprintf(address, sizeof(address), "%u.%u.%u.%u", ip >> 24 & 0xFF, ip >> 16 & 0xFF, ip >> 8 & 0xFF,
                  ip & 0xFF);
    KLOG_TRG(MODULE_GAME, method, "Joining the game at %s:%u", address, port);
    const bool connected = s->connectToHost(address);
    if (!connected) KLOG_ERR(MODULE_GAME, method, "No game answers at %s:%u", address, port);
    clearChat();
    startOrganizer(false);
    showLobbyButtons(false);
    record->lobbyPlayer0Timeout = keepAlive();
    record->playerRole = LOBBY_PLAYER;
    return connected;
}

void cBrevoldTrackLobby::connectToLobby(uint64_t lobbyId)
{
    static const char* method = "cBrevoldTrackMenuScript::connectToLobby";
    if (!record) return;
    // There is no online platform: no lobby id names a game, and the keep-alive ends the wait.
    KLOG_WRN(MODULE_GAME, method, "Platform lobby %llu cannot be joined here", static_cast<unsigned long long>(lobbyId));
    if (cGameServer* s = gameServer()) s->disconnectByAddress(BROADCAST);
    keepRunningInBackground(true);
    clearChat();
    startOrganizer(false);
    if (menu)
        for (uint32_t k = 0; k < NUM_SLOTS; ++k) {
            char point[16], object[24];
            std::snprintf(point, sizeof(point), "kick.%03u", k + 1);
            std::snprintf(object, sizeof(object), "lobby_kick.%03u", k + 1);
            menu->setPointDisabled(point, true);
            menu->setObjectVisible(object, false);
        }
    record->lobbyPlayerFlashTime = 0.0f;
    record->lobbyPlayer0Timeout = keepAlive();
    record->playerRole = LOBBY_PLAYER;
}

// Works for both roles and goes back to listening for hosts. playerRole is left as it is; a caller
// that wants no return to the lobby has to clear it afterwards, as hostStart does.
void cBrevoldTrackLobby::leaveLobby()
{
    if (!record) return;
    KLOG_TRG(MODULE_GAME, "cBrevoldTrackMenuScript::leaveLobby", "Leaving the LAN lobby%s",
             record->playerRole == LOBBY_HOST ? " as its host" : "");
    if (cGameServer* s = gameServer()) {
        if (s->isHosting())
            s->stopLanGame();
        else
            s->disconnect(record->lobbyServerName);
        s->disconnectAll();
    }
    stopOrganizer();
    // Entries still in the list would otherwise be read as events by the first pass of the next
    // lobby.
    record->nDisconnectedUsers = 0;
    clearChat();
    listenForServers();
    keepRunningInBackground(false);
    record->lobbyState = 0;
}

// Counts the humans, empties the other slots and seats the AI players right behind the humans. It
// draws their cars at random again on each call, so it belongs after a change in the lobby and not
// in every pass.
void cBrevoldTrackLobby::fillLobbyAiPlayers()
{
    if (!record) return;
    if (record->lobbyAiNumber < 0) record->lobbyAiNumber = 0;
    if (cGameServer* s = gameServer()) s->reserveUserIds(uint8_t(record->lobbyAiNumber));
    cConfigReader* reader = nullptr;
    const int32_t location = record->lobbyLocation;
    // The race's ini file may name the AI players. A race without a name or a file that does not
    // load leaves reader null, and the players are then called "AI 0", "AI 1" and so on.
    if (location >= 0 && location < int32_t(NUM_CAMPAIGN_RACES) &&
        globalBrevoldTrackUnlockTables.races[location].name != "NULL") {
        std::string file = "ini\\race\\" + globalBrevoldTrackUnlockTables.races[location].name + ".ini";
        reader = createKernelObject<cConfigReader>(ClassID::CONFIG_READER);
        if (reader && !reader->load(file.c_str(), false)) {
            releaseKernelObject(reader);
            reader = nullptr;
        }
    }
    // Starts at 1 for the host, whose slot the loop leaves out.
    record->lobbyHumanNumber = 1;
    for (uint32_t k = 1; k < NUM_SLOTS; ++k) {
        if (slotHuman(*record, k)) {
            ++record->lobbyHumanNumber;
            continue;
        }
        // Slots of former AI players and of people who left are emptied here. stepLobby gives the
        // AI slots their ready flag and time-out back in the same pass.
        slotName(*record, k)[0] = 0;
        slotReady(*record, k) = 0;
        slotTimeout(*record, k) = 0.0f;
    }
    // Humans go first: with three of them in five slots, four wanted AI players become two.
    if (record->lobbyAiNumber > int32_t(NUM_SLOTS) - record->lobbyHumanNumber)
        record->lobbyAiNumber = int32_t(NUM_SLOTS) - record->lobbyHumanNumber;
    const int32_t half = record->lobbyAiNumber / 2;
    for (int32_t d = 0; d < record->lobbyAiNumber; ++d) {
        // The AI players follow the humans without a gap, so this relies on the humans holding the
        // lowest slots. Two humans and three AI players give slots 2, 3 and 4.
        const uint32_t n = uint32_t(record->lobbyHumanNumber + d);
        char key[32];
        std::snprintf(key, sizeof(key), "aiPlayer%dName", int(d));
        char* name = reader ? reader->getString(key, "NULL") : nullptr;
        if (!name || std::strcmp(name, "NULL") == 0)
            std::snprintf(slotName(*record, n), TEXT_SIZE, "AI %d", int(d));
        else
            copyText(slotName(*record, n), name);
        // The text from getString belongs to the caller. With no reader name is null, and deleting
        // null does nothing.
        delete[] name;
        const int32_t r1 = krvRand(), r2 = krvRand();
        const bool back = d >= half;
        // Cars come in classes of five, and the second half of the field gets the higher class at
        // difficulty 0 and 1. With four AI players at difficulty 1 the first two draw from cars 5
        // to 9 and the last two from 10 to 14. An odd number puts the extra one in the back half:
        // of three, one is in front.
        const int32_t carClass =
            record->lobbyAiDifficulty == 0 ? (back ? 1 : 0) : record->lobbyAiDifficulty == 1 ? (back ? 2 : 1) : 2;
        slotCar(*record, n) = r1 % 5 + 5 * carClass;
        slotPaint(*record, n) = r2 % 5;
    }
    if (reader) releaseKernelObject(reader);
    record->lobbyPlayerFlashTime = 0.0f;
    // A knockout's lap count follows the number of players, whatever was set: five players make
    // four laps.
    if (record->lobbyRaceType == RACE_TYPE_KNOCKOUT) record->lobbyLapNumber = record->nLobbyPlayer - 1;
}

// Takes the record as it stands, without a range check. Called after this machine's own changes
// too, so that these count as accepted values.
void cBrevoldTrackLobby::snapshotValues()
{
    if (!record) return;
    for (size_t i = 0; i < NUM_CHECKED; ++i) accepted[i] = record->*CHECKED_NUMBERS[i].member;
    haveAccepted = true;
}

// Must run before received values are used as indexes or read as texts. If lobbyAiNumber arrives
// as 9 after an accepted 3, it goes back to 3; with no usable accepted value it becomes 0, the
// least of its range.
void cBrevoldTrackLobby::checkReceivedValues()
{
    static const char* method = "cBrevoldTrackMenuScript::stepLobby";
    if (!record) return;
    for (size_t i = 0; i < NUM_CHECKED; ++i) {
        const tCheckedNumber& rule = CHECKED_NUMBERS[i];
        int32_t& value = record->*rule.member;
        if (value >= rule.least && value <= rule.most) continue;
        // The accepted value is held against the range as well, because snapshotValues may have
        // stored one that was already outside.
        const int32_t kept = haveAccepted && accepted[i] >= rule.least && accepted[i] <= rule.most ? accepted[i]
                                                                                                  : rule.least;
        KLOG_WRN(MODULE_GAME, method, "Lobby value <%s> %d is out of range %d-%d; %d is kept", rule.name, int(value),
                 int(rule.least), int(rule.most), int(kept));
        value = kept;
    }
    for (uint32_t k = 0; k < NUM_SLOTS; ++k) {
        float& t = slotTimeout(*record, k);
        // The test for a finite number is needed because NaN compares false with both bounds and
        // would pass. A time-out set to 0 counts as run out; for slot 0 that can end the lobby.
        if (!std::isfinite(t) || t < 0.0f || t > AWAY_TIMEOUT) {
            KLOG_WRN(MODULE_GAME, method, "Lobby time-out of slot %u is out of range; it ends", k);
            t = 0.0f;
        }
        // These texts come from other machines as plain bytes. The end mark keeps the later string
        // functions inside the 64 bytes.
        slotName(*record, k)[TEXT_SIZE - 1] = 0;
        slotChatMessage(*record, k)[TEXT_SIZE - 1] = 0;
    }
    for (uint32_t i = 0; i < NUM_CHAT_LINES; ++i) chatLine(*record, i)[TEXT_SIZE - 1] = 0;
    snapshotValues();
}

void cBrevoldTrackLobby::addChatLine(const char* text, const char* received)
{
    uint32_t i = 0;
    while (i < NUM_CHAT_LINES && chatLine(*record, i)[0]) ++i;
    if (i == NUM_CHAT_LINES) {
        for (uint32_t j = 0; j + 1 < NUM_CHAT_LINES; ++j) {
            copyText(chatLine(*record, j), chatLine(*record, j + 1));
            copyText(recvChatLine(*record, j), recvChatLine(*record, j + 1));
        }
        i = NUM_CHAT_LINES - 1;
    }
    copyText(chatLine(*record, i), text);
    copyText(recvChatLine(*record, i), received);
    KLOG_TRG(MODULE_GAME, "cBrevoldTrackMenuScript::stepLobby", "Lobby chat line %u: %s", i, chatLine(*record, i));
}

// A message stays in its slot until the player sends another, so pass after pass meets it again;
// an equal received line marks it as shown. "120 Player: hello" is shown as "Player: hello" while
// the whole text, number included, is kept for the comparison.
void cBrevoldTrackLobby::collectChat()
{
    for (uint32_t k = 0; k < NUM_SLOTS; ++k) {
        const char* message = slotChatMessage(*record, k);
        if (!message[0]) continue;
        bool seen = false;
        for (uint32_t i = 0; i < NUM_CHAT_LINES && !seen; ++i) seen = std::strcmp(recvChatLine(*record, i), message) == 0;
        if (seen) continue;
        const char* space = std::strchr(message, ' ');
        const std::string copy = message;
        addChatLine(space ? space + 1 : message, copy.c_str());
    }
}

void cBrevoldTrackLobby::drawStartPoints()
{
    const int32_t n = record->nLobbyPlayer;
    // Keeps the remainder below from dividing by 0 and the points inside used.
    if (n <= 0 || n > int32_t(NUM_SLOTS)) return;
    bool used[NUM_SLOTS] = {};
    for (int32_t k = 0; k < n; ++k) {
        // Draws again until a free point comes up, so each player gets a different one from 0 to n
        // - 1; three players may get 2, 0, 1. It ends because at draw k there are still n - k
        // points free.
        int32_t point = krvRand() % n;
        while (used[point]) point = krvRand() % n;
        used[point] = true;
        slotStartpoint(*record, uint32_t(k)) = point;
    }
}

// The order of the steps matters: values are checked before they serve as indexes, events are
// taken in before the role's part, the own time-out is renewed before the countdown, and the
// players are counted after it. The snapshot comes last so that this pass's own changes count as
// accepted.
void cBrevoldTrackLobby::stepLobby(float frameTime)
{
    // While its race runs the lobby waits: the race has the connection, and
    // the lobby's keep-alive does not travel then.
    if (!record || globalLoopScriptComponent) return;
    checkReceivedValues();
    const uint8_t u = ownUserId();
    if (u != loggedUserId) {
        KLOG_TRG(MODULE_GAME, "cBrevoldTrackMenuScript::stepLobby", "Lobby: this machine is user %u", unsigned(u));
        loggedUserId = u;
    }
    // All bits set means no request. The request is cleared before connecting, so a failed attempt
    // is not repeated in the next pass. If a lobby id is waiting as well, it is left for a later
    // pass.
    if (record->serverToConnectIP != 0xFFFFFFFFu) {
        const uint32_t ip = record->serverToConnectIP, port = record->serverToConnectPort;
        record->serverToConnectIP = record->serverToConnectPort = 0xFFFFFFFFu;
        connectToIp(ip, port);
    } else if (record->lobbyToConnect != 0) {
        const uint64_t id = record->lobbyToConnect;
        record->lobbyToConnect = 0;
        connectToLobby(id);
    }
    // Taken now because the three counts are set back to zero further down, before the answer is
    // used.
    const bool changed = record->nConnectedUsers != 0 || record->nDisconnectedUsers != 0 || record->nTimeoutUsers != 0;
    std::snprintf(record->lobbyUserName, TEXT_SIZE, "%s:", profileName());

    // The event lists come from our own game server; their counts still bound nothing beyond five.
    // A list with an invalid entry ends the pass; it is dropped so that the next pass does not stop on it again.
    auto endPass = [&] { record->nConnectedUsers = record->nDisconnectedUsers = record->nTimeoutUsers = 0; };
    // Remembered beyond the emptying of the lists, for the choice of message when the lobby ends.
    bool disconnectSeen = false;
    // A time-out of 0 takes the slot out of the player count. For user 0 on a player's machine it
    // means the host is gone, and the lobby ends in this same pass unless it is in state 2.
    auto dropUser = [&](int32_t id) {
        if (id >= 0 && id < int32_t(NUM_SLOTS)) {
            slotHuman(*record, uint32_t(id)) = 0;
            slotName(*record, uint32_t(id))[0] = 0;
            slotTimeout(*record, uint32_t(id)) = 0.0f;
        }
    };
    // A negative count is read as none, and the loop stops at the five entries there are even if
    // the count is higher.
    const int32_t nDisconnected = record->nDisconnectedUsers < 0 ? 0 : record->nDisconnectedUsers;
    for (int32_t i = 0; i < nDisconnected && i < int32_t(NUM_SLOTS); ++i) {
        const int32_t id = record->*DISCONNECTED[i];
        if (id == NO_USER) return endPass();
        disconnectSeen = true;
        dropUser(id);
    }
    const int32_t nTimedOut = record->nTimeoutUsers < 0 ? 0 : record->nTimeoutUsers;
    for (int32_t i = 0; i < nTimedOut && i < int32_t(NUM_SLOTS); ++i) {
        const int32_t id = record->*TIMED_OUT[i];
        if (id == NO_USER) return endPass();
        dropUser(id);
    }
    // Arrivals are handled after departures: if id 2 left and was given to somebody new in the
    // same pass, slot 2 ends up as human.
    const int32_t nConnected = record->nConnectedUsers < 0 ? 0 : record->nConnectedUsers;
    for (int32_t i = 0; i < nConnected && i < int32_t(NUM_SLOTS); ++i) {
        const int32_t id = record->*CONNECTED[i];
        if (id >= 0 && id < int32_t(NUM_SLOTS)) slotHuman(*record, uint32_t(id)) = 1;
    }
    record->nConnectedUsers = record->nDisconnectedUsers = record->nTimeoutUsers = 0;

    // User 255 is neither client nor host. Its pass renews nothing, so the time-outs just run
    // down.
    const bool client = u != 0 && u < NUM_SLOTS;
    if (client) {
        // The player's sign of life: the value is renewed in each pass and travels with his slot.
        // Once his machine falls silent, the others count the last one down to 0.
        slotTimeout(*record, u) = keepAlive();
        slotCar(*record, u) = record->currCarID >= 0 && record->currCarID < int32_t(NUM_MENU_CARS) ? record->currCarID : 0;
        slotPaint(*record, u) = record->currCarPaintID >= 0 && record->currCarPaintID < int32_t(NUM_MENU_PAINTS_PER_CAR)
                                    ? record->currCarPaintID
                                    : 0;
        if (menu) {
            // A ready player cannot change his car, nor is its caption a stop of the keys.
            const bool settled = slotConfirmed(*record, u) || slotReady(*record, u);
            menu->setPointDisabled("carselect", settled);
            menu->setLabelSkipped("lobby_13", settled);
        }
    } else if (u == 0) {
        collectChat();
        record->lobbyPlayer0Timeout = keepAlive();
        // Not done in each pass, since it would draw new cars for the AI players every time.
        if (changed) fillLobbyAiPlayers();
        // AI players have no machine of their own to renew a time-out or get ready, so the host
        // does it for them. Two humans and two AI players make this slots 2 and 3.
        for (int32_t n = record->lobbyHumanNumber; n < record->lobbyHumanNumber + record->lobbyAiNumber; ++n)
            if (n > 0 && n < int32_t(NUM_SLOTS)) {
                slotTimeout(*record, uint32_t(n)) = record->lobbyPlayer0Timeout;
                slotReady(*record, uint32_t(n)) = 1;
            }
        // The host's answer to the ready flags. A player's car choice stays locked while either
        // his own flag or this confirmed one is set.
        for (uint32_t k = 0; k < NUM_SLOTS; ++k) slotConfirmed(*record, k) = slotReady(*record, k);
        record->lobbyPlayer0PaintID = record->currCarPaintID >= 0 &&
                                              record->currCarPaintID < int32_t(NUM_MENU_PAINTS_PER_CAR)
                                          ? record->currCarPaintID
                                          : 0;
        if (menu) {
            menu->setPointDisabled("carselect", false);
            menu->setLabelSkipped("lobby_13", false);
        }
    }

    // A long stall does not drop anybody.
    const float dt = frameTime > 2.0f ? 0.01f : frameTime;
    // A frame of 2.5 seconds counts as 0.01 here, one of 1.5 seconds in full. The countdown stops
    // at 0 because checkReceivedValues reports a negative time-out as out of range.
    for (uint32_t k = 0; k < NUM_SLOTS; ++k) {
        float& t = slotTimeout(*record, k);
        t = t - dt > 0.0f ? t - dt : 0.0f;
    }

    // A joined player back from a race waits for his host's game to show
    // again (lobby state 2) with a deadline of its own, unconnected: a host
    // that left the race first is dropped from the lobby's entries as it
    // goes, and taken for a lost host here it would end that wait at once.
    if (record->lobbyPlayer0Timeout <= 0.0f && record->lobbyState != 2) {
        // The host has renewed slot 0's time-out above. A player's machine comes here when no
        // renewal arrived in time or when user 0 was dropped by an event in this pass.
        if (menu) menu->setActivePage("Multiplayer");
        if (auto* options = kernelService<cOptions>(ClassID::OPTIONS)) options->setActivateDepthOfFieldSetting(0);
        stopOrganizer();
        record->nDisconnectedUsers = 0;
        if (cGameServer* s = gameServer()) s->disconnectAll();
        listenForServers();
        if (menu) {
            // The reason counts just together with a disconnect in this pass; without one it may
            // stem from an earlier lobby, and the general message is shown.
            if (disconnectSeen && record->user0DisconnectReason == 1)
                menu->showMessage("multi_server_is_full_line1", "multi_server_is_full_line2");
            else if (disconnectSeen && record->user0DisconnectReason == 2)
                menu->showMessage("multi_kicked_line1", "multi_kicked_line2");
            else
                menu->showMessage("multi_not_available_line1", "multi_not_available_line2");
        }
        keepRunningInBackground(false);
        record->lobbyState = 4;
        record->playerRole = LOBBY_NONE;
        // The return skips the snapshot at the end of the method, so it is taken here.
        snapshotValues();
        return;
    }

    // The host counts in any case, the others while their time-out runs. The loops below take
    // slots 0 to nLobbyPlayer - 1 as filled, which holds as long as there is no gap between the
    // taken ones.
    record->nLobbyPlayer = 1;
    for (uint32_t k = 1; k < NUM_SLOTS; ++k)
        if (slotTimeout(*record, k) > 0.0f) ++record->nLobbyPlayer;

    if (menu) {
        for (uint32_t k = 0; k < NUM_SLOTS; ++k) {
            // Just the host gets kick buttons, and not for himself or an AI player. Slot 1 has the
            // point "kick.002".
            const bool kickable = u == 0 && k > 0 && slotHuman(*record, k);
            char point[16], object[24];
            std::snprintf(point, sizeof(point), "kick.%03u", k + 1);
            std::snprintf(object, sizeof(object), "lobby_kick.%03u", k + 1);
            menu->setPointDisabled(point, !kickable);
            menu->setObjectVisible(object, kickable);
        }
    }

    // The clock runs through the name's time and then the car's, and starts over: with 5 and 3
    // seconds it goes back to 0 once it passes 8. The name is written while the clock is below 4.5
    // seconds, has just started or the players changed.
    const float visible = record->lobbyPlayerNameVisibleTime;
    const float before = record->lobbyPlayerFlashTime;
    float after = before + dt;
    if (after > visible + record->lobbyPlayerCarVisibleTime) after = 0.0f;
    record->lobbyPlayerFlashTime = after;
    for (uint32_t k = 0; k < NUM_SLOTS; ++k) {
        char* text = slotNameText(*record, k);
        if (int32_t(k) >= record->nLobbyPlayer) {
            text[0] = 0;
            continue;
        }
        if (before == 0.0f || after < 4.5f || changed) copyText(text, slotName(*record, k));
        // True in the one pass that carries the clock across the end of the name's time. The car's
        // name written then stays in place until the clock starts over.
        if (before < visible && after > visible) {
            const int32_t car = slotCar(*record, k);
            if (record->carNames && car >= 0 && car < record->nCarProperty && record->carNames[car])
                copyText(text, brevoldfields::localised(record->carNames[car]));
        }
    }
    // Starts the clock again when somebody came or went, so the next pass writes all names. It
    // must stand before prevNLobbyPlayer is updated.
    if (record->nLobbyPlayer != record->prevNLobbyPlayer) record->lobbyPlayerFlashTime = 0.0f;

    if (client) {
        copyText(slotName(*record, u), profileName());
    } else if (u == 0 && record->nLobbyPlayer != record->prevNLobbyPlayer) {
        // A new draw on each change of number keeps the points within 0 to n - 1: when a fifth
        // player leaves, no one may keep point 4.
        drawStartPoints();
    }
    record->prevNLobbyPlayer = record->nLobbyPlayer;
    showTrackChange();

    for (uint32_t k = 0; k < NUM_SLOTS; ++k) {
        std::string shown;
        if (int32_t(k) < record->nLobbyPlayer)
            shown = std::string(slotName(*record, k)) + ", car " + std::to_string(slotCar(*record, k)) + ", paint " +
                    std::to_string(slotPaint(*record, k));
        if (!shown.empty() && slotReady(*record, k)) shown = " (ready): " + shown;
        else if (!shown.empty()) shown = ": " + shown;
        // The last text of each slot is remembered, so a pass logs just the slots that changed.
        if (shown == loggedSlots[k]) continue;
        loggedSlots[k] = shown;
        if (!shown.empty())
            KLOG_TRG(MODULE_GAME, "cBrevoldTrackMenuScript::stepLobby", "Lobby slot %u%s", k, shown.c_str());
        else
            KLOG_TRG(MODULE_GAME, "cBrevoldTrackMenuScript::stepLobby", "Lobby slot %u is empty again", k);
    }

    if (menu) {
        for (uint32_t k = 0; k < NUM_SLOTS; ++k) {
            char object[16];
            // The ready marks start at 8: slot 0 has "lobby_08a" and slot 4 has "lobby_12a".
            std::snprintf(object, sizeof(object), "lobby_%02ua", k + 8);
            menu->setObjectVisible(object, int32_t(k) < record->nLobbyPlayer && slotReady(*record, k) != 0);
        }
        // Only the host sets the race: a player's keys pass its settings by.
        for (uint32_t i = 1; i <= 7; ++i) {
            char label[16];
            std::snprintf(label, sizeof(label), "lobby_%02ub", i);
            menu->setLabelSkipped(label, u != 0);
        }
    }
    // Repeated here because the number of players may have changed since fillLobbyAiPlayers, and
    // on each machine. One player alone gives 0 laps, which the checked range allows.
    if (record->lobbyRaceType == RACE_TYPE_KNOCKOUT) record->lobbyLapNumber = record->nLobbyPlayer - 1;

    int32_t humans = 0, ready = 0;
    for (uint32_t k = 0; k < NUM_SLOTS; ++k) {
        if (k == 0 || slotHuman(*record, k)) ++humans;
        if (k > 0 && slotReady(*record, k)) ++ready;
    }
    if (u == 0) {
        // The five seats less those of the AI players: two humans among four players make 2 - 4 +
        // 5 = 3.
        if (cGameServer* s = gameServer()) s->setMaxNumPlayers(uint8_t(humans - record->nLobbyPlayer + 5));
        // At least one other player, and all of them ready. Slot 0 is not in ready, hence the + 1:
        // four players need ready to be 3.
        const bool startable = ready > 0 && record->nLobbyPlayer == ready + 1;
        if (menu) {
            menu->setPointDisabled("start", !startable);
            menu->setLabelSkipped("lobby_14", !startable);
        }
    } else if (menu) {
        menu->setLabelSkipped("lobby_14", false);
        menu->setPointDisabled("ready", false);
    }
    if (menu) menu->setObjectVisible("menubackplane.083", false);
    snapshotValues();
}

// Without a valid slot nothing is marked. A player's flag travels to the host, who confirms it in
// stepLobby.
void cBrevoldTrackLobby::setReady(bool ready)
{
    const uint8_t u = ownUserId();
    if (record && u < NUM_SLOTS) slotReady(*record, u) = ready ? 1 : 0;
}

void cBrevoldTrackLobby::sendChatMessage()
{
    if (!record) return;
    char prefix[TEXT_SIZE];
    std::snprintf(prefix, sizeof(prefix), "%s: ", profileName());
    const char* line = record->lobbyChatInputField;
    const size_t prefixLength = std::strlen(prefix);
    // The input field normally starts with the player's own "name: ". What follows it decides
    // whether there is anything to send, and a line of spaces is not sent; the line itself goes
    // out with the prefix.
    const char* rest = std::strncmp(line, prefix, prefixLength) == 0 ? line + prefixLength : line;
    if (rest[std::strspn(rest, " ")] == 0) return;
    const uint8_t u = ownUserId();
    if (u == 0) {
        // The host writes straight into the shared lines. The empty received text matches no
        // message, since collectChat skips empty ones.
        addChatLine(line, "");
    } else if (u < NUM_SLOTS) {
        // The number makes a repeated text differ from the last one.
        chatClock += 1.0f;
        // The number grows by 10 with each message and comes round after 100 of them: a clock of 4
        // gives "40 " and then the line. collectChat cuts it off at the first space. Number and
        // line together are cut to 63 characters.
        const std::string message = std::to_string(int(chatClock * 10.0f) % 1000) + " " + line;
        copyText(slotChatMessage(*record, u), message.c_str());
    }
    copyText(record->lobbyChatInputField, prefix);
    if (menu) menu->playSound("menu_select");
}

cBrevoldTrackLobby::tHostStart cBrevoldTrackLobby::hostStart()
{
    cGameServer* s = gameServer();
    // Once the start flag is up, a second press does nothing.
    if (!record || !s || !s->isHosting() || record->lobbyStartRace != 0) return START_NOTHING;
    int32_t humans = 0, ready = 0;
    for (uint32_t k = 0; k < NUM_SLOTS; ++k) {
        humans += slotHuman(*record, k) ? 1 : 0;
        ready += slotReady(*record, k) ? 1 : 0;
    }
    // The host and the AI players are ready by themselves, so one more means a joined player is
    // ready. With two AI players three ready slots are not enough and four start the race. The
    // flag is a shared member and brings the players along.
    if (ready > record->lobbyAiNumber + 1) {
        record->lobbyStartRace = 1;
        s->disconnectByAddress(BROADCAST);
        return START_LAN_RACE;
    }
    // A joined player who is not ready holds the start back, and so does a host with neither
    // players nor AI.
    if (humans > 0 || ready == 1) return START_NOTHING;
    // Alone with AI players: a free race on the lobby's settings.
    record->freePlayEnvironment = record->lobbyEnvironment;
    record->freePlayAiDifficulty = record->lobbyAiDifficulty;
    record->freePlayAiPlayers = record->lobbyAiNumber;
    record->freePlayLaps = record->lobbyLapNumber;
    record->freePlayRaceType = record->lobbyRaceType;
    record->gameType = GAME_TYPE_FREE_PLAY;
    // The free race runs on the campaign slot selected in the menu. It replaces the lobby's
    // location if it names a race; otherwise the location stays. A selection out of range counts
    // as 0.
    const uint32_t map = record->selectedLevelID >= 0 && record->selectedLevelID < int32_t(NUM_CAMPAIGN_MAPS)
                             ? uint32_t(record->selectedLevelID)
                             : 0;
    const uint32_t slot = record->selectedRaceID >= 0 && record->selectedRaceID < int32_t(NUM_CAMPAIGN_SLOTS)
                              ? uint32_t(record->selectedRaceID)
                              : 0;
    const int32_t race = campaignSlotRace(map, slot);
    if (race >= 0 && race < int32_t(NUM_CAMPAIGN_RACES)) record->lobbyLocation = race;
    if (auto* options = kernelService<cOptions>(ClassID::OPTIONS))
        options->setRaceName(globalBrevoldTrackUnlockTables.races[record->lobbyLocation].name.c_str());
    KLOG_TRG(MODULE_GAME, "cBrevoldTrackMenuScript::pageChange", "A free race from the lobby against %d AI players",
             int(record->lobbyAiNumber));
    if (menu) menu->runLoadSequence("startRaceSeq");
    leaveLobby();
    // The race runs outside the lobby: nothing brings it back there.
    record->playerRole = LOBBY_NONE;
    return START_FREE_RACE;
}

// Callers have tested record. campaignSlotRace leads from map and slot to a race, so the way back
// is a search, and the first match is shown.
void cBrevoldTrackLobby::showTrackChange()
{
    if (record->lobbyLocation == record->prevLobbyLocation) return;
    bool raceFound = false;
    for (uint32_t map = 0; map < NUM_CAMPAIGN_MAPS && !raceFound; ++map)
        for (uint32_t slot = 0; slot < NUM_CAMPAIGN_SLOTS && !raceFound; ++slot)
            if (campaignSlotRace(map, slot) == record->lobbyLocation) {
                raceFound = true;
                if (menu) menu->showLobbyTrack(map, slot);
            }
    if (!raceFound)
        KLOG_ERR(MODULE_GAME, "cBrevoldTrackMenuScript::stepLobby", "ASSERT %s %s:%d", "raceFound", __FILE__, __LINE__);
    // Set even if no slot was found, so the error is logged once for a change and not in each
    // pass.
    record->prevLobbyLocation = record->lobbyLocation;
}

bool cBrevoldTrackLobby::askKick(const char* argument)
{
    static const char* method = "cBrevoldTrackMenuScript::askKick";
    if (!record || !argument) return false;
    const char* digits = std::strncmp(argument, "kick.", 5) == 0 ? argument + 5 : argument;
    char* end = nullptr;
    // Both forms of argument meet here: "kick.003" gives 3 and then slot 2, and a plain "2" gives
    // slot 2 as well.
    long number = std::strtol(digits, &end, 10);
    // The points count the slots from 1, a plain number is the slot itself.
    if (digits != argument) --number;
    // Refuses text without digits or with something after them, such as "2x", and slot 0, since
    // the host cannot kick himself.
    if (end == digits || *end != 0 || number < 1 || number >= long(NUM_SLOTS) || ownUserId() != 0 ||
        !slotHuman(*record, uint32_t(number))) {
        KLOG_WRN(MODULE_GAME, method, "No joined player to kick in <%s>", argument);
        return false;
    }
    const uint32_t slot = uint32_t(number);
    const char* format = brevoldfields::localisedFormat("Do you really want to kick %s?", "s");
    char question[128];
    std::snprintf(question, sizeof(question), format, slotName(*record, slot));
    // Nothing is kicked yet: the slot waits here until kickAskedPlayer is called on the answer.
    record->playerToKick = int32_t(slot);
    if (menu) menu->askYesNo(question);
    return true;
}

void cBrevoldTrackLobby::kickAskedPlayer()
{
    static const char* method = "cBrevoldTrackMenuScript::confirmAreYouSure";
    if (!record) return;
    const int32_t slot = record->playerToKick;
    // Cleared before the checks, so one question leads to one kick at most, even when it is
    // refused below.
    record->playerToKick = -1;
    cGameServer* s = gameServer();
    // The checks of askKick are made again because the player may have left while the question
    // stood open.
    if (!s || ownUserId() != 0 || slot < 1 || slot >= int32_t(NUM_SLOTS) || !slotHuman(*record, uint32_t(slot))) return;
    KLOG_TRG(MODULE_GAME, method, "Kicking lobby slot %d <%s>", int(slot), slotName(*record, uint32_t(slot)));
    s->kickUser(uint8_t(slot));
}

void cBrevoldTrackLobby::stepLobbyStartRace()
{
    static const char* method = "cBrevoldTrackMenuScript::stepLobbyStartRace";
    // Runs on the host and on the players alike, since the flag travels. The load sequence started
    // at the end and the race's own environment keep later passes from doing the work again.
    if (!record || !record->lobbyStartRace) return;
    if (menu && menu->isLoadSequenceRunning("startRaceSeq")) return;
    if (record->loopScriptEnvironment) return;
    // Location, car and paint may have arrived together with the flag, and the location goes into
    // the race table below without another test.
    checkReceivedValues();
    record->gameType = GAME_TYPE_LAN;
    const uint8_t u = ownUserId();
    // The candidate roles remember through the race who was host and who was player;
    // stepMultiplayerLobbyReturn turns them back. A pass that finds a candidate role already set
    // leaves it, and any other role is logged but does not stop the start.
    switch (record->playerRole) {
    case LOBBY_HOST: record->playerRole = LOBBY_HOST_CANDIDATE; break;
    case LOBBY_PLAYER:
        record->playerRole = LOBBY_PLAYER_CANDIDATE;
        // A player who joined by address has no server name: the host's game
        // goes by the host's name, which is found again after the race.
        std::snprintf(record->lastServerName, sizeof(record->lastServerName), "%s",
                      record->lobbyServerName[0] ? record->lobbyServerName : slotName(*record, 0));
        break;
    case LOBBY_HOST_CANDIDATE:
    case LOBBY_PLAYER_CANDIDATE: break;
    default:
        KLOG_ERR(MODULE_GAME, method, "ASSERT %s %s:%d",
                 "stmp->playerRole == cBrevoldTrackMenuScriptNativeStruct::LOBBY_HOST_CANDIDATE || stmp->playerRole == "
                 "cBrevoldTrackMenuScriptNativeStruct::LOBBY_PLAYER_CANDIDATE",
                 __FILE__, __LINE__);
        break;
    }
    if (u < NUM_SLOTS) {
        const char* car = cBrevoldTrack::getMenuCarName(slotCar(*record, u));
        std::snprintf(record->playerCarName, sizeof(record->playerCarName), "%s", car);
        std::snprintf(record->playerWheelName, sizeof(record->playerWheelName), "%s_wheel", car);
        // Material names count from 1 with two digits: paint 0 gives "01".
        std::snprintf(record->playerMaterialName, sizeof(record->playerMaterialName), "%.2d",
                      int(slotPaint(*record, u)) + 1);
    }
    if (auto* options = kernelService<cOptions>(ClassID::OPTIONS))
        options->setRaceName(globalBrevoldTrackUnlockTables.races[record->lobbyLocation].name.c_str());
    for (int32_t k = 0; k < record->nLobbyPlayer && k < int32_t(NUM_SLOTS); ++k) slotReady(*record, uint32_t(k)) = 1;
    KLOG_TRG(MODULE_GAME, method, "The LAN race starts with %d players", int(record->nLobbyPlayer));
    if (menu) menu->runLoadSequence("startRaceSeq");
}

// Needs a candidate role from stepLobbyStartRace. State 1 begins the return, state 2 is a player's
// wait for his host, and state 3 ends it. The host has no wait and opens his lobby anew at once.
void cBrevoldTrackLobby::stepMultiplayerLobbyReturn(float frameTime)
{
    if (!record) return;
    if (record->playerRole == LOBBY_HOST_CANDIDATE && record->lobbyState == 1) {
        // On success this sets the role to host and the state to 3, so the branch is not taken
        // again. Without a server both stay and the next pass tries once more.
        hostGame();
        if (menu) menu->setActivePage("MultiplayerLobby");
        KLOG_DBG(MODULE_GAME, "cBrevoldTrackMenuScript::stepMultiplayerLobbyReturn", DBG_1, "LOBBY HOST CONNECTED");
        KLOG_TRG(MODULE_GAME, "cBrevoldTrackMenuScript::stepMultiplayerLobbyReturn", "Back in the LAN lobby as its host");
    } else if (record->playerRole == LOBBY_PLAYER_CANDIDATE && record->lobbyState == 1) {
        if (menu) menu->setActivePage("MultiplayerLobby");
        KLOG_TRG(MODULE_GAME, "cBrevoldTrackMenuScript::stepMultiplayerLobbyReturn",
                 "Back in the LAN lobby, waiting for its host");
        listenForServers();
        keepRunningInBackground(false);
        record->lobbyState = 2;
        record->timer = 0.0f;
        // Gives the running time-outs the longest span for the wait. Those at 0 stay there, so
        // empty slots do not come back as players.
        for (uint32_t k = 0; k < NUM_SLOTS; ++k)
            if (slotTimeout(*record, k) != 0.0f) slotTimeout(*record, k) = AWAY_TIMEOUT;
    } else if (record->playerRole == LOBBY_PLAYER_CANDIDATE && record->lobbyState == 2) {
        // The name saved at the race's start is put back in each pass, as lobbyServerName may have
        // been cleared or changed in the meantime.
        std::snprintf(record->lobbyServerName, sizeof(record->lobbyServerName), "%s", record->lastServerName);
        // The wait ends in two ways: the time runs out, or the host's name shows in the server
        // list, which sets the timer to its end. Either way the join is tried in a following pass,
        // not in this one.
        if (record->timer < AWAY_TIMEOUT) {
            record->timer += frameTime;
            if (menu) menu->showWaitingForHost();
            char(*servers[])[32] = {&record->server0_Name, &record->server1_Name, &record->server2_Name,
                                    &record->server3_Name, &record->server4_Name, &record->server5_Name};
            for (int32_t i = 0; i < record->nMultiplayerServer && i < 6; ++i)
                if (std::strncmp(*servers[i], record->lobbyServerName, 32) == 0) record->timer = AWAY_TIMEOUT;
            return;
        }
        // Success sets state 3 and the player's role, which ends this branch. After a failure the
        // timer stays at its end, so the next pass tries again without a new wait.
        if (connectToLobbyServer(record->lobbyServerName)) {
            KLOG_DBG(MODULE_GAME, "cBrevoldTrackMenuScript::stepMultiplayerLobbyReturn", DBG_1,
                     "LOBBY CLIENT CONNECTED");
            KLOG_TRG(MODULE_GAME, "cBrevoldTrackMenuScript::stepMultiplayerLobbyReturn",
                     "Back in the LAN lobby of <%s>", record->lobbyServerName);
            // The wait's box goes: its cancel would leave the lobby just joined.
            if (menu) menu->setActivePage("MultiplayerLobby");
        } else if (menu) {
            menu->showMessage("multi_failed_to_connect_line1", "multi_failed_to_connect_line2");
        }
    }
}
