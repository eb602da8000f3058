#pragma once
// The castle game started as a player starts it, its menu's layout read off
// the picture, and its log checked for errors.
#include "support/programrun.h"
#include "support/waiting.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// Starts the castle game and waits for its menu with the window focused;
// false (the log says why) when either does not come.
inline bool startCastleMenu(cVirtualDisplay& display, cProgramRun& run, unsigned long& window,
                            const std::vector<std::string>& arguments = {})
{
    run.start(display.environment(), arguments);
    if (!run.waitForLog("Main loop started")) return false;
    window = display.focusWindowOf(run.pid());
    return window != 0ul && run.waitForLog("Menu built");
}

// A new player's profile: the name typed on the first page, then past the
// pages that follow it to the main menu. The menu logs nothing there, so the
// keys are spaced.
inline void typeNewProfile(cVirtualDisplay& display)
{
    using namespace std::chrono_literals;
    playFor(700ms);
    for (const char* key : {"a", "n", "n", "a", "Return", "Return", "Return"}) {
        display.key(key);
        playFor(350ms);
    }
}

// The menu started for a new player, through the profile pages to the main
// menu; false (the log says why) when the menu does not come.
inline bool startAsNewPlayer(cVirtualDisplay& display, cProgramRun& run, unsigned long& window,
                             const std::vector<std::string>& arguments = {})
{
    if (!startCastleMenu(display, run, window, arguments)) return false;
    typeNewProfile(display);
    return true;
}

// The pointer moved off the menu's buttons, which it would choose instead of
// the button the keys start on, and given time to leave them.
inline void pointerOffTheButtons(cVirtualDisplay& display, unsigned long window)
{
    using namespace std::chrono_literals;
    display.mouseMove(window, 5, 5);
    playFor(700ms);
}

// Pixels of a box of the menu's layout (1280 x 800, y downwards, centred in
// the window at its scale) within `near` of the colour, or, with `unlike`,
// far from it.
inline int64_t layoutCount(const tPicture& p, uint32_t rgb, float x0, float y0, float x1, float y1, int32_t near = 12,
                           bool unlike = false)
{
    const float scale = std::min(float(p.width) / 1280.0f, float(p.height) / 800.0f);
    const float left = (float(p.width) - 1280.0f * scale) / 2, top = (float(p.height) - 800.0f * scale) / 2;
    int64_t n = 0;
    for (int32_t y = std::max(int32_t(top + y0 * scale), 0); y < std::min(int32_t(top + y1 * scale), p.height); ++y)
        for (int32_t x = std::max(int32_t(left + x0 * scale), 0); x < std::min(int32_t(left + x1 * scale), p.width);
             ++x)
            n += unlike ? colourDistance(p.at(x, y), rgb) > 60 : colourDistance(p.at(x, y), rgb) <= near;
    return n;
}

// Whether a line of the log is an error, or names a file that failed to open.
inline bool hasErrorLine(const std::string& log)
{
    for (size_t start = 0; start < log.size();) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(start, end - start);
        if (line.rfind("ERR", 0) == 0 || line.find("Failed to open") != std::string::npos) return true;
        start = end + 1;
    }
    return false;
}
