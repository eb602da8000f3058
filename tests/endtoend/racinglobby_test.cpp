// Two racing-game programs on one machine meet in a LAN lobby: one hosts
// from the multiplayer page by keys, the other joins by the address and
// port on its command line; both see the other's car, the host shows the
// chat line the joined player types, and both run the race start once the
// joined player is ready and the host starts. Then they race one lap of
// sudden death, the type the host chose, against each other (each car
// handed to the AI driver), both end with the same standings and both go
// back to the lobby, where the joined player finds the host's game again.
// In the next race the joined player quits by his pause window, and the
// host, told so, goes on alone to his summary.

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/gameport.h"
#include "support/programrun.h"

namespace {

using namespace std::chrono_literals;

// A key typed at a person's pace, where the program logs no answer to wait for.
void press(cVirtualDisplay& display, const char* key)
{
    display.key(key);
    playFor(250ms);
}

// Presses the key until the log shows the answer after the press.
bool pressUntil(cVirtualDisplay& display, cProgramRun& run, const char* key, const std::string& answer,
                std::chrono::seconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    const size_t from = run.log().size();
    auto answered = [&] { return run.log().find(answer, from) != std::string::npos; };
    while (std::chrono::steady_clock::now() < end && run.running()) {
        if (display.focusWindowOf(run.pid()) == 0) return false;
        display.keyDown(key);
        waitUntil(answered, 200ms);
        display.keyUp(key);
        if (waitUntil(answered, 1s)) return true;
    }
    return answered();
}

// The text of the log line that starts with `prefix`, after it; empty when none.
std::string lineAfter(const std::string& log, const std::string& prefix)
{
    const size_t at = log.find(prefix);
    if (at == std::string::npos) return std::string();
    const size_t end = log.find('\n', at);
    return log.substr(at + prefix.size(), end == std::string::npos ? std::string::npos : end - at - prefix.size());
}

// A LAN race of one lap in the run's copy of the data, with the player's car
// driven by the AI unless the player is to drive it himself.
void oneLapRaces(const cProgramRun& run, bool byTheAi = true)
{
    std::string menu;
    {
        std::ifstream in(run.workFile("ini/menu.ini"));
        menu.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const size_t laps = menu.find("lobbyLapNumber = ");
    ASSERT_NE(laps, std::string::npos);
    menu.replace(laps, menu.find('\n', laps) - laps, "lobbyLapNumber = 1");
    std::ofstream(run.workFile("ini/menu.ini"), std::ios::trunc) << menu;
    for (const auto& entry : std::filesystem::directory_iterator(run.workFile("ini/race"))) {
        if (!byTheAi) break;
        std::ofstream race(entry.path(), std::ios::app);
        race << "\nplayerAiControl=1\n";
    }
}

// A program started from the main menu to the multiplayer page, its server list.
void startAtTheServerList(cVirtualDisplay& display, cProgramRun& run, uint16_t port)
{
    run.start(display.environment(), {"-autousertest", "-lanPort=" + std::to_string(port)});
    ASSERT_TRUE(run.waitForLog("Active page: MainMenu", 30s)) << run.log();
    ASSERT_TRUE(run.waitForLog("Load finished:", 20s)) << run.log();
    ASSERT_NE(display.focusWindowOf(run.pid()), 0ul) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Down", "Active page point: main_freeplay", 10s)) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Down", "Active page point: main_multiplayer", 10s)) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Active page: Multiplayer", 10s)) << run.log();
}

// The host's way from the main menu to the lobby it hosts, alone in it.
void hostFromTheMenu(cVirtualDisplay& display, cProgramRun& host, uint16_t port)
{
    ASSERT_NO_FATAL_FAILURE(startAtTheServerList(display, host, port));
    ASSERT_TRUE(pressUntil(display, host, "Return", "Active page: MultiplayerLobby", 10s)) << host.log();
    ASSERT_TRUE(host.waitForLog("Lobby slot 0 (ready): ", 10s)) << host.log();
}

// A second program joins the host by its address, and shows the lobby.
void joinByAddress(cProgramRun& client, cProgramRun& host, cVirtualDisplay& display, uint16_t port)
{
    client.start(display.environment(), {"-autousertest", "+connect", "127.0.0.1:" + std::to_string(port)});
    ASSERT_TRUE(client.waitForLog("Joining the game at 127.0.0.1:" + std::to_string(port), 40s)) << client.log();
    ASSERT_TRUE(host.waitForLog("Lobby slot 1:", 60s)) << host.log() << client.log();
    ASSERT_TRUE(client.waitForLog("Active page: MultiplayerLobby", 20s)) << client.log();
    ASSERT_TRUE(client.waitForLog("Load finished: joinToServerFromSteamStartMenu", 20s)) << client.log();
}

// A second program finds the host's game in the server list of its
// multiplayer page, by the host's name, and joins it from there.
void joinFromTheList(cProgramRun& client, cProgramRun& host, cVirtualDisplay& display, uint16_t port)
{
    ASSERT_NO_FATAL_FAILURE(startAtTheServerList(display, client, port));
    ASSERT_TRUE(client.waitForLog("Server list row 0: Player", 20s)) << client.log();
    ASSERT_TRUE(pressUntil(display, client, "Down", "Active page point: server0", 10s)) << client.log();
    ASSERT_TRUE(pressUntil(display, client, "Return", "Active page: MultiplayerLobby", 10s)) << client.log();
    ASSERT_TRUE(host.waitForLog("Lobby slot 1:", 30s)) << host.log() << client.log();
    ASSERT_TRUE(client.waitForLog("Lobby slot 0 (ready): ", 20s)) << client.log();
}

// The joined player says he is ready from the lobby point he stands on, and
// the host sees it.
void joinedPlayerReady(cVirtualDisplay& display, cProgramRun& client, cProgramRun& host)
{
    ASSERT_NE(display.focusWindowOf(client.pid()), 0ul) << client.log();
    ASSERT_TRUE(pressUntil(display, client, "Return", "Lobby slot 1 (ready): ", 20s)) << client.log();
    ASSERT_TRUE(host.waitForLog("Lobby slot 1 (ready): ", 20s)) << host.log() << client.log();
}

// From the running race, the pause window's restart and its question's yes.
void restartFromThePause(cVirtualDisplay& display, cProgramRun& run)
{
    ASSERT_NE(display.focusWindowOf(run.pid()), 0ul) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Escape", "Pause window shown", 40s)) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Down", "Game window activeButton: pause_restart", 10s)) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Game window activeButton: no", 10s)) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Left", "Game window activeButton: yes", 10s)) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Race restarted:", 20s)) << run.log();
}

// Both end the race with one table of standings.
void sameStandings(cProgramRun& host, cProgramRun& client, std::chrono::seconds timeout)
{
    const std::string standings = "LAN race standings of 2 players: ";
    ASSERT_TRUE(host.waitForLog(standings, timeout)) << host.log() << "\n--- the joined program:\n" << client.log();
    ASSERT_TRUE(client.waitForLog(standings, 30s)) << client.log();
    EXPECT_EQ(lineAfter(client.log(), standings), lineAfter(host.log(), standings));
}

// Both programs end cleanly, and neither logged a failed assertion.
void bothStopCleanly(cProgramRun& host, cProgramRun& client)
{
    EXPECT_EQ(client.stop(SIGTERM), 0) << client.log();
    EXPECT_EQ(host.stop(SIGTERM), 0) << host.log();
    for (const cProgramRun* run : {&host, &client})
        EXPECT_EQ(run->log().find("ASSERT"), std::string::npos) << run->log();
}

// Two programs on one virtual display, the host's game on a free port, each
// with its own copy of the data.
class RacingLobby : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
        port = freeGamePort();
        ASSERT_NE(port, 0);
    }

    cVirtualDisplay display;
    uint16_t port = 0;
    cProgramRun host{"vyrant", "", true};
    cProgramRun client{"vyrant", "", true};
};

} // namespace

TEST_F(RacingLobby, HostAndJoinOnLoopbackSeeEachOthersCarsAndBothStartTheRace)
{
    oneLapRaces(host);
    ASSERT_NO_FATAL_FAILURE(hostFromTheMenu(display, host, port));
    // The host steps the race settings: their arrows show.
    EXPECT_TRUE(host.waitForLog("Lobby setting arrows shown", 10s)) << host.log();
    // The car page opened from the lobby leaves its backplane out; Escape comes back.
    ASSERT_TRUE(pressUntil(display, host, "Up", "Active page point: lobbyCar", 10s)) << host.log();
    ASSERT_TRUE(pressUntil(display, host, "Return", "Active page: CarSelect", 10s)) << host.log();
    EXPECT_TRUE(host.waitForLog("Car page backplane hidden", 10s)) << host.log();
    ASSERT_TRUE(pressUntil(display, host, "Escape", "Active page: MultiplayerLobby", 10s)) << host.log();
    ASSERT_TRUE(host.waitForLog("Active page point: ready", 10s)) << host.log();
    // The host's keys go up to the race type and step it to sudden death,
    // past the other types, then back down to its start point.
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(pressUntil(display, host, "Up", "Active page point: ", 10s)) << host.log();
    ASSERT_TRUE(pressUntil(display, host, "Right", "Value <lobbyRaceType> = 11", 10s)) << host.log();
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(pressUntil(display, host, "Down", "Active page point: ", 10s)) << host.log();

    oneLapRaces(client);
    client.start(display.environment(), {"-autousertest", "+connect", "127.0.0.1:" + std::to_string(port)});
    ASSERT_TRUE(client.waitForLog("Joining the game at 127.0.0.1:" + std::to_string(port), 40s)) << client.log();
    // Each shows the other's slot with its car.
    ASSERT_TRUE(host.waitForLog("Lobby slot 1:", 60s)) << host.log() << client.log();
    ASSERT_TRUE(client.waitForLog("Lobby slot 0 (ready): ", 60s)) << client.log();

    // The joined player types a chat line, which the host shows; then he
    // closes the chat field, marks himself ready, and the host starts.
    ASSERT_TRUE(client.waitForLog("Load finished: joinToServerFromSteamStartMenu", 10s)) << client.log();
    ASSERT_TRUE(client.waitForLog("Active page: MultiplayerLobby", 20s)) << client.log();
    // A joined player cannot step the race settings: no arrows beside them.
    EXPECT_TRUE(client.waitForLog("Lobby setting arrows hidden", 10s)) << client.log();
    ASSERT_NE(display.focusWindowOf(client.pid()), 0ul) << client.log();
    // The lobby logs no answer to this Down: it moves to the chat field.
    press(display, "Down");
    ASSERT_TRUE(pressUntil(display, client, "Return", "Active input field: lobbychat_07", 10s)) << client.log();
    press(display, "h");
    press(display, "i");
    // The client's window takes the key; the host shows the line.
    ASSERT_TRUE(pressUntil(display, host, "Return", "Lobby chat line 0: ")) << host.log() << client.log();
    EXPECT_NE(lineAfter(host.log(), "Lobby chat line 0: ").find(": HI"), std::string::npos) << host.log();
    press(display, "Escape");
    ASSERT_TRUE(pressUntil(display, client, "Up", "Active page point: ", 10s)) << client.log();
    // The client's window takes the key (this press does not move the focus);
    // the host shows the player ready.
    ASSERT_TRUE(pressUntil(display, host, "Return", "Lobby slot 1 (ready): ")) << host.log() << client.log();
    EXPECT_EQ(client.log().find("Lobby setting arrows shown"), std::string::npos) << client.log();
    ASSERT_NE(display.focusWindowOf(host.pid()), 0ul) << host.log();
    EXPECT_TRUE(pressUntil(display, host, "Return", "The LAN race starts with 2 players", 20s)) << host.log() << client.log();
    EXPECT_TRUE(client.waitForLog("The LAN race starts with 2 players", 10s)) << client.log();

    EXPECT_TRUE(host.waitForLog("Load finished: startRaceSeq", 60s)) << host.log();
    EXPECT_TRUE(client.waitForLog("Load finished: startRaceSeq", 60s)) << client.log();

    // The race loads on both; a machine is ready once loaded (the race has no
    // intro to press a key in), and the host starts when both are.
    ASSERT_TRUE(host.waitForLog("LAN race of 2 cars (0 AI) as user 0", 60s)) << host.log();
    ASSERT_TRUE(client.waitForLog("LAN race of 2 cars (0 AI) as user 1", 60s)) << client.log();
    EXPECT_NE(host.log().find("from the menu set up: race type 11"), std::string::npos) << host.log();
    EXPECT_NE(client.log().find("from the menu set up: race type 11"), std::string::npos) << client.log();
    EXPECT_TRUE(host.waitForLog("Ready for the LAN race (user 0", 20s)) << host.log();
    EXPECT_TRUE(client.waitForLog("Ready for the LAN race (user 1", 20s)) << client.log();
    ASSERT_TRUE(host.waitForLog("The LAN race runs with 2 cars", 20s)) << host.log() << client.log();
    ASSERT_TRUE(client.waitForLog("The LAN race runs with 2 cars", 20s)) << client.log();
    // Each machine floats the other player's lobby name over that player's car, in letters.
    for (const cProgramRun* run : {&host, &client}) {
        EXPECT_NE(run->log().find("Driver names over "), std::string::npos) << run->log();
        EXPECT_EQ(run->log().find(" cars, 0 letters"), std::string::npos) << run->log();
    }

    // Each machine's AI-driven car laps; both end with one table.
    const std::string standings = "LAN race standings of 2 players: ";
    ASSERT_NO_FATAL_FAILURE(sameStandings(host, client, 60s));

    // Continue on the summary: both go back to the lobby.
    // Keys stop once the summary is left: one more would land on the joined
    // player's message box in the lobby and take him out of it.
    for (cProgramRun* run : {&host, &client}) {
        EXPECT_TRUE(pressUntil(display, *run, "Return", "Summary screen left", 40s)) << run->log();
        EXPECT_TRUE(run->waitForLog("Back in the LAN lobby", 40s)) << run->log();
    }
    // The joined player waits for the host in the message box, which counts
    // the seconds down.
    EXPECT_TRUE(client.waitForLog("Back in the LAN lobby, waiting for its host", 10s)) << client.log();
    EXPECT_TRUE(client.waitForLog("Active page: MessageBox2", 10s)) << client.log();
    // The host's game shows in its list again, by the host's name: the
    // player joins it and is back in the host's lobby for the next race.
    EXPECT_TRUE(client.waitForLog("Back in the LAN lobby of <", 30s)) << client.log();
    EXPECT_TRUE(host.waitForLogCount("Lobby slot 1: ", 2, 20s)) << host.log();

    // The second race: the joined player leaves it by his pause window; the
    // host is told, goes on alone and ends on its summary.
    ASSERT_NE(display.focusWindowOf(client.pid()), 0ul) << client.log();
    ASSERT_TRUE(pressUntil(display, client, "Return", "Lobby slot 1 (ready): ", 20s)) << client.log();
    ASSERT_TRUE(host.waitForLogCount("Lobby slot 1 (ready): ", 2, 20s)) << host.log() << client.log();
    ASSERT_NE(display.focusWindowOf(host.pid()), 0ul) << host.log();
    ASSERT_TRUE(host.waitForLog("Active page point: ready", 10s)) << host.log();
    ASSERT_TRUE(pressUntil(display, host, "Return", "The LAN race starts with 2 players", 20s)) << host.log();
    ASSERT_TRUE(host.waitForLogCount("The LAN race runs with 2 cars", 2, 90s)) << host.log() << client.log();
    ASSERT_TRUE(client.waitForLogCount("The LAN race runs with 2 cars", 2, 30s)) << client.log();
    ASSERT_NE(display.focusWindowOf(client.pid()), 0ul) << client.log();
    ASSERT_TRUE(pressUntil(display, client, "Escape", "Pause window shown", 40s)) << client.log();
    ASSERT_TRUE(pressUntil(display, client, "Down", "Game window activeButton: pause_restart", 10s)) << client.log();
    ASSERT_TRUE(pressUntil(display, client, "Down", "Game window activeButton: pause_quit", 10s)) << client.log();
    ASSERT_TRUE(pressUntil(display, client, "Return", "Game window activeButton: no", 10s)) << client.log();
    ASSERT_TRUE(pressUntil(display, client, "Left", "Game window activeButton: yes", 10s)) << client.log();
    display.key("Return");
    EXPECT_TRUE(host.waitForLog("Player 1 (Player) left the race", 30s)) << host.log() << client.log();
    EXPECT_TRUE(host.waitForLog("The other players left the race", 10s)) << host.log();
    ASSERT_NE(display.focusWindowOf(host.pid()), 0ul) << host.log();
    EXPECT_TRUE(pressUntil(display, host, "Return", "Race resumed from the pause window", 10s)) << host.log();
    EXPECT_TRUE(host.waitForLogCount("Summary Screen Winner shown", 2, 90s)) << host.log();
    // The host's table keeps the player who left, after its own finish.
    ASSERT_TRUE(host.waitForLogCount(standings, 2, 10s)) << host.log();
    const std::string last = host.log().substr(host.log().rfind(standings));
    EXPECT_NE(last.substr(0, last.find('\n')).find("2. Player"), std::string::npos) << host.log();
    EXPECT_EQ(client.stop(SIGTERM), 0) << client.log();
    EXPECT_EQ(host.stop(SIGTERM), 0) << host.log();
}

// The host kicks the joined player after the question, and the kicked
// program tells its player and goes back to the server list; the host, alone
// again, takes another car and an AI player into his lobby, and leaves the
// lobby by its back point, which ends the hosted game.
TEST_F(RacingLobby, TheHostKicksTheJoinedPlayerAndLeavesTheLobby)
{
    ASSERT_NO_FATAL_FAILURE(hostFromTheMenu(display, host, port));
    // Alone in the lobby, the host has nobody to kick.
    display.key("Right");
    playFor(500ms);
    EXPECT_EQ(host.log().find("Active page point: kick."), std::string::npos) << host.log();

    ASSERT_NO_FATAL_FAILURE(joinByAddress(client, host, display, port));

    ASSERT_NE(display.focusWindowOf(host.pid()), 0ul) << host.log();
    ASSERT_TRUE(pressUntil(display, host, "Right", "Active page point: kick.002", 10s)) << host.log();
    ASSERT_TRUE(pressUntil(display, host, "Return", "Active page: AreYouSureBox", 10s)) << host.log();
    ASSERT_TRUE(pressUntil(display, host, "Return", "Kicking lobby slot 1 <", 10s)) << host.log();
    EXPECT_TRUE(host.waitForLog("Active page: MultiplayerLobby", 10s)) << host.log();
    EXPECT_TRUE(client.waitForLog("Message box: THE HOST TOOK YOU OUT OF THE GAME.", 30s)) << client.log();
    EXPECT_TRUE(client.waitForLog("Active page: Multiplayer\n", 10s)) << client.log();
    // The kicked player's slot empties on the host: it has nobody to kick again.
    EXPECT_TRUE(host.waitForLog("Lobby slot 1 is empty again", 20s)) << host.log();

    ASSERT_NE(display.focusWindowOf(host.pid()), 0ul) << host.log();
    ASSERT_TRUE(pressUntil(display, host, "Left", "Active page point: ready", 10s)) << host.log();
    // The lobby's car page: the car chosen there goes into the host's slot
    // when the page goes back to the lobby.
    ASSERT_TRUE(pressUntil(display, host, "Up", "Active page point: lobbyCar", 10s)) << host.log();
    ASSERT_TRUE(pressUntil(display, host, "Return", "Active page: CarSelect", 10s)) << host.log();
    ASSERT_TRUE(host.waitForLog("Load finished: mapFadeSeq", 10s)) << host.log();
    ASSERT_TRUE(pressUntil(display, host, "Right", "Select car: OKINAWA RAIDEN", 10s)) << host.log();
    ASSERT_TRUE(pressUntil(display, host, "Escape", "Active page: MultiplayerLobby", 10s)) << host.log();
    EXPECT_TRUE(host.waitForLog("Lobby slot 0 (ready): Player, car 5, paint 0", 10s)) << host.log();
    ASSERT_TRUE(pressUntil(display, host, "Up", "Active page point: lobbyCar", 10s)) << host.log();
    // An AI player comes into the lobby by its setting, and goes again.
    ASSERT_TRUE(pressUntil(display, host, "Up", "Active page point: aiDifficultySelect", 10s)) << host.log();
    ASSERT_TRUE(pressUntil(display, host, "Up", "Active page point: aiNumberSelect", 10s)) << host.log();
    ASSERT_TRUE(pressUntil(display, host, "Right", "Value <lobbyAiNumber> = 1", 10s)) << host.log();
    EXPECT_TRUE(host.waitForLog("Lobby slot 1 (ready): ", 10s)) << host.log();
    ASSERT_TRUE(pressUntil(display, host, "Left", "Value <lobbyAiNumber> = 0", 10s)) << host.log();
    EXPECT_TRUE(host.waitForLogCount("Lobby slot 1 is empty again", 2, 10s)) << host.log();
    ASSERT_TRUE(pressUntil(display, host, "Down", "Active page point: aiDifficultySelect", 10s)) << host.log();
    ASSERT_TRUE(pressUntil(display, host, "Down", "Active page point: lobbyCar", 10s)) << host.log();
    ASSERT_TRUE(pressUntil(display, host, "Down", "Active page point: ready", 10s)) << host.log();
    ASSERT_TRUE(pressUntil(display, host, "Left", "Active page point: back", 10s)) << host.log();
    ASSERT_TRUE(pressUntil(display, host, "Return", "Leaving the LAN lobby as its host", 10s)) << host.log();
    EXPECT_TRUE(host.waitForLog("Active page: Multiplayer\n", 10s)) << host.log();
    bothStopCleanly(host, client);
}

// A player joins from the server list; in the LAN race the host restarts
// from its pause window, after the question: the joined machine restarts its
// race with the host's, and the restarted race, driven by the AI on both,
// runs to its end with one table on both.
TEST_F(RacingLobby, AListedGameIsJoinedAndTheHostRestartsTheLanRaceOnBoth)
{
    oneLapRaces(host);
    ASSERT_NO_FATAL_FAILURE(hostFromTheMenu(display, host, port));
    oneLapRaces(client);
    ASSERT_NO_FATAL_FAILURE(joinFromTheList(client, host, display, port));

    // The joined player stands on "ready": he says so, and the host starts.
    ASSERT_NO_FATAL_FAILURE(joinedPlayerReady(display, client, host));
    ASSERT_NE(display.focusWindowOf(host.pid()), 0ul) << host.log();
    ASSERT_TRUE(pressUntil(display, host, "Return", "The LAN race starts with 2 players", 20s)) << host.log();
    ASSERT_TRUE(host.waitForLog("The LAN race runs with 2 cars", 90s)) << host.log() << client.log();
    ASSERT_TRUE(client.waitForLog("The LAN race runs with 2 cars", 30s)) << client.log();

    ASSERT_NO_FATAL_FAILURE(restartFromThePause(display, host));
    EXPECT_TRUE(client.waitForLog("The LAN race starts again", 20s)) << client.log();
    EXPECT_TRUE(client.waitForLog("Race restarted: 2 cars back on their start points", 20s)) << client.log();
    // The restarted race runs to its end on both, with one table.
    ASSERT_NO_FATAL_FAILURE(sameStandings(host, client, 90s));
    bothStopCleanly(host, client);
}

// The host opens every track with the unlock word on the campaign map and
// hosts a race on the chicane circuit, whose intro is the level's cut scene.
// The joined player's Escape in the intro asks whether to quit; "no" goes
// back to the intro, the second time "yes" leaves the race. The host, still
// in his intro, is told and goes on alone: his race starts.
TEST_F(RacingLobby, TheHostGoesOnAloneWhenTheJoinedPlayerQuitsInTheIntro)
{
    host.start(display.environment(), {"-autousertest", "-lanPort=" + std::to_string(port)});
    ASSERT_TRUE(host.waitForLog("Active page: MainMenu", 30s)) << host.log();
    ASSERT_TRUE(host.waitForLog("Load finished:", 20s)) << host.log();
    ASSERT_NE(display.focusWindowOf(host.pid()), 0ul) << host.log();
    ASSERT_TRUE(pressUntil(display, host, "Return", "Active page: Campaign", 10s)) << host.log();
    ASSERT_TRUE(host.waitForLog("Load finished: mapFadeSeq", 10s)) << host.log();
    for (const char* letter : {"o", "p", "e", "n", "e", "v", "e", "r", "y", "r", "o",
                               "a", "d", "a", "n", "d", "m", "o", "t", "o", "r", "s"})
        press(display, letter);
    ASSERT_TRUE(host.waitForLog("Message box: ALL TRACKS UNLOCKED!", 10s)) << host.log();
    ASSERT_TRUE(pressUntil(display, host, "Return", "Active page: Campaign", 10s)) << host.log();
    ASSERT_TRUE(pressUntil(display, host, "Escape", "Active page: MainMenu", 10s)) << host.log();
    ASSERT_TRUE(pressUntil(display, host, "Down", "Active page point: main_freeplay", 10s)) << host.log();
    ASSERT_TRUE(pressUntil(display, host, "Down", "Active page point: main_multiplayer", 10s)) << host.log();
    ASSERT_TRUE(pressUntil(display, host, "Return", "Active page: Multiplayer", 10s)) << host.log();
    ASSERT_TRUE(pressUntil(display, host, "Return", "Active page: MultiplayerLobby", 10s)) << host.log();
    ASSERT_TRUE(host.waitForLog("Lobby slot 0 (ready): ", 10s)) << host.log();
    ASSERT_TRUE(pressUntil(display, host, "Up", "Active page point: mapSelect", 20s)) << host.log();
    ASSERT_TRUE(pressUntil(display, host, "Right", "Campaign map 1", 10s)) << host.log();
    ASSERT_TRUE(pressUntil(display, host, "Down", "Active page point: ready", 20s)) << host.log();

    ASSERT_NO_FATAL_FAILURE(joinByAddress(client, host, display, port));
    ASSERT_NO_FATAL_FAILURE(joinedPlayerReady(display, client, host));
    ASSERT_NE(display.focusWindowOf(host.pid()), 0ul) << host.log();
    ASSERT_TRUE(pressUntil(display, host, "Return", "The LAN race starts with 2 players", 20s)) << host.log();
    for (cProgramRun* run : {&host, &client}) {
        ASSERT_TRUE(run->waitForLog("level_02_race.ini> from the menu set up", 90s)) << run->log();
        ASSERT_TRUE(run->waitForLog("Cut scene started with 2 cameras", 30s)) << run->log();
    }

    ASSERT_NE(display.focusWindowOf(client.pid()), 0ul) << client.log();
    ASSERT_TRUE(pressUntil(display, client, "Escape", "Quit question over the LAN race's intro", 10s)) << client.log();
    ASSERT_TRUE(pressUntil(display, client, "Return", "The LAN race's intro goes on", 10s)) << client.log();
    EXPECT_TRUE(client.waitForLogCount("Cut scene started with 2 cameras", 2, 10s)) << client.log();
    ASSERT_TRUE(pressUntil(display, client, "Escape", "Quit question over the LAN race's intro", 10s)) << client.log();
    ASSERT_TRUE(pressUntil(display, client, "Left", "Game window activeButton: yes", 10s)) << client.log();
    display.key("Return");

    EXPECT_TRUE(host.waitForLog("Player 1 (Player) left the race", 30s)) << host.log() << client.log();
    ASSERT_TRUE(host.waitForLog("The other players left the race", 10s)) << host.log();
    // Nobody pressed a key in the host's intro: it still runs under the question.
    EXPECT_EQ(host.log().find("The LAN race runs with"), std::string::npos) << host.log();
    ASSERT_NE(display.focusWindowOf(host.pid()), 0ul) << host.log();
    ASSERT_TRUE(pressUntil(display, host, "Return", "The LAN race goes on without the players who left", 10s))
        << host.log();
    EXPECT_TRUE(host.waitForLog("The LAN race runs with 2 cars", 10s)) << host.log();
    EXPECT_TRUE(host.waitForLog("Countdown: START", 20s)) << host.log();
    bothStopCleanly(host, client);
}

// The host's car, driven by the AI, finishes while the joined player's car
// stands on the grid: the host's change-camera key moves his view on to the
// car still racing, and the race still ends with one table.
TEST_F(RacingLobby, AfterHisFinishTheHostWatchesTheOtherCar)
{
    oneLapRaces(host);
    ASSERT_NO_FATAL_FAILURE(hostFromTheMenu(display, host, port));
    oneLapRaces(client, false);
    ASSERT_NO_FATAL_FAILURE(joinByAddress(client, host, display, port));
    ASSERT_NO_FATAL_FAILURE(joinedPlayerReady(display, client, host));
    ASSERT_NE(display.focusWindowOf(host.pid()), 0ul) << host.log();
    ASSERT_TRUE(host.waitForLog("Active page point: ready", 10s)) << host.log();
    ASSERT_TRUE(pressUntil(display, host, "Return", "The LAN race starts with 2 players", 20s)) << host.log();
    ASSERT_TRUE(host.waitForLog("The LAN race runs with 2 cars", 90s)) << host.log() << client.log();

    // The host's summary comes up at his finish; the other car still races.
    ASSERT_TRUE(host.waitForLog("Summary Screen Winner shown", 90s)) << host.log();
    ASSERT_NE(display.focusWindowOf(host.pid()), 0ul) << host.log();
    EXPECT_TRUE(pressUntil(display, host, "c", "After the finish the view follows car 1", 20s)) << host.log();

    EXPECT_TRUE(host.waitForLog("LAN race standings of 2 players: ", 60s)) << host.log();
    EXPECT_EQ(client.stop(SIGTERM), 0) << client.log();
    EXPECT_EQ(host.stop(SIGTERM), 0) << host.log();
    EXPECT_EQ(host.log().find("ASSERT"), std::string::npos) << host.log();
}

// The host hosts a sudden death with an AI player, whose car takes the
// joined player's as its target, and restarts it from his pause window: the
// race mode starts over on both machines, every car back to its points.
TEST_F(RacingLobby, TheHostRestartsASuddenDeathOnBoth)
{
    oneLapRaces(host);
    ASSERT_NO_FATAL_FAILURE(hostFromTheMenu(display, host, port));
    ASSERT_TRUE(host.waitForLog("Active page point: ready", 10s)) << host.log();
    ASSERT_TRUE(pressUntil(display, host, "Up", "Active page point: lobbyCar", 10s)) << host.log();
    ASSERT_TRUE(pressUntil(display, host, "Up", "Active page point: aiDifficultySelect", 10s)) << host.log();
    ASSERT_TRUE(pressUntil(display, host, "Up", "Active page point: aiNumberSelect", 10s)) << host.log();
    ASSERT_TRUE(pressUntil(display, host, "Right", "Value <lobbyAiNumber> = 1", 10s)) << host.log();
    ASSERT_TRUE(host.waitForLog("Lobby slot 1 (ready): ", 10s)) << host.log();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(pressUntil(display, host, "Up", "Active page point: ", 10s)) << host.log();
    ASSERT_TRUE(pressUntil(display, host, "Right", "Value <lobbyRaceType> = 11", 10s)) << host.log();
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(pressUntil(display, host, "Down", "Active page point: ", 10s)) << host.log();
    oneLapRaces(client);
    client.start(display.environment(), {"-autousertest", "+connect", "127.0.0.1:" + std::to_string(port)});
    // The AI player moves up a slot for the joined player.
    ASSERT_TRUE(host.waitForLog("Lobby slot 1: Player", 60s)) << host.log() << client.log();
    ASSERT_TRUE(client.waitForLog("Load finished: joinToServerFromSteamStartMenu", 30s)) << client.log();
    ASSERT_NE(display.focusWindowOf(client.pid()), 0ul) << client.log();
    ASSERT_TRUE(pressUntil(display, client, "Return", "Lobby slot 1 (ready): Player", 20s)) << client.log();
    ASSERT_TRUE(host.waitForLog("Lobby slot 1 (ready): Player", 20s)) << host.log() << client.log();
    ASSERT_NE(display.focusWindowOf(host.pid()), 0ul) << host.log();
    ASSERT_TRUE(pressUntil(display, host, "Return", "The LAN race starts with 3 players", 20s)) << host.log();
    ASSERT_TRUE(host.waitForLog("The LAN race runs with 3 cars", 90s)) << host.log() << client.log();
    ASSERT_TRUE(client.waitForLog("The LAN race runs with 3 cars", 30s)) << client.log();
    EXPECT_NE(host.log().find("from the menu set up: race type 11"), std::string::npos) << host.log();
    EXPECT_NE(host.log().find("LAN race of 3 cars (1 AI) as user 0"), std::string::npos) << host.log();

    ASSERT_NO_FATAL_FAILURE(restartFromThePause(display, host));
    const std::string again = "Sudden death restarted: every car back to ";
    EXPECT_TRUE(host.waitForLog(again, 10s)) << host.log();
    EXPECT_TRUE(client.waitForLog("The LAN race starts again", 20s)) << client.log();
    EXPECT_TRUE(client.waitForLog(again, 20s)) << client.log();
    bothStopCleanly(host, client);
}
