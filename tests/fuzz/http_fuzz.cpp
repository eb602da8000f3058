// The HTTP download client: a web server played by hand on loopback answers
// the request with the input (two pieces when it holds "@@") and hangs up;
// the download runs until it is done or given up.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/support/fuzzworld.h"
#include "implementation/kernel/kernelcontext.h"
#include "network/httpclient.h"
#include "network/network.h"
#include "platform/net/sockets.h"
#include "platform/os/clock.h"

namespace {

// One process plays both ends of a download on a single thread: the listener and the accepted
// socket are the server, cHttpClient is the client. Neither side may block, so each wait is a
// bounded loop that drives the client and then polls the socket. The network, client and listener
// are built once and shared by all inputs, while the task and the accepted connection last for one
// input.
struct tServer {
    cNetwork* network = nullptr;
    cHttpClient client;
    int32_t listener = -1;
};

tServer* setUp()
{
    cFuzzWorld::get();
    auto* server = new tServer();
    server->network = new cNetwork();
    setKernelService(ClassID::NETWORK, server->network);
    uint32_t loopback = 0;
    platform::netParseDotted("127.0.0.1", loopback);
    server->listener = platform::netSocket(true);
    // Port 0 lets the system choose a free port; netBoundPort reads it back below for the client.
    if (!platform::netBind(server->listener, loopback, 0) || !platform::netListen(server->listener, 4)) {
        std::fprintf(stderr, "http: no loopback listener\n");
        std::abort();
    }
    // Accept has to return at once when nobody is waiting, since the client only connects while
    // this same thread keeps calling pass().
    platform::netSetNonBlocking(server->listener);
    server->client.setHost("127.0.0.1");
    server->client.setPort(platform::netBoundPort(server->listener));
    return server;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static tServer* server = setUp();
    cFuzzWorld& world = cFuzzWorld::get();
    // A part left by an earlier input would turn the request into a resumed one.
    std::remove(world.path("get.dat").c_str());
    std::remove(world.path("_f_get.dat.content.temp").c_str());
    cHttpDownload* task = server->client.download("/f/get.dat", "get.dat");
    if (!task) return 0;
    auto pass = [&] {
        server->network->resolve();
        task->resolve();
    };
    int32_t peer = -1;
    uint32_t from = 0;
    for (int i = 0; i < 400 && peer < 0; ++i) {
        pass();
        peer = platform::netAccept(server->listener, from);
        if (peer < 0) platform::sleepMilliseconds(1);
    }
    if (peer < 0) {
        std::fprintf(stderr, "http: the request never came\n");
        std::abort();
    }
    platform::netSetNonBlocking(peer);
    std::string request;
    // Goes on after 400 passes even if the blank lines never came, so the answer is sent in either
    // case.
    for (int i = 0; i < 400 && request.find("\r\n\r\n\r\n") == std::string::npos; ++i) {
        pass();
        char buffer[512];
        const long got = platform::netRecv(peer, buffer, sizeof buffer);
        if (got > 0) request.append(buffer, size_t(got));
    }
    const tFuzzParts parts = splitFuzzInput(data, size, "@@", 2);
    // The passes after each piece give the client a chance to read the first before the second
    // arrives, so a header can be cut anywhere.
    for (int p = 0; p < 2; ++p) {
        if (parts.size[p]) platform::netSend(peer, parts.data[p], parts.size[p]);
        for (int i = 0; i < 3; ++i) pass();
    }
    // Closed before the last loop, so that an answer without a full length still comes to an end.
    platform::netClose(peer);
    for (int i = 0; i < 400; ++i) {
        pass();
        const int32_t state = task->getState();
        if (state == cHttpDownload::STATE_DONE || state == cHttpDownload::STATE_NOT_FOUND) break;
    }
    (void)task->getProgress();
    server->client.release(task);
    return 0;
}
