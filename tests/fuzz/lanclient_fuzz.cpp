// The LAN game server as client, facing a hostile host: the client connects
// to a listening socket that plays the host; the input's first part ("@@"
// between the parts) is the host's stream, the others (at most three) are
// datagrams from the host's datagram port to the client's socket. Whatever
// the host sends, the client ends up with at most its one host.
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

uint32_t dotted(const char* text)
{
    uint32_t address = 0;
    platform::netParseDotted(text, address);
    return address;
}

struct tLan {
    cWin32KernelTimer* timer = nullptr;
    cGameServer* client = nullptr;
    int32_t listener = -1, datagrams = -1;

    void pass()
    {
        timer->update();
        client->resolve();
    }
};

tLan* setUp()
{
    cFuzzWorld::get();
    auto* lan = new tLan();
    lan->timer = new cWin32KernelTimer();
    setKernelService(ClassID::KERNEL_TIMER, lan->timer);
    lan->listener = platform::netSocket(true);
    lan->datagrams = platform::netSocket(false);
    if (lan->listener < 0 || lan->datagrams < 0 || !platform::netBind(lan->listener, dotted("127.0.0.1"), 0) ||
        !platform::netListen(lan->listener, 4) || !platform::netBind(lan->datagrams, dotted("127.0.0.1"), 0)) {
        std::fprintf(stderr, "lanclient: no sockets for the host\n");
        std::abort();
    }
    platform::netSetNonBlocking(lan->listener);
    lan->client = new cGameServer();
    tLanSettings settings;
    settings.gamePort = platform::netBoundPort(lan->listener);
    settings.datagramPort = platform::netBoundPort(lan->datagrams);
    settings.discoveryPort = 0;
    settings.localAddress = dotted("127.0.0.2");
    settings.kickWaitMs = 1;
    lan->client->setSettings(settings);
    return lan;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static tLan* lan = setUp();
    if (!lan->client->connectToHost("127.0.0.1")) return 0;
    int32_t host = -1;
    for (int i = 0; i < 100 && host < 0; ++i) {
        uint32_t from = 0;
        host = platform::netAccept(lan->listener, from);
    }
    const tFuzzParts parts = splitFuzzInput(data, size, "@@", 4);
    if (host >= 0 && parts.data[0]) platform::netSend(host, parts.data[0], parts.size[0]);
    const cGameServer::tLanUser* user = lan->client->getUser(0);
    const uint16_t clientPort = user && user->udpSocket >= 0 ? platform::netBoundPort(user->udpSocket) : 0;
    for (int part = 1; part < 4 && clientPort; ++part)
        if (parts.data[part])
            platform::netSendTo(lan->datagrams, parts.data[part], parts.size[part], dotted("127.0.0.2"), clientPort);
    for (int i = 0; i < 8; ++i) {
        lan->pass();
        while (lan->client->hasPackage()) {
            std::vector<uint8_t> package(lan->client->getPackageSize());
            lan->client->getPackage(package.data());
        }
    }
    if (lan->client->getNUsers() > 1) {
        std::fprintf(stderr, "lanclient: %u users on a client\n", unsigned(lan->client->getNUsers()));
        std::abort();
    }
    lan->client->disconnectAll();
    if (host >= 0) platform::netClose(host);
    return 0;
}
