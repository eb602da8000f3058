/*
 * Checks the tool applications at three depths: what the factories return for a tool number, the
 * window an application builds from a descriptor, and whole runs judged by exit code, output files
 * and printed errors. The factory tests start no services. The window tests call initWindow()
 * directly instead of run(), so a fixture has to start the services first and stop them
 * afterwards. The run tests use no fixture, because run() brings its own services up and takes
 * them down again.
 */
#include "application/toolapplication.h"

#include <filesystem>
#include <memory>

#include "application/applicationdescriptor.h"
#include "implementation/window/iview.h"
#include "render/renderinit.h"
#include "sound/soundinit.h"
#include "window/perspective.h"
#include "window/windowinit.h"
#include "toolfixture.h"

TEST(ApplicationDescriptor, EachToolsWindow)
{
    struct {
        uint32_t tool;
        bool window;
        uint16_t width, height;
        const char* title;
    } cases[] = {
        {0, true, 1420, 840, "Korvane Editor"},
        {1, false, 0, 0, "Kmf to kbf converter"},
        {2, false, 0, 0, "Kmf to kbf converter"},
        {5, true, 1280, 800, "Korvane Object Viewer"},
        {6, false, 0, 0, "Blob tool"},
        {7, true, 1280, 720, "Profiler Tool"},
        // A size, but no window.
        {8, false, 1280, 720, "Memory Tool"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<cApplicationDescriptor> d(createApplicationDescriptor(c.tool));
        // A null descriptor has to stop the test here, because the checks below dereference it.
        ASSERT_NE(d, nullptr) << c.tool;
        EXPECT_EQ(d->classId, ClassID::APPLICATION_DESCRIPTOR);
        EXPECT_EQ(d->hasWindow(), c.window) << c.tool;
        EXPECT_EQ(d->width(), c.width) << c.tool;
        EXPECT_EQ(d->height(), c.height) << c.tool;
        EXPECT_STREQ(d->title(), c.title);
    }
    // The ini converter and the geometry optimiser have none.
    EXPECT_EQ(createApplicationDescriptor(3), nullptr);
    EXPECT_EQ(createApplicationDescriptor(4), nullptr);
}

// createTool() covers 0 to 8, while the descriptor factory has nothing for 3 and 4. The tools all
// report BASE, so classId cannot tell one tool from another; the application itself reports MAIN.
TEST(ToolApplication, ToolObjectsKeepTheRootClassId)
{
    for (uint32_t number = 0; number <= 8; ++number) {
        std::unique_ptr<cTool> tool(createTool(number));
        ASSERT_NE(tool, nullptr) << number;
        EXPECT_EQ(tool->classId, ClassID::BASE) << number;
    }
    EXPECT_EQ(createTool(9), nullptr);
    cToolApplication application(3);
    EXPECT_EQ(application.classId, ClassID::MAIN);
    EXPECT_EQ(application.getCommandLine(), nullptr);
    application.setCommandLine("korvane ini/a.ini");
    // Null leaves the stored command line as it was instead of clearing it.
    application.setCommandLine(nullptr);
    EXPECT_STREQ(application.getCommandLine(), "korvane ini/a.ini");
}

// Adds render, window and sound on top of the batch tool services. They start after those services
// and stop before them, in reverse order.
class ToolDisplay : public ToolFixture {
protected:
    void SetUp() override
    {
        ToolFixture::SetUp();
        initRender();
        initWindow();
        initSound();
    }
    void TearDown() override
    {
        shutdownSound();
        shutdownWindow();
        shutdownRender();
        ToolFixture::TearDown();
    }
};

TEST_F(ToolDisplay, AWindowedToolGetsItsSizeAndOneResizingView)
{
    cToolApplication application(7);
    // The descriptor has to be set before initWindow(), which takes the window size from it.
    application.setDescriptor(createApplicationDescriptor(7));
    application.initWindow();
    cPerspective* perspective = application.getPerspective();
    IView* view = application.getView();
    ASSERT_NE(perspective, nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(perspective->getView(0), view);
    EXPECT_EQ(perspective->getWindowMode(), 1);
    EXPECT_EQ(perspective->getWindowWidth(), 1280);
    EXPECT_EQ(perspective->getWindowHeight(), 720);
    // Starting from zero makes a getSize() that writes nothing fail the checks below.
    uint16_t width = 0, height = 0;
    view->getSize(width, height);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    application.shutdownWindow();
    EXPECT_EQ(application.getPerspective(), nullptr);
    EXPECT_FALSE(log->contains("ASSERT")) << log->all();
}

TEST_F(ToolDisplay, AToolWithoutAWindowGetsNoViewOrPerspective)
{
    // These are two different ways to have no window: tool 3 has a null descriptor, while tool 8
    // has one with a size whose hasWindow() is false.
    for (uint32_t number : {3u, 8u}) {
        cToolApplication application(number);
        application.setDescriptor(createApplicationDescriptor(number));
        application.initWindow();
        EXPECT_EQ(application.getPerspective(), nullptr) << number;
        EXPECT_EQ(application.getView(), nullptr) << number;
        application.shutdownWindow();
    }
}

// The whole run, services up and down, for tools that end inside init.
TEST(ToolApplicationRun, BatchToolsEndWithTheirExitCode)
{
    cTempFolder folder;
    folder.write("race.ini", "[race]\nlaps=3\n");
    folder.write("log.txt", "RENDER DBG_PROFILER f() 1 2\n");
    struct {
        uint32_t tool;
        std::string commandLine;
        int exitCode;
    } cases[] = {
        {4, "korvane", 0},
        {3, "korvane " + folder.file("race.ini"), 0},
        {3, "korvane " + folder.file("missing.ini"), 1},
        // A window tool that ends in init: its window comes and goes.
        {7, "korvane -log " + folder.file("log.txt") + " -out " + folder.file("table.csv"), 0},
        // The editor without a level to open: no dialog can be shown, so it ends.
        {0, "korvane", 0},
    };
    for (const auto& c : cases) {
        cToolApplication application(c.tool);
        application.setCommandLine(c.commandLine.c_str());
        EXPECT_EQ(application.run(), c.exitCode) << c.tool << " " << c.commandLine;
        // The log must be gone after each run, so that the next row starts from nothing.
        EXPECT_EQ(globalLog, nullptr);
    }
    // Exit code 0 alone would not prove that any work was done. The row with race.ini leaves
    // race.dat beside its input, and the profiler row writes the file named after -out.
    EXPECT_TRUE(std::filesystem::exists(folder.file("race.dat")));
    EXPECT_TRUE(std::filesystem::exists(folder.file("table.csv")));
}

TEST(ToolApplicationRun, LogDaemonSwitchInsideAWordStillSendsTheLogAway)
{
    // Runs the editor on a level it cannot read and tells whether the error reached the console.
    // Both streams are searched, since the message may go to either, and fetching them also ends
    // the capture, which must happen before the next call can start one. Searching for both level
    // names lets one lambda serve both command lines.
    auto errorShown = [](const char* commandLine) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        cToolApplication application(0);
        application.setCommandLine(commandLine);
        EXPECT_EQ(application.run(), 0);
        std::string shown = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        return shown.find("Failed to read level file <levels/my-level.klf>") != std::string::npos ||
               shown.find("Failed to read level file <levels/my-logdaemonlevel.klf>") != std::string::npos;
    };
    EXPECT_TRUE(errorShown("korvane -loadLevel data/levels/my-level.klf"));
    // The switch is found as plain text anywhere in the command line, so a level name containing
    // "logdaemon" is enough to turn console output off.
    EXPECT_FALSE(errorShown("korvane -loadLevel data/levels/my-logdaemonlevel.klf"));
}
