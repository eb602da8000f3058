/*
 * Checks how the game starts, shuts down and keeps time, using a subclass that notes each stage by
 * name and a timer that counts its calls. The fixture brings up the kernel, script and base
 * modules and swaps in that timer before a test constructs a game. A test then sets the options
 * file, calls init(), inspects the call list and the game's state, and calls shutdown() before
 * deleting the game. Two tests use the plain game class instead, one for its real stages and one
 * for the frame clock.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/baseinit.h"
#include "base/config/options.h"
#include "game/brevoldtrack/brevoldtrack.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/kernelinit.h"
#include "kernel/kerneltimer.h"
#include "platform/os/clock.h"
#include "script/nativestructcontainer.h"
#include "script/scriptinit.h"
#include "support/logcapture.h"
#include "support/testfiles.h"

namespace {

uint64_t fakeNow = 0;
uint64_t fakeClock() { return fakeNow; }

// Notes each call and then forwards it, so the timer still behaves as the real one while a test
// watches it.
class cRecordingTimer : public cWin32KernelTimer {
public:
    void setTimeStep(float seconds) override
    {
        step = seconds;
        cWin32KernelTimer::setTimeStep(seconds);
    }
    void update() override
    {
        ++nUpdate;
        cWin32KernelTimer::update();
    }
    float step = 0.0f;
    int nUpdate = 0;
};

// The game with every stage of the other parts recorded in call order.
class cRecordingBrevoldTrack : public cBrevoldTrack {
public:
    std::vector<std::string> calls;
    bool profileTurnsMotionBlurOff = false;

    // initMenu and initRace are recorded and then really run, because the tests also check the
    // menu and race state they leave. The protected stages below are replaced outright, so their
    // real work does not happen in these tests.
    void initMenu() override
    {
        calls.push_back("initMenu");
        cBrevoldTrack::initMenu();
    }
    void initRace(int32_t raceIndex) override
    {
        calls.push_back("initRace " + std::to_string(raceIndex));
        cBrevoldTrack::initRace(raceIndex);
    }

protected:
    void installCarScriptComponentFactory() override { calls.push_back("installCarScriptComponentFactory"); }
    void initFreeCamera() override { calls.push_back("initFreeCamera"); }
    void killFreeCamera() override { calls.push_back("killFreeCamera"); }
    void initHotkeys() override { calls.push_back("initHotkeys"); }
    void killHotkeys() override { calls.push_back("killHotkeys"); }
    void initProfile(const char* commandLine) override
    {
        // A null command line is recorded as "(null)", since building a std::string from a null
        // pointer is undefined.
        calls.push_back(std::string("initProfile ") + (commandLine ? commandLine : "(null)"));
        // The profile pushes its graphics settings into the options.
        if (profileTurnsMotionBlurOff && getOptions()) getOptions()->setMotionBlur(false);
    }
    void freeProfile() override { calls.push_back("freeProfile"); }
    void linkNetworkServices() override { calls.push_back("linkNetworkServices"); }
    void unlinkNetworkServices() override { calls.push_back("unlinkNetworkServices"); }
    void initPhysicsGroups() override { calls.push_back("initPhysicsGroups"); }
    void initWindowLayout() override { calls.push_back("initWindowLayout"); }
    void initRenderTargets() override { calls.push_back("initRenderTargets"); }
    void killRenderTargets() override { calls.push_back("killRenderTargets"); }
    void registerShaderVariants() override { calls.push_back("registerShaderVariants"); }
    void initMenuScript() override { calls.push_back("initMenuScript"); }
    void killMenuScript() override { calls.push_back("killMenuScript"); }
    void initRenderTargetList() override { calls.push_back("initRenderTargetList"); }
    void initStartupLinks() override { calls.push_back("initStartupLinks"); }
    void initIntermediateRenders() override { calls.push_back("initIntermediateRenders"); }
    void initCursor() override { calls.push_back("initCursor"); }
    void killCursor() override { calls.push_back("killCursor"); }
};

class BrevoldTrack : public testing::Test {
protected:
    // The timer is swapped only after initKernel() has set up the kernel's own, and before any
    // game exists, because the game sets its time step on the registered timer as it is
    // constructed.
    BrevoldTrack()
    {
        initKernel();
        initScript();
        initBase();
        realTimer = getKernelService(ClassID::KERNEL_TIMER);
        setKernelService(ClassID::KERNEL_TIMER, &timer);
    }
    ~BrevoldTrack() override
    {
        // The kernel's own timer goes back before the modules shut down, so that none of them is
        // left with the fixture's member. The shutdowns run in the opposite order to the starts.
        setKernelService(ClassID::KERNEL_TIMER, realTimer);
        shutdownBase();
        shutdownScript();
        shutdownKernel();
    }

    // A game reading its options from a file of the test's own.
    cRecordingBrevoldTrack* makeGame(const std::string& options)
    {
        // The caller owns the game and must delete it. The options file is named here, ahead of
        // init(), which reads it.
        auto* game = new cRecordingBrevoldTrack();
        game->setOptionsFileName(folder.write("options.ini", options).c_str());
        return game;
    }

    // The profile the game loads and saves lives in a documents folder of the test's own.
    cTempDocumentsFolder documents;
    LogScope log;
    cTempFolder folder;
    // Holds the timer that was registered before the swap, for the destructor to put back.
    cBase* realTimer = nullptr;
    cRecordingTimer timer;
};

} // namespace

TEST_F(BrevoldTrack, StartsInItsOrderAndShutsDownInReverse)
{
    cRecordingBrevoldTrack* game = makeGame("windowWidth=800\nwindowHeight=600\n");
    EXPECT_EQ(globalBrevoldTrack, game);
    EXPECT_EQ(game->classId, ClassID::GAME);
    // init() has not run yet, so this step of a hundredth of a second comes from the constructor.
    // The same goes for the input indices of 255 and the width of 1024, which the options file
    // later turns into 800.
    EXPECT_FLOAT_EQ(timer.step, 0.01f);
    EXPECT_EQ(game->getPlayerInputComponentIndex(), 255);
    EXPECT_EQ(game->getFreeCameraInputComponentIndex(), 255);
    EXPECT_EQ(game->getScreenWidth(), 1024);

    game->init("vyrant.exe -x", nullptr, nullptr);
    const std::vector<std::string> started = {
        "installCarScriptComponentFactory", "initFreeCamera", "initHotkeys", "initProfile vyrant.exe -x",
        "linkNetworkServices", "initPhysicsGroups", "initWindowLayout", "initRenderTargets", "registerShaderVariants",
        "initMenuScript", "initRenderTargetList", "initMenu", "initStartupLinks", "initIntermediateRenders",
        "initCursor"};
    EXPECT_EQ(game->calls, started);
    EXPECT_STREQ(game->getCommandLine(), "vyrant.exe -x");
    EXPECT_EQ(game->getScreenWidth(), 800);
    EXPECT_EQ(game->getScreenHeight(), 600);
    EXPECT_TRUE(game->isInMenu());
    // The count covers construction and init() together.
    EXPECT_EQ(timer.nUpdate, 2);
    // All level bits are set except 0x100.
    EXPECT_EQ(globalLog->getLevelMask(), 0xFFFFFEFFu);

    // Script data and the skid-mark emitter are in place for the whole run.
    auto* structs = kernelService<cNativeStructContainer>(ClassID::NATIVE_STRUCT_CONTAINER);
    EXPECT_NE(structs->getStruct("cBrevoldTrackLoopScriptStruct"), nullptr);
    EXPECT_NE(structs->getStruct("cBrevoldTrackFollowCameraNativeStruct"), nullptr);
    cBase* emitter = getKernelObject(ClassID::POLYGON_EMITTER);
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->classId, ClassID::POLYGON_EMITTER);
    // The emitter was made for this test by getKernelObject(), so the test has to release it.
    releaseKernelObject(emitter);
    EXPECT_NE(game->getCarLoader(), nullptr);
    EXPECT_NE(globalCameraContainer, nullptr);

    // Emptied so that the next comparison sees only what shutdown() calls.
    game->calls.clear();
    game->shutdown();
    // Close to the reverse of the start but not an exact mirror: the network services are unlinked
    // straight after the cursor goes, ahead of the menu script and render targets, and the free
    // camera goes before the hotkeys although it was also set up before them.
    const std::vector<std::string> stopped = {"killCursor",  "unlinkNetworkServices", "killMenuScript",
                                              "killRenderTargets", "freeProfile",        "killFreeCamera",
                                              "killHotkeys"};
    EXPECT_EQ(game->calls, stopped);
    EXPECT_EQ(game->getCommandLine(), nullptr);
    EXPECT_EQ(game->getOptionsConfigResource(), nullptr);
    EXPECT_EQ(game->getCarLoader(), nullptr);
    EXPECT_EQ(globalCameraContainer, nullptr);
    delete game;
    EXPECT_EQ(globalBrevoldTrack, nullptr);
}

TEST_F(BrevoldTrack, EmptyCommandLineIsNoCommandLine)
{
    // The cast gives both list elements the type const char*; a bare nullptr beside a string
    // literal would leave the list's type undeducible.
    for (const char* line : {static_cast<const char*>(nullptr), ""}) {
        cRecordingBrevoldTrack* game = makeGame("");
        game->init(line, nullptr, nullptr);
        EXPECT_EQ(game->getCommandLine(), nullptr);
        // Index 3 is the place of initProfile in the start order, after the car script factory,
        // the free camera and the hotkeys. The empty string reaches it as null, just as a null
        // line does.
        EXPECT_EQ(game->calls[3], "initProfile (null)");
        EXPECT_EQ(globalLog->getLevelMask(), 0xFFFFFEFFu);
        game->shutdown();
        delete game;
    }
}

TEST_F(BrevoldTrack, AutoUserTestKeepsOnlyTriggerMessages)
{
    cRecordingBrevoldTrack* game = makeGame("");
    game->init("vyrant.exe -x-autousertestY", nullptr, nullptr); // found inside another word too
    // The mask is now the trigger level alone, in place of the nearly full mask of an ordinary
    // start.
    EXPECT_EQ(globalLog->getLevelMask(), uint32_t(TRIGGER));
    EXPECT_EQ(globalLog->getFormatFlags(), 0x82u);
    game->shutdown();
    delete game;
}

TEST_F(BrevoldTrack, MenuOffStartsTheRaceAtOnce)
{
    cRecordingBrevoldTrack* game = makeGame("menu=0\n");
    game->init("", nullptr, nullptr);
    // Index 11 is where an ordinary start calls initMenu, so the race takes the menu's place and
    // the stages before it keep theirs.
    EXPECT_EQ(game->calls[11], "initRace 0");
    EXPECT_FALSE(game->isInMenu());
    EXPECT_TRUE(game->isInRace());
    EXPECT_FALSE(game->isRaceStartedFromMenu());
    // The menu script is made either way.
    EXPECT_EQ(game->calls[9], "initMenuScript");
    game->shutdown();
    delete game;
}

TEST_F(BrevoldTrack, OptionsFileWinsOverTheProfile)
{
    cRecordingBrevoldTrack* game = makeGame("motionBlur=1\n");
    // Makes the recorded initProfile switch motion blur off in the middle of init(). The file says
    // 1, so the final check passes only if the file's value is in force after the profile has had
    // its turn.
    game->profileTurnsMotionBlurOff = true;
    game->init("", nullptr, nullptr);
    ASSERT_NE(game->getOptions(), nullptr);
    EXPECT_TRUE(game->getOptions()->getMotionBlur());
    game->shutdown();
    delete game;
}

TEST_F(BrevoldTrack, TwoStartsLogNoSeamAndNoAssertion)
{
    // The second pass starts in a process where a game has already come and gone, so anything the
    // first left behind that upsets a new start would show in the log.
    for (int run = 0; run < 2; ++run) {
        // The plain class is needed here: the recording one replaces most stages, and their
        // messages would never be logged.
        auto* game = new cBrevoldTrack();
        game->setOptionsFileName(folder.write("options.ini", "").c_str());
        game->init("", nullptr, nullptr);
        game->shutdown();
        delete game;
    }
    // Every stage of the game is built: none logs a seam.
    EXPECT_FALSE(log->contains("not built yet"));
    EXPECT_FALSE(log->contains("ASSERT"));
}

TEST_F(BrevoldTrack, FrameTimesAreWholeHundredthsWithTheRestCarried)
{
    fakeNow = 1000000;
    // Installed before the timer below is made, so that its first reading already comes from the
    // fake clock.
    platform::setClockSource(fakeClock);
    {
        cWin32KernelTimer clock;
        // Registered before the game is constructed, so that the game's step of 0.01 s reaches
        // this timer and not the fixture's.
        setKernelService(ClassID::KERNEL_TIMER, &clock);
        auto* game = new cBrevoldTrack();
        fakeNow += 37000;
        clock.update();
        // 0.037 s holds three whole steps of 0.01 s, so the frame lasts 0.03 s and 0.007 s is kept
        // for the next.
        EXPECT_NEAR(clock.getDeltaSeconds(), 0.03f, 1e-5f);
        fakeNow += 37000; // 0.037 s and the 0.007 s carried
        clock.update();
        // 0.007 s carried plus 0.037 s makes 0.044 s, which is four whole steps; without the carry
        // this frame would be 0.03 s again.
        EXPECT_NEAR(clock.getDeltaSeconds(), 0.04f, 1e-5f);
        delete game;
        // The local timer ends with this block, so the fixture's is registered again first.
        setKernelService(ClassID::KERNEL_TIMER, &timer);
    }
    // The clock source is shared by the whole process, so the fake one is removed before other
    // tests run.
    platform::setClockSource(nullptr);
}
