/*
 * Gives the physics tests a service whose clock they control, with helpers that put simple actors
 * into its scene. The fixture builds the kernel context, then the service, and hands it the fake
 * timer; a test sets a frame time through pass() and the service reads it back while resolving.
 * The fake component serves as an owner for actors and records the calls that tests ask about,
 * leaving the rest of the interface empty.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "implementation/base/nodestate.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/physics/iphysicscomponent.h"
#include "kernel/kerneltimer.h"
#include "physics/physx/nphysics.h"

namespace physicstest {

// A kernel timer whose frame time the test sets.
class cFakeTimer : public cWin32KernelTimer {
public:
    float getDeltaSeconds() override { return delta; }
    float getTimeSeconds() override { return now; }
    float delta = 0.0f;
    // Kept apart from delta: pass() does not advance it, so it stays at 0 unless a test sets it.
    float now = 0.0f;
};

// A physics component that records what the service does to it.
class cFakeComponent : public tNodeState<IPhysicsComponent> {
public:
    // The scene is optional and not owned. Without it the step times are still recorded, but not
    // the scene's step counts.
    explicit cFakeComponent(NxScene* s = nullptr) : scene(s) {}
    void print() override {}
    void echo() override {}
    void insert(cDependencyGraph*, int32_t value) override { inserted.push_back(value); }
    void remove(cDependencyGraph*) override { ++nRemove; }
    bool resolve() override { return true; }
    void setObject(IObject*) override {}
    void step(float dt) override
    {
        stepTimes.push_back(dt);
        // The count at the moment of the call shows how far the scene had been stepped when the
        // component's turn came.
        if (scene) sceneStepsAtStep.push_back(scene->getStepCount());
    }
    IObject* getObject() override { return nullptr; }
    void bindEnvironment(cScriptSystem*, IScriptComponent*) override {}
    cNPhysicsMaterial* getMaterial() override { return nullptr; }
    void setMaterial(cNPhysicsMaterial*) override {}
    void onContact(IPhysicsComponent*, uint32_t, const Vector3&, const Vector3&, float) override {}
    void preStep() override { ++nPreStep; }
    void setMass(float) override {}
    void enableGravity(bool) override {}
    void addForce(const Vector3&, const Vector3&) override {}
    void addTorque(const Vector3&) override {}
    float getMass() override { return 1.0f; }
    void setCollisionGroup(uint16_t g) override { group = g; }
    uint16_t getCollisionGroup() override { return group; }
    // Ignored: the getter below reports a full mask whatever was set.
    void setGroupsMask(uint32_t, uint32_t, uint32_t, uint32_t) override {}
    void getGroupsMask(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d) override { a = b = c = d = 0xFFFFFFFF; }
    uint32_t getNumContactData() override { return 0; }
    void expireContactData() override {}
    void resetContactClock() override {}
    const void* getContactData(uint32_t) override { return nullptr; }
    void setMaxAngularVelocity(float) override {}

    NxScene* scene;
    std::vector<float> stepTimes;
    std::vector<NxU32> sceneStepsAtStep;
    std::vector<int32_t> inserted;
    int nPreStep = 0;
    int nRemove = 0;
    uint16_t group = 0;
};

// A kernel context with the physics service and a timer the test drives.
class PhysicsService : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The context must exist before the service is built, and it is destroyed after it.
        createKernelContext();
        physics = std::make_unique<cNPhysics>();
        physics->setTimer(&timer);
    }
    void TearDown() override
    {
        physics.reset();
        destroyKernelContext();
    }

    // One main-loop pass with that frame time.
    bool pass(float delta)
    {
        // Set before resolve, which reads it. The value stays until it is changed, so a test may
        // also set it once and resolve many times.
        timer.delta = delta;
        return physics->resolve();
    }

    // A static box whose top lies at y = top, registered under the component.
    NxActor* registerFloor(IPhysicsComponent* owner, float top = 0.0f, uint16_t group = 1)
    {
        NxBoxShapeDesc box;
        // Half sizes: with top = -5 the centre is at -6 and the box reaches from -7 to -5.
        box.dimensions = NxVec3(20.0f, 1.0f, 20.0f);
        box.group = group;
        NxActorDesc desc;
        // The descriptor holds a pointer to the local shape description, which has to last until
        // registerActor returns.
        desc.shapes.push_back(&box);
        desc.globalPose.t = NxVec3(0.0f, top - 1.0f, 0.0f);
        // No body is given, and that makes the actor static.
        return physics->registerActor(desc, owner);
    }
    NxActor* registerBall(IPhysicsComponent* owner, NxVec3 position, uint16_t group = 1)
    {
        NxSphereShapeDesc sphere;
        sphere.radius = 0.5f;
        sphere.group = group;
        NxBodyDesc body;
        body.mass = 10.0f;
        NxActorDesc desc;
        desc.shapes.push_back(&sphere);
        // The body makes the actor dynamic.
        desc.body = &body;
        desc.globalPose.t = position;
        return physics->registerActor(desc, owner);
    }
    // Actors of the scene that the service did not register (dropped balls).
    std::vector<NxActor*> unregisteredActors()
    {
        // Compares each actor of the scene with the whole list of the service, which is fine for
        // the few actors of a test.
        std::vector<NxActor*> found;
        NxScene* scene = physics->getScene();
        for (NxU32 i = 0; i < scene->getNbActors(); ++i) {
            bool registered = false;
            for (uint32_t j = 0; j < physics->getNActor(); ++j) registered |= physics->getActor(j) == scene->getActors()[i];
            if (!registered) found.push_back(scene->getActors()[i]);
        }
        return found;
    }

    // Declared before the service, which keeps its address, so that it is destroyed after it.
    cFakeTimer timer;
    std::unique_ptr<cNPhysics> physics;
};

} // namespace physicstest
