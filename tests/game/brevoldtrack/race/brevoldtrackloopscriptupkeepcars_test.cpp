// The cars' race upkeep: the ghost phase of a reset car, the AI's distance to
// a scoring player and its reset on a restart, the perfect-lap bonus and the
// HUD's nitro gauge.
#include <gtest/gtest.h>

#include "base/object/object.h"
#include "game/brevoldtrack/race/brevoldtrackracetype.h"
#include "game/brevoldtrack/upkeepfixture.h"
#include "physics/physx/ngeometryphysicscomponent.h"

using upkeeptest::UpkeepFixture;

class BrevoldTrackRaceCarUpkeep : public UpkeepFixture {};

// Both cars keep their collision groups and ghost state from row to row, so the rows can't be
// reordered. A ghost is in group 9; the player leaves it for group 2 and the AI car for group 3.
TEST_F(BrevoldTrackRaceCarUpkeep, AResetCarStaysAGhostUntilNoCarIsNear)
{
    tCar* player = addCar(0, false);
    tCar* ai = addCar(1, true);
    tCar* other = addCar(2, true);
    // Far from the other two, so this car never holds anyone in the ghost phase.
    other->worldPosition[0] = 100.0f;
    // The limit is strict: at 4.9 units the player stays a ghost, at 5.0 it is released. While it
    // is held, a flashing time of 0.5 comes back as 2.0, whereas 0.0 is left alone. In the fourth
    // row the AI car turns ghost at 0.0 even though 5 units was enough to free the player, so
    // distance ends the phase but does not prevent its start.
    const struct tRow {
        const char* name;
        float playerFlashing, aiFlashing, aiX;
        uint16_t playerGroup, aiGroup;
        int32_t playerGhost;
        float playerFlashingAfter;
    } rows[] = {
        {"the player is put back beside the AI car", 0.0f, 3.5f, 2.0f, 9, 1, 1, 0.0f},
        {"still beside it: held inside the flashing", 0.5f, 3.5f, 4.9f, 9, 1, 1, 2.0f},
        {"the AI car is 5 units away", 2.0f, 3.5f, 5.0f, 2, 1, 0, 2.0f},
        {"the AI car flashes now", 3.5f, 0.0f, 5.0f, 2, 9, 0, 3.5f},
        {"the AI car lands as an AI car", 3.5f, 1.0f, 30.0f, 2, 3, 0, 3.5f},
    };
    for (const tRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Both times are written afresh for every row because the update may change the player's,
        // as the second row shows.
        setFlashing(player, row.playerFlashing);
        setFlashing(ai, row.aiFlashing);
        ai->worldPosition[0] = row.aiX;
        loop.updateCarCollisions(environment);
        EXPECT_EQ(physics[0]->getCollisionGroup(), row.playerGroup);
        EXPECT_EQ(physics[1]->getCollisionGroup(), row.aiGroup);
        EXPECT_EQ(race->carCollisionDisabled[0], row.playerGhost);
        EXPECT_FLOAT_EQ(flashing(player), row.playerFlashingAfter);
    }
    EXPECT_EQ(physics[2]->getCollisionGroup(), 1) << "a car that never reset keeps its group";
}

// Calls the update three times on the same cars, each time after changing one input, and then the
// reset. Each result is rebuilt from the original distance, so the additions do not pile up from
// call to call.
TEST_F(BrevoldTrackRaceCarUpkeep, AiDistanceGrowsWithTheScoreAndARestartForgetsIt)
{
    tCar* player = addCar(0, false);
    tCar* cars[5] = {player};
    for (uint32_t k = 1; k < 5; ++k) {
        cars[k] = addCar(k, true);
        cars[k]->origDesiredDistanceFromPlayerCar = 10.0f;
        cars[k]->origDesiredDistanceFromPlayerBackward = 20.0f;
        // Below both additions of the first call, 5 and 4, so that call also shows that this
        // maximum is not applied outside free play.
        cars[k]->maxAdditionalDistance = 3.0f;
    }
    player->origDesiredDistanceFromPlayerCar = 7.0f;
    // The update skips this car, so its desired distances stay at 0 although its originals are 10
    // and 20.
    cars[4]->aiControl = 0; // the player's rival under a driver's hands
    scoring(player)->score = 200.0f;
    // The set without suffix, and set 0 for car 1; the sets of cars 2 and 3 are empty.
    race->aiDistanceModifyStepSize = 100;
    race->aiDistanceModifyDistanceByStep = 1;
    race->aiDistanceModifyStepSizeMultiplier = 1.0f;
    race->aiDistanceModifyMaxDistance = 50.0f;
    race->aiDistanceModifyStepSize0 = 50;
    race->aiDistanceModifyDistanceByStep0 = 2;
    race->aiDistanceModifyStepSizeMultiplier0 = 0.5f;
    race->aiDistanceModifyMaxDistance0 = 5.0f;
    loop.updateAiDistanceByScore(environment);
    // Car 1: g = 0.5 * 200 / 50 = 2, e = 4 * 2 = 8, capped at 5. Cars 2 and 3
    // fall back: g = 2, e = 4. Car 4 is not AI-driven.
    const float extra[5] = {0.0f, 5.0f, 4.0f, 4.0f, 0.0f};
    // Car 1 ends at 15 and 25, cars 2 and 3 at 14 and 24: the same addition goes on both
    // distances.
    for (uint32_t k = 1; k < 5; ++k) {
        EXPECT_FLOAT_EQ(cars[k]->desiredDistanceFromPlayerCar, k == 4 ? 0.0f : 10.0f + extra[k]) << k;
        EXPECT_FLOAT_EQ(cars[k]->desiredDistanceFromPlayerBackward, k == 4 ? 0.0f : 20.0f + extra[k]) << k;
    }
    // In free play car 1's addition of 5 is cut to 3, which gives 13.
    race->raceType = GAME_TYPE_FREE_PLAY;
    loop.updateAiDistanceByScore(environment);
    EXPECT_FLOAT_EQ(cars[1]->desiredDistanceFromPlayerCar, 13.0f) << "capped by the car's own maximum";
    // A step size of 0 marks a set as empty. Cars 2 and 3 now have nothing to fall back on, while
    // car 1 still uses its own set 0.
    race->aiDistanceModifyStepSize = 0;
    loop.updateAiDistanceByScore(environment);
    EXPECT_FLOAT_EQ(cars[2]->desiredDistanceFromPlayerCar, 10.0f) << "no set at all: the original";

    // Unlike the update, the reset also reaches the player's car and car 4, which goes from 0 to
    // its original 10.
    loop.resetAiDistances(environment);
    for (uint32_t k = 0; k < 5; ++k)
        EXPECT_FLOAT_EQ(cars[k]->desiredDistanceFromPlayerCar, cars[k]->origDesiredDistanceFromPlayerCar) << k;
    // 20 plus the 3 allowed in free play, as the last update left it.
    EXPECT_FLOAT_EQ(cars[1]->desiredDistanceFromPlayerBackward, 23.0f) << "the backward distance is left";
}

// Lap, score and perfect-lap flag carry over between rows. A lap gained pays 1000 only if the flag
// is still set, and sets it again either way; a wall contact or a lap lost clears it.
TEST_F(BrevoldTrackRaceCarUpkeep, ACleanLapPaysTheBonusAndTheGaugeFollowsTheNitro)
{
    tCar* player = addCar(0, false);
    cObject wall, cone;
    auto* wallPhysics = new cNGeometryPysicsComponent();
    wall.setComponent(OBJECT_PHYSICS_COMPONENT, wallPhysics);
    auto* conePhysics = new cNGeometryPysicsComponent();
    // Being dynamic is the only difference between cone and wall, and it is what keeps a knocked
    // prop from spoiling the lap.
    conePhysics->setDynamic(true);
    cone.setComponent(OBJECT_PHYSICS_COMPONENT, conePhysics);
    // A single slot that each row refills. The count stays 1 even when the slot is null, so the
    // update has to accept an empty entry.
    IObject* contacts[1] = {};
    player->contactObjects = contacts;
    player->nContactObjets = 1;
    player->nAllocatedContactObjects = 1;
    player->nitroLevel = 0.4f;
    race->perfectLap = 1; // as the race begins
    tBrevoldTrackScoringRecord* score = scoring(player);
    // The score column is the running total. The gauge shows the car's 0.4 while the score it sees
    // is at most 1000, and reads full at 2000; that total is reached in the sixth row but shows
    // only in the seventh.
    const struct tRow {
        const char* name;
        int32_t laps;
        IObject* contact;
        float score;
        int32_t perfectLap;
        float gauge;
    } rows[] = {
        {"the start line", 1, nullptr, 0.0f, 1, 0.4f},
        {"a prop knocked over", 1, &cone, 0.0f, 1, 0.4f},
        {"a clean first lap", 2, nullptr, 1000.0f, 1, 0.4f},
        {"into the wall", 2, &wall, 1000.0f, 0, 0.4f},
        {"that lap pays nothing", 3, nullptr, 1000.0f, 1, 0.4f},
        {"the next is clean again", 4, nullptr, 2000.0f, 1, 0.4f}, // the gauge saw the score before the bonus
        {"a lap taken back", 3, nullptr, 2000.0f, 0, 1.0f},
    };
    for (const tRow& row : rows) {
        SCOPED_TRACE(row.name);
        contacts[0] = row.contact;
        player->laps = row.laps;
        // Cleared so that the 1000 checked below must come from this row's bonus and not from an
        // earlier one.
        score->movingScore = 0;
        const float before = score->score;
        loop.updatePerfectLapAndNitroGauge(environment);
        EXPECT_FLOAT_EQ(score->score, row.score);
        EXPECT_EQ(race->perfectLap, row.perfectLap);
        // The stored lap follows the car's lap backwards too, so the next row is compared with the
        // lap just driven and not with the highest one.
        EXPECT_EQ(race->prevLap, row.laps);
        EXPECT_FLOAT_EQ(brevoldfields::getFloat(hud, "playerNitroLevel"), row.gauge);
        // Only the two paying rows, the clean laps to 2 and to 4, get here; the bonus also selects
        // its text and sets that text's time to zero.
        if (score->score > before) {
            EXPECT_EQ(score->movingScore, 1000);
            EXPECT_EQ(score->currEncourageTextIdx, 8);
            EXPECT_FLOAT_EQ(score->encourageTextTime, 0.0f);
        }
    }
}
