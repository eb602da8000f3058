#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "base/baseinit.h"
#include "game/minimalgame/loadingtest.h"
#include "implementation/base/ilevel.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/objecttracking.h"
#include "kernel/kernelinit.h"
#include "kernel/kerneltimer.h"
#include "kernel/scheduler.h"
#include "main/gameapplication.h"
#include "render/renderinit.h"
#include "script/scriptinit.h"
#include "support/demogamefixture.h"
#include "support/logcapture.h"
#include "support/testfiles.h"
#include "window/windowinit.h"

namespace {

class LoadingTest : public DemoGameFixture {
protected:
    void SetUp() override { start(12, sampleData(), false); }
    bool runUntilLoaded(cLoadingTest& game, int passes)
    {
        return runUntil(passes, [&game] { return game.isLevelLoaded(); });
    }
};

} // namespace

TEST_F(LoadingTest, LoadsLevelZeroInStepsThroughTheScheduler)
{
    LogScope log;
    {
        cLoadingTest game;
        game.init("", application->getPerspective(), application->getView());
        ASSERT_NE(game.getLevel(), nullptr);
        EXPECT_NE(game.getCamera(), nullptr);
        EXPECT_FALSE(game.isLevelLoaded()); // nothing is built before the passes run
        EXPECT_TRUE(runUntilLoaded(game, 200)) << log->all();
        EXPECT_NE(game.getLevel()->getInstanceByName("box_middle"), nullptr);
        game.shutdown();
    }
    EXPECT_FALSE(log->contains("Failed")) << log->all();
}

TEST_F(LoadingTest, WithoutTheViewsTargetTheLevelStillLoadsAndNothingIsDrawn)
{
    LogScope log;
    {
        cLoadingTest game;
        game.init("", application->getPerspective(), nullptr);
        EXPECT_TRUE(log->contains("loadingTestRenderTarget != NULL")) << log->all();
        EXPECT_EQ(loadingTestRenderTarget, nullptr);
        ASSERT_NE(game.getLevel(), nullptr);
        EXPECT_TRUE(runUntilLoaded(game, 200)) << log->all();
        game.shutdown();
    }
}
