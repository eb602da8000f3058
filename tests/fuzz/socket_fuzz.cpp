// The framing of the engine's TCP connections: the stream a peer sends, cut
// into reads of the sizes the input's first bytes give (as the socket hands
// them over), then every queued packet taken as each client takes its own.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "fuzz/support/fuzzworld.h"
#include "network/connection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cFuzzWorld::get();
    if (size < 2) return 0;
    // Two bytes of read sizes (1..256 each, in turn), then the stream.
    const uint32_t cuts[2] = {uint32_t(data[0]) + 1, uint32_t(data[1]) + 1};
    data += 2;
    size -= 2;
    cConnection connection;
    size_t at = 0;
    for (int turn = 0; at < size; ++turn) {
        const size_t chunk = std::min<size_t>(cuts[turn & 1], size - at);
        if (!connection.addStreamBytes(data + at, uint32_t(chunk))) break;
        at += chunk;
        // A client takes its packets now and then, as the game's pass does.
        if (turn % 3 == 2) {
            for (uint8_t client : {CLIENT_MASTER, CLIENT_RACE_CONTROL, CLIENT_HTTP, uint8_t(0), uint8_t(255)}) {
                while (connection.getReceiveQueueSize(client)) {
                    std::vector<uint8_t> payload(connection.getReceiveQueueElementSize(client));
                    connection.receiveData(client, payload.data());
                }
            }
        }
    }
    return 0;
}
