/*
 * Runs the kernel's window and input services against a real perspective and a headless window.
 * The fixture registers both services, places one logging view in the perspective and ties the
 * perspective to the window. Tests then inject input or post window messages, let them through
 * with a message pump or pass(), and read the outcome from the event log or the perspective. The
 * last test works without the fixture because it checks what start-up registers and shutdown
 * removes.
 */
#include <gtest/gtest.h>

#include "implementation/kernel/kernelcontext.h"
#include "implementation/window/perspectivecalls.h"
#include "kernel/win32/global.h"
#include "kernel/win32/input.h"
#include "platform/input/inject.h"
#include "platform/window/window.h"
#include "window/perspective.h"
#include "window/windowinit.h"
#include "windowtestsupport.h"

using namespace windowtest;

namespace {

// The kernel's window and input services over a headless video system, with
// one window that shows a real perspective holding one stand-in view.
struct KernelHooksTest : ::testing::Test {
    // Shared with the view, which writes what it receives here; it must outlive the view.
    tEventLog events;
    cWin32Global* global = nullptr;
    cWin32Input* input = nullptr;
    platform::tWindowHandle window = nullptr;
    cTestView* view = nullptr;
    cPerspective* perspective = nullptr;

    void SetUp() override
    {
        createKernelContext();
        initWindow();
        global = new cWin32Global();
        setKernelService(ClassID::GLOBAL, global);
        input = new cWin32Input();
        setKernelService(ClassID::INPUT, input);
        window = platform::createWindow("test", 0, 0, 640, 480, 0);
        ASSERT_NE(window, nullptr);
        perspective = static_cast<cPerspective*>(getKernelObject(ClassID::PERSPECTIVE));
        ASSERT_NE(perspective, nullptr);
        // The name "main" is the prefix of this view's entries in the log.
        view = new cTestView(&events, "main", false);
        placeDisplay(perspective, view, "test", 640, 480, false);
        global->addPerspective(perspective, window);
        input->setWindow(perspective, window);
        // The mouse is read only while a scope is active.
        input->getScope(0);
        input->setActiveScope(0);
        platform::pumpMessages();
    }
    void TearDown() override
    {
        // Null here when the test has already released the perspective itself. The view goes after
        // it, since the perspective still refers to the view until then.
        releaseKernelObject(perspective);
        delete view;
        platform::destroyWindow(window);
        platform::pumpMessages();
        unregisterKernelClass(ClassID::INPUT);
        unregisterKernelClass(ClassID::GLOBAL);
        shutdownWindow();
        destroyKernelContext();
    }
    void pass()
    {
        // Pumping comes first so that resolve() works on what the test has just injected.
        platform::pumpMessages();
        input->resolve();
    }
};

} // namespace

TEST_F(KernelHooksTest, DisplaySetUpPlacesTheViewInTheWindow)
{
    EXPECT_EQ(perspective->getView(0), view);
    EXPECT_EQ(perspective->getWindowWidth(), 640);
    EXPECT_EQ(perspective->getWindowHeight(), 480);
    EXPECT_EQ(perspective->getWindowMode(), 0);
    uint16_t w, h;
    view->getSize(w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
}

TEST_F(KernelHooksTest, InputServiceSendsKeysAndTheMouse)
{
    // Drops whatever the set-up logged, because the whole log is compared below.
    events.clear();
    platform::injectMouseMotion(window, 100, 50, 0, 0);
    platform::injectKey(window, 30, true);
    pass();
    // The mouse's y is counted from the bottom: 480 - 50 = 430. The key is logged first although
    // the motion was injected first.
    EXPECT_EQ(events, (tEventLog{"main key 30", "main mouse 100,430 0"}));
}

TEST_F(KernelHooksTest, WindowSizeMessagesResizeThePerspective)
{
    // The size is packed as in a Win32 message, width in the low 16 bits and height in the high
    // 16.
    platform::postWindowMessage(window, platform::tWindowMessage::SIZE, platform::SIZE_RESTORED, 300 | (200 << 16));
    platform::pumpMessages();
    EXPECT_EQ(perspective->getWindowWidth(), 300);
    EXPECT_EQ(perspective->getWindowHeight(), 200);
    uint16_t w, h;
    view->getSize(w, h);
    EXPECT_EQ(w, 300) << "mode 0: the view follows the window";
}

TEST_F(KernelHooksTest, AReleasedPerspectiveIsNoLongerTheInputReceiver)
{
    EXPECT_EQ(input->getReceiver(), perspective);
    releaseKernelObject(perspective);
    // Keeps TearDown from releasing the same perspective a second time.
    perspective = nullptr;
    EXPECT_EQ(input->getReceiver(), nullptr);
    // With no receiver left, a key must still get through a pass without a crash.
    platform::injectKey(window, 30, true);
    pass();
}

TEST(WindowStartUp, RegistersThePerspectiveFactoryAndTheHooks)
{
    createKernelContext();
    initWindow();
    EXPECT_NE(perspectiveCalls().onMouseEvent, nullptr);
    cBase* made = getKernelObject(ClassID::PERSPECTIVE);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->classId, ClassID::PERSPECTIVE);
    // Released while the window code that made it is still set up.
    releaseKernelObject(made);
    shutdownWindow();
    EXPECT_EQ(getKernelFactory(ClassID::PERSPECTIVE), nullptr);
    EXPECT_EQ(perspectiveCalls().onMouseEvent, nullptr);
    destroyKernelContext();
}
