#pragma once
#include <gtest/gtest.h>

#include <string>

#include "application/tool.h"
#include "base/baseinit.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/objecttracking.h"
#include "kernel/kernelinit.h"
#include "kernel/win32/filemanager.h"
#include "script/scriptinit.h"
#include "support/logcapture.h"
#include "support/testfiles.h"

// The services a batch tool runs on, with the file manager's root in a fresh
// folder and the log captured.
class ToolFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        initObjectTracking();
        initKernel();
        initScript();
        initBase();
        kernelService<cWin32FileManager>(ClassID::FILE_MANAGER)->setRootDirectory(folder.path().c_str());
    }
    void TearDown() override
    {
        shutdownBase();
        shutdownScript();
        shutdownKernel();
        shutdownObjectTracking();
    }

    // Runs the tool's init on a command line; the exit code, or -1 when the
    // tool would go on into the main loop.
    static int runTool(cTool& tool, const std::string& commandLine)
    {
        tool.init(commandLine.c_str(), nullptr, nullptr);
        return tool.hasEnded() ? tool.getExitCode() : -1;
    }

    LogScope log;
    cTempFolder folder;
};
