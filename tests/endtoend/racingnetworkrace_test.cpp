// A network race set up by the options alone, without the menu: one program
// hosts it ("createServer"), the other joins the host its options name
// ("connectToHost"), and both start the race together.

#include <signal.h>

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/net/sockets.h"
#include "support/programrun.h"

namespace {

using namespace std::chrono_literals;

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

void networkRaceOptions(const cProgramRun& run, const std::string& lines)
{
    std::ofstream options(run.workFile("ini/options.ini"), std::ios::app);
    options << "\nmenu=0\nmenuSkip=1\nraceName=level_01_race\n" << lines;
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
