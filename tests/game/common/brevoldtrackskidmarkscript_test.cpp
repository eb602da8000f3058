#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "game/common/brevoldtrackskidmarkscript.h"
#include "game/brevoldtrack/racefakes.h"
#include "script/scriptenvironment.h"
#include "support/logcapture.h"

using namespace racetest;

namespace {

using tSkid = cBrevoldTrackSkidmarkScript;

class BrevoldTrackSkidmarkScript : public testing::Test {
protected:
    BrevoldTrackSkidmarkScript()
    {
        createKernelContext();
        setKernelService(ClassID::KERNEL_TIMER, &timer);
        setKernelFactory(ClassID::SCRIPT_ENVIRONMENT, createScriptEnvironment);
        environment = script().createEnvironment();
        writePointer(environment, "particlePos", positions.data());
        writePointer(environment, "particleColor", colors.data());
        writePointer(environment, "nParticle", &count);
        script().init(environment);
        timer.step = 0.1f;
    }
    ~BrevoldTrackSkidmarkScript() override
    {
        script().destroyEnvironment(environment);
        destroyKernelContext();
    }

    tSkid& script() { return *static_cast<tSkid*>(resource.getScript()); }
    void setInt(const char* name, int32_t value) { std::memcpy(environment->getParameter(name), &value, 4); }
    void moveTo(float x, float y, float z)
    {
        float p[3] = {x, y, z};
        std::memcpy(environment->getParameter("worldPos"), p, sizeof p);
    }
    // One pass with the wheel refreshed at x along the road.
    void pass(float x)
    {
        moveTo(x, 0.0f, 0.0f);
        script().step(environment);
    }
    float x(uint32_t i) const { return positions[i * 4]; }
    float alpha(uint32_t i) const { return colors[i * 4 + 3]; }
    bool isZero(uint32_t i) const
    {
        return positions[i * 4] == 0 && positions[i * 4 + 1] == 0 && positions[i * 4 + 2] == 0 && positions[i * 4 + 3] == 0;
    }

    LogScope log;
    cStepTimer timer;
    cBrevoldTrackSkidmarkScriptResource resource;
    IScriptEnvironment* environment = nullptr;
    std::vector<float> positions = std::vector<float>(tSkid::NUM_POINTS * 4, 7.0f);
    std::vector<float> colors = std::vector<float>(tSkid::NUM_POINTS * 4, 0.0f);
    uint32_t count = 55;
};

TEST_F(BrevoldTrackSkidmarkScript, InitClearsBuffersAndLinksTimerAndOwner)
{
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(isZero(0) && isZero(999));
    EXPECT_EQ(colors[0], 1.0f);
    EXPECT_EQ(colors[3999], 1.0f);
    EXPECT_EQ(script().getNumBlockers(), 1u);
    EXPECT_EQ(script().getBlocker(0), 0);
    EXPECT_EQ(script().getDependent(0), 1);
    EXPECT_EQ(resource.getResourceType(), 0);
}

TEST_F(BrevoldTrackSkidmarkScript, StripIsBreakPointsEndMarker)
{
    setInt("generate", 1);
    pass(1.0f);
    pass(2.0f);
    // A new strip: break at head + 1, the point after it, then the end marker.
    EXPECT_EQ(x(1), tSkid::BREAK_MARKER);
    EXPECT_EQ(x(2), 1.0f);
    EXPECT_FLOAT_EQ(positions[2 * 4 + 1], 0.05f); // lifted off the road
    EXPECT_EQ(positions[2 * 4 + 3], 0.0f);
    EXPECT_EQ(x(3), 2.0f); // the second point overwrote the end marker
    EXPECT_EQ(x(4), tSkid::END_MARKER);
    EXPECT_EQ(script().getHead(), 4u);
    EXPECT_FLOAT_EQ(static_cast<float*>(environment->getParameter("worldPos"))[1], 0.05f);
    EXPECT_EQ(count, 0u); // the emitter owns the count
}

TEST_F(BrevoldTrackSkidmarkScript, StandingWheelEndsStripAndNextPointStartsANewOne)
{
    setInt("generate", 1);
    pass(1.0f);
    pass(2.0f);
    pass(2.0f); // the refreshed position moved less than 0.03
    EXPECT_FALSE(script().isEmitting());
    EXPECT_EQ(x(4), tSkid::END_MARKER);
    pass(3.0f);
    EXPECT_EQ(x(5), tSkid::BREAK_MARKER);
    EXPECT_EQ(x(6), 3.0f);
    EXPECT_EQ(x(7), tSkid::END_MARKER);
}

TEST_F(BrevoldTrackSkidmarkScript, GenerateOffAndPauseAddNothing)
{
    pass(1.0f);
    EXPECT_TRUE(isZero(1) && isZero(2));
    setInt("generate", 1);
    setInt("paused", 1);
    pass(2.0f);
    EXPECT_TRUE(isZero(1) && isZero(2));
    EXPECT_EQ(static_cast<float*>(environment->getParameter("worldPos"))[1], 0.0f);
}

TEST_F(BrevoldTrackSkidmarkScript, PointFadesOverLastThreeSecondsThenBreaks)
{
    setInt("generate", 1);
    timer.step = 0.5f;
    pass(1.0f); // point at entry 2
    setInt("generate", 0);
    struct {
        float elapsed;
        float alpha;
    } cases[] = {{6.5f, 1.0f}, {7.5f, 2.5f / 3.0f}, {9.0f, 1.0f / 3.0f}, {9.5f, 0.5f / 3.0f}};
    float elapsed = 0.0f;
    for (const auto& c : cases) {
        while (elapsed < c.elapsed - 1e-4f) {
            pass(1.0f);
            elapsed += 0.5f;
        }
        EXPECT_NEAR(alpha(2), c.alpha, 1e-4f) << "after " << c.elapsed << " s";
        EXPECT_EQ(x(2), 1.0f);
    }
    pass(1.0f); // life reaches 0 at 10 s
    EXPECT_TRUE(isZero(1));
    // The end marker followed the dead point: both go.
    EXPECT_TRUE(isZero(2));
    EXPECT_TRUE(isZero(3));
}

TEST_F(BrevoldTrackSkidmarkScript, DeadPointInsideStripBecomesBreak)
{
    setInt("generate", 1);
    timer.step = 1.0f;
    for (int i = 1; i <= 11; ++i) pass(float(i)); // points 2..12, end at 13; the first dies at the 11th pass
    EXPECT_TRUE(isZero(1));
    EXPECT_EQ(x(2), tSkid::BREAK_MARKER);
    EXPECT_EQ(x(3), 2.0f);
    EXPECT_EQ(x(13), tSkid::END_MARKER);
}

TEST_F(BrevoldTrackSkidmarkScript, RingWrapsAndMarkersKeepStripsApart)
{
    setInt("generate", 1);
    timer.step = 0.001f;
    for (int i = 1; i <= 1005; ++i) pass(float(i));
    // Points 1..1005 in entries 2..1006 mod 1000; the newest overwrote the oldest.
    EXPECT_EQ(x(5), 1004.0f);
    EXPECT_EQ(x(6), 1005.0f);
    EXPECT_EQ(x(7), tSkid::END_MARKER);
    EXPECT_EQ(x(8), 7.0f);
    // Age everything out without new points: no live point may be wiped by an
    // overwritten record, and nothing but markers and empties remain.
    setInt("generate", 0);
    timer.step = 0.5f;
    for (int i = 0; i < 21; ++i) pass(1005.0f);
    for (uint32_t i = 0; i < tSkid::NUM_POINTS; ++i)
        EXPECT_TRUE(isZero(i) || x(i) == tSkid::BREAK_MARKER || x(i) == tSkid::END_MARKER) << i;
}

TEST_F(BrevoldTrackSkidmarkScript, MarkerOverAnOldPointDoesNotWipeTheNewest)
{
    setInt("generate", 1);
    timer.step = 0.001f;
    for (int i = 1; i <= 999; ++i) pass(float(i)); // entries 2..1000 mod 1000, end marker at 1
    timer.step = 9.0f;
    pass(2000.0f); // overwrites the end marker at 1 and puts the end marker on point 1 (entry 2)
    EXPECT_EQ(x(1), 2000.0f);
    EXPECT_EQ(x(2), tSkid::END_MARKER);
    setInt("generate", 0);
    timer.step = 0.995f;
    pass(2000.0f); // the old points die; the newest must stay
    EXPECT_EQ(x(1), 2000.0f);
    EXPECT_EQ(x(2), tSkid::END_MARKER);
}

} // namespace
