/*
 * Plays small levels with catapults and targets and checks what follows when a trigger is
 * captured. The capture picks the nearest free target and moves the catapult from waiting to
 * aiming; later passes turn it, shoot and bring it to its done state. Catapults keep off each
 * other's targets through the canBeTargeted flag in the target's record, and the target's active
 * flag decides whether the stone still destroys it. With no target the capture leads straight to
 * done.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/tarmol2/objects/tarmol2ballistascript.h"
#include "game/tarmol2/objects/tarmol2catapultscript.h"
#include "game/tarmol2/objects/tarmol2magicorbscript.h"
#include "game/tarmol2/objects/tarmol2towerdarkscript.h"
#include "game/tarmol2/tarmol2levelobjectfixture.h"

using namespace levelobjecttest;
using tCatapult = cTarmol2CatapultScriptNativeStruct;

namespace {
class Tarmol2Catapult : public LevelObjects {
protected:
    void SetUp() override
    {
        LevelObjects::SetUp();
        // Written after the base set-up and before a test calls load, so the catapults read it
        // when they start.
        write("ini/config/catapult.ini", "rotationSpeed=3\n");
    }
    // A square captured around the point.
    void captureAround(float x, float y, float half = 10.0f)
    {
        // half is half the side: 10 around (300, 300) gives a square from 290 to 310 both ways.
        area.captured = {pt(x - half, y - half), pt(x + half, y - half), pt(x + half, y + half), pt(x - half, y + half)};
    }
    tCatapult* catapult(uint32_t i = 0) { return record<cTarmol2CatapultScript, tCatapult>(i); }
    void runUntilDone(tCatapult* c, int limit = 2000)
    {
        // The limit keeps a catapult that never finishes from hanging the test, so reaching the
        // end of this loop proves nothing by itself; callers check the state or its effects.
        for (int i = 0; i < limit && c->state != tCatapult::STATE_DONE; ++i) pass();
    }
};
} // namespace

TEST_F(Tarmol2Catapult, ItsTriggerChoosesTheNearestTargetAndTheStoneDestroysIt)
{
    // From the catapult at (300, 300) the tower and the ballista are both 300 away and the orb
    // about 566, which makes a tie for the nearest target.
    load(placed("catapult.000", "/Common/catapult", "catapult.kmf", 300, 300) +
         placed("tower_dark.000", "/sets/Dark/tower_dark", "tower_dark.kmf", 300, 600) +
         placed("ballista.000", "/Common/ballista", "ballista.kmf", 600, 300) +
         placed("magicOrb.000", "/Common/magic_orb", "magicOrbBase.kmf", 700, 700));
    pass();
    tCatapult* c = catapult();
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->triggerPosition[0], 300.0f);
    EXPECT_FLOAT_EQ(c->triggerPosition[1], 300.0f);
    EXPECT_NE(c->triggerObj, nullptr);
    EXPECT_NE(c->markerObject, nullptr);
    EXPECT_FLOAT_EQ(c->rotationSpeed, 3.0f);
    auto* tower = record<cTarmol2TowerDarkScript, cTarmol2TowerDarkScriptNativeStruct>();
    auto* ballista = record<cTarmol2BallistaScript, cTarmol2BallistaScriptNativeStruct>();
    ASSERT_TRUE(tower && ballista);

    // The flare pulses and the marker appears after its start time.
    pass(60);
    // The marker is still at -1 after these 60 passes and at 0 after 110, so its start time lies
    // between the two.
    EXPECT_EQ(c->markerCounter, -1);
    pass(50);
    EXPECT_EQ(c->markerCounter, 0);

    // A capture missing the trigger by more than 5 pixels does nothing.
    captureAround(316, 300);
    // The square runs from 306 to 326 in x, so its near side is 6 from the trigger at 300, just
    // over the allowed 5.
    EXPECT_EQ(capture("tarmol2CatapultScript"), 1);
    EXPECT_EQ(c->state, tCatapult::STATE_WAITING);
    captureAround(300, 300);
    EXPECT_EQ(capture("tarmol2CatapultScript"), 1);
    EXPECT_EQ(c->state, tCatapult::STATE_AIMING);
    EXPECT_EQ(told("triggerCapturedAtPosition"), std::vector<std::string>{"300.000000, 300.000000, 1"});
    // The ballista lies as near as the tower and comes later in the search: the tower is taken.
    EXPECT_EQ(c->targetEnvironment, component("tarmol2TowerDarkScript")->getEnvironment());
    // The flag is cleared at the capture, long before the stone lands, so that no other catapult
    // can pick this tower meanwhile.
    EXPECT_EQ(tower->canBeTargeted, 0);
    EXPECT_EQ(ballista->canBeTargeted, 1);
    // A second capture of the trigger is not another shot.
    EXPECT_EQ(capture("tarmol2CatapultScript"), 1);
    EXPECT_EQ(told("triggerCapturedAtPosition").size(), 1u);

    runUntilDone(c);
    EXPECT_EQ(c->state, tCatapult::STATE_DONE);
    EXPECT_EQ(tower->active, 0);
    EXPECT_EQ(told("towerDestroyedAtPosition"), std::vector<std::string>{"300.000000, 600.000000"});
    EXPECT_EQ(sound.count("catapult_shoot"), 1);
    EXPECT_EQ(ballista->active, 1);
}

TEST_F(Tarmol2Catapult, TwoCatapultsShareNoTargetAndATargetCapturedFirstStopsTheShot)
{
    load(placed("catapult.000", "/Common/catapult", "catapult.kmf", 300, 300) +
         placed("catapult.001", "/Common/catapult", "catapult.kmf", 320, 300) +
         placed("ballista.000", "/Common/ballista", "ballista.kmf", 300, 500) +
         placed("magicOrb.000", "/Common/magic_orb", "magicOrbBase.kmf", 900, 300));
    pass();
    // One area from 280 to 340 in x covers both triggers, at 300 and 320.
    area.captured = {pt(280, 280), pt(340, 280), pt(340, 320), pt(280, 320)};
    // The order decides who gets what. The first catapult takes the ballista 200 away; the second
    // would have it at about 201, finds it claimed and takes the orb 580 away.
    capture("tarmol2CatapultScript", 0);
    capture("tarmol2CatapultScript", 1);
    tCatapult* first = catapult(0);
    tCatapult* second = catapult(1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->targetEnvironment, component("tarmol2BallistaScript")->getEnvironment());
    EXPECT_EQ(second->targetEnvironment, component("tarmol2MagicOrbScript")->getEnvironment());
    // The player takes the ballista before the stone gets there.
    auto* ballista = record<cTarmol2BallistaScript, cTarmol2BallistaScriptNativeStruct>();
    // Only the flag is changed, after the target was chosen, so the first catapult still holds the
    // ballista's environment and has to look at active before it reports a hit.
    ballista->active = 0;
    runUntilDone(first);
    runUntilDone(second);
    EXPECT_TRUE(told("ballistaDestroyedAtPosition").empty());
    EXPECT_EQ(told("magicOrbDestroyedAtPosition"), std::vector<std::string>{"900.000000, 300.000000"});
    auto* orb = record<cTarmol2MagicOrbScript, cTarmol2MagicOrbScriptNativeStruct>();
    EXPECT_EQ(orb->active, 0);
}

TEST_F(Tarmol2Catapult, WithNothingLeftToShootTheTriggerStillScoresAndNothingFires)
{
    load(placed("catapult.000", "/Common/catapult", "catapult.kmf", 300, 300));
    pass();
    captureAround(300, 300);
    EXPECT_EQ(capture("tarmol2CatapultScript"), 1);
    EXPECT_EQ(catapult()->state, tCatapult::STATE_DONE);
    // The last value is 0 because no target was found; in the first test it is 1.
    EXPECT_EQ(told("triggerCapturedAtPosition"), std::vector<std::string>{"300.000000, 300.000000, 0"});
    pass(100);
    EXPECT_EQ(sound.count("catapult_shoot"), 0);
    EXPECT_LT(catapult()->flareFlashTime, 0.0f); // the flare has faded out
}
