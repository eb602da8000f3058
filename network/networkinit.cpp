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

// The remote and HTTP clients (167, 168) stay registered after shutdown.
const tKernelClassRow classes[] = {
    {153, R::SERVICE, createSteam},
    {143, R::SERVICE, createGameServer},
    {165, R::SERVICE, createNetwork},
    {77, R::FACTORY, createConnection},
    {88, R::FACTORY, createBuildToolClient},
    {82, R::FACTORY, createNatCheckClient},
    {78, R::FACTORY, createMasterClient},
    {81, R::FACTORY, createNatCheckServer},
    {80, R::FACTORY, createSlaveServer},
    {79, R::FACTORY, createMasterServer},
    {167, R::SERVICE, createRemoteClient},
    {168, R::SERVICE, createHttpClient},
};

const tKernelShutdownRow teardown[] = {
    {78, R::FACTORY}, {79, R::FACTORY}, {80, R::FACTORY}, {81, R::FACTORY}, {82, R::FACTORY}, {88, R::FACTORY},
    {77, R::FACTORY}, {165, R::SERVICE}, {143, R::SERVICE}, {153, R::SERVICE},
};

} // namespace

void initNetwork()
{
    registerKernelClasses(classes);
    installLanGameServerLink();
}

void shutdownNetwork()
{
    removeLanGameServerLink();
    unregisterKernelClasses(teardown);
}
