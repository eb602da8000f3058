/*
 * Runs the race loop script one step at a time against recording fakes and checks what each step
 * leaves behind. A fixture sets up the kernel services, builds a script whose mode hooks only note
 * their names, and fills the race record with a HUD, three windows, a pause node and a countdown.
 * Tests write request flags into that record, call step(), and read the record, the HUD, the
 * windows and the logs of fades, volumes and scheduled tasks. The fixture's step() resolves the
 * pause node after the script has run, so a pause asked for in a step is in force when it returns.
 * The static helpers for reverb level, camera names and replay names are tested without the
 * fixture.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "base/scene/cameracontainer.h"
#include "game/brevoldtrack/race/brevoldtrackcountdown.h"
#include "game/brevoldtrack/race/brevoldtrackcutscenescript.h"
#include "game/brevoldtrack/race/brevoldtrackloopscript.h"
#include "game/brevoldtrack/race/brevoldtrackpause.h"
#include "game/brevoldtrack/race/brevoldtrackracetype.h"
#include "game/brevoldtrack/racefakes.h"
#include "game/brevoldtrack/records/brevoldtrackcarcontrolscriptdata.h"
#include "game/brevoldtrack/records/brevoldtrackscoringdata.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "implementation/base/iobject.h"
#include "implementation/render/drawdata.h"
#include "implementation/render/ianimatedcamera.h"
#include "implementation/sound/isound.h"
#include "script/nativestructcontainer.h"
#include "script/scriptcomponent.h"
#include "support/bareinput.h"
#include "support/logcapture.h"
#include "support/nullrendertarget.h"
#include "support/stillcamera.h"

#include "game/brevoldtrack/hud/brevoldtrackracecontrolscreens.h"

using namespace racetest;

namespace {

// Keeps scheduled tasks without running them, so a test can see that the script asked for
// something while the race and its record stay alive for further checks. Callers get a null handle
// back.
class cRecordingScheduler : public cScheduler {
public:
    std::vector<std::pair<tCallback, void*>> tasks;
    tTaskHandle addTask(uint32_t delayMs, tCallback callback, void* userValue, bool periodic) override
    {
        // These checks run on every task a test causes: the script may only schedule work that is
        // due at once and runs once. A delayed or periodic task fails the test that triggered it.
        EXPECT_EQ(delayMs, 0u);
        EXPECT_FALSE(periodic);
        tasks.emplace_back(callback, userValue);
        return nullptr;
    }
};

// The hook calls, in order.
class cCountingLoopScript : public cBrevoldTrackLoopScript {
public:
    using cBrevoldTrackLoopScript::updateCameraAndSound;
    // Static because the factory lambda that builds the script captures nothing and so cannot pass
    // the fixture's vector in. It has to point at a live vector before the first hook runs;
    // createEnvironment() already triggers one.
    static std::vector<std::string>* calls;
    // The hooks do not call the base class, so a test sees when a mode hook fires and nothing of
    // what a real mode would do there.
    void initGameMode(IScriptEnvironment*) override { calls->push_back("init"); }
    void startGameMode(IScriptEnvironment*) override { calls->push_back("start"); }
    void restartGameMode(IScriptEnvironment*) override { calls->push_back("restart"); }
    void killGameMode(IScriptEnvironment*) override { calls->push_back("kill"); }
    void createGameModeNativeStruct(IScriptEnvironment*) override { calls->push_back("create"); }
};
std::vector<std::string>* cCountingLoopScript::calls = nullptr;

// The in-race window's record as the loop script reaches it: by field name.
class cWindowScript : public IScript {
public:
    void print() override {}
    void echo() override {}
    uint32_t getNumBlockers() override { return 0; }
    uint32_t getNumDependents() override { return 0; }
    int32_t getBlocker(uint32_t) override { return 0; }
    int32_t getDependent(uint32_t) override { return 0; }
    // Builds a new record per call with the fields the script looks up by name. buttonCallbacks is
    // a pointer parameter and is added separately from the integers. The record is freed by
    // destroyEnvironment().
    IScriptEnvironment* createEnvironment() override
    {
        auto* environment = intEnvironment({"visible", "activeButtonId", "escActiveButtonId", "restartRaceQuestion"});
        environment->addParameter(SCRIPT_PARAMETER_POINTER_2, "buttonCallbacks");
        return environment;
    }
    void destroyEnvironment(IScriptEnvironment* environment) override { delete environment; }
    bool isDisabled() override { return false; }
    void init(IScriptEnvironment*) override {}
    void step(IScriptEnvironment*) override {}
    void exit(IScriptEnvironment*) override {}
    int32_t callFunction(IScriptEnvironment*, const char*, const char*) override { return 0; }
};

// Holds its script by value, so the script lives exactly as long as the resource, and getScript()
// hands out the same object each time.
class cWindowResource : public IScriptResource {
public:
    cWindowScript script;
    void print() override {}
    void echo() override {}
    void reservedResourceOp() override {}
    IScript* getScript() override { return &script; }
    int32_t getResourceType() override { return 0; }
};

// Each call makes its own component and resource, so the three windows do not share a script
// object. The raw pointer goes into the race record, where the script's exit() later sets it to
// null.
cScriptComponent* makeWindow()
{
    auto* window = new cScriptComponent();
    window->setResource(new cWindowResource());
    return window;
}

// Passed to the script as the opaque game pointer; the link callbacks cast it back to count their
// calls.
struct tGameCalls {
    int restarts = 0;
    int profileUpdates = 0;
    // The number of tasks already scheduled when the profile was last updated. A 1 after the first
    // quit proves that the task was queued before the profile was written; a 0 would mean the
    // reverse order.
    int killsBeforeProfile = 0;
    cRecordingScheduler* scheduler = nullptr;
};

// Owns everything the race record borrows. The destructor body runs exit() and
// destroyEnvironment() before any member is destroyed, so the HUD, pause node and countdown are
// still valid while the script shuts down.
class BrevoldTrackLoopScript : public testing::Test {
protected:
    // The order matters: the kernel context comes before its services, the call log before the
    // script that writes to it, and the record's pointers before init(), which gets the filled
    // record.
    BrevoldTrackLoopScript()
    {
        createKernelContext();
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, &structs);
        setKernelService(ClassID::KERNEL_TIMER, &timer);
        setKernelService(ClassID::RENDER, &render);
        setKernelService(ClassID::INPUT, &input);
        setKernelService(ClassID::SCHEDULER, &scheduler);
        setKernelService(ClassID::SOUND, &sound);
        setKernelFactory(ClassID::SCRIPT_ENVIRONMENT, createScriptEnvironment);
        registerBrevoldTrackScriptData();
        cCountingLoopScript::calls = &calls;
        resource.reset(new cBrevoldTrackLoopScriptResource(
            [] { return static_cast<cBrevoldTrackLoopScript*>(new cCountingLoopScript()); }));
        script = resource->getLoopScript();
        game.scheduler = &scheduler;
        tBrevoldTrackLoopScriptGameLinks links;
        links.game = &game;
        links.killRaceCB = [](uint32_t, void*) {};
        links.restartRace = [](void* g) { ++static_cast<tGameCalls*>(g)->restarts; };
        links.updateProfileOnRaceEnd = [](void* g, IScriptEnvironment*) {
            // This local shadows the fixture's calls vector and is the counter struct, recovered
            // from the opaque pointer.
            auto* calls = static_cast<tGameCalls*>(g);
            ++calls->profileUpdates;
            calls->killsBeforeProfile = int(calls->scheduler->tasks.size());
        };
        script->setGameLinks(links);
        environment = script->createEnvironment();
        hud->addParameter(SCRIPT_PARAMETER_INT32, "visible");
        hud->addParameter(SCRIPT_PARAMETER_TEXT, "infoText");
        race()->hudEnvironment = hud.get();
        race()->pauseNode = &pause;
        race()->countdown = &countdown;
        race()->pauseWindowScriptComponent = makeWindow();
        race()->yesNoWindowScriptComponent = makeWindow();
        race()->afterSummaryWindowScriptComponent = makeWindow();
        // An arbitrary index that differs from the 9 used in the intro test. Tests look for this 3
        // in the input scope to see that control went to the player.
        race()->playerInputComponentIndex = 3;
        cBrevoldTrackPause::registerBase(environment, &pause);
        script->init(environment);
    }
    ~BrevoldTrackLoopScript() override
    {
        // The script belongs to the resource, so it must leave and free its record before the
        // resource is reset; the kernel context goes last. One test calls exit() itself, so exit()
        // has to cope with a second call on a record whose windows are already null.
        script->exit(environment);
        script->destroyEnvironment(environment);
        resource.reset();
        unregisterBrevoldTrackScriptData();
        destroyKernelContext();
    }

    cBrevoldTrackLoopScriptStruct* race() { return cBrevoldTrackLoopScript::getRaceState(environment); }
    IScriptEnvironment* window(IScriptComponent* component) { return component->getEnvironment(); }
    // With the default of 0 seconds no timer moves, so a test can check a change of state apart
    // from any fade or countdown. Resolving the pause node has to come after the script's step,
    // because that is what turns a request into race()->paused.
    void step(float seconds = 0.0f)
    {
        timer.step = seconds;
        script->step(environment);
        pause.resolve();
    }
    // Past the cut scene and the intro: racing.
    void toRacing()
    {
        // In both fields 2 means finished and 1 means running. Writing them directly skips the
        // steps that would start the cut scene and the intro; the countdown is released too, so a
        // later paused countdown must come from the step under test.
        race()->cutSceneStarted = 2;
        race()->carCameraStarted = 2;
        countdown.setPaused(0);
    }

    LogScope log;
    cNativeStructContainer structs;
    cStepTimer timer;
    cFadeRender render;
    cBareInput input;
    cRecordingScheduler scheduler;
    cRecordingSound sound;
    cBrevoldTrackPause pause;
    cBrevoldTrackCountdown countdown;
    std::vector<std::string> calls;
    tGameCalls game;
    // The resource owns the script; the plain pointer below is only a shortcut to it and dangles
    // once the resource is reset.
    std::unique_ptr<cBrevoldTrackLoopScriptResource> resource;
    cBrevoldTrackLoopScript* script = nullptr;
    IScriptEnvironment* environment = nullptr;
    std::unique_ptr<cScriptEnvironment> hud{new cScriptEnvironment()};
};

} // namespace

TEST_F(BrevoldTrackLoopScript, EnvironmentStartsWithTheRaceStateDefaults)
{
    cBrevoldTrackLoopScriptStruct* state = race();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->activeCameraIdx, -1);
    EXPECT_EQ(state->splitScreenInputComponentIndex, -1);
    EXPECT_EQ(state->lastHiddenCar, UINT32_MAX);
    for (int32_t visible : state->carVisible) EXPECT_EQ(visible, 1);
    for (const IScript::tArray* array : {&state->collidedObjectArray, &state->objectCollisionTimeArray}) {
        EXPECT_NE(array->data, nullptr);
        // Room for 500 entries is allocated up front while the count stays 0, so the arrays can be
        // handed out for filling at once.
        EXPECT_EQ(array->capacity, 500u);
        EXPECT_EQ(array->count, 0u);
    }
    // The physics service writes object pointers into the one and floats into the other.
    EXPECT_EQ(state->collidedObjectArray.elementSize, sizeof(IObject*));
    EXPECT_EQ(state->objectCollisionTimeArray.elementSize, sizeof(float));
    EXPECT_EQ(state->quitRace, 0);
    EXPECT_FLOAT_EQ(state->origGlobalVolume, 0.8f);
    // The four reverb variables have consecutive indices, 21 to 24.
    EXPECT_EQ(script->getReverbVariableIndex(0), 21);
    EXPECT_EQ(script->getReverbVariableIndex(3), 24);
    // The fixture has already called init(), yet only the create hook ran. The init hook waits for
    // a step that finds initRace set.
    EXPECT_EQ(calls, std::vector<std::string>{"create"});
}

TEST_F(BrevoldTrackLoopScript, ResourceMakesTheScriptOfTheRaceType)
{
    cBrevoldTrackLoopScriptResource freeDrive(RACE_TYPE_FREE_DRIVE);
    ASSERT_NE(freeDrive.getScript(), nullptr);
    EXPECT_EQ(typeid(*freeDrive.getScript()), typeid(cBrevoldTrackLoopScript));
    EXPECT_EQ(freeDrive.getScript()->classId, ClassID::SCRIPT);
    EXPECT_EQ(typeid(*script), typeid(cCountingLoopScript));
    // Has to be checked before the unknown type below is tried, because that one puts an assertion
    // into the same log.
    EXPECT_FALSE(log->contains("ASSERT"));

    // No script exists for type 12. The resource logs the failed assertion and carries on with a
    // null script, so callers have to expect null from getScript().
    cBrevoldTrackLoopScriptResource none(12);
    EXPECT_EQ(none.getScript(), nullptr);
    EXPECT_TRUE(log->contains("ASSERT FAILED"));
    EXPECT_TRUE(log->contains("script != NULL"));
}

TEST_F(BrevoldTrackLoopScript, RaceRunsInitThenCutSceneThenIntroThenStart)
{
    // Each state needs a step of its own: the first step consumes initRace and leaves
    // cutSceneStarted at 0, the second ends the cut scene phase, the third ends the intro. Code
    // that sets initRace cannot expect the race to be drivable after one step.
    race()->initRace = 1;
    step();
    EXPECT_EQ(race()->initRace, 0);
    EXPECT_EQ(race()->perfectLap, 1);
    EXPECT_EQ(race()->cutSceneStarted, 0);
    step(); // no cut scene in this level: the HUD comes up and the step ends
    EXPECT_EQ(race()->cutSceneStarted, 2);
    EXPECT_EQ(readInt(hud.get(), "visible"), 1);
    step(); // no "carcamera": straight to the player's camera, banner on
    EXPECT_EQ(race()->carCameraStarted, 2);
    EXPECT_FLOAT_EQ(race()->showRaceTypeTimer, 8.0f);
    // startRace is a one-shot request that the step clears. The same step of 0.5 s also takes the
    // banner timer from 8.0 to 7.5 and writes the race type into the HUD.
    race()->startRace = 1;
    step(0.5f);
    EXPECT_EQ(race()->startRace, 0);
    EXPECT_FLOAT_EQ(race()->showRaceTypeTimer, 7.5f);
    EXPECT_EQ(std::string(static_cast<const char*>(hud->getParameter("infoText"))), "Race type: RACE");
    EXPECT_EQ(calls, (std::vector<std::string>{"create", "init", "start"}));
}

// Each row sets one condition that forbids the pause window. The request is then consumed rather
// than kept for later, so no window pops up once the condition ends, but the countdown stops all
// the same.
TEST_F(BrevoldTrackLoopScript, DroppedPauseRequestsOnlyPauseTheCountdown)
{
    struct tRow {
        const char* why;
        int32_t cutSceneCamera, waitForAchievement, afterSummaryVisible, restartRace;
    };
    const tRow rows[] = {
        {"intro camera running", 1, 0, 0, 0},
        {"achievement still to show", 2, 1, 0, 0},
        {"after-summary window up", 2, 0, 1, 0},
        // The fade hides the windows each step: the window would be gone at once.
        {"restart fading out", 2, 0, 0, 1},
        {"restart fading in", 2, 0, 0, 2},
    };
    for (const tRow& row : rows) {
        SCOPED_TRACE(row.why);
        // Runs before the row's values go in, since it sets carCameraStarted to 2 and releases the
        // countdown. Without the release, the countdown check would pass on the state left by the
        // previous row.
        toRacing();
        race()->carCameraStarted = row.cutSceneCamera;
        race()->waitForAchievementShowing = row.waitForAchievement;
        race()->restartRace = row.restartRace;
        // With a zero timer and a step of 0 seconds the fade makes no progress, so the restart
        // rows stay in their phase for the whole step.
        race()->fadeTimer = 0.0f;
        window(race()->afterSummaryWindowScriptComponent)->setInt32("visible", row.afterSummaryVisible);
        race()->doPause = 1;
        race()->pauseFromCallback = 1;
        step();
        EXPECT_EQ(race()->doPause, 0);
        EXPECT_EQ(race()->pauseFromCallback, 0);
        EXPECT_EQ(countdown.isPaused(), 1);
        EXPECT_EQ(pause.getRequest(), 0);
        EXPECT_EQ(race()->paused, 0);
        EXPECT_EQ(readInt(window(race()->pauseWindowScriptComponent), "visible"), 0);
        race()->restartRace = 0;
    }
}

TEST_F(BrevoldTrackLoopScript, PauseAndResumeThroughTheWindow)
{
    toRacing();
    // Stands for a button chosen the last time the window was open. Opening the window must set it
    // back to 0, so the old choice does not carry over.
    window(race()->pauseWindowScriptComponent)->setInt32("activeButtonId", 2);
    race()->doPause = 1;
    step();
    EXPECT_EQ(race()->paused, 1); // applied by the pause node after the step
    EXPECT_EQ(readInt(window(race()->pauseWindowScriptComponent), "visible"), 1);
    EXPECT_EQ(readInt(window(race()->pauseWindowScriptComponent), "activeButtonId"), 0);
    EXPECT_EQ(readInt(hud.get(), "visible"), 0);
    EXPECT_EQ(race()->multiPaused, 0);
    // The picture is frozen exactly once, when the pause starts. The LAN test expects no entry
    // here, because its race goes on behind the window.
    EXPECT_EQ(render.frozen, std::vector<bool>{true});
    calls.clear();
    step(1.0f);
    EXPECT_TRUE(calls.empty()); // a paused race does not step its mode

    // Keys held when the pause came are let go on resume; the rest of the car stays.
    cBrevoldTrackCarControlScriptNativeStruct::tStruct player{};
    // Three held keys and one value that is not a key: resuming must clear the keys without wiping
    // the rest of the struct, which centreOfMassX shows by staying 2.0.
    player.keyAccelerate = player.keyLeft = player.keySpeedMatch = 1.0f;
    player.centreOfMassX = 2.0f;
    race()->carControlScriptNativeStructs[0] = &player;
    onPauseWindowResume(environment);
    step();
    EXPECT_EQ(race()->paused, 0);
    EXPECT_EQ(race()->doUnPause, 0);
    EXPECT_EQ(countdown.isPaused(), 0);
    EXPECT_EQ(readInt(window(race()->pauseWindowScriptComponent), "visible"), 0);
    EXPECT_EQ(readInt(hud.get(), "visible"), 1);
    EXPECT_EQ(input.getScope(0)->activeInputComponent, 3);
    EXPECT_EQ(player.keyAccelerate + player.keyLeft + player.keySpeedMatch, 0.0f);
    EXPECT_EQ(player.centreOfMassX, 2.0f);
    // The struct is local to the test, while the fixture's destructor still runs the script's
    // exit(). The record must not point at it by then.
    race()->carControlScriptNativeStructs[0] = nullptr;
}

// A pause that arrives in the initialising step is granted, unlike those dropped during the intro,
// but neither the pause window nor the HUD is shown.
TEST_F(BrevoldTrackLoopScript, PauseWhileInitialisingOpensNoWindow)
{
    race()->initRace = 1;
    race()->doPause = 1;
    step();
    EXPECT_EQ(race()->paused, 1);
    EXPECT_EQ(readInt(window(race()->pauseWindowScriptComponent), "visible"), 0);
    EXPECT_EQ(readInt(hud.get(), "visible"), 0);
}

TEST_F(BrevoldTrackLoopScript, LanKeyboardPauseLeavesTheRaceRunning)
{
    tBrevoldTrackLanGameRecord lanData{};
    race()->lanGameScriptData = &lanData;
    toRacing();
    race()->doPause = 1;
    step();
    EXPECT_EQ(race()->multiPaused, 1);
    EXPECT_EQ(readInt(window(race()->pauseWindowScriptComponent), "visible"), 1);
    // No request reaches the pause node, so the race keeps stepping. Only this machine's window
    // and countdown react, and multiPaused marks that state.
    EXPECT_EQ(pause.getRequest(), 0);
    EXPECT_EQ(race()->paused, 0);
    EXPECT_EQ(countdown.isPaused(), 1);
    EXPECT_TRUE(render.frozen.empty());
}

TEST_F(BrevoldTrackLoopScript, LanPanicButtonPausesTheWholeRace)
{
    // The race-control station's pause, shared by the LAN record, stops this machine too.
    tBrevoldTrackLanGameRecord lanData{};
    lanData.panicButton = 1;
    race()->lanGameScriptData = &lanData;
    toRacing();
    race()->doPause = 1;
    race()->pauseFromCallback = 1;
    step();
    // With the panic button set, the pause takes the ordinary path: the window opens and the pause
    // node gets its request, so multiPaused stays 0.
    EXPECT_EQ(race()->multiPaused, 0);
    EXPECT_EQ(readInt(window(race()->pauseWindowScriptComponent), "visible"), 1);
    EXPECT_EQ(pause.getRequest(), 1);
    race()->lanGameScriptData = nullptr;
}

TEST_F(BrevoldTrackLoopScript, RestartFadesOutResetsAndFadesIn)
{
    toRacing();
    onRestartRace(environment);
    EXPECT_EQ(race()->restartRace, 1);
    // Each fade lasts 2 s, so eight steps of 0.5 s cover both. Going out, brightness is 1 - t / 2:
    // 0.75, 0.5, 0.25, 0. The fourth step reaches 2 s and resets the race in the dark, and the
    // next four climb back to 1.
    for (int i = 0; i < 8; ++i) step(0.5f);
    EXPECT_EQ(render.fades, (std::vector<float>{0.75f, 0.5f, 0.25f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f}));
    ASSERT_EQ(sound.volumes.size(), 8u);
    // The volume follows the fade, scaled by the original 0.8: at brightness 0.5 it is 0.8 * 0.5 =
    // 0.4, and the last step restores the full 0.8. One volume is written per step.
    EXPECT_FLOAT_EQ(sound.volumes[1], 0.4f);
    EXPECT_FLOAT_EQ(sound.volumes[7], 0.8f);
    EXPECT_EQ(game.restarts, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"create", "restart"}));
    EXPECT_EQ(race()->restartRace, 0);
    EXPECT_FLOAT_EQ(race()->fadeTimer, 0.0f);
    // The reset put the intro back; without "carcamera" it ends at once.
    EXPECT_EQ(race()->carCameraStarted, 2);
    // The banner starts again at 8 s after the reset, and the four fade-in steps take 4 * 0.5 = 2
    // s off it, leaving 6.
    EXPECT_FLOAT_EQ(race()->showRaceTypeTimer, 8.0f - 4 * 0.5f);
}

TEST_F(BrevoldTrackLoopScript, RestartDuringTheFadeInContinuesTheFade)
{
    toRacing();
    onRestartRace(environment);
    for (int i = 0; i < 5; ++i) step(0.5f); // fade out done, fade in at 0.5 s
    EXPECT_EQ(race()->restartRace, 2);
    // A second restart switches the phase back to fading out but keeps the timer at 0.5 s. The
    // next three steps take it to 1.0, 1.5 and 2.0, so the third one completes the fade and
    // triggers the second reset.
    onRestartRace(environment);
    step(0.5f);
    EXPECT_FLOAT_EQ(render.fades.back(), 0.5f); // 1 - 1.0 / 2: no jump back to full brightness
    step(0.5f);
    step(0.5f);
    EXPECT_EQ(game.restarts, 2);
    // The reset happened in this very step, so the intro is still waiting to start; the following
    // step would deal with it.
    EXPECT_EQ(race()->carCameraStarted, 0);
}

TEST_F(BrevoldTrackLoopScript, QuitWithResultWritesTheProfileInTheSameStep)
{
    toRacing();
    // A 2 asks to quit and save the result, a 1 only to quit. Both schedule one task and are
    // cleared by the step, but only the 2 updates the profile, as the unchanged count after
    // onQuitRace() shows.
    race()->quitRace = 2;
    step();
    ASSERT_EQ(scheduler.tasks.size(), 1u);
    EXPECT_EQ(scheduler.tasks[0].second, &game);
    EXPECT_EQ(game.profileUpdates, 1);
    EXPECT_EQ(game.killsBeforeProfile, 1);
    EXPECT_EQ(race()->quitRace, 0);
    EXPECT_EQ(readInt(hud.get(), "visible"), 0);

    onQuitRace(environment);
    step();
    EXPECT_EQ(scheduler.tasks.size(), 2u);
    EXPECT_EQ(game.profileUpdates, 1);
}

TEST_F(BrevoldTrackLoopScript, FreeDriveNeverEndsByItself)
{
    // Uses the real free-drive script rather than the counting one, with its own record that gets
    // no windows, pause node or countdown from the test. The script has to run through its steps
    // with those left at their defaults.
    cBrevoldTrackLoopScriptResource freeDrive(RACE_TYPE_FREE_DRIVE);
    IScript* plain = freeDrive.getScript();
    IScriptEnvironment* env = plain->createEnvironment();
    auto* state = cBrevoldTrackLoopScript::getRaceState(env);
    state->initRace = 1;
    state->raceMode = RACE_TYPE_FREE_DRIVE;
    state->hudEnvironment = hud.get();
    plain->init(env);
    // 2000 steps of 0.1 s are 200 s of race time, far past the 8 s banner, so a time limit within
    // that span would show up as a scheduled task or a quit request.
    for (int i = 0; i < 2000; ++i) {
        timer.step = 0.1f;
        plain->step(env);
    }
    EXPECT_TRUE(scheduler.tasks.empty());
    EXPECT_EQ(state->quitRace, 0);
    EXPECT_EQ(state->cutSceneStarted, 2);
    EXPECT_EQ(state->carCameraStarted, 2);
    // The banner names no free drive, and that is no fault.
    EXPECT_FALSE(log->contains("ASSERT FAILED")) << log->all();
    plain->exit(env);
    plain->destroyEnvironment(env);
}

// A race with a cut scene and no intro camera: the HUD the cut scene's end
// hid comes back, so Escape can pause the race.
TEST_F(BrevoldTrackLoopScript, AfterTheCutSceneWithoutAnIntroTheHudReturnsAndThePauseOpens)
{
    // A zeroed record counts as a cut scene that is no longer running. One step therefore moves
    // both the cut scene and the intro from their current state to finished.
    tBrevoldTrackCutSceneRecord cutScene{};
    race()->cutSceneData = &cutScene;
    race()->cutSceneStarted = 1;
    hud->setInt32("visible", 1);
    step(); // the cut scene has ended and hid the HUD; there is no "carcamera"
    EXPECT_EQ(race()->cutSceneStarted, 2);
    EXPECT_EQ(race()->carCameraStarted, 2);
    EXPECT_EQ(readInt(hud.get(), "visible"), 1);
    race()->doPause = 1;
    step();
    EXPECT_EQ(readInt(window(race()->pauseWindowScriptComponent), "visible"), 1);
    EXPECT_EQ(pause.getRequest(), 1);
    race()->cutSceneData = nullptr;
}

TEST_F(BrevoldTrackLoopScript, BannerNamesTheRaceType)
{
    struct tRow {
        int32_t raceMode;
        const char* text;
    };
    for (const tRow& row :
         {tRow{RACE_TYPE_KNOCKOUT, "Race type: KNOCKOUT"}, tRow{RACE_TYPE_RUN_OUT, "Race type: RUN OUT"},
          tRow{RACE_TYPE_TUTORIAL, "Race type: TUTORIAL"}, tRow{RACE_TYPE_SUDDEN_DEATH, "Race type: SUDDEN DEATH"}}) {
        race()->raceMode = row.raceMode;
        // Leaves time on the timer, since the text is only written while the banner runs. After
        // the 0.1 s step 0.9 s remain.
        race()->showRaceTypeTimer = 1.0f;
        toRacing();
        step(0.1f);
        EXPECT_EQ(std::string(static_cast<const char*>(hud->getParameter("infoText"))), row.text);
    }
    // A LAN race names the type its lobby chose.
    cScriptEnvironment menu;
    menu.addParameter(SCRIPT_PARAMETER_INT32, "lobbyRaceType");
    // Differs from the raceMode set below on purpose: with LAN data present the lobby's choice
    // wins, so the banner must say SUDDEN DEATH and not RACE.
    menu.setInt32("lobbyRaceType", RACE_TYPE_SUDDEN_DEATH);
    tBrevoldTrackLanGameRecord lanData{};
    race()->lanGameScriptData = &lanData;
    race()->menuScriptEnvironment = &menu;
    race()->raceMode = RACE_TYPE_RACE;
    race()->showRaceTypeTimer = 1.0f;
    step(0.1f);
    EXPECT_EQ(std::string(static_cast<const char*>(hud->getParameter("infoText"))), "Race type: SUDDEN DEATH");
    race()->lanGameScriptData = nullptr;
    race()->menuScriptEnvironment = nullptr;
    // The free drive and the timed races show no banner and are no fault.
    hud->setText("infoText", "");
    // Relies on the order of the enum: every value from free drive to hit the poles must be a type
    // without a banner. A type with a banner inserted in this range would break the test.
    for (int32_t raceMode = RACE_TYPE_FREE_DRIVE; raceMode <= RACE_TYPE_HIT_THE_POLES; ++raceMode) {
        race()->raceMode = raceMode;
        race()->showRaceTypeTimer = 1.0f;
        step(0.1f);
    }
    EXPECT_EQ(std::string(static_cast<const char*>(hud->getParameter("infoText"))), "");
    // Checked before the invalid type, whose step logs an assertion on purpose.
    EXPECT_FALSE(log->contains("ASSERT"));
    race()->raceMode = NUM_RACE_TYPES;
    race()->showRaceTypeTimer = 1.0f;
    step(0.1f);
    EXPECT_TRUE(log->contains("raceType != NUM_RACE_MODES"));
}

TEST_F(BrevoldTrackLoopScript, WindowCallbacksSetTheirRequests)
{
    auto* yesNo = window(race()->yesNoWindowScriptComponent);
    // Acts as the yes/no window's button table. The record holds its address and the callbacks
    // write their targets into it: slot 0 gets the action to confirm, slot 1 the way back to the
    // pause window.
    void (*buttons[2])(void*) = {nullptr, nullptr};
    writePointer(yesNo, "buttonCallbacks", buttons);
    onPauseWindowRestartRace(environment);
    EXPECT_EQ(buttons[0], &onRestartRace);
    EXPECT_EQ(buttons[1], &showPauseWindow);
    EXPECT_EQ(readInt(yesNo, "visible"), 1);
    // The preselected button and the Escape button are both 1, the slot holding showPauseWindow.
    // Confirming or escaping without choosing thus returns to the pause window instead of
    // restarting.
    EXPECT_EQ(readInt(yesNo, "activeButtonId"), 1);
    EXPECT_EQ(readInt(yesNo, "escActiveButtonId"), 1);
    EXPECT_EQ(readInt(yesNo, "restartRaceQuestion"), 1);
    onPauseWindowQuit(environment);
    EXPECT_EQ(buttons[0], &onQuitRace);
    onReturnToSummary(environment);
    EXPECT_EQ(readInt(yesNo, "visible"), 0);
    showPauseWindow(environment);
    EXPECT_EQ(readInt(window(race()->pauseWindowScriptComponent), "visible"), 1);

    struct tRow {
        void (*callback)(void*);
        int32_t quitRace, restartRace;
    };
    for (const tRow& row : {tRow{onPauseWindowResume, 0, 0}, tRow{onRestartRace, 0, 1}, tRow{onQuitRace, 1, 0},
                            tRow{onContinueAfterSummary, 1, 0}, tRow{onTutorialFinish, 2, 0}}) {
        // The callbacks set flags without clearing the others, so a flag left by one row would
        // spoil the next. Every row also expects the race to be unpaused, because a paused race
        // would not act on a quit or restart.
        race()->doUnPause = race()->pauseFromCallback = race()->quitRace = race()->restartRace = 0;
        row.callback(environment);
        EXPECT_EQ(race()->doUnPause, 1);
        EXPECT_EQ(race()->pauseFromCallback, 1);
        EXPECT_EQ(race()->quitRace, row.quitRace);
        EXPECT_EQ(race()->restartRace, row.restartRace);
    }
    // A null record is reported through the assertion log and the callback returns without
    // touching anything.
    onQuitRace(nullptr);
    EXPECT_TRUE(log->contains("param != NULL"));
}

TEST_F(BrevoldTrackLoopScript, AfterSummaryLeavesOnceTheAchievementsAreShown)
{
    toRacing();
    race()->profileUpdated = 1;
    race()->showAfterSummaryScreen = 2;
    // Holds the after-summary state at 2 for as long as it is set. Once it clears, one step logs
    // the message and turns the state into a plain quit request, and the step after that schedules
    // the task.
    race()->waitForAchievementShowing = 1;
    step();
    EXPECT_EQ(race()->showAfterSummaryScreen, 2);
    race()->waitForAchievementShowing = 0;
    step();
    EXPECT_TRUE(log->contains("Achievements shown"));
    EXPECT_EQ(race()->showAfterSummaryScreen, 0);
    EXPECT_EQ(race()->quitRace, 1);
    step();
    EXPECT_EQ(scheduler.tasks.size(), 1u);
}

TEST_F(BrevoldTrackLoopScript, ExitSilencesReverbAndFreesTheWindows)
{
    script->exit(environment);
    // Exit writes 0 once to each of the four reverb variables and only then forgets their indices,
    // since it needs an index to silence its variable.
    EXPECT_EQ(sound.variables.size(), 4u);
    EXPECT_EQ(sound.variables[0], (std::pair<uint16_t, float>(21, 0.0f)));
    EXPECT_EQ(script->getReverbVariableIndex(2), cBrevoldTrackLoopScript::NO_SOUND_VARIABLE);
    EXPECT_EQ(race()->pauseWindowScriptComponent, nullptr);
    EXPECT_EQ(race()->afterSummaryWindowScriptComponent, nullptr);
    EXPECT_EQ(calls.back(), "kill");
}

TEST(BrevoldTrackLoopScriptReplay, FileNameCarriesRaceDateAndTime)
{
    struct tm when = {};
    // struct tm counts years from 1900 and months from 0, so 126 and 11 give 2026 and December.
    // The date parts have two digits, 12.07.26, while hour and minute are not padded: 9-5.
    when.tm_year = 126;
    when.tm_mon = 11;
    when.tm_mday = 7;
    when.tm_hour = 9;
    when.tm_min = 5;
    char name[128];
    cBrevoldTrackLoopScript::buildReplayFileName(name, sizeof(name), "race01", when);
    EXPECT_STREQ(name, "replay_race01-12.07.26-9-5.dat");
}

namespace {

class cFakeIntroCamera : public IAnimatedCamera {
public:
    // Starts as a non-null dummy that is never dereferenced here, so that a later
    // setObject(nullptr) is visible. loop starts as true for the same reason: the script has to
    // switch it off.
    IObject* carrier = reinterpret_cast<IObject*>(1);
    bool loop = true;
    bool finished = false;
    int rewinds = 0;

    cFakeIntroCamera() { classId = ClassID::ANIMATED_CAMERA; }
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override { return true; }
    tGraphNodeData* getGraphNodeData() override { return nullptr; }
    void setGraphNodeData(tGraphNodeData*) override {}
    bool isValid() override { return true; }
    void invalidate() override {}
    void validate() override {}
    IInputComponent* getInputComponent() override { return nullptr; }
    ITransform* getTransform() override { return nullptr; }
    const float* getViewMatrix() override { return nullptr; }
    const float* getProjectionMatrix(float, float, float, float) override { return nullptr; }
    void setTimer(ITimer*) override {}
    void setFov(float) override {}
    float getFov() override { return 1.0f; }
    float getAspectRatio() override { return 1.0f; }
    void setObject(IObject* object) override { carrier = object; }
    void setLoop(bool on) override { loop = on; }
    bool isFinished() override { return finished; }
    void rewind() override { ++rewinds; }
    cAnimCurve* getAnimCurve() override { return nullptr; }
    void setAnimCurve(cAnimCurve*) override {}
    void setTime(float) override {}
    void setPaused(bool) override {}
};

} // namespace

// Follows the intro camera through its whole life: started once, overlapped by the end of a cut
// scene, then finished. The fixture's links are replaced entirely here, so the game pointer is the
// camera container and the restart and profile callbacks are not set.
TEST_F(BrevoldTrackLoopScript, IntroCameraPlaysOnceThenHandsOver)
{
    cFakeIntroCamera intro;
    cFakeIntroCamera other;
    cCameraContainer container;
    container.registerCamera(&other, cCameraContainer::DEFAULT_INPUT, "followCamera0");
    container.registerCamera(&intro, cCameraContainer::DEFAULT_INPUT, "carcamera");
    script->collectTvCameras(&container);
    // Neither registered camera counts as a TV camera, though both sit in the collected container.
    EXPECT_EQ(script->getNumTvCameras(), 0u);
    tBrevoldTrackLoopScriptGameLinks links;
    links.game = &container;
    links.switchCamera = [](void* game, const char* name) {
        auto* cameras = static_cast<cCameraContainer*>(game);
        cameras->switchCamera(cameras->getCameraByName(name));
    };
    int car = 0;
    // Only the address matters; the test compares it with the camera's carrier to see that the
    // intro was attached to the player's car.
    links.playerCarObject = reinterpret_cast<IObject*>(&car);
    script->setGameLinks(links);

    race()->cutSceneStarted = 2;
    step();
    EXPECT_EQ(race()->carCameraStarted, 1);
    EXPECT_EQ(container.getActiveCamera(), &intro);
    EXPECT_FALSE(intro.loop);
    EXPECT_EQ(intro.rewinds, 1);
    EXPECT_EQ(intro.carrier, reinterpret_cast<IObject*>(&car));
    EXPECT_FLOAT_EQ(race()->showRaceTypeTimer, 8.0f);

    // Any index other than the player's 3. The step must overwrite it, even though the intro is
    // still running.
    input.getScope(0)->activeInputComponent = 9;
    step(0.1f);
    EXPECT_EQ(race()->carCameraStarted, 1);
    EXPECT_EQ(input.getScope(0)->activeInputComponent, 3); // the player drives while it plays

    // After a cut scene the HUD comes back once its flash has faded, and
    // the intro starts over under it.
    tDrawParameters flash{};
    tBrevoldTrackCutSceneRecord cutScene{};
    cutScene.planeNearData = &flash;
    race()->cutSceneData = &cutScene;
    hud->setInt32("visible", 0);
    // While the flash is at full strength the HUD stays hidden; at 0.5 it has faded enough and the
    // HUD returns. The rewind is tied to that return, so a further step with the HUD already
    // visible must not rewind again.
    flash.visibility = 1.0f;
    step(0.1f);
    EXPECT_EQ(readInt(hud.get(), "visible"), 0);
    flash.visibility = 0.5f;
    step(0.1f);
    EXPECT_EQ(readInt(hud.get(), "visible"), 1);
    EXPECT_EQ(intro.rewinds, 2);
    step(0.1f);
    EXPECT_EQ(intro.rewinds, 2);
    race()->cutSceneData = nullptr;

    // At its end no car counts as driving the wrong way.
    cBrevoldTrackCarControlScriptNativeStruct::tStruct cars[2] = {};
    // One car has wrong-way time on the clock and the other has none. Both must end at -1, so the
    // reset covers every car and not only those with time counted.
    cars[0].wrongWayTime = 3.0f;
    race()->carControlScriptNativeStructs[0] = &cars[0];
    race()->carControlScriptNativeStructs[1] = &cars[1];
    race()->doPause = 1; // no pause during the intro
    intro.finished = true;
    step(0.1f);
    EXPECT_EQ(pause.getRequest(), 0);
    EXPECT_EQ(race()->carCameraStarted, 2);
    EXPECT_EQ(intro.carrier, nullptr);
    EXPECT_FLOAT_EQ(cars[0].wrongWayTime, -1.0f);
    EXPECT_FLOAT_EQ(cars[1].wrongWayTime, -1.0f);
    race()->carControlScriptNativeStructs[0] = race()->carControlScriptNativeStructs[1] = nullptr;
}

namespace {

// A roof over the listener or open sky, as the upward ray finds it.
class cCoverPhysics : public cCountingPhysics {
public:
    bool covered = false;
    std::vector<uint32_t> rayGroups;
    bool raycast(const Vector3&, const Vector3& direction, Vector4*, IPhysicsComponent**, uint32_t groups) override
    {
        EXPECT_EQ(direction.y, 1.0f);
        rayGroups.push_back(groups);
        return covered;
    }
};

} // namespace

TEST(BrevoldTrackLoopScriptReverb, LevelFollowsCoverWithinItsBounds)
{
    struct tCase {
        float level, reverbMax;
        int32_t forceReverb;
        bool covered;
        float frameTime, expected;
    };
    // A frame of 0.1 s moves the level by 3.3 * 0.1 = 0.33. So 0.7 would reach 1.03 and is cut to
    // 0.8, and 0.1 would drop to -0.23 and is held at 0. The forced values apply at once and
    // ignore the bound: 1.0 is above the reverbMax of 0.8.
    const tCase cases[] = {
        {0.0f, 0.8f, 0, true, 0.1f, 0.33f},   // climbs 3.3 a second under a roof
        {0.7f, 0.8f, 0, true, 0.1f, 0.8f},    // up to reverbMax, no further
        {0.5f, 0.8f, 0, false, 0.1f, 0.17f},  // falls in the open
        {0.1f, 0.8f, 0, false, 0.1f, 0.0f},   // not below 0
        {0.3f, 0.8f, 1, false, 0.1f, 1.0f},   // forced full
        {0.3f, 0.8f, 2, true, 0.1f, 0.0f},    // forced off
        {0.3f, 0.0f, 0, true, 0.1f, 0.0f},    // no reverb configured
    };
    for (const tCase& c : cases)
        EXPECT_NEAR(cBrevoldTrackLoopScript::nextReverbLevel(c.level, c.reverbMax, c.forceReverb, c.covered,
                                                             c.frameTime),
                    c.expected, 1e-5f)
            << c.level << " " << c.forceReverb << " " << c.covered;
}

TEST(BrevoldTrackLoopScriptReverb, BumperCameraNamesItsCar)
{
    // The number between the angle brackets is the car index. A name without brackets and a null
    // name both give 0, so a result of 0 alone does not prove that a bumper camera is active.
    EXPECT_EQ(cBrevoldTrackLoopScript::bumperCameraCar("Player_BumperCam<3>"), 3u);
    EXPECT_EQ(cBrevoldTrackLoopScript::bumperCameraCar("Player_BumperCam"), 0u);
    EXPECT_EQ(cBrevoldTrackLoopScript::bumperCameraCar(nullptr), 0u);
}

TEST_F(BrevoldTrackLoopScript, BumperCameraHidesItsCarAndAnyOtherCameraShowsIt)
{
    cFakeIntroCamera bumper, follow, other;
    cCameraContainer container;
    container.registerCamera(&follow, cCameraContainer::DEFAULT_INPUT, "Player_followCamera0");
    container.registerCamera(&bumper, cCameraContainer::DEFAULT_INPUT, "Player_BumperCam<3>");
    container.registerCamera(&other, cCameraContainer::DEFAULT_INPUT, "Player_BumperCam<1>");
    script->collectTvCameras(&container);
    cBrevoldTrackCarControlScriptNativeStruct::tStruct cars[5] = {};
    for (uint32_t i = 0; i < 5; ++i) {
        cars[i].visible = 1;
        race()->carControlScriptNativeStructs[i] = &cars[i];
    }
    // The update method is only public in the counting subclass, through its using declaration.
    // The cast is valid because the fixture's factory builds exactly that class.
    auto* loop = static_cast<cCountingLoopScript*>(script);
    auto activate = [&](const char* name) {
        std::strcpy(race()->activeCameraName, name);
        loop->updateCameraAndSound(environment);
    };

    activate("Player_BumperCam<3>");
    // Visibility is kept twice, in the race record and in the car's own struct, and both have to
    // change together. lastHiddenCar remembers which car to bring back when the camera changes, so
    // at most one car is hidden this way.
    EXPECT_EQ(race()->carVisible[3], 0);
    EXPECT_EQ(cars[3].visible, 0);
    EXPECT_EQ(race()->lastHiddenCar, 3u);
    // From one bumper camera to another: the first car comes back.
    activate("Player_BumperCam<1>");
    EXPECT_EQ(race()->carVisible[3], 1);
    EXPECT_EQ(race()->carVisible[1], 0);
    activate("Player_followCamera0");
    EXPECT_EQ(race()->carVisible[1], 1);
    EXPECT_EQ(cars[1].visible, 1);
    EXPECT_EQ(race()->lastHiddenCar, cBrevoldTrackLoopScript::NO_HIDDEN_CAR);
    for (uint32_t i = 0; i < 5; ++i) race()->carControlScriptNativeStructs[i] = nullptr;
}

TEST_F(BrevoldTrackLoopScript, HiddenFinishedCarStopsItsEffectsAndBadIndicesAreRefused)
{
    cBrevoldTrackCarControlScriptNativeStruct::tStruct car = {};
    car.visible = 1;
    // Hiding a car that has finished must also pause its effect script, which would otherwise keep
    // running for a car nobody sees.
    car.finished = 1;
    std::unique_ptr<cScriptEnvironment> effect(intEnvironment({"paused"}));
    car.effectScriptEnvironment = effect.get();
    race()->carControlScriptNativeStructs[2] = &car;
    script->setCarVisible(environment, 2, false, true);
    EXPECT_EQ(readInt(effect.get(), "paused"), 1);
    EXPECT_EQ(car.visible, 0);
    // Valid indices are 0 to 4. The first one past the end is refused with a logged assertion.
    script->setCarVisible(environment, 5, false, true);
    EXPECT_TRUE(log->contains("idx < 5"));
    race()->carControlScriptNativeStructs[2] = nullptr;
}

TEST_F(BrevoldTrackLoopScript, ReverbClimbsUnderARoofToItsMaximum)
{
    cCoverPhysics physics;
    // Set for this test alone and removed at its end, because the fake is a local that is gone
    // before the fixture shuts the script down.
    setKernelService(ClassID::PHYSICS, &physics);
    cFakeIntroCamera camera;
    cCameraContainer container;
    container.registerCamera(&camera, cCameraContainer::DEFAULT_INPUT, "Player_followCamera0");
    script->collectTvCameras(&container);
    std::strcpy(race()->activeCameraName, "Player_followCamera0");
    race()->reverbMax = 0.66f;
    auto* loop = static_cast<cCountingLoopScript*>(script);
    physics.covered = true;
    timer.step = 0.05f;
    // 0.66 / 3.3 = 0.2 s: four passes of 0.05 s.
    for (int i = 0; i < 4; ++i) loop->updateCameraAndSound(environment);
    EXPECT_NEAR(script->getReverbLevel(), 0.66f, 1e-5f);
    ASSERT_GE(sound.variables.size(), 4u);
    // Looks at the last four writes only, one per reverb variable from the final pass; earlier
    // passes wrote lower levels.
    for (size_t i = sound.variables.size() - 4; i < sound.variables.size(); ++i)
        EXPECT_NEAR(sound.variables[i].second, 0.66f, 1e-5f);
    EXPECT_EQ(physics.rayGroups.back(), 16u);
    physics.covered = false;
    loop->updateCameraAndSound(environment);
    // One pass in the open takes off 3.3 * 0.05 = 0.165, so 0.66 becomes 0.495.
    EXPECT_NEAR(script->getReverbLevel(), 0.495f, 1e-5f);
    setKernelService(ClassID::PHYSICS, nullptr);
}

namespace {

// Remembers the camera it was last given, so a test can tell which HUD camera the view shows.
class cViewTarget : public cNullRenderTarget {
public:
    void setCamera(ICamera* c) override { camera = c; }
    ICamera* camera = nullptr;
};

} // namespace

TEST_F(BrevoldTrackLoopScript, APauseTurnsTheViewToTheSpareHudCameraAndAResumeBack)
{
    cCameraContainer container;
    tStillCamera<> shown, spare;
    container.registerCamera(&shown, 255, "hudCamera");
    container.registerCamera(&spare, 255, "hudCamera.001");
    script->collectTvCameras(&container);
    toRacing();
    cViewTarget view;
    race()->view3dRenderTarget = &view;
    hud->setInt32("visible", 1);
    race()->doPause = 1;
    step();
    EXPECT_EQ(readInt(hud.get(), "visible"), 0);
    EXPECT_EQ(view.camera, &spare);
    onPauseWindowResume(environment);
    step();
    EXPECT_EQ(readInt(hud.get(), "visible"), 1);
    EXPECT_EQ(view.camera, &shown);
    race()->view3dRenderTarget = nullptr;
    // Makes the script let go of the container before it goes out of scope. The cameras are
    // declared after the container and so destroyed before it, which is why they are unregistered
    // by hand.
    script->collectTvCameras(nullptr);
    container.unregisterCamera(&shown);
    container.unregisterCamera(&spare);
}

// A race-control race asks for the name at once and holds the cut scene's
// input until it is in; the entered name does not bring the window back.
TEST_F(BrevoldTrackLoopScript, TheNameEntryHoldsTheCutScenesInputUntilTheNameIsIn)
{
    tBrevoldTrackCutSceneRecord cutScene{};
    cBrevoldTrackNameEnterScriptNativeStruct nameEnter{};
    race()->cutSceneData = &cutScene;
    race()->nameEnterData = &nameEnter;
    step();
    EXPECT_TRUE(nameEnter.visible);
    // The flag works as a handshake: 1 keeps the cut scene from setting its input while the name
    // is typed, 2 tells it to take the input back, and the cut scene itself returns it to 0.
    EXPECT_EQ(cutScene.doNotSetInputComponent, 1);
    nameEnter.nameEntered = true;
    nameEnter.visible = false;
    step();
    EXPECT_EQ(cutScene.doNotSetInputComponent, 2);
    cutScene.doNotSetInputComponent = 0; // the cut scene took its input back
    // With the name already entered, a further step must neither reopen the window nor raise the
    // flag again, or the cut scene would lose its input a second time.
    step();
    EXPECT_FALSE(nameEnter.visible);
    EXPECT_EQ(cutScene.doNotSetInputComponent, 0);
    race()->nameEnterData = nullptr;
    race()->cutSceneData = nullptr;
}
