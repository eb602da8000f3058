/*
 * Follows a collision instance from the instance pool to its physics body, with the physics
 * library up and then shut down. Starting physics installs a table of calls, and the pool uses its
 * create entry to give an instance a component with an actor. After the shutdown the entry is null
 * and the same pool still makes instances, but without that component. The kernel classes must be
 * registered before the pool makes objects and unregistered after the pool is gone.
 */
#include <gtest/gtest.h>

#include <memory>

#include "base/level/instancepool.h"
#include "base/object/object.h"
#include "base/object/objecttreecomponent.h"
#include "base/resource/geometry.h"
#include "base/resource/loddata.h"
#include "base/scene/transform.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/physics/geometryphysicscalls.h"
#include "physics/physicsinit.h"
#include "physics/physx/ngeometryphysicscomponent.h"
#include "support/logcapture.h"

namespace {

// The instance pool lives below the physics library and makes its bodies
// through the calls the physics start-up installs.
TEST(PoolPhysics, CollisionInstancesGetARealBodyOnlyWhileThePhysicsLibraryIsUp)
{
    createKernelContext();
    using R = tRegistration;
    static const tKernelClassRow rows[] = {
        {ClassID::TRANSFORM, R::FACTORY, createTransform},
        {ClassID::OBJECT_TREE_COMPONENT, R::FACTORY, createObjectTreeComponent},
        {ClassID::OBJECT, R::FACTORY, createObject},
        {ClassID::LOD_DATA, R::FACTORY, createLodData},
    };
    registerKernelClasses(rows);
    initPhysics();
    EXPECT_NE(geometryPhysicsCalls().create, nullptr);

    cGeometry ground;
    // A triangle in the plane y = 0. The order a, c, b makes it face up: (c - a) x (b - a) = (5,
    // 0, 10) x (10, 0, 0) = (0, 100, 0).
    const uint32_t a = ground.addVertex(Vector4(-5, 0, -5, 1));
    const uint32_t b = ground.addVertex(Vector4(5, 0, -5, 1));
    const uint32_t c = ground.addVertex(Vector4(0, 0, 5, 1));
    ground.addTriangle(a, c, b);
    const char* names[] = {nullptr};
    IGeometry* geometries[] = {&ground};
    IInstancePool::tObjectDescription description = {names, geometries, nullptr, nullptr, 0, nullptr, 1};
    {
        // The inner block ends the pool and the log capture before the factories are unregistered
        // below.
        LogScope log; // no material services here
        auto pool = std::make_unique<cInstancePool>();
        const uint32_t id = pool->addObject(description, "/track/road");
        IObject* road = pool->createInstance(id, "coll_road_ground", nullptr, nullptr, 1, IInstancePool::NO_OBJECT,
                                             false, nullptr, nullptr);
        ASSERT_NE(road, nullptr);
        auto* body = dynamic_cast<cNGeometryPysicsComponent*>(road->getComponent(OBJECT_PHYSICS_COMPONENT));
        ASSERT_NE(body, nullptr);
        EXPECT_NE(body->getActor(), nullptr);
        EXPECT_EQ(body->getCollisionGroup(), 1u);
        EXPECT_EQ(body->getNGeometry(), 1u);
        // Destroyed while the library is still up, because the instance owns a real actor.
        pool->destroyInstance(road);

        shutdownPhysics();
        EXPECT_EQ(geometryPhysicsCalls().create, nullptr);
        road = pool->createInstance(id, "coll_road", nullptr, nullptr, 1, IInstancePool::NO_OBJECT, false, nullptr,
                                    nullptr);
        // The instance itself is still created; it just has no physics component.
        EXPECT_EQ(road->getComponent(OBJECT_PHYSICS_COMPONENT), nullptr);
        pool->destroyInstance(road);
    }
    // Takes the classes out in the reverse of the order in which they were registered.
    static const tKernelShutdownRow teardown[] = {{ClassID::LOD_DATA, R::FACTORY},
                                                  {ClassID::OBJECT, R::FACTORY},
                                                  {ClassID::OBJECT_TREE_COMPONENT, R::FACTORY},
                                                  {ClassID::TRANSFORM, R::FACTORY}};
    unregisterKernelClasses(teardown);
    destroyKernelContext();
}

} // namespace
