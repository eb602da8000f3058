/*
 * Exercises the socket functions on real sockets over the loopback address and checks both their
 * return values and the lines they log. Servers bind port 0, which lets the system choose a free
 * port, and netBoundPort then gives the number the connecting side needs. A LogScope stands at the
 * top of each test, ahead of the calls whose log lines are checked.
 */
#include <gtest/gtest.h>

#include "kernel/win32/sockets.h"
#include "platform/net/sockets.h"
#include "support/logcapture.h"

namespace {

// Set while the program's globals are initialised, so this lookup runs before the LogScope of any
// test exists.
const uint32_t LOOPBACK = getInetAddress("127.0.0.1");

TEST(Sockets, Addresses)
{
    LogScope log;
    EXPECT_EQ(getInetAddress(nullptr), 0u);
    EXPECT_EQ(LOOPBACK, 0x0100007Fu); // network byte order
    bool resolved = false;
    // The broadcast address has the same value as the failure result, so only the flag can tell
    // the two apart.
    EXPECT_EQ(getInetAddress("255.255.255.255", &resolved), 0xFFFFFFFFu);
    EXPECT_TRUE(resolved);
    EXPECT_EQ(getInetAddress("no-such-host.invalid", &resolved), 0xFFFFFFFFu);
    EXPECT_FALSE(resolved);
    EXPECT_TRUE(log->contains("ERR Error resolving: no-such-host.invalid"));
    EXPECT_EQ(getInetAddress("localhost", &resolved), LOOPBACK);
    // The log prints the address as a plain decimal: 0x0100007F is 16777343.
    EXPECT_TRUE(log->contains("DBG localhost resolved to 16777343"));
    EXPECT_EQ(log->count("resolved to"), 1u); // dotted texts need no lookup
}

TEST(Sockets, ConnectOnLoopback)
{
    LogScope log;
    EXPECT_EQ(initSocket(), 0);
    int32_t server = createSocket(true);
    ASSERT_GE(server, 0);
    EXPECT_TRUE(log->contains("DBG Socket created: " + std::to_string(server) + "!"));
    ASSERT_TRUE(socketListen({LOOPBACK, 0}, server, true));
    uint16_t port = platform::netBoundPort(server);

    int32_t client = createSocket(true);
    ASSERT_GE(client, 0);
    // False here means the connect is still under way, not that it failed;
    // checkSocketConnectionState reports the outcome.
    EXPECT_FALSE(socketConnect({LOOPBACK, port}, client));
    EXPECT_TRUE(log->contains("DBG Immediately not connected!"));
    EXPECT_TRUE(checkSocketConnectionState(client));
    EXPECT_TRUE(log->contains("DBG Connected!"));
    EXPECT_EQ(closeSocket(client), 0);
    EXPECT_TRUE(log->contains("DBG Socket closed: " + std::to_string(client)));
    closeSocket(server);
}

TEST(Sockets, ARefusedConnectIsNotConnected)
{
    LogScope log;
    // A port nobody listens on: bind one, learn its number, close it.
    int32_t probe = createSocket(true);
    ASSERT_TRUE(socketListen({LOOPBACK, 0}, probe, false));
    uint16_t port = platform::netBoundPort(probe);
    closeSocket(probe);

    int32_t client = createSocket(true);
    socketConnect({LOOPBACK, port}, client);
    EXPECT_FALSE(checkSocketConnectionState(client));
    // Case matters: "Immediately not connected!" has a small c and so does not match this text.
    EXPECT_FALSE(log->contains("Connected!"));
    closeSocket(client);
}

TEST(Sockets, BindAndListenFailuresCloseTheSocket)
{
    LogScope log;
    int32_t first = createSocket(true);
    ASSERT_TRUE(socketListen({LOOPBACK, 0}, first, true));
    int32_t second = createSocket(true);
    // Reuse-address does not let a second socket take a port that is listening.
    EXPECT_FALSE(socketListen({LOOPBACK, platform::netBoundPort(first)}, second, true));
    EXPECT_TRUE(log->contains("ERR Failed to bind socket! Error: 98"));
    // socketListen has already closed the socket on failure, so the test must not close it again.
    EXPECT_TRUE(log->contains("DBG Socket closed: " + std::to_string(second)));

    int32_t udp = createSocket(false);
    EXPECT_TRUE(socketListen({LOOPBACK, 0}, udp, false)); // bind only, as datagram sockets want
    int32_t udpListening = createSocket(false);
    // A datagram socket can be bound but cannot listen, so this call gets past the bind and fails
    // at the second step.
    EXPECT_FALSE(socketListen({LOOPBACK, 0}, udpListening, true));
    EXPECT_TRUE(log->contains("ERR Failed to listen socket! Error: "));
    EXPECT_TRUE(log->contains("DBG Socket closed: " + std::to_string(udpListening)));
    closeSocket(udp);
    closeSocket(first);
}

} // namespace
