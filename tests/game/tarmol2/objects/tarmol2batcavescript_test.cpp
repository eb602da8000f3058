/*
 * Loads a level with one bat cave and checks, pass by pass, how the cave reacts to capture, lets
 * out its bats and blinks. The tests set the captured area by hand, send the capture to the script
 * and then read the cave's record, while the bats are found as script components added to the
 * level. A capture starts the release, and the cave ends in its empty state with nBats at 0.
 * Settings have to be written before loadCave, which already runs the first pass.
 */
#include <gtest/gtest.h>

#include "game/tarmol2/objects/tarmol2batcavescript.h"
#include "game/tarmol2/tarmol2levelobjectfixture.h"

using namespace levelobjecttest;
using tCave = cTarmol2BatcaveScriptNativeStruct;

namespace {
class Tarmol2Batcave : public LevelObjects {
protected:
    tCave* loadCave(float angle = 0.0f)
    {
        load(placed("bat_cave.000", "/Common/bat_cave", "bat_cave.kmf", 500, 300, angle));
        pass();
        return record<cTarmol2BatcaveScript, tCave>();
    }
    // A square reaching 50 to each side of the cave at (500, 300), more than its radius of 35.
    void captureCave() { area.captured = {pt(450, 250), pt(550, 250), pt(550, 350), pt(450, 350)}; }
    std::vector<std::string> batNames() const
    {
        std::vector<std::string> names;
        for (uint32_t i = 0, n = level->getNScriptComponent("tarmol2BloodBatScript"); i < n; ++i)
            names.push_back(level->getScriptComponent("tarmol2BloodBatScript", i)->getObject()->getObjectName());
        return names;
    }
};
} // namespace

TEST_F(Tarmol2Batcave, ACapturedCaveLetsItsBatsOutOneByOneToTheLevelEdge)
{
    tCave* c = loadCave();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->nBats, 3);
    EXPECT_FLOAT_EQ(c->radius, 35.0f);
    EXPECT_FLOAT_EQ(c->initPosition[2], 86.5f);
    EXPECT_NE(c->eyes, nullptr);
    EXPECT_GE(c->blinkTimer, 1.0f);
    EXPECT_LE(c->blinkTimer, 6.0f);

    captureCave();
    EXPECT_EQ(capture("tarmol2BatcaveScript"), 1);
    EXPECT_EQ(c->state, tCave::STATE_RELEASING);
    EXPECT_EQ(told("batcaveCapturedAtPosition"), std::vector<std::string>{"500.000000, 300.000000"});
    EXPECT_EQ(sound.count("batCave"), 1);
    // An open cave is not captured again.
    EXPECT_EQ(capture("tarmol2BatcaveScript"), 1);
    // The second capture also returned 1, so only the unchanged number of calls shows that it had
    // no effect.
    EXPECT_EQ(told("batcaveCapturedAtPosition").size(), 1u);

    pass(); // the first bat leaves at once
    ASSERT_EQ(batNames().size(), 1u);
    EXPECT_EQ(told("collectCapturableObjectScriptComponents").size(), 1u);
    auto* bat = static_cast<tCreatureRecord*>(
        component("tarmol2BloodBatScript")->getEnvironment()->getParameter("tCreatureRecord"));
    EXPECT_EQ(bat->isSeakingLevelEdge, 1);
    EXPECT_TRUE(bat->flyingDirection == -1 || bat->flyingDirection == 1);
    EXPECT_FLOAT_EQ(bat->initPosition[0], 500.0f);
    EXPECT_FLOAT_EQ(bat->initPosition[1], 300.0f);

    // Monsters stopped: no bat leaves.
    rules->monsterStop = 1;
    // 400 passes are well over the 255 or fewer that separate two bats below, so a cave that
    // ignored monsterStop would be caught here.
    pass(400);
    EXPECT_EQ(batNames().size(), 1u);
    rules->monsterStop = 0;
    // No bat after 245 passes and one within the next 10 puts the interval at about 250. The 400
    // stopped passes did not count towards it, or the bat would have come sooner.
    pass(245);
    EXPECT_EQ(batNames().size(), 1u);
    pass(10);
    EXPECT_EQ(batNames().size(), 2u);
    pass(260);
    ASSERT_EQ(batNames().size(), 3u);
    for (const char* name : {"caveBat2", "caveBat1", "caveBat0"}) {
        bool found = false;
        // rfind from position 0 matches only at the start, so the object name may go on after the
        // number.
        for (const std::string& n : batNames()) found = found || n.rfind(name, 0) == 0;
        EXPECT_TRUE(found) << name;
    }
    EXPECT_EQ(c->state, tCave::STATE_EMPTY);
    EXPECT_EQ(c->nBats, 0);
    EXPECT_EQ(sound.count("batReleased"), 3);
    pass(600);
    EXPECT_EQ(batNames().size(), 3u); // an empty cave stays empty
}

TEST_F(Tarmol2Batcave, ACaveOfNoBatsEmptiesWithoutACountThatWraps)
{
    write("ini/config/batcave.ini", "nBats=0\nreleaseTime=1\n");
    tCave* c = loadCave(3.14159265f);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->directionId, 2);
    captureCave();
    capture("tarmol2BatcaveScript");
    pass(200);
    EXPECT_EQ(c->state, tCave::STATE_EMPTY);
    // Taking one from a count of zero would give -1 or a huge number, depending on its type; it
    // has to stay 0.
    EXPECT_EQ(c->nBats, 0);
    EXPECT_TRUE(batNames().empty());
}

TEST_F(Tarmol2Batcave, TheEyesBlinkOnlyWhileTheGameRuns)
{
    tCave* c = loadCave();
    ASSERT_NE(c, nullptr);
    c->blinkTimer = 0.01f;
    rules->paused = 1;
    pass(10);
    // One running pass is enough to use up 0.01, as the check after the pause shows, so ten paused
    // passes that leave it alone prove that the timer stands still.
    EXPECT_FLOAT_EQ(c->blinkTimer, 0.01f);
    rules->paused = 0;
    pass();
    EXPECT_EQ(c->isBlinking, 1);
    EXPECT_FLOAT_EQ(c->blinkTimer, 0.1f);
    pass(6);
    EXPECT_EQ(c->isBlinking, 0);
    EXPECT_GE(c->blinkTimer, 1.0f);
}
