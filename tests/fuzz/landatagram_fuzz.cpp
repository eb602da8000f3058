// The LAN game server as host, facing datagrams: a peer joins by stream from
// a loopback address of its own, then the input ("@@" between datagrams, at
// most four) arrives as datagrams from that address at the host's datagram
// port. The host must take nothing from them: no package, no kick.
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

namespace {

// A single host lives for the whole process, and each input brings a new peer that joins it over a
// stream socket. A second, datagram socket bound to the peer's address then sends the input's
// parts to the host. The user count taken before the datagrams is compared with the one after
// them, and a difference or a waiting package aborts the run. The host is emptied at the end,
// because the next input's join is recognised by the count leaving zero.
uint32_t dotted(const char* text)
{
    uint32_t address = 0;
    platform::netParseDotted(text, address);
    return address;
}

struct tLan {
    cWin32KernelTimer* timer = nullptr;
    cGameServer* host = nullptr;
    uint16_t gamePort = 0, datagramPort = 0;
    // Counts the inputs so far; each peer's loopback address is derived from it.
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
    // Zero leaves the choice of ports open; the ones in use are read back after hostLanGame, and a
    // zero there ends the run.
    settings.gamePort = settings.datagramPort = settings.discoveryPort = 0;
    settings.broadcastAddress = dotted("127.255.255.255");
    settings.kickWaitMs = 1;
    lan->host->setSettings(settings);
    lan->host->hostLanGame("fuzz");
    lan->gamePort = lan->host->getSettings().gamePort;
    lan->datagramPort = lan->host->getSettings().datagramPort;
    if (!lan->gamePort || !lan->datagramPort) {
        std::fprintf(stderr, "landatagram: the host has no ports\n");
        std::abort();
    }
    return lan;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static tLan* lan = setUp();
    char local[32];
    std::snprintf(local, sizeof local, "127.1.%u.%u", 1 + (lan->peers / 250) % 250, 2 + lan->peers % 250);
    ++lan->peers;
    const int32_t peer = platform::netSocket(true);
    const int32_t spoofer = platform::netSocket(false);
    // Both sockets share the address but not the port, so the datagrams carry the joined peer's
    // source address. Every early return closes both, or descriptors would pile up over the
    // inputs.
    if (peer < 0 || spoofer < 0 || !platform::netBind(peer, dotted(local), 0) ||
        !platform::netBind(spoofer, dotted(local), 0)) {
        if (peer >= 0) platform::netClose(peer);
        if (spoofer >= 0) platform::netClose(spoofer);
        return 0;
    }
    platform::netSetNonBlocking(peer);
    if (platform::netConnectWait(peer, dotted("127.0.0.1"), lan->gamePort, 1000) != 1) {
        platform::netClose(peer);
        platform::netClose(spoofer);
        return 0;
    }
    // The connection is only taken up when the host resolves, so it is driven until the user
    // appears, for at most 50 passes.
    for (int i = 0; i < 50 && lan->host->getNUsers() == 0; ++i) lan->pass();
    const uint8_t users = lan->host->getNUsers();
    const tFuzzParts parts = splitFuzzInput(data, size, "@@", 4);
    for (int part = 0; part < 4; ++part)
        if (parts.data[part])
            platform::netSendTo(spoofer, parts.data[part], parts.size[part], dotted("127.0.0.1"), lan->datagramPort);
    for (int i = 0; i < 6; ++i) lan->pass();
    if (lan->host->hasPackage() || lan->host->getNUsers() != users) {
        std::fprintf(stderr, "landatagram: the host took a datagram (%u users before, %u after)\n", unsigned(users),
                     unsigned(lan->host->getNUsers()));
        std::abort();
    }
    for (int i = 0; i < 8 && lan->host->getNUsers() > 0; ++i) lan->host->kickUser(lan->host->getUser(0)->userId);
    platform::netClose(peer);
    platform::netClose(spoofer);
    return 0;
}
