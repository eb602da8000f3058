// The in-race windows' keymap: the screen keys, the pad's directions and
// buttons, and the player's own keys standing in for them; keys pulse on the
// press, a pad axis bound as a key pushes at most every tenth of a second.
#include <gtest/gtest.h>

#include "game/brevoldtrack/brevoldtrack.h"
#include "game/brevoldtrack/hud/brevoldtrackgamewindowscriptinputcomponent.h"
#include "game/brevoldtrack/profile/brevoldtrackprofile.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/kerneltimer.h"

namespace {

class cSetClock : public cWin32KernelTimer {
public:
    float getTimeSeconds() override { return seconds; }
    float seconds = 10.0f;
};

class BrevoldTrackGameWindowInput : public testing::Test {
protected:
    BrevoldTrackGameWindowInput()
    {
        createKernelContext();
        setKernelService(ClassID::KERNEL_TIMER, &clock);
        saved = globalBrevoldTrackProfile;
        globalBrevoldTrackProfile = &profile;
        // Accelerate on W, brake on the down arrow (the screen key itself),
        // steering on the pad's first axis, nitro on the hat's north.
        for (uint8_t id = 0; id < 10; ++id) profile.setControlKey(id, 0);
        profile.setControlKey(0, 17);
        profile.setControlKey(1, 208);
        profile.setControlKey(3, 300);
        profile.setControlKey(5, 450);
    }
    ~BrevoldTrackGameWindowInput() override
    {
        globalBrevoldTrackProfile = saved;
        setKernelService(ClassID::KERNEL_TIMER, nullptr);
        destroyKernelContext();
    }
    static int32_t bindingOf(cBrevoldTrackGameWindowScriptInputComponent& c, uint16_t code)
    {
        for (uint16_t b = 0; b < c.getNKeymap(); ++b)
            if (c.getKeymapCode(b) == code) return b;
        return -1;
    }

    cSetClock clock;
    cBrevoldTrackProfile profile;
    cBrevoldTrackProfile* saved = nullptr;
};

constexpr uint8_t PRESSED = 1, HELD = 2, RELEASED = 4;

} // namespace

TEST_F(BrevoldTrackGameWindowInput, TheDefaultKeymapAddsOnlyTheProfileKeysThatDiffer)
{
    cBrevoldTrackGameWindowScriptInputComponent window;
    std::vector<uint16_t> codes;
    for (uint16_t i = 0; i < window.getNEntry(); ++i) codes.push_back(window.getEntry(i).code);
    // Brake is the down arrow and nitro a hat direction: neither adds an entry.
    const std::vector<uint16_t> expected = {200, 208, 203, 205, 28, 457, 455, 454, 456, 463,
                                            464, 240, 241, 243, 1,   450, 453, 17,  300, 0,   400};
    EXPECT_EQ(codes, expected);
    EXPECT_EQ(window.getEntry(17).alternativeCode, 200); // W stands for up
    EXPECT_EQ(window.getEntry(18).alternativeCode, 203); // the pad's axis for left
}

TEST_F(BrevoldTrackGameWindowInput, KeysPulseOnThePressThroughCodeAndAlternative)
{
    cBrevoldTrackGameWindowScriptInputComponent window;
    float up = 0.0f, down = 0.0f, enter = 0.0f;
    window.setKeyCallback(200, &up);
    window.setKeyCallback(208, &down);
    window.setKeyCallback(28, &enter);
    const struct {
        uint16_t code;
        uint8_t event;
        const float* field;
        float expected;
    } rows[] = {
        {17, PRESSED, &up, 1.0f},   // W, the profile's accelerate
        {17, HELD, &up, 0.0f},      // held: the press counted once
        {453, PRESSED, &down, 1.0f}, // hat south is down in the windows
        {453, RELEASED, &down, 0.0f},
        {450, PRESSED, &up, 1.0f},
        {400, PRESSED, &enter, 1.0f}, // pad button 0
    };
    for (const auto& row : rows) {
        const int32_t binding = bindingOf(window, row.code);
        ASSERT_GE(binding, 0) << row.code;
        window.handleKeyevent(uint16_t(binding), row.event);
        EXPECT_EQ(*row.field, row.expected) << "code " << row.code << " event " << int(row.event);
    }
}

TEST_F(BrevoldTrackGameWindowInput, APadAxisHeldAtItsEndPushesEveryTenthOfASecond)
{
    cBrevoldTrackGameWindowScriptInputComponent window;
    float left = 0.0f;
    window.setKeyCallback(203, &left);
    const int32_t binding = bindingOf(window, 300);
    ASSERT_GE(binding, 0);
    const struct {
        float dt, x, pushed;
    } rows[] = {
        {0.0f, 1.0f, 1.0f},   // held at its end
        {0.05f, 1.0f, 0.0f},  // too soon
        {0.1f, 1.0f, 1.0f},
        {0.1f, 0.55f, 0.0f},  // inside the dead zone
        {0.1f, 0.0f, 1.0f},
    };
    for (const auto& row : rows) {
        clock.seconds += row.dt;
        left = 0.0f;
        window.handleAxisevent(uint16_t(binding), row.x);
        EXPECT_EQ(left, row.pushed) << "x " << row.x;
    }
}
