#pragma once
#include <cstdint>

#include "network/networkserver.h"

// A NAT-check server takes part in registration only; it does no work yet.
class cNatCheckServer : public cNetworkServer {
public:
    cNatCheckServer();
    void print() override {}

    bool resolve() override;
    void addConnection(IConnection* connection) override;
    void removeConnection(IConnection* connection) override;
    bool registerServer(const char* host, uint16_t port) override;
    int32_t getState() override { return STATE_REGISTERED; }
    void unregister() override {}
};

cBase* createNatCheckServer();
