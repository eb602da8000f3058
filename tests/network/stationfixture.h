#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "implementation/kernel/kernelcontext.h"
#include "network/network.h"
#include "network/networkserver.h"
#include "support/logcapture.h"

// Keeps the connections its listener accepts: the far side of a test link.
class cStationServer : public tNodeState<INetworkServer> {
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

// A socket service in the kernel context with a listener on a fixed port.
// The port is the protocol's own, so each fixture binds a loopback address of
// its own (127.0.0.0/8 is all loopback) and runs in parallel do not meet.
class StationFixture : public ::testing::Test {
protected:
    void listenOn(uint16_t listenPort)
    {
        createKernelContext();
        network = new cNetwork();
        setKernelService(ClassID::NETWORK, network);
        static int serial = 0;
        int pid = int(getpid());
        for (int attempt = 0; attempt < 50 && host.empty(); ++attempt) {
            char text[32];
            std::snprintf(text, sizeof text, "127.%d.%d.%d", 1 + pid % 250, (pid / 250) % 250,
                          1 + (serial++ % 250));
            if (network->bind(text, listenPort)) host = text;
        }
        ASSERT_FALSE(host.empty());
        port = listenPort;
        ASSERT_TRUE(network->registerServer(host.c_str(), port, &station));
    }

    void TearDown() override
    {
        unregisterKernelClass(ClassID::NETWORK);
        destroyKernelContext();
    }

    // Runs the pass until the condition holds; false after about two seconds.
    bool pumpUntil(const std::function<void()>& pass, const std::function<bool()>& done)
    {
        for (int i = 0; i < 400; ++i) {
            pass();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    bool pumpUntil(const std::function<bool()>& done)
    {
        return pumpUntil([this] { network->resolve(); }, done);
    }

    // The station's end of the first link accepted.
    IConnection* stationEnd()
    {
        if (!pumpUntil([this] { return !station.added.empty(); })) return nullptr;
        return station.added[0];
    }

    static std::string take(IConnection* c, uint8_t client)
    {
        std::string bytes(c->getReceiveQueueElementSize(client), '\0');
        c->receiveData(client, bytes.data());
        return bytes;
    }

    LogScope log;
    cNetwork* network = nullptr;
    cStationServer station;
    std::string host;
    uint16_t port = 0;
};
