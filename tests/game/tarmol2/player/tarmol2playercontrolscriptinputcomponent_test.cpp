#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/tarmol2/player/tarmol2playercontrolscriptinputcomponent.h"
#include "implementation/kernel/iinput.h"

namespace {

using cInput = cTarmol2PlayerControlScriptInputComponent;

std::vector<std::string> fired;
void record(const char* argument) { fired.emplace_back(argument ? argument : "(null)"); }

// The keymap entry of a code.
uint16_t entryOf(cInput& input, uint16_t code)
{
    for (uint16_t i = 0; i < input.getNKeymap(); ++i)
        if (input.getKeymapCode(i) == code) return i;
    return 0xFFFF;
}

void press(cInput& input, uint16_t code) { input.handleKeyevent(entryOf(input, code), KEY_PRESSED); }

// Letter codes of the keyboard rows.
uint16_t codeOf(char letter)
{
    static const char* const ROWS[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static const uint16_t FIRST[] = {16, 30, 44};
    for (int r = 0; r < 3; ++r)
        for (int i = 0; ROWS[r][i]; ++i)
            if (ROWS[r][i] == letter) return uint16_t(FIRST[r] + i);
    return 0;
}

void type(cInput& input, const char* word)
{
    for (const char* c = word; *c; ++c) press(input, codeOf(*c));
}

} // namespace

TEST(Tarmol2PlayerInput, TypedWordsFireOnceWhateverElseIsPressedBetweenButOtherLetters)
{
    cInput input;
    fired.clear();
    ASSERT_TRUE(input.addCheat("SWEEPAWAY", "cheatKillEveryEnemy", record));
    type(input, "SWEEPAWAY");
    EXPECT_EQ(fired, std::vector<std::string>{"cheatKillEveryEnemy"});
    // Arrows, Enter and the mouse between the letters change nothing.
    fired.clear();
    type(input, "SWEE");
    press(input, 200);
    press(input, 28);
    input.handleMouseevent(entryOf(input, 243), 1.0f);
    type(input, "PAWAY");
    EXPECT_EQ(fired.size(), 1u);
    // A wrong letter starts the word over, even when it is the word's first.
    fired.clear();
    type(input, "SWS");
    type(input, "WEEPAWAY");
    EXPECT_TRUE(fired.empty());
    type(input, "SWEEPAWAY");
    EXPECT_EQ(fired.size(), 1u);
    // The same word again takes its new argument and stays one entry.
    ASSERT_TRUE(input.addCheat("SWEEPAWAY", "other", record));
    EXPECT_EQ(input.getNCheat(), 1);
    fired.clear();
    type(input, "SWEEPAWAY");
    EXPECT_EQ(fired, std::vector<std::string>{"other"});
    // Longer words are cut to 30 letters.
    ASSERT_TRUE(input.addCheat("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGH", "long", record));
    EXPECT_EQ(std::string(input.getCheat(1)->word).size(), size_t(cInput::MAX_CHEAT_LETTERS));
}

TEST(Tarmol2PlayerInput, BoundFieldsTakeTheEventsAndEnterAndEscActOncePerPress)
{
    cInput input;
    float up = 0.0f, enter = 0.0f, esc = 0.0f, mouseX = 0.0f;
    input.bind(200, &up);
    input.bind(17, &up);
    input.bind(28, &enter);
    input.bind(1, &esc);
    input.bind(240, &mouseX);
    struct tCase {
        uint16_t code;
        uint8_t state;
        float* field;
        float value;
    };
    const tCase cases[] = {
        {200, KEY_PRESSED, &up, 1.0f},  {200, KEY_HELD, &up, 1.0f},   {200, KEY_RELEASED, &up, 0.0f},
        {17, KEY_HELD, &up, 1.0f},      // W drives the same field
        {28, KEY_PRESSED, &enter, 1.0f}, {28, KEY_HELD, &enter, 0.0f}, // held, Enter writes 0
        {1, KEY_PRESSED, &esc, 1.0f},   {1, KEY_HELD, &esc, 0.0f},
    };
    for (const tCase& c : cases) {
        input.handleKeyevent(entryOf(input, c.code), c.state);
        EXPECT_FLOAT_EQ(*c.field, c.value) << c.code << " state " << int(c.state);
    }
    EXPECT_TRUE(input.resolve());
    EXPECT_FALSE(input.resolve()); // nothing since
    input.handleMouseevent(entryOf(input, 240), 321.0f);
    EXPECT_FLOAT_EQ(mouseX, 321.0f);
    input.handleMouseevent(entryOf(input, 241), 5.0f); // unbound: only marks a change
    EXPECT_TRUE(input.resolve());
    // Letters count with no modifier, arrows and WASD with any.
    EXPECT_EQ(input.getControlState(entryOf(input, codeOf('Q'))), 0);
    EXPECT_EQ(input.getControlState(entryOf(input, 200)), 255);
    EXPECT_EQ(input.getControlState(entryOf(input, 17)), 255);
    // Entries past the keymap are refused, not read.
    input.handleKeyevent(500, KEY_PRESSED);
    up = 0.0f;
    input.unbindAll();
    input.handleKeyevent(entryOf(input, 200), KEY_PRESSED);
    EXPECT_FLOAT_EQ(up, 0.0f);
}
