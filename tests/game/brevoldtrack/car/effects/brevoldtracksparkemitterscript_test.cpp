#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/brevoldtrack/car/effects/brevoldtracksparkemitterscript.h"
#include "game/brevoldtrack/effectfixture.h"

using namespace effecttest;

namespace {

using tSparks = cBrevoldTrackSparkEmitterScript;

class BrevoldTrackSparks : public EffectFixture {
protected:
    BrevoldTrackSparks()
    {
        environment = script().createEnvironment();
        s = cBrevoldTrackSparkEmitterScriptNativeStruct::of(environment);
        s->particlePos = positions.data();
        s->particleColor = colors.data();
        s->particleSize = sizes.data();
        s->particleNum = &count;
        script().init(environment);
        s->sparkChanceToStraight = 100.0f;
        s->sparkChanceToCurve = 100.0f;
        s->sparkStraightLength = 1.0f;
        s->sparkSpeed = 10.0f;
        s->spartSpeedModifier = 1.0f;
        s->sparkWidth = 0.1f;
        s->sparkWidthModifier = 1.0f;
        s->sparkLife = 0.5f;
        s->sparkAmount = 100.0f; // one spark each 0.01 s
        s->contactNormal[1] = 1.0f;
        s->contactPosition[0] = 2.0f;
        timer.step = 0.05f;
    }
    ~BrevoldTrackSparks() override
    {
        script().exit(environment);
        script().destroyEnvironment(environment);
    }
    tSparks& script() { return *static_cast<tSparks*>(resource.getScript()); }
    void step() { script().step(environment); }
    const float* point(uint32_t spark, uint32_t j) const { return positions.data() + (spark * 10 + j) * 4; }
    const tSparks::tSpark& record(uint32_t i) const { return static_cast<const tSparks::tSpark*>(s->sparks)[i]; }

    cBrevoldTrackSparkEmitterScriptResource resource;
    IScriptEnvironment* environment = nullptr;
    tBrevoldTrackSparkRecord* s = nullptr;
    std::vector<float> positions = std::vector<float>(1000 * 4, 9.0f);
    std::vector<float> colors = std::vector<float>(1000 * 4, 0.0f);
    std::vector<float> sizes = std::vector<float>(1000, 0.0f);
    uint32_t count = 0;
};

TEST_F(BrevoldTrackSparks, TheTrailTargetGrowsAsTheSparkAgesAndStaysWithinItsPoints)
{
    struct tCase {
        float time;
        int32_t target;
    };
    const tCase cases[] = {
        {0.05f, 8}, {0.15f, 6}, {0.25f, 5}, {0.45f, 3}, {0.65f, 1},
        {0.75f, 1},  // a life past 0.7 s would ask for none
        {2.0f, 1},   // or fewer than none
        {-0.01f, 8}, // at the moment of death
    };
    for (const tCase& c : cases) EXPECT_EQ(tSparks::trailTarget(c.time), c.target) << c.time;
}

TEST_F(BrevoldTrackSparks, SeededSparksEmitAtTheirRateAndGrowTrailsInTheirOwnSlots)
{
    s->generate = 1;
    step(); // 0.05 s: five sparks
    ASSERT_EQ(s->nSparks, 5u);
    EXPECT_EQ(count, 50u);
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(record(i).kind, tSparks::KIND_STRAIGHT);
        EXPECT_EQ(record(i).count, 2);
        EXPECT_FLOAT_EQ(point(i, 0)[0], 2.0f);
        // Straight sparks lean along the normal.
        EXPECT_GT(record(i).direction[1], 0.3f) << i;
    }
    s->generate = 0;
    for (int k = 0; k < 9; ++k) step(); // 0.45 s gone: 0.05 left, target 8
    ASSERT_EQ(s->nSparks, 5u);
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(record(i).count, 8) << i;
        // Each new point lies further along the direction; the rest repeats the last.
        EXPECT_GT(point(i, 7)[1], point(i, 2)[1]) << i;
        EXPECT_EQ(point(i, 9)[1], point(i, 7)[1]) << i;
    }
    EXPECT_EQ(positions[50 * 4 + 1], 0.0f); // the slots past the live sparks stay cleared
    step();
    step();
    EXPECT_EQ(s->nSparks, 0u);
    EXPECT_EQ(count, 0u);
}

TEST_F(BrevoldTrackSparks, LongLivesStayInTheirSlots)
{
    s->sparkLife = 3.0f; // far past 0.7 s
    s->generate = 1;
    step();
    s->generate = 0;
    for (int k = 0; k < 70; ++k) {
        step();
        for (uint32_t i = 0; i < s->nSparks; ++i) {
            ASSERT_GE(record(i).count, 1);
            ASSERT_LE(record(i).count, 10);
        }
    }
}

TEST_F(BrevoldTrackSparks, KindsFollowTheChancesAndBrokenSparksFollowTheirCurve)
{
    s->sparkChanceToStraight = 0.0f;
    s->sparkChanceToCurve = 0.0f;
    s->sparkBrokenLength = 0.5f;
    s->sparkBrokenWidth = 0.2f;
    s->generate = 1;
    step();
    ASSERT_EQ(s->nSparks, 5u);
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(record(i).kind, tSparks::KIND_BROKEN);
    // The first control points are spread along the contact's path; the
    // first contact has no path yet, so they all sit on it.
    EXPECT_FLOAT_EQ(record(0).control[0][0], 2.0f);
    step();
    for (uint32_t j = 0; j < 10; ++j) EXPECT_FLOAT_EQ(sizes[j], 0.2f);
    // Within a control point radius of the contact: the curve stays near it.
    EXPECT_LT(std::fabs(point(0, 5)[0] - 2.0f), 1.5f);
}

TEST_F(BrevoldTrackSparks, AFullSetLongFramesAndAStoppedContactEmitNothing)
{
    s->generate = 1;
    timer.step = 2.0f;
    step();
    EXPECT_EQ(s->nSparks, 0u); // a frame over a second

    timer.step = 0.05f;
    s->sparkLife = 100.0f;
    s->sparkAmount = 2000.0f; // 100 a step
    step();
    EXPECT_EQ(s->nSparks, 100u);
    step();
    EXPECT_EQ(s->nSparks, 100u); // full: nothing more until some die

    // Without contact the next contact starts its path afresh.
    s->generate = 0;
    step();
    EXPECT_EQ(s->prevContactPosition[0], tSparks::NO_POSITION);
}

} // namespace
