/*
 * Brings the engine's services up around one cGameApplication and takes them down after the test.
 * A test calls start first, then drives the scheduler through run or runUntil; googletest calls
 * TearDown by itself. The application pointer tells TearDown whether there is anything to shut
 * down.
 */
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "base/baseinit.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/objecttracking.h"
#include "kernel/kernelinit.h"
#include "kernel/kerneltimer.h"
#include "kernel/scheduler.h"
#include "main/gameapplication.h"
#include "physics/physicsinit.h"
#include "render/renderinit.h"
#include "script/scriptinit.h"
#include "support/testfiles.h"
#include "window/windowinit.h"

// The services the application brings up for a small game, run from a
// folder (the sample data, or an empty one), with or without physics, on a
// fixed 100 Hz clock.
class DemoGameFixture : public testing::Test {
protected:
    void start(int32_t gameNumber, const std::string& folder, bool physics)
    {
        // The working directory belongs to the whole process, so the old one is kept for TearDown
        // to restore; later relative paths would otherwise resolve against this folder.
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
        before = here;
        ASSERT_EQ(chdir(folder.c_str()), 0);
        initObjectTracking();
        initKernel();
        initScript();
        initBase();
        initWindow();
        initRender();
        if (physics) initPhysics();
        withPhysics = physics;
        application = new cGameApplication(gameNumber);
        application->initDisplay();
        if (auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER)) timer->setFixedFrameRate(100.0f);
    }
    static std::string sampleData() { return sourceDir() + "/data"; }
    // Scheduler passes until `done` says so, at most `passes`; whether it did.
    template <typename Done> bool runUntil(int passes, Done done)
    {
        auto* scheduler = kernelService<cScheduler>(ClassID::SCHEDULER);
        std::atomic<uint8_t> running{1};
        // The condition is asked before each pass and again for the result, so its answer must be
        // repeatable: with passes = 10 and done true after the second tick, that is two ticks and
        // four calls.
        for (int pass = 0; scheduler && pass < passes && !done(); ++pass) scheduler->tick(&running);
        return done();
    }
    void run(int passes)
    {
        runUntil(passes, [] { return false; });
    }
    void TearDown() override
    {
        if (!application) return;
        // The application goes before the services that were up when it was built.
        application->shutdownDisplay();
        delete application;
        application = nullptr;
        shutdownWindow();
        if (withPhysics) shutdownPhysics();
        shutdownRender();
        shutdownBase();
        shutdownScript();
        shutdownKernel();
        shutdownObjectTracking();
        EXPECT_EQ(chdir(before.c_str()), 0);
    }

    cGameApplication* application = nullptr;
    bool withPhysics = false;
    std::string before;
};
