#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/brevoldtrack/brevoldtrack.h"
#include "game/brevoldtrack/car/brevoldtrackscriptcomponent.h"
#include "game/brevoldtrack/racegamefixture.h"
#include "game/brevoldtrack/records/brevoldtrackcarcontrolscriptdata.h"
#include "implementation/kernel/helpers.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/scheduler.h"
#include "physics/physx/ncarphysicscomponent.h"
#include "physics/physx/nphysics.h"
#include "physics/physx/nphysicscontactmodify.h"

namespace {

using tCar = cBrevoldTrackCarControlScriptNativeStruct::tStruct;

class BrevoldTrackAiDriving : public cBrevoldTrackRaceGameFixture {
protected:
    // What each car of one race did, measured pass by pass on the fixed clock.
    struct tCarRecord {
        int32_t laps = 0;
        bool finished = false;
        float slowestLapSeconds = 0.0f;
        int resets = 0;
        float maxStandingSeconds = 0.0f;
    };
    std::vector<tCarRecord> runRace(const std::string& raceName, int limit)
    {
        krvSrand(1);
        cQuitCountingBrevoldTrack* game = startGame(raceName);
        for (int i = 0; i < 50 && !game->isRaceSceneBuilt(); ++i) passes(1);
        EXPECT_TRUE(game->isRaceSceneBuilt()) << raceName;
        const uint8_t n = game->getNCars();
        // Every car's chassis is in the contact modification, lifting and
        // flattening its contacts with other cars; the player's car is the
        // dominant one and pushes itself off the others. No AI car's chassis
        // spins faster than 1.8 rad/s; the player's keeps the physics' 7.
        auto* physics = dynamic_cast<cNPhysics*>(kernelService<IPhysics>(ClassID::PHYSICS));
        auto* modify = physics ? dynamic_cast<cNPhysicsContactModify*>(physics->getContactModify()) : nullptr;
        for (uint8_t i = 0; i < n && modify; ++i) {
            const tCar* car = carOf(game, i);
            auto* carPhysics = car ? dynamic_cast<cNCarPhysicsComponent*>(car->car) : nullptr;
            NxActor* actor = carPhysics ? carPhysics->getActor() : nullptr;
            EXPECT_NE(actor, nullptr) << raceName << " car " << int(i);
            if (!actor) continue;
            EXPECT_EQ(modify->getFlags(actor->getShapes()[0]), i == 0 ? 0x07u : 0x03u) << raceName << " car " << int(i);
            EXPECT_FLOAT_EQ(actor->getMaxAngularVelocity(), i == 0 ? 7.0f : 1.8f) << raceName << " car " << int(i);
            EXPECT_EQ(actor->getDominanceGroup(), i == 0 ? 1 : 2) << raceName << " car " << int(i);
        }
        std::vector<tCarRecord> cars(n);
        std::vector<float> lapStart(n, -1.0f), standing(n, 0.0f), lastX(n, 0.0f), lastZ(n, 0.0f);
        auto* scheduler = kernelService<cScheduler>(ClassID::SCHEDULER);
        int pass = 0;
        while (pass < limit && game->nQuit == 0 && solver) {
            solver->resolve(0, 0);
            ++pass;
            const float t = float(pass) * 0.01f;
            for (uint8_t i = 0; i < n; ++i) {
                const tCar* car = carOf(game, i);
                if (!car) continue;
                tCarRecord& r = cars[i];
                // Lap 1 starts at the first crossing of the start line.
                if (car->laps > r.laps) {
                    if (car->laps > 1 && lapStart[i] >= 0.0f)
                        r.slowestLapSeconds = std::max(r.slowestLapSeconds, t - lapStart[i]);
                    lapStart[i] = t;
                    r.laps = car->laps;
                }
                r.finished |= car->finished != 0;
                // A reset puts the car back on the route within one pass.
                const bool moved = pass > 1 && std::fabs(car->worldPosition[0] - lastX[i]) +
                                                       std::fabs(car->worldPosition[2] - lastZ[i]) > 2.0f;
                if (moved && car->haveControl) ++r.resets;
                lastX[i] = car->worldPosition[0];
                lastZ[i] = car->worldPosition[2];
                standing[i] = car->haveControl && !car->finished && !moved && car->velocity < 1.0f ? standing[i] + 0.01f : 0.0f;
                if (t > 3.0f) r.maxStandingSeconds = std::max(r.maxStandingSeconds, standing[i]);
            }
            if (scheduler) scheduler->tick(nullptr);
        }
        EXPECT_EQ(game->nQuit, 1) << raceName << " did not end in " << limit << " passes";
        game->shutdown();
        delete game;
        return cars;
    }
};

} // namespace

// Every sample car, under the AI, drives three laps of each sample track to
// the flag: nobody crawls, stands or touches a wall hard enough to be put
// back on the route.
TEST_F(BrevoldTrackAiDriving, EveryCarFinishesThreeLapsOfEveryTrack)
{
    const struct {
        const char* race;
        const char* cars; // by slot, for the messages
    } races[] = {
        {"level_01_ai_field", "car_01 car_02 car_03 car_01 car_02"},
        {"level_02_ai_race", "car_02 car_03 car_01 car_02 car_03"},
    };
    for (const auto& race : races) {
        const std::vector<tCarRecord> cars = runRace(race.race, 20000);
        ASSERT_EQ(cars.size(), 5u) << race.race;
        for (size_t i = 0; i < cars.size(); ++i) {
            const tCarRecord& r = cars[i];
            SCOPED_TRACE(std::string(race.race) + " slot " + std::to_string(i) + " (" + race.cars + ")");
            EXPECT_TRUE(r.finished);
            // The race ends when the player's car (slot 0) has its three laps;
            // by then every other car has at least two behind it.
            EXPECT_GE(r.laps, i == 0 ? 4 : 3); // the start line, then the laps
            EXPECT_GT(r.slowestLapSeconds, 0.0f);
            EXPECT_LT(r.slowestLapSeconds, 45.0f);
            EXPECT_EQ(r.resets, 0);
            // A car held against a wall is put back on the route after a second.
            EXPECT_LE(r.maxStandingSeconds, 2.5f);
        }
    }
}
