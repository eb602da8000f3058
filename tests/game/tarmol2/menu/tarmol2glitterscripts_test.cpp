/*
 * Steps the two glitter effects directly on hand-built records, then makes one castle burst
 * through a level. In the direct tests makeArray allocates a record's arrays, stepGlitter fills
 * and moves the sparks in them, and the test reads the arrays back. The castle burst is a single
 * run whose step returns false once it is over, while the mouse glitter keeps placing its sparks
 * again. The level test joins the whole path: settings file to record, record to step, step to
 * emitter. Tests that check spark values seed the random generator first, so a failure can be
 * repeated.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/level/levelfixture.h"
#include "base/config/configreader.h"
#include "base/scene/particleemitter.h"
#include "game/tarmol2/menu/tarmol2glitterscripts.h"
#include "implementation/base/iparticleemitter.h"
#include "implementation/kernel/helpers.h"
#include "platform/math/vectormath.h"
#include "script/nativestructcontainer.h"
#include "support/logcapture.h"

namespace {

// The memory starts zeroed and belongs to the caller, who must free array.data. An element size of
// 16 fits a Vector4 and 4 fits a float; count equals capacity, so the array reads as full.
void makeArray(IScript::tArray& array, uint32_t n, uint32_t elementSize)
{
    array.data = std::calloc(n, elementSize);
    array.count = array.capacity = n;
    array.elementSize = elementSize;
}

// A burst's record as its environment holds it, with the sample settings,
// the emitter at (400, 300, 1) and colours from 0.5 to 1.
struct tBurst {
    tBurst()
    {
        // Clearing comes first because it would wipe anything set earlier. It also leaves
        // isInitialized false, which makes the first step place the sparks.
        std::memset(&r, 0, sizeof(r));
        r.nParticles = r.endIndex = r.maxNumberOfParticles = 80;
        for (IScript::tArray* a : {&r.particlePositions, &r.particleVelocities, &r.particleScales, &r.particleColors})
            makeArray(*a, 80, 16);
        makeArray(r.particleZRotations, 80, 4);
        makeArray(r.particleLifeTimes, 80, 4);
        r.emitterPosition[0] = 400.0f;
        r.emitterPosition[1] = 300.0f;
        r.emitterPosition[2] = 1.0f;
        r.randomColorRMin = r.randomColorGMin = r.randomColorBMin = 0.5f;
        r.randomColorRMax = r.randomColorGMax = r.randomColorBMax = 1.0f;
        // The tests' bounds follow from these numbers: 25 is the slowest starting speed, and lives
        // run from 0.6 to 1.4 seconds.
        r.config_f_startVelocity = 25.0f;
        r.config_f_gravity = 120.0f;
        r.config_f_lifeTimeMin = 0.6f;
        r.config_f_lifTimeMax = 1.4f;
        r.config_f_dragConstant = 2.5f;
        r.config_f_fadeTime = 0.5f;
    }
    ~tBurst()
    {
        // The six arrays made in the constructor. Freeing needs just the data pointer, so a test
        // may change count without upsetting this.
        for (IScript::tArray* a : {&r.particlePositions, &r.particleVelocities, &r.particleScales, &r.particleColors,
                                   &r.particleZRotations, &r.particleLifeTimes})
            std::free(a->data);
    }
    // Both views cast raw memory without a check: at() suits the four 16-byte arrays, values() the
    // rotations and life times.
    Vector4* at(IScript::tArray& a) { return static_cast<Vector4*>(a.data); }
    float* values(IScript::tArray& a) { return static_cast<float*>(a.data); }
    Tarmol2MenuCastleGlitterScriptNativeStruct r;
};

} // namespace

TEST(Tarmol2CastleGlitter, TheFirstStepStartsEverySparkInTheCornerBelowRightOfTheEmitter)
{
    krvSrand(7);
    tBurst b;
    // A time step of zero places the sparks without moving them, so the values read below are the
    // starting ones.
    ASSERT_TRUE(cTarmol2MenuCastleGlitterScript::stepGlitter(&b.r, 0.0f));
    EXPECT_TRUE(b.r.isInitialized);
    int sizes[5] = {};
    for (uint32_t i = 0; i < 80; ++i) {
        const Vector4 p = b.at(b.r.particlePositions)[i];
        EXPECT_GE(p.x, 400.0f) << i;
        EXPECT_LE(p.x, 415.0f) << i;
        EXPECT_LE(p.y, 300.0f) << i;
        EXPECT_GE(p.y, 285.0f) << i;
        EXPECT_FLOAT_EQ(p.z, 1.0f);
        const float life = b.values(b.r.particleLifeTimes)[i];
        EXPECT_GE(life, 0.6f);
        EXPECT_LE(life, 1.4f);
        const Vector4 v = b.at(b.r.particleVelocities)[i];
        const float speed = std::sqrt(v.x * v.x + v.y * v.y);
        // Starting speeds spread from one to ten times config_f_startVelocity, 25 to 250. The 0.1
        // % on either side absorbs rounding in the square root.
        EXPECT_GE(speed, 25.0f * 0.999f);
        EXPECT_LE(speed, 250.0f * 1.001f);
        const Vector4 c = b.at(b.r.particleColors)[i];
        EXPECT_GE(c.x, 0.5f);
        EXPECT_LE(c.z, 1.0f);
        EXPECT_FLOAT_EQ(c.w, 1.0f);
        const float s = b.at(b.r.particleScales)[i].x;
        // This has to stop the test, not just report, because the value becomes an index into the
        // five entries of sizes.
        ASSERT_TRUE(s == 2.0f || s == 3.0f || s == 4.0f) << s;
        ++sizes[int(s)];
    }
    // Roughly 60, 25 and 15 in a hundred.
    EXPECT_GT(sizes[2], sizes[3]);
    // Of 80 sparks about 20 should be size 3 and 12 size 4, so finding none would mean a size is
    // not being drawn.
    EXPECT_GT(sizes[3], 0);
    EXPECT_GT(sizes[4], 0);
}

TEST(Tarmol2CastleGlitter, SparksFlyFallFadeAndTheBurstEnds)
{
    krvSrand(3);
    tBurst b;
    ASSERT_TRUE(cTarmol2MenuCastleGlitterScript::stepGlitter(&b.r, 0.0f));
    // Copies, since the next step overwrites the arrays in place.
    const Vector4 start = b.at(b.r.particlePositions)[0];
    const Vector4 velocity = b.at(b.r.particleVelocities)[0];
    // One step moves by one time step of the velocity; gravity pulls it down.
    ASSERT_TRUE(cTarmol2MenuCastleGlitterScript::stepGlitter(&b.r, 0.1f));
    // The move uses the velocity from before the step. Gravity alone changes y speed by 120 * 0.1
    // = 12, so updating the velocity first would shift y by another 1.2, far over the tolerance.
    EXPECT_NEAR(b.at(b.r.particlePositions)[0].x, start.x + 0.1f * velocity.x, 1e-3f);
    EXPECT_NEAR(b.at(b.r.particlePositions)[0].y, start.y + 0.1f * velocity.y, 1e-3f);
    EXPECT_LT(b.at(b.r.particleVelocities)[0].y, velocity.y);
    // Sparks turn by pi radians a second, starting from zero.
    EXPECT_NEAR(b.values(b.r.particleZRotations)[0], 0.1f * 3.1415927f, 1e-5f);
    // Under the fade time the alpha follows the life left.
    b.values(b.r.particleLifeTimes)[1] = 0.35f;
    // The step takes 0.1 off the life of 0.35 before working out the alpha: 0.25 left over a fade
    // time of 0.5 gives 0.5.
    ASSERT_TRUE(cTarmol2MenuCastleGlitterScript::stepGlitter(&b.r, 0.1f));
    EXPECT_NEAR(b.at(b.r.particleColors)[1].w, 0.25f / 0.5f, 1e-5f);
    // Long after the last spark died the burst reports itself over.
    for (int i = 0; i < 20; ++i) cTarmol2MenuCastleGlitterScript::stepGlitter(&b.r, 0.1f);
    // The loop adds 2 seconds, more than the longest life of 1.4. Its own results are not checked
    // because the burst ends somewhere inside it.
    EXPECT_FALSE(cTarmol2MenuCastleGlitterScript::stepGlitter(&b.r, 0.1f));
    for (uint32_t i = 0; i < 80; ++i) EXPECT_LE(b.at(b.r.particleColors)[i].w, 0.0f) << i;
}

TEST(Tarmol2CastleGlitter, WithoutSettingsTheBurstIsOverAtOnce)
{
    tBurst b;
    // With both limits at zero each spark starts with no life left, so the very first step already
    // reports the end.
    b.r.config_f_lifeTimeMin = b.r.config_f_lifTimeMax = 0.0f;
    EXPECT_FALSE(cTarmol2MenuCastleGlitterScript::stepGlitter(&b.r, 0.016f));
    // Arrays smaller than the particle count are not walked past their end.
    tBurst small;
    // The memory still holds 80 floats; the count alone says 10. The step must compare it with the
    // particle count and refuse before it marks the record as initialized.
    small.r.particleLifeTimes.count = 10;
    EXPECT_FALSE(cTarmol2MenuCastleGlitterScript::stepGlitter(&small.r, 0.016f));
    EXPECT_FALSE(small.r.isInitialized);
}

TEST(Tarmol2MouseGlitter, SparksLiveAtMostHalfASecondBeforeTheyArePlacedAgain)
{
    krvSrand(11);
    Tarmol2MouseGlitterScriptNativeStruct r;
    std::memset(&r, 0, sizeof(r));
    r.nParticles = r.endIndex = 10;
    for (IScript::tArray* a : {&r.particlePositions, &r.particleScales, &r.particleColors}) makeArray(*a, 10, 16);
    makeArray(r.particleZRotations, 10, 4);
    makeArray(r.particleLifeTimes, 10, 4);
    r.emitterPosition[0] = 100.0f;
    r.emitterPosition[1] = 50.0f;
    r.randomColorRMin = r.randomColorRMax = 1.0f;
    // Forty passes of 0.05 make 2 seconds, four times the longest life, so the checks also cover
    // sparks that were placed again.
    for (int pass = 0; pass < 40; ++pass) {
        cTarmol2MouseGlitterScript::stepGlitter(&r, 0.05f);
        for (uint32_t i = 0; i < 10; ++i) {
            EXPECT_LE(static_cast<float*>(r.particleLifeTimes.data)[i], 0.5f);
            const Vector4 p = static_cast<Vector4*>(r.particlePositions.data)[i];
            EXPECT_GE(p.x, 100.0f);
            EXPECT_LE(p.x, 115.0f);
            // These sparks keep full alpha for their whole life, unlike the castle burst, which
            // fades.
            EXPECT_FLOAT_EQ(static_cast<Vector4*>(r.particleColors.data)[i].w, 1.0f);
        }
    }
    for (IScript::tArray* a : {&r.particlePositions, &r.particleScales, &r.particleColors, &r.particleZRotations,
                               &r.particleLifeTimes})
        std::free(a->data);
}

namespace {

class Tarmol2GlitterEmitter : public leveltest::LevelFixture {
protected:
    void SetUp() override
    {
        LevelFixture::SetUp();
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, &structs);
        setKernelFactory(ClassID::SCRIPT_ENVIRONMENT, createScriptEnvironment);
        setKernelFactory(ClassID::CONFIG_READER, createConfigReader);
        setKernelFactory(ClassID::PARTICLE_EMITTER, createParticleEmitter);
        registerTarmol2GlitterScripts(&scripts, &structs);
    }
    // A member, because the kernel service is given its address and it must outlive the test body.
    cNativeStructContainer structs;
};

} // namespace

// The castle page's burst made through the level: its record holds the
// settings file's values, the colours and the place, and the emitter draws
// from the record's counted arrays.
TEST_F(Tarmol2GlitterEmitter, ABurstMadeThroughTheLevelReadsItsSettingsAndFeedsTheEmitter)
{
    // The same six values tBurst sets by hand, but here they have to arrive through the file, so
    // it is written before the burst is made.
    write("ini/config/castleItem.ini", "[castleItem]\nconfig_f_startVelocity = 25\nconfig_f_gravity = 120\n"
                                       "config_f_lifeTimeMin = 0.6\nconfig_f_lifTimeMax = 1.4\n"
                                       "config_f_dragConstant = 2.5\nconfig_f_fadeTime = 0.5\n");
    cLevel* level = levelFrom(klftext::klf(klftext::placeholders(1)));
    level->loadAll();
    // Opened after loadAll, so messages from loading the level do not count in the log checks
    // below.
    LogScope log;
    IParticleEmitter* emitter = tarmol2BurstCastleGlitter(level, nullptr);
    ASSERT_NE(emitter, nullptr) << log->all();
    auto* component = dynamic_cast<IScriptComponent*>(emitter->getObject()->getComponent(OBJECT_SCRIPT_COMPONENT));
    ASSERT_NE(component, nullptr);
    // getParameter gives an untyped pointer, so nothing but the record's name vouches for this
    // cast.
    auto* stmp = static_cast<Tarmol2MenuCastleGlitterScriptNativeStruct*>(
        component->getEnvironment()->getParameter(cTarmol2MenuCastleGlitterScript::RECORD_NAME));
    ASSERT_NE(stmp, nullptr);
    EXPECT_EQ(stmp->level, static_cast<ILevel*>(level));
    EXPECT_EQ(stmp->emitter, emitter);
    EXPECT_FLOAT_EQ(stmp->config_f_startVelocity, 25.0f);
    EXPECT_FLOAT_EQ(stmp->config_f_lifTimeMax, 1.4f);
    EXPECT_FLOAT_EQ(stmp->config_f_fadeTime, 0.5f);
    EXPECT_FLOAT_EQ(stmp->randomColorGMin, 0.5f);
    EXPECT_FLOAT_EQ(stmp->randomColorBMax, 1.0f);
    EXPECT_FLOAT_EQ(stmp->emitterPosition[2], 1.0f);
    EXPECT_EQ(stmp->endIndex, 80);
    EXPECT_STREQ(stmp->emitterMaterialName, "/effects/debris");
    // Stepped before resolve so that the arrays the emitter draws from hold placed sparks.
    ASSERT_TRUE(cTarmol2MenuCastleGlitterScript::stepGlitter(stmp, 0.016f));
    EXPECT_TRUE(emitter->resolve());
    EXPECT_FALSE(log->contains("Control script has no field")) << log->all();
    EXPECT_FALSE(log->contains("ERR")) << log->all();
}
