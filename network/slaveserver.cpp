/*
 * Gives the slave server its class id and fixed answers: resolve reports false, and the connection
 * calls log an error without storing the pointer.
 */
#include "network/slaveserver.h"

#include "implementation/kernel/log.h"

cSlaveServer::cSlaveServer()
{
    // Set after the base constructor has run, so it overrides the general NETWORK_SERVER id.
    classId = ClassID::NETWORK_SLAVESERVER;
}

bool cSlaveServer::resolve()
{
    KLOG_ERR(MODULE_NETWORK, "cSlaveServer::resolve", "cSlaveServer::resolve unimplemented!");
    return false;
}

void cSlaveServer::addConnection(IConnection* connection)
{
    (void)connection;
    KLOG_ERR(MODULE_NETWORK, "cSlaveServer::addConnection", "cSlaveServer::addConnection unimplemented!");
}

void cSlaveServer::removeConnection(IConnection* connection)
{
    (void)connection;
    KLOG_ERR(MODULE_NETWORK, "cSlaveServer::removeConnection", "cSlaveServer::removeConnection unimplemented!");
}

bool cSlaveServer::registerServer(const char* host, uint16_t port)
{
    (void)host, (void)port;
    // Returned without a look at any listener, so no connection reaches this server through this
    // call.
    return false;
}

cBase* createSlaveServer()
{
    return new cSlaveServer();
}
