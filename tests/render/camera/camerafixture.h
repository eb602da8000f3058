#pragma once
// A kernel context with what cameras need: transforms, script environments,
// the native-struct container with the attached camera's record, and a
// physics service whose simulated time the test sets.
#include <gtest/gtest.h>

#include <cmath>

#include "base/object/object.h"
#include "base/scene/transform.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/physics/iphysics.h"
#include "implementation/script/inativestruct.h"
#include "kernel/dependencygraph.h"
#include "script/nativestructcontainer.h"
#include "script/scriptenvironment.h"
#include "support/nullphysics.h"

namespace cameratest {

class cFakePhysics : public cNullPhysics {
public:
    float simulatedTime = 0.0f;

    float getSimulatedTime() override { return simulatedTime; }
};

// The same three floats the racing game describes.
class cFollowCameraRecord : public INativeStruct {
public:
    cFollowCameraRecord()
    {
        addMember("fov", "float", 4);
        addMember("motionBlurFactor", "float", 4);
        addMember("deltaTime", "float", 4);
    }
    void print() override {}
    void echo() override {}
    uint32_t getStructSize() override { return 12; }
};

class CameraFixture : public testing::Test {
protected:
    void SetUp() override
    {
        createKernelContext();
        setKernelFactory(ClassID::TRANSFORM, createTransform);
        setKernelFactory(ClassID::SCRIPT_ENVIRONMENT, createScriptEnvironment);
        container = new cNativeStructContainer();
        container->registerStruct(new cFollowCameraRecord(), "cBrevoldTrackFollowCameraNativeStruct");
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, container);
        setKernelService(ClassID::PHYSICS, &physics);
    }
    void TearDown() override
    {
        setKernelService(ClassID::PHYSICS, nullptr);
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, nullptr);
        delete container;
        destroyKernelContext();
    }

    // An object whose transform stands at `position` with the given rotation rows.
    static void place(cObject& object, const Vector3& position, const Matrix3& rotation = Matrix3::identity())
    {
        object.getTransform()->setRotation(rotation);
        object.getTransform()->setPosition(Vector4(position, 1.0f));
    }

    cFakePhysics physics;
    cNativeStructContainer* container = nullptr;
};

inline Vector3 row(const float* m, int r)
{
    return Vector3(m[r * 4], m[r * 4 + 1], m[r * 4 + 2]);
}

// The approximate reciprocal square root leaves about 12 bits.
constexpr float APPROX = 2e-3f;

inline void expectVector(const Vector3& actual, const Vector3& expected, float tolerance = APPROX)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace cameratest
