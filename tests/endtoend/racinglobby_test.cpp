// Two racing-game programs on one machine meet in a LAN lobby: one hosts
// from the multiplayer page by keys, the other joins by the address and
// port on its command line; both see the other's car, and both run the
// race start once the joined player is ready and the host starts.

#include <signal.h>

#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/net/sockets.h"
#include "support/programrun.h"

namespace {

using namespace std::chrono_literals;

void press(cVirtualDisplay& display, const char* key)
{
    display.key(key);
    std::this_thread::sleep_for(250ms);
}

// A stream port whose next port is free for datagrams too.
uint16_t freeGamePort()
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        int32_t tcp = platform::netSocket(true);
        if (tcp < 0) continue;
        const bool bound = platform::netBind(tcp, 0, 0);
        const uint16_t port = bound ? platform::netBoundPort(tcp) : 0;
        platform::netClose(tcp);
        if (port == 0 || port == 65535) continue;
        int32_t udp = platform::netSocket(false);
        const bool free = udp >= 0 && platform::netBind(udp, 0, uint16_t(port + 1));
        if (udp >= 0) platform::netClose(udp);
        if (free) return port;
    }
    return 0;
}

} // namespace

TEST(RacingLobby, HostAndJoinOnLoopbackSeeEachOthersCarsAndBothStartTheRace)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    const uint16_t port = freeGamePort();
    ASSERT_NE(port, 0);
    const std::string portSwitch = "-lanPort=" + std::to_string(port);

    cProgramRun host("vyrant", "", true);
    host.start(display.environment(), {"-autousertest", portSwitch});
    ASSERT_TRUE(host.waitForLog("Active page: MainMenu", 30s)) << host.log();
    ASSERT_TRUE(host.waitForLog("Load finished:", 20s)) << host.log();
    ASSERT_NE(display.focusWindowOf(host.pid()), 0ul) << host.log();
    press(display, "Down");
    press(display, "Down");
    press(display, "Return"); // the multiplayer page
    ASSERT_TRUE(host.waitForLog("Active page: Multiplayer", 5s)) << host.log();
    press(display, "Return"); // host
    ASSERT_TRUE(host.waitForLog("Active page: MultiplayerLobby", 5s)) << host.log();
    ASSERT_TRUE(host.waitForLog("Lobby slot 0 (ready): ", 5s)) << host.log();

    cProgramRun client("vyrant", "", true);
    client.start(display.environment(), {"-autousertest", "+connect", "127.0.0.1:" + std::to_string(port)});
    ASSERT_TRUE(client.waitForLog("Joining the game at 127.0.0.1:" + std::to_string(port), 40s)) << client.log();
    // Each shows the other's slot with its car.
    ASSERT_TRUE(host.waitForLog("Lobby slot 1:", 20s)) << host.log() << client.log();
    ASSERT_TRUE(client.waitForLog("Lobby slot 0 (ready): ", 20s)) << client.log();

    // The joined player marks himself ready, then the host starts.
    ASSERT_TRUE(client.waitForLog("Load finished: joinToServerFromSteamStartMenu", 10s)) << client.log();
    ASSERT_NE(display.focusWindowOf(client.pid()), 0ul) << client.log();
    press(display, "Return");
    ASSERT_TRUE(host.waitForLog("Lobby slot 1 (ready): ", 10s)) << host.log() << client.log();
    ASSERT_NE(display.focusWindowOf(host.pid()), 0ul) << host.log();
    press(display, "Return");
    EXPECT_TRUE(host.waitForLog("The LAN race starts with 2 players", 10s)) << host.log() << client.log();
    EXPECT_TRUE(client.waitForLog("The LAN race starts with 2 players", 10s)) << client.log();

    EXPECT_TRUE(host.waitForLog("Load finished: startRaceSeq", 60s)) << host.log();
    EXPECT_TRUE(client.waitForLog("Load finished: startRaceSeq", 60s)) << client.log();
    EXPECT_EQ(client.stop(SIGTERM), 0) << client.log();
    EXPECT_EQ(host.stop(SIGTERM), 0) << host.log();
}
