#include <gtest/gtest.h>

#include <cmath>

#include "game/brevoldtrack/car/brevoldtrackcarengine.h"
#include "support/logcapture.h"

namespace {

// A rear-driven car of five gears (reverse first) with a three-point torque curve.
void configure(cBrevoldTrackCarEngine& e)
{
    for (float ratio : {-3.0f, 3.0f, 2.0f, 1.5f, 1.2f}) e.addGearRatio(ratio);
    e.addTorquePoint(0.0f, 0.5f);
    e.addTorquePoint(4000.0f, 1.0f);
    e.addTorquePoint(8000.0f, 0.8f);
    e.wheelRpmMod = 2.0f;
    e.gearRatioModifier = 0.1f;
    e.nitroGearRatioModifier = 0.2f;
    e.nitroTorqueModifier = 0.5f;
    e.maxTorque = 300.0f;
    e.maxTorqueHigh = 360.0f;
    e.maxTorqueLow = 200.0f;
    e.minRpm = 1000.0f;
    e.maxRpm = 7000.0f;
    e.upShiftRpm = 6000.0f;
    e.downShiftRpm = 2000.0f;
    e.shiftTime = 0.4f;
    e.differentialRatio = 0.5f;
    e.drive = cBrevoldTrackCarEngine::DRIVE_REAR;
}

void pass(cBrevoldTrackCarEngine& e)
{
    e.updateGear();
    e.updateWheelRpm();
    e.updateRpm();
    e.updateClutch();
    e.calcEngineTorque();
    e.calcWheelTorques();
}

void setWheels(cBrevoldTrackCarEngine& e, float fl, float fr, float rl, float rr)
{
    e.wheelSpeed[0] = fl, e.wheelSpeed[1] = fr, e.wheelSpeed[2] = rl, e.wheelSpeed[3] = rr;
}

struct tRow {
    const char* what;
    uint8_t gear;
    float rpm;
    float wheels[4];
    float throttle; // also the throttle input
    float nitro;
    int32_t drive;
    float driveModifier;
    // measured after one pass
    uint8_t gearAfter;
    float gearRatio, rpmAfter, clutch, torque;
    float wheelTorque[4];
};

// Values measured from a reference model of the drive train, one pass from
// the given gear and engine speed.
const tRow ROWS[] = {
    {"3rd, full throttle above the kick-down point", 3, 4000, {0, 0, 80, 80}, 1, 0, 2, 1,
     3, 1.5f, 4583.662f, 1.0f, 218.4338f, {0, 0, 218.4338f, 218.4338f}},
    {"2nd, full throttle low down kicks down to 1st", 2, 3000, {0, 0, 20, 20}, 1, 0, 2, 1,
     1, 2.0f, 1527.887f, 1.0f, 207.2958f, {0, 0, 207.2958f, 207.2958f}},
    {"3rd, off throttle below idle brakes with the engine", 3, 4000, {15, 15, 15, 15}, 0, 0, 2, 1,
     3, 1.5f, 1000.0f, 0.8f, -56.25f, {0, 0, -56.25f, -56.25f}},
    {"2nd above the shift point goes up to 3rd", 2, 6100, {0, 0, 80, 80}, 0.5f, 0, 2, 1,
     3, 1.5f, 4583.662f, 1.0f, 109.2169f, {0, 0, 109.2169f, 109.2169f}},
    {"top gear over the limit brakes instead of shifting", 4, 6500, {0, 0, 160, 160}, 1, 0, 2, 1,
     4, 1.2f, 7000.0f, 1.0f, -288.0f, {0, 0, -288.0f, -288.0f}},
    {"rear wheels apart share through the limited slip", 3, 4000, {0, 0, 76, 84}, 1, 0, 2, 1,
     3, 1.5f, 4583.662f, 1.0f, 218.4338f, {0, 0, 211.4994f, 226.0981f}},
    {"nitro shortens the ratio and adds torque", 3, 4000, {0, 0, 80, 80}, 1, 1, 2, 1,
     3, 1.2f, 3666.930f, 1.0f, 258.7589f, {0, 0, 258.7589f, 258.7589f}},
    {"front drive splits by the wheel-speed ratio", 3, 4000, {140, 160, 0, 0}, 1, 0, 1, 1,
     3, 1.5f, 4297.183f, 1.0f, 221.6567f, {193.9496f, 253.3219f, 0, 0}},
    {"drive modifier 1.5 shortens the ratio and raises the torque", 3, 4000, {0, 0, 80, 80}, 1, 0, 2, 1.5f,
     3, 1.425f, 4354.479f, 1.0f, 230.9577f, {0, 0, 230.9577f, 230.9577f}},
    {"drive modifier 0.5 lengthens the ratio, weakens and locks", 3, 4000, {0, 0, 76, 84}, 1, 0, 2, 0.5f,
     3, 1.575f, 4812.845f, 1.0f, 188.8736f, {0, 0, 183.1631f, 195.1851f}},
};

void expectClose(float actual, float expected, const char* what)
{
    EXPECT_NEAR(actual, expected, std::fabs(expected) * 2e-4f + 1e-3f) << what;
}

} // namespace

TEST(BrevoldTrackCarEngine, ConstructorValues)
{
    cBrevoldTrackCarEngine e;
    EXPECT_EQ(e.gear, 1);
    EXPECT_EQ(e.nGears, 0);
    EXPECT_EQ(e.nTorquePoints, 0);
    EXPECT_EQ(e.drive, 0);
    EXPECT_FLOAT_EQ(e.rearSplitLeft, 1.0f);
    EXPECT_FLOAT_EQ(e.differentialLock, 0.3f);
    EXPECT_FLOAT_EQ(e.differentialLockLow, 1.0f);
    EXPECT_FLOAT_EQ(e.differentialLockHigh, 0.1f);
    EXPECT_FLOAT_EQ(e.driveModifier, 1.0f);
    EXPECT_FLOAT_EQ(e.maxTorqueHigh, 1.0f);
    EXPECT_FLOAT_EQ(e.maxRpm, 1.0f);
    EXPECT_FLOAT_EQ(e.upShiftRpm, 5000.0f);
    EXPECT_FLOAT_EQ(e.downShiftRpm, 2000.0f);
}

TEST(BrevoldTrackCarEngine, OnePassMatchesMeasuredValues)
{
    for (const tRow& row : ROWS) {
        SCOPED_TRACE(row.what);
        cBrevoldTrackCarEngine e;
        configure(e);
        e.setNoControl(false);
        e.gear = row.gear;
        e.rpm = row.rpm;
        setWheels(e, row.wheels[0], row.wheels[1], row.wheels[2], row.wheels[3]);
        e.throttle = e.throttleInput = row.throttle;
        e.nitro = row.nitro;
        e.drive = row.drive;
        e.driveModifier = row.driveModifier;
        pass(e);
        EXPECT_EQ(e.gear, row.gearAfter);
        expectClose(e.gearRatio, row.gearRatio, "gearRatio");
        expectClose(e.rpm, row.rpmAfter, "rpm");
        expectClose(e.clutch, row.clutch, "clutch");
        expectClose(e.torque, row.torque, "torque");
        for (int w = 0; w < 4; ++w) expectClose(e.wheelTorque[w], row.wheelTorque[w], "wheelTorque");
    }
}

TEST(BrevoldTrackCarEngine, GearChangeOpensAndClosesTheClutch)
{
    cBrevoldTrackCarEngine e;
    configure(e);
    e.gear = 2;
    e.rpm = 6100.0f;
    e.throttle = 1.0f;
    e.updateGear(); // starts the change to 3rd
    ASSERT_EQ(e.gear, 3);
    ASSERT_FLOAT_EQ(e.shiftRemaining, 0.4f);
    const float ratioAtStart = e.gearRatio;

    // shiftTime 0.4 and 0.05 per pass: eight passes of clutch values.
    const float expected[] = {1.5f, 1.0f, 0.5f, 0.0f, 0.0f, 0.0f, 1.0f / 3.0f, 2.0f / 3.0f};
    for (float clutch : expected) {
        e.throttle = 1.0f;
        e.rpm = 7000.0f; // no further shift is made during a change
        e.updateGear();
        EXPECT_NEAR(e.clutch, clutch, 1e-4f);
        EXPECT_EQ(e.throttle, 0.0f);
        EXPECT_EQ(e.gear, 3);
        EXPECT_EQ(e.gearRatio, ratioAtStart);
    }
    EXPECT_EQ(e.shiftRemaining, 0.0f);
    e.updateGear(); // the change is over: 3rd is not the top gear, so 7000 shifts on
    EXPECT_EQ(e.gear, 4);
}

TEST(BrevoldTrackCarEngine, TopGearDoesNotShiftUp)
{
    cBrevoldTrackCarEngine e;
    configure(e);
    e.gear = 4;
    e.rpm = 6900.0f;
    e.updateGear();
    EXPECT_EQ(e.gear, 4);
    EXPECT_EQ(e.shiftRemaining, 0.0f);
}

TEST(BrevoldTrackCarEngine, BrakeAtStandstillSelectsReverseThenWaits101Passes)
{
    cBrevoldTrackCarEngine e;
    configure(e);
    e.brake = 1.0f;
    e.updateGear();
    e.updateWheelRpm(); // the timer starts at 0 and has run out after one pass
    ASSERT_EQ(e.gear, 0);
    EXPECT_FLOAT_EQ(e.reverseSwitchTimer, 1.0f);

    e.brake = 0.0f;
    int passes = 0;
    while (e.gear == 0 && passes < 500) {
        e.updateGear();
        e.updateWheelRpm();
        ++passes;
    }
    EXPECT_EQ(e.gear, 1);
    EXPECT_EQ(passes, 101);
}

TEST(BrevoldTrackCarEngine, NoControlRevsFreelyInFirst)
{
    cBrevoldTrackCarEngine e;
    configure(e);
    e.gear = 3;
    e.rpm = 1000.0f;
    e.setNoControl(true);
    e.throttle = 1.0f;
    e.updateGear();
    EXPECT_EQ(e.gear, 1);
    e.updateWheelRpm();
    e.updateRpm();
    // rises by (max - min) * (1.1 - rpm / max) * 0.02
    EXPECT_NEAR(e.rpm, 1000.0f + 6000.0f * (1.1f - 1000.0f / 7000.0f) * 0.02f, 1e-2f);
    EXPECT_EQ(e.smoothedRpm, e.rpm);
    const float revved = e.rpm;
    e.throttle = 0.0f;
    e.updateRpm();
    EXPECT_NEAR(e.rpm, revved - 6000.0f * (1.1f - revved / 7000.0f) * 0.013f, 1e-2f);

    // An analog pedal holds the engine near its share of the range.
    e.analogThrottle = 1;
    e.throttle = 0.5f;
    for (int i = 0; i < 400; ++i) e.updateRpm();
    EXPECT_NEAR(e.rpm, 1000.0f + 6000.0f * 0.5f, 150.0f);
}

TEST(BrevoldTrackCarEngine, GoodStartLaunchesAndBoostsTheTorque)
{
    cBrevoldTrackCarEngine e;
    configure(e);
    e.startRpm = 5000.0f;
    e.startRpmLimit = 500.0f;
    e.startRpmTorqueMultiplier = 2.0f;
    e.setNoControl(true);
    e.rpm = 5200.0f;
    e.setNoControl(false);
    ASSERT_EQ(e.launch, 1);
    EXPECT_FLOAT_EQ(e.launchRpm, 5200.0f);

    // Wheels still slow: the launch speed is kept and the torque is tripled
    // (1 + multiplier) at a standing start.
    e.throttle = e.throttleInput = 1.0f;
    setWheels(e, 0, 0, 0, 0);
    pass(e);
    EXPECT_FLOAT_EQ(e.launchRpm, 5200.0f);
    EXPECT_EQ(e.rpm, 1000.0f);
    // curve at 1000 rpm: 0.625; 1st gear 3.0, clutch 0.8 (engine faster than the wheels), half per wheel
    EXPECT_NEAR(e.torque, 3.0f * 0.8f * 0.625f * 300.0f * 0.5f * 3.0f, 0.05f);

    // Once the wheels catch up the hold ends.
    setWheels(e, 0, 0, 80, 80);
    pass(e);
    EXPECT_EQ(e.launchRpm, 0.0f);

    // A start far from the ideal speed is no launch.
    cBrevoldTrackCarEngine late;
    configure(late);
    late.startRpm = 5000.0f;
    late.startRpmLimit = 500.0f;
    late.setNoControl(true);
    late.rpm = 3000.0f;
    late.setNoControl(false);
    EXPECT_EQ(late.launch, 0);
}

TEST(BrevoldTrackCarEngine, StandingEngineAndWheelsKeepTheClutchANumber)
{
    cBrevoldTrackCarEngine e; // nothing configured yet: no gears, no curve, no speed range
    e.throttle = e.throttleInput = 1.0f;
    e.drive = cBrevoldTrackCarEngine::DRIVE_REAR;
    pass(e);
    EXPECT_FALSE(std::isnan(e.clutch));
    EXPECT_FALSE(std::isnan(e.torque));
    EXPECT_EQ(e.gearRatio, 0.0f); // gear 1 of an empty table drives nothing
    for (float t : e.wheelTorque) EXPECT_EQ(t, 0.0f);
}

TEST(BrevoldTrackCarEngine, AllWheelDriveHasNoSplitAndSaysSo)
{
    LogScope log;
    cBrevoldTrackCarEngine e;
    configure(e);
    e.drive = cBrevoldTrackCarEngine::DRIVE_ALL;
    e.gear = 3;
    e.rpm = 4000.0f;
    setWheels(e, 80, 80, 80, 80);
    e.throttle = e.throttleInput = 1.0f;
    pass(e);
    EXPECT_NE(e.torque, 0.0f);
    pass(e);
    for (float t : e.wheelTorque) EXPECT_EQ(t, 0.0f);
    EXPECT_EQ(log->count("ASSERT FAILED"), 2u) << log->all();
    EXPECT_TRUE(log->contains("brevoldtrackcarengine.cpp")) << log->all();
}

TEST(BrevoldTrackCarEngine, OutsideTheCurveTheTorqueKeepsItsLastValue)
{
    cBrevoldTrackCarEngine e;
    e.addTorquePoint(1000.0f, 0.5f);
    e.addTorquePoint(3000.0f, 1.0f);
    e.gearRatio = 1.0f;
    e.clutch = 1.0f;
    e.throttle = e.throttleInput = 1.0f;
    e.maxTorque = 1.0f;
    e.rpm = 2000.0f;
    e.calcEngineTorque();
    EXPECT_FLOAT_EQ(e.torque, 0.75f * 0.25f); // all-wheel share
    e.rpm = 5000.0f;                            // past the last point
    e.calcEngineTorque();
    EXPECT_FLOAT_EQ(e.torque, 0.75f * 0.25f * 0.25f);
}

TEST(BrevoldTrackCarEngine, ArraysGrowByOneAndEmpty)
{
    LogScope log;
    cBrevoldTrackCarEngine e;
    for (int i = 0; i < 255; ++i) ASSERT_TRUE(e.addGearRatio(float(i)));
    EXPECT_FALSE(e.addGearRatio(1.0f)); // the 8-bit count is full
    EXPECT_TRUE(log->contains("nGears < 255"));
    EXPECT_EQ(e.nGears, 255);
    EXPECT_EQ(e.gearRatios[254], 254.0f);
    e.emptyGearRatios();
    EXPECT_EQ(e.nGears, 0);
    EXPECT_EQ(e.gearRatios, nullptr);
    e.addTorquePoint(1.0f, 2.0f);
    e.addTorquePoint(3.0f, 4.0f);
    EXPECT_EQ(e.nTorquePoints, 2);
    EXPECT_EQ(e.torquePointY[1], 4.0f);
    e.emptyTorqueCurve();
    EXPECT_EQ(e.nTorquePoints, 0);
    EXPECT_EQ(e.torquePointX, nullptr);
}

TEST(BrevoldTrackCarEngine, UnknownDriveTypeTurnsNothingAndLogsNothing)
{
    LogScope log;
    cBrevoldTrackCarEngine e;
    configure(e);
    e.drive = 7;
    e.gear = 3;
    e.rpm = 4000.0f;
    setWheels(e, 80, 80, 80, 80);
    e.wheelTorque[2] = 5.0f;
    e.throttle = e.throttleInput = 1.0f;
    pass(e);
    EXPECT_EQ(e.wheelRpm, 0.0f); // no driven wheels to take a speed from
    EXPECT_EQ(e.wheelTorque[2], 5.0f);
    EXPECT_TRUE(log->lines().empty()) << log->all();
}

// A drive factor whose torque lies below zero (a rubber band's low end under
// zero) holds a car back: it brakes wheels rolling forward, on the throttle
// and off it, and drives neither a standing car nor one rolling back.
TEST(BrevoldTrackCarEngine, TorqueBelowZeroHoldsTheCarBackAndNeverDrivesIt)
{
    struct tCase {
        const char* what;
        float throttle, wheel;
        int sign; // of the torque
    };
    const tCase cases[] = {
        {"on the throttle, rolling forward: brakes", 1.0f, 20.0f, -1},
        {"on the throttle, standing: nothing", 1.0f, 0.0f, 0},
        {"on the throttle, rolling back: nothing", 1.0f, -5.0f, 0},
        {"off the throttle, rolling forward: brakes", 0.0f, 20.0f, -1},
    };
    for (const tCase& c : cases) {
        cBrevoldTrackCarEngine e;
        e.addTorquePoint(0.0f, 1.0f);
        e.addTorquePoint(8000.0f, 1.0f);
        e.maxTorque = 200.0f;
        e.maxTorqueLow = -1000.0f;
        e.driveModifier = 0.4f; // -520 Nm
        e.drive = cBrevoldTrackCarEngine::DRIVE_REAR;
        e.gearRatio = 2.0f;
        e.clutch = 1.0f;
        e.rpm = 3000.0f;
        e.throttle = e.throttleInput = c.throttle;
        setWheels(e, c.wheel, c.wheel, c.wheel, c.wheel);
        e.calcEngineTorque();
        EXPECT_EQ((e.torque > 0.0f) - (e.torque < 0.0f), c.sign) << c.what << ": " << e.torque;
    }
}
