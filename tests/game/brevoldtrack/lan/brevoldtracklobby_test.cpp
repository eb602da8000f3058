#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/config/configreader.h"
#include "base/onlinegameorganizer.h"
#include "game/brevoldtrack/brevoldtrack.h"
#include "game/brevoldtrack/lan/brevoldtracklobby.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuscript.h"
#include "game/brevoldtrack/records/brevoldtrackmenuscriptdata.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuunlocks.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/kerneltimer.h"
#include "network/gameserver.h"
#include "network/langameserverlink.h"
#include "platform/net/sockets.h"
#include "platform/os/clock.h"
#include "script/nativestructcontainer.h"
#include "script/scriptenvironment.h"
#include "support/gameport.h"
#include "support/logcapture.h"

namespace {

uint64_t fakeNow = 0;
uint64_t fakeClock()
{
    return fakeNow;
}

uint32_t dotted(const char* text)
{
    uint32_t address = 0;
    platform::netParseDotted(text, address);
    return address;
}

// What the lobby asked of its menu.
struct cMenuRecorder : IBrevoldTrackLobbyMenu {
    void setActivePage(const char* name) override { page = name; }
    bool runLoadSequence(const char* name) override
    {
        sequences.push_back(name);
        return true;
    }
    bool isLoadSequenceRunning(const char*) override { return false; }
    void showMessage(const char* line1, const char*) override { messages.push_back(line1); }
    void setPointDisabled(const char* point, bool disabled) override { disabledPoints[point] = disabled; }
    void setObjectVisible(const char* name, bool visible) override { visibleObjects[name] = visible; }
    void playSound(const char*) override {}
    const char* getProfileName() override { return profile.c_str(); }
    void askYesNo(const char* text) override { question = text; }
    void setLabelSkipped(const char* name, bool skipped) override { skippedLabels[name] = skipped; }
    void showLobbyTrack(uint32_t map, uint32_t slot) override { tracks.emplace_back(map, slot); }

    std::string profile, page, question;
    std::vector<std::string> sequences, messages;
    std::map<std::string, bool> disabledPoints, visibleObjects, skippedLabels;
    std::vector<std::pair<uint32_t, uint32_t>> tracks;
};

// One machine of a LAN lobby: its game server, its organizer and its menu record.
struct tMachine {
    cGameServer server;
    cOnlineGameOrganizer organizer;
    IScriptEnvironment* environment = nullptr;
    cBrevoldTrackMenuScriptNativeStruct* record = nullptr;
    cMenuRecorder menu;
    cBrevoldTrackLobby lobby;

    tMachine(const tLanSettings& settings, const char* profile)
    {
        server.setSettings(settings);
        organizer.setLanGameServer(&server);
        environment = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
        environment->addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, cBrevoldTrackMenuScript::RECORD_NAME);
        record = cBrevoldTrackMenuScript::getRecord(environment);
        std::memset(static_cast<void*>(record), 0, sizeof(*record));
        record->serverToConnectIP = record->serverToConnectPort = 0xFFFFFFFFu;
        record->lobbyState = 4;
        record->loadedCarID = -1;
        record->lobbyPlayerNameVisibleTime = record->lobbyPlayerCarVisibleTime = 5.0f;
        menu.profile = profile;
        lobby.setRecord(record);
        lobby.setMenu(&menu);
        lobby.setServices(&server, &organizer);
        lobby.setEnvironment(environment);
    }
    ~tMachine()
    {
        lobby.releaseSharedMembers();
        EXPECT_EQ(organizer.getNEntry(), 0u);
        releaseKernelObject(environment);
    }
};

class LobbyOverLan : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakeNow = 1000000;
        platform::setClockSource(fakeClock);
        createKernelContext();
        using R = tRegistration;
        static const tKernelClassRow rows[] = {
            {ClassID::SCRIPT_ENVIRONMENT, R::FACTORY, createScriptEnvironment},
            {ClassID::CONFIG_READER, R::FACTORY, createConfigReader},
        };
        registerKernelClasses(rows);
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, container);
        registerBrevoldTrackScriptData();
        timer = new cWin32KernelTimer();
        setKernelService(ClassID::KERNEL_TIMER, timer);
        installLanGameServerLink();
        port = freeGamePort();
        ASSERT_NE(port, 0);
        tLanSettings settings;
        settings.gamePort = port;
        settings.datagramPort = uint16_t(port + 1);
        settings.discoveryPort = 0;
        settings.broadcastAddress = dotted("127.255.255.255");
        settings.kickWaitMs = 10;
        host = std::make_unique<tMachine>(settings, "Ann");
        // The joining machine knows only what its player typed: address and port.
        settings.gamePort = settings.datagramPort = 0;
        settings.localAddress = dotted("127.0.0.2");
        client = std::make_unique<tMachine>(settings, "Bob");
    }
    void TearDown() override
    {
        if (HasFailure()) std::printf("%s\n", log->all().c_str());
        client.reset();
        host.reset();
        removeLanGameServerLink();
        setKernelService(ClassID::KERNEL_TIMER, nullptr);
        delete timer;
        unregisterBrevoldTrackScriptData();
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, nullptr);
        delete container;
        using R = tRegistration;
        static const tKernelShutdownRow rows[] = {{ClassID::CONFIG_READER, R::FACTORY},
                                                  {ClassID::SCRIPT_ENVIRONMENT, R::FACTORY}};
        unregisterKernelClasses(rows);
        destroyKernelContext();
        platform::setClockSource(nullptr);
    }

    // Passes of 20 ms in the game's order: servers, organizers, then the menus.
    bool pumpUntil(const std::function<bool()>& done, int passes = 300)
    {
        for (int i = 0; i < passes; ++i) {
            fakeNow += 20000;
            timer->update();
            for (tMachine* m : {host.get(), client.get()}) m->server.resolve();
            for (tMachine* m : {host.get(), client.get()}) m->organizer.resolve();
            for (tMachine* m : {host.get(), client.get()})
                if (m->record->lobbyState == 3 || m->record->serverToConnectIP != 0xFFFFFFFFu)
                    m->lobby.stepLobby(0.02f);
            if (done()) return true;
            platform::sleepMilliseconds(1);
        }
        return false;
    }

    // The host opens its lobby, the other machine joins by the address and port of its command line.
    void hostAndJoin()
    {
        host->record->loadedCarID = 3;
        host->record->currCarPaintID = 1;
        host->lobby.hostGame();
        client->record->currCarID = 7;
        client->record->currCarPaintID = 2;
        client->record->serverToConnectIP = 0x7F000001u;
        client->record->serverToConnectPort = port;
        client->record->lobbyState = 3;
        ASSERT_TRUE(pumpUntil([&] {
            return host->record->nLobbyPlayer == 2 && host->record->lobbyPlayer1Car == 7 &&
                   std::strcmp(host->record->lobbyPlayer1Name, "Bob") == 0 && client->record->nLobbyPlayer == 2 &&
                   std::strcmp(client->record->lobbyPlayer0Name, "Ann") == 0 && client->record->lobbyPlayer0Car == 3;
        }));
    }

    LogScope log;
    cNativeStructContainer* container = new cNativeStructContainer();
    cWin32KernelTimer* timer = nullptr;
    uint16_t port = 0;
    std::unique_ptr<tMachine> host, client;
};

TEST_F(LobbyOverLan, JoinByAddressAndPortShowsBothCarsAndChat)
{
    hostAndJoin();
    EXPECT_EQ(client->server.getUserId(), 1);
    EXPECT_EQ(client->record->playerRole, cBrevoldTrackLobby::LOBBY_PLAYER);
    EXPECT_EQ(host->record->playerRole, cBrevoldTrackLobby::LOBBY_HOST);
    EXPECT_EQ(host->record->lobbyPlayer1PaintID, 2);
    EXPECT_EQ(client->record->lobbyPlayer0PaintID, 1);
    EXPECT_EQ(host->record->lobbyPlayer1Human, 1);
    EXPECT_NE(log->all().find("Joining the game at 127.0.0.1:"), std::string::npos);

    // Both lines reach both machines once, the client's through the host.
    std::snprintf(client->record->lobbyChatInputField, 64, "Bob: hello");
    client->lobby.sendChatMessage();
    EXPECT_STREQ(client->record->lobbyChatInputField, "Bob: ");
    ASSERT_TRUE(pumpUntil([&] { return std::strcmp(client->record->chatLine0, "Bob: hello") == 0; }));
    std::snprintf(host->record->lobbyChatInputField, 64, "Ann: hi");
    host->lobby.sendChatMessage();
    ASSERT_TRUE(pumpUntil([&] { return std::strcmp(client->record->chatLine1, "Ann: hi") == 0; }));
    pumpUntil([] { return false; }, 20);
    EXPECT_STREQ(host->record->chatLine0, "Bob: hello");
    EXPECT_STREQ(host->record->chatLine1, "Ann: hi");
    EXPECT_STREQ(host->record->chatLine2, "");

    // A blank line is not sent.
    std::snprintf(client->record->lobbyChatInputField, 64, "Bob:    ");
    client->lobby.sendChatMessage();
    EXPECT_STREQ(client->record->lobbyPlayer1ChatMessage + std::strcspn(client->record->lobbyPlayer1ChatMessage, " ") + 1,
                 "Bob: hello");
}

TEST_F(LobbyOverLan, StartWaitsForReadyPlayersThenBothMachinesStartTheRace)
{
    hostAndJoin();
    pumpUntil([] { return false; }, 5);
    EXPECT_TRUE(host->menu.disabledPoints["start"]);
    EXPECT_FALSE(client->menu.disabledPoints["carselect"]);
    // The keys pass by what cannot be used: the host's start caption until it can start.
    EXPECT_TRUE(host->menu.skippedLabels["lobby_14"]);
    EXPECT_FALSE(client->menu.skippedLabels["lobby_14"]);
    EXPECT_FALSE(client->menu.skippedLabels["lobby_13"]);

    client->lobby.setReady(true);
    ASSERT_TRUE(pumpUntil([&] { return !host->menu.disabledPoints["start"]; }));
    EXPECT_TRUE(client->menu.disabledPoints["carselect"]); // a ready player keeps his car
    EXPECT_FALSE(host->menu.skippedLabels["lobby_14"]);
    EXPECT_TRUE(client->menu.skippedLabels["lobby_13"]);
    EXPECT_FALSE(host->menu.skippedLabels["lobby_13"]);
    for (tMachine* m : {host.get(), client.get()}) {
        ASSERT_EQ(m->menu.visibleObjects.count("menubackplane.083"), 1u);
        EXPECT_FALSE(m->menu.visibleObjects["menubackplane.083"]);
    }

    host->record->lobbyStartRace = 1;
    ASSERT_TRUE(pumpUntil([&] { return client->record->lobbyStartRace == 1; }));
    for (tMachine* m : {host.get(), client.get()}) m->lobby.stepLobbyStartRace();
    for (tMachine* m : {host.get(), client.get()}) {
        EXPECT_EQ(m->menu.sequences, std::vector<std::string>{"startRaceSeq"});
        EXPECT_EQ(m->record->gameType, 2);
    }
    EXPECT_EQ(host->record->playerRole, cBrevoldTrackLobby::LOBBY_HOST_CANDIDATE);
    EXPECT_EQ(client->record->playerRole, cBrevoldTrackLobby::LOBBY_PLAYER_CANDIDATE);
    EXPECT_STREQ(client->record->playerCarName, cBrevoldTrack::getMenuCarName(7));
    EXPECT_STREQ(client->record->playerMaterialName, "03");
    EXPECT_STREQ(host->record->playerCarName, cBrevoldTrack::getMenuCarName(3));
}

TEST_F(LobbyOverLan, AClientCannotWriteTheHostsSettingsOrOtherSlots)
{
    hostAndJoin();
    host->record->lobbyLocation = 2;
    ASSERT_TRUE(pumpUntil([&] { return client->record->lobbyLocation == 2; }));
    client->record->lobbyLocation = 5;
    client->record->lobbyPlayer0Car = 9;
    pumpUntil([] { return false; }, 30);
    EXPECT_EQ(host->record->lobbyLocation, 2);
    EXPECT_EQ(host->record->lobbyPlayer0Car, 3);
}

TEST_F(LobbyOverLan, TheHostKicksAJoinedPlayerAfterTheQuestion)
{
    hostAndJoin();
    // Only a slot holding a joined player can be asked about, and only by the host.
    struct tCase {
        const char* argument;
        bool asked;
    } cases[] = {{"0", false}, {"kick.001", false}, {"2", false}, {"5", false}, {"x", false}, {"1z", false},
                 {"1", true},  {"kick.002", true}};
    for (const tCase& c : cases) {
        host->menu.question.clear();
        EXPECT_EQ(host->lobby.askKick(c.argument), c.asked) << c.argument;
        EXPECT_EQ(!host->menu.question.empty(), c.asked) << c.argument;
    }
    EXPECT_EQ(host->menu.question, "Do you really want to kick Bob?");
    EXPECT_EQ(host->record->playerToKick, 1);
    EXPECT_FALSE(client->lobby.askKick("1"));

    // The answer yes drops the player: the host's lobby loses him, and he is
    // told why he left.
    host->lobby.kickAskedPlayer();
    EXPECT_EQ(host->record->playerToKick, -1);
    ASSERT_TRUE(pumpUntil([&] { return client->record->lobbyState == 4; }, 600));
    EXPECT_EQ(client->menu.page, "Multiplayer");
    EXPECT_EQ(client->menu.messages, std::vector<std::string>{"multi_kicked_line1"});
    ASSERT_TRUE(pumpUntil([&] { return host->record->nLobbyPlayer == 1; }));
    EXPECT_EQ(host->record->lobbyPlayer1Human, 0);
    // A second yes without a question kicks nobody.
    host->lobby.kickAskedPlayer();
}

TEST_F(LobbyOverLan, TheHostsTrackChangeShowsOnTheClient)
{
    hostAndJoin();
    client->menu.tracks.clear();
    host->record->lobbyLocation = campaignSlotRace(2, 3);
    ASSERT_TRUE(pumpUntil([&] { return !client->menu.tracks.empty(); }));
    pumpUntil([] { return false; }, 10);
    // Shown once on each machine, on the map and in the slot that hold the race.
    const std::vector<std::pair<uint32_t, uint32_t>> shown{{2, 3}};
    EXPECT_EQ(client->menu.tracks, shown);
    EXPECT_EQ(host->menu.tracks.back(), shown.back());
    EXPECT_EQ(client->record->prevLobbyLocation, host->record->lobbyLocation);
}

TEST_F(LobbyOverLan, TheHostsStartByWhoIsInTheLobby)
{
    // Alone, the host starts a free race only against AI players.
    struct tCase {
        int32_t aiPlayers;
        cBrevoldTrackLobby::tHostStart started;
    } cases[] = {{0, cBrevoldTrackLobby::START_NOTHING}, {2, cBrevoldTrackLobby::START_FREE_RACE}};
    for (const tCase& c : cases) {
        host->record->lobbyAiNumber = c.aiPlayers;
        host->record->lobbyEnvironment = 1;
        host->record->selectedLevelID = 2;
        host->record->selectedRaceID = 1;
        host->menu.sequences.clear();
        host->lobby.hostGame();
        host->lobby.stepLobby(0.02f);
        EXPECT_EQ(host->lobby.hostStart(), c.started) << c.aiPlayers;
        const bool free = c.started == cBrevoldTrackLobby::START_FREE_RACE;
        EXPECT_EQ(host->menu.sequences.size(), free ? 1u : 0u) << c.aiPlayers;
        EXPECT_EQ(host->record->lobbyState, free ? 0 : 3) << c.aiPlayers;
        if (free) {
            EXPECT_EQ(host->record->gameType, 1);
            EXPECT_EQ(host->record->freePlayAiPlayers, 2);
            EXPECT_EQ(host->record->freePlayEnvironment, 1);
            EXPECT_EQ(host->record->lobbyLocation, campaignSlotRace(2, 1));
            EXPECT_EQ(host->record->playerRole, cBrevoldTrackLobby::LOBBY_NONE);
        }
    }

    // With a joined player, the start waits for him to be ready.
    host->record->lobbyAiNumber = 0;
    hostAndJoin();
    EXPECT_EQ(host->lobby.hostStart(), cBrevoldTrackLobby::START_NOTHING);
    EXPECT_EQ(host->record->lobbyStartRace, 0);
    client->lobby.setReady(true);
    ASSERT_TRUE(pumpUntil([&] { return host->record->lobbyPlayer1Ready == 1; }));
    EXPECT_EQ(host->lobby.hostStart(), cBrevoldTrackLobby::START_LAN_RACE);
    EXPECT_EQ(host->record->lobbyStartRace, 1);
    EXPECT_EQ(client->lobby.hostStart(), cBrevoldTrackLobby::START_NOTHING);
}

// The host's AI count keys rebuild the AI players in the same pass; the
// joined player's slot stays his, and a player's machine builds none.
TEST_F(LobbyOverLan, AnAiCountStepRebuildsTheAiPlayersAtOnce)
{
    hostAndJoin();
    cBrevoldTrackMenuScriptNativeStruct& r = *host->record;
    r.lobbyAiNumber = 2;
    host->lobby.settingStepped("lobbyAiNumber");
    EXPECT_STREQ(r.lobbyPlayer2Name, "AI 0");
    EXPECT_STREQ(r.lobbyPlayer3Name, "AI 1");
    EXPECT_STREQ(r.lobbyPlayer4Name, "");
    EXPECT_STREQ(r.lobbyPlayer1Name, "Bob");
    EXPECT_EQ(r.lobbyHumanNumber, 2);
    host->lobby.stepLobby(0.02f);
    EXPECT_EQ(r.nLobbyPlayer, 4) << "the AI players are present on the next pass, with no network event";
    EXPECT_EQ(r.lobbyPlayer3Ready, 1);

    // Down to one: the slot let go is empty and gone on the next pass.
    r.lobbyAiNumber = 1;
    host->lobby.settingStepped("lobbyAiNumber");
    EXPECT_STREQ(r.lobbyPlayer3Name, "");
    EXPECT_EQ(r.lobbyPlayer3Ready, 0);
    host->lobby.stepLobby(0.02f);
    EXPECT_EQ(r.nLobbyPlayer, 3);

    // Other settings and a player's machine rebuild nothing.
    host->lobby.settingStepped("lobbyEnvironment");
    EXPECT_STREQ(r.lobbyPlayer2Name, "AI 0");
    std::snprintf(client->record->lobbyPlayer2Name, 64, "%s", "kept");
    client->record->lobbyAiNumber = 3;
    client->lobby.settingStepped("lobbyAiNumber");
    EXPECT_STREQ(client->record->lobbyPlayer2Name, "kept");
}

TEST_F(LobbyOverLan, LostHostEndsTheLobbyWithAMessage)
{
    hostAndJoin();
    host->server.stopLanGame();
    host->organizer.stop();
    host->record->lobbyState = 0;
    ASSERT_TRUE(pumpUntil([&] { return client->record->lobbyState == 4; }, 600));
    EXPECT_EQ(client->menu.page, "Multiplayer");
    ASSERT_FALSE(client->menu.messages.empty());
}

// A joined player back from a race whose host left it first (its entry
// dropped to nothing then) waits in the lobby for the host's game to show
// again, the wait box's twenty seconds, and is not told at once that the
// game is gone.
TEST_F(LobbyOverLan, AJoinedPlayerWhoseHostLeftTheRaceFirstWaitsForItInTheLobby)
{
    tMachine& m = *client;
    m.record->playerRole = cBrevoldTrackLobby::LOBBY_PLAYER_CANDIDATE;
    m.record->lobbyState = 1;
    m.record->lobbyPlayer0Timeout = 0.0f;
    m.lobby.stepMultiplayerLobbyReturn(0.02f);
    ASSERT_EQ(m.record->lobbyState, 2);
    // The host's departure from the race reaches the lobby's lists late.
    m.record->nDisconnectedUsers = 1;
    m.record->disconnectedUser0 = 0;
    // The wait box steps the lobby as well as the return.
    for (int pass = 0; pass < 100; ++pass) {
        m.lobby.stepLobby(0.02f);
        m.lobby.stepMultiplayerLobbyReturn(0.02f);
    }
    EXPECT_EQ(m.record->lobbyState, 2);
    EXPECT_TRUE(m.menu.messages.empty()) << m.menu.messages.front();
    EXPECT_NE(m.menu.page, "Multiplayer");
}

// A lobby race has just ended on both machines, as the game ends it: the
// host stopped its game, the player left his host, both lobbies are told.
void endTheLobbyRace(tMachine& host, tMachine& client)
{
    for (tMachine* m : {&host, &client}) m->organizer.stop();
    host.server.stopLanGame();
    host.server.disconnectAll();
    client.server.disconnect(client.record->lastServerName);
    client.server.disconnectAll();
    for (tMachine* m : {&host, &client}) m->record->lobbyState = 1;
}

// The joined player back from the race waits for his host's game; the host
// is slow to come back, later than the wait's twenty seconds. The failed
// join at the end of the wait does not stop the player from listening: when
// the host's game shows, he joins it and the host has him in his lobby again.
TEST_F(LobbyOverLan, AJoinedPlayerJoinsAHostWhoComesBackAfterTheWait)
{
    hostAndJoin();
    client->lobby.setReady(true);
    ASSERT_TRUE(pumpUntil([&] { return !host->menu.disabledPoints["start"]; }));
    host->record->lobbyStartRace = 1;
    ASSERT_TRUE(pumpUntil([&] { return client->record->lobbyStartRace == 1; }));
    for (tMachine* m : {host.get(), client.get()}) m->lobby.stepLobbyStartRace();
    ASSERT_STREQ(client->record->lastServerName, "Ann");
    endTheLobbyRace(*host, *client);

    // The menu's passes on the player's machine: the lobby under the wait
    // box, its list of games, and the return.
    auto playerPass = [&] {
        client->lobby.stepLobby(0.02f);
        client->lobby.stepMultiplayerLobbyReturn(0.02f);
    };
    client->server.setServerListTable(client->environment, 6);
    ASSERT_TRUE(pumpUntil(
        [&] {
            playerPass();
            return client->record->timer >= cBrevoldTrackLobby::AWAY_TIMEOUT;
        },
        1100));
    EXPECT_EQ(client->record->lobbyState, 2);

    // The host comes back and announces its game where the player listens.
    tLanSettings settings = host->server.getSettings();
    settings.discoveryPort = client->server.getSettings().discoveryPort;
    host->server.setSettings(settings);
    host->lobby.stepMultiplayerLobbyReturn(0.02f);
    ASSERT_EQ(host->record->playerRole, cBrevoldTrackLobby::LOBBY_HOST);
    EXPECT_TRUE(pumpUntil(
        [&] {
            playerPass();
            return client->record->playerRole == cBrevoldTrackLobby::LOBBY_PLAYER && host->record->nLobbyPlayer == 2;
        },
        300))
        << "player's lobby state " << int(client->record->lobbyState) << ", games listed "
        << client->record->nMultiplayerServer;
    EXPECT_EQ(client->server.getUserId(), 1);
}

TEST_F(LobbyOverLan, PassRulesOnTheHost)
{
    hostAndJoin();
    cBrevoldTrackMenuScriptNativeStruct& r = *host->record;
    // A stall of seconds takes only a hundredth off the time-outs.
    r.lobbyPlayer1Timeout = 6.0f;
    host->lobby.stepLobby(5.0f);
    EXPECT_FLOAT_EQ(r.lobbyPlayer1Timeout, 5.99f);
    // An event list with an invalid user ends that pass, and only that one.
    r.nDisconnectedUsers = 1;
    r.disconnectedUser0 = 255;
    host->lobby.stepLobby(1.0f);
    EXPECT_FLOAT_EQ(r.lobbyPlayer1Timeout, 5.99f);
    EXPECT_EQ(r.nDisconnectedUsers, 0);
    host->lobby.stepLobby(1.0f);
    EXPECT_FLOAT_EQ(r.lobbyPlayer1Timeout, 4.99f);
    // Six chat lines full: the oldest goes, the new one is the last.
    for (int i = 0; i < 7; ++i) {
        std::snprintf(r.lobbyChatInputField, 64, "Ann: line %d", i);
        host->lobby.sendChatMessage();
    }
    EXPECT_STREQ(r.chatLine0, "Ann: line 1");
    EXPECT_STREQ(r.chatLine5, "Ann: line 6");
}

TEST_F(LobbyOverLan, JoinToAPortThatIsNoGamePortIsRefused)
{
    LogScope quiet;
    for (uint32_t bad : {0u, 65535u, 70000u}) {
        EXPECT_FALSE(client->lobby.connectToIp(0x7F000001u, bad)) << bad;
        EXPECT_NE(quiet->all().find("is no game port"), std::string::npos) << bad;
    }
}

// Values that arrive from another machine out of range are dropped before
// anything uses them as an index: the value of the last pass stays.
TEST_F(LobbyOverLan, BadReceivedValuesAreDropped)
{
    tMachine& m = *host;
    m.record->lobbyLocation = 4;
    m.record->lobbyPlayer2Car = 6;
    m.record->lobbyPlayer3PaintID = 2;
    m.record->nLobbyPlayer = 3;
    m.record->lobbyPlayer1Startpoint = 1;
    m.record->lobbyAiNumber = 1;
    m.lobby.checkReceivedValues();

    struct tCase {
        const char* what;
        std::function<void(cBrevoldTrackMenuScriptNativeStruct&)> receive;
        std::function<bool(const cBrevoldTrackMenuScriptNativeStruct&)> kept;
    };
    using S = cBrevoldTrackMenuScriptNativeStruct;
    const tCase cases[] = {
        {"track past the campaign", [](S& r) { r.lobbyLocation = 38; }, [](const S& r) { return r.lobbyLocation == 4; }},
        {"negative track", [](S& r) { r.lobbyLocation = -1; }, [](const S& r) { return r.lobbyLocation == 4; }},
        {"car past the grid", [](S& r) { r.lobbyPlayer2Car = 15; }, [](const S& r) { return r.lobbyPlayer2Car == 6; }},
        {"negative car", [](S& r) { r.lobbyPlayer2Car = -100000; }, [](const S& r) { return r.lobbyPlayer2Car == 6; }},
        {"paint past five", [](S& r) { r.lobbyPlayer3PaintID = 5; },
         [](const S& r) { return r.lobbyPlayer3PaintID == 2; }},
        {"six players", [](S& r) { r.nLobbyPlayer = 6; }, [](const S& r) { return r.nLobbyPlayer == 3; }},
        {"start point past the grid", [](S& r) { r.lobbyPlayer1Startpoint = 5; },
         [](const S& r) { return r.lobbyPlayer1Startpoint == 1; }},
        {"AI count past the slots", [](S& r) { r.lobbyAiNumber = 200; }, [](const S& r) { return r.lobbyAiNumber == 1; }},
        {"environment past the table", [](S& r) { r.lobbyEnvironment = 26; },
         [](const S& r) { return r.lobbyEnvironment == 0; }},
        {"time-out that never ends", [](S& r) { r.lobbyPlayer1Timeout = INFINITY; },
         [](const S& r) { return r.lobbyPlayer1Timeout == 0.0f; }},
        {"time-out not a number", [](S& r) { r.lobbyPlayer2Timeout = NAN; },
         [](const S& r) { return r.lobbyPlayer2Timeout == 0.0f; }},
        {"name without an end", [](S& r) { std::memset(r.lobbyPlayer1Name, 'x', 64); },
         [](const S& r) { return std::strlen(r.lobbyPlayer1Name) == 63; }},
        {"chat message without an end", [](S& r) { std::memset(r.lobbyPlayer4ChatMessage, 'y', 64); },
         [](const S& r) { return std::strlen(r.lobbyPlayer4ChatMessage) == 63; }},
        {"chat line without an end", [](S& r) { std::memset(r.chatLine5, 'z', 64); },
         [](const S& r) { return std::strlen(r.chatLine5) == 63; }},
    };
    for (const tCase& c : cases) {
        LogScope quiet;
        c.receive(*m.record);
        m.lobby.checkReceivedValues();
        EXPECT_TRUE(c.kept(*m.record)) << c.what;
    }
    // A good value is taken and becomes the one kept.
    m.record->lobbyPlayer2Car = 14;
    m.lobby.checkReceivedValues();
    m.record->lobbyPlayer2Car = 99;
    {
        LogScope quiet;
        m.lobby.checkReceivedValues();
        EXPECT_NE(quiet->all().find("lobbyPlayer2Car"), std::string::npos);
    }
    EXPECT_EQ(m.record->lobbyPlayer2Car, 14);
}

} // namespace

namespace {

TEST_F(LobbyOverLan, TheLobbysCarPageGoesBackWithTheCarInTheOwnSlot)
{
    hostAndJoin();
    client->menu.page = "CarSelect";
    client->record->currCarID = 11;
    client->record->currCarPaintID = 4;
    EXPECT_FALSE(client->lobby.returnFromCarPage(false, "menu_select")) << "a locked car keeps the page";
    EXPECT_EQ(client->menu.page, "CarSelect");
    EXPECT_NE(cBrevoldTrackLobby::slotCar(*client->record, 1), 11);
    EXPECT_TRUE(client->lobby.returnFromCarPage(true, "menu_select"));
    EXPECT_EQ(client->menu.page, "MultiplayerLobby");
    EXPECT_EQ(cBrevoldTrackLobby::slotCar(*client->record, 1), 11);
    EXPECT_EQ(cBrevoldTrackLobby::slotPaint(*client->record, 1), 4);
    ASSERT_TRUE(pumpUntil([&] { return cBrevoldTrackLobby::slotCar(*host->record, 1) == 11; }))
        << "the host sees the car chosen";

    host->record->currCarID = 6;
    EXPECT_TRUE(host->lobby.returnFromCarPage(true, nullptr));
    EXPECT_EQ(cBrevoldTrackLobby::slotCar(*host->record, 0), 6);
}

TEST_F(LobbyOverLan, TheServerListMarksOnlyTheChosenRow)
{
    for (int32_t chosen : {2, -1, 5}) {
        host->record->currMultiplayerServerID = chosen;
        host->lobby.refreshServerChoiceBox();
        for (int i = 0; i < 6; ++i) {
            char name[32];
            std::snprintf(name, sizeof(name), "multichbox.%03d", i);
            EXPECT_EQ(host->menu.visibleObjects[name], i == chosen) << name << " with row " << chosen;
        }
    }
}

} // namespace

namespace {

TEST_F(LobbyOverLan, OnlyTheHostReachesTheRaceSettingsAndEveryMachineShowsTheTrackAtOnce)
{
    host->record->currRaceID = 7;
    hostAndJoin();
    ASSERT_TRUE(pumpUntil([&] { return !client->menu.tracks.empty() && client->record->lobbyLocation == 7; }));
    EXPECT_FALSE(host->menu.tracks.empty()) << "the host's own lobby shows its track";
    for (const char* label : {"lobby_01b", "lobby_02b", "lobby_03b", "lobby_04b", "lobby_05b", "lobby_06b", "lobby_07b"}) {
        EXPECT_FALSE(host->menu.skippedLabels[label]) << label;
        EXPECT_TRUE(client->menu.skippedLabels[label]) << label;
    }
}

} // namespace
