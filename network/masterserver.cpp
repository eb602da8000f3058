#include "network/masterserver.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "network/connection.h"
#include "network/network.h"

namespace {

cNetwork* socketService()
{
    return kernelService<cNetwork>(ClassID::NETWORK);
}

// The text a message is logged as. A login message carries a password, which
// must stay out of the log: only its account name is shown.
std::string loggedText(const std::vector<char>& message)
{
    size_t size = message.size() - 1; // without the added zero
    if (size >= 5 && std::memcmp(message.data(), "LOG", 3) == 0) {
        size_t n = uint8_t(message[3]);
        if (4 + n < size && 5 + n + uint8_t(message[4 + n]) == size)
            return "LOG " + std::string(message.data() + 4, n);
    }
    return std::string(message.data());
}

} // namespace

cMasterServer::cMasterServer()
{
    classId = ClassID::NETWORK_MASTERSERVER;
}

cMasterServer::~cMasterServer()
{
    // The listener must not hand a connection to a server that is gone.
    if (cNetwork* network = socketService()) network->unregisterServer(this);
}

bool cMasterServer::resolve()
{
    cNetwork* network = socketService();
    // Connections the service no longer holds are dropped before they are read.
    connections.erase(std::remove_if(connections.begin(), connections.end(),
                                     [network](IConnection* c) { return !network || !network->hasConnection(c); }),
                      connections.end());
    for (IConnection* c : connections) {
        if (c->getReceiveQueueSize(CLIENT_MASTER) == 0) continue;
        std::vector<char> message(size_t(c->getReceiveQueueElementSize(CLIENT_MASTER)) + 1, '\0');
        c->receiveData(CLIENT_MASTER, message.data());
        KLOG_DBG(MODULE_NETWORK, "cMasterServer::resolve", DBG_0, "Received:%s", loggedText(message).c_str());
    }
    return true;
}

void cMasterServer::addConnection(IConnection* connection)
{
    if (connection) connections.push_back(connection);
}

// The service deletes the connection right after this call.
void cMasterServer::removeConnection(IConnection* connection)
{
    connections.erase(std::remove(connections.begin(), connections.end(), connection), connections.end());
}

bool cMasterServer::registerServer(const char* host, uint16_t port)
{
    state = STATE_REGISTERING;
    cNetwork* network = socketService();
    if (!network) {
        KLOG_ERR(MODULE_NETWORK, "cMasterServer::register", "No socket service!");
        state = STATE_REGISTRATION_FAILED;
        return false;
    }
    bool registered = network->registerServer(host, port, this);
    state = registered ? STATE_REGISTERED : STATE_REGISTRATION_FAILED;
    return registered;
}

void cMasterServer::unregister()
{
    state = STATE_UNREGISTERING;
    if (cNetwork* network = socketService()) network->unregisterServer(this);
    state = STATE_UNREGISTERED;
}

cBase* createMasterServer()
{
    return new cMasterServer();
}
