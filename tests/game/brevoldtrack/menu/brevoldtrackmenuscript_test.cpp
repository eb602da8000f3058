/*
 * Checks how the menu picks its start sequence, then drives the real menu script by key events and
 * counted steps up to the point where a race starts. The start choice is a plain table test; the
 * rest share a fixture that registers kernel services, creates a script environment and keeps a
 * pointer to the record the script works on. Each walk runs init, then load, then a load sequence,
 * and steps until the expected page shows before it sends keys. Results are read from the active
 * page and point, the record's fields and the captured log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/config/configreader.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuscript.h"
#include "game/brevoldtrack/records/brevoldtrackmenuscriptdata.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "game/brevoldtrack/racefakes.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/filefixture.h"
#include "script/nativestructcontainer.h"
#include "script/scriptenvironment.h"
#include "support/logcapture.h"
#include "support/testfiles.h"

namespace {

TEST(MenuStart, SequenceFromProfileAndCommandLine)
{
    // One row per start situation. The ip and port columns count just in rows where server is
    // true; elsewhere their zeros are fillers that are not compared.
    struct tCase {
        const char* what;
        bool optionsChanged;
        const char* commandLine;
        bool menuSkip;
        const char* sequence;
        bool server;
        uint32_t ip, port;
        bool lobby;
    };
    const tCase cases[] = {
        {"options changed wins", true, "vyrant +connect 10.0.0.2:7777", false, "optionsChanged", false, 0, 0, false},
        {"a join by address", false, "vyrant +connect 192.168.1.20:27015", false, "joinToServerFromSteamStartMenu",
         true, 0xC0A80114u, 27015, false},
        {"an address part above a byte is no address", false, "vyrant +connect 300.1.1.1:5", false, "", false, 0, 0,
         false},
        {"a port above 16 bits is no address", false, "vyrant +connect 1.1.1.1:70000", false, "", false, 0, 0, false},
        {"a join to a lobby", false, "vyrant +connect_lobby 1234567890123", false, "joinToServerFromSteamStartMenu",
         false, 0, 0, true},
        {"a named sequence", false, "vyrant -loadSequence=startInLowGraphics", false, "startInLowGraphics", false, 0,
         0, false},
        {"a named sequence with the intro skipped", false, "vyrant -loadSequence=startInLowGraphics", true, "demoSeq",
         false, 0, 0, false},
        {"nothing: the default", false, "vyrant", false, "", false, 0, 0, false},
        {"nothing with the intro skipped", false, nullptr, true, "demoSeq", false, 0, 0, false},
    };
    for (const tCase& c : cases) {
        // The last row passes a null command line, so the function has to accept null as well as
        // text without options.
        const tMenuStartChoice choice = chooseMenuStartSequence(c.optionsChanged, c.commandLine, c.menuSkip);
        EXPECT_EQ(choice.sequence, c.sequence) << c.what;
        EXPECT_EQ(choice.connectToServer, c.server) << c.what;
        if (c.server) {
            EXPECT_EQ(choice.serverIP, c.ip) << c.what;
            EXPECT_EQ(choice.serverPort, c.port) << c.what;
        }
        EXPECT_EQ(choice.connectToLobby, c.lobby) << c.what;
    }
}

// Counts race starts by storing the argument of each call. It holds a pointer to the test's vector
// and does not own it, so the vector must outlive the functor.
struct tRaceStart : IFunctor {
    std::vector<int32_t>* calls;
    explicit tRaceStart(std::vector<int32_t>* calls) : calls(calls) {}
    void operator()(int32_t argument) override { calls->push_back(argument); }
};

// The shipped menu without its level: keys alone lead from the main menu
// through the campaign map and the car page to the race start.
struct MenuScript : FileServiceTest {
    void SetUp() override
    {
        FileServiceTest::SetUp();
        using R = tRegistration;
        static const tKernelClassRow rows[] = {
            {ClassID::SCRIPT_ENVIRONMENT, R::FACTORY, createScriptEnvironment},
            {ClassID::CONFIG_READER, R::FACTORY, createConfigReader},
        };
        // The classes, the services and the script data are in place before the environment is
        // created. TearDown takes them away after the environment is destroyed, so keep both
        // orders when adding one.
        registerKernelClasses(rows);
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, container);
        setKernelService(ClassID::KERNEL_TIMER, &timer);
        registerBrevoldTrackScriptData();
        files->setRootDirectory((sourceDir() + "/data").c_str());
        environment = script.createEnvironment();
        record = cBrevoldTrackMenuScript::getRecord(environment);
    }
    void TearDown() override
    {
        // The functor is a local of the test body and is already gone when TearDown runs. The
        // pointer is cleared before script.exit so that nothing there can reach a dead object.
        if (record) record->applicationInitGameFunctor = nullptr; // the test owns it
        script.exit(environment);
        script.destroyEnvironment(environment);
        unregisterBrevoldTrackScriptData();
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, nullptr);
        setKernelService(ClassID::KERNEL_TIMER, nullptr);
        // Deleted after its service entry was set to null, so the kernel never holds a pointer to
        // a freed container.
        delete container;
        using R = tRegistration;
        static const tKernelShutdownRow rows[] = {{ClassID::CONFIG_READER, R::FACTORY},
                                                  {ClassID::SCRIPT_ENVIRONMENT, R::FACTORY}};
        unregisterKernelClasses(rows);
        FileServiceTest::TearDown();
    }
    void passes(int n)
    {
        for (int i = 0; i < n; ++i) script.step(environment);
    }
    // A std::string must not be built from a null pointer, so having no active page reads as an
    // empty name and a comparison fails with a readable message.
    const std::string page() { return script.getActivePageName() ? script.getActivePageName() : ""; }
    // Gives an empty id both when no page is active and when the active page has no active point.
    const std::string point()
    {
        tMenuPage* active = script.getPages().getActivePage();
        return active && active->activePoint ? active->activePoint->id : "";
    }

    cNativeStructContainer* container = new cNativeStructContainer();
    racetest::cStepTimer timer;
    cBrevoldTrackMenuScript script;
    IScriptEnvironment* environment = nullptr;
    cBrevoldTrackMenuScriptNativeStruct* record = nullptr;
};

TEST_F(MenuScript, RecordStartsClearedWithNoServerChosen)
{
    ASSERT_NE(record, nullptr);
    // Read before init, so this value is already there once SetUp has created the environment; the
    // values below are read after init.
    EXPECT_EQ(record->serverToConnectIP, 0xFFFFFFFFu);
    script.init(environment);
    EXPECT_EQ(record->freePlayLaps, 1);
    EXPECT_EQ(record->loadedCarID, -1);
    EXPECT_EQ(record->lobbyState, 4);
    EXPECT_EQ(record->raceInfoBoxAnimTimer, MENU_LARGEST_FLOAT);
    EXPECT_EQ(script.callFunction(environment, "anything", ""), 0);
}

TEST_F(MenuScript, KeysAloneReachTheRaceStart)
{
    LogScope log;
    script.init(environment);
    std::vector<int32_t> starts;
    tRaceStart start(&starts);
    record->applicationInitGameFunctor = &start;
    // Stands for the environment of the game loop. The parameter is added up front because the
    // start sequence is expected to set it to 1, which is read back at the end.
    cScriptEnvironment loop;
    loop.addParameter(SCRIPT_PARAMETER_INT32, "doUnPause");
    record->loopScriptEnvironment = &loop;
    ASSERT_TRUE(script.load(nullptr)) << log->all();
    timer.step = 0.1f;
    ASSERT_TRUE(script.runLoadSequence("demoSeq"));
    passes(30);
    ASSERT_EQ(page(), "MainMenu") << log->all();
    EXPECT_EQ(point(), "main_campaign");
    // No active sequence means that demoSeq has run to its end, so the keys below act on a menu at
    // rest.
    EXPECT_EQ(script.getSequencer().getActiveLoadSequence(), nullptr);

    script.handleKeyEvent(208, MENU_KEY_PRESS, false); // Down: free race
    EXPECT_EQ(point(), "main_freeplay");
    script.handleKeyEvent(200, MENU_KEY_PRESS, false); // Up: campaign
    script.handleKeyEvent(28, MENU_KEY_PRESS, false);  // Enter
    // The menu stepped twice within the key: the map fade's sleep has begun, the page shows under it.
    EXPECT_EQ(page(), "Campaign");
    EXPECT_EQ(record->activeEventType, 7);
    passes(5);
    ASSERT_EQ(page(), "Campaign");
    EXPECT_EQ(record->gameType, 0);
    script.handleKeyEvent(28, MENU_KEY_PRESS, false); // the race box
    EXPECT_EQ(point(), "raceInfo");
    // The first campaign map races the selected car without the car page.
    script.handleKeyEvent(28, MENU_KEY_PRESS, false);
    EXPECT_EQ(page(), "Campaign");
    ASSERT_NE(script.getSequencer().getActiveLoadSequence(), nullptr);
    EXPECT_EQ(script.getSequencer().getActiveLoadSequence()->name, "startRaceSeq");
    passes(40);
    // Forty passes give a single call: the sequence waits with gameInitStarted at 1 and does not
    // call the functor again on each pass.
    EXPECT_EQ(starts.size(), 1u) << log->all();
    EXPECT_EQ(record->gameInitStarted, 1); // waits for the game
    // The test plays the game's part here. Setting this flag lets the waiting sequence go on,
    // clear gameInitStarted and finish within the next passes.
    record->gameInitFinished = 1;
    passes(5);
    EXPECT_EQ(record->gameInitStarted, 0);
    EXPECT_TRUE(log->contains("Load finished: startRaceSeq")) << log->all();
    EXPECT_EQ(*static_cast<int32_t*>(loop.getParameter("doUnPause")), 1); // the race starts paused
    // The loop environment is a local that dies with this body, while the record lives on into
    // TearDown, so the pointer is dropped here.
    record->loopScriptEnvironment = nullptr;

    EXPECT_FALSE(log->contains("ASSERT")) << log->all();
}

TEST_F(MenuScript, FreeRaceGoesThroughTheCarPage)
{
    LogScope log;
    script.init(environment);
    ASSERT_TRUE(script.load(nullptr));
    timer.step = 0.1f;
    script.runLoadSequence("demoSeq");
    passes(30);
    script.handleKeyEvent(208, MENU_KEY_PRESS, false);
    script.handleKeyEvent(28, MENU_KEY_PRESS, false);
    passes(5); // the map fade
    ASSERT_EQ(page(), "FreePlay");
    EXPECT_EQ(record->gameType, 1);
    script.handleKeyEvent(205, MENU_KEY_PRESS, false); // one more lap
    EXPECT_EQ(record->freePlayLaps, 2);
    // Five steps down lead from the laps point, where the lap count was just raised from 1 to 2,
    // to the start point.
    for (int k = 0; k < 5; ++k) script.handleKeyEvent(208, MENU_KEY_PRESS, false);
    EXPECT_EQ(point(), "freeplay_start");
    script.handleKeyEvent(28, MENU_KEY_PRESS, false);
    passes(5);
    ASSERT_EQ(page(), "CarSelect");
    EXPECT_EQ(record->carSelectFromFreePlay, 1);
    script.handleKeyEvent(205, MENU_KEY_PRESS, false); // the street cars
    EXPECT_EQ(record->currTypeID, 1);
    // Car ids run on across the types: the first street car is 5, the next model is 6, and the
    // muscle cars begin again at 0.
    EXPECT_EQ(record->currCarID, 5);
    script.handleKeyEvent(208, MENU_KEY_PRESS, false);
    script.handleKeyEvent(205, MENU_KEY_PRESS, false); // the second model
    script.handleKeyEvent(28, MENU_KEY_PRESS, false);
    EXPECT_EQ(record->currCarID, 6);
    script.handleKeyEvent(208, MENU_KEY_PRESS, false);
    script.handleKeyEvent(28, MENU_KEY_PRESS, false); // the first paint
    EXPECT_EQ(record->currCarPaintID, 0);
    script.handleKeyEvent(208, MENU_KEY_PRESS, false);
    EXPECT_EQ(point(), "car_start");
    script.handleKeyEvent(28, MENU_KEY_PRESS, false);
    // That car waits for a campaign race: refused.
    EXPECT_EQ(script.getSequencer().getActiveLoadSequence(), nullptr);
    EXPECT_EQ(record->currCarUnlocked, 0);
    // Undoes the three steps down made since the type row: to the model, to the paint and to the
    // start.
    for (int k = 0; k < 3; ++k) script.handleKeyEvent(200, MENU_KEY_PRESS, false);
    EXPECT_EQ(point(), "typeMuscle");
    // The type choice wraps around. From type 1, two steps forward end at the first type again,
    // where the car id is 0.
    for (int k = 0; k < 2; ++k) script.handleKeyEvent(205, MENU_KEY_PRESS, false); // round to the muscle cars
    EXPECT_EQ(record->currCarID, 0);
    for (int k = 0; k < 3; ++k) script.handleKeyEvent(208, MENU_KEY_PRESS, false);
    script.handleKeyEvent(28, MENU_KEY_PRESS, false);
    ASSERT_NE(script.getSequencer().getActiveLoadSequence(), nullptr) << log->all();
    EXPECT_EQ(script.getSequencer().getActiveLoadSequence()->name, "startRaceSeq");
    // Without the menu level the car page goes on without its 3D car, said once.
    passes(3);
    // The message must appear once although several passes ran, so it may not be logged on every
    // step.
    EXPECT_EQ(log->count("No menu level; the car"), 1u) << log->all();
    EXPECT_FALSE(log->contains("ASSERT")) << log->all();
}

TEST_F(MenuScript, AVideoThatCannotPlayIsSkipped)
{
    LogScope log;
    script.init(environment);
    script.playVideo("video/intro.ogv", true);
    EXPECT_TRUE(log->contains("Video <video/intro.ogv> not found; it is skipped")) << log->all();
    // An existing file gets past the not-found check, so this call reaches the check for a player;
    // its content does not matter.
    script.playVideo("menu.xml", false); // there, but this test has no video player
    EXPECT_TRUE(log->contains("No video player; <menu.xml> is skipped")) << log->all();
    // Nothing is expected of the log for a null path; the test just needs the call to return.
    script.playVideo(nullptr, true);
}

} // namespace
