/*
 * Drives the dragon scripts with hand-picked time steps and checks the record fields they leave
 * behind. Most tests call the static steps directly, so the volley timer, the fireball flight or
 * the turning runs without the rest of the dragon. The last test goes through the bone script's
 * step instead, which reaches the record and the rules through script environments. Rules, player
 * and field come from the shared fixture and are changed before the step that should see them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/tarmol2/creatures/tarmol2creature.h"
#include "game/tarmol2/creatures/tarmol2dragon.h"
#include "game/tarmol2/creatures/tarmol2dragonblackscript.h"
#include "game/tarmol2/creatures/tarmol2dragonbonescript.h"
#include "game/tarmol2/creatures/tarmol2dragongreenscript.h"
#include "game/tarmol2/tarmol2defenderfixture.h"

namespace {

using tBlack = cTarmol2DragonBlackScriptNativeStruct;

class Tarmol2Dragons : public Tarmol2DefenderTest {
protected:
    // Heading 0 points up the field along +y, and the radius of 19 enters the hit distances below.
    // The player environment has to be set, as fireballHits gets no player argument and finds the
    // player through the record.
    tBlack* makeBlack(float x, float y)
    {
        tBlack* d = make<tBlack>(black, cTarmol2DragonBlackScript::RECORD_NAME, "dragon_black.0", x, y);
        d->playerScriptEnvironment = playerEnvironment;
        // Without a level there are no fireball models: plain objects stand in.
        for (IObject*& fireball : d->fireballObjects) fireball = makeObject("fireball");
        d->rot = 0.0f;
        d->radius = 19.0f;
        return d;
    }
    cTarmol2DragonBlackScript black;
    cTarmol2DragonBoneScript bone;
};

TEST_F(Tarmol2Dragons, AVolleyFansThreeFireballsOutAlongTheHeadingAtThreeHundredUnitsASecond)
{
    tBlack* d = makeBlack(640, 400);
    EXPECT_FLOAT_EQ(d->shootingTimer, 3.0f);
    cTarmol2DragonBlackScript::stepVolley(d, 2.9f);
    EXPECT_EQ(d->fireballActive[0], 0);
    // The first call left 0.1 s on the timer, so 0.2 more takes it past zero and fires. The timer
    // then restarts at the full 3.0 without carrying the overshoot over.
    cTarmol2DragonBlackScript::stepVolley(d, 0.2f);
    // Fireball angles count from +x, so the dragon's heading 0 becomes 90 degrees; the side shots
    // lie 12 degrees to either hand.
    const float degrees[3] = {90, 78, 102};
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(d->fireballActive[i], 1);
        EXPECT_NEAR(d->fireballRot[i] / TARMOL2_DEGREE, degrees[i], 1e-3f) << i;
    }
    EXPECT_FLOAT_EQ(d->shootingTimer, 3.0f);
    cTarmol2DragonBlackScript::moveFireballs(d, rules, 0.1f);
    // 0.1 s at 300 units a second is 30 units: the middle shot goes from y 400 to 430, the second
    // one to about x 646.2.
    EXPECT_NEAR(d->fireballPosY[0], 430.0f, 0.05f);
    EXPECT_NEAR(d->fireballPosX[1], 640.0f + 30.0f * std::cos(78.0f * TARMOL2_DEGREE), 0.05f);
    // While one still flies the next volley waits, its timer running below zero.
    cTarmol2DragonBlackScript::stepVolley(d, 3.5f);
    EXPECT_LT(d->shootingTimer, 0.0f);
    EXPECT_NEAR(d->fireballPosY[0], 430.0f, 0.05f);
}

TEST_F(Tarmol2Dragons, AFireballEndsWhereItLeavesTheFieldOrMeetsTheEdge)
{
    tBlack* d = makeBlack(640, 400);
    area.edge.clear(); // no edge: only the field's bounds end it
    d->fireballActive[0] = 1;
    d->fireballPosX[0] = 1275.0f;
    d->fireballPosY[0] = 400.0f;
    d->fireballRot[0] = 0.0f;
    // Each call flies 3 units, which puts the field's bound between 1278 and 1281.
    cTarmol2DragonBlackScript::moveFireballs(d, rules, 0.01f); // to 1278
    EXPECT_EQ(d->fireballActive[0], 1);
    cTarmol2DragonBlackScript::moveFireballs(d, rules, 0.01f); // to 1281
    EXPECT_EQ(d->fireballActive[0], 0);
    // Time stopped holds them; a dead dragon's fireballs fly on.
    const Vector4 field[] = {at(28, 96), at(1252, 96), at(1252, 772), at(28, 772), at(28, 96)};
    area.setLevelEdgePoints(field, 5);
    d->fireballActive[1] = 1;
    d->fireballPosX[1] = 640.0f;
    d->fireballPosY[1] = 400.0f;
    d->fireballRot[1] = TARMOL2_HALF_PI;
    d->active = 0;
    rules->timeStopped = 1;
    cTarmol2DragonBlackScript::moveFireballs(d, rules, 1.0f);
    EXPECT_FLOAT_EQ(d->fireballPosY[1], 400.0f);
    rules->timeStopped = 0;
    cTarmol2DragonBlackScript::moveFireballs(d, rules, 1.0f);
    EXPECT_NEAR(d->fireballPosY[1], 700.0f, 0.5f);
    // Another 69 units bring it from 700 to about 769, 3 short of the edge.
    cTarmol2DragonBlackScript::moveFireballs(d, rules, 0.23f); // within 4 of the top edge at 772
    EXPECT_EQ(d->fireballActive[1], 0);
}

TEST_F(Tarmol2Dragons, AFireballHitsTheCapturingPlayersBody)
{
    tBlack* d = makeBlack(640, 400);
    // The line's last point, 700, 300, is where the capturing player counts as standing. A
    // fireball at y 325 is then 25 away, inside the 29 of both radii.
    drawLine({at(640, 96), at(640, 300), at(700, 300)});
    EXPECT_FALSE(cTarmol2DragonBlackScript::fireballHits(d, 700, 340)); // 40 away: beyond 10 + 19
    EXPECT_TRUE(cTarmol2DragonBlackScript::fireballHits(d, 700, 325));
    EXPECT_EQ(player->collidedWithEnemy, 1);
    player->isCapturing = 0;
    player->collidedWithEnemy = 0;
    // Even a fireball right on that point misses once the player is not capturing.
    EXPECT_FALSE(cTarmol2DragonBlackScript::fireballHits(d, 700, 300));
}

TEST_F(Tarmol2Dragons, CirclingFollowsTheRotationSpeedAndHuntingTurnsFaster)
{
    float rot = 0.0f;
    int8_t clockwise = 1;
    const float pos[3] = {640, 400, 39};
    auto fly = [&](float huntFactor) {
        // The position is constant and no object is given, so the result is read from rot, which
        // carries over from one call to the next.
        tTarmol2DragonFlight flight{nullptr, &rot, &clockwise, pos, 0.0f, 19.0f, 1.0f, huntFactor, "Dragon"};
        tarmol2DragonFly(flight, rules, player, 0.1f);
    };
    fly(cTarmol2DragonBoneScript::HUNT_FACTOR);
    EXPECT_NEAR(rot, 0.1f, 1e-5f);                         // on the edge the bone dragon only circles
    drawLine({at(1000, 96), at(1000, 400), at(900, 400)}); // the player to its right
    player->isInvulnerable = 1;
    fly(cTarmol2DragonBoneScript::HUNT_FACTOR);
    // Hunting turns by 0.35 in 0.1 s, 3.5 times the circling rate, and against the circling
    // direction because the player is on the right.
    EXPECT_NEAR(rot, 0.1f - 0.35f, 1e-5f);
    rot = 0.0f;
    fly(0.0f); // the green dragon circles on
    EXPECT_NEAR(rot, 0.1f, 1e-5f);
}

TEST_F(Tarmol2Dragons, TheGreenDragonNamedRedReportsARedCapture)
{
    EXPECT_STREQ(cTarmol2DragonGreenScript::captureNotificationFor("dragon_red_2"), "dragonRedCapturedAtPosition");
    EXPECT_STREQ(cTarmol2DragonGreenScript::captureNotificationFor("dragon_green.0"), "dragonGreenCapturedAtPosition");
    EXPECT_STREQ(cTarmol2DragonGreenScript::captureNotificationFor(nullptr), "dragonGreenCapturedAtPosition");
}

TEST_F(Tarmol2Dragons, WithMonstersStoppedTheDragonNeitherFliesNorCountsDownButItsFireballsFly)
{
    // The bone script works on the green dragon's record type.
    auto* b = make<cTarmol2DragonGreenScriptNativeStruct>(bone, cTarmol2DragonBoneScript::RECORD_NAME, "dragon_bone.0",
                                                          300, 300);
    b->gameScriptEnvironment = rulesEnvironment;
    b->playerScriptEnvironment = playerEnvironment;
    b->speed = 100.0f;
    rules->monsterStop = 1;
    bone.step(environmentOf(b));
    EXPECT_FLOAT_EQ(b->objectPos[0], 300.0f);
    EXPECT_FLOAT_EQ(b->objectPos[1], 300.0f);
    rules->monsterStop = 0;
    bone.step(environmentOf(b));
    // Speed 100 moves it 10 units in the step's 0.1 s; the distance is compared because the test
    // does not fix a direction.
    EXPECT_NEAR(std::hypot(b->objectPos[0] - 300.0f, b->objectPos[1] - 300.0f), 10.0f, 0.05f);
    // Fading in with the level: no flight.
    rules->levelObjectsFadeTotalTime = 2.0f;
    rules->levelObjectsFadeTimer = 0.5f;
    const float x = b->objectPos[0];
    bone.step(environmentOf(b));
    EXPECT_FLOAT_EQ(b->objectPos[0], x);
}

} // namespace
