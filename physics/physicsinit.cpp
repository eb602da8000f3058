#include "physics/physicsinit.h"

#include "implementation/kernel/kernelcontext.h"
#include "implementation/physics/iphysics.h"
#include "kernel/hotkeys.h"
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

// The configuration-reload key's physics step.
void resetPhysicsDynamicsService()
{
    if (auto* physics = kernelService<IPhysics>(ClassID::PHYSICS)) physics->resetDynamicObjects();
}

} // namespace

void initPhysics()
{
    registerKernelClasses(classes);
    installGeometryPhysicsCalls();
    debugServiceCalls().resetPhysicsDynamics = resetPhysicsDynamicsService;
}

void shutdownPhysics()
{
    debugServiceCalls().resetPhysicsDynamics = nullptr;
    removeGeometryPhysicsCalls();
    unregisterKernelClasses(teardown);
}
