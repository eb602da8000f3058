// The LAN game server as host: a peer joins from a loopback address of its
// own, takes its welcome and sends the input as its stream; the host reads
// it for a few passes, hands out what it accepted and kicks the peer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fuzz/support/fuzzworld.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/kerneltimer.h"
#include "network/gameserver.h"
#include "platform/net/sockets.h"
#include "platform/os/clock.h"

namespace {

uint32_t dotted(const char* text)
{
    uint32_t address = 0;
    platform::netParseDotted(text, address);
    return address;
}

struct tLan {
    cWin32KernelTimer* timer = nullptr;
    cGameServer* host = nullptr;
    uint16_t gamePort = 0;
    uint32_t peers = 0;

    void pass()
    {
        timer->update();
        host->resolve();
    }
};

tLan* setUp()
{
    cFuzzWorld::get();
    auto* lan = new tLan();
    lan->timer = new cWin32KernelTimer();
    setKernelService(ClassID::KERNEL_TIMER, lan->timer);
    lan->host = new cGameServer();
    tLanSettings settings;
    // Every socket takes a port from the system.
    settings.gamePort = settings.datagramPort = settings.discoveryPort = 0;
    settings.broadcastAddress = dotted("127.255.255.255");
    settings.kickWaitMs = 1;
    lan->host->setSettings(settings);
    lan->host->hostLanGame("fuzz");
    lan->gamePort = lan->host->getSettings().gamePort;
    if (!lan->gamePort) {
        std::fprintf(stderr, "lanserver: the host has no game port\n");
        std::abort();
    }
    return lan;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static tLan* lan = setUp();
    char local[32];
    std::snprintf(local, sizeof local, "127.0.%u.%u", 1 + (lan->peers / 250) % 250, 2 + lan->peers % 250);
    ++lan->peers;
    const int32_t peer = platform::netSocket(true);
    if (peer < 0 || !platform::netBind(peer, dotted(local), 0)) {
        if (peer >= 0) platform::netClose(peer);
        return 0;
    }
    platform::netSetNonBlocking(peer);
    // The system completes the connection from the host's listening queue.
    if (platform::netConnectWait(peer, dotted("127.0.0.1"), lan->gamePort, 1000) != 1) {
        platform::netClose(peer);
        return 0;
    }
    // The welcome names the peer's user id at byte 8 of its payload.
    std::vector<uint8_t> in;
    for (int i = 0; i < 300 && in.size() < LAN_HEADER_SIZE + 12; ++i) {
        lan->pass();
        uint8_t buffer[256];
        const long got = platform::netRecv(peer, buffer, sizeof buffer);
        if (got > 0) in.insert(in.end(), buffer, buffer + got);
    }
    if (size) platform::netSend(peer, data, size);
    for (int i = 0; i < 8; ++i) {
        lan->pass();
        while (lan->host->hasPackage()) {
            std::vector<uint8_t> package(lan->host->getPackageSize());
            lan->host->getPackage(package.data());
        }
    }
    if (in.size() >= LAN_HEADER_SIZE + 12) lan->host->kickUser(in[LAN_HEADER_SIZE + 8]);
    platform::netClose(peer);
    for (int i = 0; i < 4; ++i) lan->pass();
    return 0;
}
