#pragma once
#include <cstdint>

#include "game/brevoldtrack/menu/brevoldtrackmenudescription.h"

// The menu's control keys of the player's current set: accelerate, brake,
// (unused), steer left, steer right, select, back.
struct tMenuControlKeys {
    uint32_t key[7] = {};
};

constexpr float MENU_KEY_PRESS = 3.4028235e38f; // a press or repeat, not a pad axis

// Whether an action written for `actionKey` answers the key K (low 12 bits
// of the event code) with its axis value, through the arrow keys, the
// player's control keys or the pad.
bool menuActionMatchesKey(uint32_t actionKey, uint32_t key, float value, const tMenuControlKeys& controls);

// The first action of the page, in file order, for the key and the page's
// active point; null when none.
tMenuAction* findMenuAction(tMenuPage& page, uint32_t key, float value, const tMenuControlKeys& controls);

// How the page's rules take part in finding the action of a key.
struct tMenuNavigationHooks {
    // Whether navigation passes over a label: it never shows a text.
    bool (*skipped)(const tMenuLabel& label, void* context) = nullptr;
    // May put another action of the page in place of the one found; null stops.
    tMenuAction* (*replace)(tMenuPage& page, tMenuAction* action, void* context) = nullptr;
    void* context = nullptr;
};

// The action a key carries out on the page, after moving over the points
// whose labels are skipped: each skipped point becomes the active point
// (`previousPoint` the one before) and the same key moves on from it. Null
// when no action answers (or only one that the mouse may not fire), when Esc
// lands on a skipped point, or when the points skip round in a circle (logged).
tMenuAction* resolveMenuAction(tMenuPage& page, uint32_t key, float value, bool fromMouse,
                               const tMenuControlKeys& controls, const tMenuNavigationHooks& hooks,
                               tMenuPoint** previousPoint);
