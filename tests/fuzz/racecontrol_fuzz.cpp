// The race-control client: a station on a loopback address of its own sends
// the input as messages ("\n" between them) over a real connection, and the
// client reads and answers them as in a race.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "fuzz/support/fuzzworld.h"
#include "implementation/kernel/kernelcontext.h"
#include "network/connection.h"
#include "network/network.h"
#include "network/networkserver.h"
#include "network/vyrantremoteclient.h"

namespace {

// Keeps the links its listener accepts: the station's side.
class cStation : public tNodeState<INetworkServer> {
public:
    void print() override {}
    void echo() override {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override { return true; }
    // The network hands over each accepted link here. The station only keeps the pointer and never
    // deletes the connection.
    void addConnection(IConnection* c) override { links.push_back(c); }
    void removeConnection(IConnection* c) override
    {
        // Once the last link is gone the list is empty, which is how the next input knows that it
        // must connect again.
        for (size_t i = 0; i < links.size(); ++i)
            if (links[i] == c) links.erase(links.begin() + long(i));
    }
    std::vector<IConnection*> links;
};

struct tRace {
    cNetwork* network = nullptr;
    cStation station;
    cVyrantRemoteClient* client = nullptr;
    // An empty string means that no address has been bound yet; setUp tests the first character
    // for this.
    char host[32] = {};

    // A fresh client and its link; false when no link comes up.
    bool connect()
    {
        delete client;
        client = new cVyrantRemoteClient();
        // Success is judged by the station's list growing, since a link counts only once the
        // station's side has it too.
        const size_t before = station.links.size();
        client->connect(host);
        // Gives up after 400 steps with a pause of a millisecond between them, so a failed attempt
        // takes at least 0.4 seconds. The second size check skips the pause once the link is
        // there.
        for (int i = 0; i < 400 && station.links.size() == before; ++i) {
            client->step();
            if (station.links.size() == before) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return station.links.size() > before;
    }
};

tRace* setUp()
{
    cFuzzWorld::get();
    auto* race = new tRace();
    race->network = new cNetwork();
    setKernelService(ClassID::NETWORK, race->network);
    const int pid = int(::getpid());
    for (int attempt = 0; attempt < 50 && !race->host[0]; ++attempt) {
        std::snprintf(race->host, sizeof race->host, "127.%d.%d.%d", 1 + pid % 250, 200 + attempt % 50,
                      1 + (pid / 250) % 250);
        // Clearing the first character keeps the loop going, and after the last attempt it tells
        // the check below that no address was found.
        if (!race->network->bind(race->host, RACE_CONTROL_PORT)) race->host[0] = 0;
    }
    // The order matters: the station must be registered at the address before the client connects,
    // or it would not be handed the link.
    if (!race->host[0] || !race->network->registerServer(race->host, RACE_CONTROL_PORT, &race->station) ||
        !race->connect()) {
        std::fprintf(stderr, "racecontrol: no loopback link\n");
        std::abort();
    }
    race->client->setPlayerName("Fuzz");
    return race;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static tRace* race = setUp();
    if (race->station.links.empty() && !race->connect()) std::abort();
    IConnection* far = race->station.links.back();
    size_t start = 0;
    // Runs one turn past the last byte to send the final message, without reading data[size].
    // "ab\ncd" sends "ab" at i = 2 and "cd" at i = 5; an empty input sends one empty message.
    for (size_t i = 0; i <= size; ++i) {
        if (i < size && data[i] != '\n') continue;
        // The cap keeps the length within the 16 bits sendData takes. Of a line of 5000 bytes the
        // first 4000 are sent and the rest is skipped.
        const size_t length = std::min<size_t>(i - start, 4000);
        far->sendData(CLIENT_RACE_CONTROL, data + start, uint16_t(length));
        start = i + 1;
    }
    auto* link = static_cast<cConnection*>(far);
    // Steps until the station's side has nothing unsent, but at most 200 times, so a link that
    // stops moving cannot hang the run.
    for (int i = 0; i < 200 && link->sendQueue.hasUnsent(); ++i) race->client->step();
    // A step handles at most one message; each one here may have been sent.
    for (size_t i = 0; i < size / 16 + 8; ++i) race->client->step();
    race->client->addResult("lap", 1.5f);
    race->client->step();
    // The links outlive this input, so the client's replies are drained here; otherwise they would
    // pile up from input to input.
    for (IConnection* c : race->station.links)
        while (c->getReceiveQueueSize(CLIENT_RACE_CONTROL)) {
            std::vector<uint8_t> reply(c->getReceiveQueueElementSize(CLIENT_RACE_CONTROL));
            c->receiveData(CLIENT_RACE_CONTROL, reply.data());
        }
    (void)race->client->getRestart();
    (void)race->client->getFinish();
    for (uint8_t row = 0; row < race->client->getLeaderboardCount(); ++row) (void)race->client->getLeaderboardName(row);
    return 0;
}
