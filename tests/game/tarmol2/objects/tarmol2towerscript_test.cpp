/*
 * Checks a tower that shoots cannonballs at a capturing player and falls when a capture reaches
 * it. The first tests feed plain numbers or a bare capture area to the free helper functions. The
 * fixture tests then build a tower record and either run whole passes through the script or call
 * its static bullet steps directly. Both routes work on the same record, so a test can set the
 * ball's fields by hand and read the outcome from the tower and the player.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/common/tarmolcapturearea.h"
#include "game/tarmol2/objects/tarmol2objectkit.h"
#include "game/tarmol2/objects/tarmol2towerscript.h"
#include "implementation/kernel/kernelcontext.h"
#include "game/tarmol2/tarmol2defenderfixture.h"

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
        // Trying each value from 0 to 32767 makes sure that both ends of the interval range are
        // really reached, not merely respected.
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
    // The inner block ends the area's life before the kernel context is destroyed.
    createKernelContext();
    {
        cTarmolCaptureArea area;
        const Vector4 square[5] = {{100, 100, 60, 0}, {300, 100, 60, 0}, {300, 300, 60, 0},
                                   {100, 300, 60, 0}, {100, 100, 60, 0}};
        area.setLevelEdgePoints(square, 5);
        area.captureSelf();
        // The middle is 100 units from each side, far more than the radius of 19, so it counts by
        // being enclosed.
        EXPECT_TRUE(tarmol2TowerCaptured(&area, 200, 200, 19));  // inside
        EXPECT_TRUE(tarmol2TowerCaptured(&area, 318, 200, 19));  // outside, 18 units off
        EXPECT_FALSE(tarmol2TowerCaptured(&area, 320, 200, 19)); // 20 units off
        // After the restore even the enclosed middle no longer counts as captured.
        area.restore();
        EXPECT_FALSE(tarmol2TowerCaptured(&area, 200, 200, 19));
    }
    destroyKernelContext();
}

using tTower = cTarmol2TowerScriptNativeStruct;

class Tarmol2TowerScript : public Tarmol2DefenderTest {
protected:
    tTower* makeTower(const char* name, float x, float y)
    {
        tTower* t = make<tTower>(script, cTarmol2TowerScript::RECORD_NAME, name, x, y);
        t->gameScriptEnvironment = rulesEnvironment;
        t->playerScriptEnvironment = playerEnvironment;
        return t;
    }
    // Runs one script step for this tower alone with a fixed frame time, so ten default passes
    // make one second.
    void pass(tTower* t, float dt = 0.1f)
    {
        timer.step = dt;
        script.step(environmentOf(t));
    }
    cTarmol2TowerScript script;
};

TEST_F(Tarmol2TowerScript, ItHoldsFireWhileThePlayerWalksTheEdgeAndFiresNoSoonerThanTheShortestInterval)
{
    tTower* t = makeTower("tower.0", 640, 400);
    EXPECT_FLOAT_EQ(t->initPosition[2], 40.0f);
    EXPECT_FLOAT_EQ(t->bulletSpeed, 100.0f); // Easy without a profile: 200 x 0.5
    EXPECT_FLOAT_EQ(t->radius, 19.0f);
    EXPECT_FALSE(t->isOrcTower);
    player->objectPos[0] = 640.0f;
    player->objectPos[1] = 96.0f;
    // 100 passes are 10 s, longer than the longest interval of 5.9 s, so the timer must have been
    // refilled without a shot.
    for (int i = 0; i < 100; ++i) pass(t);
    EXPECT_EQ(t->bulletActive, 0);
    EXPECT_GE(t->shootingTimer, 0.8f);
    EXPECT_LE(t->shootingTimer, 5.9f);
    // A line starts far from the tower; the shot comes after the timer runs out.
    drawLine({at(100, 96), at(100, 200), at(150, 200)});
    int passes = 0;
    while (!t->bulletActive && passes < 100) {
        pass(t);
        ++passes;
    }
    // The timer held at least 0.8 s when the line began, which takes 8 passes of 0.1 s to run
    // down.
    EXPECT_GE(passes, 8);
    ASSERT_EQ(t->bulletActive, 1);
    // Aimed at the player: down and to the left.
    EXPECT_NEAR(t->bulletRot, tarmol2HeadingOf(150.0f - 640.0f, 200.0f - 400.0f), 1e-4f);
    const float x0 = t->bulletPosX, y0 = t->bulletPosY;
    pass(t);
    // Speed 100 over a pass of 0.1 s gives 10 units.
    EXPECT_NEAR(std::hypot(t->bulletPosX - x0, t->bulletPosY - y0), 10.0f, 0.01f);
}

TEST_F(Tarmol2TowerScript, ACannonballEndsAtTheEdgeAndOneOnTheLineKillsThePlayer)
{
    tTower* t = makeTower("tower.0", 640, 400);
    t->bulletActive = 1;
    t->bulletPosX = 640.0f;
    t->bulletPosY = 101.0f;
    t->bulletRot = 1.5f * 3.14159265f; // down toward the bottom edge
    // 0.02 s at speed 100 moves the ball 2 units, from y 101 to 99, so it ends while still just
    // short of the edge at 96.
    cTarmol2TowerScript::moveBullet(t, 0.02f);
    EXPECT_EQ(t->bulletActive, 0);
    // On the line.
    drawLine({at(100, 96), at(100, 300), at(300, 300)});
    // The edge ended the first ball, so it is made active again, now 3 units above the line's last
    // stretch at y 300.
    t->bulletActive = 1;
    t->bulletPosX = 200.0f;
    t->bulletPosY = 303.0f;
    cTarmol2TowerScript::testHit(t);
    EXPECT_EQ(player->collidedWithEnemy, 1);
    EXPECT_EQ(t->bulletActive, 0);
}

TEST_F(Tarmol2TowerScript, ATowerStandingOnTheLineKillsWithoutACannonball)
{
    tTower* t = makeTower("tower.0", 640, 300);
    drawLine({at(620, 96), at(620, 400), at(700, 400)}); // 20 to its left: clear
    cTarmol2TowerScript::testHit(t);
    EXPECT_EQ(player->collidedWithEnemy, 0);
    drawLine({at(625, 96), at(625, 400), at(700, 400)}); // 15: within its radius
    cTarmol2TowerScript::testHit(t);
    EXPECT_EQ(player->collidedWithEnemy, 1);
    // Without line collision only the bodies count.
    player->collisionWithLineEnabled = false;
    // Cleared by hand, because the hit before left it at 1 and would hide the result of the next
    // call.
    player->collidedWithEnemy = 0;
    cTarmol2TowerScript::testHit(t);
    EXPECT_EQ(player->collidedWithEnemy, 0);
}

TEST_F(Tarmol2TowerScript, AnOutlinePassingWithinItsRadiusTakesItIntoRuins)
{
    tTower* orc = makeTower("border_orc_tower_3", 400, 400);
    EXPECT_TRUE(orc->isOrcTower);
    area.captured = {at(100, 100), at(385, 100), at(385, 300), at(100, 300), at(100, 100)};
    // The result 1 only says that the function name was handled: the tower stays active here, and
    // an unknown name gives 0 below.
    EXPECT_EQ(script.callFunction(environmentOf(orc), "handlePlayerCapture", nullptr), 1);
    EXPECT_EQ(orc->active, 1); // the nearest corner is 100 below and 15 to the left
    // The corner at 385, 400 is now 15 units from the tower, within its radius of 19.
    area.captured = {at(100, 100), at(385, 100), at(385, 400), at(100, 400), at(100, 100)};
    EXPECT_EQ(script.callFunction(environmentOf(orc), "handlePlayerCapture", nullptr), 1);
    EXPECT_EQ(orc->active, 0);
    pass(orc);
    EXPECT_EQ(orc->lastActive, 0);
    EXPECT_EQ(script.callFunction(environmentOf(orc), "other", nullptr), 0);
}

} // namespace
