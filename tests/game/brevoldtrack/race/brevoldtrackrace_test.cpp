#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <algorithm>

#include "base/baseinit.h"
#include "game/brevoldtrack/brevoldtrack.h"
#include "game/brevoldtrack/car/brevoldtrackcarcontrolscript.h"
#include "game/brevoldtrack/records/brevoldtrackcarcontrolscriptdata.h"
#include "game/brevoldtrack/car/brevoldtrackcarengine.h"
#include "game/brevoldtrack/records/brevoldtrackfields.h"
#include "game/brevoldtrack/race/modes/brevoldtrackloopscriptlapmodes.h"
#include "game/brevoldtrack/profile/brevoldtrackprofile.h"
#include "game/brevoldtrack/car/brevoldtrackscriptcomponent.h"
#include "base/scene/cameracontainer.h"
#include "implementation/script/iscriptcomponent.h"
#include "script/scriptsystem.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/physics/icarphysicscomponent.h"
#include "implementation/physics/iphysics.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/dependencygraph.h"
#include "kernel/dependencysolver.h"
#include "kernel/kernelinit.h"
#include "kernel/kerneltimer.h"
#include "kernel/scheduler.h"
#include "physics/physicsinit.h"
#include "script/scriptinit.h"
#include "support/logcapture.h"
#include "support/testfiles.h"
#include "game/brevoldtrack/racegamefixture.h"

namespace {

using tCar = cBrevoldTrackCarControlScriptNativeStruct::tStruct;

class BrevoldTrackRace : public cBrevoldTrackRaceGameFixture {
protected:
    cQuitCountingBrevoldTrack* startRace(const std::string& raceName)
    {
        cQuitCountingBrevoldTrack* game = startGame(raceName);
        for (int i = 0; i < 50 && !game->isRaceSceneBuilt(); ++i) passes(1);
        return game;
    }
    // What one race showed, pass by pass.
    struct tRaceRecord {
        int passes = 0;
        float playerTime = 0.0f;
        std::vector<int32_t> laps;
        std::vector<float> firstLapSeconds;
        std::vector<float> maxStandingSeconds;
        std::vector<float> finalX;
        tBrevoldTrackRaceResults results;
        std::vector<std::string> resultNames;
    };
    // Runs a menu-off race on the fixed clock until the game quits (at most `limit` passes).
    tRaceRecord runRace(const std::string& raceName, int limit)
    {
        tRaceRecord r;
        krvSrand(1);
        cQuitCountingBrevoldTrack* game = startRace(raceName);
        EXPECT_TRUE(game->isRaceSceneBuilt()) << raceName;
        const uint8_t n = game->getNCars();
        r.laps.assign(n, 0);
        r.firstLapSeconds.assign(n, 0.0f);
        r.maxStandingSeconds.assign(n, 0.0f);
        r.finalX.assign(n, 0.0f);
        std::vector<float> standing(n, 0.0f), lapStart(n, -1.0f), lastX(n, 0.0f), lastZ(n, 0.0f);
        auto* scheduler = kernelService<cScheduler>(ClassID::SCHEDULER);
        while (r.passes < limit && game->nQuit == 0 && solver) {
            // The graph first, then what it left for the scheduler (the race end's teardown).
            solver->resolve(0, 0);
            ++r.passes;
            const float t = float(r.passes) * 0.01f;
            for (uint8_t i = 0; i < n; ++i) {
                const tCar* car = carOf(game, i);
                if (!car) continue;
                // Lap 1 starts at the first crossing of the start line.
                if (car->laps > r.laps[i]) {
                    if (car->laps == 2 && lapStart[i] >= 0.0f) r.firstLapSeconds[i] = t - lapStart[i];
                    if (car->laps == 1) lapStart[i] = t;
                    r.laps[i] = car->laps;
                }
                // A reset moves the car in one pass: it stands on a new spot from then on.
                const bool moved = std::fabs(car->worldPosition[0] - lastX[i]) + std::fabs(car->worldPosition[2] - lastZ[i]) > 2.0f;
                lastX[i] = car->worldPosition[0];
                lastZ[i] = car->worldPosition[2];
                standing[i] = car->haveControl && !car->finished && !moved && car->velocity < 1.0f ? standing[i] + 0.01f : 0.0f;
                if (t > 3.0f) r.maxStandingSeconds[i] = std::max(r.maxStandingSeconds[i], standing[i]);
                r.finalX[i] = car->worldPosition[0];
            }
            IScriptComponent* loop = game->getLoopScriptComponent();
            auto* resource = loop ? dynamic_cast<cBrevoldTrackLoopScriptResource*>(loop->getResource()) : nullptr;
            if (auto* mode = resource ? dynamic_cast<cBrevoldTrackLoopScriptLapMode*>(resource->getLoopScript()) : nullptr) {
                // The names belong to the race: copied while it still exists.
                r.results = mode->getResults();
                r.resultNames.clear();
                for (uint8_t i = 0; i < r.results.nPlayerEntry; ++i)
                    r.resultNames.push_back(r.results.playerNames[i] ? r.results.playerNames[i] : "");
                for (const char*& name : r.results.playerNames) name = nullptr;
            }
            if (globalLoopScriptStruct) r.playerTime = globalLoopScriptStruct->raceTimes[0];
            if (scheduler) scheduler->tick(nullptr);
        }
        EXPECT_EQ(game->nQuit, 1) << raceName << " did not end in " << limit << " passes";
        EXPECT_FALSE(game->isInRace()) << raceName;
        game->shutdown();
        delete game;
        return r;
    }
};

} // namespace

TEST_F(BrevoldTrackRace, AiDriversRunAThreeLapRaceToItsEnd)
{
    const tRaceRecord r = runRace("level_01_ai_race", 30000);
    ASSERT_EQ(r.laps.size(), 3u);
    // The player's car (under the AI here) crossed the start, then three laps.
    EXPECT_EQ(r.laps[0], 4);
    for (size_t i = 0; i < r.laps.size(); ++i) {
        EXPECT_GE(r.laps[i], 2) << "car " << i << " did not complete a lap";
        // Nobody stands longer than the reset time before being put back on the route.
        EXPECT_LE(r.maxStandingSeconds[i], 5.1f) << "car " << i;
        if (r.firstLapSeconds[i] > 0.0f) {
            EXPECT_GT(r.firstLapSeconds[i], 15.0f) << "car " << i;
            EXPECT_LT(r.firstLapSeconds[i], 90.0f) << "car " << i;
        }
    }
    EXPECT_TRUE(log->contains("Race over: 3 result rows")) << log->all();
    EXPECT_TRUE(log->contains("Car 0 (PLAYER) finished")) << log->all();
}

TEST_F(BrevoldTrackRace, TheSameRaceTwiceInOneProcessRunsAlikeAndLeavesNothingBehind)
{
    auto* scripts = kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM);
    const uint32_t componentsBefore = scripts ? scripts->getNScriptComponent() : 0;
    const tRaceRecord first = runRace("level_01_ai_race", 30000);
    const uint32_t componentsBetween = scripts ? scripts->getNScriptComponent() : 0;
    const tRaceRecord second = runRace("level_01_ai_race", 30000);
    // On a fixed clock with the generator seeded alike, the race repeats exactly.
    EXPECT_EQ(first.passes, second.passes);
    EXPECT_EQ(first.laps, second.laps);
    EXPECT_EQ(first.finalX, second.finalX);
    EXPECT_EQ(first.resultNames, second.resultNames);
    EXPECT_EQ(first.playerTime, second.playerTime);
    EXPECT_EQ(componentsBetween, componentsBefore);
    EXPECT_EQ(scripts ? scripts->getNScriptComponent() : 0, componentsBefore);
    EXPECT_EQ(globalLevel, nullptr);
    EXPECT_EQ(globalLoopScriptStruct, nullptr);
}

TEST_F(BrevoldTrackRace, EveryLapModeRunsToItsEndWithAiDrivers)
{
    constexpr float NOT_FINISHED = cBrevoldTrackLoopScriptLapMode::NOT_FINISHED_TIME;
    const struct {
        const char* race;
        bool someoneOut; // a car leaves the race before the end
    } cases[] = {
        {"level_01_ai_race", false},
        {"level_01_ai_knockout", true},   // the last car of the first lap
        {"level_01_ai_runout", true},     // points drain faster than a slow lap refills them
        {"level_01_ai_suddendeath", false}, // no scoring objects: nobody loses points
    };
    for (const auto& c : cases) {
        log->clear();
        const tRaceRecord r = runRace(c.race, 30000);
        EXPECT_TRUE(log->contains("Race over")) << c.race;
        ASSERT_GE(r.results.nPlayerEntry, 1) << c.race;
        EXPECT_LE(r.results.nPlayerEntry, 3) << c.race;
        // One row per car at most.
        std::vector<std::string> names = r.resultNames;
        std::sort(names.begin(), names.end());
        EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << c.race;
        bool anyOut = false;
        for (uint8_t i = 0; i < r.results.nPlayerEntry; ++i) anyOut |= r.results.times[i] == NOT_FINISHED;
        EXPECT_EQ(anyOut || log->contains("fell out from the race!"), c.someoneOut) << c.race << "\n" << log->all();
        EXPECT_TRUE(log->contains("Race torn down")) << c.race;
    }
    // The race end keeps the profile in the user folder (the application, not
    // this test, names the game's own folder below the shared one).
    EXPECT_TRUE(std::filesystem::exists(documents.shared() + "profiles.dat"));
}

TEST_F(BrevoldTrackRace, ThePlayersCameraKeyCyclesThePlayersCamerasOnly)
{
    cQuitCountingBrevoldTrack* game = startRace("level_01_race");
    ASSERT_TRUE(game->isRaceSceneBuilt());
    passes(5);
    IScriptEnvironment* environment = globalLoopScriptComponent->getEnvironment();
    auto* loop = dynamic_cast<cBrevoldTrackLoopScript*>(globalLoopScriptComponent->getResource()->getScript());
    ASSERT_NE(loop, nullptr);
    ASSERT_EQ(globalLoopScriptStruct->carCameraStarted, 2);
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        loop->switchPlayerCamera(environment, nullptr);
        seen.push_back(globalLoopScriptStruct->activeCameraName);
    }
    // The AI cars' chase cameras are skipped; the choice is kept in the profile.
    for (const std::string& name : seen) EXPECT_EQ(name.rfind("Player_followCamera", 0), 0u) << name;
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_EQ(seen[0], seen[2]);
    EXPECT_EQ(globalCameraContainer->getActiveCamera(), globalCameraContainer->getCameraByName(seen[3].c_str()));
    EXPECT_EQ(globalBrevoldTrackProfile->getCameraIndex(), seen[3] == "Player_followCamera1" ? 1 : 0);
    // A name picks the first camera holding it.
    loop->switchPlayerCamera(environment, "Ai1_followCamera0");
    EXPECT_STREQ(globalLoopScriptStruct->activeCameraName, "Ai1_followCamera0");
    game->shutdown();
    delete game;
}

TEST_F(BrevoldTrackRace, TheAiKeyHandsThePlayersCarToTheAiAndBack)
{
    cQuitCountingBrevoldTrack* game = startRace("level_01_race");
    ASSERT_TRUE(game->isRaceSceneBuilt());
    tCar* player = carOf(game, 0);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->aiControl, 0);
    EXPECT_EQ(carOf(game, 1)->aiControl, 1);
    passes(50);
    const float xBefore = player->worldPosition[0];
    player->keyAiControl = 1.0f; // the pressed pass
    passes(1);
    player->keyAiControl = 0.0f; // held from then on
    passes(300);
    EXPECT_EQ(player->aiControl, 1);
    EXPECT_GT(player->worldPosition[0], xBefore + 5.0f) << "the AI drives the car off";
    player->keyAiControl = 1.0f;
    passes(1);
    player->keyAiControl = 0.0f;
    passes(1);
    EXPECT_EQ(player->aiControl, 0);
    game->shutdown();
    delete game;
}

TEST_F(BrevoldTrackRace, APlayerCarPutBackDrivesThroughTheOthersUntilItIsClearOfThem)
{
    cQuitCountingBrevoldTrack* game = startRace("level_01_race");
    ASSERT_TRUE(game->isRaceSceneBuilt());
    tCar* player = carOf(game, 0);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->car, nullptr);
    passes(50);
    const uint16_t solid = player->car->getCollisionGroup();
    EXPECT_EQ(solid, 2);
    // Just put back: the car flashes.
    brevoldfields::setFloat(player->effectScriptEnvironment, "carFlashingTime", 0.0f);
    passes(1);
    EXPECT_EQ(player->car->getCollisionGroup(), 9);
    EXPECT_EQ(globalLoopScriptStruct->carCollisionDisabled[0], 1);
    // The player stands at the start; the AI cars drive off, the flashing ends.
    passes(3000);
    EXPECT_GE(brevoldfields::getFloat(player->effectScriptEnvironment, "carFlashingTime"), 3.0f);
    EXPECT_EQ(player->car->getCollisionGroup(), solid);
    EXPECT_EQ(globalLoopScriptStruct->carCollisionDisabled[0], 0);
    game->shutdown();
    delete game;
}
