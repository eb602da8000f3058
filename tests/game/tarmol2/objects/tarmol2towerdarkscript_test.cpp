#include <gtest/gtest.h>

#include <cmath>

#include "game/tarmol2/objects/tarmol2levelobject.h"
#include "game/tarmol2/objects/tarmol2towerdarkscript.h"
#include "game/tarmol2/tarmol2levelobjectfixture.h"

using namespace levelobjecttest;
using tTower = cTarmol2TowerDarkScriptNativeStruct;

namespace {
class Tarmol2TowerDark : public LevelObjects {
protected:
    tTower* loadTower(float x, float y)
    {
        load(placed("tower_dark.000", "/sets/Dark/tower_dark", "tower_dark.kmf", x, y));
        pass(); // init
        return record<cTarmol2TowerDarkScript, tTower>();
    }
};
} // namespace

TEST_F(Tarmol2TowerDark, ShootingIntervalsLieBetweenTheDifficultysMinimumAnd5_9Seconds)
{
    struct tCase {
        int32_t difficulty, random;
        float seconds;
    } cases[] = {
        {0, 0, 0.8f}, {0, 51, 5.9f}, {0, 52, 0.8f}, {1, 7, 1.1f}, {2, 56, 5.8f}, {3, 59, 5.9f}, {3, 60, 0.0f},
    };
    for (const tCase& c : cases)
        EXPECT_NEAR(cTarmol2TowerDarkScript::shootingInterval(c.difficulty, c.random), c.seconds, 1e-5f)
            << c.difficulty << " " << c.random;
}

TEST_F(Tarmol2TowerDark, ItFiresAHomingCannonballOnlyAtACapturingPlayer)
{
    tTower* t = loadTower(300, 400);
    ASSERT_NE(t, nullptr);
    EXPECT_FLOAT_EQ(t->initPosition[2], 40.0f);
    EXPECT_EQ(t->active, 1);
    EXPECT_FLOAT_EQ(t->bulletSpeed, 100.0f); // 200 at half speed on Easy
    ASSERT_NE(t->bulletObject, nullptr);

    // While the player walks the edge a timer above the minimum keeps its value,
    // one below it is refilled.
    t->shootingTimer = 3.0f;
    pass();
    EXPECT_FLOAT_EQ(t->shootingTimer, 3.0f);
    t->shootingTimer = 0.5f;
    pass();
    EXPECT_GE(t->shootingTimer, 0.8f);
    EXPECT_EQ(t->bulletActive, 0);

    // A capturing player is shot at as soon as the timer runs out.
    drawLine({pt(640, 96), pt(640, 300)});
    t->shootingTimer = 0.01f;
    pass();
    ASSERT_EQ(t->bulletActive, 1);
    EXPECT_EQ(sound.instance("darkTower_shoot")->plays, 1);
    EXPECT_NEAR(t->bulletRot, tarmol2obj::angleOf(340.0f / std::hypot(340.0f, -100.0f), -100.0f), 1e-4f);
    char id[32];
    formatTarmol2ObjectId(id, sizeof(id), t->bulletObject);
    EXPECT_EQ(told("showIndicator"), std::vector<std::string>{id});
    // The next shot waits for this one to end.
    t->shootingTimer = -1.0f;
    pass();
    EXPECT_EQ(sound.instance("darkTower_shoot")->plays, 1);

    // It homes in and ends on the capturing line, which costs the player a life.
    for (int i = 0; i < 400 && t->bulletActive; ++i) pass();
    EXPECT_EQ(t->bulletActive, 0);
    EXPECT_EQ(p->collidedWithEnemy, 1);
    EXPECT_FALSE(told("hideIndicator").empty());
    EXPECT_FLOAT_EQ(t->bulletScale, 1.0f);
}

TEST_F(Tarmol2TowerDark, ACannonballLeavingTheFreeLandEndsAndACaptureTakesTheTowerOnce)
{
    tTower* t = loadTower(300, 400);
    ASSERT_NE(t, nullptr);
    // Shot at a player who then walks off the line: it flies on out of the field.
    drawLine({pt(300, 96), pt(300, 150)});
    t->shootingTimer = 0.0f;
    pass();
    ASSERT_EQ(t->bulletActive, 1);
    stopCapturing();
    p->objectPos[1] = -500.0f; // far below the edge: the ball heads straight out
    for (int i = 0; i < 400 && t->bulletActive; ++i) pass();
    EXPECT_EQ(t->bulletActive, 0);
    EXPECT_EQ(p->collidedWithEnemy, 0);
    EXPECT_LT(t->bulletPosY, 96.0f + 4.0f + 1.0f);

    // A capture outside its radius leaves it; one within it takes it, once.
    area.captured = {pt(100, 100), pt(280, 100), pt(280, 380), pt(100, 380)};
    EXPECT_EQ(capture("tarmol2TowerDarkScript"), 1);
    EXPECT_EQ(t->active, 1);
    area.captured = {pt(100, 100), pt(290, 100), pt(290, 420), pt(100, 420)};
    EXPECT_EQ(capture("tarmol2TowerDarkScript"), 1);
    EXPECT_EQ(t->active, 0);
    EXPECT_EQ(capture("tarmol2TowerDarkScript"), 1);
    EXPECT_EQ(told("towerCapturedAtPosition"), std::vector<std::string>{"300.000000, 400.000000, 2"});
    // The fallen tower shows its ruins, fades out and shoots no more.
    drawLine({pt(300, 96), pt(300, 150)});
    t->shootingTimer = -1.0f;
    pass(60);
    EXPECT_EQ(sound.count("darkTower_destroyed"), 1);
    EXPECT_LT(t->fadeTimer, 0.0f);
    EXPECT_EQ(t->bulletActive, 0);
}

TEST_F(Tarmol2TowerDark, DuringTheLevelsFadeInNothingButTheAlphaChanges)
{
    tTower* t = loadTower(300, 400);
    ASSERT_NE(t, nullptr);
    rules->levelObjectsFadeTotalTime = 1.0f;
    rules->levelObjectsFadeTimer = 0.5f;
    drawLine({pt(640, 96), pt(640, 300)});
    t->shootingTimer = 0.0f;
    pass(5);
    EXPECT_EQ(t->bulletActive, 0);
    EXPECT_FLOAT_EQ(t->shootingTimer, 0.0f);
    rules->levelObjectsFadeTotalTime = rules->levelObjectsFadeTimer = 0.0f;
    pass();
    EXPECT_EQ(t->bulletActive, 1);
}

TEST_F(Tarmol2TowerDark, ABallCirclingACapturingPlayerTellsTheMerryGoRoundAtEveryTurnPastAFullOne)
{
    tTower* t = loadTower(300, 400);
    ASSERT_NE(t, nullptr);
    rules->achievementScriptComponent = rulesComponent; // the stand-in records it
    drawLine({pt(300, 96), pt(300, 300)});
    p->collisionWithLineEnabled = false; // only the player's body is hit, and the ball flies on
    p->radius = 1.0f;
    t->shootingTimer = 0.0f;
    pass();
    ASSERT_EQ(t->bulletActive, 1);
    // A player running round in a circle keeps the ball turning one way.
    int passes = 0;
    for (; passes < 1500 && told("setMerryGoRound").empty(); ++passes) {
        const float a = float(passes) * 0.03f;
        p->objectPos[0] = 300.0f + 80.0f * std::cos(a);
        p->objectPos[1] = 300.0f + 80.0f * std::sin(a);
        pass();
    }
    ASSERT_FALSE(told("setMerryGoRound").empty());
    EXPECT_EQ(t->bulletActive, 1); // touching the player does not end it
    EXPECT_GT(std::fabs(t->bulletTotalRotation), 6.2831855f);
    pass(5);
    EXPECT_GE(told("setMerryGoRound").size(), 2u); // again at the next turning steps
    // A player off the line starts the count again.
    stopCapturing();
    pass();
    EXPECT_FLOAT_EQ(t->bulletTotalRotation, 0.0f);
}
