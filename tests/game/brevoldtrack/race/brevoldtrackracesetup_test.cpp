#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <memory>

#include <string>
#include <thread>
#include <vector>

#include "base/baseinit.h"
#include "base/level/level.h"
#include "base/level/levelloader.h"
#include "base/scene/animcurve.h"
#include "base/scene/cameracontainer.h"
#include "base/scene/graph.h"
#include "game/brevoldtrack/brevoldtrack.h"
#include "game/brevoldtrack/car/brevoldtrackcarcontrolscript.h"
#include "game/brevoldtrack/car/brevoldtrackcarcontrolscriptinputcomponent.h"
#include "game/brevoldtrack/race/brevoldtrackgps.h"
#include "game/brevoldtrack/race/brevoldtrackraceconfig.h"
#include "game/brevoldtrack/race/brevoldtrackracetype.h"
#include "game/brevoldtrack/race/modes/brevoldtrackloopscripttutorial.h"
#include "game/brevoldtrack/racegamefixture.h"
#include "game/brevoldtrack/records/brevoldtrackeffectdata.h"
#include "game/brevoldtrack/records/brevoldtrackloopscriptmodedata.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "implementation/base/igraph.h"
#include "implementation/base/iobject.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/physics/icarphysicscomponent.h"
#include "implementation/physics/iphysicscomponent.h"
#include "implementation/render/ianimatedcamera.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/dependencygraph.h"
#include "kernel/dependencysolver.h"
#include "kernel/kernelinit.h"
#include "kernel/kerneltimer.h"
#include "physics/physicsinit.h"
#include "physics/physx/ncarphysicscomponent.h"
#include "platform/math/vectormath.h"
#include "render/camera/animatedcamera.h"
#include "script/scriptinit.h"
#include "support/logcapture.h"
#include "support/testfiles.h"

namespace {

class BrevoldTrackRaceSetup : public cBrevoldTrackRaceGameFixture {};

} // namespace

TEST_F(BrevoldTrackRaceSetup, MapsRaceModeKeywordsToRaceTypes)
{
    const struct {
        const char* keyword;
        int32_t raceType;
    } cases[] = {
        {"timeTrial", RACE_TYPE_TIME_TRIAL},
        {"marathon", RACE_TYPE_MARATHON},
        {"timeWindow", RACE_TYPE_TIME_WINDOW},
        {"delivery", RACE_TYPE_DELIVERY},
        {"neverGiveUp", RACE_TYPE_NEVER_GIVE_UP},
        {"hitThePoles", RACE_TYPE_HIT_THE_POLES},
        {"suddenDeath", RACE_TYPE_SUDDEN_DEATH},
        {"race", RACE_TYPE_RACE},
        {"runOut", RACE_TYPE_RUN_OUT},
        {"tutorial_03", RACE_TYPE_TUTORIAL},       // a substring
        {"myknockoutcup", RACE_TYPE_KNOCKOUT},     // a substring
        {"Race", RACE_TYPE_FREE_DRIVE},            // case-sensitive: stays
        {"racetutorial", RACE_TYPE_TUTORIAL},      // not exactly "race", so the substring row takes it
        {"knockout_tutorial", RACE_TYPE_TUTORIAL}, // both substrings: the tutorial's row comes first
        {"runOut2", RACE_TYPE_FREE_DRIVE},         // exact keywords match only whole
        {"", RACE_TYPE_FREE_DRIVE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cBrevoldTrack::raceTypeFromKeyword(c.keyword, RACE_TYPE_FREE_DRIVE), c.raceType) << c.keyword;
    EXPECT_EQ(cBrevoldTrack::raceTypeFromKeyword(nullptr, RACE_TYPE_TIME_WINDOW), RACE_TYPE_TIME_WINDOW);
}

namespace {

// A ring of n points on a circle of radius 10, counter-clockwise seen from
// above, starting at (0, 0, -10); `links` lists the directed links to make.
std::unique_ptr<cGraph> circle(uint32_t n, const std::vector<std::pair<uint32_t, uint32_t>>& links)
{
    auto graph = std::make_unique<cGraph>();
    for (uint32_t i = 0; i < n; ++i) {
        const float a = -1.5707963f + 6.2831853f * float(i) / float(n);
        graph->addNode(Vector4(10.0f * std::cos(a), 0.0f, 10.0f * std::sin(a), 0.0f));
    }
    for (auto [from, to] : links) graph->linkNodes(from, to);
    return graph;
}

std::vector<std::pair<uint32_t, uint32_t>> ringLinks(uint32_t n, bool forward, bool backward)
{
    std::vector<std::pair<uint32_t, uint32_t>> links;
    for (uint32_t i = 0; i < n; ++i) {
        if (forward) links.push_back({i, (i + 1) % n});
        if (backward) links.push_back({(i + 1) % n, i});
    }
    return links;
}

// The node order when following each node's one link from node 0; empty
// when some node has not exactly one link.
std::vector<uint32_t> walkLinks(cGraph& graph)
{
    std::vector<uint32_t> order;
    IGraphNode** nodes = graph.getNodes();
    IGraphNode* node = nodes[0];
    for (uint32_t step = 0; step <= graph.getNNodes(); ++step) {
        uint32_t index = 0;
        while (nodes[index] != node) ++index;
        order.push_back(index);
        if (node->getNLinks() != 1) return {};
        node = node->getLinks()[0];
        if (node == nodes[0]) break;
    }
    return order;
}

} // namespace

TEST_F(BrevoldTrackRaceSetup, RouteBecomesOneRingWalkedAgainstTheStartLineAxis)
{
    // The start line at node 0, its first axis +x: the walk leaves along -x,
    // that is node 7, 6, ... of an 8-point ring.
    const Vector4 start(0.0f, 0.0f, -10.0f, 1.0f);
    const std::vector<uint32_t> expected = {0, 7, 6, 5, 4, 3, 2, 1};
    const struct {
        const char* what;
        bool forward, backward;
    } cases[] = {
        {"drawn in the walk's direction", false, true},
        {"drawn against it", true, false},
        {"drawn both ways", true, true},
    };
    for (const auto& c : cases) {
        auto graph = circle(8, ringLinks(8, c.forward, c.backward));
        cBrevoldTrack::correctAiPathDirection(graph.get(), start, Matrix3::identity());
        EXPECT_EQ(walkLinks(*graph), expected) << c.what;
        // The race-order service runs the ring the other way, by the linked nodes.
        EXPECT_EQ(graph->getNodes()[0]->getNLinkedNodes(), 1u) << c.what;
        EXPECT_EQ(graph->getNodes()[0]->getLinkedNodes()[0], graph->getNodes()[1]) << c.what;
    }
    // A start line turned round walks the other way.
    auto graph = circle(8, ringLinks(8, true, true));
    const Matrix3 turned(Vector3(-1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, -1));
    cBrevoldTrack::correctAiPathDirection(graph.get(), start, turned);
    EXPECT_EQ(walkLinks(*graph), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(BrevoldTrackRaceSetup, BrokenRoutesAreReportedAndLeftAlone)
{
    const Vector4 start(0.0f, 0.0f, -10.0f, 1.0f);
    cGraph empty;
    cBrevoldTrack::correctAiPathDirection(&empty, start, Matrix3::identity());
    EXPECT_TRUE(log->contains("closestNode != NULL"));

    // An open chain 0 -> 1 -> 2: from 2 nothing runs on within 90 degrees of the way in.
    log->clear();
    auto chain = circle(8, {{0, 7}, {7, 6}});
    cBrevoldTrack::correctAiPathDirection(chain.get(), start, Matrix3::identity());
    EXPECT_TRUE(log->contains("i != nLinks") || log->contains("links != NULL"));
}

TEST_F(BrevoldTrackRaceSetup, RaceTypesOutsideTheTableRunAsFreeDrive)
{
    for (int32_t type : {RACE_TYPE_RACE, RACE_TYPE_FREE_DRIVE, RACE_TYPE_SUDDEN_DEATH})
        EXPECT_EQ(cBrevoldTrack::clampRaceType(type), type);
    for (int32_t type : {NUM_RACE_TYPES, 40, -1}) {
        log->clear();
        EXPECT_EQ(cBrevoldTrack::clampRaceType(type), RACE_TYPE_FREE_DRIVE) << type;
        EXPECT_TRUE(log->contains("does not exist")) << type;
    }
}

TEST_F(BrevoldTrackRaceSetup, ActiveGroupListIsCappedAndLogged)
{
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
    // The sample options ask for the lens flare; it follows the sun of the race.
    EXPECT_NE(globalLoopScriptStruct->lensFlareScriptEnvironment, nullptr);
    EXPECT_STREQ(globalLoopScriptStruct->playerNames[0], "PLAYER"); // the fresh profile has no name

    // The route is one ring handed to the race-order service with the laps.
    cBrevoldTrackGPS* gps = game->getGps();
    ASSERT_NE(gps, nullptr);
    EXPECT_EQ(globalLoopScriptStruct->gps, gps);
    EXPECT_EQ(gps->map, level->getGraph("ai_path"));
    EXPECT_NE(gps->firstNode, nullptr);
    EXPECT_NEAR(gps->trackLength, 289.0f, 1.0f); // sixteen straight pieces round the 120 x 60 oval
    // The lap count is the loop environment's "laps" where the race mode has one.
    IScriptEnvironment* loop = globalLoopScriptComponent->getEnvironment();
    EXPECT_EQ(gps->laps, loop->hasParameter("laps") ? *static_cast<uint8_t*>(loop->getParameter("laps")) : 0);
    EXPECT_EQ(gps->loopScriptEnvironment, globalLoopScriptComponent->getEnvironment());

    // The player and the two AI cars, each on its start point with its two
    // chase cameras named by kind and number.
    ASSERT_EQ(game->getNCars(), 3);
    EXPECT_EQ(game->getPlayerCarRecord(), game->getCar(0));
    EXPECT_EQ(globalLoopScriptStruct->playerCar, game->getCar(0)->carPhysics);
    for (const char* name : {"Player_followCamera0", "Player_followCamera1", "Ai0_followCamera0", "Ai0_followCamera1",
                             "Ai1_followCamera0", "Ai1_followCamera1"})
        EXPECT_NE(globalCameraContainer->getCameraByName(name), nullptr) << name;
    // The AI cars take the front places, the player the one behind them.
    const uint8_t startPoints[3] = {3, 1, 2};
    for (uint8_t n = 0; n < 3; ++n) {
        EXPECT_EQ(game->getCar(n)->startPoint, startPoints[n]);
        Vector4 start, at;
        Matrix3 rotation;
        ASSERT_TRUE(game->getStartPoint(startPoints[n], &start, &rotation));
        game->getCar(n)->carPhysics->getPosition(at);
        EXPECT_NEAR(at.x, start.x, 0.01f) << int(n);
        EXPECT_NEAR(at.z, start.z, 0.01f) << int(n);
        uint32_t groups[4];
        game->getCar(n)->carPhysics->getGroupsMask(groups[0], groups[1], groups[2], groups[3]);
        EXPECT_EQ(groups[0], 1u << (n + 1)) << int(n);
    }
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
        EXPECT_GT(at.y, -0.5f) << int(n);
        EXPECT_LT(at.y, 1.4f) << int(n);
    }
    game->shutdown();
    EXPECT_FALSE(game->isInRace());
    EXPECT_EQ(loader->getNLevel(), levelsBefore);
    EXPECT_EQ(globalLoopScriptComponent, nullptr);
    EXPECT_EQ(game->getNCars(), 0);
    EXPECT_EQ(game->nQuit, 0);
    delete game;
}

TEST_F(BrevoldTrackRaceSetup, SplitScreenAddsTheSecondPlayerWhereTheRaceNamesTheCar)
{
    const struct {
        const char* race;
        uint8_t nCars;
        bool second;
    } cases[] = {
        {"level_01_race", 4, true},
        // The second track's race names no car for a second player.
        {"level_02_race", 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.race);
        cQuitCountingBrevoldTrack* game = startGame(c.race, "splitScreen=1\n");
        for (int i = 0; i < 50 && !game->isRaceSceneBuilt(); ++i) passes(1);
        ASSERT_TRUE(game->isRaceSceneBuilt());
        EXPECT_EQ(game->getNCars(), c.nCars);
        tBrevoldTrackCarRecord* two = game->getSplitScreenPlayerTwoCarRecord();
        ASSERT_EQ(two != nullptr, c.second);
        ASSERT_NE(globalLoopScriptStruct, nullptr);
        if (c.second) {
            EXPECT_EQ(two, game->getCar(1));
            // The first player keeps the keyboard set; the second takes the pad
            // set and answers none of the first player's keys.
            auto* one = game->getPlayerCarRecord()->carControlResource->getCarControlScript()->getKeymap();
            auto* keymap = two->carControlResource->getCarControlScript()->getKeymap();
            auto holds = [](cBrevoldTrackCarControlScriptInputComponent* k, uint16_t code) {
                for (uint16_t j = 0; j < k->getNKeymap(); ++j)
                    if (k->getKeymapCode(j) == code) return true;
                return false;
            };
            // The fresh profile's keyboard set.
            for (uint16_t code : {200, 208, 30, 203, 205, 31, 45, 46, 19, 32}) {
                EXPECT_TRUE(holds(one, code)) << code;
                EXPECT_FALSE(holds(keymap, code)) << code;
            }
            EXPECT_TRUE(holds(keymap, 301)); // the pad's stick
            EXPECT_TRUE(holds(keymap, 400)); // and its nitro button
            EXPECT_NE(globalLoopScriptStruct->splitScreenInputComponentIndex, -1);
            EXPECT_NE(globalLoopScriptStruct->splitScreenInputComponentIndex,
                      globalLoopScriptStruct->playerInputComponentIndex);
            EXPECT_NE(two->startPoint, game->getPlayerCarRecord()->startPoint);
        } else {
            EXPECT_EQ(globalLoopScriptStruct->splitScreenInputComponentIndex, -1);
            EXPECT_TRUE(log->contains("names no car for the second player"));
        }
        game->shutdown();
        EXPECT_EQ(game->getNCars(), 0);
        EXPECT_EQ(game->getSplitScreenPlayerTwoCarRecord(), nullptr);
        delete game;
    }
}

TEST_F(BrevoldTrackRaceSetup, MissingRaceIniLogsAndLoadsNoLevel)
{
    cQuitCountingBrevoldTrack* game = startGame("no_such_race");
    EXPECT_TRUE(game->isInRace());
    EXPECT_EQ(globalLevel, nullptr);
    EXPECT_TRUE(log->contains("level"));
    game->killRace(0);
    EXPECT_FALSE(game->isInRace());
    game->shutdown();
    delete game;
}

TEST_F(BrevoldTrackRaceSetup, SecondSampleTrackTakesAFullFieldOfThreeCarModels)
{
    // level_02 and cars 02 and 03 are the generator's (tools/datagen).
    cQuitCountingBrevoldTrack* game = startGame("level_02_race");
    EXPECT_STREQ(game->getLevelFileName(), "levels/level_02.klf");
    for (int i = 0; i < 50 && !game->isRaceSceneBuilt(); ++i) passes(1);
    ASSERT_TRUE(game->isRaceSceneBuilt()) << log->all();
    auto* level = dynamic_cast<cLevel*>(globalLevel);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->getLoadState(), cLevel::LOADED);
    ASSERT_NE(game->getGps(), nullptr);
    // The ring of route points along the 518 m centre line, cut short at each bend.
    EXPECT_NEAR(game->getGps()->trackLength, 515.0f, 8.0f);
    EXPECT_EQ(game->getHitThePolesGroupIndex(), 1);

    ASSERT_EQ(game->getNCars(), 5);
    for (uint8_t n = 0; n < 5; ++n) {
        Vector4 start, at;
        Matrix3 rotation;
        ASSERT_TRUE(game->getStartPoint(n, &start, &rotation));
        game->getCar(n)->carPhysics->getPosition(at);
        EXPECT_NEAR(at.x, start.x, 0.01f) << int(n);
        EXPECT_NEAR(at.z, start.z, 0.01f) << int(n);
    }
    passes(200);
    // The cars settle on the road's collision model, all five on the start straight.
    for (uint8_t n = 0; n < 5; ++n) {
        Vector4 at;
        game->getCar(n)->carPhysics->getPosition(at);
        EXPECT_GT(at.y, -0.5f) << int(n);
        EXPECT_LT(at.y, 1.4f) << int(n);
        EXPECT_LT(std::fabs(at.z), 7.0f) << int(n);
    }
    for (const char* failed : {"Object load failed", "Failed to load", "Failed to open", "could not be built",
                               "does not have any surface"})
        EXPECT_FALSE(log->contains(failed)) << failed << " in\n" << log->all();
    game->shutdown();
    delete game;
}

TEST_F(BrevoldTrackRaceSetup, EveryRaceModeOfTheSecondTrackSetsUpAFullField)
{
    const struct {
        const char* race;
        int32_t raceType;
    } races[] = {{"level_02_knockout", 1},    {"level_02_runout", 2},      {"level_02_timetrial", 4},
                 {"level_02_nevergiveup", 5}, {"level_02_marathon", 6},    {"level_02_timewindow", 7},
                 {"level_02_hitthepoles", 9}, {"level_02_suddendeath", 11}};
    for (const auto& r : races) {
        SCOPED_TRACE(r.race);
        cQuitCountingBrevoldTrack* game = startGame(r.race);
        EXPECT_EQ(game->getRaceType(), r.raceType);
        for (int i = 0; i < 50 && !game->isRaceSceneBuilt(); ++i) passes(1);
        EXPECT_TRUE(game->isRaceSceneBuilt());
        EXPECT_EQ(game->getNCars(), 5);
        game->shutdown();
        delete game;
    }
}

TEST_F(BrevoldTrackRaceSetup, EveryTimedModeAndTheTutorialSetUpFromTheirRaceFiles)
{
    struct tCase {
        const char* race;
        int32_t raceType;
        const char* record;
        uint8_t nCars;
    } cases[] = {
        {"level_01_timetrial", 4, "cBrevoldTrackLoopScriptTimeTrialNativeStruct", 1},
        {"level_01_nevergiveup", 5, "cBrevoldTrackLoopScriptNeverGiveUpNativeStruct", 3},
        {"level_01_marathon", 6, "cBrevoldTrackLoopScriptMarathonNativeStruct", 3},
        {"level_01_timewindow", 7, "cBrevoldTrackLoopScriptTimeWindowNativeStruct", 1},
        {"level_01_delivery", 8, "cBrevoldTrackLoopScriptDeliveryNativeStruct", 2},
        {"level_01_hitthepoles", 9, "cBrevoldTrackLoopScriptHitThePolesNativeStruct", 3},
        {"level_01_tutorial", 10, "cBrevoldTrackLoopScriptTutorialNativeStruct", 2},
    };
    setKernelFactory(ClassID::ANIMATED_CAMERA, createAnimatedCamera);
    for (const tCase& c : cases) {
        cQuitCountingBrevoldTrack* game = startGame(c.race);
        for (int i = 0; i < 50 && !game->isRaceSceneBuilt(); ++i) passes(1);
        ASSERT_TRUE(game->isRaceSceneBuilt()) << c.race;
        EXPECT_EQ(game->getRaceType(), c.raceType) << c.race;
        EXPECT_EQ(game->getNCars(), c.nCars) << c.race;
        EXPECT_EQ(globalLoopScriptStruct->raceMode, c.raceType);
        IScriptEnvironment* loop = globalLoopScriptComponent->getEnvironment();
        ASSERT_NE(loop->getParameter(c.record), nullptr) << c.race;
        if (c.raceType == 4) {
            auto* m = static_cast<tBrevoldTrackLoopScriptTimeTrialRecord*>(loop->getParameter(c.record));
            EXPECT_FLOAT_EQ(m->maxLapTimeLimit, 60.0f);
            EXPECT_EQ(m->timeDecreasePercentage, 10);
        }
        if (c.raceType == 7) {
            auto* m = static_cast<tBrevoldTrackLoopScriptTimeWindowRecord*>(loop->getParameter(c.record));
            EXPECT_FLOAT_EQ(m->timeWindowTime, 30.0f);
            EXPECT_EQ(m->timeWindowLapsToWin, 2);
        }
        if (c.raceType == 8) {
            // Each car carries its package, tracked along the route from the start.
            auto* m = static_cast<tBrevoldTrackLoopScriptDeliveryRecord*>(loop->getParameter(c.record));
            for (uint8_t i = 0; i < c.nCars; ++i) {
                EXPECT_NE(m->packageObjects[i], nullptr) << i;
                EXPECT_NE(m->packageControlScriptEnvironments[i], nullptr) << i;
            }
            EXPECT_EQ(m->packageObjects[c.nCars], nullptr);
        }
        if (c.raceType == 9) {
            // The poles are the objects of the level's "hit_the_poles" group.
            auto* m = static_cast<tBrevoldTrackLoopScriptHitThePolesRecord*>(loop->getParameter(c.record));
            const uint32_t n = globalLevel->getNObjectInGroup(uint8_t(game->getHitThePolesGroupIndex()));
            EXPECT_EQ(m->numPoles, int32_t(n));
            EXPECT_GT(n, 0u); // the sample oval has its poles
            if (n) {
                EXPECT_EQ(m->poles[0], globalLevel->getObjectFromGroup(uint8_t(game->getHitThePolesGroupIndex()), 0));
            }
        }
        if (c.raceType == 10) {
            // The tutorial's race file names two animated cameras with their
            // curves, the intro flight among them, which turns by its angle
            // channels (the curve has no quaternion keys).
            EXPECT_EQ(game->getNAnimatedCameras(), 2);
            EXPECT_NE(globalCameraContainer->getCameraByName("flyover_01"), nullptr);
            auto* intro = static_cast<IAnimatedCamera*>(globalCameraContainer->getCameraByName("carcamera"));
            ASSERT_NE(intro, nullptr);
            ASSERT_NE(intro->getAnimCurve(), nullptr);
            EXPECT_EQ(intro->getAnimCurve()->getRotationMode(), cAnimCurve::ROTATION_ANGLES);
            EXPECT_FLOAT_EQ(intro->getAnimCurve()->getDuration(), 3.0f);
            EXPECT_FALSE(log->contains("curve file")) << c.race;
        }
        passes(100); // a second of the mode's steps with cars that stand
        game->killRace(0);
        EXPECT_EQ(globalLoopScriptComponent, nullptr) << c.race;
        EXPECT_EQ(game->getNAnimatedCameras(), 0);
        EXPECT_EQ(globalCameraContainer->getCameraByName("flyover_01"), nullptr);
        game->shutdown();
        delete game;
    }
}

TEST_F(BrevoldTrackRaceSetup, RestartPutsTheCarsBackOnTheirStartPoints)
{
    cQuitCountingBrevoldTrack* game = startGame("level_01_race");
    for (int i = 0; i < 50 && !game->isRaceSceneBuilt(); ++i) passes(1);
    ASSERT_TRUE(game->isRaceSceneBuilt());
    tBrevoldTrackCarRecord* player = game->getPlayerCarRecord();
    Vector4 rows[3] = {Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0)};
    player->carPhysics->setPose(Vector4(40.0f, 2.0f, 25.0f, 1.0f), rows);
    passes(10);
    // Moved away, the car goes back to its driver before the restart.
    player->carPhysics->setPose(Vector4(3.4028235e38f, 0.0f, 0.0f, 1.0f), rows);
    cBrevoldTrackLoopScriptStruct* race = globalLoopScriptStruct;
    race->collidedObjectArray.count = 1; // an empty entry, forgotten by the restart
    race->carCameraStarted = 2;
    race->profileUpdated = 1;

    game->restartRace();
    Vector4 start, at;
    Matrix3 rotation;
    ASSERT_TRUE(game->getStartPoint(player->startPoint, &start, &rotation));
    player->carPhysics->getPosition(at);
    EXPECT_NEAR(at.x, start.x, 0.01f);
    EXPECT_NEAR(at.z, start.z, 0.01f);
    // Put back, the car answers its driver again: the restarted race can be driven.
    auto* physics = dynamic_cast<cNCarPhysicsComponent*>(player->carPhysics);
    ASSERT_NE(physics, nullptr);
    EXPECT_FALSE(physics->isExternallyDriven());
    EXPECT_EQ(race->collidedObjectArray.count, 0u);
    EXPECT_EQ(race->carCameraStarted, 0);
    EXPECT_EQ(race->profileUpdated, 0);
    game->shutdown();
    delete game;
}

TEST_F(BrevoldTrackRaceSetup, TutorialOpponentJoinsTheRouteStillDrivenByItsScript)
{
    cQuitCountingBrevoldTrack* game = startGame("level_01_tutorial");
    for (int i = 0; i < 50 && !game->isRaceSceneBuilt(); ++i) passes(1);
    ASSERT_TRUE(game->isRaceSceneBuilt());
    tBrevoldTrackCarRecord* opponent = game->getCar(1);
    ASSERT_NE(opponent, nullptr);
    auto* physics = dynamic_cast<cNCarPhysicsComponent*>(opponent->carPhysics);
    ASSERT_NE(physics, nullptr);
    passes(20); // the route service finds the player's place
    Vector4 hidden;
    physics->getPosition(hidden);

    std::unique_ptr<cBrevoldTrackLoopScript> script(makeBrevoldTrackLoopScriptTutorial());
    auto* tutorial = static_cast<cBrevoldTrackLoopScriptTutorial*>(script.get());
    tutorial->setAIVisible(globalLoopScriptComponent->getEnvironment(), true);
    Vector4 joined;
    physics->getPosition(joined);
    EXPECT_GT(length(Vector3(joined.x - hidden.x, 0.0f, joined.z - hidden.z)), 1.0f) << "put on the route ahead";
    // An opponent handed to outside control would stand on its node for good,
    // whatever its driver asks of the wheels.
    EXPECT_FALSE(physics->isExternallyDriven());
    game->shutdown();
    delete game;
}

TEST_F(BrevoldTrackRaceSetup, CurveEditorComesWithItsOptionAndGoesWithTheRace)
{
    setKernelFactory(ClassID::ANIMATED_CAMERA, createAnimatedCamera);
    auto* game = new cQuitCountingBrevoldTrack();
    game->setOptionsFileName(
        folder.write("options.ini", "menu=0\nmenuSkip=1\nraceName=level_01_race\nanimCurveEditorEnabled=1\n").c_str());
    game->init("vyrant", nullptr, nullptr);
    for (int i = 0; i < 50 && !game->isRaceSceneBuilt(); ++i) passes(1);
    ASSERT_TRUE(game->isRaceSceneBuilt());
    IAnimatedCamera* editorCamera = game->getAnimCurveEditorCamera();
    ASSERT_NE(editorCamera, nullptr);
    EXPECT_EQ(globalCameraContainer->getCameraByName("animCurveEditorCamera"), editorCamera);
    game->curveEditorKey(2); // look through the edited camera
    EXPECT_EQ(globalCameraContainer->getActiveCamera(), editorCamera);
    game->curveEditorKey(1);
    game->curveEditorKey(3);
    passes(10);
    game->killRace(0);
    EXPECT_EQ(game->getAnimCurveEditorCamera(), nullptr);
    EXPECT_EQ(globalCameraContainer->getCameraByName("animCurveEditorCamera"), nullptr);
    game->curveEditorKey(2); // the keys outlive the editor and do nothing
    game->shutdown();
    delete game;
}

// A car run into one of the oval's poles: the physics service lists the pole
// in the race's own hit list and in the props' list, where the knocked
// props vanish and come back from.
TEST_F(BrevoldTrackRaceSetup, APoleTheCarHitsIsListedAsKnocked)
{
    cQuitCountingBrevoldTrack* game = startGame("level_01_race");
    for (int i = 0; i < 50 && !game->isRaceSceneBuilt(); ++i) passes(1);
    ASSERT_TRUE(game->isRaceSceneBuilt());
    IObject* pole = globalLevel->getInstanceByName("pole_01");
    ASSERT_NE(pole, nullptr);
    auto* body = dynamic_cast<IPhysicsComponent*>(pole->getComponent(OBJECT_PHYSICS_COMPONENT));
    ASSERT_NE(body, nullptr) << "the pole has no physics body";
    tBrevoldTrackCarRecord* player = game->getPlayerCarRecord();
    Vector4 rows[3] = {Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0)};
    cBrevoldTrackLoopScriptStruct* race = globalLoopScriptStruct;
    auto* props = static_cast<tBrevoldTrackDynamicObjectRecord*>(race->dynamicObjectNativeStruct);
    ASSERT_NE(props, nullptr);
    auto listed = [&](const IScript::tArray& array) {
        for (uint32_t i = 0; i < array.count; ++i) {
            IObject* entry = nullptr;
            std::memcpy(&entry, static_cast<const uint8_t*>(array.data) + size_t(i) * array.elementSize, sizeof(entry));
            if (entry == body->getObject()) return true;
        }
        return false;
    };
    // The physics steps by the clock: passes for up to a few seconds of it,
    // from a race that has run a moment.
    for (int i = 0; i < 20; ++i) {
        passes(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    log->clear();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!listed(race->collidedObjectArray) && std::chrono::steady_clock::now() < end) {
        // The pole stands at (40, 1, -36) in the level file: the car is put
        // onto it (again, as the race start puts it back on its grid place).
        player->carPhysics->setPose(Vector4(40.0f, 1.0f, -36.0f, 1.0f), rows);
        passes(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(listed(race->collidedObjectArray));
    EXPECT_TRUE(listed(props->collidedObjectArray));
    EXPECT_EQ(race->collidedObjectArray.count, race->objectCollisionTimeArray.count);
    EXPECT_FALSE(log->contains("cannot take another entry")) << log->all();
    game->shutdown();
    delete game;
}
