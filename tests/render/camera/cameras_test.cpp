/*
 * Checks the projection, view matrix, key handling and target tracking of the fixed, TV, follow,
 * third-person and wheel cameras. Most tests place a target object, call resolve and read rows of
 * the view matrix: 0 is the camera's right axis, 1 up, 2 forward and 3 its position. The fixture's
 * kernel context must exist before a camera or object is made, because both obtain transforms
 * through it. A target is declared ahead of its camera, so that it is destroyed after the camera
 * has unregistered from its transform.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "render/camera/camerafixture.h"
#include "render/camera/cameracommon.h"
#include "render/camera/cameratv.h"
#include "render/camera/fixedcamera.h"
#include "render/camera/followcamera.h"
#include "render/camera/thirdpersoncamera.h"
#include "render/camera/wheelcamera.h"
#include "render/renderinit.h"
#include "support/logcapture.h"

using namespace cameratest;

namespace {

constexpr float PI = 3.14159265f;

using Cameras = CameraFixture;

// Goes through the kernel's factory for the id, so the factory must already be registered. The
// caller gives the result back with releaseKernelObject.
ICamera* makeCamera(ClassID id)
{
    return createKernelObject<ICamera>(id);
}

} // namespace

TEST_F(Cameras, FactoriesMakeEachClassWithItsId)
{
    // The fixture's SetUp sets factories only for transforms and script environments, so the
    // render module has to be started before cameras can be made by id.
    initRender();
    const ClassID ids[] = {ClassID::CAMERA_FIXED, ClassID::CAMERA_ATTACHED, ClassID::CAMERA_TV,
                           ClassID::CAMERA_3RD,   ClassID::CAMERA_FOLLOW,   ClassID::CAMERA_WHEEL};
    for (ClassID id : ids) {
        ICamera* camera = makeCamera(id);
        // Ends the test on a null result, before the checks below dereference it; the id printed
        // tells which factory failed.
        ASSERT_NE(camera, nullptr) << toInt(id);
        EXPECT_EQ(camera->classId, id);
        EXPECT_NE(camera->getTransform(), nullptr);
        releaseKernelObject(camera);
    }
    shutdownRender();
}

// Left-handed, depth 0..1, row-vector layout: m23 = 1, translation term in m32.
TEST_F(Cameras, ProjectionRuleUsesOwnFovOverArgument)
{
    // Each row owns its camera. They are built directly, without factories, and live until the end
    // of the test.
    struct tRow {
        const char* name;
        std::unique_ptr<ICamera> camera;
    } rows[] = {{"tv", std::make_unique<cCameraTV>()},
                {"follow", std::make_unique<cFollowCamera>()},
                {"3rd", std::make_unique<c3rdCamera>()},
                {"wheel", std::make_unique<cWheelCamera>()}};
    const float nearZ = 0.1f, farZ = 4000.0f, aspect = 16.0f / 9.0f;
    // Taken by reference because a unique_ptr can't be copied. Inside the loop the name row hides
    // the fixture's row() helper.
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Before anything: the stored (zero) matrix comes back unchanged.
        const float* stored = row.camera->getProjectionMatrix(UNSET_FLOAT, UNSET_FLOAT, UNSET_FLOAT, UNSET_FLOAT);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(stored[i], 0.0f);

        // A 90 degree field gives 1 / tan(45 degrees) = 1 in m[5], and dividing by the aspect
        // gives 9/16 = 0.5625 in m[0].
        const float* m = row.camera->getProjectionMatrix(aspect, PI / 2, nearZ, farZ);
        EXPECT_NEAR(m[0], 1.0f / aspect, 1e-5f);
        EXPECT_NEAR(m[5], 1.0f, 1e-5f);
        EXPECT_NEAR(m[10], farZ / (farZ - nearZ), 1e-6f);
        EXPECT_EQ(m[11], 1.0f);
        // Depth 0..1: a point at nearZ maps to nearZ * m[10] + m[14] = 0, and one at farZ maps to
        // farZ after the same sum, which the divide by w = z turns into 1.
        EXPECT_NEAR(m[14], -nearZ * farZ / (farZ - nearZ), 1e-5f);
        EXPECT_EQ(m[15], 0.0f);

        // The camera's own 60 degrees must win over the 90 passed in: m[5] becomes 1 / tan(30
        // degrees) = 1.732, where the argument would give 1.
        row.camera->setFov(PI / 3);
        m = row.camera->getProjectionMatrix(aspect, PI / 2, nearZ, farZ);
        EXPECT_NEAR(m[5], 1.0f / std::tan(PI / 6), 1e-5f);
        // Building the projection uses the override up; the getter reads 0 afterwards.
        EXPECT_EQ(row.camera->getFov(), 0.0f);

        // Asking for the current matrix changes nothing.
        float before = m[5];
        m = row.camera->getProjectionMatrix(UNSET_FLOAT, UNSET_FLOAT, UNSET_FLOAT, UNSET_FLOAT);
        EXPECT_EQ(m[5], before);
    }
}

TEST(CameraAngles, WrapStaysWithinTwoPi)
{
    const struct {
        float in, out;
    } cases[] = {{1.0f, 1.0f}, {7.0f, 7.0f - 2 * PI}, {-7.0f, -7.0f + 2 * PI}, {4 * PI + 0.5f, 0.5f},
                 {-0.25f, -0.25f}};
    for (const auto& c : cases) EXPECT_NEAR(camera::wrapAngle(c.in), c.out, 1e-5f) << c.in;
}

TEST_F(Cameras, FixedCameraFilmGateKeepsHorizontalField)
{
    cFixedCamera camera;
    // Never given a field of view: the argument serves (73 degrees from the constructor's own call).
    const float* m = camera.getProjectionMatrix(UNSET_FLOAT, UNSET_FLOAT, UNSET_FLOAT, UNSET_FLOAT);
    EXPECT_NEAR(m[0], 0.75f / std::tan(1.2740904f / 2), 1e-4f);
    // A field of view that arrives as an argument is used but not stored as the camera's own.
    EXPECT_EQ(camera.getFov(), UNSET_FLOAT);

    camera.setFov(1.0f);
    // Half the 24 unit gate width over the tangent of half the angle: 12 / tan(0.5) = 21.97.
    EXPECT_NEAR(camera.getFocalLength(), 12.0f / std::tan(0.5f), 1e-4f);
    // The argument 2.0 is ignored now that the camera has its own 1.0. The element is copied out
    // at once, so a later call can't change it.
    float m00a = camera.getProjectionMatrix(4.0f / 3.0f, 2.0f, 0.1f, 4000.0f)[0];
    float m11a = camera.getProjectionMatrix(4.0f / 3.0f, 2.0f, 0.1f, 4000.0f)[5];
    EXPECT_FLOAT_EQ(camera.getAspectRatio(), 4.0f / 3.0f);
    float m00b = camera.getProjectionMatrix(16.0f / 9.0f, 2.0f, 0.1f, 4000.0f)[0];
    float m11b = camera.getProjectionMatrix(16.0f / 9.0f, 2.0f, 0.1f, 4000.0f)[5];
    EXPECT_NEAR(m00a, 0.75f / std::tan(0.5f), 1e-4f);
    EXPECT_NEAR(m00a, m00b, 1e-5f);
    EXPECT_NE(m11a, m11b);
    // The horizontal scale is 0.75 / 0.5463 = 1.373 at both aspects. At 16:9 the vertical scale is
    // 1.7778 * 1.373 = 2.441, so a wider picture shows less height, not more width.
    EXPECT_NEAR(m11b, (16.0f / 9.0f) * m00b, 1e-4f);
}

TEST_F(Cameras, FixedCameraRebuildsOnlyWhenDirty)
{
    cFixedCamera camera;
    // The return value tells whether the view was rebuilt, so a second call with nothing changed
    // gives false.
    EXPECT_TRUE(camera.resolve()); // dirty at construction
    EXPECT_FALSE(camera.resolve());

    // x = 0 degrees turns the forward axis straight down.
    Vector3 angles(0.0f, 0.0f, 0.0f);
    camera.setRotationAngles(&angles);
    expectVector(row(camera.getViewMatrix(), 2), Vector3(0, -1, 0), 1e-5f);
    // The matrix read above already showed the new angles, yet the change still counts as one
    // rebuild for resolve.
    EXPECT_TRUE(camera.resolve());
    EXPECT_FALSE(camera.resolve());

    // x = 90 is level: the identity.
    angles = Vector3(90.0f, 0.0f, 0.0f);
    Vector4 position(1, 2, 3, 1);
    camera.setRotationAngles(&angles);
    camera.setPosition(&position);
    expectVector(row(camera.getViewMatrix(), 2), Vector3(0, 0, 1), 1e-5f);
    expectVector(row(camera.getViewMatrix(), 3), Vector3(1, 2, 3), 1e-6f);
    Vector4 out;
    camera.getRotationAngles(&out);
    EXPECT_EQ(out.x, 90.0f);
    EXPECT_EQ(out.w, 0.0f);
}

TEST_F(Cameras, FixedCameraKeysNudgeAnglesWithoutMoving)
{
    cFixedCamera camera;
    // Clears the dirty state left by construction; otherwise the last resolve below would return
    // true whatever the keys did.
    camera.resolve();
    auto* input = camera.getInputComponent();
    ASSERT_NE(input, nullptr);
    ASSERT_EQ(input->getNKeymap(), 18);
    EXPECT_EQ(input->getKeymapCode(6), 17); // W with Ctrl
    EXPECT_EQ(input->getControlState(6), 1);
    EXPECT_EQ(input->getControlState(12), 4);

    // A copy, because getViewMatrix returns a pointer to the camera's matrix and comparing that
    // with itself would prove nothing.
    float before[16];
    std::memcpy(before, camera.getViewMatrix(), sizeof(before));
    // The held event subtracts 0.01 from angleX. The release that follows must not subtract it
    // again.
    input->handleKeyevent(6, 2); // held
    input->handleKeyevent(6, 4); // released: ignored
    EXPECT_FLOAT_EQ(camera.angleX, -0.0100000007f);
    input->handleKeyevent(5, 1); // E
    input->handleKeyevent(16, 1); // Q with Shift
    EXPECT_NEAR(camera.adjustment, 1.09f, 1e-6f);
    EXPECT_EQ(std::memcmp(before, camera.getViewMatrix(), sizeof(before)), 0);
    // The nudges change the fields but don't mark the camera dirty, so the view is not rebuilt
    // from them.
    EXPECT_FALSE(camera.resolve());

    LogScope log;
    // One past the last of the 18 entries: the bounds check logs its condition and the call still
    // returns 0.
    EXPECT_EQ(input->getKeymapCode(18), 0);
    EXPECT_TRUE(log->contains("index < nKeymap"));
    input->handleMouseevent(0, 1.0f);
    EXPECT_TRUE(log->contains("ASSERT FAILED"));
}

TEST_F(Cameras, TvCameraTracksTargetAndTogglesFreeMode)
{
    cObject target; // outlives the camera, which unregisters from its transform
    cCameraTV camera;
    place(target, Vector3(0, 0, 10));
    camera.setTarget(&target);
    EXPECT_TRUE(camera.resolve());
    expectVector(row(camera.getViewMatrix(), 2), Vector3(0, 0, 1));
    expectVector(row(camera.getViewMatrix(), 0), Vector3(1, 0, 0));

    // The target moves sideways: the camera turns to it from where it stands.
    place(target, Vector3(10, 0, 0));
    // Only the orientation follows. The camera stays at the origin and its forward axis swings
    // from +z to +x.
    camera.resolve();
    expectVector(row(camera.getViewMatrix(), 2), Vector3(1, 0, 0));
    expectVector(row(camera.getViewMatrix(), 3), Vector3(0, 0, 0), 1e-6f);

    auto* input = camera.getInputComponent();
    input->handleKeyevent(25, 2); // Space with Shift held: toggles only when pressed
    EXPECT_EQ(camera.freeMode, 0);
    input->handleKeyevent(25, 1);
    EXPECT_EQ(camera.freeMode, 1);

    // Free mode, yaw 0: Ctrl+W moves 0.4 * 10 along the forward axis.
    input->handleKeyevent(8, 2);
    // The key only stored the movement; this pass applies it, taking the camera from the origin to
    // z = 4.
    camera.resolve();
    expectVector(row(camera.getViewMatrix(), 3), Vector3(0, 0, 4), 1e-5f);
    expectVector(row(camera.getViewMatrix(), 2), Vector3(0, 0, 1), 1e-5f);
    camera.resolve(); // pending movement was cleared
    expectVector(row(camera.getViewMatrix(), 3), Vector3(0, 0, 4), 1e-5f);

    // Mouse x turns yaw by 0.001 per pixel.
    input->handleMouseevent(6, 100.0f);
    EXPECT_NEAR(camera.yaw, 0.1f, 1e-6f);
}

TEST_F(Cameras, TvCameraWithoutTargetLooksAtOrigin)
{
    cCameraTV camera;
    Vector4 position(0, 0, -5, 1);
    camera.setPosition(&position);
    camera.resolve();
    // From z = -5 the origin lies along +z, which is the direction expected here.
    expectVector(row(camera.getViewMatrix(), 2), Vector3(0, 0, 1));
    expectVector(row(camera.getViewMatrix(), 3), Vector3(0, 0, -5), 1e-6f);
}

TEST_F(Cameras, TvCameraUnregistersFromTargetWhenDestroyed)
{
    cObject target;
    auto* transform = static_cast<cTransform*>(target.getTransform());
    // The transform may already have update pointers of its own, so the checks compare with this
    // count rather than with zero.
    uint32_t before = transform->getUpdatePointerCount();
    {
        cCameraTV camera;
        camera.setTarget(&target);
        camera.setTarget(&target); // a second call moves the registration, it does not add one
        EXPECT_EQ(transform->getUpdatePointerCount(), before + 1);
    }
    // The inner scope has ended, so the camera's destructor must have removed its registration.
    EXPECT_EQ(transform->getUpdatePointerCount(), before);
    place(target, Vector3(1, 2, 3)); // would write into the freed camera otherwise
}

TEST_F(Cameras, FollowCameraTrailsSixBehindTwoAbove)
{
    cObject target;
    cFollowCamera camera;
    place(target, Vector3(0, 0, 0));
    camera.setObject(&target);
    // Gives the direction to trail in: from the target at the origin towards +z. Six units that
    // way and two up is (0, 2, 6), and the 10 itself does not set the distance.
    camera.setStoredPosition(Vector4(0, 0, 10, 0));
    EXPECT_TRUE(camera.resolve());
    expectVector(row(camera.getViewMatrix(), 3), Vector3(0, 2, 6));
    expectVector(row(camera.getViewMatrix(), 2), Vector3(0, 0, -1));
    expectVector(row(camera.getViewMatrix(), 1), Vector3(0, 1, 0), 1e-6f);

    // Fixed steps: the target drives along -z; the leash keeps 6 units horizontally.
    for (int step = 1; step <= 3; ++step) {
        // After three steps the target is at (0, 1, -6). Six units behind is z = 0 and two above
        // is y = 3.
        place(target, Vector3(0, 1, -2.0f * step));
        camera.resolve();
    }
    expectVector(row(camera.getViewMatrix(), 3), Vector3(0, 3, -6 + 6), 1e-2f);

    // A target standing on the stored position leaves the camera where it is.
    cFollowCamera still;
    still.setObject(&target);
    // The same point as the target, so there is no direction to trail in. The pass still returns
    // true but must leave the matrix untouched.
    still.setStoredPosition(Vector4(0, 1, -6, 0));
    float before[16];
    std::memcpy(before, still.getViewMatrix(), sizeof(before));
    EXPECT_TRUE(still.resolve());
    EXPECT_EQ(std::memcmp(before, still.getViewMatrix(), sizeof(before)), 0);
}

TEST_F(Cameras, FollowCameraStoresFewSettings)
{
    cFollowCamera camera;
    camera.setLag(7.0f, 1.0f);
    camera.setTurn(4.0f);
    Vector4 displacement(0, 0, -2, 0);
    camera.setDisplacement(&displacement);
    EXPECT_EQ(camera.getLag(), 7.0f);
    EXPECT_EQ(camera.getTurn(), 4.0f);
    // The displacement is kept as a unit direction: (0, 0, -2) reads back as -1 in z, within the
    // error of the approximate square root.
    EXPECT_NEAR(camera.getDisplacementDirection().z, -1.0f, APPROX);

    LogScope log;
    camera.setCurvePoint(0, 1, 2, 3, 4, 5, 6);
    EXPECT_TRUE(log->contains("ASSERT FAILED"));
    log->clear();
    cDependencyGraph graph;
    // No object was set, so the insert logs the failed condition and adds no link to the graph.
    camera.insert(&graph, 1);
    EXPECT_TRUE(log->contains("object != NULL"));
    EXPECT_EQ(graph.getPendingLinkCount(), 0u);
}

TEST_F(Cameras, ThirdPersonAndWheelCamerasFollowTheirTarget)
{
    cObject target;
    place(target, Vector3(1, 2, 3));

    c3rdCamera third;
    third.setObject(&target);
    third.resolve();
    // Four units behind the target along z: 3 - 4 = -1.
    expectVector(row(third.getViewMatrix(), 3), Vector3(1, 2, -1), 1e-5f);
    // A quarter turn swings the same four units onto the x axis: 1 - 4 = -3, with z back at the
    // target's 3.
    third.addYaw(PI / 2);
    third.resolve();
    expectVector(row(third.getViewMatrix(), 3), Vector3(-3, 2, 3), 1e-5f);

    // Target turned a quarter about y: its x axis is world -z, its z axis world x.
    place(target, Vector3(1, 2, 3), Matrix3::rotationY(PI / 2));
    cWheelCamera wheel;
    EXPECT_TRUE(wheel.isValid());
    wheel.setTarget(&target);
    wheel.resolve();
    // One unit along the target's own x axis, which is world -z here: 3 - 1 = 2. An offset applied
    // in world axes would give (2, 2, 3).
    expectVector(row(wheel.getViewMatrix(), 3), Vector3(1, 2, 2), 1e-5f);
    expectVector(row(wheel.getViewMatrix(), 2), Vector3(1, 0, 0));
}
