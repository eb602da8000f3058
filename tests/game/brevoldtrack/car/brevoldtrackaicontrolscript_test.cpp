#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "game/brevoldtrack/car/brevoldtrackaicontrolscript.h"
#include "game/brevoldtrack/records/brevoldtrackcarcontrolscriptdata.h"
#include "support/recordingdebugrender.h"

namespace {

using tAi = cBrevoldTrackAiControlScriptNativeStruct::tStruct;

// A car at the origin facing +x, its lateral axis +z.
tAi facingX(float speed)
{
    tAi ai{};
    ai.carSpeed = speed;
    ai.carRotation[0] = 1.0f;
    ai.carRotation[4] = 1.0f;
    ai.carRotation[8] = 1.0f;
    ai.maxSpeed = 180.0f;
    ai.brakeDistance = 300.0f;
    ai.acceleration = 1.0f;
    ai.steerDistance = 20.0f;
    ai.drivemodifier = 1.0f;
    return ai;
}

} // namespace

TEST(BrevoldTrackAiControlScript, DriveRulesFromTheFreeRoadAhead)
{
    const float dt = 0.01f;
    // Walls 5 away on both rays: no brake, and the steering before smoothing is
    // 1 - (0.75 - V)^2 with V = 0 here; the output fades with the free distance.
    {
        cBrevoldTrackAiControlScript script;
        tAi ai = facingX(20.0f);
        script.drive(&ai, {5.0f, 5.0f, false}, dt);
        EXPECT_FLOAT_EQ(ai.aiBrakePedal, 0.0f);
        const float raw = 1.0f - 0.75f * 0.75f;
        EXPECT_FLOAT_EQ(ai.steeringWheel, raw * 0.5f);
        EXPECT_FLOAT_EQ(ai.aiSteeringWheel, (1.0f - 5.0f / 20.0f) * raw * 0.5f);
        EXPECT_GT(ai.aiSteeringWheel, 0.0f);
    }
    // More room on the first side turns the other way.
    {
        cBrevoldTrackAiControlScript script;
        tAi ai = facingX(20.0f);
        script.drive(&ai, {6.0f, 5.0f, false}, dt);
        EXPECT_LT(ai.aiSteeringWheel, 0.0f);
    }
    // A car below 10 always gets full gas and no brake.
    {
        cBrevoldTrackAiControlScript script;
        tAi ai = facingX(9.9f);
        script.drive(&ai, {1.0f, 1.0f, false}, dt);
        EXPECT_FLOAT_EQ(ai.aiGasPedal, 1.0f);
        EXPECT_FLOAT_EQ(ai.aiBrakePedal, 0.0f);
    }
    // At or beyond the steering distance the output is 0, though the smoothing state moves.
    {
        cBrevoldTrackAiControlScript script;
        tAi ai = facingX(20.0f);
        script.drive(&ai, {30.0f, 25.0f, false}, dt);
        EXPECT_FLOAT_EQ(ai.aiSteeringWheel, 0.0f);
        EXPECT_NE(ai.steeringWheel, 0.0f);
    }
    // A wall close ahead at speed brakes, in proportion to the distance left.
    {
        cBrevoldTrackAiControlScript script;
        tAi ai = facingX(40.0f);
        script.drive(&ai, {50.0f, 50.0f, false}, dt); // the road was open
        script.drive(&ai, {30.0f, 30.0f, false}, dt); // and closes
        const float f = 40.0f * 3.6f / 360.0f;
        EXPECT_NEAR(ai.aiBrakePedal, 1.0f - 30.0f / (300.0f * f), 1e-5f);
        // The brake is taken off the gas.
        EXPECT_NEAR(ai.aiGasPedal, 1.0f - ai.aiBrakePedal, 1e-5f);
    }
}

TEST(BrevoldTrackAiControlScript, NitroOnlyForTheDriversThatLikeIt)
{
    for (int32_t style : {0, 1}) {
        cBrevoldTrackAiControlScript script;
        tAi ai = facingX(20.0f);
        ai.drivingStyle = style;
        ai.canUseNitro = 1;
        script.drive(&ai, {50.0f, 50.0f, false}, 0.01f);
        if (style == 1) {
            EXPECT_GE(ai.nitroUseTime, 2.9f);
            EXPECT_LE(ai.nitroUseTime, 5.0f);
            EXPECT_FLOAT_EQ(ai.aiNitroKey, 1.0f);
        } else {
            EXPECT_FLOAT_EQ(ai.nitroUseTime, 0.0f);
            EXPECT_FLOAT_EQ(ai.aiNitroKey, 0.0f);
        }
    }
}

// With the debug-render service each step draws the pedal, drift and
// steering bars at the car; the trail starts again before it grows without
// end, and the script's renders go with it.
TEST(BrevoldTrackAiControlScript, DebugBarsTrailTheCarUpToALimit)
{
    struct tContext {
        tContext() { createKernelContext(); }
        ~tContext() { destroyKernelContext(); }
    } context;
    cRecordingRenderManager manager;
    auto script = std::make_unique<cBrevoldTrackAiControlScript>();
    cRecordingRender* log = manager.named("AiLogIntermediateRender");
    ASSERT_NE(log, nullptr);
    ASSERT_EQ(log->lists.size(), 4u);
    ASSERT_NE(manager.named("AiIntermediateRender"), nullptr);
    tAi ai = facingX(20.0f);
    ai.carPosition[1] = 3.0f;
    script->drive(&ai, {50.0f, 50.0f, false}, 0.01f);
    // The gas bar stands on the car, two metres at full gas.
    const auto& gas = log->lists[0]->lines;
    ASSERT_EQ(gas.size(), 1u);
    EXPECT_FLOAT_EQ(gas[0].from.y, 3.0f);
    EXPECT_FLOAT_EQ(gas[0].to.y - gas[0].from.y, 2.0f * ai.aiGasPedal);
    for (uint32_t i = 1; i < cBrevoldTrackAiControlScript::MAX_TRAIL_BARS + 5; ++i)
        script->drive(&ai, {50.0f, 50.0f, false}, 0.01f);
    for (const auto& list : log->lists) EXPECT_LE(list->lines.size(), cBrevoldTrackAiControlScript::MAX_TRAIL_BARS);
    EXPECT_EQ(gas.size(), 5u);
    script.reset();
    EXPECT_EQ(manager.nReleased, 2);
}
