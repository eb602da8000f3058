#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "base/config/lockit.h"
#include "game/brevoldtrack/race/brevoldtrackachievementscript.h"
#include "game/brevoldtrack/hud/brevoldtrackawardscreen.h"
#include "game/brevoldtrack/hud/brevoldtrackhudscript.h"
#include "game/brevoldtrack/race/brevoldtrackloopscript.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "game/brevoldtrack/hud/brevoldtracksummaryscreenscript.h"
#include "game/brevoldtrack/racefakes.h"
#include "implementation/kernel/kernelcontext.h"
#include "script/nativestructcontainer.h"
#include "script/scriptenvironment.h"
#include "support/logcapture.h"

namespace {

using tAwards = cBrevoldTrackAwardScreen;

TEST(BrevoldTrackAwardLayout, AbsentSectionsCloseTheGap)
{
    float dy[tAwards::NUM_GROUPS];
    tAwards::layoutOffsets(false, false, true, true, dy);
    const float s = 0.6750001f + 1.3405f;
    const float expected[tAwards::NUM_GROUPS] = {-s / 2, -s / 2, 0.6750001f - s / 2, s / 2, s / 2, s / 2};
    for (int g = 0; g < tAwards::NUM_GROUPS; ++g) EXPECT_FLOAT_EQ(dy[g], expected[g]) << g;
    tAwards::layoutOffsets(true, true, true, true, dy);
    for (float d : dy) EXPECT_FLOAT_EQ(d, 0.0f);
}

TEST(BrevoldTrackAwardLayout, MedalsPanelsPagesAndPictures)
{
    EXPECT_EQ(tAwards::medalFor(59.0f, 60.0f, 70.0f, 80.0f), tAwards::GOLD);
    EXPECT_EQ(tAwards::medalFor(65.0f, 60.0f, 70.0f, 80.0f), tAwards::SILVER);
    EXPECT_EQ(tAwards::medalFor(80.0f, 60.0f, 70.0f, 80.0f), tAwards::NO_MEDAL); // equal to bronze: none
    EXPECT_TRUE(tAwards::showsMedalSection(75.0f, 80.0f, 0.0f, 0));              // no best time yet
    EXPECT_FALSE(tAwards::showsMedalSection(75.0f, 80.0f, 74.0f, 0));            // not better than the best
    EXPECT_FALSE(tAwards::showsMedalSection(75.0f, 80.0f, 0.0f, 1));             // free play
    EXPECT_EQ(tAwards::panelIndex(2, 0), 1);
    EXPECT_EQ(tAwards::panelIndex(0, 3), 2);
    EXPECT_EQ(tAwards::panelIndex(0, 0), 3);
    EXPECT_FLOAT_EQ(tAwards::pageAlpha(0.1f), 0.2f);
    EXPECT_FLOAT_EQ(tAwards::pageAlpha(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(tAwards::pageAlpha(1.75f), 0.5f);
    float u = 0, v = 0;
    tAwards::raceShotOffset(5, &u, &v);
    EXPECT_FLOAT_EQ(u, 0.23779297f);
    EXPECT_FLOAT_EQ(v, 0.10009766f);
    tAwards::carShotOffset(7, &u, &v);
    EXPECT_FLOAT_EQ(u, 2 * 0.20009765f);
    EXPECT_FLOAT_EQ(v, 0.25351563f);
}

class BrevoldTrackAwards : public testing::Test {
protected:
    void SetUp() override
    {
        createKernelContext();
        setKernelFactory(ClassID::SCRIPT_ENVIRONMENT, createScriptEnvironment);
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, container);
        setKernelService(ClassID::KERNEL_TIMER, &timer);
        registerBrevoldTrackScriptData();
        hudEnvironment = hudScript.createEnvironment();
        hud = cBrevoldTrackHudScript::getRecord(hudEnvironment);
        loopEnvironment = loopScript.createEnvironment();
        race = cBrevoldTrackLoopScript::getRaceState(loopEnvironment);
        summaryEnvironment = summaryScript.createEnvironment();
        summary = cBrevoldTrackSummaryScreenScript::getRecord(summaryEnvironment);
        race->summaryScreenData = summary;
        environment = achievementScript.createEnvironment();
        s = cBrevoldTrackAchievementScript::getRecord(environment);
        achievementScript.init(environment);
        s->hudScriptEnvironment = hudEnvironment;
        s->loopScriptEnvironment = loopEnvironment;
        s->raceGoldTime = 60.0f;
        s->raceSilverTime = 70.0f;
        s->raceBronzeTime = 80.0f;
    }
    void TearDown() override
    {
        achievementScript.exit(environment);
        achievementScript.destroyEnvironment(environment);
        summaryScript.destroyEnvironment(summaryEnvironment);
        loopScript.destroyEnvironment(loopEnvironment);
        hudScript.destroyEnvironment(hudEnvironment);
        unregisterBrevoldTrackScriptData();
        setKernelService(ClassID::KERNEL_TIMER, nullptr);
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, nullptr);
        delete container;
        destroyKernelContext();
    }
    // Queue entries as the grants and the medal checks leave them (room for ten).
    void grant(std::initializer_list<int32_t> numbers)
    {
        for (int32_t n : numbers) s->aquiredAchievementQueue[s->nAquiredAchievementInQueue++] = n;
    }
    // The race has ended and the summary asked for what follows it.
    void raceOver()
    {
        race->profileUpdated = 1;
        race->showAfterSummaryScreen = 2;
    }

    LogScope log;
    cNativeStructContainer* container = new cNativeStructContainer();
    racetest::cStepTimer timer;
    cBrevoldTrackHudScript hudScript;
    cBrevoldTrackLoopScript loopScript;
    cBrevoldTrackSummaryScreenScript summaryScript;
    cBrevoldTrackAchievementScript achievementScript;
    IScriptEnvironment *hudEnvironment = nullptr, *loopEnvironment = nullptr, *summaryEnvironment = nullptr,
                       *environment = nullptr;
    cBrevoldTrackHudScriptNativeStruct* hud = nullptr;
    cBrevoldTrackLoopScriptStruct* race = nullptr;
    cBrevoldTrackSummaryScreenScriptNativeStruct* summary = nullptr;
    tBrevoldTrackAchievementScriptRecord* s = nullptr;
};

TEST_F(BrevoldTrackAwards, ALostRaceWithNothingEarnedShowsNoScreen)
{
    race->playerTime = 95.0f;
    raceOver();
    tAwards::step(environment, true);
    EXPECT_NE(s->awardsScreenIsVisible, 1);
    EXPECT_EQ(race->waitForAchievementShowing, 0); // the race may end at once
    EXPECT_STREQ(hud->awardsHeader, "");
    // And it stays so: later steps neither open a screen nor hold the race.
    tAwards::step(environment, true);
    EXPECT_NE(s->awardsScreenIsVisible, 1);
    EXPECT_EQ(race->waitForAchievementShowing, 0);
}

// Achievements granted at the finish are still queued when the summary
// shows: the race waits for the award screen instead of ending on the
// summary's continue before the screen could open.
TEST_F(BrevoldTrackAwards, AchievementsOfTheFinishHoldTheRaceUntilTheScreenOpens)
{
    grant({0});
    race->playerTime = 95.0f;
    race->profileUpdated = 1;
    tAwards::step(environment, true); // the summary is still up
    EXPECT_EQ(race->waitForAchievementShowing, 1);
    EXPECT_EQ(s->awardsScreenIsVisible, 0);
    race->showAfterSummaryScreen = 2;
    tAwards::step(environment, true);
    EXPECT_EQ(s->awardsScreenIsVisible, 1);
    EXPECT_EQ(race->waitForAchievementShowing, 1);
}

TEST_F(BrevoldTrackAwards, FiveAchievementsPageByTwoAndContinueEndsTheRace)
{
    grant({1, 2, 3, 4, 5});
    race->playerTime = 95.0f;
    raceOver();
    tAwards::step(environment, true);
    ASSERT_EQ(s->awardsScreenIsVisible, 1);
    EXPECT_EQ(race->waitForAchievementShowing, 1);
    EXPECT_STREQ(hud->awardsHeader, "AWARDS !");
    EXPECT_STREQ(hud->leftAchivementDesc, "achievementName1");
    EXPECT_STREQ(hud->rightAchivementDesc, "achievementName2");
    timer.step = 1.0f;
    tAwards::step(environment, true); // 1 s left of the page
    EXPECT_FLOAT_EQ(hud->awardAchievementAlpha, 1.0f);
    tAwards::step(environment, true); // the page is over
    tAwards::step(environment, true);
    EXPECT_STREQ(hud->leftAchivementDesc, "achievementName3");
    for (int i = 0; i < 3; ++i) tAwards::step(environment, true);
    EXPECT_STREQ(hud->leftAchivementDesc, "achievementName5");
    EXPECT_STREQ(hud->rightAchivementDesc, "");
    for (int i = 0; i < 3; ++i) tAwards::step(environment, true);
    EXPECT_STREQ(hud->leftAchivementDesc, "achievementName1"); // round again

    summary->returnKeyPressed = 1; // CONTINUE is selected
    tAwards::step(environment, true);
    EXPECT_EQ(s->awardsScreenIsVisible, -1);
    EXPECT_EQ(race->waitForAchievementShowing, 0);
    EXPECT_STREQ(hud->awardsHeader, "");
}

TEST_F(BrevoldTrackAwards, OneAchievementKeepsItsPageAndAMedalNamesTheGoldTime)
{
    grant({7});
    race->playerTime = 65.0f;
    summary->nPlayerEntry = 1;
    summary->times[0] = 65.0f;
    raceOver();
    tAwards::step(environment, true);
    ASSERT_EQ(s->awardsScreenIsVisible, 1);
    EXPECT_STREQ(hud->awardedMedalTextHeader, "YOU REACHED SILVER TIME TROPHY!");
    EXPECT_STREQ(hud->awardedMedalTextDesc, "GO AHEAD FOR GOLD TIME[1:00:00]");
    timer.step = 5.0f;
    tAwards::step(environment, true);
    EXPECT_STREQ(hud->leftAchivementDesc, "achievementName7");
    EXPECT_FLOAT_EQ(hud->awardAchievementAlpha, 1.0f);
}

TEST_F(BrevoldTrackAwards, InTheRaceEachGrantIsANoticeInTurn)
{
    grant({4, 31});
    tAwards::step(environment, false);
    EXPECT_STREQ(hud->achievementName, "achievementName4");
    EXPECT_STREQ(hud->achievementLine1, "achievementDesc4Line1");
    EXPECT_FLOAT_EQ(hud->achievementTextVisible, 4.0f);
    EXPECT_EQ(race->waitForAchievementShowing, 1);
    tAwards::step(environment, false); // the notice is still up
    EXPECT_STREQ(hud->achievementName, "achievementName4");
    hud->achievementTextVisible = 0.0f;
    tAwards::step(environment, false);
    EXPECT_STREQ(hud->achievementName, "SILVER Medal Awarded");
    EXPECT_STREQ(hud->achievementLine1, "Silver time: 01:10:00");
    EXPECT_STREQ(hud->achievementLine2, "Your time: 99:59:99"); // no summary entry of the player
}

} // namespace
