#pragma once
#include "implementation/base/idependencynode.h"

class IConnection;

// A server that a listener of the socket service hands its accepted
// connections to. It resolves after the service in each pass.
class INetworkServer : public IDependencyNode {
public:
    virtual void addConnection(IConnection* connection) = 0;
    virtual void removeConnection(IConnection* connection) = 0;
};
