/*
 * Runs LAN game servers against each other and against hand-driven sockets, all in one process on
 * loopback addresses. The fixture owns the servers and a fake clock; each pass moves the clock,
 * updates the kernel timer and lets every server work once, so time-outs depend on the frame
 * lengths given and not on real time. A test first hosts, which publishes the ports the system
 * chose in the shared settings, and then makes clients or raw peers that use those ports. Results
 * are read from the servers, from script environments that receive the user lists, and from the
 * captured log.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/kerneltimer.h"
#include "network/gameserver.h"
#include "platform/net/sockets.h"
#include "platform/os/clock.h"
#include "script/scriptenvironment.h"
#include "support/logcapture.h"

namespace {

// Counted in microseconds; a pass of 10 ms adds 10000. It is global because the clock source is a
// plain function.
uint64_t fakeNow = 0;
uint64_t fakeClock()
{
    return fakeNow;
}

uint32_t dotted(const char* text)
{
    uint32_t address = 0;
    platform::netParseDotted(text, address);
    return address;
}

// Overwrites 4 bytes in place, low byte first; the buffer must already reach to at + 4.
void putLE32(std::vector<uint8_t>& bytes, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(v >> (8 * i));
}

uint32_t getLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// One package as a peer puts it on the wire. `size` other than 0 replaces the
// declared size.
std::vector<uint8_t> wirePackage(uint8_t type, const std::vector<uint8_t>& payload, uint32_t trailer, uint32_t size = 0,
                                 uint32_t marker = LAN_FIRST_MARKER)
{
    // The zero fill also covers header bytes 5 to 7, which are not set below.
    std::vector<uint8_t> bytes(LAN_HEADER_SIZE + payload.size() + LAN_TRAILER_SIZE, 0);
    putLE32(bytes, 0, marker);
    bytes[4] = type;
    // The declared size counts header and payload but not the trailer. A two-byte payload gives 12
    // + 2 = 14, while 18 bytes go over the wire.
    putLE32(bytes, 8, size ? size : uint32_t(LAN_HEADER_SIZE + payload.size()));
    if (!payload.empty()) std::memcpy(bytes.data() + LAN_HEADER_SIZE, payload.data(), payload.size());
    putLE32(bytes, bytes.size() - 4, trailer);
    return bytes;
}

std::vector<uint8_t> text(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

// One package taken apart; the declared size is not kept, since the payload length already tells
// it.
struct tPackage {
    uint8_t type;
    std::vector<uint8_t> payload;
    uint32_t trailer;
};

// A hand-driven peer: a plain TCP socket from its own loopback address, so
// that the host sees one machine per peer.
struct tRawPeer {
    int32_t socket = -1;
    // Bytes received but not yet taken as packages; a package may arrive in pieces or together
    // with others.
    std::vector<uint8_t> in;
    bool closed = false;

    bool connect(const char* local, uint16_t port)
    {
        socket = platform::netSocket(true);
        // Port 0 lets the system pick a free one, so only the address tells peers apart.
        if (socket < 0 || !platform::netBind(socket, dotted(local), 0)) return false;
        platform::netSetNonBlocking(socket);
        return platform::netConnectWait(socket, dotted("127.0.0.1"), port, 1000) == 1;
    }
    ~tRawPeer()
    {
        // A test that closes the socket itself must set it to -1, otherwise the same descriptor
        // would be closed a second time here.
        if (socket >= 0) platform::netClose(socket);
    }
    void pull()
    {
        uint8_t buffer[4096];
        for (;;) {
            long got = platform::netRecv(socket, buffer, sizeof buffer);
            // Zero bytes mean that the other end closed the stream. A negative result only ends
            // the reading, so a reset connection does not set this flag.
            if (got == 0) closed = true;
            if (got <= 0) return;
            in.insert(in.end(), buffer, buffer + got);
        }
    }
    // Takes the oldest complete package out of the buffer and returns false while it is
    // incomplete. Bytes behind it stay for the next call, so call it in a loop to see them all.
    bool next(tPackage& package)
    {
        pull();
        if (in.size() < LAN_HEADER_SIZE) return false;
        uint32_t size = getLE32(in.data() + 8);
        // The trailer lies outside the declared size, so 4 more bytes must be there before the
        // package is complete.
        if (in.size() < size + 4u) return false;
        package.type = in[4];
        package.payload.assign(in.begin() + LAN_HEADER_SIZE, in.begin() + size);
        package.trailer = getLE32(in.data() + size);
        in.erase(in.begin(), in.begin() + size + 4);
        return true;
    }
    void send(const std::vector<uint8_t>& bytes) { platform::netSend(socket, bytes.data(), bytes.size()); }
};

// A script environment with the user-list fields the server fills.
struct tUserList {
    cScriptEnvironment env;
    std::string countName, idFormat, reasonFormat;

    tUserList(const char* count, const char* id, const char* reason = nullptr)
        : countName(count), idFormat(id), reasonFormat(reason ? reason : "")
    {
        env.addParameter(SCRIPT_PARAMETER_INT32, count);
        for (int i = 0; i < 10; ++i) {
            env.addParameter(SCRIPT_PARAMETER_INT32, field(idFormat, i).c_str());
            // Lists without a reason format get no reason fields, and reason() must not be asked
            // of them.
            if (reason) env.addParameter(SCRIPT_PARAMETER_INT32, field(reasonFormat, i).c_str());
        }
    }
    static std::string field(const std::string& format, int i)
    {
        char name[64];
        std::snprintf(name, sizeof name, format.c_str(), i);
        return name;
    }
    int32_t read(const std::string& name)
    {
        // The odd start value makes a read that copied nothing stand out from a real count or id.
        int32_t v = -99;
        std::memcpy(&v, env.getParameter(name.c_str()), 4);
        return v;
    }
    int32_t count() { return read(countName); }
    int32_t id(int i) { return read(field(idFormat, i)); }
    int32_t reason(int i) { return read(field(reasonFormat, i)); }
};

class GameServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakeNow = 1000000;
        // The fake clock is installed before the timer and the servers exist, so none of them ever
        // sees real time.
        platform::setClockSource(fakeClock);
        createKernelContext();
        timer = new cWin32KernelTimer();
        setKernelService(ClassID::KERNEL_TIMER, timer);
        // A fixed seed makes the random numbers repeat from run to run.
        krvSrand(7);
        // Every socket takes a port from the system; the settings then show it.
        settings.gamePort = settings.datagramPort = settings.discoveryPort = 0;
        // The broadcast address of the loopback network, so that announcements stay on this
        // machine.
        settings.broadcastAddress = dotted("127.255.255.255");
        settings.kickWaitMs = 10;
        host = makeServer(nullptr);
        host->setConnectedUsersEnvironment(&connected.env);
        host->setDisconnectedUsersEnvironment(&disconnected.env);
        host->setTimeoutUsersEnvironment(&timedOut.env);
    }
    void TearDown() override
    {
        if (HasFailure()) std::printf("%s\n", log->all().c_str());
        // The servers go first, while the timer, the kernel context and the fixture's user lists
        // they were given still exist.
        servers.clear();
        // The service is unset before the timer is deleted, so the context never holds a pointer
        // to a deleted timer.
        setKernelService(ClassID::KERNEL_TIMER, nullptr);
        delete timer;
        destroyKernelContext();
        platform::setClockSource(nullptr);
    }

    // The fixture keeps ownership; the returned pointer stays valid when more servers are added,
    // because the vector holds pointers. Settings are copied at this moment, so a client made
    // before hostGame() does not know the host's ports.
    cGameServer* makeServer(const char* localAddress)
    {
        servers.push_back(std::make_unique<cGameServer>());
        tLanSettings own = settings;
        own.localAddress = localAddress ? dotted(localAddress) : 0;
        servers.back()->setSettings(own);
        return servers.back().get();
    }

    // Hosts on the ports the system gives; later peers use them.
    void hostGame(const char* name)
    {
        // The ports were 0 up to here; only hosting replaces them with real ones.
        host->hostLanGame(name);
        settings.gamePort = host->getSettings().gamePort;
        settings.datagramPort = host->getSettings().datagramPort;
    }
    // Browses on a port of the system's, which the host then announces to.
    void browseWith(cGameServer* browser)
    {
        ASSERT_TRUE(browser->connectToHost("255.255.255.255"));
        settings.discoveryPort = browser->getSettings().discoveryPort;
        // Starts from the host's current settings and changes one field, so that ports it may
        // already have taken are kept.
        tLanSettings own = host->getSettings();
        own.discoveryPort = settings.discoveryPort;
        host->setSettings(own);
    }

    // One pass of every server with a frame of `ms` milliseconds.
    void pass(uint32_t ms = 10)
    {
        fakeNow += uint64_t(ms) * 1000;
        // The timer has to take in the new time before the servers resolve, otherwise they would
        // work with the previous frame's length.
        timer->update();
        for (auto& s : servers) s->resolve();
    }
    // Gives up after 300 passes, which is 3 s of game time at the default 10 ms and so well below
    // the 8 s user time-out. The condition is tested after a pass, so at least one pass is always
    // made.
    bool pumpUntil(const std::function<bool()>& done, uint32_t ms = 10)
    {
        for (int i = 0; i < 300; ++i) {
            pass(ms);
            if (done()) return true;
            // Real time has to go by as well, since the sockets are real and the fake clock does
            // not move their data.
            platform::sleepMilliseconds(1);
        }
        return false;
    }

    // A raw peer that the host has accepted and welcomed.
    std::unique_ptr<tRawPeer> joinRaw(const char* local, tPackage* welcome = nullptr)
    {
        auto peer = std::make_unique<tRawPeer>();
        // The function returns a value, so it can use only the checks that let the test go on;
        // that is why a failed join still has to yield a usable peer.
        EXPECT_TRUE(peer->connect(local, settings.gamePort));
        tPackage p{};
        EXPECT_TRUE(pumpUntil([&] { return peer->next(p); }));
        EXPECT_EQ(p.type, LAN_PACKAGE_WELCOME);
        p.payload.resize(std::max<size_t>(p.payload.size(), 12)); // a failed join still reads as a welcome
        if (welcome) *welcome = p;
        return peer;
    }

    LogScope log;
    cWin32KernelTimer* timer = nullptr;
    tLanSettings settings;
    std::vector<std::unique_ptr<cGameServer>> servers;
    cGameServer* host = nullptr;
    tUserList connected{"nConnectedUsers", "connectedUser%d"};
    tUserList disconnected{"nDisconnectedUsers", "disconnectedUser%d", "user%dDisconnectReason"};
    tUserList timedOut{"nTimeoutUsers", "timeoutUser%d"};
};

// Asks for the size first, then copies the oldest package out, which also removes it from the
// queue.
std::string takePackage(cGameServer* server)
{
    std::string bytes(server->getPackageSize(), '\0');
    server->getPackage(bytes.data());
    return bytes;
}

TEST_F(GameServer, ClientJoinsExchangesDataOnBothTransportsAndIsKicked)
{
    hostGame("race");
    cGameServer* client = makeServer("127.0.0.2");
    tUserList clientLeft{"nDisconnectedUsers", "disconnectedUser%d", "user%dDisconnectReason"};
    client->setDisconnectedUsersEnvironment(&clientLeft.env);

    ASSERT_TRUE(client->connectToHost("127.0.0.1"));
    // The host has id 0, so the first client becomes 1.
    ASSERT_TRUE(pumpUntil([&] { return client->getUserId() == 1; }));
    EXPECT_EQ(host->getUserId(), 0);
    EXPECT_TRUE(host->isUserConnected(1));
    EXPECT_EQ(connected.count(), 1);
    EXPECT_EQ(connected.id(0), 1);
    // The client's record of the host carries the host's markers.
    EXPECT_EQ(client->getUser(0)->lastMarker, host->getUser(0)->lastMarker);

    client->sendToAll("hello", 5, LAN_MODE_TCP);
    ASSERT_TRUE(pumpUntil([&] { return host->hasPackage(); }));
    EXPECT_EQ(host->getPackageUserId(), 1);
    EXPECT_EQ(takePackage(host), "hello");
    host->sendToAll("back", 4, LAN_MODE_TCP);
    ASSERT_TRUE(pumpUntil([&] { return client->hasPackage(); }));
    EXPECT_EQ(client->getPackageUserId(), 0);
    EXPECT_EQ(takePackage(client), "back");

    // The host takes no datagrams; what it sends as one goes by the stream.
    client->sendToAll("dgram", 5, LAN_MODE_UDP);
    host->sendToAll("reply", 5, LAN_MODE_UDP);
    ASSERT_TRUE(pumpUntil([&] { return client->hasPackage(); }));
    EXPECT_EQ(takePackage(client), "reply");
    // The reply has come back by now, so the client's datagram had its passes to arrive and still
    // left nothing in the queue.
    EXPECT_FALSE(host->hasPackage());

    // Pings and pongs keep both alive across the time-out.
    for (int i = 0; i < 40; ++i) pass(250);
    // Forty passes of 250 ms are 10 s, more than the 8 s a silent user is given.
    EXPECT_EQ(host->getNUsers(), 1);
    EXPECT_EQ(client->getNUsers(), 1);
    EXPECT_FALSE(log->contains("does not match")) << log->all();

    host->kickUser(1);
    ASSERT_TRUE(pumpUntil([&] { return client->getNUsers() == 0; }));
    EXPECT_EQ(host->getNUsers(), 0);
    EXPECT_EQ(clientLeft.count(), 1);
    EXPECT_EQ(clientLeft.id(0), 0);
    // The two sides record different reasons: the client learns that it was kicked, while the
    // host's own list shows a plain disconnect.
    EXPECT_EQ(clientLeft.reason(0), LAN_REASON_KICKED);
    EXPECT_EQ(disconnected.id(0), 1);
    EXPECT_EQ(disconnected.reason(0), LAN_REASON_DISCONNECTED);
}

TEST_F(GameServer, BrowserFindsTheHostAndJoinsByName)
{
    cGameServer* browser = makeServer("127.0.0.2");
    browseWith(browser);
    hostGame("Castle Cup");
    // The browser was made before the game was hosted, so it gets the host's ports by hand; the
    // announcement is expected to supply name and address only.
    tLanSettings own = browser->getSettings();
    own.gamePort = settings.gamePort;
    own.datagramPort = settings.datagramPort;
    browser->setSettings(own);
    EXPECT_FALSE(browser->connectToHost("255.255.255.255")); // one browsing socket

    cScriptEnvironment table;
    // The count and the two name fields match the two rows passed to setServerListTable() below.
    table.addParameter(SCRIPT_PARAMETER_INT32, "nMultiplayerServer");
    table.addParameter(SCRIPT_PARAMETER_TEXT, "server0_Name");
    table.addParameter(SCRIPT_PARAMETER_TEXT, "server1_Name");
    browser->setServerListTable(&table, 2);

    // Frames of 100 ms bring the next announcement within a few passes.
    ASSERT_TRUE(pumpUntil([&] { return !browser->getDiscoveredServers().empty(); }, 100));
    EXPECT_EQ(browser->getDiscoveredServers()[0].name, "Castle Cup");
    EXPECT_EQ(browser->getDiscoveredServers()[0].address, "127.0.0.1");
    int32_t n = 0;
    std::memcpy(&n, table.getParameter("nMultiplayerServer"), 4);
    EXPECT_EQ(n, 1);
    EXPECT_STREQ(static_cast<const char*>(table.getParameter("server0_Name")), "Castle Cup");

    // Joining by name looks the name up among the discovered servers, so it can work only after
    // the wait above.
    ASSERT_TRUE(browser->connectToServer("Castle Cup"));
    ASSERT_TRUE(pumpUntil([&] { return browser->getUserId() == 1; }));
    EXPECT_FALSE(browser->connectToServer("Nobody's Game"));
    EXPECT_TRUE(log->contains("Failed to connect to <Nobody's Game>"));
}

TEST_F(GameServer, DiscoveryTakesOnlyWholeMessagesAndRefreshesByAddress)
{
    cGameServer* browser = host; // a server that only browses
    browseWith(browser);
    int32_t sender = platform::netSocket(false);
    ASSERT_TRUE(platform::netBind(sender, dotted("127.0.0.3"), 0));
    // Sends one message of exactly the given length, zero-filled behind the name, and makes one
    // pass so that it is read.
    auto announce = [&](size_t length, const std::string& name) {
        std::vector<uint8_t> message(length, 0);
        std::string body = "Korvane broadcast message! " + name;
        // The copy is limited to the message length, so a longer text could not run past the
        // buffer.
        std::memcpy(message.data(), body.data(), std::min(body.size(), length));
        platform::netSendTo(sender, message.data(), message.size(), dotted("127.0.0.1"), settings.discoveryPort);
        pass(600); // one datagram is read per broadcast period
    };

    announce(127, "short");
    announce(129, "long");
    // Only 128 bytes make a valid announcement; one byte less or more is dropped without an entry.
    EXPECT_TRUE(browser->getDiscoveredServers().empty());

    std::string longName(40, 'n');
    announce(128, longName);
    ASSERT_EQ(browser->getDiscoveredServers().size(), 1u);
    // A name keeps at most 31 characters, so 9 of the 40 are lost.
    EXPECT_EQ(browser->getDiscoveredServers()[0].name, std::string(31, 'n'));
    EXPECT_EQ(browser->getDiscoveredServers()[0].address, "127.0.0.3");
    // The entry starts with 9.2 s and the pass that reads it already takes off its 0.6 s, leaving
    // 8.6.
    EXPECT_NEAR(browser->getDiscoveredServers()[0].remaining, 9.2f - 0.6f, 1e-4);
    announce(128, "renamed");
    ASSERT_EQ(browser->getDiscoveredServers().size(), 1u);
    EXPECT_NEAR(browser->getDiscoveredServers()[0].remaining, 8.6f - 0.6f, 1e-4);
    // Entries are told apart by address: the second message adds no row and does not change the
    // stored name.
    EXPECT_EQ(browser->getDiscoveredServers()[0].name, std::string(31, 'n'));
    platform::netClose(sender);
}

TEST_F(GameServer, ServerListPagesCapsAndForgetsAfterALongFrame)
{
    hostGame("host");
    auto peer = joinRaw("127.0.0.2");

    cScriptEnvironment table;
    table.addParameter(SCRIPT_PARAMETER_INT32, "nMultiplayerServer");
    for (int r = 0; r < 4; ++r)
        table.addParameter(SCRIPT_PARAMETER_TEXT, ("server" + std::to_string(r) + "_Name").c_str());
    host->setServerListTable(&table, 4);
    // Numeric addresses have their first part in the highest byte: 0x0A000001 + 5 is shown as
    // 10.0.0.6.
    for (uint32_t i = 0; i < 6; ++i) host->addServer(("game" + std::to_string(i)).c_str(), 0x0A000001u + i);
    EXPECT_EQ(host->getDiscoveredServers()[5].address, "10.0.0.6");
    auto count = [&] {
        int32_t n = 0;
        std::memcpy(&n, table.getParameter("nMultiplayerServer"), 4);
        return n;
    };
    auto name = [&](int r) {
        return std::string(
            static_cast<const char*>(table.getParameter(("server" + std::to_string(r) + "_Name").c_str())));
    };

    EXPECT_EQ(count(), 4);
    int32_t page = 1;
    host->setServerListPage(&page);
    EXPECT_EQ(page, 1);
    // With 4 rows a page, page 1 starts at entry 4 and shows game4 and game5. The other rows are
    // emptied, so no names of the previous page remain.
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(name(0), "game4");
    EXPECT_EQ(name(2), "");
    // The page number is passed by pointer because the server writes the corrected value back.
    page = 2; // 8 rows would pass the 6 entries: back to the last page
    host->setServerListPage(&page);
    EXPECT_EQ(page, 1);

    for (uint32_t i = 6; i < 260; ++i) host->addServer("more", 0x0B000000u + i);
    // Of the 260 servers offered, each with its own address, the list keeps 250.
    EXPECT_EQ(host->getDiscoveredServers().size(), 250u);

    // A frame of 2.5 s empties the list, although that is far less than the 9.2 s an entry lives.
    pass(2500);
    EXPECT_TRUE(host->getDiscoveredServers().empty());
    EXPECT_EQ(count(), 0);
    ASSERT_EQ(host->getNUsers(), 1); // the stall times nobody out
    // Charging the stall to the user would leave about 5.5 s; instead the timer has lost only 0.01
    // s.
    EXPECT_NEAR(host->getUser(0)->timeoutTimer, 8.0f - 0.01f, 1e-4);
}

TEST_F(GameServer, HostAcceptsUpToTheMaximumAndTurnsTheNextAway)
{
    hostGame("full");
    host->setMaxNumPlayers(3);
    std::vector<std::unique_ptr<tRawPeer>> peers;
    for (const char* local : {"127.0.0.2", "127.0.0.3", "127.0.0.4"}) {
        tPackage welcome{};
        peers.push_back(joinRaw(local, &welcome));
        // The peer is already in the vector here, so its size runs 1, 2, 3 like the ids given out.
        EXPECT_EQ(welcome.payload[8], peers.size()); // the receiver's id
        EXPECT_EQ(welcome.payload[9], 0);            // the host's id
        EXPECT_EQ(getLE32(welcome.payload.data()), LAN_FIRST_MARKER);
    }

    tRawPeer fourth;
    ASSERT_TRUE(fourth.connect("127.0.0.5", settings.gamePort));
    // Uses pull() and not next(), so that the raw bytes stay in the buffer to be checked below.
    ASSERT_TRUE(pumpUntil([&] {
        fourth.pull();
        return fourth.closed;
    }));
    // Header 12, payload 2 and trailer 4 make 18 bytes; the size field says 14, as it leaves out
    // the trailer.
    ASSERT_EQ(fourth.in.size(), 18u);
    EXPECT_EQ(getLE32(fourth.in.data()), LAN_FIRST_MARKER);
    EXPECT_EQ(fourth.in[4], LAN_PACKAGE_KICK);
    EXPECT_EQ(getLE32(fourth.in.data() + 8), 14u);
    EXPECT_EQ(fourth.in[12], 0);
    EXPECT_EQ(fourth.in[13], LAN_REASON_SERVER_FULL);
    EXPECT_EQ(host->getNUsers(), 3);
}

TEST_F(GameServer, NoSixthConnectionIsAccepted)
{
    hostGame("five");
    // The limit of players is set above the number of connections, so here it is not what stops
    // the sixth peer.
    host->setMaxNumPlayers(9);
    std::vector<std::unique_ptr<tRawPeer>> peers;
    for (const char* local : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6"})
        peers.push_back(joinRaw(local));
    tRawPeer sixth;
    // The system completes the connection for the listening socket, so this succeeds even though
    // the host does not accept it.
    ASSERT_TRUE(sixth.connect("127.0.0.7", settings.gamePort));
    for (int i = 0; i < 50; ++i) pass();
    sixth.pull();
    // Unlike a peer beyond the player limit, this one gets neither a kick nor a close; it is left
    // waiting.
    EXPECT_TRUE(sixth.in.empty());
    EXPECT_FALSE(sixth.closed);
    EXPECT_EQ(host->getNUsers(), 5);
}

TEST_F(GameServer, UsersAboveALeaverAreRenumbered)
{
    hostGame("renumber");
    tPackage w1{}, w2{}, w3{};
    auto p1 = joinRaw("127.0.0.2", &w1);
    auto p2 = joinRaw("127.0.0.3", &w2);
    auto p3 = joinRaw("127.0.0.4", &w3);

    // User 2 says goodbye with its own id and its connection's marker.
    p2->send(wirePackage(LAN_PACKAGE_KICK, {2, LAN_REASON_DISCONNECTED}, getLE32(w2.payload.data() + 4)));
    tPackage p{};
    // User 3 moves down into the free id and learns of it from another welcome, which carries 2 as
    // its new id.
    ASSERT_TRUE(pumpUntil([&] { return p3->next(p); }));
    EXPECT_EQ(p.type, LAN_PACKAGE_WELCOME);
    EXPECT_EQ(p.payload[8], 2);
    EXPECT_EQ(host->getNUsers(), 2);
    EXPECT_TRUE(host->isUserConnected(1));
    EXPECT_TRUE(host->isUserConnected(2));
    EXPECT_FALSE(host->isUserConnected(3));

    // To scripts the move looks like user 3 leaving and user 2 joining again: two departures, and
    // a fourth entry after the three joins.
    ASSERT_EQ(disconnected.count(), 2);
    EXPECT_EQ(disconnected.id(0), 3);
    EXPECT_EQ(disconnected.reason(0), 0);
    EXPECT_EQ(disconnected.id(1), 2);
    EXPECT_EQ(disconnected.reason(1), 0);
    ASSERT_EQ(connected.count(), 4);
    EXPECT_EQ(connected.id(3), 2);
    // The leaver is answered with a kick of its own; welcomes still in its buffer are passed over.
    ASSERT_TRUE(pumpUntil([&] { return p2->next(p) && p.type == LAN_PACKAGE_KICK; }));
    EXPECT_FALSE(log->contains("does not match")) << log->all();
}

TEST_F(GameServer, AKickNamingAnotherUserIsIgnored)
{
    hostGame("spoof");
    tPackage w1{};
    auto p1 = joinRaw("127.0.0.2", &w1);
    auto p2 = joinRaw("127.0.0.3");
    // The first payload byte names user 2, but the stream belongs to user 1. The marker is the
    // right one, so only the mismatch of ids can stop the kick.
    p1->send(wirePackage(LAN_PACKAGE_KICK, {2, LAN_REASON_KICKED}, getLE32(w1.payload.data() + 4)));
    ASSERT_TRUE(pumpUntil([&] { return log->contains("kick of user 2"); }));
    EXPECT_EQ(host->getNUsers(), 2);
    EXPECT_TRUE(host->isUserConnected(2));
}

TEST_F(GameServer, ASecondStreamWaitsUntilTheFirstIsGoneThenTakesTheRecord)
{
    hostGame("again");
    tPackage first{}, second{};
    auto old = joinRaw("127.0.0.2", &first);
    const uint32_t oldMarker = getLE32(first.payload.data() + 4);

    // While the player's stream is open, a second one from its machine is turned away.
    tRawPeer intruder;
    ASSERT_TRUE(intruder.connect("127.0.0.2", settings.gamePort));
    tPackage p{};
    ASSERT_TRUE(pumpUntil([&] { return intruder.next(p); }));
    EXPECT_EQ(p.type, LAN_PACKAGE_KICK);
    EXPECT_EQ(p.payload[1], LAN_REASON_SERVER_FULL);
    EXPECT_TRUE(log->contains("second connection from <127.0.0.2> refused"));
    ASSERT_EQ(host->getNUsers(), 1);
    // The refused stream must not touch the record: with a new marker there, the first player's
    // packages would no longer match.
    EXPECT_EQ(host->getUser(0)->lastMarker, oldMarker);
    old->send(wirePackage(LAN_PACKAGE_USER_DATA, text("still me"), oldMarker));
    ASSERT_TRUE(pumpUntil([&] { return host->hasPackage(); }));
    EXPECT_EQ(host->getPackageUserId(), 1);
    EXPECT_EQ(takePackage(host), "still me");

    // Once it closed, the machine's next stream takes the record with fresh markers.
    platform::netClose(old->socket);
    old->socket = -1;
    // The host has to notice the close first; a new stream before that would be refused like the
    // intruder.
    ASSERT_TRUE(pumpUntil([&] { return log->contains("<127.0.0.2> closed its connection"); }));
    auto fresh = joinRaw("127.0.0.2", &second);
    EXPECT_EQ(host->getNUsers(), 1);
    EXPECT_EQ(second.payload[8], 1);
    EXPECT_NE(oldMarker, getLE32(second.payload.data() + 4));
    EXPECT_EQ(host->getUser(0)->lastMarker, getLE32(second.payload.data() + 4));
    // The player takes over the old record with id 1, so no departure is reported to scripts.
    EXPECT_EQ(disconnected.count(), 0);
}

// A datagram from a player's address proves nothing: nobody else's kick,
// data or liveness comes from one.
TEST_F(GameServer, SpoofedDatagramsTakeNothingFromAPlayer)
{
    hostGame("spoof");
    tPackage w{};
    auto player = joinRaw("127.0.0.2", &w);
    // The real marker of the connection, so the datagrams fail because of the way they come and
    // not because of a wrong marker.
    const uint32_t lfb = getLE32(w.payload.data() + 4);
    int32_t spoofer = platform::netSocket(false);
    ASSERT_GE(spoofer, 0);
    ASSERT_TRUE(platform::netBind(spoofer, dotted("127.0.0.2"), 0));
    const std::vector<uint8_t> datagrams[] = {
        wirePackage(LAN_PACKAGE_KICK, {1, LAN_REASON_DISCONNECTED}, lfb),
        wirePackage(LAN_PACKAGE_KICK, {1, LAN_REASON_KICKED}, LAN_NO_MARKER),
        wirePackage(LAN_PACKAGE_USER_DATA, text("lobby slot"), lfb),
        wirePackage(LAN_PACKAGE_USER_DATA, text("lobby slot"), 0),
    };
    for (const auto& d : datagrams)
        platform::netSendTo(spoofer, d.data(), d.size(), dotted("127.0.0.1"), settings.datagramPort);
    for (int i = 0; i < 20; ++i) pass();
    EXPECT_EQ(host->getNUsers(), 1);
    EXPECT_TRUE(host->isUserConnected(1));
    EXPECT_FALSE(host->hasPackage());
    EXPECT_EQ(disconnected.count(), 0);
    // The player's silence still counts: datagrams keep nobody alive.
    for (int i = 0; i < 20; ++i) {
        platform::netSendTo(spoofer, datagrams[2].data(), datagrams[2].size(), dotted("127.0.0.1"),
                            settings.datagramPort);
        pass(500);
    }
    // Twenty passes of 500 ms are 10 s, so the user times out although a datagram came in before
    // every pass.
    EXPECT_EQ(host->getNUsers(), 0);
    EXPECT_EQ(timedOut.count(), 1);
    platform::netClose(spoofer);
}

TEST_F(GameServer, AClosedStreamIsNoticedOnceAndItsSlotFreedSoon)
{
    hostGame("gone");
    // With renumbering on, the user who stays would move down to id 1, and the loop below could
    // not see the slot become free.
    host->setRenumberUserIds(0);
    auto leaver = joinRaw("127.0.0.2");
    auto stayer = joinRaw("127.0.0.3");
    platform::netClose(leaver->socket);
    leaver->socket = -1;
    // The host keeps sending to everybody every frame, as a race does.
    bool freed = false;
    // 400 passes of 10 ms are 4 s, half the time-out, so a freed slot can only come from the
    // closed stream.
    for (int i = 0; i < 400 && !freed; ++i) {
        host->sendToAll("state", 5, LAN_MODE_TCP);
        pass(10);
        freed = !host->isUserConnected(1);
    }
    EXPECT_TRUE(freed);
    EXPECT_EQ(log->count("<127.0.0.2> closed its connection"), 1u) << log->all();
    // The close may show up first in a send or in a read, so one failed send is allowed, but not
    // one for every frame.
    EXPECT_LE(log->count("send to <127.0.0.2> failed"), 1u);
    EXPECT_EQ(disconnected.count(), 1);
    EXPECT_EQ(disconnected.id(0), 1);
    EXPECT_EQ(timedOut.count(), 0);
    EXPECT_TRUE(host->isUserConnected(2));

    // A client whose host closed the stream knows at once: its host is gone.
    int32_t listener = platform::netSocket(true);
    ASSERT_GE(listener, 0);
    ASSERT_TRUE(platform::netBind(listener, dotted("127.0.0.9"), 0));
    ASSERT_TRUE(platform::netListen(listener, 1));
    // The client made next copies the settings, so it will connect to this hand-made host.
    settings.gamePort = platform::netBoundPort(listener);
    cGameServer* client = makeServer("127.0.0.4");
    tUserList clientLeft{"nDisconnectedUsers", "disconnectedUser%d", "user%dDisconnectReason"};
    client->setDisconnectedUsersEnvironment(&clientLeft.env);
    ASSERT_TRUE(client->connectToHost("127.0.0.9"));
    uint32_t from = 0;
    int32_t hostEnd = platform::netAccept(listener, from);
    ASSERT_GE(hostEnd, 0);
    // The payload is the host's marker 0x0ABCDEF0 with its low byte first, then marker 9 for the
    // client, the client's id 3 and the host's id 0.
    const std::vector<uint8_t> welcome =
        wirePackage(LAN_PACKAGE_WELCOME, {0xF0, 0xDE, 0xBC, 0x0A, 9, 0, 0, 0, 3, 0, 0, 0}, LAN_NO_MARKER);
    platform::netSend(hostEnd, welcome.data(), welcome.size());
    ASSERT_TRUE(pumpUntil([&] { return client->getUserId() == 3; }));
    platform::netClose(hostEnd);
    // Passes of 1 ms add up to 0.3 s at most, which rules out the time-out as the cause.
    ASSERT_TRUE(pumpUntil([&] { return client->getNUsers() == 0; }, 1));
    EXPECT_EQ(clientLeft.count(), 1);
    // Closed with the client's ack still unread, the stream ends in a reset.
    EXPECT_TRUE(log->contains("<127.0.0.9> closed its connection") || log->contains("<127.0.0.9> connection failed"))
        << log->all();
    platform::netClose(listener);
}

TEST_F(GameServer, ASilentUserTimesOut)
{
    hostGame("quiet");
    auto peer = joinRaw("127.0.0.2");
    for (int i = 0; i < 15; ++i) pass(500);
    // After 15 passes of 500 ms the silence has lasted 7.5 s, just under the limit of 8; three
    // more make it 9.
    EXPECT_EQ(host->getNUsers(), 1);
    for (int i = 0; i < 3; ++i) pass(500);
    EXPECT_EQ(host->getNUsers(), 0);
    EXPECT_EQ(timedOut.count(), 1);
    EXPECT_EQ(timedOut.id(0), 1);
    EXPECT_TRUE(log->contains("<127.0.0.2> timeout"));
}

TEST_F(GameServer, ReservedIdsMoveAsUsersTakeThem)
{
    hostGame("reserve");
    host->reserveUserIds(2);
    ASSERT_EQ(host->getUserIdSlots().size(), 2u);
    // A slot that is neither free nor reserved is taken; the two reserved ones wait for the next
    // users.
    EXPECT_EQ(host->getUserIdSlots()[0].reserved, 1);
    tPackage w{};
    auto peer = joinRaw("127.0.0.2", &w);
    EXPECT_EQ(w.payload[8], 1);
    const auto& slots = host->getUserIdSlots();
    // User 1 takes the first reserved slot and a third one is added, so that two remain reserved.
    ASSERT_EQ(slots.size(), 3u);
    EXPECT_EQ(slots[0].free + slots[0].reserved, 0); // taken
    EXPECT_EQ(slots[1].reserved, 1);
    EXPECT_EQ(slots[2].reserved, 1);
}

TEST_F(GameServer, StoppingTheGameKicksEveryone)
{
    hostGame("stop");
    auto peer = joinRaw("127.0.0.2");
    host->stopLanGame();
    EXPECT_FALSE(host->isHosting());
    EXPECT_EQ(host->getUserId(), LAN_NO_USER_ID);
    EXPECT_EQ(host->getNUsers(), 0);
    tPackage p{};
    // No pass is made in between: stopLanGame() has to send the kick itself before it closes the
    // stream.
    ASSERT_TRUE(peer->next(p));
    EXPECT_EQ(p.type, LAN_PACKAGE_KICK);
    EXPECT_EQ(p.payload[1], LAN_REASON_DISCONNECTED);
    peer->pull();
    EXPECT_TRUE(peer->closed);
}

TEST_F(GameServer, DroppingByAddressKicksAndDisconnectingAllDoesNot)
{
    hostGame("drop");
    tPackage w1{}, w2{}, w3{};
    auto p1 = joinRaw("127.0.0.2", &w1);
    auto p2 = joinRaw("127.0.0.3", &w2);
    auto p3 = joinRaw("127.0.0.4", &w3);
    // Leaves a package in the host's queue, so that the check below can show that disconnectAll()
    // empties it.
    p3->send(wirePackage(LAN_PACKAGE_USER_DATA, text("left over"), getLE32(w3.payload.data() + 4)));
    ASSERT_TRUE(pumpUntil([&] { return host->hasPackage(); }));

    host->disconnectByAddress("127.0.0.2");
    tPackage p{};
    ASSERT_TRUE(p1->next(p));
    EXPECT_EQ(p.type, LAN_PACKAGE_KICK);
    // This byte names the user who leaves as the receiver knows it; here that is the host, id 0.
    EXPECT_EQ(p.payload[0], 0);
    EXPECT_EQ(p.payload[1], LAN_REASON_DISCONNECTED);
    // One of three users is gone, so the remaining two hold ids 1 and 2.
    EXPECT_FALSE(host->isUserConnected(3)); // renumbered into the hole
    EXPECT_EQ(host->getNUsers(), 2);

    host->disconnectAll();
    EXPECT_EQ(host->getNUsers(), 0);
    EXPECT_FALSE(host->hasPackage());
    EXPECT_EQ(host->getUserId(), LAN_NO_USER_ID);
    // Drops what was received so far, so that the last loop looks only at later packages.
    p2->in.clear();
    ASSERT_TRUE(pumpUntil([&] {
        p2->pull();
        return p2->closed;
    }));
    // A renumbering welcome may still have gone out; no kick did.
    while (p2->next(p)) EXPECT_NE(p.type, LAN_PACKAGE_KICK);
}

TEST_F(GameServer, ClosingTheLobbyKeepsTheRaceGoing)
{
    hostGame("lobby");
    cGameServer* client = makeServer("127.0.0.2");
    ASSERT_TRUE(client->connectToHost("127.0.0.1"));
    ASSERT_TRUE(pumpUntil([&] { return client->getUserId() == 1; }));

    host->setMaxNumPlayers(LAN_CLOSE_LOBBY);
    EXPECT_EQ(host->getMaxNumPlayers(), LAN_MAX_CONNECTIONS);
    tRawPeer late;
    // Closing the lobby ends the listening, so the connection itself fails; a full server would
    // accept it and send a kick.
    EXPECT_FALSE(late.connect("127.0.0.3", settings.gamePort));

    client->sendToAll("lap2", 4, LAN_MODE_TCP);
    ASSERT_TRUE(pumpUntil([&] { return host->hasPackage(); }));
    // The stream of a player who had already joined is not affected by the closed lobby.
    EXPECT_EQ(takePackage(host), "lap2");
}

// What a hostile or broken peer sends before one good user-data package.
TEST_F(GameServer, BrokenStreamsAreContained)
{
    struct tCase {
        const char* what;
        // A function rather than finished bytes, because the peer's marker is known only after it
        // has joined.
        std::function<std::vector<uint8_t>(uint32_t lfb)> bytes;
        // True where the host can still find the next package boundary; false where the header
        // itself cannot be believed and the stream is given up.
        bool goodOneArrives;
        const char* logged;
    };
    const tCase cases[] = {
        // Too large to accept: its bytes are skipped, the stream goes on.
        {"oversized",
         [](uint32_t lfb) { return wirePackage(LAN_PACKAGE_USER_DATA, std::vector<uint8_t>(12000, 7), lfb); }, true,
         "refused"},
        // A ping without its float is not answered from stale bytes.
        {"short ping", [](uint32_t lfb) { return wirePackage(LAN_PACKAGE_PING, {}, lfb); }, true, "too short"},
        // A size below the header: the framing is lost for good.
        {"tiny size", [](uint32_t lfb) { return wirePackage(LAN_PACKAGE_ACK, {}, lfb, 5); }, false,
         "broken package header"},
        {"wrong marker", [](uint32_t lfb) { return wirePackage(LAN_PACKAGE_ACK, {}, lfb, 0, 0x12345678u); }, false,
         "broken package header"},
        // A client cannot hand the host an id.
        {"welcome to the host",
         [](uint32_t lfb) {
             // Names 9 as the receiver's id; the check in the loop makes sure that the host still
             // has id 0 afterwards.
             return wirePackage(LAN_PACKAGE_WELCOME, {1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 0, 0}, lfb);
         },
         true, "welcome from client"},
        // A wrong trailer only draws a warning.
        {"wrong trailer", [](uint32_t) { return wirePackage(LAN_PACKAGE_ACK, {}, 42); }, true, "lfb does not match"},
    };
    hostGame("hostile");
    int n = 2;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case searches the log for its own message, so lines from the case before must not
        // remain.
        log->clear();
        tPackage welcome{};
        std::string local = "127.0.0." + std::to_string(n++);
        auto peer = joinRaw(local.c_str(), &welcome);
        uint32_t lfb = getLE32(welcome.payload.data() + 4);
        peer->send(c.bytes(lfb));
        peer->send(wirePackage(LAN_PACKAGE_USER_DATA, text("good"), lfb));
        // For the cases that end the stream this runs through all 300 passes before it reports
        // false.
        bool arrived = pumpUntil([&] { return host->hasPackage(); });
        EXPECT_EQ(arrived, c.goodOneArrives);
        EXPECT_TRUE(log->contains(c.logged)) << log->all();
        EXPECT_EQ(host->getUserId(), 0);
        if (arrived) {
            EXPECT_EQ(takePackage(host), "good");
        }
        // Frees the slot; six cases would otherwise need more connections than the host accepts.
        host->kickUser(welcome.payload[8]);
    }
}

TEST_F(GameServer, PackageQueueAndSizeLimits)
{
    // Asking an empty queue is logged as an assertion but still returns 0, so the test can go on.
    EXPECT_EQ(host->getPackageSize(), 0u);
    EXPECT_TRUE(log->contains("ASSERT packageQueueLength != 0"));
    // With nothing queued there is nothing to copy, so the null destination is not written to.
    host->getPackage(nullptr);
    EXPECT_EQ(host->getPackageUserId(), LAN_NO_USER_ID);

    hostGame("limits");
    auto peer = joinRaw("127.0.0.2");
    std::vector<uint8_t> big(LAN_RECEIVE_BUFFER_SIZE, 1);
    host->sendToAll(big.data(), uint32_t(big.size()), LAN_MODE_TCP);
    host->sendToAll(big.data(), LAN_DATAGRAM_SIZE, LAN_MODE_UDP);
    // One refusal for each transport: the data alone already fills the limit, leaving no room for
    // header and trailer.
    EXPECT_EQ(log->count("too large to send"), 2u);
    // The largest package a receiver takes still goes out.
    uint32_t largest = LAN_RECEIVE_BUFFER_SIZE - 1 - LAN_HEADER_SIZE - LAN_TRAILER_SIZE;
    host->sendToAll(big.data(), largest, LAN_MODE_TCP);
    tPackage p{};
    ASSERT_TRUE(pumpUntil([&] { return peer->next(p); }));
    EXPECT_EQ(p.type, LAN_PACKAGE_USER_DATA);
    EXPECT_EQ(p.payload.size(), largest);
}

} // namespace
