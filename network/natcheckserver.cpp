/*
 * Gives the NAT-check server its class id and fixed answers: resolve and registerServer return
 * false, and the two connection calls log an error and keep nothing.
 */
#include "network/natcheckserver.h"

#include "implementation/kernel/log.h"

cNatCheckServer::cNatCheckServer()
{
    // Replaces the NETWORK_SERVER id, which the base constructor has set just before.
    classId = ClassID::NETWORK_NATCHECKSERVER;
}

bool cNatCheckServer::resolve()
{
    KLOG_ERR(MODULE_NETWORK, "cNatCheckServer::resolve", "cNatCheckServer::resolve unimplemented!");
    return false;
}

void cNatCheckServer::addConnection(IConnection* connection)
{
    (void)connection;
    KLOG_ERR(MODULE_NETWORK, "cNatCheckServer::addConnection", "cNatCheckServer::addConnection unimplemented!");
}

void cNatCheckServer::removeConnection(IConnection* connection)
{
    (void)connection;
    KLOG_ERR(MODULE_NETWORK, "cNatCheckServer::removeConnection", "cNatCheckServer::removeConnection unimplemented!");
}

bool cNatCheckServer::registerServer(const char* host, uint16_t port)
{
    (void)host, (void)port;
    // The socket service is not asked, so this call puts the server on no listener.
    return false;
}

cBase* createNatCheckServer()
{
    return new cNatCheckServer();
}
