/*
 * Runs the loop script of each race type in steps of 0.1 seconds and checks when a mode takes
 * control from a car, ends the race or writes to the HUD. A test calls start() first, which makes
 * the script, its environment and the shared race state, then puts fake cars and the HUD into the
 * mode's record. Where a mode needs setup or a start, initGameMode and startGameMode follow, and
 * after that the test changes laps, positions or contacts between steps. Results come back through
 * the same car records, as haveControl turning 0 or a new drive modifier. Most modes count the
 * start crossing as lap 1, so one full lap reads as 2.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "game/brevoldtrack/hud/brevoldtrackmessageboxscript.h"
#include "game/brevoldtrack/race/brevoldtrackracetype.h"
#include "game/brevoldtrack/race/brevoldtrackloopscript.h"
#include "game/brevoldtrack/records/brevoldtrackcarcontrolscriptdata.h"
#include "game/brevoldtrack/records/brevoldtrackloopscriptmodedata.h"
#include "game/brevoldtrack/race/modes/brevoldtrackloopscriptlapmodes.h"
#include "game/brevoldtrack/race/modes/brevoldtrackloopscripttimedmodes.h"
#include "game/brevoldtrack/race/modes/brevoldtrackloopscripttutorial.h"
#include "game/brevoldtrack/race/brevoldtrackpause.h"
#include "game/brevoldtrack/records/brevoldtrackscoringdata.h"
#include "game/brevoldtrack/race/brevoldtrackscoringscript.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "base/object/object.h"
#include "game/brevoldtrack/racefakes.h"
#include "game/brevoldtrack/racerecords.h"
#include "implementation/kernel/kernelcontext.h"
#include "script/nativestructcontainer.h"
#include "script/scriptcomponent.h"
#include "script/scriptenvironment.h"
#include "support/logcapture.h"

using namespace racetest;

namespace {

// Owns what the modes share: the services, a HUD environment and five fake cars. The script
// belongs to the resource and the environment to the script, so neither raw pointer may be used
// after resource is reset.
class BrevoldTrackTimedModes : public testing::Test {
protected:
    BrevoldTrackTimedModes()
    {
        createKernelContext();
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, &structs);
        setKernelService(ClassID::KERNEL_TIMER, &timer);
        setKernelFactory(ClassID::SCRIPT_ENVIRONMENT, createScriptEnvironment);
        registerBrevoldTrackScriptData();
        installFakeRecords(&structs);
        timer.step = 0.1f;
        hud = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
        for (const char* name : {"raceTime", "laps", "playerPos", "infoText", "encourageText"})
            hud->addParameter(SCRIPT_PARAMETER_TEXT, name);
        hud->addParameter(SCRIPT_PARAMETER_INT32, "visible");
        hud->setInt32("visible", 1);
        // Control starts at 1 for each fake car, so a 0 found later can only come from the mode
        // under test.
        for (tFakeCar& car : cars) car.haveControl = 1;
    }
    ~BrevoldTrackTimedModes() override
    {
        // Tests that never call start() leave the environment null and skip this. Otherwise exit
        // and destroyEnvironment need the script, so both run before the resource that owns it
        // goes, and the HUD is released last because the mode's record may still point to it.
        if (environment) {
            script->exit(environment);
            script->destroyEnvironment(environment);
        }
        resource.reset();
        releaseKernelObject(hud);
        removeFakeRecords(&structs);
        unregisterBrevoldTrackScriptData();
        destroyKernelContext();
    }

    template <typename R>
    R* start(int32_t raceType, const char* structName)
    {
        // Replacing the resource destroys the former script, so an environment made by it has to
        // be destroyed before start() is called again. The record is looked up by name and cast to
        // R without a check: the name and the type must belong together, and an unknown name gives
        // null.
        resource.reset(new cBrevoldTrackLoopScriptResource(raceType));
        script = resource->getLoopScript();
        environment = script->createEnvironment();
        race = cBrevoldTrackLoopScript::getRaceState(environment);
        race->raceMode = raceType;
        return static_cast<R*>(environment->getParameter(structName));
    }
    void step(int n = 1)
    {
        for (int i = 0; i < n; ++i) script->stepGameMode(environment);
    }
    const char* hudText(const char* name) { return static_cast<const char*>(hud->getParameter(name)); }

    // Declared first, so it is constructed before the other members and destroyed after them, and
    // it captures messages from the whole life of the fixture.
    LogScope log;
    cNativeStructContainer structs;
    cStepTimer timer;
    std::unique_ptr<cBrevoldTrackLoopScriptResource> resource;
    cBrevoldTrackLoopScript* script = nullptr;
    IScriptEnvironment* environment = nullptr;
    IScriptEnvironment* hud = nullptr;
    cBrevoldTrackLoopScriptStruct* race = nullptr;
    tFakeCar cars[5] = {};
};

} // namespace

TEST_F(BrevoldTrackTimedModes, EachRaceTypeGetsItsModeAndRecord)
{
    // Every type, the lap modes too, without the game having set anything up.
    struct tCase {
        int32_t type;
        const char* record;
    } cases[] = {
        {RACE_TYPE_RACE, "cBrevoldTrackLoopScriptRaceNativeStruct"},
        {RACE_TYPE_KNOCKOUT, "cBrevoldTrackLoopScriptKnockoutNativeStruct"},
        {RACE_TYPE_RUN_OUT, "cBrevoldTrackLoopScriptRunOutNativeStruct"},
        {RACE_TYPE_TIME_TRIAL, "cBrevoldTrackLoopScriptTimeTrialNativeStruct"},
        {RACE_TYPE_NEVER_GIVE_UP, "cBrevoldTrackLoopScriptNeverGiveUpNativeStruct"},
        {RACE_TYPE_MARATHON, "cBrevoldTrackLoopScriptMarathonNativeStruct"},
        {RACE_TYPE_TIME_WINDOW, "cBrevoldTrackLoopScriptTimeWindowNativeStruct"},
        {RACE_TYPE_DELIVERY, "cBrevoldTrackLoopScriptDeliveryNativeStruct"},
        {RACE_TYPE_HIT_THE_POLES, "cBrevoldTrackLoopScriptHitThePolesNativeStruct"},
        {RACE_TYPE_TUTORIAL, "cBrevoldTrackLoopScriptTutorialNativeStruct"},
        {RACE_TYPE_SUDDEN_DEATH, "cBrevoldTrackLoopScriptSuddenDeathNativeStruct"},
    };
    // Each resource is local to its pass and its environment is destroyed before it goes. The
    // fixture's own script and environment stay null throughout, which keeps this test independent
    // of start().
    for (const tCase& c : cases) {
        cBrevoldTrackLoopScriptResource made(c.type);
        IScriptEnvironment* e = made.getLoopScript()->createEnvironment();
        EXPECT_NE(e->getParameter(c.record), nullptr) << c.type;
        made.getLoopScript()->destroyEnvironment(e);
    }
    // The free drive is the loop script itself, with no mode record.
    cBrevoldTrackLoopScriptResource freeDrive(RACE_TYPE_FREE_DRIVE);
    IScriptEnvironment* e = freeDrive.getLoopScript()->createEnvironment();
    for (const tCase& c : cases) EXPECT_EQ(e->getParameter(c.record), nullptr) << c.type;
    freeDrive.getLoopScript()->destroyEnvironment(e);
}

// Each completed lap takes 10 percent of the first limit, not of the previous one: 60, 54, 48. A
// compounded cut would give 48.6 for the third lap. The checks then follow the clock past the last
// limit.
TEST_F(BrevoldTrackTimedModes, TimeTrialLimitsShrinkPerLapAndRunOut)
{
    auto* m = start<tBrevoldTrackLoopScriptTimeTrialRecord>(RACE_TYPE_TIME_TRIAL,
                                                            "cBrevoldTrackLoopScriptTimeTrialNativeStruct");
    m->maxLapTimeLimit = 60.0f;
    m->timeDecreasePercentage = 10;
    m->carControlScriptNativeStructs[0] = &cars[0];
    m->hudScriptEnvironment = hud;
    script->initGameMode(environment);
    auto* trial = static_cast<cBrevoldTrackLoopScriptTimeTrial*>(script);

    // Fifty steps are 5.0 seconds, and the step that sees lap 1 makes 5.1. The clock is not reset
    // at this crossing, unlike at the later ones, where one step leaves just 0.1.
    step(50); // 5 s before the start line
    cars[0].laps = 1; // the crossing that starts the race keeps those 5 s
    step();
    EXPECT_FLOAT_EQ(trial->getLapTimeLimit(0), 60.0f);
    EXPECT_NEAR(trial->getLapTime(0), 5.1f, 1e-4f);
    struct tLap {
        int32_t laps;
        float limit;
    } laps[] = {{2, 54.0f}, {3, 48.0f}};
    for (const tLap& lap : laps) {
        cars[0].laps = lap.laps;
        step();
        EXPECT_FLOAT_EQ(trial->getLapTimeLimit(0), lap.limit) << lap.laps;
        EXPECT_NEAR(trial->getLapTime(0), 0.1f, 1e-5f);
    }
    // The HUD counts down: 48.0 - 0.1 leaves 47.90 seconds.
    EXPECT_STREQ(hudText("raceTime"), "00:47:90");
    EXPECT_STREQ(hudText("laps"), "3");
    // The limit of lap 3 runs out: the car is done, its time stops at the limit.
    step(480);
    EXPECT_EQ(cars[0].haveControl, 0);
    EXPECT_FLOAT_EQ(trial->getLapTime(0), 48.0f);
    EXPECT_STREQ(hudText("raceTime"), "00:00:00");
    step(10);
    EXPECT_EQ(log->count("Time trial: the lap time of 48.00 s is over"), 1u); // said once
}

// The leader is the car with the greatest distance value, and it gets 1.2. The others gain their
// gap to it divided by the maximum of 100, limited to 1: car 0 is 50 behind and gets 1.2 + 0.5 =
// 1.7, while car 2 is 250 behind and gets 1.2 + 1 = 2.2.
TEST_F(BrevoldTrackTimedModes, NeverGiveUpPushesTheCarsBehind)
{
    auto* m = start<tBrevoldTrackLoopScriptNeverGiveUpRecord>(RACE_TYPE_NEVER_GIVE_UP,
                                                              "cBrevoldTrackLoopScriptNeverGiveUpNativeStruct");
    m->neverGiveUpMaxDistanceFromFirst = 100.0f;
    m->neverGiveUpLapsToWin = 3;
    m->carControlScriptNativeStructs[0] = &cars[0];
    step();
    EXPECT_FLOAT_EQ(cars[0].drivemodifier, 1.2f); // alone: the leader

    for (int i = 1; i < 3; ++i) m->carControlScriptNativeStructs[i] = &cars[i];
    cars[0].distanceFromPlayerCar = 0.0f;
    cars[1].distanceFromPlayerCar = 50.0f;  // the leader
    cars[2].distanceFromPlayerCar = -200.0f; // far behind: capped
    // Three laps to win means a count of 4, since the start crossing is counted too. Reaching it
    // takes control away but leaves the modifier as it was.
    cars[1].laps = 4;                        // done
    step();
    EXPECT_FLOAT_EQ(cars[0].drivemodifier, 1.7f);
    EXPECT_FLOAT_EQ(cars[1].drivemodifier, 1.2f);
    EXPECT_FLOAT_EQ(cars[2].drivemodifier, 2.2f);
    EXPECT_EQ(cars[0].haveControl, 1);
    EXPECT_EQ(cars[1].haveControl, 0);
}

// Each completed lap is a decision point. The car in first place is asked whether to go on, with
// the game paused, while one in any other place loses control and the race ends. The three parts
// of the test cover the leader, a car in second place and a leader without a window to ask in.
TEST_F(BrevoldTrackTimedModes, MarathonGoesOnForTheLeaderAndEndsForTheOthers)
{
    auto* m =
        start<tBrevoldTrackLoopScriptMarathonRecord>(RACE_TYPE_MARATHON, "cBrevoldTrackLoopScriptMarathonNativeStruct");
    IScriptEnvironment* window = intEnvironment({"visible"});
    cBrevoldTrackPause pause;
    race->pauseNode = &pause;
    m->gameWindowScriptEnvironment = window;
    m->hudScriptEnvironment = hud;
    m->carControlScriptNativeStructs[0] = &cars[0];
    script->initGameMode(environment);
    cars[0].playerPos = 1;
    cars[0].laps = 1;
    step(10);
    EXPECT_EQ(readInt(window, "visible"), 0); // the start crossing is no lap
    cars[0].laps = 2;
    step();
    EXPECT_EQ(readInt(window, "visible"), 1);
    EXPECT_EQ(pause.getRequest(), 1);
    EXPECT_EQ(race->quitRace, 0);
    EXPECT_STREQ(hudText("raceTime"), "00:00:10"); // the new lap's first step

    script->restartGameMode(environment);
    EXPECT_EQ(readInt(window, "visible"), 0);
    // The restarted race gets its start crossing first, so that the count of 2 below is again one
    // completed lap.
    cars[0].laps = 1;
    step();
    cars[0].playerPos = 2;
    cars[0].laps = 2;
    step();
    EXPECT_EQ(cars[0].haveControl, 0);
    EXPECT_EQ(race->quitRace, 1);

    // Without a marathon window the leader is asked by the pause window, and
    // the race is not left paused behind nothing.
    m->gameWindowScriptEnvironment = nullptr;
    script->restartGameMode(environment);
    // The pause request, quitRace and haveControl still hold results from the parts above. They
    // are cleared by hand so that the checks below can only see what the next lap does.
    pause.setRequest(0);
    race->quitRace = 0;
    cars[0].haveControl = 1;
    cars[0].playerPos = 1;
    cars[0].laps = 1;
    step();
    cars[0].laps = 2;
    step();
    EXPECT_EQ(race->doPause, 1);
    EXPECT_EQ(pause.getRequest(), 0);
    EXPECT_EQ(race->quitRace, 0);
    // The pause object is a local and is gone before the fixture's destructor calls exit on the
    // script, so the race state drops its pointer here.
    race->pauseNode = nullptr;
    delete window;
}

// Time drains at factor * (1 - velocity / 60) per second and not at all from 60 up: 30 gives 2 *
// 0.5 = 1, and standing gives the full 2. NaN drains like standing still. Ten steps are one
// second, so the five rows use up 5 of the 10 seconds and the car keeps control.
TEST_F(BrevoldTrackTimedModes, TimeWindowDrainsBelowSixty)
{
    auto* m = start<tBrevoldTrackLoopScriptTimeWindowRecord>(RACE_TYPE_TIME_WINDOW,
                                                             "cBrevoldTrackLoopScriptTimeWindowNativeStruct");
    m->timeWindowTime = 10.0f;
    m->timeWindowTimeDecreaseFactor = 2.0f;
    m->timeWindowLapsToWin = 2;
    step(); // no player entry: nothing to time
    m->carControlScriptEnvironments[0] = &cars[0];
    script->initGameMode(environment);
    struct tCase {
        float velocity;
        float perSecond;
    } cases[] = {{30.0f, 1.0f}, {60.0f, 0.0f}, {90.0f, 0.0f}, {0.0f, 2.0f}, {NAN, 2.0f}};
    for (const tCase& c : cases) {
        const float before = m->timeWindowPlayerTime[0];
        cars[0].velocity = c.velocity;
        step(10);
        EXPECT_NEAR(before - m->timeWindowPlayerTime[0], c.perSecond, 1e-4f) << c.velocity;
        // Only slot 0 has a car, yet slot 7 has to show the same remaining time.
        EXPECT_FLOAT_EQ(m->timeWindowPlayerTime[7], m->timeWindowPlayerTime[0]);
    }
    EXPECT_EQ(cars[0].haveControl, 1);
    // Two laps to win are reached at a count of 3, the start crossing included.
    cars[0].laps = 3;
    step();
    EXPECT_EQ(cars[0].haveControl, 0);
}

// A pole counts for the first slot that touches it and is then marked in poleIsHit. Both cars
// touch poleA, so it goes to slot 0 and car 1 is left with poleB; the object that is not in the
// pole list counts for nobody. Three steps with the same contacts still give one hit each.
TEST_F(BrevoldTrackTimedModes, HitThePolesCountsEachPoleOnceForTheFirstCar)
{
    auto* m = start<tBrevoldTrackLoopScriptHitThePolesRecord>(RACE_TYPE_HIT_THE_POLES,
                                                              "cBrevoldTrackLoopScriptHitThePolesNativeStruct");
    cObject poleA, poleB, other;
    m->numPoles = 2;
    // The tables are on the heap because killGameMode disposes of them and clears the pointers.
    // The poles themselves are locals and stay with the test.
    m->poles = static_cast<IObject**>(std::calloc(2, sizeof(IObject*)));
    m->poleIsHit = static_cast<uint8_t*>(std::calloc(2, 1));
    m->poles[0] = &poleA;
    m->poles[1] = &poleB;
    IObject* contacts0[] = {&poleA};
    IObject* contacts1[] = {&other, &poleA, &poleB};
    cars[0].contactObjects = contacts0;
    cars[0].nContactObjets = 1;
    cars[1].contactObjects = contacts1;
    cars[1].nContactObjets = 3;
    m->carControlScriptEnvironments[0] = &cars[0];
    m->carControlScriptEnvironments[1] = &cars[1];
    script->initGameMode(environment);
    step(3);
    EXPECT_EQ(m->hitPoles[0], 1); // slot 0 comes first in the same step
    EXPECT_EQ(m->hitPoles[1], 1);
    // The lap count ends the mode for this car alone; the other keeps driving.
    cars[1].laps = 2;
    step();
    EXPECT_EQ(cars[1].haveControl, 0);
    EXPECT_EQ(cars[0].haveControl, 1);
    script->restartGameMode(environment);
    EXPECT_EQ(m->hitPoles[0], 0);
    EXPECT_EQ(m->poleIsHit[0], 0);
    // The pole tables go with the mode.
    script->killGameMode(environment);
    EXPECT_EQ(m->poles, nullptr);
    EXPECT_EQ(m->numPoles, 0);
}

// The lap count that matters is the package's, not the car's: cars[0].laps stays 0 all through,
// and the car still loses control once the package reads 2. A restart sets the package back to 0,
// or the next race would end on its first step.
TEST_F(BrevoldTrackTimedModes, DeliveryEndsWhenThePackageHasDoneItsLap)
{
    auto* m =
        start<tBrevoldTrackLoopScriptDeliveryRecord>(RACE_TYPE_DELIVERY, "cBrevoldTrackLoopScriptDeliveryNativeStruct");
    auto* package = new cScriptEnvironment();
    package->addParameter(SCRIPT_PARAMETER_INT32, "laps");
    package->addParameter(SCRIPT_PARAMETER_VECTOR3, "worldPosition");
    m->packageControlScriptEnvironments[0] = package;
    m->carControlScriptNativeStructs[0] = &cars[0];
    step();
    EXPECT_EQ(cars[0].haveControl, 1);
    package->setInt32("laps", 2);
    step();
    EXPECT_EQ(cars[0].haveControl, 0);
    script->restartGameMode(environment);
    EXPECT_EQ(readInt(package, "laps"), 0);
    // The mode only forgets the package and does not delete it, so the test still owns it and
    // deletes it below.
    script->killGameMode(environment);
    EXPECT_EQ(m->packageControlScriptEnvironments[0], nullptr);
    delete package;
}

TEST_F(BrevoldTrackTimedModes, TutorialRunsItsElevenStepsToTheQuestion)
{
    auto* m =
        start<tBrevoldTrackLoopScriptTutorialRecord>(RACE_TYPE_TUTORIAL, "cBrevoldTrackLoopScriptTutorialNativeStruct");
    cBrevoldTrackScoringScript scoringScript;
    IScriptEnvironment* scoring = scoringScript.createEnvironment();
    tBrevoldTrackScoringRecord* s = cBrevoldTrackScoringScript::getRecord(scoring);
    cars[0].scoringEnvironment = scoring;
    m->carControlScriptNativeStructs[0] = &cars[0];
    m->carControlScriptNativeStructs[1] = &cars[1];
    m->hudScriptEnvironment = hud;
    // The game's own box, whose open flag is one byte.
    cBrevoldTrackMessageBoxScriptResource boxResource; // outlives the component, which gives its environment back
    cScriptComponent boxComponent;
    boxComponent.setResource(&boxResource);
    m->messageBoxScriptComponent = &boxComponent;
    // shown points into the box's own environment, so the test reads and closes the very box the
    // tutorial opened.
    cBrevoldTrackMessageBoxScriptNativeStruct* shown =
        cBrevoldTrackMessageBoxScript::getRecord(boxComponent.getEnvironment());
    ASSERT_NE(shown, nullptr);
    script->initGameMode(environment);
    EXPECT_EQ(m->waitingForMessage, 1);
    // nitroUsed is held at 1 from the start and set to 0 only for the nitro lesson, where its
    // return to 1 tells the tutorial that nitro has been fired.
    EXPECT_EQ(s->nitroUsed, 1);
    EXPECT_EQ(cars[1].finished, 1); // the opponent waits hidden
    script->startGameMode(environment);

    // Thirty steps are 3.0 seconds, which is not yet past the limit; the thirty-first is.
    step(30);
    EXPECT_EQ(m->tutorialID, 0); // not before 3 seconds
    step(1);
    EXPECT_EQ(m->tutorialID, 1);
    EXPECT_STREQ(hudText("laps"), "-/-");
    EXPECT_STREQ(hudText("playerPos"), "-");
    step(11);
    EXPECT_EQ(m->tutorialID, 2);
    EXPECT_EQ(shown->visible, 1); // the first box is still open
    EXPECT_STREQ(shown->messageText[0], "tutorial_1_0");
    EXPECT_STREQ(shown->messageText[6], "tutorial_1_6");
    EXPECT_EQ(shown->lastVisible, 0); // the flag beside it is left alone
    step(11);
    EXPECT_EQ(s->isDriftScoreEnabled, 0); // the drift lesson waits for the box
    shown->visible = 0;
    step();
    EXPECT_EQ(s->isDriftScoreEnabled, 1);
    shown->visible = 0;
    // 1000 accumulated drift points complete this lesson. The item and drafting lessons further
    // down are completed by pending points of the same size.
    s->accumulatedDriftingScore = 1000.0f;
    step();
    EXPECT_EQ(m->tutorialID, 3);
    step(11);
    EXPECT_EQ(m->tutorialID, 4);
    step(11);
    shown->visible = 0;
    step(1);
    // One kind of scoring gives way to the next, so points from an earlier lesson cannot complete
    // a later one.
    EXPECT_EQ(s->isDriftScoreEnabled, 0);
    EXPECT_EQ(s->isItemScoreEnabled, 1);
    // Stuck without progress: after 10 s the hint.
    step(100);
    EXPECT_STREQ(hudText("infoText"), "Try to hit the objects on the road to score 1000 total points or more.");
    s->tmpItemScores = 1000.0f;
    step();
    EXPECT_EQ(m->tutorialID, 5);
    step(11);
    shown->visible = 0;
    step(11);
    EXPECT_EQ(m->tutorialID, 6);
    EXPECT_EQ(s->isDraftScoreEnabled, 1);
    EXPECT_EQ(cars[1].finished, 0); // the opponent comes in
    EXPECT_EQ(cars[1].aiControl, 1);
    s->tmpDraftScore = 1000.0f;
    step();
    EXPECT_EQ(m->tutorialID, 7);
    step(11);
    EXPECT_EQ(m->tutorialID, 8);
    EXPECT_EQ(s->nitroUsed, 0);
    shown->visible = 0;
    step(11);
    EXPECT_FLOAT_EQ(cars[1].newDriveModifier, 1.0f);
    // Leading the race and having used nitro are both set before a single step, and the lesson
    // then counts as done.
    cars[0].playerPos = 1;
    s->nitroUsed = 1;
    step();
    EXPECT_EQ(m->tutorialID, 9);
    step(11);
    EXPECT_EQ(m->tutorialID, 10);
    step(11);
    EXPECT_EQ(m->waitingForMessage, 0);
    EXPECT_EQ(readInt(hud, "visible"), 0);
    // FLT_MAX takes the place of the 1.0 that held during the nitro lesson, so the opponent no
    // longer has a modifier set by the tutorial.
    EXPECT_EQ(cars[1].newDriveModifier, FLT_MAX);

    // A restart has to undo the whole course, including the opponent that had been brought in,
    // which is hidden again.
    script->restartGameMode(environment);
    EXPECT_EQ(m->tutorialID, 0);
    EXPECT_EQ(m->raceStarted, 0);
    EXPECT_EQ(cars[1].finished, 1);
    // The component is a local and is destroyed before the fixture's destructor calls exit on the
    // script, so the record must not keep pointing to it.
    m->messageBoxScriptComponent = nullptr;
    scoringScript.destroyEnvironment(scoring);
}

// The lap modes share the fixture: a knockout whose player runs last.
TEST_F(BrevoldTrackTimedModes, KnockoutCallsOutALastPlayerEveryFiveSeconds)
{
    cRecordingSound sound;
    // The sound service must be registered before startGameMode, which is where the single
    // "knockout" instance is expected to appear.
    setKernelService(ClassID::SOUND, &sound);
    hud->addParameter(SCRIPT_PARAMETER_INT32, "lastPosition");
    auto* m = start<tBrevoldTrackLoopScriptKnockoutRecord>(1, "cBrevoldTrackLoopScriptKnockoutNativeStruct");
    race->hudEnvironment = hud;
    // The lap modes read the car records as the game lays them out.
    using tRealCar = cBrevoldTrackCarControlScriptNativeStruct::tStruct;
    std::vector<tRealCar> real(3);
    for (int s = 0; s < 3; ++s) {
        std::memset(static_cast<void*>(&real[s]), 0, sizeof(tRealCar));
        race->carControlScriptNativeStructs[s] = &real[s];
        // The three cars get places 3, 1 and 2, which puts the player in slot 0 last.
        real[s].playerPos = s == 0 ? 3 : s;
    }
    ASSERT_NE(m, nullptr);
    script->initGameMode(environment);
    m->laps = 2;
    script->startGameMode(environment);
    ASSERT_EQ(sound.instances.size(), 1u);
    EXPECT_EQ(sound.instances[0]->cue, "knockout");
    // Fifty steps make 5.0 seconds, which is not enough. The first call comes at step 51 and the
    // second by step 101, while the last-position flag and its text are on from before the first
    // sound.
    step(50);
    EXPECT_EQ(sound.instances[0]->plays, 0); // 5 seconds are not yet past
    EXPECT_EQ(readInt(hud, "lastPosition"), 1);
    EXPECT_STREQ(hudText("infoText"), "Last position text");
    step(1);
    EXPECT_EQ(sound.instances[0]->plays, 1);
    step(50);
    EXPECT_EQ(sound.instances[0]->plays, 2);
    // Leaving last place turns the flag off and stops further calls.
    real[0].playerPos = 2;
    step();
    EXPECT_EQ(readInt(hud, "lastPosition"), 0);
    EXPECT_EQ(sound.instances[0]->plays, 2);
    // A restart keeps the one instance; the mode's end gives it back.
    script->restartGameMode(environment);
    EXPECT_EQ(sound.instances.size(), 1u);
    script->killGameMode(environment);
    EXPECT_EQ(sound.released, std::vector<std::string>{"knockout"});
    // Ending the mode twice must release the sound only once. This matters because the fixture's
    // destructor still calls exit on the same script.
    script->killGameMode(environment);
    EXPECT_EQ(sound.released.size(), 1u);
    // The recording sound is a local, so the kernel gives up its pointer before it goes out of
    // scope.
    setKernelService(ClassID::SOUND, nullptr);
}

// A restart gives the player's car back to the keys, but a car the race file
// gave to the AI stays with it, also after the finish handed it over anyway.
TEST_F(BrevoldTrackTimedModes, ARestartKeepsTheRaceFilesDriverOfThePlayersCar)
{
    using tRealCar = cBrevoldTrackCarControlScriptNativeStruct::tStruct;
    for (const int32_t type : {RACE_TYPE_RACE, RACE_TYPE_KNOCKOUT, RACE_TYPE_RUN_OUT, RACE_TYPE_SUDDEN_DEATH})
        for (const int32_t fromFile : {0, 1}) {
            // start() replaces the resource and with it the script, so the previous round's
            // environment has to be closed while its script still exists. The last round is left
            // to the fixture's destructor.
            if (environment) {
                script->exit(environment);
                script->destroyEnvironment(environment);
            }
            start<char>(type, "");
            race->hudEnvironment = hud;
            std::vector<tRealCar> real(2);
            for (int s = 0; s < 2; ++s) {
                std::memset(static_cast<void*>(&real[s]), 0, sizeof(tRealCar));
                race->carControlScriptNativeStructs[s] = &real[s];
                real[s].playerPos = s + 1;
            }
            // Set before initGameMode, so that the mode can note who drove the car at first. With
            // 0 the flag goes 0, 1, 0 over the finish and restart. With 1 it stays 1, which
            // catches a restart that simply clears it.
            real[0].aiControl = fromFile;
            script->initGameMode(environment);
            script->startGameMode(environment);
            real[0].aiControl = 1; // the finish hands the car over
            script->restartGameMode(environment);
            script->startGameMode(environment);
            EXPECT_EQ(real[0].aiControl, fromFile) << "race type " << type;
            // The car records die at the end of this round, so the slots are emptied before the
            // next round or the destructor calls exit.
            for (void*& slot : race->carControlScriptNativeStructs) slot = nullptr;
        }
}
