/*
 * Feeds key and axis events to the input component and reads what it writes into bound floats. A
 * value is bound by key code, while events name the key by its index in the keymap. The axis tests
 * pass the clock in, so the repeat timing can be checked without waiting.
 */
#include "game/tarmol2/hud/tarmol2gamewindowinputcomponent.h"

#include <gtest/gtest.h>

#include "implementation/kernel/iinput.h"

namespace {

// These are keymap indexes, not key codes: ENTER's index 4 goes with code 28, and STICK_X's index
// 28 with code 300.
constexpr uint16_t ENTER = 4, STICK_X = 28, STICK_Y = 29, NORTH = 24, SOUTH = 25, WEST = 26, EAST = 27;

} // namespace

TEST(Tarmol2GameWindowInput, AKeyReadsOneOnlyInThePassOfItsPress)
{
    cTarmol2GameWindowInputComponent component;
    float enter = -1.0f;
    // The component keeps the address and writes through it on later events, so the float must
    // outlive the events.
    component.bindKeymapValue(28, &enter);
    const struct {
        uint8_t event;
        float expected;
    } passes[] = {{KEY_PRESSED, 1.0f}, {KEY_HELD, 0.0f}, {KEY_HELD, 0.0f}, {KEY_RELEASED, 0.0f}, {KEY_PRESSED, 1.0f}};
    for (const auto& p : passes) {
        component.handleKeyevent(ENTER, p.event);
        EXPECT_EQ(enter, p.expected);
    }
    // A code not in the keymap binds nothing; the pad takes no modifier.
    float other = 7.0f;
    component.bindKeymapValue(999, &other);
    for (uint16_t i = 0; i < cTarmol2GameWindowInputComponent::NUM_KEYMAP; ++i) component.handleKeyevent(i, KEY_PRESSED);
    EXPECT_EQ(other, 7.0f);
    EXPECT_EQ(component.getControlState(13), 255);
    EXPECT_EQ(component.getControlState(14), 0);
    EXPECT_EQ(component.getKeymapCode(STICK_X), 300);
}

TEST(Tarmol2GameWindowInput, AHeldStickPressesItsDirectionEveryFifthOfASecond)
{
    cTarmol2GameWindowInputComponent component;
    float west = 0, east = 0, north = 0, south = 0, raw = 0;
    component.bindKeymapValue(452, &west);
    component.bindKeymapValue(451, &east);
    component.bindKeymapValue(450, &north);
    component.bindKeymapValue(453, &south);
    component.bindKeymapValue(300, &raw);
    // An axis rests at 0.5. The stick held at 0 presses at 1.0 s, not at 1.1, and again at 1.25
    // once 0.2 s have passed.
    const struct {
        float seconds, value, west;
    } passes[] = {{1.0f, 0.0f, 1.0f}, {1.1f, 0.0f, 0.0f}, {1.25f, 0.0f, 1.0f}, {1.3f, 0.0f, 0.0f}};
    for (const auto& p : passes) {
        component.handleAxisAt(STICK_X, p.value, p.seconds);
        EXPECT_EQ(west, p.west) << p.seconds;
        EXPECT_EQ(raw, p.value);
    }
    EXPECT_EQ(east, 0.0f);
    // Back at rest: both directions of the axis read 0 once.
    west = east = 5.0f;
    component.handleAxisAt(STICK_X, 0.5f, 1.4f);
    EXPECT_EQ(west, 0.0f);
    EXPECT_EQ(east, 0.0f);
    west = 5.0f;
    component.handleAxisAt(STICK_X, 0.5f, 1.5f);
    // The return to rest was reported in the pass before, so this one writes nothing and the 5
    // stays.
    EXPECT_EQ(west, 5.0f);
    // Exactly 0.6 of a deflection does nothing; below the middle is north.
    component.handleAxisAt(STICK_Y, 0.8f, 3.0f);
    // 0.8 is 0.3 off the middle, which is 0.6 of the half range; a press needs more, as the 0.8
    // deflection of the next call has.
    EXPECT_EQ(south, 0.0f);
    component.handleAxisAt(STICK_Y, 0.1f, 3.0f);
    EXPECT_EQ(north, 1.0f);
    (void)NORTH, (void)SOUTH, (void)WEST, (void)EAST;
}
