/*
 * Offers the LAN game server as a table of plain functions, so that its users need only a cBase
 * pointer. Each entry casts the pointer back and forwards the call.
 */
#include "network/langameserverlink.h"

#include "implementation/network/langameserverlink.h"
#include "network/gameserver.h"

namespace {

cGameServer* lanServer(cBase* server)
{
    // The cast is unchecked: the object must really be a cGameServer.
    return static_cast<cGameServer*>(server);
}

const tLanGameServerLink gameServerLink = {
    [](cBase* s) { return lanServer(s)->isHosting(); },
    [](cBase* s) { return lanServer(s)->getUserId(); },
    [](cBase* s, uint8_t userId) { return lanServer(s)->isUserConnected(userId); },
    [](cBase* s) { return lanServer(s)->hasPackage(); },
    [](cBase* s) { return lanServer(s)->getPackageSize(); },
    [](cBase* s, void* buffer) { lanServer(s)->getPackage(buffer); },
    [](cBase* s) { return lanServer(s)->getPackageUserId(); },
    [](cBase* s, const void* data, uint32_t size, uint8_t mode) { lanServer(s)->sendToAll(data, size, mode); },
};

} // namespace

void installLanGameServerLink()
{
    // The table has static storage, so the pointer stays valid until it is removed.
    setLanGameServerLink(&gameServerLink);
}

void removeLanGameServerLink()
{
    setLanGameServerLink(nullptr);
}
