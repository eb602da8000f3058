/*
 * Declares a server that gathers connections between addConnection and removeConnection, while
 * resolve reads at most one waiting message from each per pass.
 */
#pragma once
#include <cstdint>
#include <vector>

#include "network/networkserver.h"

// Takes the connections of its listener and logs the texts they send.
class cMasterServer : public cNetworkServer {
public:
    cMasterServer();
    ~cMasterServer() override;
    void print() override {}

    bool resolve() override;
    void addConnection(IConnection* connection) override;
    void removeConnection(IConnection* connection) override;
    bool registerServer(const char* host, uint16_t port) override;
    int32_t getState() override { return state; }
    void unregister() override;

    const std::vector<IConnection*>& getConnections() const { return connections; }

private:
    // Borrowed pointers: the socket service owns and deletes the connections, so nothing here
    // frees one.
    std::vector<IConnection*> connections;
};

cBase* createMasterServer();
