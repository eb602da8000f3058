#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/config/lockit.h"
#include "game/brevoldtrack/hud/brevoldtrackhudscript.h"
#include "game/brevoldtrack/text/brevoldtracklocformat.h"
#include "game/brevoldtrack/race/brevoldtrackloopscript.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "game/brevoldtrack/hud/brevoldtracksummaryscreenscript.h"
#include "game/brevoldtrack/racefakes.h"
#include "implementation/kernel/kernelcontext.h"
#include "script/nativestructcontainer.h"
#include "script/scriptenvironment.h"
#include "support/logcapture.h"

namespace {

using tSummary = cBrevoldTrackSummaryScreenScriptNativeStruct;
// This value in a time means no finish. It is formatted as dashes, and when it is in both times of
// a two-player race the result is a draw.
constexpr float DNF = cBrevoldTrackSummaryScreenScript::NOT_FINISHED;

// Translations chosen by the test.
class cTableLocKit : public cLocKit {
public:
    std::string from, to;
    // Translates on an exact match only; other texts, and null, come back as they were. The
    // returned pointer is into the string held here, so it lasts only until that string is
    // changed.
    const char* getLocText(const char* reference) override
    {
        return reference && from == reference ? to.c_str() : reference;
    }
};

// A race whose second entry earned a 10 % bonus on a car score of 100.
class cBonusSummary : public cBrevoldTrackSummaryScreenScript {
protected:
    // The bonus goes by player id and not by row, so it stays with the same player when sorting
    // moves the entry.
    bool entryBonus(tSummary* s, int32_t entry, float* score, float* bonus) override
    {
        const bool has = s->playerIDs[entry] == 1;
        *score = has ? 100.0f : 0.0f;
        *bonus = has ? 0.1f : 0.0f;
        return has;
    }
};

class BrevoldTrackSummary : public testing::Test {
protected:
    // The summary's record must point to the HUD and loop environments before init runs, so those
    // two are created first. The rates set here are shared by the tests: a step of 0.5 s takes 50
    // points, and 50 points are worth one second.
    void SetUp() override
    {
        createKernelContext();
        setKernelFactory(ClassID::SCRIPT_ENVIRONMENT, createScriptEnvironment);
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, container);
        setKernelService(ClassID::KERNEL_TIMER, &timer);
        setKernelService(ClassID::LOC_KIT, &kit);
        registerBrevoldTrackScriptData();
        hudEnvironment = hudScript.createEnvironment();
        hud = cBrevoldTrackHudScript::getRecord(hudEnvironment);
        loopEnvironment = loopScript.createEnvironment();
        environment = script.createEnvironment();
        s = cBrevoldTrackSummaryScreenScript::getRecord(environment);
        s->hudScriptEnvironment = hudEnvironment;
        s->loopScriptEnvironment = loopEnvironment;
        s->summaryScoreDecreasePerMin = 100.0f;
        s->summaryOneSecTimePriceInScores = 50.0f;
        s->active = 1;
        script.init(environment);
    }
    void TearDown() override
    {
        script.exit(environment);
        script.destroyEnvironment(environment);
        loopScript.destroyEnvironment(loopEnvironment);
        hudScript.destroyEnvironment(hudEnvironment);
        unregisterBrevoldTrackScriptData();
        setKernelService(ClassID::LOC_KIT, nullptr);
        setKernelService(ClassID::KERNEL_TIMER, nullptr);
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, nullptr);
        // The container is a raw pointer owned by the fixture. It goes only after the environments
        // are destroyed and its service slot is cleared.
        delete container;
        destroyKernelContext();
    }
    // Appends at the current count, so the order of calls is the order before sorting. The index
    // is not checked against the size of the arrays.
    void entry(const char* name, int32_t id, float time, float score)
    {
        const int32_t i = s->nPlayerEntry++;
        s->playerNames[i] = name;
        s->playerIDs[i] = id;
        s->times[i] = time;
        s->scores[i] = score;
    }
    // Steps until the lines are all shown (0.5 s each).
    void showLines()
    {
        // The step length stays at 0.5 after this helper, and steps run later by a test use it
        // too.
        timer.step = 0.5f;
        for (int i = 0; i < 6; ++i) script.step(environment);
    }

    LogScope log;
    cNativeStructContainer* container = new cNativeStructContainer();
    racetest::cStepTimer timer;
    cTableLocKit kit;
    cBrevoldTrackHudScript hudScript;
    cBrevoldTrackLoopScript loopScript;
    cBonusSummary script;
    IScriptEnvironment* hudEnvironment = nullptr;
    IScriptEnvironment* loopEnvironment = nullptr;
    IScriptEnvironment* environment = nullptr;
    cBrevoldTrackHudScriptNativeStruct* hud = nullptr;
    tSummary* s = nullptr;
};

TEST_F(BrevoldTrackSummary, TimeTexts)
{
    // Minutes, seconds and hundredths, cut and not rounded: 83.456 s is 1 min 23 s and 45
    // hundredths, and 0.999 s stays at 99. A negative time shows as zero, while the sentinel gets
    // dashes.
    const struct {
        float seconds;
        const char* text;
    } rows[] = {{83.456f, "01:23:45"}, {-3.0f, "00:00:00"}, {DNF, "--:--:--"}, {0.999f, "00:00:99"}};
    for (const auto& row : rows) {
        char text[12];
        cBrevoldTrackSummaryScreenScript::formatTime(row.seconds, text, sizeof(text));
        EXPECT_STREQ(text, row.text) << row.seconds;
    }
}

TEST_F(BrevoldTrackSummary, LinesAppearSortedAndEmptyRowsShowDashes)
{
    s->nPlayer = 3;
    entry("SLOW", 2, 95.0f, 0.0f);
    entry("PLAYER", 0, 90.0f, 0.0f);
    entry("FAST", 1, 90.0f, 0.0f); // as fast as the player: the stable sort keeps the player first
    s->visible = 1;
    showLines();
    EXPECT_STREQ(hud->summaryName_0, "PLAYER");
    EXPECT_STREQ(hud->summaryName_1, "FAST");
    EXPECT_STREQ(hud->summaryName_2, "SLOW");
    // Position labels count from 1 and the other row fields from 0, so sumscrPos4 and
    // summaryName_3 are in the same row, the first one without a player.
    EXPECT_STREQ(hud->sumscrPos3, "3");
    EXPECT_STREQ(hud->sumscrPos4, "-");
    EXPECT_STREQ(hud->summaryName_3, "-");
    EXPECT_STREQ(hud->summaryTime_4, "--:--:--");
    EXPECT_STREQ(hud->summaryScore_4, "-");
    EXPECT_STREQ(hud->sumscrTitle, "SUMMARY");
    EXPECT_EQ(s->calculateFinalTimeState, 1);
}

TEST_F(BrevoldTrackSummary, NobodyFinishedIsADraw)
{
    s->nPlayer = 2;
    entry("A", 0, DNF, 0.0f);
    entry("B", 2, DNF, 0.0f);
    s->visible = 1;
    showLines();
    script.step(environment); // nothing to count: bonus stage
    script.step(environment); // final
    EXPECT_EQ(s->calculateFinalTimeState, 2);
    EXPECT_STREQ(hud->sumscrNoWinner, "Draw Game");
    EXPECT_STREQ(hud->sumscrWinner, "");
    EXPECT_STREQ(hud->summaryTime_0, "--:--:--");
    EXPECT_TRUE(log->contains("Summary Screen Winner shown"));
}

TEST_F(BrevoldTrackSummary, ScoresCountIntoTimeOnAFixedClock)
{
    s->nPlayer = 1;
    entry("PLAYER", 0, 60.0f, 250.0f);
    s->visible = 1;
    showLines();
    timer.step = 0.5f;
    for (int i = 0; i < 5; ++i) script.step(environment); // 2.5 s at 100 points a second
    EXPECT_FLOAT_EQ(s->scores[0], 0.0f);
    // The time falls by the points taken divided by the price of a second: 250 / 50 = 5, so 60
    // becomes 55.
    EXPECT_FLOAT_EQ(s->times[0], 55.0f); // 250 points at 50 a second
    EXPECT_STREQ(hud->summaryTime_0, "00:55:00");
}

TEST_F(BrevoldTrackSummary, ASecondWorthNoPointsTakesNoTime)
{
    // With a price of zero the points still drain, 250 - 100 = 150, but no time is worked out from
    // them. Dividing by this price would make the time infinite.
    s->summaryOneSecTimePriceInScores = 0.0f;
    s->nPlayer = 1;
    entry("PLAYER", 0, 60.0f, 250.0f);
    EXPECT_TRUE(cBrevoldTrackSummaryScreenScript::countScores(s, 100.0f));
    EXPECT_FLOAT_EQ(s->times[0], 60.0f);
    EXPECT_FLOAT_EQ(s->scores[0], 150.0f);
    s->visible = 1;
    showLines();
    s->returnKeyPressed = 1;
    script.step(environment);
    EXPECT_FLOAT_EQ(s->times[0], 60.0f);
    EXPECT_EQ(s->calculateFinalTimeState, 2);
}

// One key has two meanings: while scores are counting it jumps to the final result, and on the
// final result it closes the screen.
TEST_F(BrevoldTrackSummary, ReturnDuringCountingFinishesWithTheBonusThenContinues)
{
    s->nPlayer = 2;
    entry("PLAYER", 0, 60.0f, 500.0f);
    entry("AI", 1, 61.0f, 300.0f);
    s->visible = 1;
    showLines();
    s->returnKeyPressed = 1;
    script.step(environment);
    EXPECT_EQ(s->calculateFinalTimeState, 2);
    // 500 points at 50 a second are 10 seconds, and this player has no bonus.
    EXPECT_FLOAT_EQ(s->times[0], 50.0f);
    // The step counts its 50 points before it takes the key; the 200 left,
    // with the 10 % bonus, are 4.4 seconds.
    EXPECT_STREQ(hud->summaryName_1, "AI");
    // The last step of showLines has already taken 50 of the 300 points and this step takes 50
    // more, together 2 seconds. The rest is 200 * 1.1 / 50 = 4.4, so 61 - 2 - 4.4 = 54.6.
    EXPECT_NEAR(s->times[1], 54.6f, 1e-4f);
    EXPECT_STREQ(hud->summaryWinnerName, "PLAYER");
    s->returnKeyPressed = 1;
    script.step(environment);
    EXPECT_EQ(s->visible, 0);
    EXPECT_EQ(cBrevoldTrackLoopScript::getRaceState(loopEnvironment)->showAfterSummaryScreen, 2);
}

TEST_F(BrevoldTrackSummary, TheBonusPopsBeforeItIsAdded)
{
    s->nPlayer = 2;
    entry("PLAYER", 0, 60.0f, 0.0f);
    entry("AI", 1, 70.0f, 0.0f);
    s->visible = 1;
    showLines(); // the last of these steps has nothing to count: the bonus texts
    EXPECT_EQ(s->timeBonusAdded, 1);
    EXPECT_STREQ(hud->summaryBonus_1, "+10%");
    // The scale waits in the summary's record for one step. The next step copies it to the HUD and
    // sets it back to 0, so the pop is not started again.
    EXPECT_FLOAT_EQ(s->scoreScales[1], 2.0f);
    script.step(environment); // the pop goes to the HUD once
    EXPECT_FLOAT_EQ(hud->summaryScoreScale[1], 2.0f);
    EXPECT_FLOAT_EQ(s->scoreScales[1], 0.0f);
    EXPECT_EQ(s->timeBonusAdded, 1); // added once the pop has run
}

TEST_F(BrevoldTrackSummary, TranslatedFormatsMustTakeTheSameArguments)
{
    char found[8];
    // The result lists the conversion letters in order. A doubled percent sign takes no argument
    // and adds no letter; %n and length modifiers such as %ld are refused.
    EXPECT_TRUE(brevoldtrackformat::conversions("%s has %d seconds", found, sizeof(found)));
    EXPECT_STREQ(found, "sd");
    EXPECT_TRUE(brevoldtrackformat::conversions("+%d%%", found, sizeof(found)));
    EXPECT_STREQ(found, "d");
    EXPECT_FALSE(brevoldtrackformat::conversions("%n", found, sizeof(found)));
    EXPECT_FALSE(brevoldtrackformat::conversions("%ld", found, sizeof(found)));

    kit.from = "Congratulations! Tutorial%02d completed!";
    // Formatting an int through %s would be undefined behaviour, so the script keeps the reference
    // text and logs the mismatch. The number shown is the id plus one: 2 gives 03.
    kit.to = "TUTORIAL %s DONE"; // a text where a number is passed
    s->tutorialSummaryScreen = 1;
    s->tutorialID = 2;
    s->visible = 1;
    script.step(environment);
    EXPECT_STREQ(hud->tutSumscrFinished, "Congratulations! Tutorial03 completed!");
    EXPECT_TRUE(log->contains("does not take the arguments <d>"));
    kit.to = "TUTORIAL %d DONE";
    // The screen is hidden for one step and shown again so that its text is built anew with the
    // changed translation.
    s->visible = 0;
    script.step(environment);
    s->visible = 1;
    script.step(environment);
    EXPECT_STREQ(hud->tutSumscrFinished, "TUTORIAL 3 DONE");
}

} // namespace
