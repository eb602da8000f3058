#include "network/networkinit.h"

#include "implementation/kernel/kernelcontext.h"
#include "network/connection.h"
#include "network/network.h"
#include "network/steam.h"

namespace {

using R = tRegistration;

// The remote and HTTP clients (167, 168) stay registered after shutdown.
const tKernelClassRow classes[] = {
    {153, R::SERVICE, createSteam},
    {143, R::SERVICE, nullptr}, // createGameServer
    {165, R::SERVICE, createNetwork},
    {77, R::FACTORY, createConnection},
    {88, R::FACTORY, nullptr}, // createBuildToolClient
    {82, R::FACTORY, nullptr}, // createNatCheckClient
    {78, R::FACTORY, nullptr}, // createMasterClient
    {81, R::FACTORY, nullptr}, // createNatCheckServer
    {80, R::FACTORY, nullptr}, // createSlaveServer
    {79, R::FACTORY, nullptr}, // createMasterServer
    {167, R::SERVICE, nullptr}, // createRemoteClient
    {168, R::SERVICE, nullptr}, // createHttpClient
};

const tKernelShutdownRow teardown[] = {
    {78, R::FACTORY}, {79, R::FACTORY}, {80, R::FACTORY}, {81, R::FACTORY}, {82, R::FACTORY}, {88, R::FACTORY},
    {77, R::FACTORY}, {165, R::SERVICE}, {143, R::SERVICE}, {153, R::SERVICE},
};

} // namespace

void initNetwork()
{
    registerKernelClasses(classes);
}

void shutdownNetwork()
{
    unregisterKernelClasses(teardown);
}
