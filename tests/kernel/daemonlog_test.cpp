#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "kernel/daemonlog.h"

namespace {

// A log daemon on an ephemeral loopback port.
class cListener {
public:
    cListener()
    {
        server = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        ::getsockname(server, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        ::listen(server, 1);
    }
    ~cListener()
    {
        if (client >= 0) ::close(client);
        ::close(server);
    }
    void accept() { client = ::accept(server, nullptr, nullptr); }
    // Reads until `bytes` have arrived or two seconds have passed.
    std::string receive(size_t bytes)
    {
        std::string text;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        char chunk[65536];
        while (text.size() < bytes && std::chrono::steady_clock::now() < deadline) {
            pollfd entry{client, POLLIN, 0};
            if (::poll(&entry, 1, 50) <= 0) continue;
            ssize_t got = ::recv(client, chunk, sizeof(chunk), 0);
            if (got <= 0) break;
            text.append(chunk, size_t(got));
        }
        return text;
    }
    uint16_t port = 0;

private:
    int server = -1;
    int client = -1;
};

} // namespace

TEST(DaemonLog, StreamsLinesToTheDaemon)
{
    cListener daemon;
    cDaemonLog log(daemon.port);
    daemon.accept();
    ASSERT_TRUE(log.isConnected());
    log.setFormatFlags(0x82);
    log.err(MODULE_KERNEL, "cFoo::bar", "foo.cpp", 3, "abc %d", 1);
    log.setFormatFlags(0xFE);
    log.dbg(MODULE_EXPERIMENT, "cFoo::bar", "foo.cpp", 4, DBG_1, "x");
    std::string expected = "ERR abc 1\nEXPERIMENT DBG_1 cFoo::bar foo.cpp 4 DBG x\n";
    EXPECT_EQ(daemon.receive(expected.size()), expected);
}

TEST(DaemonLog, LinesFromSeveralThreadsArriveWholeAcrossTheRingsEnd)
{
    cListener daemon;
    cDaemonLog log(daemon.port);
    daemon.accept();
    log.setFormatFlags(0x80);

    // Four writers, each 3000 lines of 200 bytes: 2.4 MB, so the ring wraps twice.
    const std::string body(190, 'x');
    auto writer = [&](char tag) {
        for (int i = 0; i < 3000; ++i) log.msg(0, "m", "f", 1, "%c%05d%s", tag, i, body.c_str());
    };
    size_t total = 4 * 3000 * (1 + 5 + body.size() + 1);
    std::string received;
    std::thread reader([&] { received = daemon.receive(total); });
    std::thread a(writer, 'a'), b(writer, 'b'), c(writer, 'c'), d(writer, 'd');
    a.join();
    b.join();
    c.join();
    d.join();
    reader.join();
    ASSERT_EQ(received.size(), total);

    // Every line is whole, and each writer's lines keep their order.
    int next[4] = {0, 0, 0, 0};
    size_t position = 0;
    while (position < received.size()) {
        size_t end = received.find('\n', position);
        ASSERT_NE(end, std::string::npos);
        std::string line = received.substr(position, end - position);
        ASSERT_EQ(line.size(), 1 + 5 + body.size());
        int writerIndex = line[0] - 'a';
        ASSERT_GE(writerIndex, 0);
        ASSERT_LT(writerIndex, 4);
        EXPECT_EQ(std::stoi(line.substr(1, 5)), next[writerIndex]++);
        position = end + 1;
    }
}

TEST(DaemonLog, WithoutADaemonTheGameIsNeverBlocked)
{
    // Find a port nobody listens on by opening and closing a listener.
    uint16_t port;
    {
        cListener gone;
        port = gone.port;
    }
    auto start = std::chrono::steady_clock::now();
    {
        cDaemonLog log(port);
        EXPECT_FALSE(log.isConnected());
        const std::string line(1000, 'y');
        for (int i = 0; i < 3000; ++i) log.msg(0, "m", "f", 1, "%s", line.c_str());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(DaemonLog, ADaemonThatGoesAwayStopsTheBuffering)
{
    auto* daemon = new cListener();
    cDaemonLog log(daemon->port);
    daemon->accept();
    delete daemon; // closes the connection
    const std::string line(1000, 'z');
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 5000; ++i) log.msg(0, "m", "f", 1, "%s", line.c_str());
    // Not held up by the missing reader (a loaded machine under a sanitizer
    // takes some seconds for the lines alone).
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}
