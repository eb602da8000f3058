/*
 * Registers the physics service and its component factories with the kernel, installs the geometry
 * calls and hooks a reset of the dynamic objects into the debug calls; shutdownPhysics undoes this
 * in reverse order.
 */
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
    {ClassID::PHYSICS, R::SERVICE, createPhysics},
    {ClassID::PHYSICS_CAR_COMPONENT, R::FACTORY, createCarPhysicsComponent},
    {ClassID::PHYSICS_GEOMETRY_COMPONENT, R::FACTORY, createGeometryPhysicsComponent},
    {ClassID::PHYSICS_CHARACTER_COMPONENT, R::FACTORY, createCharacterPhysicsComponent},
};

// The configuration-reload key's physics step.
void resetPhysicsDynamicsService()
{
    // Without a physics service the key does nothing.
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
    // The hook goes first, so that it cannot be called once the classes behind it are being
    // unregistered.
    debugServiceCalls().resetPhysicsDynamics = nullptr;
    removeGeometryPhysicsCalls();
    unregisterKernelClasses(classes);
}

tKernelClassTable physicsClassTable()
{
    return {classes, int32_t(std::size(classes))};
}
