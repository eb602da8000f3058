/*
 * Checks tower rules through free functions that take difficulty, random number, position or
 * capture area as arguments. The speed, interval and frame tests therefore run without a kernel
 * context. The capture test creates one and takes an area through outline, capture and restore
 * inside it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "game/common/tarmolcapturearea.h"
#include "game/tarmol2/tarmol2towerscript.h"
#include "implementation/kernel/kernelcontext.h"

namespace {

TEST(Tarmol2Tower, CannonballSpeedAndShortestIntervalFollowTheDifficulty)
{
    EXPECT_FLOAT_EQ(200.0f * tarmol2TowerSpeedFactor(0), 100.0f);
    EXPECT_FLOAT_EQ(200.0f * tarmol2TowerSpeedFactor(3), 200.0f);
    EXPECT_FLOAT_EQ(tarmol2TowerShortestInterval(1), 0.4f);
    EXPECT_FLOAT_EQ(tarmol2TowerShortestInterval(9), 0.0f); // out of range counts as Impossible
}

TEST(Tarmol2Tower, ShotIntervalsStayBetweenTheShortestAndFivePointNine)
{
    for (uint32_t difficulty = 0; difficulty < 4; ++difficulty) {
        float lowest = 100.0f, highest = -1.0f;
        // Walking through every r from 0 to 32767 makes both bounds exact instead of dependent on
        // a lucky draw.
        for (int32_t r = 0; r <= 32767; ++r) {
            const float interval = tarmol2TowerShootingInterval(difficulty, r);
            lowest = std::min(lowest, interval);
            highest = std::max(highest, interval);
        }
        EXPECT_NEAR(lowest, tarmol2TowerShortestInterval(difficulty), 1e-5f) << difficulty;
        EXPECT_NEAR(highest, 5.9f, 1e-5f) << difficulty;
    }
}

TEST(Tarmol2Tower, FramePicksTheDrawingByField)
{
    EXPECT_EQ(tarmol2TowerFrame(10, 10), 6);
    EXPECT_EQ(tarmol2TowerFrame(640, 400), 4);
    EXPECT_EQ(tarmol2TowerFrame(1270, 790), 2);
}

TEST(Tarmol2Tower, ACaptureOutlineWithinTheRadiusTakesTheTower)
{
    createKernelContext();
    {
        // The inner block destroys the area before the kernel context goes.
        cTarmolCaptureArea area;
        // The fifth point repeats the first to close the outline.
        const Vector4 square[5] = {{100, 100, 60, 0}, {300, 100, 60, 0}, {300, 300, 60, 0},
                                   {100, 300, 60, 0}, {100, 100, 60, 0}};
        area.setLevelEdgePoints(square, 5);
        area.captureSelf();
        EXPECT_TRUE(tarmol2TowerCaptured(&area, 200, 200, 19));  // inside
        // The right side lies at x = 300, so 318 and 320 fall one unit either side of the radius
        // 19.
        EXPECT_TRUE(tarmol2TowerCaptured(&area, 318, 200, 19));  // outside, 18 units off
        EXPECT_FALSE(tarmol2TowerCaptured(&area, 320, 200, 19)); // 20 units off
        area.restore();
        EXPECT_FALSE(tarmol2TowerCaptured(&area, 200, 200, 19));
    }
    destroyKernelContext();
}

} // namespace
