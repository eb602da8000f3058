/*
 * Checks the zombie's walk: turning toward a capturing player, slowing in water and swamp, turning
 * away at obstacles and touching the player. The fixture makes zombies with round numbers for
 * speed, radius and turning, and walk is called directly with a chosen time. Terrain and walls are
 * handed to the rules as arrays of outlines. The capture test goes through the script's entry
 * points, as it checks the zombie count and the dead state that later steps must respect.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/tarmol2/creatures/tarmol2creature.h"
#include "game/tarmol2/creatures/tarmol2zombiescript.h"
#include "support/logcapture.h"
#include "game/tarmol2/tarmol2defenderfixture.h"

namespace {

using tZombie = cTarmol2ZombieScriptNativeStruct;

class Tarmol2Zombie : public Tarmol2DefenderTest {
protected:
    // The heading is in radians, with 0 along +y and positive values turning counter-clockwise. A
    // turn rate of 1 makes the angle turned equal to the seconds walked.
    tZombie* makeZombie(float x, float y, float heading)
    {
        tZombie* z = make<tZombie>(script, cTarmol2ZombieScript::RECORD_NAME, "zombie.0", x, y);
        z->levelScriptEnvironment = rulesEnvironment;
        z->playerScriptEnvironment = playerEnvironment;
        z->speed = 100.0f;
        z->radius = 13.0f;
        z->rotationSpeed = 1.0f;
        z->rotation = heading;
        return z;
    }
    cTarmol2ZombieScript script;
};

TEST_F(Tarmol2Zombie, ItTurnsTowardACapturingPlayerOnlyWhenThePlayerIsNotAheadOrBehind)
{
    struct tCase {
        float playerX, playerY;
        float turn; // radians after 0.2 s
    };
    // Heading 0 walks along +y; the player's side decides the turn.
    const tCase cases[] = {
        {640, 700, 0.0f},  // straight ahead
        {640, 300, 0.0f},  // straight behind
        {400, 400, 0.2f},  // on its left: counter-clockwise
        {900, 400, -0.2f}, // on its right
    };
    for (const tCase& c : cases) {
        // A new zombie for each case starts again at heading 0, so turns do not add up across
        // cases.
        tZombie* z = makeZombie(640, 400, 0.0f);
        drawLine({at(1000, 96), at(1000, 200), at(c.playerX, c.playerY)});
        player->objectPos[0] = c.playerX;
        player->objectPos[1] = c.playerY;
        player->isInvulnerable = 1; // only the turn matters here
        cTarmol2ZombieScript::walk(z, rules, 0.2f);
        EXPECT_NEAR(z->rotation, c.turn, 1e-5f) << c.playerX << ", " << c.playerY;
    }
}

TEST_F(Tarmol2Zombie, SwampInsideWaterSlowsToHalfAndWaterAloneToSevenTenths)
{
    Vector4 water[] = {at(0, 0), at(1000, 0), at(1000, 1000), at(0, 1000)};
    Vector4 swamp[] = {at(100, 100), at(300, 100), at(300, 300), at(100, 300)};
    Vector4* waters[] = {water};
    Vector4* swamps[] = {swamp};
    // One count array serves both lists, as each holds a single outline of four points.
    uint32_t four[] = {4};
    rules->waterPoints = waters;
    rules->nWaterPoints = four;
    rules->nWaters = 1;
    rules->swampPoints = swamps;
    rules->nSwampPoints = four;
    rules->nSwamps = 1;
    // The point lies in both outlines and gets the swamp's 0.5 alone, not 0.5 times 0.7.
    EXPECT_FLOAT_EQ(cTarmol2ZombieScript::terrainFactor(rules, at(200, 200)), 0.5f);
    EXPECT_FLOAT_EQ(cTarmol2ZombieScript::terrainFactor(rules, at(500, 500)), 0.7f);
    EXPECT_FLOAT_EQ(cTarmol2ZombieScript::terrainFactor(rules, at(1100, 500)), 1.0f);
    // The outlines are locals of this test, so the rules must not keep pointing at them after it
    // returns.
    rules->waterPoints = rules->swampPoints = nullptr;
}

TEST_F(Tarmol2Zombie, AtTheEdgeItTurnsAwayAtRandomAndStaysPut)
{
    tZombie* z = makeZombie(640, 750, 0.0f); // 22 below the top edge, heading up
    // A move of 10 would end at y 760, 12 from the edge and so inside the radius of 13; the walk
    // is refused and a new heading drawn instead.
    cTarmol2ZombieScript::walk(z, rules, 0.1f);
    EXPECT_FLOAT_EQ(z->objectPos[1], 750.0f);
    const float degrees = z->rotation / TARMOL2_DEGREE;
    // The random turn is 90 to 269 degrees, so it never keeps the blocked heading. The bounds are
    // widened by 0.01 for rounding.
    EXPECT_GE(degrees, 89.99f);
    EXPECT_LE(degrees, 269.01f);
    // Walls block the same way.
    Vector4 wall[] = {at(600, 300), at(700, 300), at(700, 310), at(600, 310)};
    Vector4* walls[] = {wall};
    uint32_t four[] = {4};
    rules->wallPoints = walls;
    rules->nWallPoints = four;
    rules->nWalls = 1;
    // It stands 10 below the wall, already closer than its radius, and heads straight at it.
    tZombie* w = makeZombie(650, 290, 0.0f);
    cTarmol2ZombieScript::walk(w, rules, 0.05f);
    EXPECT_FLOAT_EQ(w->objectPos[1], 290.0f);
    EXPECT_NE(w->rotation, 0.0f);
    rules->wallPoints = nullptr;
}

TEST_F(Tarmol2Zombie, ItTouchesAPlayerOnTheEdgeByItsBody)
{
    tZombie* z = makeZombie(640, 120, 3.14159265f);
    // Without speed the distance stays at 22. The player is not drawing a line here, and the touch
    // counts all the same.
    z->speed = 0.0f;
    player->objectPos[0] = 640.0f;
    player->objectPos[1] = 98.0f; // 22 away: below the radii's 23
    cTarmol2ZombieScript::walk(z, rules, 0.1f);
    EXPECT_EQ(player->collidedWithEnemy, 1);
}

TEST_F(Tarmol2Zombie, CapturedZombiesCountDownAndTheCountNeverWraps)
{
    tZombie* first = makeZombie(200, 200, 0.0f);
    tZombie* second = makeZombie(210, 200, 0.0f);
    // Two zombies are captured against a count of one, so the second capture would take an
    // unsigned 0 below zero.
    rules->nZombies = 1;
    area.captured = {at(100, 100), at(300, 100), at(300, 300), at(100, 300), at(100, 100)};
    LogScope log;
    EXPECT_EQ(script.callFunction(environmentOf(first), "handlePlayerCapture", nullptr), 1);
    EXPECT_EQ(rules->nZombies, 0u);
    EXPECT_FALSE(log->contains("ASSERT"));
    EXPECT_EQ(script.callFunction(environmentOf(second), "handlePlayerCapture", nullptr), 1);
    EXPECT_EQ(rules->nZombies, 0u);
    // The failed check is logged and the capture still completes with 1.
    EXPECT_TRUE(log->contains("levelData->nZombies > 0"));
    // A dead zombie written back to life stays dead.
    IScriptEnvironment* environment = environmentOf(first);
    // This step takes in the death; the write to active must come after it to test a revival.
    script.step(environment);
    first->active = 1;
    script.step(environment);
    EXPECT_FLOAT_EQ(first->objectPos[1], 200.0f);
}

} // namespace
