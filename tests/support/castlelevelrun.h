#pragma once
// The castle game started straight on a level by its path, as a level's
// maker starts it, and the level's colours counted off the picture.
#include "support/programrun.h"

#include <cstddef>
#include <cstdint>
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
