/*
 * Takes a whole race from its options file to its teardown on the sample data, with the real
 * kernel, script, base and physics modules running. The first tests call static helpers that turn
 * race settings into types and group lists. The later ones start a game with the menu off, drive
 * the dependency solver by hand until the scene is built, and then end the race by callback, by a
 * direct call or by shutdown. What they compare is mostly global state, such as the level, the
 * loop script and the cameras, which has to be back where it was when the race is gone.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "base/baseinit.h"
#include "base/level/level.h"
#include "base/level/levelloader.h"
#include "game/brevoldtrack/brevoldtrack.h"
#include "game/brevoldtrack/brevoldtrackraceconfig.h"
#include "game/brevoldtrack/brevoldtrackscriptdata.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/dependencygraph.h"
#include "kernel/dependencysolver.h"
#include "kernel/kernelinit.h"
#include "physics/physicsinit.h"
#include "base/scene/cameracontainer.h"
#include "implementation/physics/icarphysicscomponent.h"
#include "platform/math/vectormath.h"
#include "kernel/kerneltimer.h"
#include "script/scriptinit.h"
#include "support/logcapture.h"
#include "support/testfiles.h"

namespace {

// A fixed clock: every pass is one hundredth of a second.
class cFixedStepTimer : public cWin32KernelTimer {
public:
    float getDeltaSeconds() override { return 0.01f; }
};

// The game whose quit is counted, so that a test sees the menu-off race end.
class cQuitCountingBrevoldTrack : public cBrevoldTrack {
public:
    // Only counts and does not call the base class, so the test goes on after the race has ended
    // and can start a second one.
    void quit() override { ++nQuit; }
    int nQuit = 0;
};

class BrevoldTrackRaceSetup : public testing::Test {
protected:
    // The modules are brought up one upon the other and taken down in reverse in the destructor.
    // The clock can be exchanged only after initKernel has put the real one in place.
    BrevoldTrackRaceSetup()
    {
        initKernel();
        initScript();
        initBase();
        initPhysics();
        realTimer = getKernelService(ClassID::KERNEL_TIMER);
        setKernelService(ClassID::KERNEL_TIMER, &timer);
        graph = kernelService<cDependencyGraph>(ClassID::DEPENDENCY_GRAPH);
        solver = kernelService<IDependencySolver>(ClassID::DEPENDENCY_SOLVER);
        if (graph) graph->setRootNode(kernelService<IDependencyNode>(ClassID::TIMER));
        if (solver) solver->setGraph(graph);
        // Called with a null buffer, getcwd allocates the string itself, so it has to be given
        // back with free. If it fails, "." stands in.
        char* here = getcwd(nullptr, 0);
        previousFolder = here ? here : ".";
        std::free(here);
        // The race files are named relative to the data folder, for example levels/level_01.klf. A
        // fatal assertion cannot be used in a constructor, because it returns from the function,
        // so the failure is only recorded.
        if (chdir((sourceDir() + "/data").c_str()) != 0) ADD_FAILURE() << "no sample data";
    }
    ~BrevoldTrackRaceSetup() override
    {
        if (chdir(previousFolder.c_str()) != 0) ADD_FAILURE() << "cannot return to " << previousFolder;
        // The real clock goes back before the modules shut down: the fixed one is a member of this
        // fixture and is about to disappear.
        setKernelService(ClassID::KERNEL_TIMER, realTimer);
        shutdownPhysics();
        shutdownBase();
        shutdownScript();
        shutdownKernel();
    }

    // A menu-off game on the sample data, started for the named race.
    // The game runs in the data folder, as the shipped program does.
    cQuitCountingBrevoldTrack* startGame(const std::string& raceName)
    {
        // The options file has to be named before init(), which reads the race name from it and
        // starts the race at once because the menu is off. The scene is not built yet on return;
        // that takes passes. The caller owns the game and ends it with shutdown() and then delete.
        auto* game = new cQuitCountingBrevoldTrack();
        game->setOptionsFileName(
            folder.write("options.ini", "menu=0\nmenuSkip=1\nraceName=" + raceName + "\n").c_str());
        game->init("vyrant", nullptr, nullptr);
        return game;
    }
    void passes(int n)
    {
        // One resolve of the solver is one pass of the program, so passes(100) is a second of race
        // time on the fixed clock. Without a solver nothing happens.
        for (int i = 0; i < n && solver; ++i) solver->resolve(0, 0);
    }

    LogScope log;
    cTempFolder folder;
    std::string previousFolder;
    cBase* realTimer = nullptr;
    cFixedStepTimer timer;
    cDependencyGraph* graph = nullptr;
    IDependencySolver* solver = nullptr;
};

} // namespace

TEST_F(BrevoldTrackRaceSetup, MapsRaceModeKeywordsToRaceTypes)
{
    const struct {
        const char* keyword;
        int32_t raceType;
    } cases[] = {
        {"timeTrial", 4}, {"marathon", 6}, {"timeWindow", 7}, {"delivery", 8}, {"neverGiveUp", 5},
        {"hitThePoles", 9}, {"suddenDeath", 11}, {"race", 0}, {"runOut", 2},
        {"tutorial_03", 10},   // a substring
        {"myknockoutcup", 1},  // a substring
        {"Race", 3},           // case-sensitive: stays
        {"racetutorial", 10},  // not exactly "race", so the substring row takes it
        {"", 3},
    };
    // The second argument is the type to keep when no keyword fits. It is 3 here, which none of
    // the real keywords in the table gives, so a 3 shows that nothing matched. A null keyword
    // keeps the given type in the same way.
    for (const auto& c : cases)
        EXPECT_EQ(cBrevoldTrack::raceTypeFromKeyword(c.keyword, 3), c.raceType) << c.keyword;
    EXPECT_EQ(cBrevoldTrack::raceTypeFromKeyword(nullptr, 7), 7);
}

TEST_F(BrevoldTrackRaceSetup, RaceTypesOutsideTheTableRunAsFreeDrive)
{
    // 0 and 11 are the two ends of the valid range, and 12 and -1 the first values outside it. The
    // log is cleared for each bad type so that a message left by the one before cannot pass for
    // its own.
    for (int32_t type : {0, 3, 11}) EXPECT_EQ(cBrevoldTrack::clampRaceType(type), type);
    for (int32_t type : {12, 40, -1}) {
        log->clear();
        EXPECT_EQ(cBrevoldTrack::clampRaceType(type), 3) << type;
        EXPECT_TRUE(log->contains("does not exist")) << type;
    }
}

TEST_F(BrevoldTrackRaceSetup, ActiveGroupListIsCappedAndLogged)
{
    // Left without initial values on purpose of the check: the nulls looked for below have to be
    // written by buildActiveGroupList, both right after the last name and in the last slot of the
    // array.
    const char* list[cBrevoldTrack::MAX_ACTIVE_GROUPS];
    const struct {
        int nNamed;
        bool manyCars;
        uint32_t expected;
        bool logged;
    } cases[] = {
        {2, false, 2, false},   // the usual race
        {19, false, 19, false}, // full, the end mark still fits
        {19, true, 19, true},   // "manycars" takes the last name's room
        {25, false, 19, true},  // more than the level takes
        {0, true, 1, false},    // only "manycars"
    };
    for (const auto& c : cases) {
        cBrevoldTrackRaceConfig config;
        for (int i = 0; i < c.nNamed; ++i)
            config.addActiveGroup(i == 1 ? "hit_the_poles" : ("group" + std::to_string(i)).c_str());
        log->clear();
        const uint32_t n = cBrevoldTrack::buildActiveGroupList(&config, c.manyCars, list, nullptr);
        EXPECT_EQ(n, c.expected) << c.nNamed;
        EXPECT_EQ(list[cBrevoldTrack::MAX_ACTIVE_GROUPS - 1], nullptr) << c.nNamed;
        EXPECT_EQ(list[n], nullptr) << c.nNamed;
        if (c.manyCars) {
            EXPECT_STREQ(list[n - 1], "manycars") << c.nNamed;
        }
        EXPECT_EQ(log->contains("active groups"), c.logged) << c.nNamed;
    }
    cBrevoldTrackRaceConfig withPoles;
    for (const char* name : {"dynamic", "signs", "hit_the_poles"}) withPoles.addActiveGroup(name);
    // Starts at a value that is neither an index nor the -1 for "not there", so both results below
    // prove that it was written. The poles are the third name, hence 2.
    int32_t poles = -5;
    cBrevoldTrack::buildActiveGroupList(&withPoles, false, list, &poles);
    EXPECT_EQ(poles, 2);
    cBrevoldTrackRaceConfig none;
    cBrevoldTrack::buildActiveGroupList(&none, false, list, &poles);
    EXPECT_EQ(poles, -1);
}

TEST_F(BrevoldTrackRaceSetup, MenuOffRaceLoadsTheLevelBuildsTheSceneAndTearsItDown)
{
    auto* loader = kernelService<cLevelLoader>(ClassID::LEVEL_LOADER);
    ASSERT_NE(loader, nullptr);
    // Taken before the race starts, as the mark to which the loader has to return after each
    // teardown.
    const uint32_t levelsBefore = loader->getNLevel();
    cQuitCountingBrevoldTrack* game = startGame("level_01_race");
    EXPECT_TRUE(game->isInRace());
    EXPECT_FALSE(game->isRaceStartedFromMenu());
    EXPECT_STREQ(game->getLevelFileName(), "levels/level_01.klf");
    EXPECT_EQ(game->getRaceType(), 0); // "race"
    ASSERT_NE(game->getRaceConfig(), nullptr);
    EXPECT_EQ(game->getRaceConfig()->getNumAiOpponent(), 2);
    ASSERT_NE(globalLevel, nullptr);
    EXPECT_FALSE(game->isManyCars());
    EXPECT_EQ(game->getHitThePolesGroupIndex(), 1);
    EXPECT_STREQ(game->getActiveGroups()[0], "dynamic");

    // The scene is built over several passes, so the loop waits for it, but for no more than 50 of
    // them. The assertion then stops the test before it touches a scene that is not there.
    for (int i = 0; i < 50 && !game->isRaceSceneBuilt(); ++i) passes(1);
    ASSERT_TRUE(game->isRaceSceneBuilt());
    auto* level = dynamic_cast<cLevel*>(globalLevel);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->getLoadState(), cLevel::LOADED);
    EXPECT_NE(level->getGraph("ai_path"), nullptr);
    ASSERT_NE(globalLoopScriptComponent, nullptr);
    ASSERT_NE(globalLoopScriptStruct, nullptr);
    EXPECT_EQ(globalLoopScriptStruct->level, globalLevel);
    EXPECT_EQ(globalLoopScriptStruct->pauseNode, game->getPauseNode());
    EXPECT_STREQ(globalLoopScriptStruct->playerNames[1], "Rudi");
    EXPECT_STREQ(globalLoopScriptStruct->playerNames[3], "AI 3");
    EXPECT_FLOAT_EQ(globalLoopScriptStruct->wrongWayReplaceTime, 5.0f);
    // Without the menu nothing binds a countdown: the race is started at once.
    EXPECT_EQ(globalLoopScriptStruct->startRace, 1);
    EXPECT_EQ(globalLoopScriptStruct->carCameraStarted, 2);

    // The player and the two AI cars, each on its start point with its two
    // chase cameras named by kind and number.
    ASSERT_EQ(game->getNCars(), 3);
    EXPECT_EQ(game->getPlayerCarRecord(), game->getCar(0));
    EXPECT_EQ(globalLoopScriptStruct->playerCar, game->getCar(0)->carPhysics);
    for (const char* name : {"Player_followCamera0", "Player_followCamera1", "Ai0_followCamera0", "Ai0_followCamera1",
                             "Ai1_followCamera0", "Ai1_followCamera1"})
        EXPECT_NE(globalCameraContainer->getCameraByName(name), nullptr) << name;
    // A car counts as standing on its start point when x and z agree within a hundredth; the
    // height is left out, since the cars are dropped onto the road. The collision group is bit n +
    // 1, so the three cars have 2, 4 and 8.
    for (uint8_t n = 0; n < 3; ++n) {
        EXPECT_EQ(game->getCar(n)->startPoint, n);
        Vector4 start, at;
        Matrix3 rotation;
        ASSERT_TRUE(game->getStartPoint(n, &start, &rotation));
        game->getCar(n)->carPhysics->getPosition(at);
        EXPECT_NEAR(at.x, start.x, 0.01f) << int(n);
        EXPECT_NEAR(at.z, start.z, 0.01f) << int(n);
        uint32_t groups[4];
        game->getCar(n)->carPhysics->getGroupsMask(groups[0], groups[1], groups[2], groups[3]);
        EXPECT_EQ(groups[0], 1u << (n + 1)) << int(n);
    }
    // Remembered with the cars present. Three cars with two chase cameras each make the 6 that
    // must be missing after the teardown, while cameras from elsewhere stay.
    const uint8_t camerasWithCars = globalCameraContainer->getNCamera();

    // The loop script's race end reaches the teardown through its callback;
    // without the menu the teardown quits the program.
    cBrevoldTrack::killRaceCB(0, game);
    EXPECT_FALSE(game->isInRace());
    EXPECT_EQ(globalLevel, nullptr);
    EXPECT_EQ(globalLoopScriptComponent, nullptr);
    EXPECT_EQ(globalLoopScriptStruct, nullptr);
    EXPECT_EQ(game->getPauseNode(), nullptr);
    EXPECT_EQ(game->getRaceConfig(), nullptr);
    EXPECT_EQ(game->getEnvironmentConfigResource(), nullptr);
    EXPECT_EQ(game->getNCars(), 0);
    EXPECT_EQ(globalCameraContainer->getNCamera(), camerasWithCars - 6);
    EXPECT_EQ(loader->getNLevel(), levelsBefore);
    EXPECT_EQ(game->nQuit, 1);

    // A second race in the same process starts from the same clean state.
    game->initRace(0);
    for (int i = 0; i < 50 && !game->isRaceSceneBuilt(); ++i) passes(1);
    EXPECT_TRUE(game->isRaceSceneBuilt());
    EXPECT_EQ(game->getNCars(), 3);
    EXPECT_EQ(globalCameraContainer->getNCamera(), camerasWithCars);
    game->killRace(0);
    EXPECT_EQ(loader->getNLevel(), levelsBefore);
    EXPECT_EQ(globalLoopScriptComponent, nullptr);
    // The race is already gone at this point; shutdown() still has to come before the delete.
    game->shutdown();
    delete game;
}

TEST_F(BrevoldTrackRaceSetup, ShutdownTearsARunningRaceDown)
{
    auto* loader = kernelService<cLevelLoader>(ClassID::LEVEL_LOADER);
    const uint32_t levelsBefore = loader->getNLevel();
    cQuitCountingBrevoldTrack* game = startGame("level_01_race");
    for (int i = 0; i < 50 && !game->isRaceSceneBuilt(); ++i) passes(1);
    ASSERT_TRUE(game->isRaceSceneBuilt());
    passes(200); // two seconds on the fixed clock
    // Dropped from a metre above the start point, the cars stand on the road.
    for (uint8_t n = 0; n < game->getNCars(); ++n) {
        Vector4 at;
        game->getCar(n)->carPhysics->getPosition(at);
        // The range is wide because the cars may still be settling on their wheels: below -0.5 a
        // car would have fallen through the road, and above 1.4 it would not have come down.
        EXPECT_GT(at.y, -0.5f) << int(n);
        EXPECT_LT(at.y, 1.4f) << int(n);
    }
    game->shutdown();
    EXPECT_FALSE(game->isInRace());
    EXPECT_EQ(loader->getNLevel(), levelsBefore);
    EXPECT_EQ(globalLoopScriptComponent, nullptr);
    EXPECT_EQ(game->getNCars(), 0);
    // Shutting down ends the race without asking the program to quit, unlike the race end through
    // the callback, which counts one.
    EXPECT_EQ(game->nQuit, 0);
    delete game;
}

TEST_F(BrevoldTrackRaceSetup, MissingRaceIniLogsAndLoadsNoLevel)
{
    cQuitCountingBrevoldTrack* game = startGame("no_such_race");
    // The game counts as being in a race even though no level was loaded, so killRace has to cope
    // with a race that has no level and still clear that state.
    EXPECT_TRUE(game->isInRace());
    EXPECT_EQ(globalLevel, nullptr);
    EXPECT_TRUE(log->contains("level"));
    game->killRace(0);
    EXPECT_FALSE(game->isInRace());
    game->shutdown();
    delete game;
}
