#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/object/object.h"
#include "game/brevoldtrack/brevoldtrack.h"
#include "game/brevoldtrack/car/brevoldtrackcarcontrolscript.h"
#include "game/brevoldtrack/car/brevoldtrackcarcontrolscriptinputcomponent.h"
#include "game/brevoldtrack/car/brevoldtrackcarengine.h"
#include "game/brevoldtrack/race/brevoldtrackscoringscript.h"
#include "game/brevoldtrack/records/brevoldtrackscoringdata.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/script/iscriptenvironment.h"
#include "physics/physx/ncarphysicscomponent.h"
#include "physics/physx/ngeometryphysicscomponent.h"
#include "script/nativestructcontainer.h"
#include "script/scriptenvironment.h"
#include "support/logcapture.h"

namespace {

using tCar = cBrevoldTrackCarControlScriptNativeStruct::tStruct;

class BrevoldTrackCarControlScript : public testing::Test {
protected:
    BrevoldTrackCarControlScript()
    {
        createKernelContext();
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, &structs);
        setKernelFactory(ClassID::SCRIPT_ENVIRONMENT, createScriptEnvironment);
        registerBrevoldTrackScriptData();
        environment = script.createEnvironment();
        car = cBrevoldTrackCarControlScriptNativeStruct::of(environment);
        script.init(environment);
    }
    ~BrevoldTrackCarControlScript() override
    {
        script.exit(environment);
        script.destroyEnvironment(environment);
        unregisterBrevoldTrackScriptData();
        destroyKernelContext();
    }
    void steps(int n)
    {
        for (int i = 0; i < n; ++i) script.step(environment);
    }
    // A plain rear-driven car: two forward gears, a flat torque curve.
    void configureEngine()
    {
        car->drive = 2.0f;
        car->nGears = 3.0f;
        car->gear0 = -3.0f, car->gear1 = 3.0f, car->gear2 = 2.0f;
        car->nTorquePoints = 2.0f;
        car->torquePoint0X = 0.0f, car->torquePoint0Y = 1.0f;
        car->torquePoint1X = 8000.0f, car->torquePoint1Y = 1.0f;
        car->maxTorque = 300.0f, car->maxRpm = 7000.0f, car->minRpm = 800.0f;
        car->upShiftRpm = 6000.0f, car->downShiftRpm = 2000.0f;
        car->wheelRpmMod = 1.0f, car->differentialRatio = 3.0f, car->wheelRadius = 0.3f;
        car->resetEngine = 1;
    }

    LogScope log;
    cNativeStructContainer structs;
    cBrevoldTrackCarControlScript script;
    IScriptEnvironment* environment = nullptr;
    tCar* car = nullptr;
};

} // namespace

TEST_F(BrevoldTrackCarControlScript, NewRecordDefaultsAndKeysWriteIntoIt)
{
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->newDriveModifier, cBrevoldTrackCarControlScript::NOT_SET);
    EXPECT_EQ(car->maxNumAiModifiers, 5);
    EXPECT_EQ(car->resetCar, 1);
    EXPECT_EQ(car->environmentLoaded, 1);
    EXPECT_EQ(car->haveControl, 1);
    EXPECT_FLOAT_EQ(car->drivemodifier, 1.0f);
    EXPECT_FLOAT_EQ(car->nitroLevelMin, 0.2f);
    EXPECT_EQ(car->keyPressedDrafingDistance, cBrevoldTrackCarControlScript::NOT_SET);
    cBrevoldTrackCarControlScriptInputComponent* keymap = script.getKeymap();
    const struct {
        uint16_t code;
        float* field;
    } keys[] = {{200, &car->keyAccelerate}, {208, &car->keyBreak}, {203, &car->keyLeft}, {205, &car->keyRight},
                {30, &car->keyHandbrake},   {31, &car->keyNitroControl}, {19, &car->keyReset}};
    for (const auto& k : keys) {
        bool found = false;
        for (uint16_t i = 0; i < keymap->getNKeymap(); ++i)
            if (keymap->getKeymapCode(i) == k.code && keymap->getKeymapTarget(i) == k.field) found = true;
        EXPECT_TRUE(found) << k.code;
    }
    // Without the debug binds nothing toggles the AI by key.
    for (uint16_t i = 0; i < keymap->getNKeymap(); ++i)
        if (keymap->getKeymapTarget(i) == &car->keyAiControl) ADD_FAILURE() << "AI key bound";
}

TEST_F(BrevoldTrackCarControlScript, SteeringFollowsTheKeysWithinTheSpeedLimit)
{
    const struct {
        const char* what;
        float velocity;
        float left, right;
        int passes;
        float expected;
    } cases[] = {
        {"standstill: twice the angle", 0.0f, 1.0f, 0.0f, 100, -0.8f},
        {"at 10 still twice", 10.0f, 1.0f, 0.0f, 100, -0.8f},
        {"at 16", 16.0f, 0.0f, 1.0f, 100, 0.5f},
        {"from 20 on the plain angle", 25.0f, 0.0f, 1.0f, 100, 0.4f},
        {"both keys turn left", 0.0f, 1.0f, 1.0f, 3, -0.15f},
    };
    for (const auto& c : cases) {
        script.setSmoothedSteer(0.0f);
        car->maxSteerAngle = 0.4f;
        car->steerSense = 5.0f;
        car->speedSteerCoeff = 1000.0f; // no shrinking with speed here
        car->velocity = c.velocity;
        car->keyLeft = c.left, car->keyRight = c.right;
        steps(c.passes);
        EXPECT_NEAR(script.getSmoothedSteer(), c.expected, 1e-5f) << c.what;
    }
    // Released from 0.5 with sense 5 it returns by 0.1 a pass and stops at 0.
    script.setSmoothedSteer(0.5f);
    car->keyLeft = car->keyRight = 0.0f;
    steps(4);
    EXPECT_NEAR(script.getSmoothedSteer(), 0.1f, 1e-5f);
    steps(1);
    EXPECT_FLOAT_EQ(script.getSmoothedSteer(), 0.0f);
    steps(3);
    EXPECT_FLOAT_EQ(script.getSmoothedSteer(), 0.0f);
}

TEST_F(BrevoldTrackCarControlScript, PedalsHandbrakeBrakesAndDownForce)
{
    configureEngine();
    car->brakeForce = 1000.0f, car->handbrakeForce = 2000.0f, car->wheelDistribution = 0.6f;
    car->keyAccelerate = 1.0f;
    steps(10);
    EXPECT_NEAR(script.getSmoothedGas(), 0.2f, 1e-5f); // 0.02 a pass
    // The handbrake takes the gas away at once and is fully on at once.
    car->keyHandbrake = 1.0f;
    steps(1);
    EXPECT_FLOAT_EQ(script.getSmoothedGas(), 0.0f);
    EXPECT_FLOAT_EQ(script.getSmoothedHandbrake(), 1.0f);
    car->keyHandbrake = 0.0f;
    car->keyAccelerate = 0.0f;
    // Rolling forward, so the brake key brakes (at a standstill it selects reverse).
    car->wheelRearLeftRotationSpeed = car->wheelRearRightRotationSpeed = 50.0f;
    car->wheelFrontLeftRotationSpeed = car->wheelFrontRightRotationSpeed = 50.0f;
    car->keyBreak = 1.0f;
    steps(60);
    EXPECT_FLOAT_EQ(script.getSmoothedBrake(), 1.0f);
    EXPECT_FLOAT_EQ(car->wheelFrontLeftBrakeForce, 600.0f);
    EXPECT_FLOAT_EQ(car->wheelRearLeftBrakeForce, 400.0f);
    // Without control every wheel holds with the full brake force.
    car->haveControl = 0;
    steps(1);
    EXPECT_FLOAT_EQ(car->wheelRearRightBrakeForce, 1000.0f);
    EXPECT_FLOAT_EQ(car->wheelFrontLeftTorque, 0.0f);
    // No wheel on the ground: the divisor is 0.07 and the push ten times as much.
    car->velocity = 10.0f, car->aeroCoeff = 0.5f;
    steps(1);
    EXPECT_NEAR(car->additionalForceAddToChasis[1], -10.0f * 0.5f / 0.07f * 10.0f, 1e-2f);
    // A finished car never gets more than half the gas.
    car->finished = 1, car->gasPedal = 0.9f;
    steps(1);
    EXPECT_FLOAT_EQ(car->gasPedal, 0.5f);
}

TEST_F(BrevoldTrackCarControlScript, NitroIntoTheEngine)
{
    configureEngine();
    const struct {
        float level;
        float expected;
    } cases[] = {{0.0f, 0.2f}, {0.5f, 0.5f}, {1.5f, 1.0f}, {NAN, 0.2f}};
    for (const auto& c : cases) {
        car->nitroLevel = c.level;
        steps(1);
        EXPECT_FLOAT_EQ(script.getEngine()->nitro, c.expected) << c.level;
    }
}

TEST_F(BrevoldTrackCarControlScript, EngineConfigurationIsReadWithinTheRecord)
{
    const struct {
        const char* what;
        float nTorquePoints, nGears;
        int32_t nModifiers;
        uint8_t points, gears;
        const char* logged;
    } cases[] = {
        {"as the record holds", 4.0f, 6.0f, 2, 4, 6, nullptr},
        {"too many torque points", 40.0f, 6.0f, 0, 21, 6, "torque points, the car record holds 21"},
        {"too many gears", 4.0f, 12.0f, 0, 4, 7, "gears, the car record holds 7"},
        {"no gears at all", 4.0f, 0.0f, 0, 4, 0, "has no gears"},
        {"too many AI modifiers", 4.0f, 6.0f, 9, 4, 6, "AI drive modifiers, the car record holds 6"},
    };
    for (const auto& c : cases) {
        log->clear();
        configureEngine();
        car->nTorquePoints = c.nTorquePoints, car->nGears = c.nGears, car->nAiDriveModifier = c.nModifiers;
        script.resetConfiguration(environment, car);
        EXPECT_EQ(script.getEngine()->nTorquePoints, c.points) << c.what;
        EXPECT_EQ(script.getEngine()->nGears, c.gears) << c.what;
        EXPECT_EQ(car->resetEngine, 0) << c.what;
        if (c.logged) {
            EXPECT_TRUE(log->contains(c.logged)) << c.what << "\n" << log->all();
        }
        // The car still steps without reading past the record or dividing by the missing gears.
        steps(2);
    }
    // A drive value that is no drive type keeps the engine's.
    script.getEngine()->drive = cBrevoldTrackCarEngine::DRIVE_REAR;
    car->drive = 1.5f;
    script.resetConfiguration(environment, car);
    EXPECT_EQ(script.getEngine()->drive, cBrevoldTrackCarEngine::DRIVE_REAR);
}

TEST_F(BrevoldTrackCarControlScript, ConfigurationPerksByText)
{
    char buldozer[] = "Buldozer", leech[] = "Leech", unknown[] = "+200%Everything";
    const struct {
        int32_t id;
        char* text;
        bool buldozer, leech;
    } cases[] = {{1, buldozer, true, false}, {2, leech, false, true}, {3, unknown, false, false},
                 {5, buldozer, false, false}, // the fifth is never selected
                 {0, buldozer, false, false}};
    for (const auto& c : cases) {
        tCar record{};
        record.configurationID = c.id;
        record.configuration1 = record.configuration2 = record.configuration3 = record.configuration4 = c.text;
        record.configuration5 = c.text;
        cBrevoldTrackCarControlScript::applyConfiguration(&record);
        EXPECT_EQ(record.buldozer, c.buldozer) << c.id << c.text;
        EXPECT_EQ(record.leech, c.leech) << c.id << c.text;
    }
}

// The bonus perks land in the car's scoring record; texts match exactly, the
// car files' misspellings included.
TEST_F(BrevoldTrackCarControlScript, ConfigurationBonusPerksGoToTheScoringRecord)
{
    using tScoring = tBrevoldTrackScoringRecord;
    char drift30[] = "+30%DrfitScore", drift30Plain[] = "+30%DriftScore",
         objects150[] = "+150%ObjectScore-50%DriftScore", nitro25[] = "NitroScore25%Slower", glass[] = "Glasscar",
         fire[] = "Firestarter", knockout[] = "Knockout+100%LapScore";
    const struct {
        char* text;
        float tScoring::*field;
        float value;
        float driftBonus;
    } cases[] = {
        {drift30, &tScoring::driftBonus, 0.3f, 0.3f},
        {drift30Plain, &tScoring::driftBonus, 0.0f, 0.0f}, // not a perk of the table
        {objects150, &tScoring::itemBonus, 1.25f, -0.5f},
        {nitro25, &tScoring::nitroUseBonus, 0.75f, 0.0f},
        {glass, &tScoring::speedBonus, 2.0f, 0.0f},
        {fire, &tScoring::score, 1500.0f, 0.0f},
        {knockout, &tScoring::knockoutLapScoreModifier, 1.0f, 0.0f},
    };
    cBrevoldTrackScoringScript scoringScript;
    for (const auto& c : cases) {
        IScriptEnvironment* scoringEnvironment = scoringScript.createEnvironment();
        tScoring* scoring = cBrevoldTrackScoringScript::getRecord(scoringEnvironment);
        ASSERT_NE(scoring, nullptr);
        const float before = scoring->*c.field;
        tCar record{};
        record.scoringEnvironment = scoringEnvironment;
        record.configurationID = 2;
        record.configuration2 = c.text;
        cBrevoldTrackCarControlScript::applyConfiguration(&record);
        EXPECT_FLOAT_EQ(scoring->*c.field, c.value == 0.0f ? before : c.value) << c.text;
        EXPECT_FLOAT_EQ(scoring->driftBonus, c.driftBonus) << c.text;
        EXPECT_EQ(record.glasscar, c.field == &tScoring::speedBonus) << c.text;
        scoringScript.destroyEnvironment(scoringEnvironment);
    }
}

// What the car control script hands its scoring script each pass: speed
// against the top speed, drift past the wheels' threshold, the finish; and a
// leech takes what it drafts from the drafted car.
TEST_F(BrevoldTrackCarControlScript, ScoringInputsAndTheLeech)
{
    cBrevoldTrackScoringScript scoringScript;
    IScriptEnvironment* own = scoringScript.createEnvironment();
    IScriptEnvironment* drafted = scoringScript.createEnvironment();
    tBrevoldTrackScoringRecord* scoring = cBrevoldTrackScoringScript::getRecord(own);
    tBrevoldTrackScoringRecord* victim = cBrevoldTrackScoringScript::getRecord(drafted);
    ASSERT_TRUE(scoring && victim);
    tCar other{};
    other.scoringEnvironment = drafted;
    victim->score = 1000.0f;
    car->scoringEnvironment = own;
    car->maxSpeed = 180.0f;
    car->velocity = 25.0f; // 90 km/h
    car->lateralAsymptoteSlipFront = car->lateralAsymptoteSlipRear = 2.0f;
    car->frontWheelIsDrift = car->rearWheelIsDrift = 0.0f;
    car->lateralSlipAngleRearLeft = car->lateralSlipAngleRearRight = -2.0f; // half way to the full slide
    car->finished = 1;
    car->leech = true;
    car->draftingCar = &other;
    scoring->tmpDraftScore = 40.0f;
    steps(1);
    EXPECT_NEAR(scoring->scoringSpeed, 0.5f, 1e-5f);
    EXPECT_NEAR(scoring->scoringDrift, 0.25f, 1e-5f);
    EXPECT_EQ(scoring->finished, 1);
    EXPECT_FLOAT_EQ(victim->score, 960.0f);
    EXPECT_EQ(victim->movingScore, -40);
    // The same drafting amount is taken once.
    steps(1);
    EXPECT_FLOAT_EQ(victim->score, 960.0f);
    // A car faster than its top speed scores as at top speed; a car without a top speed not at all.
    car->velocity = 100.0f;
    steps(1);
    EXPECT_FLOAT_EQ(scoring->scoringSpeed, 1.0f);
    car->maxSpeed = 0.0f;
    steps(1);
    EXPECT_FLOAT_EQ(scoring->scoringSpeed, 0.0f);
    car->scoringEnvironment = nullptr;
    car->draftingCar = nullptr;
    scoringScript.destroyEnvironment(own);
    scoringScript.destroyEnvironment(drafted);
}

// What the car's contacts do to scores: a bulldozer takes 500 from a car it
// shoves (once while it remembers the car), a glass car loses its score on a
// wall, and a loose object the car touched joins the car's collision group.
TEST_F(BrevoldTrackCarControlScript, ContactScoresOfBulldozerAndGlassCar)
{
    cBrevoldTrackScoringScript scoringScript;
    IScriptEnvironment* own = scoringScript.createEnvironment();
    IScriptEnvironment* theirs = scoringScript.createEnvironment();
    tBrevoldTrackScoringRecord* scoring = cBrevoldTrackScoringScript::getRecord(own);
    tBrevoldTrackScoringRecord* victim = cBrevoldTrackScoringScript::getRecord(theirs);
    ASSERT_TRUE(scoring && victim);
    cNCarPhysicsComponent* otherPhysics = new cNCarPhysicsComponent();
    cObject otherChassis, prop, wall;
    otherChassis.setComponent(OBJECT_PHYSICS_COMPONENT, otherPhysics);
    auto* propPhysics = new cNGeometryPysicsComponent();
    propPhysics->setDynamic(true);
    prop.setComponent(OBJECT_PHYSICS_COMPONENT, propPhysics);
    wall.setComponent(OBJECT_PHYSICS_COMPONENT, new cNGeometryPysicsComponent());
    tCar other{};
    other.car = otherPhysics;
    other.scoringEnvironment = theirs;
    cBrevoldTrackLoopScriptStruct race{};
    race.carControlScriptNativeStructs[1] = &other;
    car->loopScriptData = &race;
    car->scoringEnvironment = own;
    car->collisionGroupMask = 1u << 1;
    car->buldozer = true;
    scoring->score = 100.0f;
    victim->score = 800.0f;
    // The physics car owns the list and grows it with realloc.
    auto** contacts = static_cast<IObject**>(std::malloc(2 * sizeof(IObject*)));
    contacts[0] = &otherChassis;
    contacts[1] = &prop;
    car->contactObjects = contacts;
    car->nContactObjets = car->nAllocatedContactObjects = 2;
    steps(1);
    EXPECT_FLOAT_EQ(scoring->score, 600.0f);
    EXPECT_FLOAT_EQ(victim->score, 300.0f);
    uint32_t bits[4];
    propPhysics->getGroupsMask(bits[0], bits[1], bits[2], bits[3]);
    EXPECT_EQ(bits[0], 1u << 1);
    EXPECT_EQ(bits[1], 0u);
    steps(50); // still remembered: no second payment
    EXPECT_FLOAT_EQ(victim->score, 300.0f);
    car->nContactObjets = 0;
    steps(60); // a second later the car is forgotten
    car->nContactObjets = 1;
    steps(1);
    EXPECT_FLOAT_EQ(victim->score, -200.0f);

    car->buldozer = false;
    car->glasscar = true;
    contacts[0] = &wall;
    scoring->score = 1234.0f;
    scoring->movingScore = 0;
    steps(1);
    EXPECT_FLOAT_EQ(scoring->score, 0.0f);
    EXPECT_EQ(scoring->movingScore, -1234);
    car->scoringEnvironment = nullptr;
    car->loopScriptData = nullptr;
    scoringScript.destroyEnvironment(own);
    scoringScript.destroyEnvironment(theirs);
}

TEST(BrevoldTrackAiTarget, LobbyTargetsWithoutDividingByZero)
{
    LogScope log;
    // Two human players and three AI cars: targets 0, 4 and 0.
    EXPECT_EQ(cBrevoldTrack::aiTargetCarID(0, 5, 3), 0u);
    EXPECT_EQ(cBrevoldTrack::aiTargetCarID(1, 5, 3), 4u);
    EXPECT_EQ(cBrevoldTrack::aiTargetCarID(2, 5, 3), 0u);
    // As many lobby places as AI cars: nobody human to target.
    EXPECT_EQ(cBrevoldTrack::aiTargetCarID(1, 3, 3), 0u);
    EXPECT_EQ(cBrevoldTrack::aiTargetCarID(1, 2, 3), 0u);
    EXPECT_TRUE(log->contains("3 lobby players with 3 AI cars"));
}

TEST(BrevoldTrackAiTarget, FreePlayExtraDistanceGrowsWithTheCarAndTheDifficulty)
{
    const struct {
        const char* car;
        int32_t difficulty;
        float distance;
    } cases[] = {
        {"car_DETROIT_Raptor", 0, 1.0f},
        {"car_DETROIT_Raptor", 2, 45.0f},
        {"car_MODENA_Lampo", 1, 300.0f},
        {"car_01", 1, 320.0f},
        {nullptr, 0, 16.0f},
        {"car_DETROIT_Raptor", 3, 7.0f},
        {"car_DETROIT_Raptor", -1, 7.0f},
    };
    // A car outside the table counts as the sixteenth; an unknown difficulty leaves the value.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(cBrevoldTrack::freePlayExtraDistance(c.car, c.difficulty, 7.0f), c.distance)
            << (c.car ? c.car : "null") << " " << c.difficulty;
}

TEST(BrevoldTrackNitroFlames, AtMostFourAreUsed)
{
    LogScope log;
    const struct {
        int32_t asked, used;
    } cases[] = {{0, 0}, {2, 2}, {4, 4}, {5, 4}, {100, 4}, {-3, 0}};
    for (const auto& c : cases) EXPECT_EQ(cBrevoldTrack::nitroFlameCount(c.asked, "car_01"), c.used) << c.asked;
    EXPECT_TRUE(log->contains("Car <car_01> asks for 5 nitro flames; 4 are used"));
}
