/*
 * Connects the program's windows to the rest of the kernel. The constructor starts the video
 * system and hands out callbacks for window messages, the scheduler's message pump and idle wait,
 * and display switching; the destructor takes them back. Messages enter at windowProcedure, which
 * finds the global service and passes them to handle, and from there they reach perspectives,
 * input and the scheduler. Perspectives are called through a table of function pointers, and each
 * pointer is tested before its call. The window list pairs each window with its perspective, and
 * the active entry decides which window gets the title and the placement.
 */
#include "kernel/win32/global.h"

#include <cstddef>
#include <cstring>
#include <string>

#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/window/perspectivecalls.h"
#include "kernel/dependencysolver.h"
#include "kernel/game.h"
#include "kernel/scheduler.h"
#include "kernel/win32/input.h"
#include "platform/os/files.h"

namespace {

// Kept outside the object because the static getter reads it; constructing a cWin32Global sets it
// back to true.
bool pauseWhenInactive = true;

// Looked up afresh on each call. The callers test for null, because callbacks can run while no
// global service is registered.
cWin32Global* global()
{
    return kernelService<cWin32Global>(ClassID::GLOBAL);
}

// Splits a size message's parameter: the low 16 bits are the width and the next 16 the height, so
// 0x02580320 gives 800 by 600.
void sizeOf(uintptr_t lParam, uint16_t& width, uint16_t& height)
{
    width = uint16_t(lParam & 0xFFFF);
    height = uint16_t((lParam >> 16) & 0xFFFF);
}

void pumpWindowMessages()
{
    platform::pumpMessages();
}

// Gives the window the whole desktop and fits the view inside it. The view's present size is read
// before the window is resized, because the fit is worked out from it; without a view or a size
// call, 0 by 0 goes into the fit.
void switchToFullscreen(cGame* game)
{
    cWin32Global* windows = global();
    if (!windows) return;
    windows->setFullscreen(1);
    uint16_t desktopWidth = 0, desktopHeight = 0;
    windows->getDesktopSize(desktopWidth, desktopHeight);
    tPerspectiveCalls& calls = perspectiveCalls();
    uint16_t viewWidth = 0, viewHeight = 0;
    if (calls.getViewSize && game->view) calls.getViewSize(game->view, viewWidth, viewHeight);
    tViewPlacement placement = fitViewToDesktop(viewWidth, viewHeight, desktopWidth, desktopHeight);
    if (calls.setWindowSize && game->perspective) calls.setWindowSize(game->perspective, desktopWidth, desktopHeight);
    if (game->view) {
        if (calls.setViewSize) calls.setViewSize(game->view, uint16_t(placement.width), uint16_t(placement.height));
        if (calls.setViewPosition) calls.setViewPosition(game->view, int16_t(placement.x), int16_t(placement.y));
    }
}

// Window and view get the same size here, so the view starts at 0, 0 with no border to leave free.
void switchToWindowed(cGame* game, uint16_t width, uint16_t height)
{
    cWin32Global* windows = global();
    if (!windows) return;
    windows->setFullscreen(0);
    tPerspectiveCalls& calls = perspectiveCalls();
    if (calls.setWindowSize && game->perspective) calls.setWindowSize(game->perspective, width, height);
    if (game->view) {
        if (calls.setViewSize) calls.setViewSize(game->view, width, height);
        if (calls.setViewPosition) calls.setViewPosition(game->view, 0, 0);
    }
}

} // namespace

cWin32Global::cWin32Global()
{
    classId = ClassID::GLOBAL;
    // A failure here does not stop construction. It is remembered in videoUp, which then skips the
    // hidden window, makes the desktop 0 by 0 and keeps the destructor from shutting down a system
    // that never started.
    videoUp = platform::initVideo();
    if (!videoUp) KLOG_WRN(MODULE_KERNEL, "cWin32Global::cWin32Global", "No video system: windows cannot be made");
    else if (platform::startedWithoutDisplay())
        KLOG_WRN(MODULE_KERNEL, "cWin32Global::cWin32Global",
                 "No display found (DISPLAY and WAYLAND_DISPLAY are unset): running without a visible window");
    // Set before the first window is made, so messages sent during its creation already have a
    // procedure. Until the global service can be found, that procedure hands them to the default
    // one.
    platform::setWindowProcedure(windowProcedure);
    if (videoUp) hiddenWindow = platform::createWindow("Korvane D3D - Hidden Window", 0, 0, 1, 1, platform::WINDOW_HIDDEN);
    hideSystemCursor();

    std::string directory = platform::currentDirectory();
    // A longer path is cut to its first 1000 characters.
    if (directory.size() > MAX_START_DIRECTORY) directory.resize(MAX_START_DIRECTORY);
    startDirectory = duplicateString(directory.c_str());
    KLOG_DBG(MODULE_KERNEL, "cWin32Global::cWin32Global", DBG_0, "StartDir: %s", startDirectory);
    fullscreen = 0;
    pauseWhenInactive = true;

    // The scheduler and the game code hold plain function pointers to these, not the object, so
    // the destructor has to clear them itself.
    cScheduler::setMessagePump(pumpWindowMessages);
    cScheduler::setIdleWait(platform::waitForMessages);
    tDisplaySwitches switches;
    switches.toFullscreen = switchToFullscreen;
    switches.toWindowed = switchToWindowed;
    setDisplaySwitches(switches);
}

cWin32Global::~cWin32Global()
{
    // The hooks go first, so neither the scheduler nor a display switch can call in while the
    // members are being freed.
    setDisplaySwitches(tDisplaySwitches{});
    cScheduler::setMessagePump(nullptr);
    cScheduler::setIdleWait(nullptr);
    entries.clear();
    delete[] startDirectory;
    // Teardown order matters: the hidden window needs a running video system to be destroyed, so
    // the shutdown comes last.
    if (hiddenWindow) platform::destroyWindow(hiddenWindow);
    platform::setWindowProcedure(nullptr);
    if (videoUp) platform::shutdownVideo();
}

void cWin32Global::setWindowTitle(const char* title)
{
    platform::setWindowTitle(getActiveWindow(), title);
}

// Only records the flag. Sizes and positions are changed by the display switches and placeDisplay.
void cWin32Global::setFullscreen(uint8_t flag)
{
    fullscreen = flag;
}

uint8_t cWin32Global::isFullscreen()
{
    return fullscreen;
}

// The active index starts at 0, so the first window added counts as active even before an
// activation message arrives. When the list is full the window is left out and an error is logged.
void cWin32Global::addPerspective(cPerspective* perspective, platform::tWindowHandle window)
{
    if (!entries.append(tWindowEntry{window, perspective}))
        KLOG_ERR(MODULE_KERNEL, "cWin32Global::addPerspective", "No room for another window");
}

// An empty list is reported as a failed assertion here, while getActiveWindow quietly returns null
// for the same case.
cPerspective* cWin32Global::getActivePerspective()
{
    if (activeEntry >= entries.count) {
        if (globalLog)
            globalLog->assert_(MODULE_KERNEL, "cWin32Global::getActivePerspective", __FILE__, __LINE__, "ASSERT %s %s:%d",
                               "aPerspective < nPerspective", __FILE__, __LINE__);
        return nullptr;
    }
    return entries[activeEntry].perspective;
}

platform::tWindowHandle cWin32Global::getActiveWindow()
{
    return activeEntry < entries.count ? entries[activeEntry].window : nullptr;
}

void cWin32Global::getDesktopSize(uint16_t& width, uint16_t& height)
{
    int32_t w = 0, h = 0;
    if (videoUp) platform::getDesktopSize(w, h);
    width = uint16_t(w);
    height = uint16_t(h);
}

// Takes effect the next time a window loses the focus; it does not freeze or resume anything by
// itself.
void cWin32Global::setPauseWhenInactive(bool flag)
{
    pauseWhenInactive = flag;
}

bool cWin32Global::getPauseWhenInactive()
{
    return pauseWhenInactive;
}

const char* cWin32Global::getStartDirectory()
{
    return startDirectory;
}

// A static function, as the platform layer takes a plain function pointer; the object is found
// through the kernel.
intptr_t cWin32Global::windowProcedure(platform::tWindowHandle window, platform::tWindowMessage message, uintptr_t wParam,
                                       intptr_t lParam)
{
    if (cWin32Global* self = global()) return self->handle(window, message, wParam, lParam);
    return platform::defaultWindowProcedure(window, message, wParam, lParam);
}

// Handles both gaining and losing the focus. A window outside the list, such as the hidden one,
// leaves the active index as it was and the perspective null, so no perspective is called, though
// input and the class filter are still updated.
void cWin32Global::activate(platform::tWindowHandle window, bool active)
{
    cPerspective* perspective = nullptr;
    for (uint8_t i = 0; i < entries.count; ++i) {
        if (entries[i].window != window) continue;
        activeEntry = i;
        perspective = entries[i].perspective;
        break;
    }
    auto* input = kernelService<cWin32Input>(ClassID::INPUT);
    auto* solver = kernelService<IDependencySolver>(ClassID::DEPENDENCY_SOLVER);
    tPerspectiveCalls& calls = perspectiveCalls();
    if (!active) {
        // Input is dropped only if it still belongs to this perspective. If another window was
        // activated first, its claim must survive this late message.
        if (input && input->getReceiver() == perspective) input->setWindow(nullptr, nullptr);
        if (perspective && calls.deactivate) calls.deactivate(perspective);
        // A frozen frame lets the program wait in the background; never under a
        // debugger, where a breakpoint takes the focus away.
        if (solver && pauseWhenInactive && !platform::isDebuggerAttached()) solver->enableClassFilter();
        return;
    }
    // Input is redirected before the perspective is told, so its activate call already finds input
    // pointing at it.
    if (input) input->setWindow(perspective, window);
    if (perspective && calls.activate) calls.activate(perspective);
    // Lifted without asking pauseWhenInactive: if the option was turned off while the program was
    // frozen, it still wakes up.
    if (solver && !platform::isDebuggerAttached()) solver->disableClassFilter();
}

intptr_t cWin32Global::handle(platform::tWindowHandle window, platform::tWindowMessage message, uintptr_t wParam,
                              intptr_t lParam)
{
    using M = platform::tWindowMessage;
    tPerspectiveCalls& calls = perspectiveCalls();
    switch (message) {
    case M::SIZE: {
        // Sizes during a drag are skipped because EXIT_SIZE_MOVE applies the final one. A
        // minimised window is skipped too, so its perspective keeps the last real size.
        if (movingOrSizing || wParam == platform::SIZE_MINIMIZED) return 0;
        uint16_t width, height;
        sizeOf(uintptr_t(lParam), width, height);
        for (uint8_t i = 0; i < entries.count; ++i) {
            if (entries[i].window != window || !entries[i].perspective) continue;
            // A maximised window is first put at 0, 0 and then sized like the others.
            if (wParam == platform::SIZE_MAXIMIZED && calls.setWindowPosition)
                calls.setWindowPosition(entries[i].perspective, 0, 0);
            if (calls.setWindowSize) calls.setWindowSize(entries[i].perspective, width, height);
        }
        return 0;
    }
    case M::ACTIVATE:
        activate(window, wParam != platform::WA_INACTIVE);
        return platform::defaultWindowProcedure(window, message, wParam, lParam);
    case M::CLOSE:
    case M::QUIT:
        // Closing only asks the main loop to stop; the message still goes on to the default
        // procedure.
        if (auto* scheduler = kernelService<cScheduler>(ClassID::SCHEDULER)) scheduler->stop();
        return platform::defaultWindowProcedure(window, message, wParam, lParam);
    case M::SET_CURSOR:
        platform::setNoCursor();
        return platform::defaultWindowProcedure(window, message, wParam, lParam);
    case M::GET_MIN_MAX_INFO:
        // Keeps the user from dragging a window smaller than 100 by 100.
        if (auto* limits = reinterpret_cast<platform::tMinMaxInfo*>(lParam)) {
            limits->minTrackWidth = 100;
            limits->minTrackHeight = 100;
        }
        return platform::defaultWindowProcedure(window, message, wParam, lParam);
    case M::SYS_KEY_DOWN:
    case M::SYS_KEY_UP:
        // Only Alt+F4 gets through, so that it closes the window.
        if (wParam == platform::VK_F4 && (lParam & platform::KEY_DATA_ALT))
            return platform::defaultWindowProcedure(window, message, wParam, lParam);
        // Other system keys end here, so pressing Alt alone does not send the focus to the window
        // menu.
        return 0;
    case M::SYS_COMMAND:
        // Returning 0 keeps the default procedure from acting on these commands, so the screen
        // saver and monitor power saving are not started through this window.
        if (wParam == platform::SC_SIZE || wParam == platform::SC_MOVE || wParam == platform::SC_KEYMENU ||
            wParam == platform::SC_SCREENSAVE || wParam == platform::SC_MONITORPOWER)
            return 0;
        return platform::defaultWindowProcedure(window, message, wParam, lParam);
    case M::ENTER_SIZE_MOVE: movingOrSizing = 1; return 0;
    case M::EXIT_SIZE_MOVE: {
        movingOrSizing = 0;
        // SIZE messages were ignored during the drag, so the result is asked from the platform
        // once: the position, and the client size.
        int32_t x = 0, y = 0, width = 0, height = 0;
        platform::getWindowPosition(window, x, y);
        platform::getClientSize(window, width, height);
        for (uint8_t i = 0; i < entries.count; ++i) {
            if (entries[i].window != window || !entries[i].perspective) continue;
            if (calls.setWindowPosition) calls.setWindowPosition(entries[i].perspective, x, y);
            if (calls.setWindowSize) calls.setWindowSize(entries[i].perspective, uint16_t(width), uint16_t(height));
        }
        return 0;
    }
    }
    return platform::defaultWindowProcedure(window, message, wParam, lParam);
}

void showSystemCursor()
{
    // showCursor changes a count and returns it, and the cursor shows from 0 up, so one call may
    // not do. From -2 the calls return -1 and then 0, which ends the loop.
    while (platform::showCursor(true) < 0) {
    }
    platform::setArrowCursor();
}

void hideSystemCursor()
{
    // The opposite walk: from 1 the calls return 0 and then -1, where the cursor is hidden.
    while (platform::showCursor(false) >= 0) {
    }
}

void showMessageBox(const char* title, const char* text)
{
    // Null texts are replaced for the log, whose %s needs a string; the box gets the pointers as
    // given.
    KLOG_MSG(MODULE_KERNEL, "showMessageBox", "%s: %s", title ? title : "", text ? text : "");
    platform::showMessageBox(title, text);
}

// Does nothing without the global service. The perspective and the view may each be null, and only
// their own steps are then skipped.
void placeDisplay(cPerspective* perspective, IView* view, const char* title, int32_t width, int32_t height,
                  bool fullscreen)
{
    cWin32Global* windows = global();
    if (!windows) return;
    tPerspectiveCalls& calls = perspectiveCalls();
    windows->setWindowTitle(title);
    if (perspective && calls.setCursorState) calls.setCursorState(perspective, 0);
    // The view goes into the perspective's slot 0 before either is sized.
    if (perspective && view && calls.setView) calls.setView(perspective, 0, view);
    uint16_t desktopWidth = 0, desktopHeight = 0;
    windows->getDesktopSize(desktopWidth, desktopHeight);
    if (fullscreen) {
        // Full screen gives the window the desktop's size and lets the view take the fitted
        // rectangle, so the requested size serves only as input to the fit.
        tViewPlacement placement = fitViewToDesktop(width, height, desktopWidth, desktopHeight);
        if (perspective && calls.setWindowSize) calls.setWindowSize(perspective, desktopWidth, desktopHeight);
        if (view && calls.setViewSize) calls.setViewSize(view, uint16_t(placement.width), uint16_t(placement.height));
        if (view && calls.setViewPosition) calls.setViewPosition(view, int16_t(placement.x), int16_t(placement.y));
        return;
    }
    if (perspective && calls.setWindowSize) calls.setWindowSize(perspective, uint16_t(width), uint16_t(height));
    if (view && calls.setViewSize) calls.setViewSize(view, uint16_t(width), uint16_t(height));
    if (view && calls.setViewPosition) calls.setViewPosition(view, 0, 0);
    // The window is moved last, once it has its windowed size. The full-screen branch returns
    // earlier and leaves the window's position alone.
    tViewPlacement place = placeWindowOnDesktop(width, height, desktopWidth, desktopHeight);
    platform::setWindowPosition(windows->getActiveWindow(), place.x, place.y);
}

cBase* createWin32Global()
{
    return new cWin32Global();
}
