/*
 * Follows input from raw key, mouse and joystick state to the components and hotkeys that receive
 * it. One group works on the scope tables alone and checks registration, indices, limits and key
 * names; another feeds raw values straight into joystick objects. The window tests inject device
 * events, run passes and compare what a recording component received: a kind (k for keys, m for
 * the mouse, a for axes), normally the index of the binding, and a value. Events arrive only once
 * a scope is active and a component is active in it, and an injected change shows in the next
 * pass.
 */
#include <gtest/gtest.h>

#include "implementation/kernel/keycodes.h"
#include "inputfixture.h"
#include "support/logcapture.h"
#include "support/bareinput.h"

namespace {

using E = cRecordingComponent::tEvent;


// A callback for tests that register hotkeys but run no pass that could fire them.
void noop(void*) {}

TEST(InputScopes, HotkeysAreUniquePerKeyAndModifiers)
{
    cBareInput input;
    EXPECT_TRUE(input.registerHotkey(0, noop, 64, 0, 1, nullptr));
    // The trigger is not part of a hotkey's identity: the same key and modifiers with trigger 4
    // instead of 1 are still refused.
    EXPECT_FALSE(input.registerHotkey(0, noop, 64, 0, 4, nullptr));
    EXPECT_TRUE(input.registerHotkey(0, noop, 64, MOD_CTRL, 1, nullptr)); // other modifiers, other hotkey
    EXPECT_TRUE(input.registerHotkey(3, noop, 64, 0, 1, nullptr));        // other scope
    // Using scope 3 also creates the scopes below it, so 0 to 3 make four.
    EXPECT_EQ(input.getScopeCount(), 4);
    EXPECT_TRUE(input.unregisterHotkey(0, 64, 0));
    EXPECT_FALSE(input.unregisterHotkey(0, 64, 0));
    // Scope 0 held two hotkeys for key 64; only the one without modifiers was removed, and the one
    // with Ctrl remains.
    EXPECT_EQ(input.getScope(0)->hotkeys.count, 1);
}

TEST(InputScopes, ComponentIndicesStayValidAcrossRemoval)
{
    cBareInput input;
    cRecordingComponent a, b, c, d;
    EXPECT_EQ(input.registerInputComponent(&a, 0), 0);
    EXPECT_EQ(input.registerInputComponent(&b, 0), 1);
    EXPECT_EQ(input.registerInputComponent(&c, 0), 2);
    // Registering a component again returns the index it already has and adds nothing.
    EXPECT_EQ(input.registerInputComponent(&b, 0), 1);
    input.unregisterInputComponent(&b, 0);
    // Removing b from the middle leaves a hole, so the count stays at 3 and c keeps index 2.
    EXPECT_EQ(input.getScope(0)->inputComponents.count, 3);
    input.unregisterInputComponent(&c, 0);
    // With the last entry gone the hole in front of it is dropped as well: the count goes from 3
    // to 1, and d takes index 1.
    EXPECT_EQ(input.getScope(0)->inputComponents.count, 1);
    EXPECT_EQ(input.registerInputComponent(&d, 0), 1);
}

TEST(InputScopes, SwitchingComponentsReleasesTheOldOnesKeys)
{
    cBareInput input;
    cRecordingComponent car({{17, 0}, {240, 0}, {30, MOD_ANY}}), menu;
    input.registerInputComponent(&car, 0);
    input.registerInputComponent(&menu, 0);
    input.setActiveInputComponent(0, 0);
    input.setActiveInputComponent(0, 1);
    // The component that loses its place gets a release, value 4, for each key binding, even
    // though no key was pressed here. Binding 1 is a mouse code and gets none.
    EXPECT_EQ(car.events, (std::vector<E>{{'k', 0, 4}, {'k', 2, 4}}));
    car.events.clear();
    input.setActiveInputComponent(0, 1); // already active: nothing happens
    EXPECT_TRUE(menu.events.empty());

    // A removed component is not called, and an index past the count is reported.
    input.setActiveInputComponent(0, 0);
    // The component is active when it is removed. Its list was cleared above and must stay empty
    // through the removal and the switch that follows.
    input.unregisterInputComponent(&car, 0);
    LogScope log;
    input.setActiveInputComponent(0, 7);
    EXPECT_TRUE(car.events.empty());
    EXPECT_TRUE(log->contains("ASSERT inputComponentId < scope->nInputComponent || inputComponentId == 0xFF"));
    // The removed component left its slot empty and the refused index selected nothing, so no
    // component is active.
    EXPECT_EQ(input.getActiveComponent(input.getScope(0)), nullptr);
}

TEST(InputScopes, EightBitCountsRefuseWhatTheyCannotHold)
{
    LogScope log;
    cBareInput input;
    EXPECT_EQ(input.getScope(255), nullptr);
    EXPECT_FALSE(input.registerHotkey(255, noop, 1, 0, 1, nullptr));
    EXPECT_TRUE(log->contains("Scope index 255 is out of range"));
    EXPECT_TRUE(log->contains("ASSERT scope != NULL"));
    // 254 is the highest scope index; 255 is refused with a null scope, and a hotkey for it fails
    // in the same way.
    EXPECT_NE(input.getScope(254), nullptr);

    std::vector<cRecordingComponent> many(256);
    // Indices 0 to 254 can be given out. 255 is the value that reports a refusal, so it can never
    // name a component, and the next registration fails.
    for (int i = 0; i < 255; ++i) EXPECT_EQ(input.registerInputComponent(&many[i], 0), i);
    EXPECT_EQ(input.registerInputComponent(&many[255], 0), 0xFF);
    EXPECT_TRUE(log->contains("Scope 0 holds 255 input components"));
    EXPECT_EQ(input.registerInputComponent(nullptr, 0), 0xFF);
    EXPECT_TRUE(log->contains("ASSERT inputComponent != NULL"));
}

TEST(InputScopes, KeyNames)
{
    struct {
        uint16_t code;
        const char* name;
    } cases[] = {{1, "ESC"},          {57, "SPACE"},          {43, "\\"},         {83, "NUM ."},
                 {88, "F12"},         {157, "RIGHT CTRL"},    {211, "DELETE"},    {242, "MOUSE WHEEL"},
                 {246, "MOUSE BUTTON 4"}, {300, "JOY X AXIS"}, {307, "JOY SLIDER1 AXIS"}, {409, "JOY BUTTON 9"},
                 {453, "JOY POV SOUTH"}, {84, nullptr},       {202, nullptr},     {512, nullptr}};
    // EXPECT_STREQ treats null as equal only to null, so the rows with nullptr check that a code
    // has no name, not that its name is empty.
    for (auto& c : cases) EXPECT_STREQ(IInput::getKeyName(c.code), c.name) << c.code;
}

// The named codes the games bind must be the codes the key-name table (and
// so the options screens) call by the same key.
TEST(InputScopes, NamedKeyCodesAreTheKeysTheNameTableNames)
{
    struct {
        uint16_t code;
        const char* name;
    } cases[] = {
        {KEY_ESCAPE, "ESC"},
        {KEY_1, "1"},
        {KEY_0, "0"},
        {KEY_MINUS, "-"},
        {KEY_EQUALS, "="},
        {KEY_BACK, "BACKSPACE"},
        {KEY_TAB, "TAB"},
        {KEY_Q, "Q"},
        {KEY_P, "P"},
        {KEY_LBRACKET, "["},
        {KEY_RBRACKET, "]"},
        {KEY_RETURN, "ENTER"},
        {KEY_LCONTROL, "LEFT CTRL"},
        {KEY_A, "A"},
        {KEY_L, "L"},
        {KEY_SEMICOLON, ";"},
        {KEY_APOSTROPHE, "'"},
        {KEY_GRAVE, "`"},
        {KEY_LSHIFT, "LEFT SHIFT"},
        {KEY_BACKSLASH, "\\"},
        {KEY_Z, "Z"},
        {KEY_M, "M"},
        {KEY_SLASH, "/"},
        {KEY_RSHIFT, "RIGHT SHIFT"},
        {KEY_MULTIPLY, "NUM *"},
        {KEY_LMENU, "LEFT ALT"},
        {KEY_SPACE, "SPACE"},
        {KEY_CAPITAL, "CAPS LOCK"},
        {KEY_F1, "F1"},
        {KEY_F10, "F10"},
        {KEY_NUMLOCK, "NUM LOCK"},
        {KEY_SCROLL, "SCROLL LOCK"},
        {KEY_NUMPAD7, "NUM 7"},
        {KEY_SUBTRACT, "NUM -"},
        {KEY_ADD, "NUM +"},
        {KEY_NUMPAD0, "NUM 0"},
        {KEY_DECIMAL, "NUM ."},
        {KEY_F11, "F11"},
        {KEY_F12, "F12"},
        {KEY_NUMPADENTER, "NUM ENTER"},
        {KEY_RCONTROL, "RIGHT CTRL"},
        {KEY_DIVIDE, "NUM /"},
        {KEY_RMENU, "RIGHT ALT"},
        {KEY_HOME, "HOME"},
        {KEY_UPARROW, "UP"},
        {KEY_PRIOR, "PAGE UP"},
        {KEY_LEFTARROW, "LEFT"},
        {KEY_RIGHTARROW, "RIGHT"},
        {KEY_END, "END"},
        {KEY_DOWNARROW, "DOWN"},
        {KEY_NEXT, "PAGE DOWN"},
        {KEY_INSERT, "INSERT"},
        {KEY_DELETE, "DELETE"},
        {KEY_UNNAMED_458, nullptr},
        {KEY_UNNAMED_461, nullptr},
        {KEY_UNNAMED_486, nullptr},
    };
    // The failing code is added to the message, because the line number is the same for the whole
    // table.
    for (auto& c : cases) EXPECT_STREQ(IInput::getKeyName(c.code), c.name) << c.code;
}

TEST_F(WindowInputTest, AHeldKeyIsPressedHeldThenReleased)
{
    cRecordingComponent car({{17, 0}});
    input->setActiveScope(0);
    input->registerInputComponent(&car, 0);
    input->setActiveInputComponent(0, 0);
    key(17, true);
    pass();
    pass();
    pass();
    key(17, false);
    pass();
    pass();
    // Value 1 marks the pass that first sees the key down, 2 each further pass while it is held,
    // and 4 the pass that sees it released. The last pass finds the key up as before and sends
    // nothing.
    EXPECT_EQ(car.events, (std::vector<E>{{'k', 0, 1}, {'k', 0, 2}, {'k', 0, 2}, {'k', 0, 4}}));
    EXPECT_TRUE(logged("key 17 1 0"));
    EXPECT_TRUE(logged("key 17 4 0"));
}

TEST_F(WindowInputTest, ModifierMasksSelectBindingsAndHotkeys)
{
    // The lambdas capture nothing and so need a static to count in. Its initializer runs only once
    // per process, hence the separate reset.
    static int fired = 0;
    fired = 0;
    cRecordingComponent component({{30, MOD_SHIFT}, {30, MOD_ANY}, {30, MOD_CTRL | MOD_SHIFT}, {255, 0}});
    input->setActiveScope(0);
    input->registerInputComponent(&component, 0);
    input->setActiveInputComponent(0, 0);
    input->registerHotkey(0, [](void*) { ++fired; }, 30, MOD_CTRL | MOD_SHIFT, KEY_PRESSED, nullptr);
    // Adds 100 where the other hotkey adds 1, so the sum tells which of them fired: 1 means that
    // the hotkey without modifiers stayed silent while Ctrl and Shift were down.
    input->registerHotkey(0, [](void*) { fired += 100; }, 30, 0, KEY_PRESSED, nullptr);
    key(29, true);
    key(42, true);
    // Ctrl (29) and Shift (42) get a pass of their own, so they count as held when key 30 goes
    // down. The events of this pass are then thrown away.
    pass();
    component.events.clear();
    key(30, true);
    pass();
    // The mask is the sum of the held modifiers, and Ctrl with Shift gives 5.
    EXPECT_EQ(input->getModifierMask(), 5);
    EXPECT_EQ(fired, 1);
    // Binding 0 needs Shift alone; the every-key binding gets the mask in bits
    // 12-15, for the held modifiers too.
    EXPECT_EQ(component.events, (std::vector<E>{{'k', 1, 1}, {'k', 2, 1}, {'k', 5 * 4096 + 29, 2}, {'k', 5 * 4096 + 30, 1},
                                                {'k', 5 * 4096 + 42, 2}}));
}

TEST_F(WindowInputTest, EveryKeyBindingCarriesAlt)
{
    cRecordingComponent component({{255, 0}});
    input->setActiveScope(0);
    input->registerInputComponent(&component, 0);
    input->setActiveInputComponent(0, 0);
    key(56, true);
    pass();
    component.events.clear();
    key(16, true);
    pass();
    // 8208 is 2 * 4096 + 16: mask 2 for Alt and key 16, newly pressed. Alt itself follows as held,
    // since the keys are reported in the order of their codes.
    EXPECT_EQ(component.events, (std::vector<E>{{'k', 8208, 1}, {'k', 56 + 2 * 4096, 2}}));
}

TEST_F(WindowInputTest, KeysHeldWithoutAnActiveScopeAreNotPressedAgain)
{
    cRecordingComponent component({{57, 0}});
    input->registerInputComponent(&component, 0);
    input->setActiveInputComponent(0, 0);
    key(57, true);
    pass();
    pass();
    // The key has been down for two passes by now. Its state moves on without an active scope, so
    // the component first hears of it as held (2) and gets no press (1).
    input->setActiveScope(0);
    pass();
    EXPECT_EQ(component.events, (std::vector<E>{{'k', 0, 2}}));
}

TEST_F(WindowInputTest, OnlyTheActiveScopeReceives)
{
    static int fired = 0;
    fired = 0;
    cRecordingComponent inScope1({{57, MOD_ANY}});
    input->registerInputComponent(&inScope1, 1);
    input->setActiveInputComponent(1, 0);
    // Listens for press, hold and release under any modifiers, so it would fire in both passes if
    // its scope were active.
    input->registerHotkey(1, [](void*) { ++fired; }, 57, MOD_ANY, 1 | 2 | 4, nullptr);
    input->setActiveScope(0);
    key(57, true);
    pass();
    key(57, false);
    pass();
    EXPECT_TRUE(inScope1.events.empty());
    EXPECT_EQ(fired, 0);
}

TEST_F(WindowInputTest, HotkeyTriggerFlags)
{
    static std::vector<int> fired;
    fired.clear();
    input->setActiveScope(0);
    input->registerHotkey(0, [](void*) { fired.push_back(1); }, 64, 0, KEY_PRESSED, nullptr);
    input->registerHotkey(0, [](void*) { fired.push_back(2); }, 65, 0, KEY_HELD, nullptr);
    input->registerHotkey(0, [](void*) { fired.push_back(4); }, 66, 0, KEY_RELEASED | KEY_PRESSED, nullptr);
    for (uint8_t k : {64, 65, 66}) key(k, true);
    pass();
    pass();
    for (uint8_t k : {64, 65, 66}) key(k, false);
    pass();
    // The first pass fires the two press hotkeys (1 and 4), the second the held one (2), and the
    // release fires 4 again, whose trigger combines press and release.
    EXPECT_EQ(fired, (std::vector<int>{1, 4, 2, 4}));
}

TEST_F(WindowInputTest, FreeMouseReportsCursorAndButtons)
{
    cRecordingComponent component({{240, 0}, {241, 0}, {243, 0}, {244, 0}});
    input->setActiveScope(0);
    input->registerInputComponent(&component, 0);
    input->setActiveInputComponent(0, 0);
    // The arguments are the cursor position 100, 50 and a movement of 3, 3. A free mouse must
    // report the position and leave the movement out.
    platform::injectMouseMotion(window, 100, 50, 3, 3);
    platform::injectMouseButton(window, 0, true);
    pass();
    // Bindings 0 and 1 get the position. Button 0 is down and gives 1 for binding 2, while the
    // button of binding 3 is up and still reports 0.
    EXPECT_EQ(component.events, (std::vector<E>{{'m', 0, 100}, {'m', 1, 50}, {'m', 2, 1}, {'m', 3, 0}}));
}

TEST_F(WindowInputTest, CapturedMouseSumsMovement)
{
    cRecordingComponent component({{240, 0}, {243, 0}});
    input->setActiveScope(0);
    input->registerInputComponent(&component, 0);
    input->setActiveInputComponent(0, 0);
    platform::injectMouseMotion(window, 10, 10, 0, 0);
    pass();
    // Movement during capture is added to the position the mouse had before it, so the expected
    // values are counted from here.
    const float start = float(input->getMouseX());
    input->captureMouse();
    pass();
    EXPECT_EQ(input->getCaptureState(), cWin32Input::MOUSE_CAPTURED);
    component.events.clear();
    // Each of the two motions carries a movement of 5 to the right, which gives start + 5 and then
    // start + 10.
    platform::injectMouseMotion(window, 15, 10, 5, 0);
    pass();
    platform::injectMouseMotion(window, 20, 10, 5, 0);
    platform::injectMouseButton(window, 0, true);
    pass();
    // Buttons are only reported in a pass that had a record for them.
    EXPECT_EQ(component.events, (std::vector<E>{{'m', 0, start + 5}, {'m', 0, start + 10}, {'m', 1, 1}}));
    input->releaseMouse();
    pass();
    EXPECT_EQ(input->getCaptureState(), cWin32Input::MOUSE_FREE);
}

TEST(JoystickState, AxesPovAndButtons)
{
    cWin32XInputController pad(0);
    // Triggers: 255 - raw, so rest (0) reads 1.0 and full (255) reads 0.0.
    pad.setAxisPosition(4, 255);
    EXPECT_FLOAT_EQ(pad.getAxis(4).position, 1.0f);
    pad.setAxisPosition(4, 0);
    EXPECT_FLOAT_EQ(pad.getAxis(4).position, 0.0f);

    cWin32Joystick stick;
    stick.addAxis(0, "X", false);
    stick.addAxis(7, "Slider", false);
    stick.setAxisPosition(0, 65535);
    EXPECT_FLOAT_EQ(stick.getAxis(0).position, 1.0f);
    stick.setAxisPosition(1, 32767); // untouched second slider reads its maximum
    EXPECT_FLOAT_EQ(stick.getAxis(1).position, 1.0f);
    // Moving the slider to 0 counts as touching it. From then on 32767 is taken as a real reading:
    // 32767 / 65535 is just under 0.5, hence the tolerance.
    stick.setAxisPosition(1, 0);
    stick.setAxisPosition(1, 32767);
    EXPECT_NEAR(stick.getAxis(1).position, 0.5f, 0.001f);

    struct {
        // The angle is in hundredths of a degree, clockwise from north: 4500 is 45 degrees and
        // sets both north and east. The value with all bits set means that the control is centred.
        uint32_t angle;
        uint8_t north, east, west, south;
    } povs[] = {
        {4500, 1, 1, 0, 0}, {0, 1, 0, 0, 0}, {18000, 0, 0, 0, 1}, {27000, 0, 0, 1, 0}, {0xFFFFFFFFu, 0, 0, 0, 0},
    };
    for (auto& p : povs) {
        // Each row gets a new joystick, so no direction carries a state over from the row before.
        cWin32Joystick fresh;
        fresh.setPov(p.angle);
        EXPECT_EQ(fresh.getPovState(0), p.north) << p.angle;
        EXPECT_EQ(fresh.getPovState(1), p.east) << p.angle;
        EXPECT_EQ(fresh.getPovState(2), p.west) << p.angle;
        EXPECT_EQ(fresh.getPovState(3), p.south) << p.angle;
    }

    // up->1, 1 down->2, 2 up->4, 4 down->1, 4 up->0
    const bool downs[] = {true, true, false, true, false, false};
    const uint8_t states[] = {1, 2, 4, 1, 4, 0};
    for (int i = 0; i < 6; ++i) {
        stick.setButtonState(0, downs[i]);
        EXPECT_EQ(stick.getButtonState(0), states[i]) << i;
    }
}

// A joystick whose axis reports no range.
class cFlatJoystick : public cJoystickBase {
public:
    // The lower and upper limits are both 7, so scaling by the range would divide by zero. The
    // test expects the middle, 0.5, instead.
    cFlatJoystick() { addAxisWithRange(0, 300, "flat", false, 7, 7, NO_DEFAULT); }
    void addForce(uint8_t, float, uint8_t, float) override {}
    void update() override {}
};

TEST(JoystickState, AnAxisWithoutRangeRestsInTheMiddle)
{
    cFlatJoystick flat;
    flat.setAxisPosition(0, 7);
    EXPECT_FLOAT_EQ(flat.getAxis(0).position, 0.5f);
}

TEST_F(WindowInputTest, PadThroughTheDevicePath)
{
    int32_t device = platform::attachVirtualPad();
    ASSERT_GE(device, 0);
    // The service finds pads when it is made.
    renewInput();
    ASSERT_EQ(input->getNumJoysticks(), 1);
    EXPECT_STREQ(input->getJoystick(0)->getName(), "Xbox 360 Controller (1)");
    input->setWindow(perspective, window);

    static int escapes = 0;
    escapes = 0;
    // The codes stand for the stick's vertical axis, the left trigger, the A button and pad up, in
    // the order of the checks below.
    cRecordingComponent component({{301, 0}, {306, 0}, {400, 0}, {450, 0}});
    input->setActiveScope(0);
    input->registerInputComponent(&component, 0);
    input->setActiveInputComponent(0, 0);
    // Key 1 is Escape. No key is pressed in this test, so the hotkey can only fire through the
    // pad's back button.
    input->registerHotkey(0, [](void*) { ++escapes; }, 1, 0, KEY_PRESSED, nullptr);

    platform::setVirtualAxis(device, 1, -32768); // stick pushed up
    platform::setVirtualButton(device, 0, true);  // A
    platform::setVirtualButton(device, 11, true); // pad up
    platform::setVirtualButton(device, 4, true);  // back
    pass();
    // An ASSERT and not an EXPECT, because the lines below index the four events.
    ASSERT_EQ(component.events.size(), 4u);
    // Pushing the stick up gives the low end of the range, below the 0.5 of the middle.
    EXPECT_LT(component.events[0].value, 0.5f);
    EXPECT_EQ(component.events[1], (E{'a', 1, 1.0f})); // trigger at rest
    EXPECT_EQ(component.events[2], (E{'k', 2, 1}));
    EXPECT_EQ(component.events[3], (E{'k', 3, 1}));
    EXPECT_EQ(escapes, 1);

    component.events.clear();
    platform::setVirtualAxis(device, 4, 32767); // left trigger fully pressed
    platform::setVirtualButton(device, 0, false);
    pass();
    // A full trigger reads 255, and 255 - 255 gives 0.0, the reverse of the 1.0 at rest.
    EXPECT_EQ(component.events[1], (E{'a', 1, 0.0f}));
    EXPECT_EQ(component.events[2], (E{'k', 2, 4}));
    // Pad up was not let go, so it moves from pressed to held while A reports its release.
    EXPECT_EQ(component.events[3], (E{'k', 3, 2}));

    // Vibration lasts one pass.
    auto* pad = static_cast<cWin32XInputController*>(input->getJoystick(0));
    pad->addForce(0, 2.0f, 0, 0.0f);
    // A force of 2.0 is more than the motor can do and is cut to 65535, the largest 16-bit value.
    EXPECT_EQ(pad->getLeftMotor(), 65535);
    pass();
    EXPECT_EQ(pad->getLeftMotor(), 0);
    // The virtual device does not belong to the input service. Left attached, it could be found by
    // the service of a later test.
    platform::detachVirtualDevice(device);
}

TEST_F(WindowInputTest, JoystickThroughTheDevicePath)
{
    LogScope log;
    // Creates three axes, four buttons and one hat. The service must be renewed after this, since
    // it looks for devices when it is made.
    int32_t device = platform::attachVirtualJoystick(3, 4, 1, "Test Wheel");
    ASSERT_GE(device, 0);
    renewInput();
    ASSERT_EQ(input->getNumJoysticks(), 1);
    EXPECT_TRUE(log->contains("Joystick device found: Test Wheel"));
    input->setWindow(perspective, window);
    EXPECT_TRUE(log->contains("Test Wheel - X Axis "));

    // 401 is the second button, counted from 400, and 451 is the hat's east direction, counted
    // from 450 in the order north, east, west, south.
    cRecordingComponent component({{300, 0}, {401, 0}, {451, 0}});
    input->setActiveScope(0);
    input->registerInputComponent(&component, 0);
    input->setActiveInputComponent(0, 0);
    platform::setVirtualAxis(device, 0, 32767);
    platform::setVirtualButton(device, 1, true);
    platform::setVirtualHat(device, 0, 2); // right
    pass();
    // The axis at its highest raw value reads 1.0; the button and the hat direction both arrive as
    // newly pressed keys.
    EXPECT_EQ(component.events, (std::vector<E>{{'a', 0, 1.0f}, {'k', 1, 1}, {'k', 2, 1}}));
    platform::detachVirtualDevice(device);
}

TEST_F(WindowInputTest, CharactersOfKeys)
{
    // No scope or component is set up: the character depends only on the key code and on the
    // modifier and lock keys.
    EXPECT_EQ(input->characterOfKey(16), 'q');
    key(42, true);
    pass();
    EXPECT_EQ(input->characterOfKey(16), 'Q');
    // Key 2 is the 1 key, which gives an exclamation mark with Shift on a US layout.
    EXPECT_EQ(input->characterOfKey(2), '!');
    key(42, false);
    // Num Lock is a toggle, so one press and release leaves it on, and key 79 then gives its
    // digit.
    key(69, true); // NUM LOCK on
    key(69, false);
    pass();
    EXPECT_EQ(input->characterOfKey(79), '1');
    // Escape has no character here, which is reported as 0.
    EXPECT_EQ(input->characterOfKey(1), 0);
}

} // namespace
