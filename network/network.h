#pragma once
#include <cstdint>
#include <vector>

#include "implementation/base/nodestate.h"
#include "network/connection.h"
#include "network/httpconnection.h"

class INetworkServer;

enum : int32_t {
    CONNECTION_MODE_TCP = 2,
    CONNECTION_MODE_UDP = 3,
};

// Owns every socket of the general network layer. Each pass polls them all
// without waiting, accepts, reads, frames and writes one chunk per connection.
class cNetwork : public tNodeState<IDependencyNode> {
public:
    static constexpr uint32_t RECEIVE_BUFFER_SIZE = 1024;
    // The most sockets a readiness set holds in one pass.
    static constexpr int32_t MAX_SET_SOCKETS = 64;

    struct tListener {
        char* host = nullptr;
        uint16_t port = 0;
        std::vector<INetworkServer*> servers;
        int32_t tcpSocket = -1;
        int32_t udpSocket = -1;
    };

    cNetwork();
    ~cNetwork() override;
    void print() override {}

    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override;

    virtual bool bind(const char* host, uint16_t port);
    virtual void unbind(const char* host, uint16_t port);
    virtual bool registerServer(const char* host, uint16_t port, INetworkServer* server);
    virtual bool unregisterServer(INetworkServer* server);
    virtual void reservedA(int32_t a, int32_t b) { (void)a, (void)b; }
    virtual bool reservedB(int32_t a, int32_t b) { return (void)a, (void)b, false; }
    virtual cConnection* initConnection(const char* host, uint16_t port, int32_t mode);
    virtual cHttpConnection* openHttpConnection(const char* host, uint16_t port);
    virtual void reservedC(int32_t a) { (void)a; }
    virtual void closeConnection(IConnection* connection);

    // Whether the connection is still open here. `resolve` closes a connection
    // whose peer went away, so its owner asks before each use.
    bool hasConnection(const IConnection* connection) const;

private:
    template <typename T>
    bool closeIn(std::vector<T*>& list, IConnection* connection);
    void readConnection(cConnection* connection);
    void readHttpConnection(cHttpConnection* connection);

    std::vector<tListener*> listeners;
    std::vector<cConnection*> connections;
    std::vector<cHttpConnection*> httpConnections;
    uint8_t* receiveBuffer = nullptr;
};

cBase* createNetwork();
