#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "implementation/kernel/helpers.h"
#include "render/camera/camerafixture.h"
#include "render/camera/cameraattached.h"
#include "support/logcapture.h"

using namespace cameratest;

namespace {

constexpr float DT = 0.01f;
constexpr float KMH_TO_STEP = DT / 3.6f; // metres per step at 1 km/h

class AttachedCamera : public CameraFixture {
protected:
    void SetUp() override
    {
        CameraFixture::SetUp();
        krvSrand(1);
        car = new cObject(); // after the transform factory is registered
        camera = new cCameraAttached();
        place(*car, Vector3(0, 0, 0));
        camera->setTarget(car);
        physics.simulatedTime = DT;
    }
    void TearDown() override
    {
        delete camera;
        delete car;
        CameraFixture::TearDown();
    }
    // One pass in which the car moved forward (z) at `kmh`.
    void driveAt(float kmh)
    {
        z += kmh * KMH_TO_STEP;
        place(*car, Vector3(0, 0, z));
        camera->resolve();
    }

    cObject* car = nullptr;
    cCameraAttached* camera = nullptr;
    float z = 0.0f;
};

} // namespace

TEST_F(AttachedCamera, SpeedCurveSetsFieldOfViewInRadians)
{
    EXPECT_EQ(camera->getStructFov(), UNSET_FLOAT);
    camera->setSpeedCurvePoint(0, 0.0f, 65.0f, 1200.0f);
    camera->setSpeedCurvePoint(1, 200.0f, 85.0f, 1200.0f);
    driveAt(100.0f);
    EXPECT_NEAR(camera->getStructFov(), 75.0f * 0.017453292f, 1e-3f);
    driveAt(250.0f);
    EXPECT_NEAR(camera->getStructFov(), 85.0f * 0.017453292f, 1e-4f);

    // The projection then uses the record's value, not the argument.
    camera->getProjectionMatrix(1.5f, 0.3f, 0.1f, 4000.0f);
    EXPECT_FLOAT_EQ(camera->getFov(), camera->getStructFov());
    EXPECT_FLOAT_EQ(camera->getAspectRatio(), 1.5f);
    camera->setFov(UNSET_FLOAT);
    camera->getProjectionMatrix(1.5f, 0.3f, 0.1f, 4000.0f);
    EXPECT_FLOAT_EQ(camera->getFov(), 0.3f);
}

TEST(AttachedCameraCurve, LookupInterpolatesAndClamps)
{
    const cCameraAttached::tCurvePoint curve[] = {{0, 65, 1000}, {200, 85, 2000}};
    const struct {
        float x, fov, blur;
    } cases[] = {{-5, 65, 1000}, {0, 65, 1000}, {100, 75, 1500}, {200, 85, 2000}, {300, 85, 2000}};
    for (const auto& c : cases) {
        float fov = -1, blur = -1;
        cCameraAttached::lookupCurve(curve, 2, c.x, &fov, &blur);
        EXPECT_NEAR(fov, c.fov, 1e-4f) << c.x;
        EXPECT_NEAR(blur, c.blur, 1e-3f) << c.x;
    }
    float fov = 7, blur = 7;
    cCameraAttached::lookupCurve(nullptr, 0, 1.0f, &fov, &blur);
    EXPECT_EQ(fov, 7.0f); // an empty curve leaves the caller's defaults
}

TEST_F(AttachedCamera, StandsAtDisplacementInTargetFrame)
{
    Vector3 displacement(1, 2, 3);
    Vector3 view(0, 0, 1);
    camera->setDisplacement(&displacement);
    camera->setViewDirection(&view);
    // The car turned a quarter about y: its x axis points to world -z, its z axis to world x.
    place(*car, Vector3(10, 0, 0), Matrix3::rotationY(3.14159265f / 2));
    camera->resolve();
    expectVector(row(camera->getViewMatrix(), 3), Vector3(13, 2, -1), 1e-4f);
    expectVector(row(camera->getViewMatrix(), 2), Vector3(1, 0, 0));
    expectVector(row(camera->getViewMatrix(), 1), Vector3(0, 1, 0));
}

TEST_F(AttachedCamera, ZeroTimeStepLeavesCameraInPlace)
{
    driveAt(50.0f);
    float before[16];
    std::memcpy(before, camera->getViewMatrix(), sizeof(before));
    physics.simulatedTime = 0.0f;
    place(*car, Vector3(5, 5, 5));
    EXPECT_TRUE(camera->resolve());
    EXPECT_EQ(std::memcmp(before, camera->getViewMatrix(), sizeof(before)), 0);

    // Without a physics service the camera waits the same way.
    setKernelService(ClassID::PHYSICS, nullptr);
    EXPECT_TRUE(camera->resolve());
    EXPECT_EQ(std::memcmp(before, camera->getViewMatrix(), sizeof(before)), 0);

    camera->setDisabled(true);
    physics.simulatedTime = DT;
    setKernelService(ClassID::PHYSICS, &physics);
    EXPECT_FALSE(camera->resolve());
    EXPECT_EQ(std::memcmp(before, camera->getViewMatrix(), sizeof(before)), 0);
}

TEST_F(AttachedCamera, FrontalCollisionShake)
{
    camera->setCollisionShake(2.0f, 2.0f, 2.0f, 200.0f, 200.0f);
    driveAt(100.0f);
    camera->triggerCollisionShake();
    EXPECT_FLOAT_EQ(camera->getShakeTimer(), 2.0f);

    // A drop of 5 km/h: no frontal shake, the timer only runs down.
    driveAt(95.0f);
    EXPECT_FALSE(camera->isFrontalShake());
    EXPECT_NEAR(camera->getShakeTimer(), 2.0f - DT, 1e-5f);

    // A drop of 50 km/h: strength 5, timer twice the fade time (then this pass's dt).
    driveAt(45.0f);
    EXPECT_TRUE(camera->isFrontalShake());
    EXPECT_NEAR(camera->getFrontalStrength(), 5.0f, 1e-2f);
    EXPECT_NEAR(camera->getShakeTimer(), 4.0f - DT, 1e-5f);

    // A trigger during the frontal shake changes nothing.
    camera->triggerCollisionShake();
    EXPECT_TRUE(camera->isFrontalShake());
    EXPECT_NEAR(camera->getShakeTimer(), 4.0f - DT, 1e-5f);
}

TEST_F(AttachedCamera, SpringReturnsTenthPerStepAndPushesWithCar)
{
    camera->setSpringScale(100.0f);
    ASSERT_NE(camera->getSpringState(), nullptr);
    camera->setReverse(true);
    EXPECT_FALSE(camera->isReverse()); // ignored with a spring

    const Matrix3 identity = Matrix3::identity();
    Vector4 p(0, 0, 0, 1);
    camera->updateSpring(&p, &identity);
    // Constant 0.1 per step forward: offset' = 0.9 * offset + 0.0008 * 10.
    float expected = 0.0f;
    for (int step = 0; step < 3; ++step) {
        p.z += 0.1f;
        camera->updateSpring(&p, &identity);
        expected = 0.9f * expected + 0.008f;
        EXPECT_NEAR(camera->getSpringState()[2].z, expected, 1e-6f) << step;
    }
    EXPECT_NEAR(expected, 0.02168f, 1e-6f);

    // A jump of more than 20 units only re-bases.
    p.z += 25.0f;
    camera->updateSpring(&p, &identity);
    EXPECT_NEAR(camera->getSpringState()[2].z, expected, 1e-6f);

    // Car standing still: the offset decays by a tenth per step.
    camera->updateSpring(&p, &identity);
    EXPECT_NEAR(camera->getSpringState()[2].z, expected * 0.9f, 1e-6f);
}

TEST_F(AttachedCamera, SpringRestoringForceIsClippedToScale)
{
    camera->setSpringScale(1.0f);
    const Matrix3 identity = Matrix3::identity();
    Vector4 p(0, 0, 0, 1);
    camera->updateSpring(&p, &identity);
    p.z += 0.1f;
    camera->updateSpring(&p, &identity); // offset 0.008
    camera->updateSpring(&p, &identity); // restoring 8 clipped to 1: 0.008 - 1e-4
    EXPECT_NEAR(camera->getSpringState()[2].z, 0.008f - 0.0001f, 1e-6f);
}

TEST_F(AttachedCamera, CurvePointsGrowWithZeroedEntries)
{
    camera->setSpeedCurvePoint(2, 50.0f, 70.0f, 1.0f);
    ASSERT_EQ(camera->getNumSpeedCurvePoints(), 3);
    EXPECT_EQ(camera->getSpeedCurve()[0].fov, 0.0f);
    EXPECT_EQ(camera->getSpeedCurve()[2].key, 50.0f);
    camera->setSpeedCurvePoint(255, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(camera->getNumSpeedCurvePoints(), 256);
}

TEST_F(AttachedCamera, RecordReachesScripts)
{
    IScriptEnvironment* environment = camera->getEnvironment();
    ASSERT_NE(environment, nullptr);
    EXPECT_EQ(environment->getParameterType("cBrevoldTrackFollowCameraNativeStruct"),
              SCRIPT_PARAMETER_NATIVE_STRUCT);
    camera->setFov(1.25f);
    float fov = 0.0f;
    ASSERT_TRUE(environment->getValue("fov", SCRIPT_PARAMETER_FLOAT, &fov, sizeof(fov)));
    EXPECT_EQ(fov, 1.25f);
}
