// A network race set up by the options alone, without the menu: one program
// hosts it ("createServer"), the other joins the host its options name
// ("connectToHost"), and both start the race together.

#include <signal.h>

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/gameport.h"
#include "support/programrun.h"

namespace {

using namespace std::chrono_literals;

void networkRaceOptions(const cProgramRun& run, const std::string& lines)
{
    std::ofstream options(run.workFile("ini/options.ini"), std::ios::app);
    options << "\nmenu=0\nmenuSkip=1\nraceName=level_01_race\n" << lines;
}

// The rest of the first log line that starts with the prefix.
std::string lineAfter(const std::string& log, const std::string& prefix)
{
    const size_t at = log.find(prefix);
    if (at == std::string::npos) return std::string();
    const size_t end = log.find('\n', at);
    return log.substr(at + prefix.size(), end == std::string::npos ? std::string::npos : end - at - prefix.size());
}

} // namespace

TEST(RacingNetworkRace, TheOptionsHostAndJoinANetworkRaceThatStartsOnBoth)
{
    const uint16_t port = freeGamePort();
    ASSERT_NE(port, 0);
    const std::string portSwitch = "-lanPort=" + std::to_string(port);
    const std::vector<std::string> environment = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};

    cProgramRun host("vyrant", "", true);
    networkRaceOptions(host, "createServer=1\n");
    host.start(environment, {"-autousertest", portSwitch});
    ASSERT_TRUE(host.waitForLog("The network race is hosted as <Server>", 30s)) << host.log();

    cProgramRun client("vyrant", "", true);
    networkRaceOptions(client, "connectToHost=127.0.0.1\n");
    client.start(environment, {"-autousertest", portSwitch});
    ASSERT_TRUE(client.waitForLog("Joining the network race at <127.0.0.1>", 30s)) << client.log();
    EXPECT_EQ(client.log().find("Joining the network race at <127.0.0.1> failed"), std::string::npos) << client.log();

    EXPECT_TRUE(host.waitForLog("The LAN race runs with 2 cars", 60s)) << host.log() << "\n--- the joined program:\n"
                                                                        << client.log();
    EXPECT_TRUE(client.waitForLog("The LAN race runs with 2 cars", 30s)) << client.log();
    EXPECT_EQ(client.stop(SIGTERM), 0) << client.log();
    EXPECT_EQ(host.stop(SIGTERM), 0) << host.log();
}

// A network race asks the joined player for his ranking name on a window
// that opens as the race runs: Left and Right pick a letter, Up takes it,
// Down takes the last one back, Enter ends the name. A keyboard player
// without a pad gets the name he typed.
TEST(RacingNetworkRace, TheJoinedPlayerEntersHisRankingNameByKeys)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    const uint16_t port = freeGamePort();
    ASSERT_NE(port, 0);
    const std::string portSwitch = "-lanPort=" + std::to_string(port);

    // The host runs without a window; the joined player's window takes the keys.
    cProgramRun host("vyrant", "", true);
    networkRaceOptions(host, "createServer=1\n");
    host.start({"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"}, {"-autousertest", portSwitch});
    ASSERT_TRUE(host.waitForLog("The network race is hosted as <Server>", 30s)) << host.log();
    cProgramRun client("vyrant", "", true);
    networkRaceOptions(client, "connectToHost=127.0.0.1\n");
    client.start(display.environment(), {"-autousertest", portSwitch});

    ASSERT_TRUE(client.waitForLog("Name entry open", 60s)) << client.log() << "\n--- the host:\n" << host.log();
    ASSERT_NE(display.focusWindowOf(client.pid()), 0ul) << client.log();
    // B, taken twice, the second taken back: the name is B. The window logs
    // no key, so they go at a person's pace.
    for (const char* key : {"Right", "Up", "Up", "Down"}) {
        display.key(key);
        playFor(500ms);
    }
    ASSERT_TRUE(pressUntil(display, client, "Return", "Name entered: <B>")) << client.log();
    EXPECT_TRUE(client.waitForLog("The LAN race runs with 2 cars", 30s)) << client.log();
    EXPECT_EQ(client.stop(SIGTERM), 0) << client.log();
    EXPECT_EQ(host.stop(SIGTERM), 0) << host.log();
    EXPECT_EQ(client.log().find("ASSERT"), std::string::npos) << client.log();
}

// Both players of a network race reach one summary of the two of them, and
// each leaves it by Enter. The tester's End key finishes a player's laps; the
// host's summary may fill first by the time the last player is given.
TEST(RacingNetworkRace, BothPlayersLeaveTheirSummaryByEnter)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    const uint16_t port = freeGamePort();
    ASSERT_NE(port, 0);
    const std::string portSwitch = "-lanPort=" + std::to_string(port);

    cProgramRun host("vyrant", "", true);
    networkRaceOptions(host, "createServer=1\n");
    host.start(display.environment(), {"-autousertest", portSwitch});
    // Each player is asked for his ranking name first: one letter, taken by Up.
    ASSERT_TRUE(host.waitForLog("Name entry open", 60s)) << host.log();
    ASSERT_NE(display.focusWindowOf(host.pid()), 0ul) << host.log();
    display.key("Up");
    playFor(500ms);
    ASSERT_TRUE(pressUntil(display, host, "Return", "Name entered: <")) << host.log();
    cProgramRun client("vyrant", "", true);
    networkRaceOptions(client, "connectToHost=127.0.0.1\n");
    client.start(display.environment(), {"-autousertest", portSwitch});
    ASSERT_TRUE(client.waitForLog("Name entry open", 60s)) << client.log();
    ASSERT_NE(display.focusWindowOf(client.pid()), 0ul) << client.log();
    display.key("Up");
    playFor(500ms);
    ASSERT_TRUE(pressUntil(display, client, "Return", "Name entered: <")) << client.log();
    ASSERT_TRUE(host.waitForLog("The LAN race runs with 2 cars", 90s)) << host.log() << "\n--- the joined program:\n"
                                                                       << client.log();
    ASSERT_TRUE(client.waitForLog("The LAN race runs with 2 cars", 30s)) << client.log();

    const std::string standings = "LAN race standings of 2 players: ";
    for (cProgramRun* run : {&host, &client}) {
        ASSERT_NE(display.focusWindowOf(run->pid()), 0ul) << run->log();
        ASSERT_TRUE(pressUntil(display, *run, "End", standings, 60s)) << run->log();
    }
    EXPECT_EQ(lineAfter(client.log(), standings), lineAfter(host.log(), standings)) << host.log() << client.log();
    for (cProgramRun* run : {&host, &client}) {
        ASSERT_NE(display.focusWindowOf(run->pid()), 0ul) << run->log();
        EXPECT_TRUE(pressUntil(display, *run, "Return", "Summary screen left", 60s)) << run->log();
    }
    EXPECT_EQ(client.stop(SIGTERM), 0) << client.log();
    EXPECT_EQ(host.stop(SIGTERM), 0) << host.log();
}
