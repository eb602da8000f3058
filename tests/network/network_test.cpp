/*
 * Exercises the socket layer over real loopback TCP and UDP, with both ends in one process and one
 * thread. The fixture binds a listener and registers a recording server on it; a test then opens
 * the far side as a second connection of the same network object or as a plain socket, and
 * repeated resolve() passes carry the bytes across. Accepted and dropped links show up in the
 * recording server's two lists, refusals in the captured log. Tests therefore pump before they
 * look at a queue or a state. The tests at the end use bare connections or a network with no
 * listener and need no fixture.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "implementation/base/nodestate.h"
#include "kernel/win32/sockets.h"
#include "network/network.h"
#include "network/networkserver.h"
#include "platform/net/sockets.h"
#include "platform/net/tcp.h"
#include "support/logcapture.h"

namespace {

const uint32_t LOOPBACK = getInetAddress("127.0.0.1");

// Keeps the pointers in callback order and owns none of them; the tests compare the entries of
// removed by address alone.
class cRecordingServer : public tNodeState<INetworkServer> {
public:
    void print() override {}
    void echo() override {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override { return true; }
    void addConnection(IConnection* c) override { added.push_back(c); }
    void removeConnection(IConnection* c) override { removed.push_back(c); }

    std::vector<IConnection*> added, removed;
};

// Builds one framed packet: total length in two bytes, one client byte, then the payload. The
// length counts the three header bytes as well, so "ping" gives 7. A payload may have at most
// 65532 bytes, since the total has to fit 16 bits.
std::vector<uint8_t> packet(uint8_t client, const std::string& payload)
{
    uint16_t total = uint16_t(payload.size() + 3);
    std::vector<uint8_t> bytes(total);
    // Low byte first: a 3000-byte payload makes a total of 3003, or 0x0BBB, sent as BB 0B.
    bytes[0] = uint8_t(total & 0xFF);
    bytes[1] = uint8_t(total >> 8);
    bytes[2] = client;
    if (!payload.empty()) std::memcpy(bytes.data() + 3, payload.data(), payload.size());
    return bytes;
}

// Removes the oldest packet of this client from the queue. The size must be asked first, because
// receiveData is given no buffer length; an empty queue reports 0 and yields an empty string.
std::string takePayload(IConnection* c, uint8_t client)
{
    std::string text(c->getReceiveQueueElementSize(client), '\0');
    c->receiveData(client, text.data());
    return text;
}

// A network bound on 127.0.0.1 with a recording server on its listener.
class NetworkPair : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Listening on port 0 lets the system pick a free port, which is then read back and bound
        // by the network. Another process may take it between the close and the bind, hence up to
        // five tries.
        for (int attempt = 0; attempt < 5 && !port; ++attempt) {
            int32_t probe = createSocket(true);
            ASSERT_GE(probe, 0);
            ASSERT_TRUE(socketListen({LOOPBACK, 0}, probe, true));
            uint16_t candidate = platform::netBoundPort(probe);
            // The probe must let go of the port before the network can bind it.
            closeSocket(probe);
            if (network.bind("127.0.0.1", candidate)) port = candidate;
        }
        ASSERT_NE(port, 0);
        // Has to follow the bind: registering looks for a listener already bound to this address
        // and port, and fails without one.
        ASSERT_TRUE(network.registerServer("127.0.0.1", port, &server));
    }

    // Passes until the condition holds; false after about two seconds.
    bool pumpUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 400; ++i) {
            // The pass comes before the check, so even a condition that already holds costs one
            // resolve().
            network.resolve();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // A plain socket on the far side, accepted by the listener.
    cConnection* acceptRawPeer(int& peer)
    {
        peer = platform::connectLoopbackTcp(port);
        if (peer < 0) return nullptr;
        // Counted before the first pass, so a link accepted earlier is not taken for this one.
        // When nullptr comes back after a successful connect, peer is still an open socket.
        size_t before = server.added.size();
        if (!pumpUntil([&] { return server.added.size() > before; })) return nullptr;
        return static_cast<cConnection*>(server.added.back());
    }

    void sendRaw(int peer, const std::vector<uint8_t>& bytes)
    {
        // Expects the socket to take all bytes at once, which suits the small packets used here. A
        // failed ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_EQ(platform::sendSome(peer, bytes.data(), bytes.size()), long(bytes.size()));
    }

    // Declared before network, so the capture is in place when the network is built and outlasts
    // it.
    LogScope log;
    cNetwork network;
    cRecordingServer server;
    // Zero means not bound yet; the loop in SetUp runs on that and its check afterwards relies on
    // it.
    uint16_t port = 0;
};

TEST_F(NetworkPair, ListenerAcceptsAndHearsOfTheClose)
{
    int peer = -1;
    cConnection* accepted = acceptRawPeer(peer);
    ASSERT_NE(accepted, nullptr);
    EXPECT_EQ(accepted->getState(), CONNECTION_ACCEPTED);
    EXPECT_EQ(accepted->peerAddress, LOOPBACK);
    EXPECT_EQ(accepted->listenerIndex, 0);

    // The peer has sent nothing, so the close alone must lead to removeConnection, with the
    // pointer addConnection was given.
    platform::closeSocket(peer);
    ASSERT_TRUE(pumpUntil([&] { return !server.removed.empty(); }));
    EXPECT_EQ(server.removed[0], accepted);
}

TEST_F(NetworkPair, FramedPacketsTravelInOrderOnePerPass)
{
    cConnection* client = network.initConnection("127.0.0.1", port, CONNECTION_MODE_TCP);
    ASSERT_NE(client, nullptr);
    // One pass serves both ends, as they belong to the same network, but they need not be ready in
    // the same pass, so both are awaited.
    ASSERT_TRUE(pumpUntil([&] { return !server.added.empty() && client->getState() == CONNECTION_CONNECTED; }));
    auto* accepted = server.added[0];

    client->sendData(1, "one", 3);
    client->sendData(2, "two", 3);
    client->sendData(1, "three", 5);
    network.resolve();
    network.resolve();
    // Two of three are out; the fourth joins behind the third.
    client->sendData(2, "four", 4);
    // The sum covers both clients: "one" and "three" for client 1, "two" and "four" for client 2.
    ASSERT_TRUE(pumpUntil([&] { return accepted->getReceiveQueueSize(1) + accepted->getReceiveQueueSize(2) == 4; }));

    // The size is that of the payload without its header. Reading client 2 first shows that order
    // holds per client: "two" comes out while the older "one" still waits.
    EXPECT_EQ(accepted->getReceiveQueueElementSize(2), 3);
    EXPECT_EQ(takePayload(accepted, 2), "two");
    EXPECT_EQ(takePayload(accepted, 1), "one");
    EXPECT_EQ(takePayload(accepted, 1), "three");
    EXPECT_EQ(takePayload(accepted, 2), "four");
    EXPECT_EQ(accepted->getReceiveQueueElementSize(2), 0);
    accepted->receiveData(2, nullptr); // nothing there: nothing happens

    // Replies reach the connection that opened the link.
    accepted->sendData(2, "back", 4);
    ASSERT_TRUE(pumpUntil([&] { return client->getReceiveQueueSize(2) == 1; }));
    EXPECT_EQ(takePayload(client, 2), "back");
    network.closeConnection(client);
}

TEST_F(NetworkPair, PacketsLargerThanTheSocketTakesArriveWhole)
{
    cConnection* client = network.initConnection("127.0.0.1", port, CONNECTION_MODE_TCP);
    ASSERT_NE(client, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return !server.added.empty() && client->getState() == CONNECTION_CONNECTED; }));
    auto* accepted = server.added[0];

    // Far more than the socket buffers hold, read 1 KiB a pass: sends are cut short.
    int small = 4096;
    // Set before anything is queued, so that a packet of 60003 bytes cannot leave in one send and
    // the rest must be resumed in later passes.
    ASSERT_EQ(setsockopt(client->socket, SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
    const int nPacket = 24;
    std::vector<std::string> sent;
    for (int i = 0; i < nPacket; ++i) {
        std::string payload(60000, '\0');
        // Packet i starts with byte i and climbs by 7, so packet 2 begins 2, 9, 16. A lost or
        // repeated byte shifts the pattern, and swapped packets differ from their first byte.
        for (size_t k = 0; k < payload.size(); ++k) payload[k] = char((k * 7 + size_t(i)) & 0xFF);
        client->sendData(1, payload.data(), uint16_t(payload.size()));
        sent.push_back(payload);
    }
    // At 1 KiB a pass, 24 packets of 60003 bytes need at least 1407 passes. The 400 passes of
    // pumpUntil would not do, so this loop has its own limit and does not sleep.
    for (int pass = 0; pass < 200000 && accepted->getReceiveQueueSize(1) < nPacket; ++pass) network.resolve();
    ASSERT_EQ(accepted->getReceiveQueueSize(1), nPacket);
    for (int i = 0; i < nPacket; ++i) EXPECT_EQ(takePayload(accepted, 1), sent[size_t(i)]) << i;
}

TEST_F(NetworkPair, StreamIsCutIntoPacketsAcrossSplitAndJoinedReads)
{
    int peer = -1;
    cConnection* accepted = acceptRawPeer(peer);
    ASSERT_NE(accepted, nullptr);

    // Two packets in one read.
    std::vector<uint8_t> joined = packet(1, "alpha");
    std::vector<uint8_t> second = packet(1, "beta");
    joined.insert(joined.end(), second.begin(), second.end());
    // One send of 8 + 7 bytes; only the length fields tell the receiver where the second packet
    // starts.
    sendRaw(peer, joined);
    ASSERT_TRUE(pumpUntil([&] { return accepted->getReceiveQueueSize(1) == 2; }));
    EXPECT_EQ(takePayload(accepted, 1), "alpha");
    EXPECT_EQ(takePayload(accepted, 1), "beta");

    // One packet in three reads, the first holding one byte of the length.
    std::string big(3000, 'x');
    // Distinct first and last letters reveal a packet that lost or shifted its ends.
    big[0] = 'a';
    big.back() = 'z';
    std::vector<uint8_t> whole = packet(2, big);
    // The pieces are 1, 1499 and 1503 bytes of 3003: the first ends inside the length field, the
    // second inside the payload.
    const size_t cuts[] = {0, 1, 1500, whole.size()};
    for (int i = 0; i < 3; ++i) {
        sendRaw(peer, std::vector<uint8_t>(whole.begin() + long(cuts[i]), whole.begin() + long(cuts[i + 1])));
        // Several passes are needed to read a piece longer than 1 KiB; only then does the empty
        // queue below mean that an incomplete packet is held back.
        for (int pass = 0; pass < 5; ++pass) network.resolve();
        if (i < 2) {
            EXPECT_EQ(accepted->getReceiveQueueSize(2), 0);
        }
    }
    ASSERT_TRUE(pumpUntil([&] { return accepted->getReceiveQueueSize(2) == 1; }));
    EXPECT_EQ(takePayload(accepted, 2), big);
    platform::closeSocket(peer);
}

TEST_F(NetworkPair, HostileLengthClosesTheStream)
{
    int peer = -1;
    cConnection* accepted = acceptRawPeer(peer);
    ASSERT_NE(accepted, nullptr);
    sendRaw(peer, {2, 0, 1, 'x', 'y'}); // shorter than its own header
    // The peer is still open here, so the removal comes from the bad length and not from a close
    // by the far side.
    ASSERT_TRUE(pumpUntil([&] { return !server.removed.empty(); }));
    EXPECT_EQ(server.removed[0], accepted);
    EXPECT_TRUE(log->contains("Invalid packet length! 2"));
    platform::closeSocket(peer);
}

TEST_F(NetworkPair, DatagramReachesTheConnectionOfItsSender)
{
    int peer = -1;
    cConnection* accepted = acceptRawPeer(peer);
    ASSERT_NE(accepted, nullptr);
    // A separate socket from the TCP peer; what ties its datagrams to the accepted connection is
    // the loopback address they come from.
    int32_t udp = platform::netSocket(false);
    ASSERT_GE(udp, 0);

    // A length beyond the datagram is refused; a sound one is queued.
    std::vector<uint8_t> lying{0xFF, 0xFF, 1, 'h', 'i'};
    ASSERT_EQ(platform::netSendTo(udp, lying.data(), lying.size(), LOOPBACK, port), long(lying.size()));
    std::vector<uint8_t> datagram = packet(1, "ping");
    ASSERT_EQ(platform::netSendTo(udp, datagram.data(), datagram.size(), LOOPBACK, port), long(datagram.size()));
    // The refused datagram was sent first, so once "ping" is queued its log line can be checked
    // without another wait. A size of exactly 1 shows that it was not queued.
    ASSERT_TRUE(pumpUntil([&] { return accepted->getReceiveQueueSize(1) == 1; }));
    EXPECT_EQ(takePayload(accepted, 1), "ping");
    EXPECT_TRUE(log->contains("Invalid packet length! 65535 of 5 bytes"));
    platform::netClose(udp);
    platform::closeSocket(peer);
}

TEST_F(NetworkPair, HttpConnectionCarriesRawChunks)
{
    int32_t raw = createSocket(true);
    ASSERT_GE(raw, 0);
    // A plain listener outside the network plays the web server, so the bytes can be seen as they
    // travel.
    ASSERT_TRUE(socketListen({LOOPBACK, 0}, raw, true));
    cHttpConnection* http = network.openHttpConnection("127.0.0.1", platform::netBoundPort(raw));
    ASSERT_NE(http, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return http->getState() == CONNECTION_CONNECTED; }));
    uint32_t from = 0;
    int32_t peer = -1;
    // The condition also stores the accepted socket; a negative result means that no link is
    // waiting yet and the next pass tries again.
    ASSERT_TRUE(pumpUntil([&] { return (peer = platform::netAccept(raw, from)) >= 0; }));

    http->sendData(CLIENT_HTTP, "GET / HTTP/1.0\r\n\r\n", 18);
    char request[64] = {};
    // Each try consumes what it reads, so the 18 bytes must arrive together. They carry no
    // terminating zero; the zeroed buffer supplies it for the string comparison.
    ASSERT_TRUE(pumpUntil([&] { return platform::netRecv(peer, request, sizeof request) == 18; }));
    EXPECT_STREQ(request, "GET / HTTP/1.0\r\n\r\n");

    ASSERT_EQ(platform::netSend(peer, "HTTP/1.0 200 OK", 15), 15);
    // No header is stripped here: the 15 bytes come back as one chunk, exactly as sent.
    ASSERT_TRUE(pumpUntil([&] { return http->getReceiveQueueSize(CLIENT_HTTP) == 1; }));
    EXPECT_EQ(takePayload(http, CLIENT_HTTP), "HTTP/1.0 200 OK");

    // Called only for the assertion it logs: this connection type takes no client id but
    // CLIENT_HTTP. The assertion logs and lets the program go on.
    http->getReceiveQueueSize(1);
    EXPECT_TRUE(log->contains("ASSERT client == CLIENT_HTTP"));
    network.closeConnection(http);
    platform::netClose(peer);
    closeSocket(raw);
}

TEST(Connection, ReceiveQueueHoldsAtMost255Packets)
{
    LogScope log;
    cConnection c;
    std::vector<uint8_t> p = packet(1, "x");
    // No socket is involved: packets go straight into the queue. The 256th is refused and the
    // count stays at 255.
    for (int i = 0; i < 255; ++i) ASSERT_TRUE(c.addReceivedData(p.data(), uint32_t(p.size())));
    EXPECT_FALSE(c.addReceivedData(p.data(), uint32_t(p.size())));
    EXPECT_EQ(c.getReceiveQueueSize(1), 255);
    EXPECT_TRUE(log->contains("ASSERT receiveQueueSize < 255"));

    cHttpConnection http;
    for (int i = 0; i < 255; ++i) ASSERT_TRUE(http.addReceivedChunk(p.data(), 1));
    EXPECT_FALSE(http.addReceivedChunk(p.data(), 1));
    EXPECT_EQ(http.getReceiveQueueSize(CLIENT_HTTP), 255);
}

TEST(Connection, PacketsThatDoNotFitTheirLengthAreRefused)
{
    LogScope log;
    cConnection c;
    // In turn: nothing at all, a header without its client byte, totals of 2 and 0 that are below
    // the three header bytes, and a total of 9 with only 4 bytes present.
    const std::vector<std::vector<uint8_t>> bad = {
        {}, {3, 0}, {2, 0, 1}, {0, 0, 1}, {9, 0, 1, 'a'},
    };
    for (const auto& p : bad) EXPECT_FALSE(c.addReceivedData(p.data(), uint32_t(p.size())));
    EXPECT_EQ(c.getReceiveQueueSize(1), 0);
    // Trailing bytes past a sound length are not part of the packet.
    std::vector<uint8_t> longer = {4, 0, 1, 'a', 'b'};
    // A total of 4 leaves one payload byte, 'a'; the 'b' is ignored.
    EXPECT_TRUE(c.addReceivedData(longer.data(), uint32_t(longer.size())));
    EXPECT_EQ(c.getReceiveQueueElementSize(1), 1);
    // A client id of 4 never travels framed.
    std::vector<uint8_t> http = packet(CLIENT_HTTP, "x");
    c.addReceivedData(http.data(), uint32_t(http.size()));
    EXPECT_TRUE(log->contains("ASSERT clientId != CLIENT_HTTP"));
    c.sendData(CLIENT_HTTP, "x", 1);
    EXPECT_TRUE(log->contains("ASSERT client != CLIENT_HTTP"));
    // No length field holds a payload this big plus its header.
    std::vector<uint8_t> huge(0xFFFF);
    // 65534 + 3 is 65537, which would wrap to 1 in the 16-bit length field.
    c.sendData(1, huge.data(), 0xFFFE);
    EXPECT_TRUE(log->contains("Packet too large! 65534"));
}

TEST(Network, RefusalsAreLogged)
{
    LogScope log;
    cNetwork network;
    cRecordingServer server;
    EXPECT_FALSE(network.registerServer(nullptr, 1234, &server));
    EXPECT_TRUE(log->contains("ERR binded listener not found for 0.0.0.0:1234"));
    EXPECT_FALSE(network.registerServer("10.0.0.1", 1234, &server));
    EXPECT_TRUE(log->contains("ERR binded listener not found for 10.0.0.1:1234"));

    EXPECT_EQ(network.initConnection("127.0.0.1", 1, 1), nullptr);
    EXPECT_TRUE(log->contains("ERR Unimplemented connection mode!"));
    // Cleared so that the check below sees only mode 7, which returns null without logging, unlike
    // mode 1.
    log->clear();
    EXPECT_EQ(network.initConnection("127.0.0.1", 1, 7), nullptr);
    EXPECT_TRUE(log->lines().empty());

    cConnection stranger;
    // The network did not create this connection, so it must refuse to close it; the object lives
    // on the stack.
    network.closeConnection(&stranger);
    EXPECT_TRUE(log->contains("ERR Invalid connection!"));
    EXPECT_TRUE(log->contains("ASSERT FAILED"));
    EXPECT_TRUE(network.resolve()); // nothing to poll
}

TEST(Network, RefusedConnectFails)
{
    LogScope log;
    cNetwork network;
    int32_t probe = createSocket(true);
    ASSERT_TRUE(socketListen({LOOPBACK, 0}, probe, true));
    // The port was free a moment ago and nobody listens on it once the probe is closed, so the
    // connect is refused.
    uint16_t closedPort = platform::netBoundPort(probe);
    closeSocket(probe);
    cConnection* c = network.initConnection("127.0.0.1", closedPort, CONNECTION_MODE_TCP);
    // The refusal is not reported by initConnection: it still returns a connection, whose state
    // tells of the failure after a pass.
    ASSERT_NE(c, nullptr);
    network.resolve();
    EXPECT_EQ(c->getState(), CONNECTION_FAILED);
    network.resolve(); // a failed connection takes no part
    // A failed connection stays with the network until it is closed like a working one.
    network.closeConnection(c);
}

} // namespace
