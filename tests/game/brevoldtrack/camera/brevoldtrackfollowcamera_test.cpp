#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/brevoldtrack/camera/brevoldtrackfollowcamera.h"
#include "implementation/kernel/helpers.h"
#include "render/camera/camerafixture.h"
#include "support/logcapture.h"

using namespace cameratest;

namespace {

const Vector4 IDENTITY_ROWS[3] = {Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0)};
constexpr float FOV_65 = 65.0f * 0.017453292f;

// Answers the wall ray (mask 64) at `wallDistance` along the ray and the
// ground ray (mask 4) two units below its origin.
class cWallPhysics : public cFakePhysics {
public:
    float wallDistance = 0.0f;
    std::vector<uint32_t> masks;
    bool raycast(const Vector3& origin, const Vector3& direction, Vector4* hit, IPhysicsComponent**,
                 uint32_t groups) override
    {
        masks.push_back(groups);
        if (wallDistance == 0.0f) return false;
        Vector3 p = groups == 64 ? origin + direction * wallDistance : origin - Vector3(0, 2, 0);
        *hit = Vector4(p, 0.0f);
        return true;
    }
};

class BrevoldTrackFollowCamera : public CameraFixture {
protected:
    void SetUp() override
    {
        CameraFixture::SetUp();
        setKernelService(ClassID::PHYSICS, &walls);
        krvSrand(1);
    }
    void TearDown() override
    {
        setKernelService(ClassID::PHYSICS, nullptr);
        CameraFixture::TearDown();
    }

    // One curve point at speed 0: fov 65, mb 1200, disp 1, yPos 1.
    static void configure(cBrevoldTrackFollowCamera& camera, const Vector4& displacement)
    {
        camera.setCurvePoint(0, 0.0f, 65.0f, 1200.0f, 1.0f, 1.0f, 1.0f);
        camera.setDisplacement(&displacement);
    }
    static void step(cBrevoldTrackFollowCamera& camera, const Vector3& car, float nitro = 0.0f,
                     uint8_t lookBehind = 0, uint8_t reverseGear = 0)
    {
        camera.update(Vector4(car, 1.0f), IDENTITY_ROWS, nitro, lookBehind, reverseGear);
    }

    cWallPhysics walls;
};

} // namespace

TEST_F(BrevoldTrackFollowCamera, SpeedCurveSampling)
{
    cBrevoldTrackFollowCamera camera;
    cBrevoldTrackFollowCamera::tSpeedSample s = camera.sampleSpeedCurve(50.0f);
    EXPECT_FLOAT_EQ(s.fov, 0.0f); // no points: every output 0
    EXPECT_FLOAT_EQ(s.disp, 0.0f);

    camera.setCurvePoint(0, 0.0f, 60.0f, 1000.0f, 1.0f, 1.0f, 2.0f);
    camera.setCurvePoint(1, 100.0f, 80.0f, 2000.0f, 0.0f, 3.0f, 4.0f);
    struct {
        float speed;
        float fovDegrees, mb, disp, yPos, idle;
    } cases[] = {
        {-5.0f, 60, 1000, 1, 1, 0},        // before the first point: its values, no idle movement
        {50.0f, 70, 1500, 0.50005f, 2, 3}, // interpolated (a disp of 0 is stored as 0.0001)
        {150.0f, 80, 2000, 0.0001f, 3, 0}, // beyond the last point: its values, no idle movement
    };
    for (const auto& c : cases) {
        s = camera.sampleSpeedCurve(c.speed);
        EXPECT_NEAR(s.fov, c.fovDegrees * 0.017453292f, 1e-5f) << c.speed;
        EXPECT_NEAR(s.mb, c.mb, 1e-3f) << c.speed;
        EXPECT_NEAR(s.disp, c.disp, 1e-5f) << c.speed;
        EXPECT_NEAR(s.yPos, c.yPos, 1e-5f) << c.speed;
        EXPECT_NEAR(s.idleMovement, c.idle, 1e-5f) << c.speed;
    }

    LogScope log;
    camera.setCurvePoint(255, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f); // the 8-bit count cannot hold it
    EXPECT_EQ(camera.getNCurvePoint(), 2);
    EXPECT_TRUE(log->contains("index < 255"));
}

TEST_F(BrevoldTrackFollowCamera, FirstUpdateWithEmptyHistory)
{
    cBrevoldTrackFollowCamera camera;
    configure(camera, Vector4(0, 0, -5, 0));
    step(camera, Vector3(0, 0, 0));
    // Pivot (0, -0.7, 0); D from the unlowered car = (0, 0.7, 0), T = (0, 3.5, 0);
    // offset (0, 3.5, -5) halved by lag 1; camera at pivot + offset x 0.9.
    expectVector(row(camera.getViewMatrix(), 3), Vector3(0, 0.875f, -2.25f), 1e-4f);
    Vector3 d = Vector3(0, -1.575f, 2.25f) * (1.0f / length(Vector3(0, -1.575f, 2.25f)));
    expectVector(row(camera.getViewMatrix(), 2), d);
    expectVector(row(camera.getViewMatrix(), 0), Vector3(1, 0, 0));

    tBrevoldTrackFollowCameraRecord record = camera.getRecord();
    EXPECT_NEAR(record.fov, FOV_65, 1e-5f);
    EXPECT_FLOAT_EQ(record.motionBlurFactor, 1200.0f);
    EXPECT_FLOAT_EQ(camera.getReverseBlend(), 1.0f);
    ASSERT_GE(walls.masks.size(), 1u); // the wall ray went out and found nothing
    EXPECT_EQ(walls.masks[0], 64u);

    // The record's field of view drives the projection.
    const float* p = camera.getProjectionMatrix(2.0f, 0.3f, 1.0f, 101.0f);
    EXPECT_NEAR(p[5], 1.0f / std::tan(FOV_65 / 2.0f), 1e-4f);
    EXPECT_NEAR(camera.getFov(), FOV_65, 1e-5f);
    EXPECT_FLOAT_EQ(camera.getAspectRatio(), 2.0f);
    EXPECT_EQ(camera.getProjectionMatrix(UNSET_FLOAT, UNSET_FLOAT, UNSET_FLOAT, UNSET_FLOAT), p);
}

TEST_F(BrevoldTrackFollowCamera, WallPullsTheCameraIn)
{
    cBrevoldTrackFollowCamera camera;
    configure(camera, Vector4(0, 0, -10, 0));
    walls.wallDistance = 3.0f; // inside the offset (0, 1.75, -5) and beyond 2
    step(camera, Vector3(0, 0, 0));
    ASSERT_EQ(walls.masks.size(), 2u);
    EXPECT_EQ(walls.masks[1], 4u);
    // O = 3 x unit(0, 1.75, -5); its height is half the 2 units the ground ray found.
    float len = length(Vector3(0, 1.75f, -5));
    expectVector(row(camera.getViewMatrix(), 3), Vector3(0, -0.7f + 0.9f, -5 * 3 / len * 0.9f), 1e-3f);

    cBrevoldTrackFollowCamera near;
    configure(near, Vector4(0, 0, -10, 0));
    walls.masks.clear();
    walls.wallDistance = 1.5f; // a wall within 2 of the pivot leaves the offset alone
    step(near, Vector3(0, 0, 0));
    EXPECT_EQ(walls.masks.size(), 1u);
    expectVector(row(near.getViewMatrix(), 3), Vector3(0, -0.7f + 1.75f * 0.9f, -4.5f), 1e-3f);
}

TEST_F(BrevoldTrackFollowCamera, ReverseViewSwingsWhileDrivingBackwards)
{
    cBrevoldTrackFollowCamera camera;
    configure(camera, Vector4(0, 0, -5, 0));
    step(camera, Vector3(0, 0, 0));
    step(camera, Vector3(0, 0, 0));
    EXPECT_FLOAT_EQ(camera.getReverseBlend(), 1.0f); // standing still keeps the forward view
    float x = 0.0f;
    for (int i = 0; i < 10; ++i) step(camera, Vector3(x -= 0.1f, 0, 0));
    EXPECT_NEAR(camera.getReverseBlend(), 0.8f, 1e-4f); // -0.02 per update
    for (int i = 0; i < 200; ++i) step(camera, Vector3(x -= 0.1f, 0, 0));
    EXPECT_FLOAT_EQ(camera.getReverseBlend(), -1.0f); // held at -reverseToForwardLag
    for (int i = 0; i < 3; ++i) step(camera, Vector3(x += 0.1f, 0, 0));
    EXPECT_NEAR(camera.getReverseBlend(), -0.97f, 1e-4f); // back at 0.01 per update
}

TEST_F(BrevoldTrackFollowCamera, LookBehindAndPassiveCameras)
{
    cBrevoldTrackFollowCamera camera;
    configure(camera, Vector4(0, 0, -5, 0));
    Vector4 offset(-3, 2, 1, 0);
    camera.setReverseDisplacement(&offset);
    camera.setShakeFactor(50.0f, 50.0f);
    step(camera, Vector3(0, 0, 0), 1.0f, 1);
    step(camera, Vector3(0.5f, 0, 0), 1.0f, 1); // at speed, with nitro shake
    // Looking back along -x from the car, standing at the offset; shake does not move the view.
    expectVector(row(camera.getViewMatrix(), 2), Vector3(-1, 0, 0));
    expectVector(row(camera.getViewMatrix(), 3), Vector3(0.5f - 3, 2, 1), 1e-5f);
    EXPECT_FLOAT_EQ(camera.getRecord().motionBlurFactor, 0.0f);

    cBrevoldTrackFollowCamera ai;
    configure(ai, Vector4(0, 0, -5, 0));
    ai.setPassive(true);
    step(ai, Vector3(0, 0, 0));
    EXPECT_FLOAT_EQ(ai.getRecord().motionBlurFactor, 0.0f);
    EXPECT_NEAR(ai.getRecord().fov, FOV_65, 1e-5f);
}

TEST_F(BrevoldTrackFollowCamera, CollisionAndFrontalShake)
{
    cBrevoldTrackFollowCamera camera;
    configure(camera, Vector4(0, 0, -5, 0));
    camera.setCollisionShake(0.5f, 2.0f, 2.0f, 200.0f, 200.0f);
    float x = 0.0f;
    for (int i = 0; i < 5; ++i) step(camera, Vector3(x += 0.1f, 0, 0)); // 36 km/h
    camera.startCollisionShake();
    EXPECT_FALSE(camera.isFrontalShakeRunning());
    step(camera, Vector3(x, 0, 0)); // the speed drops by 36 km/h during the shake
    EXPECT_TRUE(camera.isFrontalShakeRunning());
    camera.startCollisionShake(); // a wall hit does not cut a frontal shake short
    EXPECT_TRUE(camera.isFrontalShakeRunning());
    int updates = 1;
    while (camera.isFrontalShakeRunning() && updates < 1000) {
        step(camera, Vector3(x, 0, 0));
        ++updates;
    }
    EXPECT_NEAR(updates, 100, 1); // twice the fade time at 0.01 an update

    // A speed drop without a running shake is no frontal collision.
    cBrevoldTrackFollowCamera calm;
    configure(calm, Vector4(0, 0, -5, 0));
    step(calm, Vector3(0, 0, 0));
    step(calm, Vector3(0.1f, 0, 0));
    step(calm, Vector3(0.1f, 0, 0));
    EXPECT_FALSE(calm.isFrontalShakeRunning());
}

TEST_F(BrevoldTrackFollowCamera, ResetSuppressesShake)
{
    // Two cameras on the same drive: one with strong nitro shake, blocked after a
    // reset, and one without shake; they see the same view.
    cBrevoldTrackFollowCamera shaky, still;
    configure(shaky, Vector4(0, 0, -5, 0));
    configure(still, Vector4(0, 0, -5, 0));
    shaky.setShakeFactor(1000.0f, 1000.0f);
    shaky.blockShake();
    float x = 0.0f;
    for (int i = 0; i < 150; ++i) {
        x += 0.2f;
        step(shaky, Vector3(x, 0, 0), 1.0f);
        step(still, Vector3(x, 0, 0), 1.0f);
    }
    expectVector(row(shaky.getViewMatrix(), 2), row(still.getViewMatrix(), 2), 1e-6f);
    for (int i = 0; i < 2; ++i) { // the 1.5 has run out (give or take the float steps)
        x += 0.2f;
        step(shaky, Vector3(x, 0, 0), 1.0f);
        step(still, Vector3(x, 0, 0), 1.0f);
    }
    Vector3 a = row(shaky.getViewMatrix(), 2);
    Vector3 b = row(still.getViewMatrix(), 2);
    EXPECT_GT(std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z), 1e-4f); // shaking again
}

TEST_F(BrevoldTrackFollowCamera, RaceStartBlendEndsIdleMovement)
{
    // Both blended cameras start from another camera's pose; only `idle` wanders.
    cBrevoldTrackFollowCamera blended, idle, plain;
    for (cBrevoldTrackFollowCamera* c : {&blended, &idle, &plain}) {
        configure(*c, Vector4(0, 0, -5, 0));
        c->setCurvePoint(1, 100.0f, 65.0f, 1200.0f, 1.0f, 1.0f, 1.0f); // idle movement between the points
        step(*c, Vector3(0, 0, 0));
    }
    idle.setIdleMovement(0.5f, 0.5f, 10.0f);
    Vector3 own = row(blended.getViewMatrix(), 3);
    const float other[16] = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 20, 5, 20, 1};
    blended.setTransform(other);
    idle.setTransform(other);
    expectVector(row(blended.getViewMatrix(), 3), Vector3(20, 5, 20), 1e-6f); // at once
    expectVector(row(blended.getViewMatrix(), 0), Vector3(0, 0, 1), 1e-6f);

    float x = 0.1f;
    for (cBrevoldTrackFollowCamera* c : {&blended, &idle, &plain}) step(*c, Vector3(x, 0, 0));
    // b = 1 - 0.99^4 of the way back to the pose before, moved with the car.
    float b = 1.0f - std::pow(0.99f, 4.0f);
    Vector3 expected = Vector3(20, 5, 20) + (own - Vector3(20, 5, 20)) * b + Vector3(x, 0, 0);
    expectVector(row(blended.getViewMatrix(), 3), expected, 1e-3f);
    Vector3 wander = row(idle.getViewMatrix(), 3) - expected;
    EXPECT_GT(length(wander), 1e-3f); // idle movement runs during the blend

    // After the blend no idle movement is left: every camera sees what a plain one sees.
    for (int i = 0; i < 105; ++i) {
        x += 0.1f;
        for (cBrevoldTrackFollowCamera* c : {&blended, &idle, &plain}) step(*c, Vector3(x, 0, 0));
    }
    for (cBrevoldTrackFollowCamera* c : {&blended, &idle}) {
        expectVector(row(c->getViewMatrix(), 3), row(plain.getViewMatrix(), 3), 1e-4f);
        expectVector(row(c->getViewMatrix(), 2), row(plain.getViewMatrix(), 2), 1e-4f);
    }
}

TEST_F(BrevoldTrackFollowCamera, ObjectChecks)
{
    LogScope log;
    cDependencyGraph graph;
    cBrevoldTrackFollowCamera camera;
    camera.insert(&graph, 1);
    EXPECT_TRUE(log->contains("object != NULL"));
    camera.setObject(nullptr);
    EXPECT_TRUE(log->contains("i_object != NULL"));

    cObject car;
    float carMatrix[16] = {};
    car.getTransform()->registerUpdatePointer(carMatrix, UPDATE_WORLD_MATRIX_FLOATS);
    camera.setObject(&car);
    cObject other;
    camera.setObject(&other); // the first car no longer writes into the camera
    place(car, Vector3(1, 2, 3));
    EXPECT_EQ(camera.getInputComponent(), nullptr);
    EXPECT_TRUE(camera.resolve());
    EXPECT_TRUE(camera.isValid());
    car.getTransform()->unRegisterUpdatePointer(carMatrix);
}
