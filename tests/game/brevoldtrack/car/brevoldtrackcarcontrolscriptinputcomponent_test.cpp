#include <gtest/gtest.h>

#include "game/brevoldtrack/car/brevoldtrackcarcontrolscriptinputcomponent.h"
#include "kernel/inputfixture.h"
#include "support/logcapture.h"

namespace {

using cKeymap = cBrevoldTrackCarControlScriptInputComponent;

// A car record's control floats, one per default entry, bound by code the way
// the car's environment binds them.
struct tControls {
    float value[cKeymap::NUM_DEFAULT_ENTRIES] = {};
};

void bindAll(cKeymap& keymap, tControls& controls)
{
    for (uint16_t i = 0; i < cKeymap::NUM_DEFAULT_ENTRIES; ++i) keymap.bindKeymapTarget(keymap.getKeymapCode(i), &controls.value[i]);
}

} // namespace

TEST(BrevoldTrackCarKeymap, DefaultEntries)
{
    cKeymap keymap;
    EXPECT_EQ(keymap.classId, ClassID::INPUT_COMPONENT);
    ASSERT_EQ(keymap.getNKeymap(), 20);
    const uint16_t codes[] = {200, 208, 203, 205, 19, 31, 46, 30, 60, 301, 300, 32, 305, 33, 468, 469, 472, 464, 45, 465};
    for (uint16_t i = 0; i < 20; ++i) {
        EXPECT_EQ(keymap.getKeymapCode(i), codes[i]) << i;
        EXPECT_EQ(keymap.getControlState(i), 255) << i;
        EXPECT_EQ(keymap.getKeymapTarget(i), nullptr) << i;
        EXPECT_FALSE(keymap.getControllerID(i));
    }
    EXPECT_TRUE(keymap.isValid());
}

TEST(BrevoldTrackCarKeymap, KeyEventsWriteTheStateOneShotEntriesOnlyOnPress)
{
    cKeymap keymap;
    tControls c;
    bindAll(keymap, c);
    struct {
        uint16_t entry;
        uint8_t event;
        float expected;
    } cases[] = {
        {0, KEY_PRESSED, 1.0f},  {0, KEY_HELD, 1.0f},  {0, KEY_RELEASED, 0.0f}, {0, 3, 0.0f}, // unknown event
        {4, KEY_PRESSED, 1.0f},  {4, KEY_HELD, 0.0f},                                        // reset: once per press
        {6, KEY_PRESSED, 1.0f},  {6, KEY_HELD, 0.0f},                                        // change camera
        {8, KEY_PRESSED, 1.0f},  {8, KEY_HELD, 0.0f},                                        // AI switch
        {19, KEY_HELD, 1.0f},    {7, KEY_HELD, 1.0f},                                        // held like any other
    };
    for (auto& k : cases) {
        c.value[k.entry] = -1.0f;
        keymap.handleKeyevent(k.entry, k.event);
        EXPECT_EQ(c.value[k.entry], k.expected) << "entry " << k.entry << " event " << int(k.event);
    }
    // Events for indices past the keymap (codes of "every key" entries) are not ours.
    keymap.handleKeyevent(4096 + 19, KEY_PRESSED);
    keymap.handleJoystickAxis(300, 0.5f);
}

TEST(BrevoldTrackCarKeymap, OneShotFollowsTheEntryNotTheCode)
{
    cKeymap keymap;
    tControls c;
    bindAll(keymap, c);
    keymap.setKeymapCode(17, 8); // reset now on W
    ASSERT_EQ(keymap.getKeymapCode(4), 17);
    keymap.handleKeyevent(4, KEY_HELD);
    EXPECT_EQ(c.value[4], 0.0f);
}

TEST(BrevoldTrackCarKeymap, JoystickAxes)
{
    struct tCase {
        const char* what;
        uint16_t brakeAxis; // code of entry 12
        uint16_t entry;
        float x;
        float expected;
    };
    const tCase cases[] = {
        {"one axis: centre drives neither pedal", 301, 9, 0.5f, 0.0f},
        {"one axis: centre drives neither pedal", 301, 12, 0.5f, 0.0f},
        {"one axis pushed fully: full throttle", 301, 9, 0.0f, 1.0f},
        {"one axis pushed fully: no brake", 301, 12, 0.0f, 0.0f},
        {"one axis pulled fully: full brake", 301, 12, 1.0f, 1.0f},
        {"one axis pulled fully: no throttle", 301, 9, 1.0f, 0.0f},
        {"one axis a quarter up", 301, 9, 0.25f, 0.5f},
        {"own axes are inverted", 305, 9, 0.25f, 0.75f},
        {"own axes are inverted", 305, 12, 0.25f, 0.75f},
        {"steering passes through", 305, 10, 0.3f, 0.3f},
    };
    for (const tCase& t : cases) {
        cKeymap keymap;
        tControls c;
        bindAll(keymap, c);
        if (t.brakeAxis == 301) keymap.setKeymapCode(301, 1);
        keymap.handleJoystickAxis(t.entry, t.x);
        EXPECT_FLOAT_EQ(c.value[t.entry], t.expected) << t.what;
    }

    // Pad pedals on codes of their own pass the position through.
    cKeymap pad;
    tControls p;
    bindAll(pad, p);
    pad.handleJoystickAxis(14, 0.8f);
    pad.handleJoystickAxis(15, 0.3f);
    EXPECT_FLOAT_EQ(p.value[14], 0.8f);
    EXPECT_FLOAT_EQ(p.value[15], 0.3f);
}

TEST(BrevoldTrackCarKeymap, PadCameraButtonAccumulates)
{
    cKeymap keymap;
    tControls c;
    bindAll(keymap, c);
    // Entries 6 and 19 share keyChangeCamera in the car record.
    keymap.bindKeymapTarget(465, &c.value[6]);
    c.value[6] = 0.2f;
    keymap.handleJoystickAxis(19, 0.5f);
    EXPECT_FLOAT_EQ(c.value[6], 0.7f);
    keymap.handleJoystickAxis(19, 0.0f);
    EXPECT_FLOAT_EQ(c.value[6], 1.0f); // clamped
    keymap.handleJoystickAxis(19, 3.0f);
    EXPECT_FLOAT_EQ(c.value[6], 0.0f);
}

TEST(BrevoldTrackCarKeymap, ProfileKeysLandOnTheirEntries)
{
    LogScope log;
    cKeymap keymap;
    const uint8_t entryOfKey[10] = {0, 1, 7, 2, 3, 5, 18, 6, 4, 11};
    for (uint8_t id = 0; id < 10; ++id) {
        keymap.setKeymapCode(uint16_t(100 + id), id);
        EXPECT_EQ(keymap.getKeymapCode(entryOfKey[id]), 100 + id) << int(id);
    }
    // Axis codes go to the axis entries: accelerate, brake, and both steering keys.
    keymap.setKeymapCode(302, 0);
    keymap.setKeymapCode(303, 1);
    keymap.setKeymapCode(304, 3);
    EXPECT_EQ(keymap.getKeymapCode(9), 302);
    EXPECT_EQ(keymap.getKeymapCode(12), 303);
    EXPECT_EQ(keymap.getKeymapCode(10), 304);
    keymap.setKeymapCode(306, 4);
    EXPECT_EQ(keymap.getKeymapCode(10), 306);
    keymap.setKeymapCode(307, 2); // handbrake on an axis: ignored
    keymap.setKeymapCode(307, 5);
    EXPECT_TRUE(log->lines().empty()) << log->all();

    // An unknown key id is logged and changes nothing.
    uint16_t before[20];
    for (uint16_t i = 0; i < 20; ++i) before[i] = keymap.getKeymapCode(i);
    keymap.setKeymapCode(99, 10);
    for (uint16_t i = 0; i < 20; ++i) EXPECT_EQ(keymap.getKeymapCode(i), before[i]);
    EXPECT_TRUE(log->contains("keyId < cBrevoldTrackProfile::NUM_CONTROL_KEY"));
}

TEST(BrevoldTrackCarKeymap, AlternativeEntryDrivesTheSameControl)
{
    LogScope log;
    cKeymap keymap;
    tControls c;
    bindAll(keymap, c);
    keymap.addKeymapEntry(307, 12); // slider 1 as a second brake axis
    ASSERT_EQ(keymap.getNKeymap(), 21);
    EXPECT_EQ(keymap.getKeymapCode(20), 307);
    EXPECT_EQ(keymap.getControlState(20), 255);
    keymap.handleJoystickAxis(20, 0.4f);
    EXPECT_FLOAT_EQ(c.value[12], 0.4f); // an entry of its own index: not inverted

    // A later binding by code reaches the new entry as well.
    float other = 0.0f;
    keymap.bindKeymapTarget(307, &other);
    keymap.handleKeyevent(20, KEY_PRESSED);
    EXPECT_EQ(other, 1.0f);

    // An entry that does not exist has no target to lend.
    keymap.addKeymapEntry(10, 200);
    EXPECT_EQ(keymap.getNKeymap(), 21);
    EXPECT_TRUE(log->contains("entryIndex < nKeymap"));

    // The 8-bit count stops at 255.
    for (int i = 0; i < 300; ++i) keymap.addKeymapEntry(1, 0);
    EXPECT_EQ(keymap.getNKeymap(), 255);
}

TEST(BrevoldTrackCarKeymap, IndexPastTheKeymapIsLoggedAndAnswersZero)
{
    LogScope log;
    cKeymap keymap;
    EXPECT_EQ(keymap.getKeymapCode(20), 0);
    EXPECT_EQ(keymap.getControlState(25), 0);
    EXPECT_EQ(log->count("index < nKeymap"), 2u);
}

// The real input service over a headless window.
struct BrevoldTrackCarKeymapInput : WindowInputTest {};

TEST_F(BrevoldTrackCarKeymapInput, ResetsOncePerPressAndAcceleratesWhileHeld)
{
    cKeymap keymap;
    tControls c;
    bindAll(keymap, c);
    input->setActiveScope(0);
    uint8_t index = input->registerInputComponent(&keymap, 0);
    input->setActiveInputComponent(0, index);
    key(19, true); // R
    key(200, true); // up arrow
    pass();
    EXPECT_EQ(c.value[4], 1.0f);
    EXPECT_EQ(c.value[0], 1.0f);
    for (int i = 0; i < 3; ++i) {
        pass();
        EXPECT_EQ(c.value[4], 0.0f);
        EXPECT_EQ(c.value[0], 1.0f);
    }
    key(200, false);
    pass();
    EXPECT_EQ(c.value[0], 0.0f);
    input->unregisterInputComponent(&keymap, 0);
}
