/*
 * Drives an animated camera along a curve with a timer of fixed step, then checks the time it
 * reaches and the view matrix it builds. One resolve adds one 0.02 s step to the path time and
 * then samples the curve, so the expected values are for the time after the step, not the one
 * passed to setTime. The fixture registers the curve factory and the timer service, makes the
 * camera and lays out the 5 s path that the tests start from. Individual tests add control points,
 * a rotation mode or a carrier on top of it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/object/object.h"
#include "base/scene/animcurve.h"
#include "kernel/kerneltimer.h"
#include "render/camera/animatedcamera.h"
#include "render/camera/camerafixture.h"
#include "render/renderinit.h"
#include "support/logcapture.h"

using namespace cameratest;

namespace {

// Stands in for the kernel timer and returns the same delta at every call, so path times can be
// computed by hand and don't depend on the machine's clock.
class cStepTimer : public cWin32KernelTimer {
public:
    float step = 0.02f;
    float getDeltaSeconds() override { return step; }
};

class AnimatedCamera : public CameraFixture {
protected:
    void SetUp() override
    {
        // The base call comes first because it creates the kernel context that the factory and
        // service below are registered in.
        CameraFixture::SetUp();
        // Registered before the camera is made, since its curve is used straight after
        // construction.
        setKernelFactory(ClassID::ANIM_CURVE, createAnimCurve);
        setKernelService(ClassID::KERNEL_TIMER, &timer);
        camera = new cAnimatedCamera();
        // A 5 s path along x from 0 to 10, looking straight ahead.
        cAnimCurve* curve = camera->getAnimCurve();
        curve->addControlPoint(cAnimCurve::LOC_X, 0.0f, 0.0f);
        curve->addControlPoint(cAnimCurve::LOC_X, 5.0f, 10.0f);
        curve->addControlPoint(cAnimCurve::ROT_X, 0.0f, 90.0f);
    }
    void TearDown() override
    {
        // The camera goes while the timer service and the kernel context still exist; the context
        // is torn down last.
        delete camera;
        setKernelService(ClassID::KERNEL_TIMER, nullptr);
        CameraFixture::TearDown();
    }

    // Element 12 starts the fourth row of the matrix, which holds the camera's position.
    float x() const { return camera->getViewMatrix()[12]; }
    float pathX(float t) { return camera->getAnimCurve()->getValue(cAnimCurve::LOC_X, t); }

    cStepTimer timer;
    cAnimatedCamera* camera = nullptr;
};

} // namespace

TEST_F(AnimatedCamera, FactoryMakesItWithItsOwnCurve)
{
    initRender();
    auto* made = createKernelObject<IAnimatedCamera>(ClassID::ANIMATED_CAMERA);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->classId, ClassID::ANIMATED_CAMERA);
    ASSERT_NE(made->getAnimCurve(), nullptr);
    EXPECT_NE(made->getAnimCurve(), camera->getAnimCurve());
    EXPECT_EQ(made->getAnimCurve()->getRotationMode(), cAnimCurve::ROTATION_ANGLES);
    releaseKernelObject(made);
    shutdownRender();
}

TEST_F(AnimatedCamera, LoopingPathStartsAgainAtZero)
{
    ASSERT_NE(camera->getAnimCurve(), nullptr);
    // 4.99 + 0.02 = 5.01 passes the end at 5. The wrap drops the excess instead of carrying it
    // over.
    camera->setTime(4.99f);
    EXPECT_TRUE(camera->resolve());
    EXPECT_EQ(camera->getTime(), 0.0f); // not 0.01
    EXPECT_NEAR(x(), 0.0f, 1e-5f);
    EXPECT_TRUE(camera->resolve());
    EXPECT_NEAR(x(), pathX(0.02f), 1e-5f);
    EXPECT_FALSE(camera->isFinished());
}

TEST_F(AnimatedCamera, NonLoopingPathStopsAndKeepsItsLastPlacement)
{
    camera->setLoop(false);
    camera->setTime(4.97f);
    camera->resolve();
    float last = x();
    EXPECT_NEAR(last, pathX(4.99f), 1e-5f);
    // This step would reach 5.01. The time is set to the end, 5, but the matrix is not rebuilt, so
    // x stays at the value sampled for 4.99.
    EXPECT_TRUE(camera->resolve());
    EXPECT_TRUE(camera->isFinished());
    EXPECT_EQ(camera->getTime(), 5.0f);
    EXPECT_EQ(x(), last);
    camera->rewind();
    EXPECT_FALSE(camera->isFinished());
    EXPECT_EQ(camera->getTime(), 0.0f);
}

TEST_F(AnimatedCamera, PausedPathStaysAtItsTime)
{
    camera->setTime(2.0f);
    camera->setPaused(true);
    camera->resolve();
    camera->resolve();
    EXPECT_EQ(camera->getTime(), 2.0f);
    EXPECT_NEAR(x(), pathX(2.0f), 1e-5f);
    camera->setPaused(false);
    camera->resolve();
    EXPECT_NEAR(camera->getTime(), 2.02f, 1e-6f);
}

TEST_F(AnimatedCamera, HoldingVKeepsThePathAtItsStart)
{
    auto* input = static_cast<cAnimatedCameraInputComponent*>(camera->getInputComponent());
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->getNKeymap(), 1u);
    EXPECT_EQ(input->getKeymapCode(0), 47u);
    EXPECT_EQ(input->getControlState(0), 0u);
    camera->setTime(3.0f);
    // Event 1 is the press and 2 the repeat while held. Both put the time back to 0 before the
    // step is added, so each pass ends at 0.02 instead of running on from 3.
    for (int pass = 0; pass < 3; ++pass) {
        input->handleKeyevent(0, pass == 0 ? 1 : 2);
        camera->resolve();
        EXPECT_NEAR(camera->getTime(), 0.02f, 1e-6f);
    }
    input->handleKeyevent(0, 4); // released: the path runs on
    camera->resolve();
    EXPECT_NEAR(camera->getTime(), 0.04f, 1e-6f);
    LogScope log;
    input->handleMouseevent(0, 1.0f);
    EXPECT_TRUE(log->contains("ASSERT FAILED"));
}

TEST_F(AnimatedCamera, RotationModes)
{
    // Angles: ROT_X 90 and the others 0 look straight ahead.
    camera->resolve();
    expectVector(row(camera->getViewMatrix(), 2), Vector3(0, 0, 1), 1e-5f);
    expectVector(row(camera->getViewMatrix(), 0), Vector3(1, 0, 0), 1e-5f);
    // ROT_Z turns about the vertical axis (ROT_Y rolls about the view axis).
    cAnimCurve* curve = camera->getAnimCurve();
    curve->addControlPoint(cAnimCurve::ROT_Z, 0.0f, 90.0f);
    camera->setTime(0.0f);
    camera->resolve();
    expectVector(row(camera->getViewMatrix(), 1), Vector3(0, 1, 0), 1e-5f);
    expectVector(row(camera->getViewMatrix(), 2), Vector3(-1, 0, 0), 1e-5f);

    // Quaternion: a quarter turn about y, normalised on the way.
    curve->setRotationMode(cAnimCurve::ROTATION_QUATERNION);
    // Length is the square root of 8, so a camera that skipped normalising would produce a scaled
    // matrix. Normalised it is (0, 0.7071, 0, 0.7071), a quarter turn about y.
    const float q[4] = {0.0f, 2.0f, 0.0f, 2.0f};
    // Relies on the four quaternion channels having consecutive indices from QUAT_X.
    for (int c = 0; c < 4; ++c) curve->addControlPoint(cAnimCurve::QUAT_X + c, 0.0f, q[c]);
    camera->resolve();
    Matrix3 expected(Quat::rotation(1.5707964f, Vector3(0, 1, 0)));
    expectVector(row(camera->getViewMatrix(), 2), expected.col[2]);

    // Any other mode: no rotation.
    curve->setRotationMode(7);
    camera->resolve();
    expectVector(row(camera->getViewMatrix(), 2), Vector3(0, 0, 1), 1e-6f);
}

TEST_F(AnimatedCamera, CarriedPathIsInTheCarriersFrame)
{
    cObject carrier; // outlives the camera, which unregisters from its transform
    camera->setObject(&carrier);
    place(carrier, Vector3(10, 0, 5), Matrix3::rotationY(1.5707964f));
    camera->getAnimCurve()->addControlPoint(cAnimCurve::LOC_X, 0.0f, 0.0f); // point (0, 0, 0) at time 0
    // One step before zero, so that the resolve samples the path at exactly time 0.
    camera->setTime(-0.02f);
    camera->resolve();
    expectVector(row(camera->getViewMatrix(), 3), Vector3(10, 0, 5), 1e-4f);
    // The camera's own rotation (straight ahead) then the carrier's.
    Matrix3 r = Matrix3::rotationY(1.5707964f);
    expectVector(row(camera->getViewMatrix(), 2), r.col[2], 1e-5f);
    // A later point lies along the carrier's x axis.
    camera->setTime(2.48f);
    camera->resolve();
    Vector3 along = r.col[0] * pathX(2.5f) + Vector3(10, 0, 5);
    expectVector(row(camera->getViewMatrix(), 3), along, 1e-4f);
    // The carrier is a local and is destroyed before TearDown deletes the camera, so the camera
    // has to let go of its transform here.
    camera->setObject(nullptr);
}
