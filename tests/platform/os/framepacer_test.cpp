#include <gtest/gtest.h>

#include "platform/os/framepacer.h"

TEST(FramePacer, FramesLandOnTheRefreshGrid)
{
    constexpr uint64_t PERIOD = 16667;
    struct tStep {
        uint64_t now;  // when the frame is ready
        uint64_t wait; // until it may be shown
    } steps[] = {
        {1000000, 0},                  // the first frame starts the grid
        {1005000, PERIOD - 5000},      // an early frame waits for the next refresh
        {1000000 + 2 * PERIOD, 0},     // one drawn right on time does not wait
        {1000000 + 3 * PERIOD + 100, 0}, // a little late: shown at once, the grid holds
        {1000000 + 3 * PERIOD + 200, PERIOD - 200},
        {1000000 + 10 * PERIOD, 0},    // a stall of several refreshes starts a new grid
        {1000000 + 10 * PERIOD + 1, PERIOD - 1},
    };
    platform::cFramePacer pacer;
    for (const tStep& step : steps) EXPECT_EQ(pacer.nextWait(step.now, PERIOD), step.wait) << step.now;
}

TEST(FramePacer, EveryPresentCounts)
{
    const uint64_t before = platform::presentedFrames();
    platform::countPresentedFrame();
    platform::countPresentedFrame();
    EXPECT_EQ(platform::presentedFrames(), before + 2);
}
