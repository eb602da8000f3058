/*
 * Steps the car effect script by hand and checks what it writes: damage weights, light
 * intensities, reset and blink state, HUD text, smoke, skid and spark flags, and joystick forces.
 * The fixture builds the script's own record e and a separate car record, links them and runs
 * init. A test then sets inputs in either record, advances time by timer.step with each step, and
 * reads the results from the records, the script or a fake device. Contacts and keys stay set
 * until a test changes them, so they act again on later steps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/brevoldtrack/car/effects/brevoldtrackcareffectcontrolscript.h"
#include "game/brevoldtrack/records/brevoldtrackhuddata.h"
#include "game/brevoldtrack/effectfixture.h"
#include "implementation/kernel/iinput.h"
#include "render/fakerender.h"

using namespace effecttest;

namespace {

using tScript = cBrevoldTrackCarEffectControlScript;

// A force-feedback device that records the forces it is given.
class cFeedbackJoystick : public IJoystick {
public:
    struct tForce {
        uint8_t axis, kind;
        float magnitude, duration;
    };
    std::vector<tForce> forces;
    // -1 shows that escape was not called; the script passes the engine rpm through it.
    float rpm = -1.0f;
    const char* name = "Pad";
    uint8_t getNumButtons() override { return 0; }
    uint8_t getNumPovs() override { return 0; }
    const char* getName() override { return name; }
    void addForce(uint8_t axis, float magnitude, uint8_t kind, float duration) override
    {
        // The record's order is axis, kind, magnitude, duration, which differs from the order of
        // the arguments.
        forces.push_back({axis, kind, magnitude, duration});
    }
    void escape(float value) override { rpm = value; }
    void setName(const char*) override {}
    void setNumButtons(uint8_t) override {}
    void setHasPov(bool) override {}
    void addAxis(uint8_t, const char*, bool) override {}
    void addEffect(const uint8_t[16]) override {}
    void setDevice(void*) override {}
    void* getDevice() override { return nullptr; }
    void setAxisPosition(uint8_t, int64_t) override {}
    void setButtonState(uint8_t, bool) override {}
    void setPov(uint32_t) override {}
    uint8_t getButtonState(uint8_t) override { return 0; }
    uint8_t getPovState(uint8_t) override { return 0; }
    void update() override {}
    uint8_t getBackState() override { return 0; }
    uint8_t getStartState() override { return 0; }
};

class BrevoldTrackCarEffect : public EffectFixture {
protected:
    BrevoldTrackCarEffect()
    {
        setKernelService(ClassID::RENDER, &render);
        environment = script().createEnvironment();
        e = cBrevoldTrackCarEffectControlScriptNativeStruct::of(environment);
        carEnvironment = recordEnvironment(cBrevoldTrackCarControlScriptNativeStruct::STRUCT_NAME);
        car = cBrevoldTrackCarControlScriptNativeStruct::of(carEnvironment);
        car->visible = 1;
        car->haveControl = 1;
        e->carControlScriptEnvironment = carEnvironment;
        script().init(environment);
        timer.step = 0.01f;
        // Upright and standing still.
        e->chasisMatrix[0] = e->chasisMatrix[5] = e->chasisMatrix[10] = e->chasisMatrix[15] = 1.0f;
    }
    ~BrevoldTrackCarEffect() override
    {
        // exit comes before the environment it works on is destroyed, and both calls run while
        // resource, which hands out the script, still exists, since members go after the
        // destructor body.
        script().exit(environment);
        script().destroyEnvironment(environment);
    }
    tScript& script() { return *resource.getEffectScript(); }
    void steps(int n)
    {
        for (int i = 0; i < n; ++i) script().step(environment);
    }
    // One contact in the car's frame with a force of length `force`.
    void contact(float x, float y, float z, float force)
    {
        // The contact stays in the record after the step, so a test that wants no more damage must
        // set nContactPosition back to 0.
        e->nContactPosition = 1;
        e->localContact0Position[0] = x, e->localContact0Position[1] = y, e->localContact0Position[2] = z;
        e->contact0Force[0] = force, e->contact0Force[1] = 0.0f, e->contact0Force[2] = 0.0f;
    }
    const float* bodyArray() const { return static_cast<const float*>(e->bodyDamageDataVertexWeightArray.data); }

    // Declared before resource so that it is destroyed after it.
    rendertest::cRecordingRender render;
    cBrevoldTrackCarEffectControlScriptResource resource;
    IScriptEnvironment* environment = nullptr;
    IScriptEnvironment* carEnvironment = nullptr;
    tBrevoldTrackCarEffectRecord* e = nullptr;
    tBrevoldTrackCarRecordData* car = nullptr;
};

// A triangle 0-1-2 with sides of 1 and a vertex 3 that belongs to no triangle.
const float MESH[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 5, 5};
const uint32_t TRIANGLE[] = {0, 1, 2};

TEST_F(BrevoldTrackCarEffect, ContactsDamageTheNearestVertexAndItsEdgeNeighbours)
{
    script().setDamageMesh(MESH, 3, 4, TRIANGLE, 3);
    ASSERT_EQ(script().getBodyWeights()->nWeight, 4);

    contact(0.1f, 0.0f, 0.0f, 0.0f); // no force: nothing
    steps(1);
    EXPECT_EQ(e->bodyDamageDataVertexWeightArray.count, 4u);
    for (uint32_t v = 0; v < 4; ++v) EXPECT_EQ(bodyArray()[v], 0.0f);

    contact(0.1f, 0.0f, 0.0f, 5.0e6f); // u = 1 at vertex 0
    steps(1);
    for (IDamageData* weights : {script().getBodyWeights(), script().getGlassWeights()}) {
        EXPECT_FLOAT_EQ(weights->weights[0], 1.0f);
        EXPECT_FLOAT_EQ(weights->weights[1], 0.25f); // 1 / (1 + 3), one shared edge
        EXPECT_FLOAT_EQ(weights->weights[2], 0.25f);
        EXPECT_EQ(weights->weights[3], 0.0f);
    }
    EXPECT_FLOAT_EQ(bodyArray()[1], 0.25f);

    // Vertex 3 lies exactly here and wins as nearest, but stays at 0 because no triangle uses it.
    contact(5.0f, 5.0f, 5.0f, 5.0e6f); // nearest vertex on no triangle
    steps(1);
    EXPECT_EQ(script().getBodyWeights()->weights[3], 0.0f);

    // The old contact is taken away first, so the step below shows the repair alone.
    e->nContactPosition = 0;
    e->damageCar = 2; // repaired in one step, and the command is used up
    steps(1);
    EXPECT_EQ(script().getBodyWeights()->weights[0], 0.0f);
    EXPECT_EQ(bodyArray()[0], 0.0f);
    EXPECT_EQ(e->damageCar, 0);
    // Command 1 damages the whole mesh, including vertex 3, which the contact above left at 0.
    e->damageCar = 1;
    steps(1);
    EXPECT_EQ(script().getGlassWeights()->weights[3], 1.0f);
}

TEST_F(BrevoldTrackCarEffect, AMeshPastTheWeightRecordsKeepsItsFirstFortyVertices)
{
    // 50 vertices along x, triangles (k, k+1, k+2) over all of them.
    std::vector<float> positions;
    std::vector<uint32_t> triangles;
    for (uint32_t v = 0; v < 50; ++v) positions.insert(positions.end(), {float(v), 0.0f, 0.0f});
    // This makes 48 triangles, the later ones naming vertices 40 to 49, which get no weight;
    // damage must not follow those indices.
    for (uint32_t k = 0; k + 2 < 50; ++k) triangles.insert(triangles.end(), {k, k + 1, k + 2});
    script().setDamageMesh(positions.data(), 3, 50, triangles.data(), uint32_t(triangles.size()));
    EXPECT_TRUE(log->contains("Damage mesh has 50 vertices; the first 40 take damage")) << log->all();
    EXPECT_EQ(script().getNumDamageVertices(), 40u);
    EXPECT_EQ(script().getBodyWeights()->nWeight, 40);

    // Vertex 39 is 6 units away and still gets the full weight at this force, so a contact need
    // not lie close to the mesh to count.
    contact(45.0f, 0.0f, 0.0f, 5.0e6f); // beyond the kept vertices: the last kept one is nearest
    steps(1);
    EXPECT_FLOAT_EQ(script().getBodyWeights()->weights[39], 1.0f);
    EXPECT_EQ(e->bodyDamageDataVertexWeightArray.count, 40u);
}

TEST_F(BrevoldTrackCarEffect, LightsFadeInOverATenthAndStayDarkForThreeSecondsAfterAReset)
{
    cObject* plain = lightObject();
    cObject* brake = lightObject();
    ASSERT_TRUE(script().addCarLightObject(plain, 0, 1));
    // Type 0 lights up by itself, type 1 while isBrake is set.
    ASSERT_TRUE(script().addCarLightObject(brake, 1, 2));
    float* plainIntensity = script().getCarLight(0)->intensity;
    float* brakeIntensity = script().getCarLight(1)->intensity;
    ASSERT_TRUE(plainIntensity && brakeIntensity);
    *plainIntensity = *brakeIntensity = 0.0f;

    timer.step = 0.02f; // 0.2 a step
    steps(2);
    EXPECT_NEAR(*plainIntensity, 0.4f, 1e-5f);
    EXPECT_EQ(*brakeIntensity, 0.0f); // not braking
    // 5 x 0.2 more would make 1.4, so the intensity is held at 1.
    steps(5);
    EXPECT_EQ(*plainIntensity, 1.0f);
    e->isBrake = 1;
    steps(3);
    EXPECT_NEAR(*brakeIntensity, 0.6f, 1e-5f);
    // A released brake light fades out at the same rate, 0.6 to 0.4 in one step, not at once.
    e->isBrake = 0;
    steps(1);
    EXPECT_NEAR(*brakeIntensity, 0.4f, 1e-5f);

    e->carFlashingTime = 0.0f; // a reset
    // A reset cuts the light from 1 to 0 in one step, with no fade.
    steps(1);
    EXPECT_EQ(*plainIntensity, 0.0f);
    // The lights read the flashing time before the step's length is added. After 0.02 s and six
    // steps of 0.5 s the time is 3.02, but the sixth step still saw 2.52; the seventh sees 3.02
    // and lights up.
    timer.step = 0.5f;
    steps(6); // 2.52 s after the reset when the lights last looked
    EXPECT_EQ(*plainIntensity, 0.0f);
    steps(1);
    EXPECT_NEAR(*plainIntensity, 1.0f, 1e-5f); // past 3 s: a step of 5, clamped
}

TEST_F(BrevoldTrackCarEffect, LightSlotsAreFourPerTypeAndTypesBelowThree)
{
    // A light of type t takes slots t, t + 3, t + 6 and t + 9, so a fifth light of type 2 would
    // need slot 14, past the 12 there are.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(script().addCarLightObject(lightObject(), 2, tScript::NO_QUERY));
    EXPECT_FALSE(script().addCarLightObject(lightObject(), 2, tScript::NO_QUERY));
    EXPECT_TRUE(log->contains("ASSERT lightID < NUM_LIGHT_TYPES * MAX_CARLIGHT_PER_TYPE")) << log->all();
    // Type 3 needs a check of its own: slot 3 exists, but belongs to type 0 as its second.
    EXPECT_FALSE(script().addCarLightObject(lightObject(), 3, tScript::NO_QUERY));
    EXPECT_TRUE(log->contains("ASSERT lightID < NUM_LIGHT_TYPES")) << log->all();
    EXPECT_FALSE(script().addCarLightObject(nullptr, 0, tScript::NO_QUERY));
    // Type 2 fills slots 2, 5, 8 and 11.
    for (uint32_t slot : {2u, 5u, 8u, 11u}) EXPECT_NE(script().getCarLight(slot), nullptr) << slot;
    uint8_t query = 0;
    EXPECT_NE(script().removeCarLightObject(5, &query), nullptr);
    EXPECT_EQ(query, tScript::NO_QUERY);
    EXPECT_EQ(script().removeCarLightObject(5), nullptr);
    EXPECT_EQ(script().removeCarLightObject(12), nullptr);
}

TEST_F(BrevoldTrackCarEffect, AfterAResetTheCarBlinksSlowThenFastThenShowsAndIgnoresTheResetKey)
{
    // The key stays down for the whole test, so the later reset comes from the delay running out,
    // not from a new press.
    car->keyReset = 1.0f;
    steps(1); // the first reset is free
    ASSERT_EQ(car->resetCar, 1);
    EXPECT_FLOAT_EQ(e->carFlashingTime, 0.01f); // reset, then this step's time
    // Cleared by hand so that a second reset would show up as a new 1.
    car->resetCar = 0;

    std::vector<float> toggles;
    int32_t last = e->carFlashingVisible;
    for (int i = 1; i <= 350; ++i) {
        steps(1);
        EXPECT_EQ(car->resetCar, 0) << "the reset key counts again only after 3 s, step " << i;
        if (e->carFlashingVisible != last) toggles.push_back(e->carFlashingTime);
        last = e->carFlashingVisible;
        if (e->carFlashingTime >= 3.0f) break;
    }
    // About 16 toggles fit in the first 2 s at 0.125 s and about 13 in the last second at 0.075 s,
    // so 20 is a loose lower bound. It also keeps the loop below from passing on an empty list.
    ASSERT_GT(toggles.size(), 20u);
    for (size_t k = 1; k < toggles.size(); ++k) {
        // A gap that begins at or before 2 s and ends after it mixes the two rates; the second
        // branch leaves it out.
        const float gap = toggles[k] - toggles[k - 1];
        // No sooner than the blink period, and at the first step after it.
        if (toggles[k] <= 2.0f) {
            EXPECT_TRUE(gap > 0.115f && gap < 0.135f) << gap << " at " << toggles[k];
        } else if (toggles[k - 1] > 2.0f && toggles[k] <= 3.0f) {
            EXPECT_TRUE(gap > 0.065f && gap < 0.085f) << gap << " at " << toggles[k];
        }
    }
    steps(2);
    EXPECT_EQ(e->carFlashingVisible, 1);
    EXPECT_EQ(car->resetCar, 1); // 3 s on, the key resets again
}

TEST_F(BrevoldTrackCarEffect, StuckUpsideDownAndWrongWayCarsAreReset)
{
    struct tCase {
        const char* what;
        bool ai;
        bool upsideDown;
        float wrongWayTime;
        int resetAfterSteps; // at 0.1 s a step
    };
    const tCase cases[] = {
        {"AI car standing still", true, false, 0.0f, 11},      // past 1 s
        {"AI car upside down", true, true, 0.0f, 11},           // past 1 s still, before 1.5 s up
        {"AI car the wrong way", true, false, 2.5f, 1},
        {"player car upside down", false, true, 0.0f, 31},      // only past 3 s
        {"player car standing still", false, false, 0.0f, 0},   // never
    };
    timer.step = 0.1f;
    for (const tCase& c : cases) {
        // A new script for each case, because the times it counts carry over from step to step.
        // The car record is shared between cases, so its fields are set again below.
        tScript fresh;
        IScriptEnvironment* env = fresh.createEnvironment();
        auto* r = cBrevoldTrackCarEffectControlScriptNativeStruct::of(env);
        r->carControlScriptEnvironment = carEnvironment;
        fresh.init(env);
        r->chasisMatrix[0] = r->chasisMatrix[10] = r->chasisMatrix[15] = 1.0f;
        // Element 5 is the y part of the car's up axis, so -1 turns the car over.
        r->chasisMatrix[5] = c.upsideDown ? -1.0f : 1.0f;
        car->aiControl = c.ai ? 1 : 0;
        car->wrongWayTime = c.wrongWayTime;
        // Key up, so a reset can't come from the player and must come from the rule under test.
        car->keyReset = 0.0f;
        car->resetCar = 0;
        int resetAt = 0;
        // 40 steps are 4 s, enough to pass the longest limit of 3 s; resetAt still 0 afterwards
        // means no reset.
        for (int i = 1; i <= 40 && !resetAt; ++i) {
            // The first step moves the car onto its place; it stands from then on.
            if (i == 1) r->chasisMatrix[12] = 1.0f;
            fresh.step(env);
            if (car->resetCar) resetAt = i;
        }
        EXPECT_EQ(resetAt, c.resetAfterSteps) << c.what;
        fresh.exit(env);
        fresh.destroyEnvironment(env);
    }
}

TEST_F(BrevoldTrackCarEffect, TheHudShowsSpeedGearAndRpm)
{
    IScriptEnvironment* hudEnvironment = recordEnvironment("cBrevoldTrackHudScriptNativeStruct");
    auto* hud = static_cast<cBrevoldTrackHudScriptNativeStruct*>(hudEnvironment->getParameter("cBrevoldTrackHudScriptNativeStruct"));
    e->hudScriptEnvironment = hudEnvironment;
    e->velocity = 10.0f; // 10 x 3.6 x 1.6 = 57.6
    e->gear = 0;
    steps(1);
    // The speed is cut to whole units, not rounded (57.6 gives 57), and padded to three digits.
    EXPECT_STREQ(hud->carSpeed, "057");
    EXPECT_STREQ(hud->gear, "R");
    e->gear = 3;
    car->nitroLevel = 0.5f;
    steps(1);
    EXPECT_STREQ(hud->gear, "3");
}

TEST_F(BrevoldTrackCarEffect, SlipsSwitchSmokeAndSkidMarksAndForcesTheSparks)
{
    int32_t smoke[4] = {}, skid[4] = {};
    // The record holds pointers to these flags, so the script writes straight into the local
    // arrays.
    e->wheelFrontLeftGenerateSmoke = &smoke[0], e->wheelRearRightGenerateSmoke = &smoke[3];
    e->wheelFrontLeftGenerateSkidmark = &skid[0], e->wheelRearRightGenerateSkidmark = &skid[3];
    // The smoke threshold, with the higher one for skid marks on the next line: 0.5 passes 0.3 but
    // not 0.6, while 0.8 passes both.
    e->wheelIsSlip = 0.3f;
    e->wheelIsDrift = 0.6f;
    e->wheelSlipFrontLeft = 0.5f; // smokes, no marks
    e->wheelSlipRearRight = 0.8f; // both, while on the ground
    car->wheelHaveContactRearRight = 1;
    IScriptEnvironment* sparkEnvironment = recordEnvironment(cBrevoldTrackSparkEmitterScriptNativeStruct::STRUCT_NAME);
    auto* spark = cBrevoldTrackSparkEmitterScriptNativeStruct::of(sparkEnvironment);
    spark->sparkMinForce = 2.0f, spark->sparkMaxForce = 12.0f;
    spark->spartWidthMultiplier = 1.0f, spark->spartSpeedMultiplier = 4.0f;
    e->spark0ScriptEnvironment = sparkEnvironment;
    e->nContactPosition = 1;
    // (7 - 2) / (12 - 2) = 0.5 with the force in kN, which the two multipliers then scale to 0.5
    // for the width and 2 for the speed.
    e->contact0Force[0] = 7000.0f; // 7 kN: half way
    e->velocity = 20.0f;
    steps(1);
    EXPECT_EQ(smoke[0], 1);
    EXPECT_EQ(skid[0], 0);
    EXPECT_EQ(smoke[3], 1);
    EXPECT_EQ(skid[3], 1);
    EXPECT_EQ(spark->generate, 1);
    EXPECT_FLOAT_EQ(spark->sparkWidthModifier, 0.5f);
    EXPECT_FLOAT_EQ(spark->spartSpeedModifier, 1.0f); // 4 x 0.5, clamped
    EXPECT_EQ(e->haveSpark, 1);
    // The contact and its force are still there, so speed alone turns the sparks off.
    e->velocity = 9.0f; // too slow for sparks
    steps(1);
    EXPECT_EQ(spark->generate, 0);
    EXPECT_EQ(e->haveSpark, 0);
}

TEST_F(BrevoldTrackCarEffect, ForceFeedbackSteersWithSpeedAndRumblesWithContacts)
{
    cFeedbackJoystick joystick;
    e->forceFeedbackJoystick = &joystick;
    e->forceFeedbackForce = 1.0f;
    e->velocity = 10.0f;   // full speed scale
    e->steerAngle = 0.5f;  // S0 = clamp(10/3 + 0.1, 0, 4) x 0.5
    e->engineRpm = 0.7f;
    car->nContactPosition = 2;
    steps(1);
    // Twice a step: before the pause check and after the shadow.
    ASSERT_EQ(joystick.forces.size(), 10u);
    EXPECT_EQ(joystick.forces[0].kind, 1);
    // 10/3 + 0.1 = 3.433 stays below the limit of 4, so the force is about 1.717.
    EXPECT_NEAR(joystick.forces[0].magnitude, (10.0f / 3.0f + 0.1f) * 0.5f, 1e-4f);
    // Rumble: (0 x 3 + 1 x (2 x 0.25 + 10/300)) / 4, then smoothed on.
    EXPECT_NEAR(joystick.forces[1].magnitude, (0.5f + 10.0f * 0.0033333334f) * 0.25f, 1e-5f);
    EXPECT_EQ(joystick.forces[4].axis, 3);
    EXPECT_FLOAT_EQ(joystick.rpm, 0.7f);

    joystick.forces.clear();
    e->paused = 1; // paused: nothing pushes and the rumble memory goes
    // A paused step sends one round of five forces instead of two, and sends them as zeros rather
    // than sending nothing.
    steps(1);
    ASSERT_EQ(joystick.forces.size(), 5u);
    for (const auto& f : joystick.forces) EXPECT_EQ(f.magnitude, 0.0f);
    EXPECT_EQ(e->prevForce, 0.0f);
}

} // namespace
