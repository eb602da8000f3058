#pragma once
#include <cstdint>

#include "network/networkserver.h"

// A slave server takes part in registration only; it does no work yet.
class cSlaveServer : public cNetworkServer {
public:
    cSlaveServer();
    void print() override {}

    bool resolve() override;
    void addConnection(IConnection* connection) override;
    void removeConnection(IConnection* connection) override;
    bool registerServer(const char* host, uint16_t port) override;
    int32_t getState() override { return STATE_REGISTERED; }
    void unregister() override {}
};

cBase* createSlaveServer();
