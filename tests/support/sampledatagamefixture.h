#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "base/baseinit.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/objecttracking.h"
#include "kernel/kernelinit.h"
#include "kernel/kerneltimer.h"
#include "kernel/scheduler.h"
#include "kernel/win32/filemanager.h"
#include "main/gameapplication.h"
#include "render/renderinit.h"
#include "script/scriptinit.h"
#include "support/testfiles.h"
#include "window/windowinit.h"

// A game of the application on the sample data, in process: the services
// it brings up, its user folder under a temporary documents folder, and a
// fixed 100 Hz clock. Everything goes again, and the user folder is put
// back, at tear-down.
class SampleDataGameFixture : public ::testing::Test {
protected:
    explicit SampleDataGameFixture(int32_t gameNumber) : gameNumber(gameNumber) {}

    void SetUp() override
    {
        previousUserFolder = getUserFolder();
        initObjectTracking();
        initKernel();
        initScript();
        initBase();
        initWindow();
        initRender();
        if (auto* files = kernelService<cWin32FileManager>(ClassID::FILE_MANAGER))
            files->setRootDirectory((sourceDir() + "/data/").c_str());
        application = new cGameApplication(gameNumber);
        application->initDisplay();
        if (auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER)) timer->setFixedFrameRate(100.0f);
    }
    void TearDown() override
    {
        application->shutdownDisplay();
        delete application;
        application = nullptr;
        shutdownWindow();
        shutdownRender();
        shutdownBase();
        shutdownScript();
        shutdownKernel();
        shutdownObjectTracking();
        setUserFolder(previousUserFolder.c_str());
    }
    void run(uint32_t passes)
    {
        auto* scheduler = kernelService<cScheduler>(ClassID::SCHEDULER);
        std::atomic<uint8_t> running{1};
        for (uint32_t i = 0; i < passes && scheduler; ++i) scheduler->tick(&running);
    }

    cGameApplication* application = nullptr;
    cTempDocumentsFolder documentsFolder;

private:
    int32_t gameNumber;
    std::string previousUserFolder;
};
