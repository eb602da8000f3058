/*
 * Checks the award screen in two parts: its static layout and choice functions on plain numbers,
 * then its step on records of the HUD, loop, summary and achievement scripts. In the second part a
 * test queues achievement numbers, sets times and race flags, and calls the step; the texts, the
 * visible state and the flag that holds the race are read back from the records. The step takes
 * true for the screen after the race and false for notices during it. The last test adds a fake
 * level to see which objects stay shown when the HUD is hidden and shown.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/config/lockit.h"
#include "base/object/object.h"
#include "game/brevoldtrack/hud/brevoldtrackawardscreen.h"
#include "game/brevoldtrack/hud/brevoldtrackhudscript.h"
#include "game/brevoldtrack/hud/brevoldtracksummaryscreenscript.h"
#include "game/brevoldtrack/race/brevoldtrackachievementscript.h"
#include "game/brevoldtrack/race/brevoldtrackloopscript.h"
#include "game/brevoldtrack/racefakes.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "implementation/base/ilevel.h"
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
    // Each group moves by the heights of the absent sections above it, less half of all absent
    // heights, which keeps the rest centred. Here 0.675 and 1.3405 are missing, so s = 2.0155: the
    // first two groups move by -1.00775, the third, past only one absent section, by 0.675 -
    // 1.00775 = -0.33275, and those after it by +1.00775.
    const float s = 0.6750001f + 1.3405f;
    const float expected[tAwards::NUM_GROUPS] = {-s / 2, -s / 2, 0.6750001f - s / 2, s / 2, s / 2, s / 2};
    for (int g = 0; g < tAwards::NUM_GROUPS; ++g) EXPECT_FLOAT_EQ(dy[g], expected[g]) << g;
    tAwards::layoutOffsets(true, true, true, true, dy);
    for (float d : dy) EXPECT_FLOAT_EQ(d, 0.0f);
}

// The places of the race and car pictures fill from the left, so one car
// stands at the far left; the backdrop, centred, must reach it and the title.
TEST(BrevoldTrackAwardLayout, TheBackdropHoldsTheTitleAndEveryShownPicture)
{
    using tSpan = tAwards::tSpan;
    // A span is a centre and a half width, so its far edge lies at |x| + halfWidth: 1.7 + 0.9 =
    // 2.6 for the buttons and 5.55 + 1.3 = 6.85 for the first place.
    const tSpan title{0.0f, 1.3f}, buttons{1.7f, 0.9f};
    const tSpan place[4] = {{-5.55f, 1.3f}, {-1.85f, 1.3f}, {1.85f, 1.3f}, {5.55f, 1.3f}}; // picture or name
    struct tCase {
        const char* what;
        std::vector<tSpan> shown;
        float reach; // the farthest edge the backdrop must hold
    };
    const tCase cases[] = {
        {"the title and buttons only", {title, buttons}, 2.6f},
        {"one car, at the first place", {title, buttons, place[0]}, 6.85f},
        {"two cars", {title, buttons, place[0], place[1]}, 6.85f},
        {"four cars", {title, buttons, place[0], place[1], place[2], place[3]}, 6.85f},
        {"a name wider than the title, on the right", {title, {0.8f, 3.2f}}, 4.0f},
        {"the title wider than everything else", {{0.0f, 3.0f}, {-2.4f, 0.3f}}, 3.0f},
    };
    for (const tCase& c : cases) {
        const float half =
            tAwards::backdropWidthScale(c.shown.data(), uint32_t(c.shown.size())) * tAwards::BACKDROP_HALF_WIDTH;
        for (const tSpan& span : c.shown) {
            EXPECT_GE(half, std::fabs(span.x) + span.halfWidth) << c.what;
        }
        EXPECT_NEAR(half, c.reach + 0.7f, 1e-4f) << c.what; // with its margin
    }
    // Nothing draws past the model's own width, which fills a 4:3 window.
    const tSpan tooWide[] = {title, {-6.0f, 3.0f}};
    // 6 + 3 + 0.7 = 9.7 is past the model's half width, so the scale stops at 1.
    EXPECT_FLOAT_EQ(tAwards::backdropWidthScale(tooWide, 2), 1.0f);
}

TEST(BrevoldTrackAwardLayout, MedalsPanelsPagesAndPictures)
{
    // A medal needs a time strictly under its limit, and the best one reached counts: 65 misses 60
    // but beats 70.
    EXPECT_EQ(tAwards::medalFor(59.0f, 60.0f, 70.0f, 80.0f), tAwards::GOLD);
    EXPECT_EQ(tAwards::medalFor(65.0f, 60.0f, 70.0f, 80.0f), tAwards::SILVER);
    EXPECT_EQ(tAwards::medalFor(80.0f, 60.0f, 70.0f, 80.0f), tAwards::NO_MEDAL); // equal to bronze: none
    EXPECT_TRUE(tAwards::showsMedalSection(75.0f, 80.0f, 0.0f, 0));              // no best time yet
    EXPECT_FALSE(tAwards::showsMedalSection(75.0f, 80.0f, 74.0f, 0));            // not better than the best
    EXPECT_FALSE(tAwards::showsMedalSection(75.0f, 80.0f, 0.0f, 1));             // free play
    // Only the first count gives 1, only the second gives 2 and neither gives 3, the case the
    // level test below runs into.
    EXPECT_EQ(tAwards::panelIndex(2, 0), 1);
    EXPECT_EQ(tAwards::panelIndex(0, 3), 2);
    EXPECT_EQ(tAwards::panelIndex(0, 0), 3);
    // Alpha rises over the first half second and falls over the last of a 2 s page: 0.1 * 2 = 0.2,
    // and (2 - 1.75) * 2 = 0.5.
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

// Holds the records that the award step reads and writes, joined by pointers: the achievement
// record leads to the HUD and loop environments, the loop record to the summary. None of the other
// scripts is stepped, so the tests write the fields those would change.
class BrevoldTrackAwards : public testing::Test {
protected:
    void SetUp() override
    {
        createKernelContext();
        // Order counts here: the factory and the record container come first, then the record
        // descriptions, and only then the environments built from them.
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
        // The kernel holds plain pointers to the timer and the container. They are cleared before
        // the container is deleted, and that happens only after the environments and record
        // descriptions are gone.
        setKernelService(ClassID::KERNEL_TIMER, nullptr);
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, nullptr);
        delete container;
        destroyKernelContext();
    }
    // Queue entries as the grants and the medal checks leave them (room for ten).
    void grant(std::initializer_list<int32_t> numbers)
    {
        // Writes straight into the queue with no check for room or repeats, so a test must not
        // queue more than ten in all.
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
    // 95 s is over the bronze time and the queue is empty, so there is neither a medal nor an
    // achievement to show.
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
    // A page lasts 2 s, so with a 1 s clock it takes three steps: one to its middle, one to its
    // end, and one that puts up the next. Five achievements make the pages 1-2, 3-4 and 5, and
    // each loop of three steps below moves on by one page.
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
    // -1 marks a screen the player has closed, apart from 0 for one not opened yet; later steps
    // leave it shut.
    EXPECT_EQ(s->awardsScreenIsVisible, -1);
    EXPECT_EQ(race->waitForAchievementShowing, 0);
    EXPECT_STREQ(hud->awardsHeader, "");
}

TEST_F(BrevoldTrackAwards, OneAchievementKeepsItsPageAndAMedalNamesTheGoldTime)
{
    grant({7});
    // 65 s is under silver's 70 but not gold's 60, so the text names silver and offers gold, whose
    // 60 s are printed as 1:00:00.
    race->playerTime = 65.0f;
    summary->nPlayerEntry = 1;
    summary->times[0] = 65.0f;
    raceOver();
    tAwards::step(environment, true);
    ASSERT_EQ(s->awardsScreenIsVisible, 1);
    EXPECT_STREQ(hud->awardedMedalTextHeader, "YOU REACHED SILVER TIME TROPHY!");
    EXPECT_STREQ(hud->awardedMedalTextDesc, "GO AHEAD FOR GOLD TIME[1:00:00]");
    // 5 s is well past one page, yet with no other page to turn to the text stays and does not
    // fade.
    timer.step = 5.0f;
    tAwards::step(environment, true);
    EXPECT_STREQ(hud->leftAchivementDesc, "achievementName7");
    EXPECT_FLOAT_EQ(hud->awardAchievementAlpha, 1.0f);
}

TEST_F(BrevoldTrackAwards, InTheRaceEachGrantIsANoticeInTurn)
{
    // Number 31 gives the silver medal's notice, not a named achievement, so its lines hold the
    // silver time and the player's time instead of a description.
    grant({4, 31});
    tAwards::step(environment, false);
    EXPECT_STREQ(hud->achievementName, "achievementName4");
    EXPECT_STREQ(hud->achievementLine1, "achievementDesc4Line1");
    EXPECT_FLOAT_EQ(hud->achievementTextVisible, 4.0f);
    EXPECT_EQ(race->waitForAchievementShowing, 1);
    tAwards::step(environment, false); // the notice is still up
    EXPECT_STREQ(hud->achievementName, "achievementName4");
    // The step takes the next entry only when the last notice has run out. Nothing in this test
    // counts that time down, so it is set to 0 by hand.
    hud->achievementTextVisible = 0.0f;
    tAwards::step(environment, false);
    EXPECT_STREQ(hud->achievementName, "SILVER Medal Awarded");
    EXPECT_STREQ(hud->achievementLine1, "Silver time: 01:10:00");
    EXPECT_STREQ(hud->achievementLine2, "Your time: 99:59:99"); // no summary entry of the player
}

// The HUD level's groups as the award screen and the HUD show and hide them.
struct tGroupLevel : ILevel {
    void print() override {}
    void echo() override {}
    void hideObject(IObject* o, int32_t) override { shown[o] = false; }
    void showObject(IObject* o, int32_t) override { shown[o] = true; }
    IObject* createInstance(int32_t, const char*, IObject*) override { return nullptr; }
    void releaseInstance(IObject*) override {}
    uint8_t getActiveGroupIndex(const char* name) override
    {
        for (size_t i = 0; i < groups.size(); ++i)
            if (groups[i] == name) return uint8_t(i);
        return NO_GROUP;
    }
    uint32_t getNObjectInGroup(uint8_t g) override
    {
        // An index past the known groups gives 0, so a loop up to this count never reaches
        // getObjectFromGroup, which does not check its arguments.
        return g < groups.size() ? uint32_t(members[groups[g]].size()) : 0;
    }
    IObject* getObjectFromGroup(uint8_t g, uint32_t i) override { return members[groups[g]][i]; }
    IObject* getInstanceByName(const char* name) override { return byName.count(name) ? byName[name] : nullptr; }
    IObject* add(const std::string& name, const std::string& group)
    {
        objects.push_back(std::make_unique<cObject>());
        IObject* o = objects.back().get();
        byName[name] = o;
        if (std::find(groups.begin(), groups.end(), group) == groups.end()) groups.push_back(group);
        members[group].push_back(o);
        return o;
    }
    // An object that was never shown or hidden counts as not shown; a name that was never added
    // throws.
    bool isShown(const char* name) { return shown[byName.at(name)]; }

    std::vector<std::unique_ptr<cObject>> objects;
    std::vector<std::string> groups;
    std::map<std::string, std::vector<IObject*>> members;
    std::map<std::string, IObject*> byName;
    std::map<IObject*, bool> shown;
};

// The HUD's hide takes the award groups off; a pause and resume while the
// screen is open must leave it whole, with only the backdrop it chose.
TEST_F(BrevoldTrackAwards, AHiddenAndShownHudLeavesTheScreenWhole)
{
    tGroupLevel level;
    for (const char* panel : {"back_pause.007", "back_pause.009", "back_pause.008", "back_pause.010"})
        level.add(panel, "award_header");
    level.add("award.000", "award_header");
    level.add("award.001", "award_medal");
    level.add("award.003", "award_achi");
    // Shares a group with award.003 but must end up hidden, so showing the group as a whole is not
    // enough.
    level.add("back_pause.019", "award_achi");
    level.add("award.006", "award_track");
    level.add("award.019", "award_cars");
    level.add("award.015", "award_buttons");
    level.add("speed", "hud");
    hud->level = &level;
    hud->hudGroupId = level.getActiveGroupIndex("hud");
    s->level = &level;
    hud->visible = hud->lastVisible = 0; // the race's end hid the HUD
    grant({3});
    race->playerTime = 95.0f;
    raceOver();
    tAwards::step(environment, true);
    ASSERT_EQ(s->awardsScreenIsVisible, 1);
    auto screenWhole = [&] {
        EXPECT_TRUE(level.isShown("award.000"));
        EXPECT_TRUE(level.isShown("award.003"));
        EXPECT_TRUE(level.isShown("award.015"));
        EXPECT_TRUE(level.isShown("back_pause.010")); // nothing unlocked: the last backdrop
        for (const char* absent : {"back_pause.007", "back_pause.009", "back_pause.008", "back_pause.019", "award.001",
                                   "award.006", "award.019"})
            EXPECT_FALSE(level.isShown(absent)) << absent;
    };
    screenWhole();

    // The HUD as its step turns it: shown on the resume, hidden on the next pause.
    for (int32_t visible : {1, 0, 1}) {
        hud->visible = visible;
        if (visible)
            hudScript.showHud(hud);
        else
            hudScript.hideHud(hud);
        // The HUD script's own step does not run here, so the test brings lastVisible in line
        // after the show or hide.
        hud->lastVisible = visible;
        if (!visible) {
            EXPECT_FALSE(level.isShown("award.003"));
        }
        // After a hide this step has to notice that the groups are gone and show the chosen ones
        // again, even while the HUD itself stays hidden.
        tAwards::step(environment, true);
        screenWhole();
    }
    EXPECT_TRUE(log->contains("Award screen shown again after the HUD was hidden")) << log->all();

    // Once the player chose, nothing of the screen comes back with the HUD.
    summary->returnKeyPressed = 1;
    tAwards::step(environment, true);
    ASSERT_EQ(s->awardsScreenIsVisible, -1);
    // With the state at -1, a hide and another step must not bring on the showing again that the
    // loop above relied on.
    hudScript.hideHud(hud);
    hud->visible = hud->lastVisible = 0;
    tAwards::step(environment, true);
    EXPECT_FALSE(level.isShown("award.000"));
    EXPECT_FALSE(level.isShown("award.003"));
    // The level is local and is gone before TearDown runs, so the records must not keep pointers
    // to it.
    hud->level = nullptr;
    s->level = nullptr;
}

} // namespace
