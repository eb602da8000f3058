#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physx/nxphysics.h"

namespace physxtest {

// Records what the SDK reports.
class cRecordingStream : public NxUserOutputStream {
public:
    void reportError(NxErrorCode code, const char* message, const char*, int) override
    {
        errors.push_back({code, message});
    }
    NxAssertResponse reportAssertViolation(const char* message, const char*, int) override
    {
        errors.push_back({NXE_ASSERTION, message});
        return NX_AR_CONTINUE;
    }
    void print(const char*) override {}

    struct tError {
        NxErrorCode code;
        std::string message;
    };
    std::vector<tError> errors;
};

// One SDK with one scene in fixed 0.01 s steps, as the physics service runs it.
class PhysXScene : public ::testing::Test {
protected:
    static constexpr NxReal STEP = 0.01f;

    void SetUp() override
    {
        sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, &stream);
        ASSERT_NE(sdk, nullptr);
        scene = sdk->createScene(sceneDesc());
        ASSERT_NE(scene, nullptr);
        scene->setTiming(STEP, 8, NX_TIMESTEP_FIXED);
    }
    void TearDown() override
    {
        if (sdk) sdk->release();
    }

    // The scene's description: gravity down. A fixture that watches or
    // changes the contacts adds its callback here.
    virtual NxSceneDesc sceneDesc()
    {
        NxSceneDesc desc;
        desc.gravity = NxVec3(0.0f, -19.81f, 0.0f);
        return desc;
    }

    void step(int n)
    {
        for (int i = 0; i < n; ++i) {
            scene->simulate(STEP);
            scene->flushStream();
            scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
        }
    }

    // A static box whose top face lies at y = top.
    NxActor* floor(NxReal top = 0.0f, NxCollisionGroup group = 0, NxVec3 halfExtents = NxVec3(50.0f, 1.0f, 50.0f))
    {
        NxBoxShapeDesc box;
        box.dimensions = halfExtents;
        box.group = group;
        NxActorDesc desc;
        desc.shapes.push_back(&box);
        desc.globalPose.t = NxVec3(0.0f, top - halfExtents.y, 0.0f);
        return scene->createActor(desc);
    }

    NxActor* ball(NxVec3 position, NxCollisionGroup group = 0, NxReal radius = 0.4f, NxReal mass = 70.0f)
    {
        NxSphereShapeDesc sphere;
        sphere.radius = radius;
        sphere.group = group;
        NxBodyDesc body;
        body.mass = mass;
        NxActorDesc desc;
        desc.shapes.push_back(&sphere);
        desc.body = &body;
        desc.globalPose.t = position;
        return scene->createActor(desc);
    }

    // A dynamic box of the given half size.
    NxActor* box(NxVec3 position, NxVec3 halfExtents, NxMaterialIndex material = 0, NxReal mass = 10.0f)
    {
        NxBoxShapeDesc shape;
        shape.dimensions = halfExtents;
        shape.materialIndex = material;
        NxBodyDesc body;
        body.mass = mass;
        NxActorDesc desc;
        desc.shapes.push_back(&shape);
        desc.body = &body;
        desc.globalPose.t = position;
        return scene->createActor(desc);
    }

    cRecordingStream stream;
    NxPhysicsSDK* sdk = nullptr;
    NxScene* scene = nullptr;
};

} // namespace physxtest
