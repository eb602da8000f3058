#pragma once
#include <cstdint>

#include "implementation/base/nodestate.h"

class IConnection;

// A server that a listener of the socket service hands its accepted
// connections to. It resolves after the service in each pass.
class INetworkServer : public IDependencyNode {
public:
    virtual void addConnection(IConnection* connection) = 0;
    virtual void removeConnection(IConnection* connection) = 0;
};

// The servers of the general network layer: they register on a listener of
// the socket service and resolve after it.
class cNetworkServer : public tNodeState<INetworkServer> {
public:
    enum : int32_t {
        STATE_REGISTERING = 1,
        STATE_REGISTRATION_FAILED = 2,
        STATE_REGISTERED = 3,
        STATE_UNREGISTERING = 4,
        STATE_UNREGISTERED = 5,
    };

    cNetworkServer() { classId = ClassID::NETWORK_SERVER; }

    // The graph links a server after the service when the service is inserted.
    void insert(cDependencyGraph* graph, int32_t value) override { (void)graph, (void)value; }
    void remove(cDependencyGraph* graph) override { (void)graph; }

    // `register` itself is a keyword.
    virtual bool registerServer(const char* host, uint16_t port) = 0;
    virtual int32_t getState() = 0;
    virtual void unregister() = 0;

protected:
    int32_t state = 0;
};
