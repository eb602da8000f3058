#pragma once
// The castle game started straight on a level by its path, as a level's
// maker starts it, the level's colours counted off the picture, and lines
// drawn on its field by the keys.
#include "support/programrun.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

// Starts the castle game on the level and focuses its window; 0 (the log
// says why) when the main loop or the window does not come.
inline unsigned long startCastleLevel(cVirtualDisplay& display, cProgramRun& run, const std::string& level)
{
    run.start(display.environment(), {"-loadLevel", level});
    if (!run.waitForLog("Main loop started")) return 0ul;
    return display.focusWindowOf(run.pid());
}

// Pixels of the whole picture within `near` of the colour.
inline size_t pixelsOf(const tPicture& picture, uint32_t rgb, int32_t near = 12)
{
    size_t n = 0;
    for (uint32_t p : picture.pixels) n += colourDistance(p, rgb) <= near;
    return n;
}

// One stretch of a line the player draws: the arrow key held for a time.
struct tLineLeg {
    const char* key;
    std::chrono::milliseconds time;
};

// Draws a line as a player does, holding each key in turn for its time.
inline void drawLine(cVirtualDisplay& display, std::initializer_list<tLineLeg> legs)
{
    for (const tLineLeg& leg : legs) {
        display.keyDown(leg.key);
        playFor(leg.time);
        display.keyUp(leg.key);
    }
}
