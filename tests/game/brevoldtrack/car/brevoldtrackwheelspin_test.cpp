#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "game/brevoldtrack/brevoldtrack.h"
#include "game/brevoldtrack/records/brevoldtrackcarcontrolscriptdata.h"
#include "game/brevoldtrack/car/brevoldtrackscriptcomponent.h"
#include "game/brevoldtrack/racegamefixture.h"
#include "implementation/kernel/helpers.h"
#include "kernel/scheduler.h"

namespace {

using tCar = cBrevoldTrackCarControlScriptNativeStruct::tStruct;

using BrevoldTrackWheelSpin = cBrevoldTrackRaceGameFixture;

} // namespace

// The wheels turn with the road: from the launch under full gas to the
// speeds of the straights, each wheel's rim runs at about the car's speed
// (angular speed times radius), on every sample car, driven wheels too,
// except while the car slides sideways and its wheels point off its path.
TEST_F(BrevoldTrackWheelSpin, EveryWheelRollsAtTheCarsSpeedFromTheLaunchOn)
{
    for (const char* race : {"level_01_ai_field", "level_02_ai_race"}) {
        SCOPED_TRACE(race);
        krvSrand(1);
        cQuitCountingBrevoldTrack* game = startGame(race);
        for (int i = 0; i < 50 && !game->isRaceSceneBuilt(); ++i) passes(1);
        ASSERT_TRUE(game->isRaceSceneBuilt());
        const uint8_t n = game->getNCars();
        ASSERT_EQ(n, 5);
        auto* scheduler = kernelService<cScheduler>(ClassID::SCHEDULER);
        // The worst rim speed against the car's, beyond what cornering and
        // a tyre's working slip explain, over the first twelve seconds.
        float worstExcess = 0.0f, worstSpeed = 0.0f, fastest = 0.0f;
        int worstCar = -1, worstWheel = -1;
        for (int pass = 0; pass < 1200 && solver; ++pass) {
            solver->resolve(0, 0);
            for (uint8_t i = 0; i < n; ++i) {
                const tCar* car = carOf(game, i);
                if (!car || !car->haveControl || car->velocity < 3.0f) continue;
                fastest = std::max(fastest, car->velocity);
                const float rotation[4] = {car->wheelFrontLeftRotationSpeed, car->wheelFrontRightRotationSpeed,
                                           car->wheelRearLeftRotationSpeed, car->wheelRearRightRotationSpeed};
                const int32_t contact[4] = {car->wheelHaveContactFrontLeft, car->wheelHaveContactFrontRight,
                                            car->wheelHaveContactRearLeft, car->wheelHaveContactRearRight};
                const float sideways[4] = {car->lateralSlipAngleFrontLeft, car->lateralSlipAngleFrontRight,
                                           car->lateralSlipAngleRearLeft, car->lateralSlipAngleRearRight};
                for (int w = 0; w < 4; ++w) {
                    if (!contact[w] || std::fabs(sideways[w]) > 1.0f) continue;
                    const float rim = rotation[w] * car->wheelRadius;
                    const float excess = std::fabs(rim - car->velocity) - std::max(1.5f, 0.15f * car->velocity);
                    if (excess > worstExcess) {
                        worstExcess = excess;
                        worstSpeed = car->velocity;
                        worstCar = i;
                        worstWheel = w;
                    }
                }
            }
            if (scheduler) scheduler->tick(nullptr);
        }
        EXPECT_GT(fastest, 20.0f) << "the cars never got going";
        EXPECT_LE(worstExcess, 0.0f) << "car " << worstCar << " wheel " << worstWheel << " at " << worstSpeed
                                     << " m/s: its rim runs " << worstExcess << " m/s beyond the road";
        game->shutdown();
        delete game;
    }
}
