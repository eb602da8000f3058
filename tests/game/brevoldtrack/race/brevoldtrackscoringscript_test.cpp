/*
 * Drives the scoring script one update at a time and checks how speed, drift, drafting, items,
 * walls and nitro change a race score. The fixture builds an environment on fake services and
 * keeps a pointer into its record: a test writes inputs there, calls pass(), then reads the score,
 * the pending tmp amounts or the HUD texts back. With a timer step of 0.1 and a pay time of one
 * second, ten passes make one second, and many expected numbers rest on that. The last two tests
 * stand apart: one checks format strings, the other loads the settings from disk with the kernel
 * started up.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "base/baseinit.h"
#include "game/brevoldtrack/records/brevoldtrackfields.h"
#include "game/brevoldtrack/records/brevoldtrackscoringdata.h"
#include "game/brevoldtrack/race/brevoldtrackscoringscript.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "game/brevoldtrack/racefakes.h"
#include "game/brevoldtrack/racerecords.h"
#include "base/object/object.h"
#include "physics/physx/ngeometryphysicscomponent.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/kernelinit.h"
#include "script/nativestructcontainer.h"
#include "script/scriptenvironment.h"
#include "script/scriptinit.h"
#include "support/logcapture.h"
#include "support/testfiles.h"

using namespace racetest;

namespace {

// Gives each test a fresh scoring environment, with s pointing straight into that environment's
// record. A value written through s is therefore seen by the next pass without any further call,
// and s is dead once the environment is destroyed.
class BrevoldTrackScoring : public testing::Test {
protected:
    BrevoldTrackScoring()
    {
        // The context has to exist before services and the factory can be registered in it. The
        // factory and the record types must be in place before createEnvironment, and the settings
        // made through s come last because the record only exists from then on.
        createKernelContext();
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, &structs);
        setKernelService(ClassID::KERNEL_TIMER, &timer);
        setKernelFactory(ClassID::SCRIPT_ENVIRONMENT, createScriptEnvironment);
        registerBrevoldTrackScriptData();
        installFakeRecords(&structs);
        timer.step = 0.1f;
        environment = script.createEnvironment();
        s = cBrevoldTrackScoringScript::getRecord(environment);
        s->timeToGetScore = 1.0f;
        s->speedScore = 100.0f;
        s->driftScore = 100.0f;
        s->pointsNeededToChargeNitro = 1000;
        s->encourageTextShowTime = 2.0f;
        // -1 means that no encouragement text is showing or has shown. Zero would not do, because
        // 0 is a valid text ID, as the threshold test uses it.
        s->currEncourageTextIdx = s->prevEncourageTextIdx = -1;
        s->carEffectScriptData = &effect;
    }
    ~BrevoldTrackScoring() override
    {
        // The lists hang off the record, so they are freed while the environment still holds it. A
        // test that never called setDriftTexts leaves both pointers null from the zeroed record,
        // and free accepts null.
        std::free(s->encourageDriftScores);
        std::free(s->encourageDriftTextIDs);
        script.destroyEnvironment(environment);
        if (hud) releaseKernelObject(hud);
        removeFakeRecords(&structs);
        unregisterBrevoldTrackScriptData();
        destroyKernelContext();
    }

    void pass(int n = 1, const char* text = nullptr)
    {
        // The text argument goes to updateScore unchanged. The tests pass "f" to force pending
        // points to be paid now, while null leaves payment to the usual waiting time.
        for (int i = 0; i < n; ++i) cBrevoldTrackScoringScript::updateScore(environment, text);
    }

    void makeHud()
    {
        // The HUD is a plain environment holding just the parameters the tests need, so what the
        // script writes can be read back by name. Tests that skip this call leave hudEnvironmnet
        // null and so cover scoring without a HUD.
        hud = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
        for (const char* name : {"totalScore", "scorePlus", "scoreMinus", "scoreBonus", "encourageText", "infoText",
                                 "scoreDrafting", "movingScorePlus", "movingScoreMinus"})
            hud->addParameter(SCRIPT_PARAMETER_TEXT, name);
        for (const char* name : {"scoreBonusScale", "scoreScale", "encourageTextVisible", "draftingTextVisibility"})
            hud->addParameter(SCRIPT_PARAMETER_FLOAT, name);
        hud->addParameter(SCRIPT_PARAMETER_INT32, "bonusScoreMoveIsEnabled");
        s->hudEnvironmnet = hud;
    }
    const char* hudText(const char* name) { return static_cast<const char*>(hud->getParameter(name)); }

    void setDriftTexts(std::initializer_list<int32_t> scores, std::initializer_list<int32_t> ids)
    {
        // The count comes from the scores alone, so ids needs an entry for each threshold. The
        // arrays come from malloc because the fixture's destructor gives them back with free; call
        // this once per test, or the first pair of pointers is lost.
        s->nEncourageDriftText = int32_t(scores.size());
        s->encourageDriftScores = static_cast<int32_t*>(std::malloc(scores.size() * sizeof(int32_t)));
        s->encourageDriftTextIDs = static_cast<int32_t*>(std::malloc(ids.size() * sizeof(int32_t)));
        std::copy(scores.begin(), scores.end(), s->encourageDriftScores);
        std::copy(ids.begin(), ids.end(), s->encourageDriftTextIDs);
    }

    cNativeStructContainer structs;
    cStepTimer timer;
    cBrevoldTrackScoringScript script;
    IScriptEnvironment* environment = nullptr;
    IScriptEnvironment* hud = nullptr;
    tBrevoldTrackScoringRecord* s = nullptr;
    tFakeEffect effect{};
};

} // namespace

// Pins the parts of the records whose byte positions must not move. Adding, removing or reordering
// a member ahead of a checked one shifts its offset and fails here. From the first pointer on,
// only alignment is checked for the scoring record, since later offsets depend on the pointer
// size.
TEST_F(BrevoldTrackScoring, RecordLayoutUpToTheFirstPointerIsTheFixedOne)
{
    EXPECT_EQ(offsetof(tBrevoldTrackScoringRecord, timeToGetScore), 36u);
    EXPECT_EQ(offsetof(tBrevoldTrackScoringRecord, raceMode), 52u);
    EXPECT_EQ(offsetof(tBrevoldTrackScoringRecord, contactObjects) % alignof(void*), 0u);
    EXPECT_EQ(offsetof(tBrevoldTrackLanGameRecord, player0Name), 200u);
    EXPECT_EQ(offsetof(tBrevoldTrackLanGameRecord, playerUserIDs), 400u);
    EXPECT_EQ(offsetof(tBrevoldTrackLanGameRecord, nPlayer), 408u);
    // A new environment's record: all zero but the three factors.
    EXPECT_EQ(s->runOutScroreDecreaseModifier, 1.0f);
    EXPECT_EQ(s->knockoutLapScoreModifier, 1.0f);
    EXPECT_EQ(s->nitroUseBonus, 1.0f);
    // The environment lays the members out where the record has them.
    EXPECT_EQ(environment->getParameter("environmentLoaded"), static_cast<void*>(&s->environmentLoaded));
    EXPECT_EQ(environment->getParameter("nitroScoreBonusDisabled"), static_cast<void*>(&s->nitroScoreBonusDisabled));

    tBrevoldTrackLanGameRecord lan;
    initBrevoldTrackLanGameRecord(&lan);
    EXPECT_EQ(lan.player3Reset, FLT_MAX);
    EXPECT_EQ(lan.startCountdown, FLT_MAX);
    EXPECT_EQ(lan.summaryNeverShown, 1);
    EXPECT_EQ(lan.countdown, 0.0f);
}

// Ten passes are one second, so the score equals the rate per second. Speed is measured from the
// start speed of 0.2 up to 1: 0.6 gives (0.6 - 0.2) / 0.8 = 0.5, hence 50 of 100 points. A speed
// of 1.5 is held at 1 and the bonus of 0.5 then makes 100 * 1.5 = 150.
TEST_F(BrevoldTrackScoring, SpeedPaysAboveTheStartOnly)
{
    struct tCase {
        float speed;
        float speedBonus;
        float perSecond;
    } cases[] = {
        {0.0f, 0.0f, 0.0f},   // standing
        {0.2f, 0.0f, 0.0f},   // at the start speed
        {NAN, 0.0f, 0.0f},    // no number counts as the start speed
        {0.6f, 0.0f, 50.0f},  // half way
        {1.0f, 0.0f, 100.0f}, // full speed
        {1.5f, 0.5f, 150.0f}, // above full counts as full, with the bonus
    };
    s->isSpeedScoreEnabled = 1;
    for (const tCase& c : cases) {
        s->score = 0.0f;
        s->scoringSpeed = c.speed;
        s->speedBonus = c.speedBonus;
        pass(10);
        EXPECT_NEAR(s->score, c.perSecond, 0.01f) << c.speed;
        // The test never sets speedStart, and the record starts with it at zero, so the 0.2 must
        // have been written by the update itself.
        EXPECT_EQ(s->speedStart, 0.2f);
    }
}

// Drift points wait in tmpDriftScores until they have stood still for timeToGetScore. Twenty
// passes at 13 points make 260 pending; nine idle passes are 0.9 seconds and pay nothing, and the
// tenth completes the second. Payment moves the amount into score and accumulatedDriftingScore and
// empties the pending value.
TEST_F(BrevoldTrackScoring, DriftPaysOnceItStopsGrowingOrWhenForced)
{
    s->isDriftScoreEnabled = 1;
    s->scoringDrift = 1.0f; // 13 points a pass
    pass(20);
    EXPECT_EQ(s->score, 0.0f); // still growing: never paid
    EXPECT_EQ(s->tmpScore, 260);
    s->scoringDrift = 0.0f;
    pass(9);
    EXPECT_EQ(s->score, 0.0f);
    pass(1); // one second unchanged
    EXPECT_NEAR(s->score, 260.0f, 0.01f);
    EXPECT_NEAR(s->accumulatedDriftingScore, 260.0f, 0.01f);
    EXPECT_EQ(s->tmpDriftScores, 0.0f);

    s->scoringDrift = 1.0f;
    pass(5);
    s->scoringDrift = 0.0f;
    // Five passes add 65 pending points, and the forced pass pays them at once instead of after
    // ten idle ones.
    pass(1, "f");
    EXPECT_NEAR(s->score, 260.0f + 65.0f, 0.01f);
}

// Drafting pays by the speed points of each second behind the other car, so
// a second earns the same at any frame rate.
TEST_F(BrevoldTrackScoring, DraftingPaysPerSecondWhateverTheFrameRate)
{
    s->isDraftScoreEnabled = 1;
    s->draftingScore = 20.0f;
    for (float step : {0.1f, 0.02f, 1.0f / 60.0f}) {
        timer.step = step;
        s->tmpDraftScore = 0.0f;
        s->scoringSpeed = 0.6f; // half the speed points: 50 a second
        s->scoringDraft = 0.5f;
        // The pass count is one second at each step size: 10, 50 and 60 passes. Each should gather
        // 0.5 * 20 * 50 = 500 points. A formula that forgot to scale by the step would give a
        // different sum for each rate, and the tolerance of 1 only absorbs rounding.
        pass(int(std::lround(1.0f / step)));
        EXPECT_NEAR(s->tmpDraftScore, 0.5f * 20.0f * 50.0f, 1.0f) << step;
    }
    s->tmpDraftScore = 0.0f;
    s->scoringSpeed = 0.1f; // too slow to earn anything
    pass(10);
    EXPECT_EQ(s->tmpDraftScore, 0.0f);
}

// Both events are one-shot flags: the pass that handles one clears it again, so the next pass does
// not repeat the reset. A replaced car loses its pending item points without being paid for them,
// and the replacement costs 200, so 1000 becomes 800 and not 1100.
TEST_F(BrevoldTrackScoring, ReloadAndResetDropWhatIsPending)
{
    s->tmpDriftScores = 500.0f;
    s->environmentLoaded = 1;
    pass();
    EXPECT_EQ(s->tmpDriftScores, 0.0f);
    EXPECT_EQ(s->environmentLoaded, 0);

    s->score = 1000.0f;
    s->tmpItemScores = 300.0f;
    s->minusPointsForReplace = 200.0f;
    s->carReplaced = 1;
    pass();
    EXPECT_EQ(s->score, 800.0f);
    EXPECT_EQ(s->tmpItemScores, 0.0f);
    EXPECT_EQ(s->carReplaced, 0);
    EXPECT_EQ(s->tmpScore, -200); // the penalty shows while pending
}

// The highest threshold reached picks the text: 250 passes 100 and 200 but not 300, so the second
// ID, 1, is chosen. The IDs skip 2 on purpose of the check, so an index returned in place of an ID
// would fail at 350. The previous text matters only for chains, where 3 leads to 13 and 13 to 14.
TEST_F(BrevoldTrackScoring, EncouragementByThresholdsAndChains)
{
    setDriftTexts({100, 200, 300}, {0, 1, 3});
    struct tCase {
        float drift;
        int32_t previous;
        int32_t text;
    } cases[] = {
        {90.0f, -1, -1},  // below the first threshold
        {250.0f, -1, 1},  // "Stylish Spin"
        {350.0f, -1, 3},  // "Drift King"
        {350.0f, 3, 13},  // "Double Drift King" after a king
        {350.0f, 13, 14}, // "Triple Drift King"
        {350.0f, 14, 14}, // and stays triple
    };
    for (const tCase& c : cases) {
        s->tmpDriftScores = c.drift;
        s->prevEncourageTextIdx = c.previous;
        s->currEncourageTextIdx = -1;
        pass(1, "f"); // the first forced pass pays at once without a text
        // The first forced pass used up the pending drift, so the amount is put back before the
        // pass under test. tmpScore is set to match it, as it would be after a normal drift.
        s->tmpDriftScores = c.drift;
        s->tmpScore = int32_t(c.drift);
        pass(1, "f");
        EXPECT_EQ(s->currEncourageTextIdx, c.text) << c.drift << " after " << c.previous;
    }
    // A text ends after its show time and becomes the previous one.
    s->currEncourageTextIdx = 3;
    s->encourageTextTime = 0.0f;
    // Twenty passes of 0.1 add up to the show time of 2 seconds set in the fixture.
    pass(20);
    EXPECT_EQ(s->currEncourageTextIdx, -1);
    EXPECT_EQ(s->prevEncourageTextIdx, 3);
}

// The rows run in order on one record, and only the score, the key and the used flag are set anew,
// so nitro started in one row carries on into the next. A pass spends 500 * 0.1 = 50 points, and
// firing adds the price of 100 once: 1500 - 100 - 50 = 1350. In the last row 20 - 50 would be
// negative and is held at 0.
TEST_F(BrevoldTrackScoring, NitroChargesFromTheScoreAndSpendsIt)
{
    s->nitroPrice = 100;
    s->nitroDecreaseFactor = 500.0f;
    struct tStep {
        float score;
        float key;
        int32_t effectUsed;
        float scoreAfter;
        float level;
        int32_t canUse;
    } steps[] = {
        {500.0f, 0.0f, 0, 500.0f, 0.0f, 0},     // not charged: no level
        {1500.0f, 0.0f, 0, 1500.0f, 1.0f, 0},   // charged, key up
        {1500.0f, 1.0f, 1, 1350.0f, 1.0f, 1},   // pressed: the price, then 50 a pass
        {1350.0f, 1.0f, 0, 1300.0f, 1.0f, 1},   // held
        {20.0f, 1.0f, 0, 0.0f, 0.0f, 0},        // spent below zero: ends at 0
    };
    effect.nitroKey = 0.0f;
    for (const tStep& st : steps) {
        s->score = st.score;
        effect.nitroKey = st.key;
        effect.nitroUsed = st.effectUsed;
        pass();
        EXPECT_NEAR(s->score, st.scoreAfter, 0.01f) << st.score;
        EXPECT_EQ(effect.nitroLevel, st.level) << st.score;
        EXPECT_EQ(s->canUseNitro, st.canUse) << st.score;
        EXPECT_GE(s->score, 0.0f);
    }
}

TEST_F(BrevoldTrackScoring, ScoreIsCappedAndKnockoutScorePaidWithoutAHud)
{
    // 99990 + 50 would be 100040, so the sum is cut to 99999. The pending knockout points are
    // still cleared in full, and the part above the cap is lost.
    s->score = 99990.0f;
    s->tmpKnockoutScore = 50.0f;
    pass();
    EXPECT_EQ(s->score, 99999.0f);
    EXPECT_EQ(s->tmpKnockoutScore, 0.0f);
    // Without control nothing is scored.
    tFakeCar car{};
    IScriptEnvironment* carEnvironment = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
    // A new parameter starts at 0, so the car is without control until it is set to 1 below. From
    // then on five passes at full speed earn 5 * 10 = 50 points.
    carEnvironment->addParameter(SCRIPT_PARAMETER_INT32, "haveControl");
    effect.carControlScriptEnvironment = carEnvironment;
    s->score = 0.0f;
    s->isSpeedScoreEnabled = 1;
    s->scoringSpeed = 1.0f;
    pass(5);
    EXPECT_EQ(s->score, 0.0f);
    carEnvironment->setInt32("haveControl", 1);
    pass(5);
    EXPECT_NEAR(s->score, 50.0f, 0.01f);
    // The effect record is unhooked before the environment is released, so it never points at a
    // released object.
    effect.carControlScriptEnvironment = nullptr;
    releaseKernelObject(carEnvironment);
    (void)car;
}

// Follows one drift through the HUD: pending in scorePlus, then paid into the total, then the
// bonus. The bonus is a separate payment, 130 * 0.5 = 65, held back until its message ends, which
// is why the score stands at 130 before it reaches 195.
TEST_F(BrevoldTrackScoring, HudShowsTotalPendingAndBonus)
{
    makeHud();
    s->driftBonus = 0.5f;
    s->isDriftScoreEnabled = 1;
    s->scoringDrift = 1.0f;
    pass(10); // 130 pending
    EXPECT_STREQ(hudText("scorePlus"), "130");
    EXPECT_STREQ(hudText("totalScore"), "0");
    s->scoringDrift = 0.0f;
    // Ten unchanged passes are needed for payment; this runs one more.
    pass(11);
    // Paid: 130, and a bonus of half of it that pays when its message ends.
    EXPECT_STREQ(hudText("scoreBonus"), "+65 Drift Bonus");
    EXPECT_NEAR(s->score, 130.0f, 0.01f);
    pass(30);
    EXPECT_NEAR(s->score, 195.0f, 0.01f);
    EXPECT_STREQ(hudText("scoreBonus"), "");
    EXPECT_STREQ(hudText("totalScore"), "195");

    // The nitro hint, once the score is above 1000 and nitro never fired.
    s->score = 1500.0f;
    s->nitroKeyCode = 42;
    pass();
    EXPECT_NE(std::strstr(hudText("infoText"), "to use nitro!"), nullptr);
    s->score = 500.0f;
    pass();
    EXPECT_STREQ(hudText("infoText"), "");
}

// A contact with a dynamic physics component counts as an item, one without as a wall. The item
// pays 300 * (1 + 0.5) = 450 and its touched flag then blocks a second payment, however long the
// contact lasts. A wall drops the pending 450 and takes 10 points from the score.
TEST_F(BrevoldTrackScoring, ItemsPayTheFirstCarOnceAndWallsDropPending)
{
    // One item type, one prop of it and one wall, in tables as init builds them.
    cObject prop, wall;
    auto* propPhysics = new cNGeometryPysicsComponent();
    propPhysics->setDynamic(true);
    prop.setComponent(OBJECT_PHYSICS_COMPONENT, propPhysics);
    wall.setComponent(OBJECT_PHYSICS_COMPONENT, new cNGeometryPysicsComponent());
    IObject* list[] = {&prop};
    bool touched[] = {false};
    IObject** lists[] = {list};
    bool* flags[] = {touched};
    int32_t counts[] = {1};
    int32_t scores[] = {300};
    s->nItem = 1;
    s->itemScores = scores;
    s->nItemInstances = counts;
    s->itemInstances = lists;
    s->itemTouched = flags;
    s->isItemScoreEnabled = 1;
    s->itemBonus = 0.5f;

    IObject* contacts[] = {&prop};
    s->contactObjects = contacts;
    s->nContactObjects = 1;
    pass();
    EXPECT_EQ(s->tmpItemScores, 450.0f);
    EXPECT_TRUE(touched[0]);
    pass(); // still touching: the prop paid already
    EXPECT_EQ(s->tmpItemScores, 450.0f);
    EXPECT_EQ(s->carCollidedWithWall, 0);

    contacts[0] = &wall;
    s->scoringSpeed = 0.5f;
    s->collisionScore = 100.0f;
    s->score = 500.0f;
    pass();
    EXPECT_EQ(s->carCollidedWithWall, 1);
    EXPECT_EQ(s->tmpItemScores, 0.0f);
    EXPECT_NEAR(s->score, 490.0f, 0.01f);
    EXPECT_NEAR(s->tmpCollisionScores, 10.0f, 0.01f);

    // Put back by the race: it pays again.
    touched[0] = false;
    contacts[0] = &prop;
    // With the penalty off and the flag cleared, the prop is paid as if new. The pending sum is
    // 450 and not 900 because the wall had emptied it.
    s->wallCollisionPenaltyDisabled = 1;
    pass();
    EXPECT_EQ(s->tmpItemScores, 450.0f);
    // The tables are locals of this test, so the record lets go of them before they go out of
    // scope and the fixture tears the environment down.
    s->itemScores = nullptr;
    s->nItemInstances = nullptr;
    s->itemInstances = nullptr;
    s->itemTouched = nullptr;
    s->nItem = 0;
}

// A format whose conversions differ from the arguments passed makes printf-style calls undefined,
// so a translated text has to be compared first. Flags, width, precision and length modifiers do
// not count: "%5.1f" is just f and "%ld" is d. "%%" takes no argument, whereas "*" takes an extra
// one and is refused, as is a lone "%" at the end.
TEST(BrevoldTrackFields, TranslatedFormatsMustTakeTheConversionsPassed)
{
    struct tCase {
        const char* format;
        const char* conversions;
        bool matches;
    } cases[] = {
        {"You have %d seconds to finish the race!", "d", true},
        {"Noch %d Sekunden!", "d", true},
        {"%s fell out from the race!", "s", true},
        {"%s fell out after %d laps", "s", false}, // one more than passed
        {"%d fell out", "s", false},               // wrong kind
        {"100%% done in %d", "d", true},           // a literal percent
        {"%5.1f points", "f", true},
        {"%*d", "d", false},                       // a width nobody passes
        {"%n", "n", false},                        // never
        {"plain", "", true},
        {"%ld", "d", true},
        {"ends in %", "", false},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(brevoldfields::formatConversionsAre(c.format, c.conversions), c.matches) << c.format;
}

// Runs the script's own init and exit against the sample data, so it starts the kernel, script and
// base parts itself and shuts them down in reverse order. The values expected here come from the
// data directory and differ from the fixture's, such as a pay time of 1.5.
TEST(BrevoldTrackScoringSample, ScoreIniFillsTheRecordAndExitFreesItsLists)
{
    initKernel();
    initScript();
    initBase();
    registerBrevoldTrackScriptData();
    char* here = getcwd(nullptr, 0);
    // The data files are opened by relative path, so the working directory moves there for the
    // test and is put back afterwards for the tests that follow.
    ASSERT_EQ(chdir((sourceDir() + "/data").c_str()), 0);
    {
        // The inner block ends the log capture and the script before the shutdown calls below run.
        LogScope log;
        cBrevoldTrackScoringScript script;
        IScriptEnvironment* environment = script.createEnvironment();
        tBrevoldTrackScoringRecord* s = cBrevoldTrackScoringScript::getRecord(environment);
        script.init(environment);
        EXPECT_EQ(cBrevoldTrackScoringScript::getUseCount(), 1u);
        EXPECT_FLOAT_EQ(s->timeToGetScore, 1.5f);
        EXPECT_EQ(s->pointsNeededToChargeNitro, 1000);
        // An ASSERT, since the next lines read index 1 and a shorter list would put them out of
        // bounds. The drift text count is guarded the same way before index 3.
        ASSERT_EQ(s->nItem, 2);
        EXPECT_STREQ(s->itemNames[1], "pole");
        EXPECT_EQ(s->itemScores[1], 300);
        ASSERT_EQ(s->nEncourageDriftText, 4);
        EXPECT_EQ(s->encourageDriftScores[3], 800);
        EXPECT_EQ(s->encourageDriftTextIDs[3], 3);
        EXPECT_EQ(s->currEncourageTextIdx, -1);
        ASSERT_NE(s->nItemInstances, nullptr); // the shared tables, empty without a level
        EXPECT_EQ(s->nItemInstances[0], 0);
        script.exit(environment);
        EXPECT_EQ(s->itemNames, nullptr);
        EXPECT_EQ(cBrevoldTrackScoringScript::getUseCount(), 0u);
        script.destroyEnvironment(environment);
        EXPECT_FALSE(log->contains("Failed to open"));
    }
    ASSERT_EQ(chdir(here), 0);
    std::free(here);
    unregisterBrevoldTrackScriptData();
    shutdownBase();
    shutdownScript();
    shutdownKernel();
}
