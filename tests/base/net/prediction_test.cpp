/*
 * Checks how the prediction moves a car towards a state received for it. The tests register cars
 * with fake physics, pass position, velocity and rotation to updateCar, and read from the fake
 * what was ordered. A car that is near gets the velocity gap / dt + received velocity, where dt
 * comes from the frame time. The frame time therefore has to be set before the update.
 */
#include <cmath>

#include "netfixture.h"

namespace {

const Vector4 identityRows[3] = {Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0)};
const float wheelSpeeds[4] = {5, 6, 7, 8};
const float steerAngles[4] = {0.5f, -0.5f, 0, 0};

class Prediction : public RaceStateFixture {
protected:
    uint8_t addCar(cFakeCarPhysics** car, float x = 0, float y = 0, float z = 0)
    {
        cObject* object = makeObject(x, y, z, car);
        return prediction->registerCar(object);
    }
    void update(uint8_t index, const Vector4& position, const Vector4& velocity, const Vector4 rows[3] = identityRows)
    {
        // The vector of nines must not turn up in the ordered turn: with equal orientations the
        // tests expect 0.
        prediction->updateCar(rows, index, velocity, Vector4(9, 9, 9, 0), position, wheelSpeeds, steerAngles);
    }
};

// 0.034 s holds three whole hundredths, so dt is 0.03 * 5 = 0.15. The car stands at 0, the target
// at x = 1 moving at 2, which gives 1 / 0.15 + 2, about 8.67. With a dt of 0.05 it is 22.
TEST_F(Prediction, StepIsWholeHundredthsOfTheFrameTimeTimesFive)
{
    struct {
        float frame;
        float dt; // 0: nothing applied
    } cases[] = {
        {0.016f, 0.05f}, // one hundredth
        {0.034f, 0.15f}, // three
        {0.009f, 0.0f},  // shorter than a hundredth
    };
    for (auto& c : cases) {
        cFakeCarPhysics* car = nullptr;
        // A new car for each case, so that its call counts start at 0.
        uint8_t index = addCar(&car);
        setFrameTime(c.frame);
        update(index, Vector4(1, 0, 0, 1), Vector4(2, 0, 0, 0));
        if (c.dt == 0.0f) {
            EXPECT_EQ(car->nLinear, 0) << c.frame;
            EXPECT_FALSE(prediction->getCar(index)->hasTarget) << c.frame;
            continue;
        }
        EXPECT_TRUE(prediction->getCar(index)->hasTarget);
        EXPECT_NEAR(car->setLinear.x, 1.0f / c.dt + 2.0f, 1e-3f) << c.frame;
    }
}

TEST_F(Prediction, FarCarIsPlacedNearCarIsSteered)
{
    setFrameTime(0.016f);
    cFakeCarPhysics* car = nullptr;
    uint8_t index = addCar(&car, 1, 2, 3);

    update(index, Vector4(11.5f, 2, 3, 1), Vector4(1, 1, 1, 0)); // 10.5 away
    EXPECT_EQ(car->nStartPose, 1);
    EXPECT_EQ(car->nLinear, 0);
    EXPECT_FLOAT_EQ(car->startPosition.x, 11.5f);

    // The fake only recorded the placing, so the car still stands at (1, 2, 3) and the gap is 12.5
    // - 3 = 9.5 in z.
    update(index, Vector4(1, 2, 12.5f, 1), Vector4(1, 1, 1, 0)); // 9.5 away
    EXPECT_EQ(car->nStartPose, 1);
    ASSERT_EQ(car->nLinear, 1);
    EXPECT_NEAR(car->setLinear.x, 1.0f, 1e-4f);
    EXPECT_NEAR(car->setLinear.y, 1.0f, 1e-4f);
    // 9.5 / 0.05 + 1 = 191. There is no gap in x and y, which leaves the received velocity of 1.
    EXPECT_NEAR(car->setLinear.z, 9.5f / 0.05f + 1.0f, 1e-2f);
    // Same orientation: no turn. The wheels and rotation follow the received values.
    EXPECT_EQ(car->nAngular, 1);
    EXPECT_FLOAT_EQ(car->setAngular.x, 0);
    EXPECT_FLOAT_EQ(car->setAngular.y, 0);
    EXPECT_FLOAT_EQ(car->setAngular.z, 0);
    EXPECT_FLOAT_EQ(car->axleSpeed[3], 8);
    EXPECT_FLOAT_EQ(car->steerSet[1], -0.5f);
    // The placing went through setStartPose, so only the steered update counts here.
    EXPECT_EQ(car->nOrientation, 1);
}

TEST_F(Prediction, TurnTowardsTheReceivedRotationAboutItsAxis)
{
    setFrameTime(0.016f);
    cFakeCarPhysics* car = nullptr;
    uint8_t index = addCar(&car);
    // A quarter turn about y, rows as the body axes in world space.
    const float a = float(M_PI) / 2;
    const Vector4 turned[3] = {Vector4(std::cos(a), 0, -std::sin(a), 0), Vector4(0, 1, 0, 0),
                               Vector4(std::sin(a), 0, std::cos(a), 0)};
    update(index, Vector4(0, 0, 0, 1), Vector4(), turned);
    EXPECT_NEAR(car->setAngular.x, 0, 1e-4f);
    EXPECT_NEAR(car->setAngular.z, 0, 1e-4f);
    // A quarter turn in 0.05 s is about 31.4 radians per second. Taking the absolute value accepts
    // either sense of rotation.
    EXPECT_NEAR(std::fabs(car->setAngular.y), a / 0.05f, 1e-2f);
}

TEST_F(Prediction, RemovedCarsKeepTheOthersIndicesAndAreRefused)
{
    setFrameTime(0.016f);
    cFakeCarPhysics *first = nullptr, *second = nullptr;
    uint8_t a = addCar(&first);
    cObject* secondObject = makeObject(0, 0, 0, &second);
    uint8_t b = prediction->registerCar(secondObject);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    prediction->unregisterCar(objectsMade[0]);
    // The hole at index 0 has to stay while car 1 is behind it, otherwise b would no longer lead
    // to the second car.
    EXPECT_EQ(prediction->getNCar(), 2);
    update(b, Vector4(1, 0, 0, 1), Vector4());
    EXPECT_EQ(second->nLinear, 1);

    // Index 0 is below the count of 2 but empty, while 7 is past the count, so each meets a
    // different assert.
    update(a, Vector4(1, 0, 0, 1), Vector4());
    EXPECT_TRUE(log->contains("ASSERT objects[objectID] != NULL"));
    update(7, Vector4(1, 0, 0, 1), Vector4());
    EXPECT_TRUE(log->contains("ASSERT objectID < nObject"));

    prediction->unregisterCar(secondObject);
    EXPECT_EQ(prediction->getNCar(), 0); // trailing holes are cut off
}

} // namespace
