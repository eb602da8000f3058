#include "physics/physicsinit.h"

#include "implementation/kernel/kernelcontext.h"
#include "physics/physx/ncarphysicscomponent.h"
#include "physics/physx/ncharacterphysicscomponent.h"
#include "physics/physx/ngeometryphysicscomponent.h"
#include "physics/physx/nphysics.h"

namespace {

using R = tRegistration;

const tKernelClassRow classes[] = {
    {114, R::SERVICE, createPhysics},
    {23, R::FACTORY, createCarPhysicsComponent},
    {24, R::FACTORY, createGeometryPhysicsComponent},
    {25, R::FACTORY, createCharacterPhysicsComponent},
};

const tKernelShutdownRow teardown[] = {
    {25, R::FACTORY}, {24, R::FACTORY}, {23, R::FACTORY}, {114, R::SERVICE},
};

} // namespace

void initPhysics()
{
    registerKernelClasses(classes);
    installGeometryPhysicsCalls();
}

void shutdownPhysics()
{
    removeGeometryPhysicsCalls();
    unregisterKernelClasses(teardown);
}
