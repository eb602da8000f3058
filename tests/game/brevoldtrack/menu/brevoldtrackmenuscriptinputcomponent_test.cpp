// The menu's input: any key with its modifiers, the mouse and any pad input
// reach the menu script; held keys repeat, pad axes push at most every tenth
// of a second, on a clock the test sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/brevoldtrack/brevoldtrack.h"
#include "game/brevoldtrack/menu/brevoldtrackmenukeys.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuscriptinputcomponent.h"
#include "game/brevoldtrack/profile/brevoldtrackprofile.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/kerneltimer.h"
#include "support/logcapture.h"

namespace {

class cSetClock : public cWin32KernelTimer {
public:
    float getTimeSeconds() override { return seconds; }
    float seconds = 10.0f;
};

// What the menu script would be told.
class cRecordingMenuInput : public cBrevoldTrackMenuScriptInputComponent {
public:
    cRecordingMenuInput() : cBrevoldTrackMenuScriptInputComponent(nullptr) {}
    std::vector<std::string> calls;

protected:
    void sendKey(int32_t code, float value) override
    {
        calls.push_back("key " + std::to_string(code) + (value == MENU_KEY_PRESS ? "" : " " + std::to_string(value)));
    }
    void sendMouseMove(int32_t x, int32_t y) override
    {
        calls.push_back("move " + std::to_string(x) + " " + std::to_string(y));
    }
    void sendMouseButton(int32_t x, int32_t y, uint32_t button) override
    {
        calls.push_back("button " + std::to_string(button) + " at " + std::to_string(x) + " " + std::to_string(y));
    }
};

class BrevoldTrackMenuInput : public testing::Test {
protected:
    BrevoldTrackMenuInput()
    {
        createKernelContext();
        setKernelService(ClassID::KERNEL_TIMER, &clock);
        saved = globalBrevoldTrackProfile;
        globalBrevoldTrackProfile = &profile;
        // Steering on the pad's first axis, accelerate on the second.
        for (uint8_t id = 0; id < 10; ++id) profile.setControlKey(id, 0);
        profile.setControlKey(3, 300);
        profile.setControlKey(4, 300);
        profile.setControlKey(0, 301);
    }
    ~BrevoldTrackMenuInput() override
    {
        globalBrevoldTrackProfile = saved;
        setKernelService(ClassID::KERNEL_TIMER, nullptr);
        destroyKernelContext();
    }

    cSetClock clock;
    cBrevoldTrackProfile profile;
    cBrevoldTrackProfile* saved = nullptr;
    cRecordingMenuInput input;
};

constexpr uint8_t PRESSED = 1, HELD = 2, RELEASED = 4;

} // namespace

TEST_F(BrevoldTrackMenuInput, KeymapIsAnyKeyTheMouseAndAnyPadInput)
{
    LogScope log;
    const std::vector<uint16_t> expected = {KeyCode::ANY_KEY,    KeyCode::MOUSE_X,     KeyCode::MOUSE_Y,
                                            KeyCode::MOUSE_LEFT, KeyCode::MOUSE_RIGHT, KeyCode::ANY_JOYSTICK};
    ASSERT_EQ(input.getNKeymap(), expected.size());
    for (uint16_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(input.getKeymapCode(i), expected[i]);
        EXPECT_EQ(input.getControlState(i), 0);
    }
    EXPECT_EQ(input.getKeymapCode(6), 0xFFFF);
    EXPECT_TRUE(log->contains("index < nKeymap"));
}

TEST_F(BrevoldTrackMenuInput, KeysAndHeldKeysReachTheMenu)
{
    struct tEvent {
        float time;
        uint16_t code;
        uint8_t state;
        const char* call; // null: nothing reaches the menu
    };
    // Shift + A (modifier 4 x 4096 + 30) as the input service codes it, then
    // the down arrow held: a repeat 0.3 s after the first pass that sees it
    // held, then every 0.06 s. A tap seen held only after a stalled pass
    // stays one press.
    const tEvent events[] = {
        {10.0f, 4 * 4096 + 30, PRESSED, "key 16414"},
        {10.0f, 208, PRESSED, "key 208"},
        {10.02f, 208, HELD, nullptr},
        {10.35f, 208, HELD, nullptr},
        {10.39f, 208, HELD, "key 208"},
        {10.42f, 208, HELD, nullptr},
        {10.46f, 208, HELD, "key 208"},
        {10.6f, 4 * 4096 + 30, HELD, nullptr}, // only the last pressed key repeats
        {10.7f, 208, RELEASED, nullptr},
        {10.8f, 400, PRESSED, "key 400"}, // a pad button
        {11.0f, 28, PRESSED, "key 28"},
        {11.5f, 28, HELD, nullptr}, // the pass after the press took half a second
        {11.55f, 28, RELEASED, nullptr},
    };
    for (const tEvent& e : events) {
        clock.seconds = e.time;
        input.calls.clear();
        input.handleKeyevent(e.code, e.state);
        EXPECT_EQ(input.calls, e.call ? std::vector<std::string>{e.call} : std::vector<std::string>{})
            << e.time << " " << e.code;
    }
}

TEST_F(BrevoldTrackMenuInput, MouseMovesAndButtonPressesReachTheMenu)
{
    input.handleMouseevent(1, 100.7f);
    input.handleMouseevent(2, 50.0f);
    input.handleMouseevent(2, 50.2f); // the same whole position: no move
    input.handleMouseevent(3, 1.0f);
    input.handleMouseevent(3, 1.0f); // still down: no second press
    input.handleMouseevent(3, 0.0f);
    input.handleMouseevent(4, 1.0f);
    input.handleMouseevent(9, 1.0f);
    const std::vector<std::string> expected = {"move 100 -1", "move 100 50", "button 243 at 100 50",
                                               "button 244 at 100 50"};
    EXPECT_EQ(input.calls, expected);
}

TEST_F(BrevoldTrackMenuInput, PadAxesPushOffRestAtMostEveryTenthOfASecond)
{
    struct tEvent {
        float time;
        uint16_t axis;
        float x;
        bool reaches;
    };
    const tEvent events[] = {
        {10.0f, 300, 0.5f, false},   // at rest; still counts as the axis's event
        {10.05f, 300, 0.8f, false},  // within a tenth of a second of the last
        {10.11f, 300, 0.8f, true},
        {10.15f, 301, 0.2f, true},   // another key's axis has its own time
        {10.25f, 300, 1.0f, false},  // full deflection is not a push
        {10.40f, 300, 0.55f, false}, // inside the dead zone
        {10.41f, 302, 0.2f, true},   // an axis no key uses is not held back
        {10.42f, 302, 0.2f, true},
    };
    for (const tEvent& e : events) {
        clock.seconds = e.time;
        input.calls.clear();
        input.handleAxisevent(e.axis, e.x);
        EXPECT_EQ(input.calls.size(), e.reaches ? 1u : 0u) << e.time << " " << e.axis;
    }
}
