/*
 * Drives the fake post effect script through its own record and reads the result from the scene
 * objects it scales or dims. The fixture fills the record; each test then writes race state into
 * it (nitro, cut scene, pause, camera speed) and steps with 0.1 s on the clock. The border's scale
 * is read back from its local matrix, the streaks' strength from their intensity.
 */
#include <gtest/gtest.h>

#include "base/scene/transform.h"
#include "game/brevoldtrack/car/effects/brevoldtrackfakeposteffect.h"
#include "game/brevoldtrack/effectfixture.h"

using namespace effecttest;

namespace {

class BrevoldTrackFakePostEffect : public EffectFixture {
protected:
    BrevoldTrackFakePostEffect()
    {
        environment = script().createEnvironment();
        s = cBrevoldTrackFakePostEffectNativeStruct::of(environment);
        script().init(environment);
        s->borderObject = &border;
        s->airLineObject = streaks = lightObject();
        s->borderMinScaleX = s->borderMinScaleY = 0.0f;
        // The limits differ by axis, so a test can tell that each axis stops at its own.
        s->borderMaxScaleX = 0.1f, s->borderMaxScaleY = 0.2f;
        s->borderScaleChangeTime = 0.5f;
        s->borderCutSceneScaleX = s->borderCutSceneScaleY = 0.3f;
        s->borderPauseScaleX = s->borderPauseScaleY = 0.25f;
        s->airLineMinSpeed = 50.0f, s->airLineMaxSpeed = 150.0f;
        timer.step = 0.1f;
    }
    ~BrevoldTrackFakePostEffect() override
    {
        // Runs before the base destructor, which takes down the kernel context the environment was
        // made in.
        script().exit(environment);
        script().destroyEnvironment(environment);
    }
    cBrevoldTrackFakePostEffect& script() { return *static_cast<cBrevoldTrackFakePostEffect*>(resource.getScript()); }
    void step() { script().step(environment); }
    float borderX() { return static_cast<cTransform*>(border.getTransform())->getLocalMatrix().col[0].x; }
    float borderY() { return static_cast<cTransform*>(border.getTransform())->getLocalMatrix().col[1].y; }
    float strength() { return *brevoldTrackObjectIntensity(streaks); }

    cBrevoldTrackFakePostEffectResource resource;
    IScriptEnvironment* environment = nullptr;
    tBrevoldTrackFakePostEffectRecord* s = nullptr;
    cObject border;
    cObject* streaks = nullptr;
};

TEST_F(BrevoldTrackFakePostEffect, TheBorderClosesDuringNitroAndHoldsForCutScenesAndPauses)
{
    s->nitroLevel = 1.0f;
    step();
    EXPECT_NEAR(borderX(), 0.95f, 1e-5f); // closing 0.05
    step();
    step();
    // Three steps of 0.05 make 0.15: y has come that far, under its limit of 0.2, while x was cut
    // at 0.1.
    EXPECT_NEAR(borderX(), 0.9f, 1e-5f); // x stops at its 0.1
    EXPECT_NEAR(borderY(), 0.85f, 1e-5f);
    s->cutSceneRunning = 1;
    step();
    EXPECT_NEAR(borderX(), 0.7f, 1e-5f);
    s->cutSceneRunning = 0;
    s->paused = 1;
    step();
    EXPECT_NEAR(borderX(), 0.75f, 1e-5f);
    s->paused = 0;
    step();
    // The held scales did not replace the running one: y goes on from 0.15 to 0.2.
    EXPECT_NEAR(borderY(), 0.8f, 1e-5f); // it resumes where it was
    s->nitroLevel = 0.0f;
    for (int i = 0; i < 10; ++i) step();
    EXPECT_NEAR(borderX(), 1.0f, 1e-5f); // open, and it stays so
    EXPECT_EQ(s->borderScaleX, 0.0f);
}

TEST_F(BrevoldTrackFakePostEffect, StreakStrengthFollowsTheCameraSpeedBetweenItsLimits)
{
    struct tCase {
        float speed;
        float strength;
    };
    // Strength is the speed's place between 50 and 150, clamped to 0 and 1: (100 - 50) / (150 -
    // 50) = 0.5.
    for (const tCase& c : {tCase{0.0f, 0.0f}, tCase{40.0f, 0.0f}, tCase{100.0f, 0.5f}, tCase{400.0f, 1.0f}}) {
        s->cameraSpeed = c.speed;
        step();
        EXPECT_NEAR(strength(), c.strength, 1e-6f) << c.speed;
    }
    s->airLineMaxSpeed = s->airLineMinSpeed; // no range: off, not a division by zero
    s->cameraSpeed = 400.0f;
    step();
    EXPECT_EQ(strength(), 0.0f);
}

} // namespace
