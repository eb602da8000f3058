// The keymaps of the race's summary, leaderboard and name-entry screens: the
// codes they bind, the flags they write for keys, pad axes and the mouse,
// and the name entry's key repeat, on a clock the test sets.
#include <gtest/gtest.h>

#include <vector>

#include "game/brevoldtrack/brevoldtrack.h"
#include "game/brevoldtrack/hud/brevoldtrackscreeninputcomponents.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/kerneltimer.h"

namespace {

class cSetClock : public cWin32KernelTimer {
public:
    float getTimeSeconds() override { return seconds; }
    float seconds = 10.0f;
};

class BrevoldTrackScreenInput : public testing::Test {
protected:
    BrevoldTrackScreenInput()
    {
        createKernelContext();
        setKernelService(ClassID::KERNEL_TIMER, &clock);
        // No player profile: its keys read as 0.
        profile = globalBrevoldTrackProfile;
        globalBrevoldTrackProfile = nullptr;
    }
    ~BrevoldTrackScreenInput() override
    {
        globalBrevoldTrackProfile = profile;
        setKernelService(ClassID::KERNEL_TIMER, nullptr);
        destroyKernelContext();
    }
    // The binding the input service uses for a code (codes first, then alternatives).
    static uint16_t bindingOf(cBrevoldTrackScreenInputComponent& c, uint16_t code)
    {
        for (uint16_t b = 0; b < c.getNKeymap(); ++b)
            if (c.getKeymapCode(b) == code) return b;
        ADD_FAILURE() << "no binding for " << code;
        return 0;
    }
    cSetClock clock;
    cBrevoldTrackProfile* profile = nullptr;
};

constexpr uint8_t PRESSED = 1, HELD = 2, RELEASED = 4;

std::vector<uint16_t> codesOf(cBrevoldTrackScreenInputComponent& c)
{
    std::vector<uint16_t> codes;
    for (uint16_t i = 0; i < c.getNEntry(); ++i) codes.push_back(c.getEntry(i).code);
    return codes;
}

} // namespace

TEST_F(BrevoldTrackScreenInput, KeymapsListTheirScreensCodes)
{
    // Without a profile its keys read as 0: the change-camera entry and the
    // accelerate, brake and nitro entries are there with code 0.
    cBrevoldTrackSummaryScreenScriptInputComponent summary;
    EXPECT_EQ(codesOf(summary), (std::vector<uint16_t>{200, 208, 28, 0, 1, 457, 455, 463, 464, 450, 453, 0, 0, 0, 400,
                                                       240, 241, 243}));
    cBrevoldTrackLeaderboardScriptInputComponent board;
    EXPECT_EQ(codesOf(board),
              (std::vector<uint16_t>{200, 208, 28, 0, 1, 450, 453, 0, 0, 0, 405, 400, 240, 241, 243}));
    cBrevoldTrackNameEnterScriptInputComponent name;
    EXPECT_EQ(codesOf(name), (std::vector<uint16_t>{200, 208, 203, 205, 28, 406, 407, 306, 307, 405, 404}));
    // The summary of a network race takes pad button 5 for Enter as well.
    summary.addKeymapEntry(405, 28);
    EXPECT_EQ(summary.getEntry(summary.getNEntry() - 1).alternativeCode, 28);
}

TEST_F(BrevoldTrackScreenInput, KeysWriteTheirFlagsThroughCodeAndAlternative)
{
    cBrevoldTrackSummaryScreenScriptInputComponent summary;
    int32_t up = 0, enter = 0;
    float mouseX = 0.0f, button = 0.0f;
    summary.setKeyCallback(200, &up);
    summary.setKeyCallback(28, &enter);
    summary.setKeyCallback(240, &mouseX);
    summary.setKeyCallback(243, &button);
    const struct {
        uint16_t code;
        uint8_t state;
        int32_t* flag;
        int32_t expected;
    } rows[] = {
        {200, PRESSED, &up, 1},
        {200, HELD, &up, 0},
        {450, PRESSED, &up, 1}, // hat north stands for the up arrow
        {200, RELEASED, &up, 0},
        {453, PRESSED, &up, 1}, // and so does hat south, on this screen
        {400, PRESSED, &enter, 1}, // pad button 0 is Enter
        {28, RELEASED, &enter, 0},
    };
    for (const auto& row : rows) {
        summary.handleKeyevent(bindingOf(summary, row.code), row.state);
        EXPECT_EQ(*row.flag, row.expected) << row.code << " state " << int(row.state);
    }
    summary.handleMouseevent(bindingOf(summary, 240), 312.0f);
    summary.handleMouseevent(bindingOf(summary, 243), 1.0f);
    EXPECT_EQ(mouseX, 312.0f);
    EXPECT_EQ(button, 1.0f);
    // An entry without a target changes nothing.
    summary.handleKeyevent(bindingOf(summary, 1), PRESSED);
}

TEST_F(BrevoldTrackScreenInput, PadAxesPushAtMostEveryTenthOfASecond)
{
    cBrevoldTrackSummaryScreenScriptInputComponent summary;
    cBrevoldTrackLeaderboardScriptInputComponent board;
    int32_t summaryUp = 0, boardUp = 0;
    summary.setKeyCallback(200, &summaryUp);
    board.setKeyCallback(200, &boardUp);
    const struct {
        float dt, x;
        int32_t summaryPushed, boardPushed;
    } rows[] = {
        {0.0f, 0.75f, 1, 1},   // a push half way
        {0.05f, 0.75f, 0, 0},  // too soon after it
        {0.1f, 1.0f, 0, 1},    // held at the end: only the ranking takes it
        {0.1f, 0.55f, 0, 0},   // inside the dead zone
        {0.1f, 0.2f, 1, 1},
    };
    for (const auto& row : rows) {
        clock.seconds += row.dt;
        summaryUp = boardUp = 0;
        summary.handleAxisevent(bindingOf(summary, 200), row.x);
        board.handleAxisevent(bindingOf(board, 200), row.x);
        EXPECT_EQ(summaryUp, row.summaryPushed) << "x " << row.x;
        EXPECT_EQ(boardUp, row.boardPushed) << "x " << row.x;
    }
}

TEST_F(BrevoldTrackScreenInput, AHeldNameEntryKeyRepeatsAfterAQuarterSecond)
{
    cBrevoldTrackNameEnterScriptInputComponent name;
    int32_t right = 0;
    name.setKeyCallback(205, &right);
    const uint16_t binding = bindingOf(name, 205);
    name.handleKeyevent(binding, PRESSED);
    EXPECT_EQ(right, 1);
    std::vector<int32_t> seen;
    for (int step = 1; step <= 10; ++step) {
        clock.seconds += 0.04f;
        name.handleKeyevent(binding, HELD);
        seen.push_back(right);
    }
    // 0.04 s steps: nothing until 0.25 s have passed, then every 0.1 s.
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 1, 0, 0, 1}));
    name.handleKeyevent(binding, RELEASED);
    EXPECT_EQ(right, 0);
}
