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
#include "support/logcapture.h"
#include "support/testfiles.h"
#include "window/windowinit.h"

namespace {

class LoadingTest : public testing::Test {
protected:
    void SetUp() override
    {
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
        before = here;
        ASSERT_EQ(chdir((sourceDir() + "/data").c_str()), 0);
        initObjectTracking();
        initKernel();
        initScript();
        initBase();
        initWindow();
        initRender();
        application = new cGameApplication(12);
        application->initDisplay();
        if (auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER)) timer->setFixedFrameRate(100.0f);
    }
    // Passes until the level reports itself loaded, at most `passes`.
    bool runUntilLoaded(cLoadingTest& game, int passes)
    {
        auto* scheduler = kernelService<cScheduler>(ClassID::SCHEDULER);
        std::atomic<uint8_t> running{1};
        for (int pass = 0; scheduler && pass < passes && !game.isLevelLoaded(); ++pass) scheduler->tick(&running);
        return game.isLevelLoaded();
    }
    void TearDown() override
    {
        application->shutdownDisplay();
        delete application;
        shutdownWindow();
        shutdownRender();
        shutdownBase();
        shutdownScript();
        shutdownKernel();
        shutdownObjectTracking();
        EXPECT_EQ(chdir(before.c_str()), 0);
    }

    cGameApplication* application = nullptr;
    std::string before;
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
