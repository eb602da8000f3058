/*
 * Exercises the socket layer over loopback: a stream connect with and without a listener, then a
 * broadcast datagram. The system picks the listening and receiving ports and netBoundPort reads
 * them back, so a socket is bound before its port is asked for.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/net/sockets.h"

namespace {

uint32_t dotted(const char* text)
{
    uint32_t address = 0;
    // EXPECT, since a fatal ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(platform::netParseDotted(text, address));
    return address;
}

TEST(PlatformNet, ConnectWaitTellsAListenerFromNobody)
{
    int32_t listener = platform::netSocket(true);
    ASSERT_TRUE(platform::netBind(listener, dotted("127.0.0.1"), 0));
    ASSERT_TRUE(platform::netListen(listener, 4));
    uint16_t port = platform::netBoundPort(listener);

    int32_t client = platform::netSocket(true);
    ASSERT_TRUE(platform::netSetNonBlocking(client));
    // The connect succeeds with no accept call: the system completes it into the listener's
    // backlog.
    EXPECT_EQ(platform::netConnectWait(client, dotted("127.0.0.1"), port, 1000), 1);
    platform::netClose(client);

    // Nobody listens any more: refused, whether at once or after the wait.
    platform::netClose(listener);
    int32_t refused = platform::netSocket(true);
    ASSERT_TRUE(platform::netSetNonBlocking(refused));
    EXPECT_EQ(platform::netConnectWait(refused, dotted("127.0.0.1"), port, 1000), -1);
    platform::netClose(refused);
}

TEST(PlatformNet, DatagramsShowTheirSenderAndReachTheLoopbackBroadcast)
{
    int32_t receiver = platform::netSocket(false);
    ASSERT_TRUE(platform::netSetReuseAddress(receiver));
    ASSERT_TRUE(platform::netBind(receiver, 0, 0));
    ASSERT_TRUE(platform::netSetNonBlocking(receiver));
    uint16_t port = platform::netBoundPort(receiver);

    int32_t sender = platform::netSocket(false);
    ASSERT_TRUE(platform::netBind(sender, dotted("127.0.0.2"), 0));
    // Without the option a broadcast address is refused.
    EXPECT_LT(platform::netSendTo(sender, "x", 1, dotted("127.255.255.255"), port), 0);
    ASSERT_TRUE(platform::netSetBroadcast(sender));
    ASSERT_EQ(platform::netSendTo(sender, "ping", 4, dotted("127.255.255.255"), port), 4);

    char buffer[16] = {};
    uint32_t from = 0;
    uint16_t fromPort = 0;
    long got = -2;
    // -2 means nothing has arrived yet, so the loop polls up to 1000 times; another result, even
    // an error, ends it.
    for (int i = 0; i < 1000 && got == -2; ++i)
        got = platform::netRecvFrom(receiver, buffer, sizeof buffer, from, fromPort);
    ASSERT_EQ(got, 4);
    EXPECT_EQ(std::memcmp(buffer, "ping", 4), 0);
    EXPECT_EQ(from, dotted("127.0.0.2"));
    EXPECT_EQ(fromPort, platform::netBoundPort(sender));
    platform::netClose(sender);
    platform::netClose(receiver);
}

} // namespace
