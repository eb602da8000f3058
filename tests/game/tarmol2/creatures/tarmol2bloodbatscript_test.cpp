#include <gtest/gtest.h>

#include "game/tarmol2/creatures/tarmol2bloodbatscript.h"
#include "support/logcapture.h"
#include "game/tarmol2/tarmol2defenderfixture.h"

namespace {

using tBat = cTarmol2BloodBatScriptNativeStruct;

class Tarmol2BloodBat : public Tarmol2DefenderTest {
protected:
    tBat* makeBat(float x, float y, bool seeking = false, int8_t direction = -1)
    {
        IScriptEnvironment* environment = script.createEnvironment();
        auto* b = static_cast<tBat*>(environment->getParameter(cTarmol2BloodBatScript::RECORD_NAME));
        b->object = makeObject("bloodBat.0");
        b->initPosition[0] = x;
        b->initPosition[1] = y;
        b->isSeakingLevelEdge = seeking ? 1 : 0;
        b->flyingDirection = direction;
        script.init(environment);
        made.push_back({&script, environment});
        b->gameScriptEnvironment = rulesEnvironment;
        b->playerScriptEnvironment = playerEnvironment;
        setSpeed(b, 100.0f, 12.0f);
        // Without a level its init found no edge to seek: the test's edge is looked at now.
        if (seeking)
            cTarmol2BloodBatScript::findNearestPosition(b, area.getLevelEdgePoints(), area.getNLevelEdgePoint());
        return b;
    }
    void setSpeed(tBat* b, float speed, float radius)
    {
        b->speed = speed;
        b->radius = radius;
        b->maxStepDistance = 2.0f * radius / speed;
    }
    void stepFor(tBat* b, float dt)
    {
        timer.step = dt;
        script.step(environmentOf(b));
    }
    cTarmol2BloodBatScript script;
};

TEST_F(Tarmol2BloodBat, APlacedBatJumpsToTheFirstCornerAndFollowsTheEdgeBackwards)
{
    tBat* b = makeBat(60, 400);
    EXPECT_EQ(b->currLevelEdgePoint, 1);
    EXPECT_EQ(b->flyingDirection, -1);
    EXPECT_FLOAT_EQ(b->objectPos[2], 50.0f);
    // Its first run has no length: it lands on point 0 and heads for point 3.
    stepFor(b, 0.1f);
    EXPECT_EQ(b->currLevelEdgePoint, 0);
    EXPECT_FLOAT_EQ(b->objectPos[0], 28.0f);
    EXPECT_FLOAT_EQ(b->objectPos[1], 96.0f);
    EXPECT_NEAR(b->moveDirVec[1], 1.0f, 1e-3f);
    stepFor(b, 0.1f);
    EXPECT_FLOAT_EQ(b->objectPos[0], 28.0f);
    EXPECT_NEAR(b->objectPos[1], 106.0f, 0.01f);
    // A slice past the run's end stops exactly on its corner and turns along the next side.
    setSpeed(b, 1000.0f, 500.0f);
    stepFor(b, 1.0f);
    EXPECT_EQ(b->currLevelEdgePoint, 3);
    EXPECT_FLOAT_EQ(b->objectPos[0], 28.0f);
    EXPECT_FLOAT_EQ(b->objectPos[1], 772.0f);
    EXPECT_NEAR(b->moveDirVec[0], 1.0f, 1e-3f);
    EXPECT_EQ(player->collidedWithEnemy, 0);
}

TEST_F(Tarmol2BloodBat, ItHitsThePlayerOnTheStretchJustWalkedUnlessProtected)
{
    tBat* b = makeBat(60, 400);
    struct tCase {
        float prevX, nowX;
        uint8_t invulnerable;
        float protectedTime;
        bool hit;
    };
    const tCase cases[] = {
        {90, 110, 0, 0.0f, true},                              // walked over the bat
        {90, 150, 0, 0.0f, true},                              // over it, far past its radius
        {120, 150, 0, 0.0f, false},                            // all of it beyond the bat
        {90, 110, 1, 0.0f, false},  {90, 110, 0, 0.1f, false}, // just respawned
    };
    for (const tCase& c : cases) {
        player->collidedWithEnemy = 0;
        player->prevPos[0] = c.prevX;
        player->prevPos[1] = 96.0f;
        player->objectPos[0] = c.nowX;
        player->objectPos[1] = 96.0f;
        player->isInvulnerable = c.invulnerable;
        player->playerInvulnerableAfterDieTime = c.protectedTime;
        EXPECT_EQ(cTarmol2BloodBatScript::touches(b, at(100, 96, 50)), c.hit) << c.prevX << " to " << c.nowX;
        EXPECT_EQ(player->collidedWithEnemy, c.hit ? 1 : 0);
    }
}

TEST_F(Tarmol2BloodBat, ACaptureKeepsABatOnTheNewEdgeAndKillsOneOffIt)
{
    tBat* onLeft = makeBat(60, 400);
    tBat* onBottom = makeBat(60, 400);
    stepFor(onLeft, 0.1f);
    stepFor(onLeft, 2.0f); // 200 up the left side
    stepFor(onBottom, 0.1f);
    // A notch is taken out of the bottom side between x 20 and 600, with the
    // second bat's corner in it.
    area.captured = {at(20, 96), at(600, 96), at(600, 200), at(20, 200), at(20, 96)};
    area.edge = {at(28, 200), at(600, 200), at(600, 96), at(1252, 96), at(1252, 772), at(28, 772), at(28, 200)};
    EXPECT_EQ(script.callFunction(environmentOf(onLeft), "handlePlayerCapture", nullptr), 1);
    EXPECT_EQ(script.callFunction(environmentOf(onBottom), "handlePlayerCapture", nullptr), 1);
    EXPECT_EQ(onLeft->active, 1);
    // Renumbered on the new edge: the run from point 0 backwards, up the left side.
    EXPECT_EQ(onLeft->currLevelEdgePoint, 0);
    EXPECT_FLOAT_EQ(onLeft->startPos[1], 200.0f);
    EXPECT_EQ(onBottom->active, 0);
    EXPECT_EQ(script.callFunction(environmentOf(onBottom), "noSuchCall", nullptr), 0);
}

TEST_F(Tarmol2BloodBat, ASeekingBatGrowsOnItsWayToTheNearestEdgePointAndCannotHitBeforeIt)
{
    tBat* b = makeBat(640, 300, true, +1);
    EXPECT_FLOAT_EQ(b->nearestLinePos[0], 640.0f);
    EXPECT_FLOAT_EQ(b->nearestLinePos[1], 96.0f);
    EXPECT_EQ(b->currLevelEdgePoint, 0);
    EXPECT_FLOAT_EQ(b->scale, 0.1f);
    player->objectPos[0] = 640.0f;
    player->objectPos[1] = 250.0f; // right on its way
    player->prevPos[0] = 640.0f;
    player->prevPos[1] = 250.0f;
    stepFor(b, 0.05f);
    EXPECT_NEAR(b->scale, 0.1f + 100.0f * 0.05f * 0.08f, 1e-5f);
    stepFor(b, 0.1f);
    EXPECT_FLOAT_EQ(b->scale, 1.0f); // about 0.11 s at speed 100
    EXPECT_EQ(player->collidedWithEnemy, 0);
    EXPECT_EQ(b->isSeakingLevelEdge, 1);
    stepFor(b, 2.0f);
    EXPECT_EQ(b->isSeakingLevelEdge, 0);
    EXPECT_FLOAT_EQ(b->objectPos[1], 96.0f);
    EXPECT_NEAR(b->moveDirVec[0], 1.0f, 1e-3f); // on toward point 1
}

TEST_F(Tarmol2BloodBat, ABatAtItsNearestPointHasArrivedAndAShortEdgeIsReported)
{
    LogScope log;
    tBat* b = makeBat(640, 96, true, +1);
    stepFor(b, 0.1f);
    EXPECT_EQ(b->isSeakingLevelEdge, 0);
    EXPECT_FLOAT_EQ(b->objectPos[0], 640.0f);
    area.edge = {at(28, 96), at(1252, 96), at(28, 96)};
    cTarmol2BloodBatScript::findNearestPosition(b, area.getLevelEdgePoints(), area.getNLevelEdgePoint());
    EXPECT_TRUE(log->contains("nLevelEdgePoints > 4"));
}

} // namespace
