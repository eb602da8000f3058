/*
 * Runs the real game object on a real kernel, script and base set-up and checks its key bindings,
 * camera switches, physics groups, dependency links, cursor and pause request. The fixture brings
 * the subsystems up, start() creates and initialises a game, and startRace() installs a global
 * loop script. While that script is there, camera switches are written to its race state, which
 * the tests read; without it the camera container switches directly. Keys are pressed by calling
 * their registered callbacks, so no frame has to run.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/baseinit.h"
#include "base/object/object.h"
#include "base/object/objecttreecomponent.h"
#include "base/scene/cameracontainer.h"
#include "game/brevoldtrack/race/brevoldtrackracetype.h"
#include "game/brevoldtrack/brevoldtrack.h"
#include "game/brevoldtrack/race/brevoldtrackloopscript.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "game/brevoldtrack/racefakes.h"
#include "implementation/base/icursor.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/dependencygraph.h"
#include "kernel/kernelinit.h"
#include "network/gameserver.h"
#include "kernel/kerneltimer.h"
#include "render/camera/freecamera.h"
#include "script/scriptcomponent.h"
#include "script/scriptinit.h"
#include "support/logcapture.h"
#include "support/testfiles.h"

namespace {

// The physics calls of the group set-up, in order.
class cGroupPhysics : public racetest::cCountingPhysics {
public:
    // The overrides all append text to this one list, so a single comparison checks both the
    // arguments and the order across the different kinds of call.
    std::vector<std::string> calls;
    void setGroupCollisionFlag(uint16_t a, uint16_t b, bool on) override
    {
        calls.push_back("collide " + std::to_string(a) + " " + std::to_string(b) + (on ? " on" : " off"));
    }
    void setActorGroupPairFlags(uint16_t a, uint16_t b, uint32_t flags) override
    {
        calls.push_back("report " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(flags));
    }
    void setFilterOps(int32_t a, int32_t b, int32_t c) override
    {
        calls.push_back("filter " + std::to_string(a) + std::to_string(b) + std::to_string(c));
    }
    void setDominanceGroupPair(uint8_t a, uint8_t b, float da, float db) override
    {
        // The two values are cut to whole numbers and written side by side, so 0 and 1 read "01"
        // in the expected table.
        calls.push_back("dominance " + std::to_string(a) + " " + std::to_string(b) + " " +
                        std::to_string(int(da)) + std::to_string(int(db)));
    }
};

// Makes initPhysicsGroups public, so a test can call it by itself while a recording physics
// service is installed.
class cExposedGame : public cBrevoldTrack {
public:
    using cBrevoldTrack::initPhysicsGroups;
};

// Holds one game and one race at a time. A test that starts several games must shut down, delete
// and null `game` in between, because start() overwrites the pointer and the destructor deletes
// whatever it still holds.
class BrevoldTrackCameras : public testing::Test {
protected:
    BrevoldTrackCameras()
    {
        initKernel();
        initScript();
        initBase();
        // Set before any game starts, because a game has its free camera as soon as init is done.
        setKernelFactory(ClassID::CAMERA_FREE, createFreeCamera);
    }
    ~BrevoldTrackCameras() override
    {
        // The race goes first, so the global loop script is already null while the game shuts
        // down. The subsystems then close in the reverse of their start order.
        stopRace();
        if (game) {
            game->shutdown();
            delete game;
        }
        shutdownBase();
        shutdownScript();
        shutdownKernel();
    }

    void start(const std::string& options, const char* commandLine = "")
    {
        game = new cExposedGame();
        // The file must be written and named before init, since its options decide which keys init
        // binds.
        game->setOptionsFileName(folder.write("options.ini", options).c_str());
        game->init(commandLine, nullptr, nullptr);
    }

    // A race's loop script, so that switches record instead of activating.
    cBrevoldTrackLoopScriptStruct* startRace()
    {
        loop.reset(new cScriptComponent());
        resource.reset(new cBrevoldTrackLoopScriptResource(RACE_TYPE_FREE_DRIVE));
        loop->setResource(resource.get());
        globalLoopScriptComponent = loop.get();
        // The state is reached through the loop script's environment, so the pointer must not be
        // used after stopRace().
        return cBrevoldTrackLoopScript::getRaceState(loop->getEnvironment());
    }
    void stopRace()
    {
        // The global is cleared before its component is destroyed, and the component goes before
        // the resource it was given.
        globalLoopScriptComponent = nullptr;
        loop.reset();
        resource.reset();
    }

    void addCameras(std::initializer_list<const char*> names)
    {
        // The fixture owns the cameras and the container gets plain pointers. The game's free
        // camera already sits at index 0, so cameras[0] has container index 1, cameras[1] has
        // index 2, and so on.
        for (const char* name : names) {
            cameras.emplace_back(new cFreeCamera());
            globalCameraContainer->registerCamera(cameras.back().get(), 255, name);
        }
    }

    IInput* input() { return kernelService<IInput>(ClassID::INPUT); }
    tHotkey* hotkey(uint16_t code, uint8_t modifiers = 0)
    {
        // Searches scope 0 and compares the modifier mask exactly, so a key bound with Alt is not
        // found without it. A missing scope or key gives null.
        tInputScope* scope = input()->getScope(0);
        for (uint16_t i = 0; scope && i < scope->hotkeys.count; ++i)
            if (scope->hotkeys[i]->keyCode == code && scope->hotkeys[i]->modifierMask == modifiers)
                return scope->hotkeys[i];
        return nullptr;
    }
    void press(uint16_t code, uint8_t modifiers = 0)
    {
        tHotkey* key = hotkey(code, modifiers);
        // ASSERT_NE leaves press() but not the test that called it, so the lines after a failed
        // press still run.
        ASSERT_NE(key, nullptr) << code;
        key->callback(key->userArgument);
    }

    // Declared first, so it exists before the constructor body starts the kernel and outlives the
    // other members.
    LogScope log;
    cTempFolder folder;
    cExposedGame* game = nullptr;
    std::unique_ptr<cScriptComponent> loop;
    std::unique_ptr<cBrevoldTrackLoopScriptResource> resource;
    std::vector<std::unique_ptr<cFreeCamera>> cameras;
};

} // namespace

TEST_F(BrevoldTrackCameras, PhysicsGroupsAreSetInTheirOrder)
{
    start("");
    // The recorder is installed after start(), so physics calls made while the game starts are not
    // in the list.
    cGroupPhysics physics;
    setKernelService(ClassID::PHYSICS, &physics);
    game->initPhysicsGroups();
    setKernelService(ClassID::PHYSICS, nullptr);
    // A loose prop's contacts report nothing first, but with another prop;
    // the table then gives its touches of the cars a report.
    std::vector<std::string> expected;
    // Group 7 is left out against itself, which gives 31 lines; with the 16 of the table, 47 calls
    // are expected. The order matters for pairs such as 7 and 2, which first get flags 2 and then
    // 4.
    for (int group = 0; group < 32; ++group)
        if (group != 7) expected.push_back("report 7 " + std::to_string(group) + " 2");
    const std::vector<std::string> table = {
        "report 7 2 4",     "report 7 3 4",     "report 2 1 2",     "collide 3 5 off",
        "collide 9 5 off",  "collide 9 9 off",  "collide 9 3 off",  "collide 9 2 off",
        "collide 9 8 off",  "filter 000",       "dominance 0 1 11", "dominance 0 2 11",
        "dominance 0 3 01", "dominance 1 2 01", "dominance 1 3 01", "dominance 2 3 01"};
    expected.insert(expected.end(), table.begin(), table.end());
    EXPECT_EQ(physics.calls, expected);
}

TEST_F(BrevoldTrackCameras, DebugBindsDecideWhichKeysExist)
{
    struct tCase {
        const char* options;
        bool debug;
    } cases[] = {{"debugBindsEnabled=0\n", false}, {"", true}};
    // Each pass is a full game life in the same kernel, so the second also shows that a new game
    // can bind the keys the first gave back. Leaving the option out counts as on.
    for (const tCase& c : cases) {
        start(c.options);
        for (uint16_t always : {1, 458, 67, 87, 68}) EXPECT_NE(hotkey(always), nullptr) << always;
        for (uint16_t debug : {210, 62, 207, 201, 209, 24, 38, 23, 37, 5, 48, 61})
            EXPECT_EQ(hotkey(debug) != nullptr, c.debug) << debug;
        EXPECT_EQ(hotkey(46, MOD_ALT) != nullptr, c.debug);
        game->shutdown();
        // Shutdown takes every key it gave.
        EXPECT_EQ(hotkey(1), nullptr);
        EXPECT_EQ(hotkey(201), nullptr);
        // Deleted and nulled here, so the next start() loses no game and the destructor does not
        // delete this one again.
        delete game;
        game = nullptr;
    }
}

TEST_F(BrevoldTrackCameras, FreeCameraLivesInTheContainerForTheRun)
{
    start("");
    ASSERT_NE(game->getFreeCamera(), nullptr);
    EXPECT_EQ(globalCameraContainer->getCameraByName("freeCamera"), game->getFreeCamera());
    EXPECT_NE(game->getFreeCameraInputComponentIndex(), 255);
}

TEST_F(BrevoldTrackCameras, PageKeysWalkTheRingAndWrap)
{
    start("");
    addCameras({"Player_followCamera0", "Player_followCamera1", "tvCam01", "freeCamera2"});
    cBrevoldTrackLoopScriptStruct* race = startRace();
    ASSERT_NE(race, nullptr);
    const uint8_t n = globalCameraContainer->getNCamera();
    ASSERT_EQ(n, 5); // the free camera first
    struct tStep {
        uint16_t key;
        int32_t from;
        int32_t to;
    } steps[] = {
        {201, 4, 0},  // PAGE UP from the last wraps to the first
        {201, 1, 2},
        {209, 0, 4},  // PAGE DOWN from the first wraps to the last
        {209, 3, 2},
        {201, -1, 0}, // before any switch
    };
    // The starting index is written by hand, so no step depends on the one before. With 5 cameras,
    // 4 + 1 wraps to 0, 0 - 1 wraps to 4, and -1 + 1 gives 0.
    for (const tStep& s : steps) {
        race->activeCameraIdx = s.from;
        press(s.key);
        EXPECT_EQ(race->activeCameraIdx, s.to) << s.key << " from " << s.from;
        // Index and name are recorded together; a switch that updated just the index would fail
        // here.
        EXPECT_STREQ(race->activeCameraName, globalCameraContainer->getCameraName(uint8_t(s.to)));
    }
}

TEST_F(BrevoldTrackCameras, GroupKeysFindTheirCamerasOrComeBack)
{
    start("");
    addCameras({"TVCAM_a", "car", "tvCam_b"});
    cBrevoldTrackLoopScriptStruct* race = startRace();
    // Cameras: 0 freeCamera, 1 TVCAM_a, 2 car, 3 tvCam_b.
    race->activeCameraIdx = 1;
    // From 1 the search passes "car" at 2 and stops at 3. The next press starts from 3, wraps past
    // the free camera at 0 and "car" is not reached, because 1 already matches.
    press(24); // O: next TV camera, names compared without case
    EXPECT_EQ(race->activeCameraIdx, 3);
    press(24);
    EXPECT_EQ(race->activeCameraIdx, 1);
    // Backwards from 1 it passes 0, wraps to the end and finds 3 at once.
    press(38); // L: previous
    EXPECT_EQ(race->activeCameraIdx, 3);
    // I with only the current free camera walks the ring back to it.
    race->activeCameraIdx = 0;
    press(23);
    EXPECT_EQ(race->activeCameraIdx, 0);
    EXPECT_STREQ(race->activeCameraName, "freeCamera");
    // An unknown direction word changes nothing. Starting from 0, a real move to a TV camera would
    // show up as 1 or 3.
    cBrevoldTrack::switchCameraTV("sideways");
    EXPECT_EQ(race->activeCameraIdx, 0);
}

TEST_F(BrevoldTrackCameras, SwitchesByNameAndRefuseUnknownNames)
{
    start("");
    addCameras({"a", "b"});
    cBrevoldTrackLoopScriptStruct* race = startRace();
    // The free camera takes index 0, so "a" is 1 and "b" is 2.
    game->switchCamera("b");
    EXPECT_EQ(race->activeCameraIdx, 2);
    game->switchCamera("nothing");
    EXPECT_EQ(race->activeCameraIdx, 2);
    EXPECT_TRUE(log->contains("No camera with name <nothing>"));
    // Switching by pointer must look up the container index: cameras[0] is "a", found at 1.
    game->switchToCamera(cameras[0].get());
    EXPECT_EQ(race->activeCameraIdx, 1);
    EXPECT_STREQ(race->activeCameraName, "a");
    // Alt+C records the free camera.
    press(46, MOD_ALT);
    EXPECT_EQ(race->activeCameraIdx, 0);
}

TEST_F(BrevoldTrackCameras, AnEmptyContainerRecordsNothing)
{
    start("");
    cBrevoldTrackLoopScriptStruct* race = startRace();
    // The free camera is the container's only camera: take it out.
    globalCameraContainer->unregisterCamera(game->getFreeCamera());
    ASSERT_EQ(globalCameraContainer->getNCamera(), 0);
    // No switch could give 7 with an empty container, so a write by one of the six keys would
    // show.
    race->activeCameraIdx = 7;
    for (uint16_t key : {201, 209, 24, 38, 23, 37}) press(key);
    EXPECT_EQ(race->activeCameraIdx, 7);
    // Put back so that the game finds its camera registered when the fixture shuts it down.
    globalCameraContainer->registerCamera(game->getFreeCamera(), 255, "freeCamera");
}

TEST_F(BrevoldTrackCameras, WithoutARaceTheContainerSwitchesItself)
{
    start("");
    addCameras({"a", "b"});
    // With no loop script installed the camera becomes active at once, so the container is checked
    // and not a race state.
    game->switchCamera("b");
    EXPECT_EQ(globalCameraContainer->getActiveCamera(), cameras[1].get());
    // A null name is not refused like an unknown one; it selects index 0, the free camera.
    game->switchCamera(nullptr);
    EXPECT_EQ(globalCameraContainer->getActiveIndex(), 0);
}

TEST_F(BrevoldTrackCameras, ReverbSpeedupAndPause)
{
    // The speed-up is told at trigger level, the one an automatic user test reads.
    start("", "-autousertest");
    cBrevoldTrackLoopScriptStruct* race = startRace();
    race->forceReverb = 1;
    // Three presses must end where they began. A plain on/off toggle would end on the other value.
    for (int i = 0; i < 3; ++i) press(61);
    EXPECT_EQ(race->forceReverb, 1);

    auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    press(62);
    press(62);
    EXPECT_TRUE(log->contains("Time multiplier set to 5.0f"));
    // The presses changed the scale of the kernel timer itself, so it is set back before the pause
    // checks.
    timer->setTimeScale(1.0f);

    // This game started with the menu, so ESC asks the loop script for its pause window.
    race->carCameraStarted = 2;
    // A carCameraStarted of 1 would hold ESC back, as the escape test below shows; 2 does not.
    press(1);
    EXPECT_EQ(race->doPause, 1);
    EXPECT_EQ(race->pauseFromCallback, 1);
    // No loop script runs here to take the request back, so it is cleared by hand; otherwise the
    // next check would see the first press.
    race->doPause = 0;
    race->restartRace = 1; // during a restart fade ESC does nothing
    press(1);
    EXPECT_EQ(race->doPause, 0);
}

TEST_F(BrevoldTrackCameras, FindsObjectsInPreOrder)
{
    cObject root, child, grandChild, other;
    root.setObjectName("car_body");
    child.setObjectName("wheel");
    grandChild.setObjectName("car_light");
    other.setObjectName("car_glass");
    auto* tree = new cObjectTreeComponent();
    auto* childTree = new cObjectTreeComponent();
    root.setComponent(OBJECT_TREE_COMPONENT, tree);
    child.setComponent(OBJECT_TREE_COMPONENT, childTree);
    tree->addChild(&child);
    tree->addChild(&other);
    childTree->addChild(&grandChild);
    uint32_t count = 0;
    IObject** found = nullptr;
    // The walk goes from car_body into wheel, which does not match but whose child car_light does,
    // and then to car_glass. Going level by level would put car_glass second. The array is handed
    // to the caller, who releases it with free().
    cBrevoldTrack::findAllObjectsByName(&root, "car_", &count, &found);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(found[0], &root);
    EXPECT_EQ(found[1], &grandChild);
    EXPECT_EQ(found[2], &other);
    std::free(found);
    // The objects live on the stack, so the tree links are undone before any of them is destroyed.
    tree->removeChild(&child);
    tree->removeChild(&other);
    childTree->removeChild(&grandChild);
}

namespace {

// The links the game adds and removes, by blocker and dependent.
class cLinkRecordingGraph : public cDependencyGraph {
public:
    std::vector<std::pair<IDependencyNode*, IDependencyNode*>> added, removed;
    void addLink(IDependencyNode* blocker, IDependencyNode* dependent, uint8_t flag, int32_t value) override
    {
        added.emplace_back(blocker, dependent);
        // The call is also passed on to the base class, so the graph really holds the links the
        // game later removes.
        cDependencyGraph::addLink(blocker, dependent, flag, value);
    }
    void removeLink(IDependencyNode* blocker, IDependencyNode* dependent) override
    {
        removed.emplace_back(blocker, dependent);
        cDependencyGraph::removeLink(blocker, dependent);
    }
    bool has(const std::vector<std::pair<IDependencyNode*, IDependencyNode*>>& links, cBase* a, cBase* b) const
    {
        for (const auto& link : links)
            if (link.first == a && link.second == b) return true;
        return false;
    }
};

} // namespace

TEST_F(BrevoldTrackCameras, NetworkServicesRunAfterTheTimerOnlyWithAGameServer)
{
    cLinkRecordingGraph graph;
    cBase* realGraph = getKernelService(ClassID::DEPENDENCY_GRAPH);
    // Installed before start(), because the game adds its links while it initialises.
    setKernelService(ClassID::DEPENDENCY_GRAPH, &graph);
    auto* timer = kernelService<IDependencyNode>(ClassID::TIMER);
    auto* transmitter = kernelService<IDependencyNode>(ClassID::TRANSMITTER);
    auto* organizer = kernelService<IDependencyNode>(ClassID::ONLINE_GAME_ORGANIZER);

    // Without a game server the graph gets no network links.
    cBase* realServer = getKernelService(ClassID::GAME_SERVER);
    setKernelService(ClassID::GAME_SERVER, nullptr);
    start("");
    for (const auto& link : graph.added) EXPECT_NE(link.second, transmitter);
    game->shutdown();
    delete game;
    game = nullptr;

    cGameServer server;
    setKernelService(ClassID::GAME_SERVER, &server);
    // Drops the first game's links, so the checks below see just those made with a server present.
    graph.added.clear();
    start("");
    EXPECT_TRUE(graph.has(graph.added, timer, &server));
    // The transmitter and the organizer may be absent from the kernel; their checks then pass
    // without a link.
    EXPECT_TRUE(!transmitter || graph.has(graph.added, &server, transmitter));
    EXPECT_TRUE(!organizer || graph.has(graph.added, &server, organizer));
    game->shutdown();
    EXPECT_TRUE(graph.has(graph.removed, timer, &server));
    EXPECT_TRUE(!organizer || graph.has(graph.removed, &server, organizer));
    delete game;
    game = nullptr;
    // The server and the graph are locals of this test, so the real services return before these
    // two go out of scope and the fixture shuts the kernel down.
    setKernelService(ClassID::GAME_SERVER, realServer);
    setKernelService(ClassID::DEPENDENCY_GRAPH, realGraph);
}

TEST_F(BrevoldTrackCameras, CursorIsMadeHiddenAndGoesAtShutdown)
{
    start("");
    ICursor* cursor = game->getCursor();
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->getCursorState(), 0); // shown only while a window asks for it
    game->shutdown();
    // shutdown() must also clear the stored pointer, since the game object can still be asked for
    // its cursor until it is deleted.
    EXPECT_EQ(game->getCursor(), nullptr);
    delete game;
    game = nullptr;
}

TEST_F(BrevoldTrackCameras, EscapeAsksForThePauseOnlyWhenNothingElseHoldsTheScreen)
{
    start("");
    cBrevoldTrackLoopScriptStruct* race = startRace();
    auto* hud = new cScriptEnvironment();
    hud->addParameter(SCRIPT_PARAMETER_INT32, "visible");
    // The race state just points to this environment; the test keeps ownership and deletes it at
    // the end.
    race->hudEnvironment = hud;
    struct tCase {
        const char* what;
        void (*set)(cBrevoldTrackLoopScriptStruct*, IScriptEnvironment*);
        bool pauses;
    } cases[] = {
        {"HUD shown", [](cBrevoldTrackLoopScriptStruct*, IScriptEnvironment* h) { h->setInt32("visible", 1); }, true},
        {"HUD hidden", [](cBrevoldTrackLoopScriptStruct*, IScriptEnvironment* h) { h->setInt32("visible", 0); }, false},
        {"paused", [](cBrevoldTrackLoopScriptStruct* r, IScriptEnvironment*) { r->paused = 1; }, false},
        {"intro camera", [](cBrevoldTrackLoopScriptStruct* r, IScriptEnvironment*) { r->carCameraStarted = 1; }, false},
        {"network pause", [](cBrevoldTrackLoopScriptStruct* r, IScriptEnvironment*) { r->multiPaused = 1; }, false},
        {"achievements", [](cBrevoldTrackLoopScriptStruct* r, IScriptEnvironment*) { r->waitForAchievementShowing = 1; },
         false},
    };
    for (const tCase& c : cases) {
        // Every case starts from a state in which ESC does pause and then changes one thing, so a
        // refused pause can be traced to that thing. "HUD shown" leaves the state as it is and
        // serves as the control.
        race->paused = race->carCameraStarted = race->multiPaused = race->waitForAchievementShowing = 0;
        race->doPause = 0;
        hud->setInt32("visible", 1);
        c.set(race, hud);
        press(1);
        EXPECT_EQ(race->doPause == 1, c.pauses) << c.what;
    }
    // "4" shows and hides the HUD.
    hud->setInt32("visible", 1);
    press(5);
    EXPECT_EQ(racetest::readInt(hud, "visible"), 0);
    press(5);
    EXPECT_EQ(racetest::readInt(hud, "visible"), 1);
    // The pointer is cleared before the delete, because the race state lives on until the fixture
    // is torn down.
    race->hudEnvironment = nullptr;
    delete hud;
}
