/*
 * Steps a smoke emitter by hand and checks how puffs are born, age and disappear. The script works
 * on vectors and a counter owned by the fixture, so the cases read its results straight from
 * memory, four floats to a puff. The fixture supplies a rate, a life and a step length, which a
 * case may change before it steps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/common/brevoldtracksmokeparticlescript.h"
#include "game/brevoldtrack/effectfixture.h"

using namespace effecttest;

namespace {

using tSmoke = cBrevoldTrackSmokeParticleScript;

class BrevoldTrackSmoke : public EffectFixture {
protected:
    // The record holds raw pointers into the vectors, so these must not be resized while the
    // environment lives. The buffers are handed over before init and the tuning values set after
    // it, so nothing init writes can replace them.
    BrevoldTrackSmoke()
    {
        environment = script().createEnvironment();
        s = cBrevoldTrackSmokeParticleScriptNativeStruct::of(environment);
        s->particlePos = positions.data();
        s->particleColor = colors.data();
        s->particleRotSize = rotSizes.data();
        s->nParticle = &count;
        script().init(environment);
        s->numGenerateParticle = 100.0f; // one puff each 0.01 s
        s->life = 1.0f;
        s->initColor_r = s->initColor_g = s->initColor_b = 0.5f;
        s->deltaColor_r = 0.1f;
        s->initSize_x = s->initSize_y = 1.0f;
        s->deltaSize_x = 2.0f;
        s->deltaRotation = 1.0f;
        timer.step = 0.1f;
    }
    ~BrevoldTrackSmoke() override
    {
        // The environment must still exist for exit, so it is destroyed second.
        script().exit(environment);
        script().destroyEnvironment(environment);
    }
    tSmoke& script() { return *static_cast<tSmoke*>(resource.getScript()); }
    void step() { script().step(environment); }
    void placeEmitter(float x) { s->objectMatrix[12] = x; }

    cBrevoldTrackSmokeParticleScriptResource resource;
    IScriptEnvironment* environment = nullptr;
    tBrevoldTrackSmokeRecord* s = nullptr;
    std::vector<float> positions = std::vector<float>(tSmoke::MAX_PARTICLES * 4, 0.0f);
    std::vector<float> colors = std::vector<float>(tSmoke::MAX_PARTICLES * 4, 0.0f);
    std::vector<float> rotSizes = std::vector<float>(tSmoke::MAX_PARTICLES * 4, 0.0f);
    uint32_t count = 0;
};

TEST_F(BrevoldTrackSmoke, PuffsComeAtTheirRateAlongTheWheelsPathAndFadeOverTheirLife)
{
    s->generate = 1;
    placeEmitter(1.0f);
    step(); // 0.1 s at 100 a second; the last period's rest stays in the accumulator
    const uint32_t first = count;
    // Ten periods of 0.01 s fit into 0.1 s, but float rounding may leave the tenth just short.
    EXPECT_GE(first, 9u);
    EXPECT_LE(first, 10u);
    // Spread along the way from the old position (0) to the new one (1).
    EXPECT_LT(positions[0], positions[(first - 1) * 4]);
    // The tolerance is wider than the largest radius in the spread table, about 0.35.
    EXPECT_NEAR(positions[(first - 1) * 4], 1.0f, 0.4f);
    EXPECT_EQ(colors[3], 1.0f);
    s->generate = 0;
    const float accumulator = script().getEmitAccumulator();
    timer.step = 0.25f;
    step();
    EXPECT_EQ(count, first); // no new puffs; the old ones age
    EXPECT_EQ(script().getEmitAccumulator(), accumulator);
    EXPECT_NEAR(colors[3], 0.75f, 1e-5f);             // a quarter of the life gone
    // Each value is its start plus rate times 0.25 s: red 0.5 + 0.1 * 0.25, size 1 + 2 * 0.25,
    // rotation 0 + 1 * 0.25.
    EXPECT_NEAR(colors[0], 0.5f + 0.025f, 1e-5f);      // rgb at its rate
    EXPECT_NEAR(rotSizes[1], 1.0f + 0.5f, 1e-5f);      // size at its rate
    EXPECT_NEAR(rotSizes[0], 0.25f, 1e-5f);            // rotation too
    // 0.25 + 0.8 = 1.05 s, just past the life of 1 s.
    timer.step = 0.8f;
    step();
    EXPECT_EQ(count, 0u); // all gone, packed away
}

TEST_F(BrevoldTrackSmoke, AtMost999PuffsLiveAndNoRateMeansNoPuffs)
{
    s->life = 100.0f;
    s->generate = 1;
    s->numGenerateParticle = 100000.0f;
    timer.step = 0.05f;
    // One step alone is due 5000 puffs, and the long life keeps age from removing any, so only the
    // cap limits the count.
    for (int i = 0; i < 3; ++i) step();
    EXPECT_EQ(count, 999u);

    count = 0;
    s->numGenerateParticle = 0.0f;
    timer.step = 1.0f;
    step();
    EXPECT_EQ(count, 0u);
}

TEST_F(BrevoldTrackSmoke, TheSpreadTableIsThreeRaggedRings)
{
    for (uint32_t k = 0; k < tSmoke::SPREAD_ENTRIES; ++k) {
        const float* entry = script().getSpreadEntry(k);
        const float base = k < 15 ? 0.3f : k < 30 ? 0.2f : 0.1f;
        // For example, entry 20 is in the middle ring and must lie between 0.198 and 0.2525; the
        // 1% is slack for rounding.
        const float r = std::sqrt(entry[0] * entry[0] + entry[1] * entry[1]);
        EXPECT_GE(r, base * 0.99f) << k;
        EXPECT_LE(r, (base + 0.05f) * 1.01f) << k;
    }
}

TEST_F(BrevoldTrackSmoke, PausedSmokeStandsStill)
{
    s->generate = 1;
    step();
    const uint32_t n = count;
    s->paused = 1;
    // Unpaused, this step would add about ten puffs and lower the first one's alpha to 0.9.
    step();
    EXPECT_EQ(count, n);
    EXPECT_EQ(colors[3], 1.0f);
}

} // namespace
