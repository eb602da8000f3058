/*
 * Ties the network classes to the kernel through one table of class ids, kinds and create
 * functions. Start and shutdown both run over that table, so a new class needs a single row. The
 * LAN game server link is installed once the classes are registered.
 */
#include "network/networkinit.h"

#include "implementation/kernel/kernelcontext.h"
#include "network/buildtoolclient.h"
#include "network/connection.h"
#include "network/gameserver.h"
#include "network/httpclient.h"
#include "network/langameserverlink.h"
#include "network/masterclient.h"
#include "network/masterserver.h"
#include "network/natcheckclient.h"
#include "network/natcheckserver.h"
#include "network/network.h"
#include "network/slaveserver.h"
#include "network/steam.h"
#include "network/vyrantremoteclient.h"

namespace {

using R = tRegistration;
using T = tTeardown;

// A row without a fourth entry gets the default teardown.
const tKernelClassRow classes[] = {
    {ClassID::STEAM, R::SERVICE, createSteam},
    {ClassID::GAME_SERVER, R::SERVICE, createGameServer},
    {ClassID::NETWORK, R::SERVICE, createNetwork},
    {ClassID::NETWORK_CONNECTION, R::FACTORY, createConnection},
    {ClassID::NETWORK_BUILDTOOLCLIENT, R::FACTORY, createBuildToolClient},
    {ClassID::NETWORK_NATCHECKCLIENT, R::FACTORY, createNatCheckClient},
    {ClassID::NETWORK_MASTERCLIENT, R::FACTORY, createMasterClient},
    {ClassID::NETWORK_NATCHECKSERVER, R::FACTORY, createNatCheckServer},
    {ClassID::NETWORK_SLAVESERVER, R::FACTORY, createSlaveServer},
    {ClassID::NETWORK_MASTERSERVER, R::FACTORY, createMasterServer},
    // The remote and HTTP clients stay registered after shutdown: they live
    // until the process ends and their slots go with the kernel context.
    {ClassIDs::REMOTE_CLIENT, R::SERVICE, createRemoteClient, T::KEEP_AFTER_SHUTDOWN},
    {ClassIDs::HTTP_CLIENT, R::SERVICE, createHttpClient, T::KEEP_AFTER_SHUTDOWN},
};

} // namespace

void initNetwork()
{
    registerKernelClasses(classes);
    installLanGameServerLink();
}

// Undoes initNetwork backwards: the link is removed while the classes are still registered.
void shutdownNetwork()
{
    removeLanGameServerLink();
    unregisterKernelClasses(classes);
}

tKernelClassTable networkClassTable()
{
    // The count is taken from the array, 12 for the rows above, so adding a row needs no second
    // edit.
    return {classes, int32_t(std::size(classes))};
}
