#include <gtest/gtest.h>

#include <cmath>

#include "game/brevoldtrack/hud/brevoldtrackminimap.h"
#include "render/camera/camerafixture.h"
#include "render/rendercomponent.h"
#include "support/logcapture.h"

using namespace cameratest;

namespace {

class BrevoldTrackMiniMap : public CameraFixture {};

// Quarter turn about y: forward +x becomes -z.
Matrix3 quarterTurn() { return Matrix3(Vector3(0, 0, -1), Vector3(0, 1, 0), Vector3(1, 0, 0)); }

} // namespace

TEST_F(BrevoldTrackMiniMap, CameraHangsAboveTheCarByTheHeightCurve)
{
    cObject car;
    cBrevoldTrackMiniMapCamera camera;
    EXPECT_FALSE(camera.isValid());
    place(car, Vector3(0, 0, 0));
    camera.setObject(&car);

    // No physics step this pass: the camera stays where it is.
    physics.simulatedTime = 0.0f;
    EXPECT_TRUE(camera.resolve());
    EXPECT_TRUE(camera.isValid());
    expectVector(row(camera.getViewMatrix(), 3), Vector3(0, 0, 0), 1e-6f);

    // Empty curve: the displacement (0, 1, 1) unscaled, looking down at the car.
    physics.simulatedTime = 0.01f;
    camera.resolve();
    expectVector(row(camera.getViewMatrix(), 3), Vector3(0, 1, 1), 1e-5f);
    expectVector(row(camera.getViewMatrix(), 2), Vector3(0, -0.7071f, -0.7071f));
    expectVector(row(camera.getViewMatrix(), 0), Vector3(-1, 0, 0));

    camera.setCurvePoint(0, 10.0f, 65.0f, 1200.0f, 2.0f, 1.0f, 1.0f);
    camera.setCurvePoint(1, 50.0f, 65.0f, 1200.0f, 4.0f, 1.0f, 1.0f);
    struct {
        float step; // distance moved in the 0.01 s step
        float factor;
    } cases[] = {
        {0.0f, 2.0f},      // standing still: the first point's factor
        {0.1f, 3.3f},      // 36 km/h: between the points
        {1.0f, 4.0f},      // 360 km/h: beyond the last point
    };
    float x = 0.0f;
    for (const auto& c : cases) {
        x += c.step;
        place(car, Vector3(x, 0, 0), quarterTurn());
        camera.resolve();
        // The displacement turns with the car: its z axis is world +x.
        expectVector(row(camera.getViewMatrix(), 3), Vector3(x + c.factor, c.factor, 0), 1e-4f);
    }

    camera.setFrozen(true);
    place(car, Vector3(50, 0, 0));
    EXPECT_FALSE(camera.resolve());
    EXPECT_TRUE(camera.isValid());
    EXPECT_NEAR(row(camera.getViewMatrix(), 3).x, x + 4.0f, 1e-4f);
}

TEST_F(BrevoldTrackMiniMap, CurvePointsAndProjection)
{
    LogScope log;
    cBrevoldTrackMiniMapCamera camera;
    camera.setCurvePoint(2, 30.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f); // grows with zeroed points
    EXPECT_EQ(camera.getNCurvePoint(), 3);
    EXPECT_FLOAT_EQ(camera.heightFactor(100.0f), 0.0001f); // a disp of 0 is stored as 0.0001
    EXPECT_FLOAT_EQ(camera.heightFactor(-1.0f), 0.0f);
    camera.setCurvePoint(255, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f); // would overflow the 8-bit count
    EXPECT_EQ(camera.getNCurvePoint(), 3);
    EXPECT_TRUE(log->contains("index < 255"));

    const float* p = camera.getProjectionMatrix(2.0f, 1.0f, 1.0f, 101.0f);
    EXPECT_NEAR(p[5], 1.0f / std::tan(0.5f), 1e-5f);
    EXPECT_NEAR(p[0], p[5] / 2.0f, 1e-5f);
    EXPECT_NEAR(p[10], 101.0f / 100.0f, 1e-5f);
    EXPECT_FLOAT_EQ(p[11], 1.0f);
    EXPECT_NEAR(p[14], -101.0f / 100.0f, 1e-5f);
    camera.setFov(2.0f);
    p = camera.getProjectionMatrix(2.0f, 1.0f, 1.0f, 101.0f);
    EXPECT_NEAR(p[5], 1.0f / std::tan(1.0f), 1e-5f);
    EXPECT_EQ(camera.getProjectionMatrix(UNSET_FLOAT, UNSET_FLOAT, UNSET_FLOAT, UNSET_FLOAT), p);
    EXPECT_NEAR(p[5], 1.0f / std::tan(1.0f), 1e-5f);
    EXPECT_FLOAT_EQ(camera.getFov(), 0.0f);
    EXPECT_EQ(camera.getInputComponent(), nullptr);
}

TEST_F(BrevoldTrackMiniMap, CursorsFollowTheirCars)
{
    cObject carA, carB, cursorA, cursorB;
    auto* render = new cRenderComponent();
    cursorA.setComponent(1, render);
    float cursorMatrix[16] = {};
    cursorA.getTransform()->registerUpdatePointer(cursorMatrix, UPDATE_WORLD_MATRIX_FLOATS);

    cBrevoldTrackMiniMap minimap;
    minimap.addCursor(&carA, &cursorA);
    minimap.addCursor(&carB, &cursorB);
    EXPECT_EQ(minimap.getNCursor(), 2);
    place(carA, Vector3(3, 0, 4), quarterTurn());
    minimap.step();
    expectVector(row(cursorMatrix, 3), Vector3(3, 0, 4), 1e-6f);
    expectVector(row(cursorMatrix, 0), Vector3(0, 0, -1), 1e-6f);
    expectVector(row(cursorMatrix, 2), Vector3(1, 0, 0), 1e-6f);

    minimap.setCursorVisible(&carA, false);
    EXPECT_TRUE(render->isHidden());
    minimap.setCursorVisible(&carB, true); // another car's cursor is not touched
    EXPECT_TRUE(render->isHidden());
    minimap.setCursorVisible(&carA, true);
    EXPECT_FALSE(render->isHidden());

    minimap.clear();
    EXPECT_EQ(minimap.getNCursor(), 0);
    place(carA, Vector3(9, 0, 9)); // no longer written into a freed record
    minimap.step();
    expectVector(row(cursorMatrix, 3), Vector3(3, 0, 4), 1e-6f);
    cursorA.getTransform()->unRegisterUpdatePointer(cursorMatrix);
}

TEST_F(BrevoldTrackMiniMap, ACameraMovedToAnotherCarNoLongerFollowsTheFirst)
{
    cObject first, second;
    cBrevoldTrackMiniMapCamera camera;
    camera.setObject(&first);
    camera.setObject(&second);
    physics.simulatedTime = 0.01f;
    place(second, Vector3(10, 0, 0));
    // The first car moving afterwards must not reach the camera.
    place(first, Vector3(50, 0, 0));
    camera.resolve();
    expectVector(row(camera.getViewMatrix(), 3), Vector3(10, 1, 1), 1e-5f);
}
