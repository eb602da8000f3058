/*
 * Runs the ready-made hotkey functions, through injected keys or by direct calls, and checks what
 * they do to the scheduler, the mouse capture, the kernel timer and the debug service calls. The
 * debug calls are replaced by lambdas that append to one shared list, so the tests that use it
 * clear it first and reset the calls at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inputfixture.h"
#include "kernel/hotkeys.h"
#include "kernel/kerneltimer.h"
#include "platform/os/clock.h"

namespace {

std::vector<std::string> called;

TEST_F(WindowInputTest, QuitAndMouseCaptureKeys)
{
    input->setActiveScope(0);
    ASSERT_TRUE(input->registerHotkey(0, hotkeyQuit, 1, 0, KEY_PRESSED, nullptr));
    ASSERT_TRUE(input->registerHotkey(0, hotkeyToggleMouseCapture, 66, 0, KEY_PRESSED, nullptr));
    key(1, true);
    pass();
    EXPECT_EQ(scheduler->stops, 1);

    // F8 twice captures and releases; the flag outlives the scope it was pressed in.
    const bool before = isMouseCaptureToggled();
    for (int press = 0; press < 2; ++press) {
        // Press and release get a pass each, because the hotkey fires on the press and the key
        // must be up again before it can fire a second time.
        key(66, true);
        pass();
        key(66, false);
        pass();
        EXPECT_EQ(isMouseCaptureToggled(), press == 0 ? !before : before);
    }
    EXPECT_EQ(input->getCaptureState(), before ? cWin32Input::MOUSE_CAPTURED : cWin32Input::MOUSE_FREE);
}

// The clock counts microseconds: 250000 more must read as 0.25 seconds. It is a global so that the
// lambda given to the clock can read it without a capture.
uint64_t fakeNow = 0;

TEST(DebugHotkeys, FrameCaptureFixesTheFrameRate)
{
    platform::setClockSource([] { return fakeNow; });
    createKernelContext();
    auto* timer = new cWin32KernelTimer();
    setKernelService(ClassID::KERNEL_TIMER, timer);
    debugServiceCalls().setFrameCapture = [](bool on) { called.push_back(on ? "capture on" : "capture off"); };
    called.clear();

    hotkeyStartFrameCapture(nullptr);
    // A whole second goes by, but during frame capture the timer must still report a thirtieth.
    fakeNow += 1000000;
    timer->update();
    EXPECT_NEAR(timer->getDeltaSeconds(), 1.0f / 30.0f, 1e-6f);
    hotkeyStopFrameCapture(nullptr);
    fakeNow += 250000;
    timer->update();
    EXPECT_NEAR(timer->getDeltaSeconds(), 0.25f, 1e-6f);
    EXPECT_EQ(called, (std::vector<std::string>{"capture on", "capture off"}));

    debugServiceCalls() = tDebugServiceCalls{};
    unregisterKernelClass(ClassID::KERNEL_TIMER);
    destroyKernelContext();
    // Takes the fake clock out again, or later tests would run on a time that stands still.
    platform::setClockSource(nullptr);
}

// A stand-in for a service slot that only needs to be filled.
struct cPresent : cBase {
    void print() override {}
    void echo() override {}
};

TEST(DebugHotkeys, StepsRunOnlyForServicesThatExist)
{
    createKernelContext();
    called.clear();
    tDebugServiceCalls& calls = debugServiceCalls();
    calls.reloadSoundConfiguration = [] { called.push_back("sound"); };
    calls.resetPhysicsDynamics = [] { called.push_back("physics"); };
    // Replay slot 0 belongs to F5 and slot 4 to F1.
    calls.replay[0] = [] { called.push_back("F5"); };
    calls.replay[4] = [] { called.push_back("F1"); };

    // Without services the reload and the replay keys do nothing.
    hotkeyReloadConfiguration(nullptr);
    hotkeyReplayF1(nullptr);
    hotkeyTakeScreenshot(nullptr);
    hotkeySwitchInputComponent(nullptr);
    EXPECT_TRUE(called.empty());

    cPresent sound, replay;
    setKernelService(ClassID::SOUND, &sound);
    setKernelService(ClassID::REPLAY_SYSTEM, &replay);
    hotkeyReloadConfiguration(nullptr);
    hotkeyReplayF1(nullptr);
    hotkeyReplayF5(nullptr);
    hotkeyReplayF2(nullptr); // installed by nobody
    EXPECT_EQ(called, (std::vector<std::string>{"sound", "F1", "F5"}));

    // The slots point at local objects, so they are emptied before the context is destroyed.
    setKernelService(ClassID::SOUND, nullptr);
    setKernelService(ClassID::REPLAY_SYSTEM, nullptr);
    calls = tDebugServiceCalls{};
    destroyKernelContext();
}

} // namespace
