/*
 * Exercises the keymap that joins two players' keymaps into one list for split screen.
 * mergeKeymaps puts the first player's entries at the front and the second's behind them, so a
 * merged index minus the first count gives the second player's own entry. Events sent to a merged
 * index end up in the float that was bound on the source keymap before the merge.
 */
#include <gtest/gtest.h>

#include "game/brevoldtrack/car/brevoldtrackcarcontrolscriptinputcomponent.h"
#include "game/brevoldtrack/car/brevoldtracksplitscreencarcontrolscriptinputcomponent.h"
#include "implementation/kernel/iinput.h"
#include "support/logcapture.h"

namespace {
using cKeymap = cBrevoldTrackCarControlScriptInputComponent;
using cSplit = cBrevoldTrackSplitScreenCarControlScriptInputComponent;
} // namespace

TEST(BrevoldTrackSplitScreenKeymap, EmptyUntilMerged)
{
    cSplit split;
    EXPECT_EQ(split.classId, ClassID::INPUT_COMPONENT);
    EXPECT_EQ(split.getNKeymap(), 0);
    EXPECT_TRUE(split.isValid());
    split.handleKeyevent(0, KEY_PRESSED); // nothing to reach
    split.handleJoystickAxis(0, 1.0f);
}

TEST(BrevoldTrackSplitScreenKeymap, MergedEntriesReachTheirOwnCar)
{
    LogScope log;
    cKeymap first, second;
    float firstReset = 0.0f, secondNitro = 0.0f, secondBrakeAxis = 0.0f, firstAccelerate = 0.0f;
    first.bindKeymapTarget(19, &firstReset);
    first.bindKeymapTarget(200, &firstAccelerate);
    // Entry 5 has to take code 17 before the next line, since targets are bound by code, not by
    // index.
    second.setKeymapCode(17, 5); // the second player's nitro on W
    second.bindKeymapTarget(17, &secondNitro);
    second.bindKeymapTarget(305, &secondBrakeAxis);

    cSplit split;
    // The second player's keymap is the first argument, yet its entries come last.
    split.mergeKeymaps(&second, &first, nullptr);
    ASSERT_EQ(split.getNKeymap(), 40);
    EXPECT_EQ(split.getNFirst(), 20);
    EXPECT_EQ(split.getNSecond(), 20);
    EXPECT_EQ(split.getKeymapCode(4), 19);
    EXPECT_EQ(split.getKeymapCode(25), 17);
    EXPECT_EQ(split.getControlState(25), 255);
    EXPECT_FALSE(split.getControllerID(4));
    EXPECT_TRUE(split.getControllerID(25));

    split.handleKeyevent(25, KEY_PRESSED); // second car's entry 5
    EXPECT_EQ(secondNitro, 1.0f);
    split.handleKeyevent(4, KEY_PRESSED);
    EXPECT_EQ(firstReset, 1.0f);
    split.handleKeyevent(24, KEY_HELD); // the second car's reset entry: one-shot there too
    split.handleKeyevent(0, KEY_HELD);
    EXPECT_EQ(firstAccelerate, 1.0f);
    split.handleJoystickAxis(32, 0.25f); // second car's entry 12, inverted
    EXPECT_FLOAT_EQ(secondBrakeAxis, 0.75f);
    // Checked before the reads below, which go past the end and do log.
    EXPECT_TRUE(log->lines().empty()) << log->all();

    EXPECT_EQ(split.getKeymapCode(40), 0);
    EXPECT_TRUE(log->contains("index < nKeymap"));
    split.handleKeyevent(40, KEY_PRESSED); // past the merge: dropped
}

TEST(BrevoldTrackSplitScreenKeymap, MergeThatWouldOverflowTheCountKeepsWhatFits)
{
    LogScope log;
    cKeymap first, second;
    for (int i = 0; i < 180; ++i) first.addKeymapEntry(1, 0);
    ASSERT_EQ(first.getNKeymap(), 200);
    float target = 0.0f;
    second.bindKeymapTarget(200, &target);
    cSplit split;
    split.mergeKeymaps(&second, &first, nullptr);
    EXPECT_EQ(split.getNKeymap(), 220);

    for (int i = 0; i < 80; ++i) second.addKeymapEntry(2, 0);
    // 300 entries exceed the limit of 255: the first player's 200 stay whole and the second's 100
    // are cut to 55. The result replaces the earlier merge of 220 and isn't added to it.
    split.mergeKeymaps(&second, &first, nullptr); // 200 + 100 entries
    EXPECT_TRUE(log->contains("countFirst + countSecond <= 255")) << log->all();
    EXPECT_EQ(split.getNKeymap(), 255);
    EXPECT_EQ(split.getNSecond(), 55);
    // Merged index 200 is the second player's entry 0, whose code is also 200.
    EXPECT_EQ(split.getKeymapCode(200), 200);
    split.handleKeyevent(200, KEY_PRESSED);
    EXPECT_EQ(target, 1.0f);
}
