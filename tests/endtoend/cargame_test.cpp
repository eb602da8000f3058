// The car game as the player first sees it: its car on the flat oval under
// the cloudy sky, on textured tarmac, with the grandstand and the striped
// barriers of the racing game's track around it.

#include <signal.h>

#include <chrono>
#include <cmath>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "support/programrun.h"

namespace {

using namespace std::chrono_literals;

bool isSkyBlue(uint32_t c)
{
    const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
    return b > 90 && b - r > 30 && b - g > 15;
}

bool isBarrierRed(uint32_t c)
{
    const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
    return r > 120 && r > 3 * g && r > 3 * b;
}

} // namespace

TEST(CarGamePicture, TheCarStandsOnTheRacingTrackUnderTheSky)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initArdentia2", true);
    run.start(display.environment());
    ASSERT_TRUE(run.waitForLog("The car stands on <startpoint>", 30s)) << run.log();
    const unsigned long window = display.focusWindowOf(run.pid());
    ASSERT_NE(window, 0ul) << run.log();
    size_t sky = 0, skyColours = 0, barrier = 0;
    const tPicture picture = waitForPicture(
        display, window,
        [&](const tPicture& p) {
            sky = barrier = 0;
            std::set<uint32_t> colours;
            for (int32_t y = 0; y < p.height / 3; ++y)
                for (int32_t x = 0; x < p.width; ++x)
                    if (isSkyBlue(p.at(x, y))) ++sky, colours.insert(p.at(x, y));
            skyColours = colours.size();
            for (uint32_t pixel : p.pixels) barrier += isBarrierRed(pixel);
            return sky > size_t(p.width) * 60 && skyColours > 40 && barrier > 2000;
        },
        20s);
    ASSERT_GT(picture.width, 0) << run.log();
    EXPECT_GT(sky, size_t(picture.width) * 60) << "no blue sky";
    EXPECT_GT(skyColours, 40u) << "the sky is one flat colour: no gradient or clouds";
    EXPECT_GT(barrier, 2000u) << "no red and white barriers";
    // The tarmac under the car's front is textured, not one grey.
    std::set<uint32_t> tarmac;
    for (int32_t y = picture.height - 60; y < picture.height - 10; ++y)
        for (int32_t x = 20; x < 200; ++x) tarmac.insert(picture.at(x, y));
    EXPECT_GT(tarmac.size(), 10u) << "the road has no texture";
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
}
