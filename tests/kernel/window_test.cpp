/*
 * Sends window messages and key events to the fixture's window and checks what they do to the
 * input, solver, scheduler and perspective; the last test covers the file dialog. Posted messages
 * are handled in pump(), so the checks come after it. The perspective's calls are recorded as text
 * in perspectiveLog, which is cleared before a step whose complete list of calls is compared.
 */
#include <gtest/gtest.h>

#include "inputfixture.h"
#include "kernel/game.h"
#include "kernel/win32/filedialog.h"
#include "platform/os/filedialog.h"
#include "platform/os/files.h"
#include "support/logcapture.h"

namespace {

using M = platform::tWindowMessage;

TEST_F(WindowInputTest, AHeadlessWindowIsActivatedLikeAFocusedOne)
{
    // Nothing is posted in this test: the checks read the state that the fixture's set-up has left
    // behind.
    EXPECT_TRUE(logged("activate"));
    EXPECT_EQ(input->getReceiver(), perspective);
    EXPECT_EQ(input->getWindow(), window);
    EXPECT_EQ(global->getActiveWindow(), window);
    EXPECT_EQ(global->getActivePerspective(), perspective);
    EXPECT_FALSE(solver->paused);
    EXPECT_STREQ(global->getStartDirectory(), platform::currentDirectory().c_str());
}

TEST_F(WindowInputTest, DeactivationPausesUnlessTurnedOff)
{
    platform::postWindowMessage(window, M::ACTIVATE, platform::WA_INACTIVE, 0);
    pump();
    EXPECT_TRUE(logged("deactivate"));
    EXPECT_EQ(input->getReceiver(), nullptr);
    EXPECT_TRUE(solver->paused);

    platform::postWindowMessage(window, M::ACTIVATE, platform::WA_CLICKACTIVE, 0);
    pump();
    EXPECT_FALSE(solver->paused);
    EXPECT_EQ(input->getReceiver(), perspective);

    // The solver is running at this point, so the check below shows that the second deactivation
    // left it alone.
    global->setPauseWhenInactive(false);
    platform::postWindowMessage(window, M::ACTIVATE, platform::WA_INACTIVE, 0);
    pump();
    EXPECT_FALSE(solver->paused);
}

TEST_F(WindowInputTest, SizesReachThePerspective)
{
    perspectiveLog.calls.clear();
    platform::setClientSize(window, 800, 500);
    pump();
    EXPECT_EQ(perspectiveLog.calls, (std::vector<std::string>{"size 800x500"}));

    perspectiveLog.calls.clear();
    // A size message packs the width into the low 16 bits and the height into the next 16: 300 and
    // 200 give 13107500.
    const intptr_t size = 300 | (200 << 16);
    platform::postWindowMessage(window, M::SIZE, platform::SIZE_MINIMIZED, size);
    platform::postWindowMessage(window, M::ENTER_SIZE_MOVE, 0, 0);
    platform::postWindowMessage(window, M::SIZE, platform::SIZE_RESTORED, size); // ignored while sizing
    platform::postWindowMessage(window, M::EXIT_SIZE_MOVE, 0, 0);
    platform::postWindowMessage(window, M::SIZE, platform::SIZE_MAXIMIZED, size);
    pump();
    int32_t x, y;
    platform::getWindowPosition(window, x, y);
    // The minimized and the restored message add no calls. Leaving the sizing mode reports the
    // window's real position and its real size, still 800x500, and not the 300x200 of the ignored
    // message. The maximized message then reports 0,0 and the size it carries.
    EXPECT_EQ(perspectiveLog.calls,
              (std::vector<std::string>{"position " + std::to_string(x) + "," + std::to_string(y), "size 800x500",
                                        "position 0,0", "size 300x200"}));
}

TEST_F(WindowInputTest, AltF4ClosesAndOtherSystemKeysAreSwallowed)
{
    key(56, true); // Alt alone
    pump();
    key(56, false);
    key(68, true); // F10
    key(68, false);
    pump();
    // Alt by itself and F10 are system keys too, but neither may count as a request to close.
    EXPECT_EQ(scheduler->stops, 0);
    key(56, true);
    key(62, true); // F4 with Alt
    pump();
    EXPECT_EQ(scheduler->stops, 1);
    key(62, false);
    key(56, false);
    pump();
}

TEST_F(WindowInputTest, CloseAndQuitStopTheScheduler)
{
    platform::postWindowMessage(window, M::CLOSE, 0, 0);
    pump();
    EXPECT_EQ(scheduler->stops, 1);
    // The keyboard menu command must leave the count at 1, while the close command after it raises
    // it to 2: each close request calls stop again.
    platform::postWindowMessage(window, M::SYS_COMMAND, platform::SC_KEYMENU, 0);
    pump();
    EXPECT_EQ(scheduler->stops, 1);
    platform::postWindowMessage(window, M::SYS_COMMAND, platform::SC_CLOSE, 0);
    pump();
    EXPECT_EQ(scheduler->stops, 2);
}

TEST_F(WindowInputTest, WindowedPlacementAndFullScreenSwitch)
{
    uint16_t desktopWidth, desktopHeight;
    global->getDesktopSize(desktopWidth, desktopHeight);
    ASSERT_GT(desktopWidth, 0);
    int viewStorage = 0;
    // The view is only an address with no IView behind it. The code under test may store it and
    // hand it on to the perspective, but a call through it would crash.
    IView* view = reinterpret_cast<IView*>(&viewStorage);

    perspectiveLog.calls.clear();
    placeDisplay(perspective, view, "Vyrant", 640, 480, false);
    EXPECT_EQ(platform::getWindowTitle(window), "Vyrant");
    int32_t x, y;
    platform::getWindowPosition(window, x, y);
    // The window is centred across the desktop but has just a quarter of the spare height above
    // it. On a 1920x1080 desktop, 640x480 lands at 640,150.
    EXPECT_EQ(x, (desktopWidth - 640) / 2);
    EXPECT_EQ(y, (desktopHeight - 480) / 4);
    EXPECT_TRUE(logged("size 640x480"));
    EXPECT_TRUE(logged("view at 0,0"));

    // The game's switches go through the window global.
    struct cTestGame : cGame {
        void init(const char*, cPerspective*, IView*) override {}
        void shutdown() override {}
        ICamera* getCamera() override { return nullptr; }
        void print() override {}
        void echo() override {}
    } game;
    // init() is a stub, so the perspective and view it would otherwise have to supply are set by
    // hand before the switches use them.
    game.perspective = perspective;
    game.view = view;
    perspectiveLog.calls.clear();
    game.switchToFullscreen();
    EXPECT_EQ(global->isFullscreen(), 1);
    // The desktop size depends on the machine, so the expected placement is computed here. A
    // 1920x1080 desktop would give a view of 1440x1080 at 240,0.
    tViewPlacement fit = fitViewToDesktop(1024, 768, desktopWidth, desktopHeight);
    EXPECT_EQ(perspectiveLog.calls,
              (std::vector<std::string>{"size " + std::to_string(desktopWidth) + "x" + std::to_string(desktopHeight),
                                        "view size " + std::to_string(fit.width) + "x" + std::to_string(fit.height),
                                        "view at " + std::to_string(fit.x) + "," + std::to_string(fit.y)}));
    perspectiveLog.calls.clear();
    game.switchToWindowed(800, 600);
    EXPECT_EQ(global->isFullscreen(), 0);
    // In a window the view takes the full size asked for and sits at the origin, with no fitting
    // to an aspect ratio.
    EXPECT_EQ(perspectiveLog.calls, (std::vector<std::string>{"size 800x600", "view size 800x600", "view at 0,0"}));
}

TEST(FileDialog, ReturnsSlashedPathsAndTheDefaultExtension)
{
    char extension[16];
    // The filter is a list of label and pattern pairs, each text ended by a null; the literal's
    // own null closes the list. Entries are counted from 1, and the extension is the first pattern
    // without its star, so "*.klf;*.xml" gives ".klf".
    const char filter[] = "Levels\0*.klf;*.xml\0All\0*.*\0";
    cWin32FileDialog::defaultExtension(filter, 1, extension, sizeof extension);
    EXPECT_STREQ(extension, ".klf");
    cWin32FileDialog::defaultExtension(filter, 2, extension, sizeof extension);
    EXPECT_STREQ(extension, ".*");

    cWin32FileDialog dialog;
    // The bar separates the chosen files. The first has backslashes, which must come back as
    // slashes.
    platform::setFileDialogAnswer("c:\\levels\\a.klf|c:/levels/b.klf");
    const char* const* names = dialog.getOpenFileNames(filter, 1, "c:/levels", "Open", true);
    ASSERT_NE(names, nullptr);
    EXPECT_STREQ(names[0], "c:/levels/a.klf");
    EXPECT_STREQ(names[1], "c:/levels/b.klf");
    EXPECT_EQ(names[2], nullptr);

    platform::setFileDialogAnswer("/tmp/out");
    // The answer has no extension, so the one from filter entry 1 is added.
    EXPECT_STREQ(dialog.getSaveFileName(filter, 1, "", "Save"), "/tmp/out.klf");

    LogScope log;
    platform::setFileDialogAnswer(std::string(6000, 'a') + "|" + std::string(6000, 'b'));
    EXPECT_EQ(dialog.getOpenFileNames(filter, 1, "", "Open", true), nullptr);
    // Two names of 6000 characters with a null each, plus one null to end the list, make 12003.
    // The call then returns null rather than a shortened list.
    EXPECT_TRUE(log->contains("Buffer too small: 10000\t Required buffer size: 12003"));
    platform::setFileDialogAnswer("");
}

} // namespace
