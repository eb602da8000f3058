/*
 * Checks how a pressed key becomes a menu action. The first test asks menuActionMatchesKey whether
 * a key answers to an action's key code, given the player's own controls. The second gives
 * resolveMenuAction a small ring of points and watches it move on past skipped ones, stop when it
 * goes round, and report a missing target.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/brevoldtrack/menu/brevoldtrackmenukeys.h"
#include "support/logcapture.h"

namespace {

TEST(MenuKeys, ActionKeysAnswerArrowsControlsAndPad)
{
    tMenuControlKeys keys;     // keyboard: W S - A D Space Backspace
    keys.key[0] = 17;
    keys.key[1] = 31;
    keys.key[3] = 30;
    keys.key[4] = 32;
    keys.key[5] = 57;
    keys.key[6] = 14;
    // The same controls, but with both directions of a pair on one axis, so only the value can
    // tell them apart.
    tMenuControlKeys axis = keys; // steering and throttle each on one pad axis
    axis.key[3] = axis.key[4] = 300;
    axis.key[0] = axis.key[1] = 301;
    struct tCase {
        const char* what;
        const tMenuControlKeys* controls;
        uint32_t action, key;
        float value;
        bool matches;
    };
    // With a shared axis 0.5 is the dividing line: key 300 at 0.2 answers to 203 and not to 205,
    // at 0.8 to 205. The select control 57 is a keyboard code and so does not count as enter,
    // while pad button 400 does.
    const tCase cases[] = {
        {"the key itself", &keys, 208, 208, MENU_KEY_PRESS, true},
        {"steer left control", &keys, 203, 30, MENU_KEY_PRESS, true},
        {"steer right control is not left", &keys, 203, 32, MENU_KEY_PRESS, false},
        {"accelerate is up", &keys, 200, 17, MENU_KEY_PRESS, true},
        {"brake is down", &keys, 208, 31, MENU_KEY_PRESS, true},
        {"select only above the keyboard codes", &keys, 28, 57, MENU_KEY_PRESS, false},
        {"pad up", &keys, 200, 450, MENU_KEY_PRESS, true},
        {"pad right", &keys, 205, 451, MENU_KEY_PRESS, true},
        {"pad left", &keys, 203, 452, MENU_KEY_PRESS, true},
        {"pad down", &keys, 208, 453, MENU_KEY_PRESS, true},
        {"first pad button enters", &keys, 28, 400, MENU_KEY_PRESS, true},
        {"second pad button backs", &keys, 1, 401, MENU_KEY_PRESS, true},
        {"shared axis below the middle steers left", &axis, 203, 300, 0.2f, true},
        {"shared axis below the middle is not right", &axis, 205, 300, 0.2f, false},
        {"shared axis above the middle steers right", &axis, 205, 300, 0.8f, true},
        {"shared throttle axis above the middle is down", &axis, 208, 301, 0.9f, true},
        {"shared throttle axis above the middle is not up", &axis, 200, 301, 0.9f, false},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(menuActionMatchesKey(c.action, c.key, c.value, *c.controls), c.matches) << c.what;
}

// Builds three points in a ring, p0 to p1 to p2 and back to p0, each with its own label showing
// the given text. Keys 208 and 1 both lead to the next point.
tMenuPage pageOf(const char* text)
{
    tMenuPage page;
    page.name = "P";
    for (int i = 0; i < 3; ++i) {
        tMenuPoint point;
        point.id = "p" + std::to_string(i);
        point.objectName = "l" + std::to_string(i);
        page.points.push_back(point);
        tMenuLabel label;
        label.name = point.objectName;
        label.value = text;
        page.labels.push_back(label);
        for (uint16_t key : {uint16_t(208), uint16_t(1)}) {
            tMenuAction action;
            action.pointId = point.id;
            action.key = key;
            action.command = MENU_ACTION_NEXT_POINT;
            action.argument = "p" + std::to_string((i + 1) % 3);
            page.actions.push_back(action);
        }
    }
    // Set after the loop, since push_back may move the points and leave an earlier pointer
    // dangling.
    page.activePoint = &page.points[0];
    return page;
}

// The hook that decides which points are passed over: those with no text or with the skip flag.
bool emptyText(const tMenuLabel& label, void*)
{
    return label.value.empty() || label.skipOnNavigation;
}

TEST(MenuKeys, NavigationPassesOverSkippedPointsButNotRoundACircle)
{
    tMenuControlKeys keys;
    tMenuNavigationHooks hooks;
    hooks.skipped = emptyText;
    {
        tMenuPage page = pageOf("shown");
        page.labels[1].skipOnNavigation = 1;
        tMenuPoint* previous = nullptr;
        // From p0 the action leads to p1, which is skipped, so p1 becomes active and its own 208
        // action is returned. The move to p2 is left to the caller.
        tMenuAction* action = resolveMenuAction(page, 208, MENU_KEY_PRESS, false, keys, hooks, &previous);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->argument, "p2"); // from the skipped p1 on to p2
        EXPECT_EQ(page.activePoint->id, "p1");
        EXPECT_EQ(previous->id, "p0");
        page.activePoint = &page.points[0];
        // Key 1 does not travel on: its action from p0 also leads to the skipped p1, and the
        // result is null. The active point is reset first because the call above moved it.
        EXPECT_EQ(resolveMenuAction(page, 1, MENU_KEY_PRESS, false, keys, hooks, nullptr), nullptr);
    }
    {
        LogScope log;
        tMenuPage page = pageOf(""); // every label empty: the points skip round for ever
        EXPECT_EQ(resolveMenuAction(page, 208, MENU_KEY_PRESS, false, keys, hooks, nullptr), nullptr);
        EXPECT_TRUE(log->contains("skip round in a circle"));
    }
    {
        LogScope log;
        tMenuPage page = pageOf("shown");
        // The first action is p0's for key 208, the one the press below finds.
        page.actions[0].argument = "nowhere";
        EXPECT_EQ(resolveMenuAction(page, 208, MENU_KEY_PRESS, false, keys, hooks, nullptr), nullptr);
        EXPECT_TRUE(log->contains("No point <nowhere> on page <P>"));
    }
}

} // namespace
