#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/tarmol2/objects/tarmol2levelobject.h"
#include "game/tarmol2/tarmol2levelobjectfixture.h"

using namespace levelobjecttest;
using namespace tarmol2obj;

TEST(Tarmol2LevelObject, ACaptureTakesWhatLiesInsideOrWithinItsRadiusOfTheOpenOutline)
{
    cTestCaptureArea area;
    const std::vector<Vector4> square = {pt(100, 100), pt(200, 100), pt(200, 200), pt(100, 200)};
    const std::vector<Vector4> segment = {pt(0, 0), pt(100, 0)};
    struct tCase {
        std::vector<Vector4> polygon;
        float x, y, radius;
        bool inside;
    } cases[] = {
        {square, 150, 150, 0, true},    // inside
        {square, 150, 95, 5, true},     // on the radius of the first side
        {square, 150, 94, 5, false},
        {square, 95, 150, 5, false},    // the closing side is not one of the tested segments
        {segment, 50, 4.9f, 5, true},   // two points: only the segment's neighbourhood
        {segment, 50, 5.1f, 5, false},
        {{pt(10, 10)}, 10, 10, 5, false}, // one point has no segment
        {{}, 0, 0, 100, false},
    };
    for (const tCase& c : cases) {
        area.captured = c.polygon;
        EXPECT_EQ(insideCapture(&area, c.x, c.y, c.radius), c.inside) << c.x << ", " << c.y;
    }
    EXPECT_FALSE(insideCapture(nullptr, 0, 0, 10));
}

TEST(Tarmol2LevelObject, BodiesHitTheLineOrElseThePlayerOnlyWhileTheyCanBeHit)
{
    cTarmol2PlayerControlScriptNativeStruct player{};
    std::vector<Vector4> line = {pt(100, 100), pt(100, 200), pt(150, 200)}; // the last is the live end
    player.capturingLinePointArray = IScript::tArray{line.data(), 2, 3, sizeof(Vector4), 1};
    player.objectPos[0] = 150.0f;
    player.objectPos[1] = 200.0f;
    player.radius = 8.0f;
    player.isCapturing = 1;
    EXPECT_TRUE(playerHittable(&player));
    EXPECT_EQ(lineSegmentCount(&player), 0u); // line hits are off
    player.collisionWithLineEnabled = true;
    ASSERT_EQ(lineSegmentCount(&player), 2u);
    EXPECT_TRUE(bodyOnLineSegment(&player, 0, 104, 150, 4));  // the committed segment
    EXPECT_TRUE(bodyOnLineSegment(&player, 1, 125, 196, 4));  // the segment to the live end
    EXPECT_FALSE(bodyOnLineSegment(&player, 1, 125, 195, 4));
    EXPECT_FALSE(bodyOnLineSegment(&player, 2, 150, 200, 4)); // past the live end
    player.capturingLinePointArray.count = 0;
    EXPECT_EQ(lineSegmentCount(&player), 0u); // an empty line has nothing to hit

    // Without the line, the distance to the player: below the sum of the radii.
    EXPECT_TRUE(bodyTouchesPlayer(&player, 161.9f, 200, 4));
    EXPECT_FALSE(bodyTouchesPlayer(&player, 162, 200, 4));

    player.isInvulnerable = 1;
    EXPECT_FALSE(playerHittable(&player));
    player.isInvulnerable = 0;
    player.playerInvulnerableAfterDieTime = 0.5f;
    EXPECT_FALSE(playerHittable(&player));
    player.playerInvulnerableAfterDieTime = 0.0f;
    player.isCapturing = 0;
    EXPECT_FALSE(playerHittable(&player));
}

TEST(Tarmol2LevelObject, TheFadeInHoldsTheStepAndSetsTheAlphaByItsTimer)
{
    cTarmol2GameScriptNativeStruct rules{};
    struct tCase {
        float timer, total;
        bool holds, sets;
        float alpha;
    } cases[] = {
        {0.0f, 0.0f, false, false, 0},   // no fade: objects step
        {0.25f, 1.0f, true, true, 0.25f},
        {1.0f, 1.0f, true, true, 1.0f},  // the last moment still fades
        {1.5f, 1.0f, false, false, 0},   // past the total
        {0.5f, -1.0f, false, false, 0},  // a timer above a negative total
        {-2.0f, -1.0f, true, false, 0},  // a negative total holds without an alpha
        {0.5f, NAN, true, false, 0},     // a NaN total counts as running
        {NAN, 1.0f, true, true, 0},      // NaN gives alpha 0
    };
    for (const tCase& c : cases) {
        rules.levelObjectsFadeTimer = c.timer;
        rules.levelObjectsFadeTotalTime = c.total;
        float alpha = -1.0f;
        bool sets = false;
        EXPECT_EQ(fadingIn(&rules, &alpha, &sets), c.holds) << c.timer << " of " << c.total;
        EXPECT_EQ(sets, c.sets) << c.timer << " of " << c.total;
        if (c.sets) {
            EXPECT_FLOAT_EQ(alpha, c.alpha);
        }
    }
}

TEST(Tarmol2LevelObject, SpeedsScaleByDifficulty)
{
    EXPECT_FLOAT_EQ(speedFactor(0), 0.5f);
    EXPECT_FLOAT_EQ(speedFactor(1), 0.7f);
    EXPECT_FLOAT_EQ(speedFactor(2), 0.9f);
    EXPECT_FLOAT_EQ(speedFactor(3), 1.0f);
    EXPECT_FLOAT_EQ(speedFactor(9), 1.0f);
}

class Tarmol2LevelObjectNames : public LevelObjects {};

TEST_F(Tarmol2LevelObjectNames, EachObjectAnswersOnlyTheNamesItKnows)
{
    load(placed("tower_dark.000", "/sets/Dark/tower_dark", "tower_dark.kmf", 200, 600) +
         placed("ballista.000", "/Common/ballista", "ballista.kmf", 400, 600) +
         placed("catapult.000", "/Common/catapult", "catapult.kmf", 600, 600) +
         placed("lomrat.000", "/characters/lomrat", "lomrat.kmf", 800, 600) +
         placed("magicOrb.000", "/Common/magic_orb", "magicOrbBase.kmf", 1000, 600) +
         placed("gate_dark.000_Yellow", "/sets/Dark/gate_dark", "gate_dark.kmf", 200, 300) +
         placed("bat_cave.000", "/Common/bat_cave", "bat_cave.kmf", 400, 300));
    pass(2);
    struct tCase {
        const char* script;
        int32_t fadeAnswer;
    } cases[] = {
        {"tarmol2TowerDarkScript", 0}, {"tarmol2BallistaScript", 0}, {"tarmol2CatapultScript", 1},
        {"tarmol2LomratScript", 0},    {"tarmol2MagicOrbScript", 1}, {"tarmol2GateDarkScript", 1},
        {"tarmol2BatcaveScript", 1},
    };
    for (const tCase& c : cases) {
        IScriptComponent* object = component(c.script);
        ASSERT_NE(object, nullptr) << c.script;
        EXPECT_EQ(scripts.callFunction(object, "prepareForFadeIn", nullptr), c.fadeAnswer) << c.script;
        EXPECT_EQ(scripts.callFunction(object, "HandlePlayerCapture", nullptr), 0) << c.script; // names are exact
        EXPECT_EQ(scripts.callFunction(object, "nothing", "1, 2"), 0) << c.script;
        // Nothing is captured: every object answers 1 and tells the rules nothing.
        EXPECT_EQ(capture(c.script), 1) << c.script;
    }
    for (const tCall& call : calls()) EXPECT_EQ(call.function.find("CapturedAtPosition"), std::string::npos) << call.function;
}
