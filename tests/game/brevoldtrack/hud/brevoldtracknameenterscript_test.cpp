/*
 * Tests the editing rules of the name entry without a HUD, kernel or real keys. Each test feeds
 * one-frame pulses to stepOpen, which updates the edit state and rewrites the name buffer. The
 * place after the accepted characters shows either a blinking mark or a preview of the highlighted
 * key, and most rules here concern what becomes of that place on accept, erase and confirm.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/brevoldtrack/hud/brevoldtracknameenterscript.h"

namespace {

using cNE = cBrevoldTrackNameEnterScript;

// Keys are numbered 0 to 9 for the digits and 10 to 35 for A to Z; the low byte of
// selectedCharacter holds that number.
struct NameEnter : ::testing::Test {
    cNE::tEditState state{};
    char name[cNE::NAME_SIZE];

    void SetUp() override
    {
        // Filled with junk so that an empty name proves reset wrote the terminator.
        std::memset(name, 'x', sizeof(name));
        cNE::reset(state, name);
        state.visible = true;
    }
    // Runs one frame with at most one pulse and no elapsed time, so the blink phase stays put. A
    // character outside U, D, L, R and E gives a frame without input.
    bool press(char k)
    {
        cNE::tPulses p{};
        p.accept = k == 'U';
        p.erase = k == 'D';
        p.left = k == 'L';
        p.right = k == 'R';
        p.confirm = k == 'E';
        return cNE::stepOpen(state, p, 0.0f, name);
    }
    void keys(const char* seq)
    {
        for (; *seq; ++seq)
            press(*seq);
    }
    // Cuts the buffer at the accepted count, because a preview or cursor mark may follow.
    std::string accepted() const { return std::string(name, static_cast<size_t>(state.inputCharacter)); }
};

TEST_F(NameEnter, OpensEmptyWithBlinkingCursorOnA)
{
    EXPECT_EQ(name[0], '\0');
    EXPECT_EQ(cNE::highlightedKey(state), cNE::KEY_A);
    EXPECT_TRUE(cNE::blinking(state));
    EXPECT_EQ(state.inputCharacter, 0);
    press(0);
    EXPECT_STREQ(name, "_"); // blink phase below one half shows the cursor mark
}

TEST_F(NameEnter, AcceptThenEraseRestoresHighlight)
{
    // Two steps right from A (10) reach C (12). Erasing brings that key back instead of returning
    // to A.
    keys("RRU");
    EXPECT_EQ(accepted(), "C");
    EXPECT_TRUE(cNE::blinking(state));
    keys("D");
    EXPECT_EQ(state.inputCharacter, 0);
    EXPECT_EQ(cNE::highlightedKey(state), 12u); // C again
    EXPECT_STREQ(name, "_");
}

TEST_F(NameEnter, EnterBeforeAnythingDoesNothing)
{
    EXPECT_FALSE(press('E'));
    EXPECT_FALSE(state.nameEntered);
    EXPECT_TRUE(state.visible);
}

TEST_F(NameEnter, LeftAndRightWrap)
{
    keys("L");
    EXPECT_EQ(cNE::highlightedKey(state), 9u);
    state.selectedCharacter = 0;
    keys("L");
    EXPECT_EQ(cNE::highlightedKey(state), 35u);
    EXPECT_FALSE(cNE::blinking(state));
    EXPECT_EQ(name[0], 'Z'); // previewed at the cursor
    keys("R");
    EXPECT_EQ(cNE::highlightedKey(state), 0u);
    EXPECT_EQ(name[0], '0');
}

TEST_F(NameEnter, PreviewIsConfirmedWithoutAccepting)
{
    keys("R"); // B previewed
    EXPECT_TRUE(press('E'));
    EXPECT_STREQ(name, "B");
    EXPECT_TRUE(state.nameEntered);
    EXPECT_FALSE(state.visible);
}

TEST_F(NameEnter, SixthCharacterIsPreviewKeptOnEnter)
{
    keys("UUUUU");
    EXPECT_EQ(accepted(), "AAAAA");
    // Five is the limit for accepted characters; the sixth place can only hold a preview, which
    // confirm then keeps.
    keys("RU"); // B previewed, then Up at five accepted only keeps the preview
    EXPECT_EQ(state.inputCharacter, 5);
    keys("UUUU"); // more accepts never grow the name
    EXPECT_EQ(state.inputCharacter, 5);
    EXPECT_TRUE(press('E'));
    EXPECT_STREQ(name, "AAAAAB");
}

TEST_F(NameEnter, BlinkAtFiveSwitchesToPreviewAndEnterKeepsIt)
{
    keys("UUUUU");
    // With five accepted and the mark blinking, accept only turns the mark into a preview of A.
    keys("U");
    EXPECT_FALSE(cNE::blinking(state));
    EXPECT_TRUE(press('E'));
    EXPECT_STREQ(name, "AAAAAA");
}

TEST_F(NameEnter, ConfirmDropsCursorMark)
{
    // The highlight stays on A after it is accepted, so R, R moves through B to C.
    keys("UR");
    keys("RU"); // A then C
    EXPECT_TRUE(press('E'));
    EXPECT_STREQ(name, "AC");
}

TEST_F(NameEnter, EraseInPreviewDropsPreviewOnly)
{
    keys("UR"); // A accepted, B previewed at place 1
    keys("D");
    EXPECT_EQ(state.inputCharacter, 1);
    EXPECT_TRUE(cNE::blinking(state));
    EXPECT_TRUE(press('E'));
    EXPECT_STREQ(name, "A");
}

// Out-of-range counts are pulled back into range before the buffer is written, so the text stays
// within six characters.
TEST_F(NameEnter, HostileRecordStaysInsideTheName)
{
    state.inputCharacter = 1000;
    state.selectedCharacter = 0x000000FFu; // key beyond the alphabet, preview
    press(0);
    EXPECT_LE(state.inputCharacter, cNE::MAX_ACCEPTED);
    EXPECT_LT(std::strlen(name), 7u);
    state.inputCharacter = -4;
    press('D');
    EXPECT_EQ(state.inputCharacter, 0);
}

TEST_F(NameEnter, CursorBlinksWithFrameTime)
{
    cNE::tPulses none{};
    // The phase goes to 0.6, in the hidden half; the next step makes 1.2, which wraps to 0.2 and
    // shows the mark again.
    cNE::stepOpen(state, none, 0.6f, name);
    EXPECT_EQ(name[0], '\0');
    cNE::stepOpen(state, none, 0.6f, name); // wraps above one
    EXPECT_EQ(name[0], '_');
}

} // namespace
