// A LAN race's part of the race set-up: the cars of the other machines, the
// LAN race script with its shared fields, and their teardown.
#include <cstdio>
#include <cstring>

#include "base/config/options.h"
#include "game/brevoldtrack/brevoldtrack.h"
#include "game/brevoldtrack/car/brevoldtrackscriptcomponent.h"
#include "game/brevoldtrack/lan/brevoldtracklanrace.h"
#include "game/brevoldtrack/lan/brevoldtracklobby.h"
#include "game/brevoldtrack/profile/brevoldtrackprofile.h"
#include "game/brevoldtrack/race/brevoldtrackpause.h"
#include "game/brevoldtrack/race/brevoldtrackraceconfig.h"
#include "game/brevoldtrack/race/brevoldtrackracetype.h"
#include "game/brevoldtrack/records/brevoldtrackcarcontrolscriptdata.h"
#include "game/brevoldtrack/records/brevoldtrackfields.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "implementation/base/iconfigresource.h"
#include "implementation/base/ionlinegameorganizer.h"
#include "implementation/base/itransmitter.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/physics/icarphysicscomponent.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/dependencygraph.h"
#include "network/gameserver.h"
#include "script/scriptcomponentmaker.h"

// What a player sees happen in the race goes to the trigger log, which the
// game shows on its console.
#define KLOG_TRG(module, method, ...) KLOG(trigger, module, method, __VA_ARGS__)

namespace {

constexpr uint32_t N = cBrevoldTrackLanGameScript::NUM_PLAYERS;

ITransmitter* transmitter() { return kernelService<ITransmitter>(ClassID::TRANSMITTER); }
IOnlineGameOrganizer* organizer() { return kernelService<IOnlineGameOrganizer>(ClassID::ONLINE_GAME_ORGANIZER); }

// Gives null both for a missing record and for a car without physics, so callers need one test
// before they hand the chassis to the transmitter.
IObject* chassisOf(const tBrevoldTrackCarRecord* record)
{
    return record && record->carPhysics ? record->carPhysics->getChassisObject() : nullptr;
}

// The menu's lobby value of slot k, by its field name pattern.
int32_t lobbyInt(IScriptEnvironment* menu, const char* format, uint32_t k, int32_t fallback = 0)
{
    // The format takes one unsigned slot number: "lobbyPlayer%uHuman" with k = 2 reads
    // "lobbyPlayer2Human". A longer field name would be cut at 47 characters and then name another
    // field.
    char field[48];
    std::snprintf(field, sizeof(field), format, unsigned(k));
    return brevoldfields::getInt(menu, field, fallback);
}

// Lobby start points count from 0 and the race's from 1, so one is added: 3 becomes 4, and -1 or
// less becomes 0. The sum is done in 64 bits because the largest int32_t plus one would overflow.
uint8_t startPointFromLobby(int32_t lobbyPoint)
{
    // A start point from the lobby is a peer's number: keep it to the level's point range.
    const int64_t point = int64_t(lobbyPoint) + 1;
    // Clamped before the cast, since a plain cast of 256 would wrap to 0.
    return uint8_t(point < 0 ? 0 : point > 255 ? 255 : point);
}

} // namespace

// True for a race set up in the lobby menu. A race started from the options is told by networkRace
// instead, which is why the code below tests the two together or apart.
bool cBrevoldTrack::isLobbyLanRace() const
{
    return menuEnvironment && getMenuInt("gameType") == GAME_TYPE_LAN;
}

// Copies the three names as a set: if one is missing or empty, the result is false and the buffers
// stay untouched. The one size holds for all three buffers; 32 bytes take the longest text of 31
// characters with its end.
bool cBrevoldTrack::menuPlayerCar(char* car, char* wheel, char* paint, uint32_t size) const
{
    if (!menuEnvironment || raceType == RACE_TYPE_TUTORIAL) return false;
    const char* c = brevoldfields::getText(menuEnvironment, "playerCarName");
    const char* w = brevoldfields::getText(menuEnvironment, "playerWheelName");
    const char* p = brevoldfields::getText(menuEnvironment, "playerMaterialName");
    if (!c || !w || !p || !c[0] || !w[0] || !p[0]) return false;
    std::snprintf(car, size, "%.31s", c);
    std::snprintf(wheel, size, "%.31s", w);
    std::snprintf(paint, size, "%.31s", p);
    return true;
}

// Settles networkRace, then hosts or joins. networkRace says that a network race was asked for,
// not that the connection stands: a failed join goes to the log and leaves it set.
void cBrevoldTrack::initNetworkRaceFromOptions()
{
    static const char* method = "cBrevoldTrack::initRaceNew";
    // No host named (the text "NULL", or nothing at all) is no network race.
    const char* host = options ? options->getConnectToHost() : nullptr;
    networkRace = host && host[0] && std::strcmp(host, "NULL") != 0;
    cGameServer* server = kernelService<cGameServer>(ClassID::GAME_SERVER);
    const bool hosts = options && options->getCreateServer();
    // The port switch comes before hostLanGame and connectToHost below, and is skipped once this
    // machine hosts or has a user id, so a session that already runs keeps its ports.
    if ((hosts || networkRace) && server && !server->isHosting() && server->getUserId() == cBrevoldTrackLanGameScript::NO_USER)
        applyLanPortSwitch(commandLine);
    // Hosting wins over a host name: with both options set, this machine hosts and does not join.
    if (hosts) {
        if (IOnlineGameOrganizer* o = organizer()) o->enableRelay();
        if (server && !server->isHosting()) {
            server->hostLanGame("Server");
            KLOG_TRG(MODULE_GAME, method, "The network race is hosted as <Server>");
        }
        // Set here because the hosting machine may name no host, which left the flag false above.
        networkRace = true;
    } else if (networkRace && server && server->getUserId() == cBrevoldTrackLanGameScript::NO_USER) {
        // The machine that does not host joins the host the options name.
        const bool joined = server->connectToHost(host);
        KLOG_TRG(MODULE_GAME, method, "Joining the network race at <%s>%s", host, joined ? "" : " failed");
    }
    // A network race whose window is in the background runs on without
    // drawing, as a lobby race does: frozen, it would drop the other machine.
    if (networkRace) keepRunningInBackground(true);
}

// Does nothing without a transmitter or a chassis, or outside a LAN or network race, so callers
// need not test for these. k is the car's slot: 3 registers "player3" with number 3, while N or
// more registers "unnamed" with number 1.
void cBrevoldTrack::registerCarWithTransmitter(tBrevoldTrackCarRecord* record, uint32_t k)
{
    ITransmitter* t = transmitter();
    IObject* chassis = chassisOf(record);
    if (!t || !chassis || !(isLobbyLanRace() || networkRace)) return;
    char name[64];
    if (k < N)
        std::snprintf(name, sizeof(name), "CAR (PLAYER): player%u", unsigned(k));
    else
        std::snprintf(name, sizeof(name), "CAR (PLAYER): unnamed");
    t->registerObject(name, chassis, 1, uint8_t(k < N ? k : 1));
}

// AI cars take the lobby slots after the humans. With two humans, AI car 1 has slot 3; if
// lobbyPlayer3Startpoint is 2, it starts at point 3. Outside a LAN or network race, or without a
// usable slot, car i starts at point i + 1.
void cBrevoldTrack::placeAiCarForLan(tBrevoldTrackCarRecord* record, uint8_t i)
{
    uint8_t startPoint = uint8_t(i + 1);
    if (isLobbyLanRace() || networkRace) {
        // Widened to 64 bits because the lobby's number is not bounded here, and adding i to a
        // very large one would overflow.
        const int64_t slot = int64_t(getMenuInt("lobbyHumanNumber")) + i;
        if (slot >= 1 && slot <= 4)
            startPoint = startPointFromLobby(lobbyInt(menuEnvironment, "lobbyPlayer%uStartpoint", uint32_t(slot)));
        // A slot outside 0-4 is passed as N, which registers the car as unnamed. Slot 0 is
        // accepted here although the start point above keeps its default for it.
        registerCarWithTransmitter(record, slot >= 0 && slot < int64_t(N) ? uint32_t(slot) : N);
    }
    placeCar(record, startPoint);
}

// Creates, registers, marks and places one car for each online player of the race settings. The
// index i selects the player's settings, while the user id selects the lobby slot and goes to the
// transmitter.
void cBrevoldTrack::initOnlineCars()
{
    static const char* method = "cBrevoldTrack::initOnlineCars";
    if (!raceConfig) return;
    ITransmitter* t = transmitter();
    for (uint8_t i = 0; i < raceConfig->getNumOnlinePlayer(); ++i) {
        const char* carName = raceConfig->getOnlineCarName(i);
        tBrevoldTrackCarRecord* record = nullptr;
        // The car is created inside the callback, so that it is built with this player's paint in
        // force; record is captured by reference to bring the result out.
        withCarPaint(carName, raceConfig->getOnlineCarMaterial(i), [&] {
            record = createCar(carName, raceConfig->getOnlineWheelName(i), false, dependencyGraph, nullptr, true,
                               globalLevel, false);
        });
        // A car that could not be created is passed over without shifting the others, as i still
        // points at the right player's settings.
        if (!record) continue;
        const uint8_t user = raceConfig->getOnlinePlayerUserID(i);
        if (t && chassisOf(record)) {
            char name[64];
            std::snprintf(name, sizeof(name), "CAR (LAN PLAYER): %s ", raceConfig->getOnlinePlayerName(i));
            t->registerObject(name, chassisOf(record), 1, user);
        }
        IScriptEnvironment* environment = record->carComponent ? record->carComponent->getEnvironment() : nullptr;
        brevoldfields::setInt(environment, "aiControl", 0);
        brevoldfields::setInt(environment, "onlineCar", 1);
        uint8_t startPoint = uint8_t(i + 1);
        // The start point has three sources and the last that applies wins: i + 1, then the lobby
        // value of the user's slot, then the race settings in a network race. The test on user
        // keeps the field name within the five lobby slots.
        if (isLobbyLanRace() && user < N) startPoint = startPointFromLobby(lobbyInt(menuEnvironment, "lobbyPlayer%uStartpoint", user));
        if (networkRace) startPoint = uint8_t(raceConfig->getPlayerStartPoint(i + 1) & 0xFF);
        KLOG_DBG(MODULE_GAME, method, DBG_0, "Online car start point: %d", int(startPoint));
        placeCar(record, startPoint);
    }
}

// Creates the LAN script and fills its record from the menu, the race settings and the server. The
// loop script has to exist before, as its record and environment are stored and linked here.
// killLanGame undoes the links and registrations.
void cBrevoldTrack::initLanGameScript()
{
    static const char* method = "cBrevoldTrack::initLanGameScript";
    cGameServer* server = kernelService<cGameServer>(ClassID::GAME_SERVER);
    // No server and a server that has not given an id look the same from here on. Together with
    // networkRace being false, this means one machine racing alone.
    const uint8_t u = server ? server->getUserId() : cBrevoldTrackLanGameScript::NO_USER;
    // The race settings were read before the race state existed: a race
    // without AI cars (which read them again) takes its laps now.
    if (raceConfigResource && raceConfig && raceConfig->getNumAiOpponent() == 0) raceConfigResource->load();
    IScriptComponent* component = makeScriptComponent(new cBrevoldTrackLanGameScriptResource(), nullptr, method);
    if (!component) return;
    // Stored before the record is checked, so that killLanGame can still release the component
    // when the method returns at the check.
    lanGameScriptComponent = component;
    IScriptEnvironment* environment = component->getEnvironment();
    tBrevoldTrackLanGameRecord* s = cBrevoldTrackLanGameScript::getRecord(environment);
    if (!KCHECK(MODULE_GAME, method, s != NULL)) return;
    if (globalLoopScriptStruct) globalLoopScriptStruct->lanGameScriptData = s;

    s->loopScript = nullptr;
    s->raceMode = raceType;
    s->loopData = globalLoopScriptStruct;
    s->loopEnvironment = globalLoopScriptComponent ? globalLoopScriptComponent->getEnvironment() : nullptr;
    s->pause = pauseNode;
    s->cutsceneData = globalLoopScriptStruct ? globalLoopScriptStruct->cutSceneData : nullptr;
    s->nPlayer = getMenuInt("nLobbyPlayer");
    s->nAiPlayer = getMenuInt("lobbyAiNumber");
    s->countdownTime = 40.0f;
    // A machine alone gets one player and no AI cars whatever the lobby fields say; further down
    // it also gets user id 0 and the profile's name.
    if (u == cBrevoldTrackLanGameScript::NO_USER && !networkRace) {
        s->nPlayer = 1;
        s->nAiPlayer = 0;
    }
    // A network race is for two machines and does not take its player count from the lobby.
    if (networkRace) {
        s->nPlayer = 2;
        s->countdownTime = 30.0f;
    }
    // The counts come from other machines: the race has five car slots.
    if (s->nPlayer < 0) s->nPlayer = 0;
    if (s->nPlayer > int32_t(N)) s->nPlayer = int32_t(N);
    if (s->nAiPlayer < 0) s->nAiPlayer = 0;
    // Limited after nPlayer, because the corrected player count is the bound: 9 players with 7 AI
    // cars become 5 and 5.
    if (s->nAiPlayer > s->nPlayer) s->nAiPlayer = s->nPlayer;

    // killLanGame removes these same links, so a link added here needs its counterpart there.
    if (dependencyGraph) {
        if (timerNode) dependencyGraph->addLink(timerNode, component, 1, 0);
        if (pauseNode) dependencyGraph->addLink(component, pauseNode, 1, 0);
        if (globalLoopScriptComponent) dependencyGraph->addLink(component, globalLoopScriptComponent, 1, 0);
    }

    IOnlineGameOrganizer* o = organizer();
    ITransmitter* t = transmitter();
    // networkRace decides which names are visited. killLanGame walks the same lists with the same
    // flag, so the flag must not change in between, or names would stay registered.
    if (o) cBrevoldTrackLanGameScript::forEachOrganizerName(networkRace, [&](const char* name) {
            o->registerScriptEnvironment(environment, name);
        });
    if (t) cBrevoldTrackLanGameScript::forEachTransmitterName(networkRace, [&](const char* name) {
            t->registerScriptEnvironment(environment, name);
        });
    if (o) o->registerScriptEnvironment(environment, cBrevoldTrackLanGameScript::START_RACE_NAME);

    // Slot 0 is this machine's own car, whatever its user id; the AI cars follow and then the
    // online cars.
    s->playerUserIDs[0] = u == cBrevoldTrackLanGameScript::NO_USER && !networkRace ? 0 : u;
    // User 0 numbers the other slots past the online players' ids, and the loop below then puts
    // the online players' real ids over theirs. With two online players (ids 1 and 2) and one AI
    // car, slots 1-4 first get 3, 4, 5, 6 and end as 3, 1, 2, 6. The 6 has no car and no name.
    if (u == 0)
        for (uint32_t k = 1; k < N; ++k) s->playerUserIDs[k] = uint8_t(raceConfig ? raceConfig->getNumOnlinePlayer() + k : k);
    const uint32_t nAi = raceConfig ? raceConfig->getNumAiOpponent() : 0;
    // The online cars start behind slot 0 and the AI cars; the bound drops players who would fall
    // past the fifth slot.
    for (uint8_t i = 0; raceConfig && i < raceConfig->getNumOnlinePlayer(); ++i)
        if (1 + nAi + i < N) s->playerUserIDs[1 + nAi + i] = raceConfig->getOnlinePlayerUserID(i);

    // Names and first positions go by lobby slot, which is the user id, and not by the car order
    // of playerUserIDs. k stays below N, so nameOf and positionOf do not return null here.
    for (uint32_t k = 0; k < N; ++k) {
        char field[48];
        std::snprintf(field, sizeof(field), "lobbyPlayer%uName", unsigned(k));
        const char* name = brevoldfields::getText(menuEnvironment, field);
        std::snprintf(cBrevoldTrackLanGameScript::nameOf(*s, k), sizeof(s->player0Name), "%.31s", name ? name : "");
        *cBrevoldTrackLanGameScript::positionOf(*s, k) = lobbyInt(menuEnvironment, "lobbyPlayer%uStartpoint", k);
    }
    s->nitroDecreaseFactor0 = multiNitroDecreaseFactors[0];
    s->nitroDecreaseFactor1 = multiNitroDecreaseFactors[1];
    s->nitroDecreaseFactor2 = multiNitroDecreaseFactors[2];
    s->nitroDecreaseFactor3 = multiNitroDecreaseFactors[3];
    s->nitroDecreaseFactor4 = multiNitroDecreaseFactors[4];
    s->player0Human = lobbyInt(menuEnvironment, "lobbyPlayer%uHuman", 0);
    s->player1Human = lobbyInt(menuEnvironment, "lobbyPlayer%uHuman", 1);
    s->player2Human = lobbyInt(menuEnvironment, "lobbyPlayer%uHuman", 2);
    s->player3Human = lobbyInt(menuEnvironment, "lobbyPlayer%uHuman", 3);
    s->player4Human = lobbyInt(menuEnvironment, "lobbyPlayer%uHuman", 4);
    // Kept as the lobby counts them, from 0, without the one that startPointFromLobby adds when a
    // car is placed.
    s->player0StartPoint = lobbyInt(menuEnvironment, "lobbyPlayer%uStartpoint", 0);
    s->player1StartPoint = lobbyInt(menuEnvironment, "lobbyPlayer%uStartpoint", 1);
    s->player2StartPoint = lobbyInt(menuEnvironment, "lobbyPlayer%uStartpoint", 2);
    s->player3StartPoint = lobbyInt(menuEnvironment, "lobbyPlayer%uStartpoint", 3);
    s->player4StartPoint = lobbyInt(menuEnvironment, "lobbyPlayer%uStartpoint", 4);
    // Overrides the menu values read above, so it has to stay behind them.
    if (networkRace) s->player0Human = s->player1Human = 1;

    s->userID = u;
    if (globalLoopScriptStruct) {
        // Turns the order from user ids to car slots: in the example above, slot 2 shows the name
        // of user 1. The entries point into the record's name fields and are no copies, so they
        // hold no longer than the record does.
        for (uint32_t k = 0; k < N; ++k) {
            const uint8_t id = s->playerUserIDs[k];
            // An id outside 0-4 has no name behind it.
            globalLoopScriptStruct->playerNames[k] = id < N ? cBrevoldTrackLanGameScript::nameOf(*s, id) : "";
        }
        if (u == cBrevoldTrackLanGameScript::NO_USER && !networkRace && globalBrevoldTrackProfile)
            globalLoopScriptStruct->playerNames[0] =
                globalBrevoldTrackProfile->getProfileName(cBrevoldTrackProfile::ACTIVE_PROFILE);
    }

    // Losses noted in the menu's fields before the race are carried over into the record, so that
    // the race script sees players who left during loading.
    s->nDisconnectedUsers = getMenuInt("nDisconnectedUsers");
    s->nTimeoutUsers = getMenuInt("nTimeoutUsers");
    for (uint32_t k = 0; k < N; ++k) {
        char field[48];
        std::snprintf(field, sizeof(field), "disconnectedUser%u", unsigned(k));
        brevoldfields::setInt(environment, field, getMenuInt(field));
        std::snprintf(field, sizeof(field), "timeoutUser%u", unsigned(k));
        brevoldfields::setInt(environment, field, getMenuInt(field));
    }
    // Runs after the names and loss reports are copied, since it bounds what the record holds at
    // this moment.
    cBrevoldTrackLanGameScript::checkReceived(*s);
    // Clearing the counts keeps a later race from taking the same losses over again; the user
    // entries may stay, as the count says how many are valid.
    brevoldfields::setInt(menuEnvironment, "nDisconnectedUsers", 0);
    brevoldfields::setInt(menuEnvironment, "nTimeoutUsers", 0);
    // The server gets the record's environment after the copy above, which would otherwise
    // overwrite losses already written there.
    if (server) {
        server->setDisconnectedUsersEnvironment(environment);
        server->setTimeoutUsersEnvironment(environment);
    }
    KLOG_TRG(MODULE_GAME, method, "LAN race of %d cars (%d AI) as user %d, %d laps", int(s->nPlayer),
             int(s->nAiPlayer), int(u),
             int(brevoldfields::getInt(globalLoopScriptComponent ? globalLoopScriptComponent->getEnvironment() : nullptr,
                                       "laps", -1)));
}

// Takes the LAN race down in an order that matters: network services, graph links, pointers into
// the record, the server's session, and last the component. Without a component it returns at
// once, so a second call does nothing.
void cBrevoldTrack::killLanGame()
{
    if (!lanGameScriptComponent) return;
    IScriptEnvironment* environment = lanGameScriptComponent->getEnvironment();
    IOnlineGameOrganizer* o = organizer();
    ITransmitter* t = transmitter();
    // Both services stop before their fields are withdrawn, so they are not running on a
    // half-emptied list.
    if (o) o->stop();
    if (t) t->stop();
    if (o) {
        cBrevoldTrackLanGameScript::forEachOrganizerName(networkRace, [&](const char* name) {
            o->unregisterScriptEnvironment(environment, name);
        });
        o->unregisterScriptEnvironment(environment, cBrevoldTrackLanGameScript::START_RACE_NAME);
    }
    if (t) {
        cBrevoldTrackLanGameScript::forEachTransmitterName(networkRace, [&](const char* name) {
            t->unregisterScriptEnvironment(environment, name);
        });
        // The chassis are looked up again through the car records, so this has to run while the
        // cars still exist.
        for (const tBrevoldTrackCarRecord* record : cars)
            if (IObject* chassis = chassisOf(record)) t->unregisterObject(chassis);
    }
    // The links are found by their end nodes, so timerNode, pauseNode and the loop script must
    // still be the ones initLanGameScript linked.
    if (dependencyGraph) {
        if (timerNode) dependencyGraph->removeLink(timerNode, lanGameScriptComponent);
        if (pauseNode) dependencyGraph->removeLink(lanGameScriptComponent, pauseNode);
        if (globalLoopScriptComponent) dependencyGraph->removeLink(lanGameScriptComponent, globalLoopScriptComponent);
        lanGameScriptComponent->remove(dependencyGraph);
    }
    // The loop script's pointers lead into the record, so they are reset before the component is
    // released. The names become empty texts and not null, which keeps them readable as strings.
    if (globalLoopScriptStruct) {
        globalLoopScriptStruct->lanGameScriptData = nullptr;
        for (const char*& name : globalLoopScriptStruct->playerNames) name = "";
    }
    // The server lets go of the script's environment first, so that players lost while the session
    // closes are not written to a component about to be released.
    if (cGameServer* server = kernelService<cGameServer>(ClassID::GAME_SERVER)) {
        server->setDisconnectedUsersEnvironment(nullptr);
        server->setTimeoutUsersEnvironment(nullptr);
        // A host closes its game, while a client leaves the server it knows by name; both then
        // drop the connections that remain.
        if (server->isHosting())
            server->stopLanGame();
        else
            server->disconnect(lanServerName);
        server->disconnectAll();
    }
    // Fetched before the release, because the component cannot be asked for its resource
    // afterwards.
    IScriptResource* resource = lanGameScriptComponent->getResource();
    releaseKernelObject(lanGameScriptComponent);
    releaseKernelObject(resource);
    // The null pointer is what the test at the top of this method relies on.
    lanGameScriptComponent = nullptr;
}
