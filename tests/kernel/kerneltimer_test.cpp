#include <cfloat>

#include <gtest/gtest.h>

#include "kernel/kerneltimer.h"
#include "platform/os/clock.h"
#include "support/logcapture.h"

namespace {

uint64_t fakeNow = 0;
uint64_t fakeClock() { return fakeNow; }

class KernelTimer : public testing::Test {
protected:
    void SetUp() override
    {
        fakeNow = 5000000;
        platform::setClockSource(fakeClock);
        timer = new cWin32KernelTimer();
    }
    void TearDown() override
    {
        delete timer;
        platform::setClockSource(nullptr);
    }
    void frame(uint64_t us)
    {
        fakeNow += us;
        timer->update();
    }
    cWin32KernelTimer* timer = nullptr;
};

} // namespace

TEST_F(KernelTimer, MeasuresFromItsCreation)
{
    EXPECT_EQ(timer->getTimeUs(), 0u);
    frame(16500);
    EXPECT_EQ(timer->getDeltaUs(), 16500u);
    EXPECT_EQ(timer->getDeltaMs(), 16u);
    EXPECT_FLOAT_EQ(timer->getDeltaSeconds(), 0.016f);
    EXPECT_EQ(timer->getTimeMs(), 16u);
    EXPECT_EQ(getPerformanceTime(), 16500u);
    // Two updates within one millisecond.
    frame(400);
    EXPECT_EQ(timer->getDeltaMs(), 0u);
    EXPECT_EQ(timer->getDeltaSeconds(), 0.0f);
}

TEST_F(KernelTimer, TimeStepCarriesTheRemainder)
{
    timer->setTimeStep(0.01f);
    const float expected[] = {0.01f, 0.02f, 0.01f, 0.02f};
    float total = 0.0f;
    for (float e : expected) {
        frame(16000);
        EXPECT_NEAR(timer->getDeltaSeconds(), e, 1e-5f);
        total += timer->getDeltaSeconds();
    }
    // No time is lost: 64 ms of frames gave 60 ms of steps and 4 ms carried.
    EXPECT_NEAR(total, 0.06f, 1e-5f);
}

TEST_F(KernelTimer, FixedFrameRateAndTimeScale)
{
    timer->setFixedFrameRate(30.0f);
    frame(5000);
    EXPECT_FLOAT_EQ(timer->getDeltaSeconds(), 1.0f / 30.0f);
    EXPECT_EQ(timer->getDeltaMs(), 5u);
    timer->setFixedFrameRate(0.0f);

    timer->setTimeScale(5.0f);
    uint32_t before = timer->getTimeMs();
    frame(20000);
    EXPECT_EQ(timer->getDeltaMs(), 100u);
    EXPECT_FLOAT_EQ(timer->getDeltaSeconds(), 0.1f);
    EXPECT_EQ(timer->getTimeMs() - before, 20u);
}

TEST(KernelTimerNodes, ValidityFollowsTheEnabledFlag)
{
    cPausableKernelTimerNode node;
    EXPECT_STREQ(node.getName(), "kernelTimerNode");
    EXPECT_EQ(node.classId, ClassID::TIMER);
    EXPECT_TRUE(node.resolve());
    EXPECT_TRUE(node.isValid());
    node.disable();
    EXPECT_FALSE(node.resolve()) << "no change: what hangs on it is not resolved";
    EXPECT_FALSE(node.isValid());
    node.enable();
    node.resolve();
    EXPECT_TRUE(node.isValid());
}
