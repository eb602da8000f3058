// The castle game's moving texts as the player sees them: the real program on
// the sample data, a capture walked by keys, the picture read off the display.

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/castlelevelrun.h"
#include "support/programrun.h"

namespace {

using namespace std::chrono_literals;

// The free texts' colour.
constexpr uint32_t TEXT_COLOUR = 0xFFE399;

struct tFound {
    int64_t n = 0;
    int32_t left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};

// The pixels of the text's colour that the baseline picture did not have there.
tFound newTextPixels(const tPicture& picture, const tPicture& baseline)
{
    auto isText = [](uint32_t colour) { return colourDistance(colour, TEXT_COLOUR) <= 24; };
    tFound found;
    for (int32_t y = 0; y < picture.height; ++y)
        for (int32_t x = 0; x < picture.width; ++x) {
            if (!isText(picture.at(x, y))) continue;
            if (x < baseline.width && y < baseline.height && isText(baseline.at(x, y))) continue;
            ++found.n;
            found.left = std::min(found.left, x), found.right = std::max(found.right, x);
            found.top = std::min(found.top, y), found.bottom = std::max(found.bottom, y);
        }
    return found;
}

} // namespace

// A closed line's points rise from where it closed as "+<points>" and fade.
TEST(CastleMovingTexts, ACaptureShowsItsPointsWhereTheLineClosed)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initTarmol2();", true);
    const unsigned long window = startCastleLevel(display, run, "levels/sample/castle_objects.klf");
    ASSERT_NE(window, 0ul) << run.log();
    const tPicture before = waitForStillPicture(display, window);

    // Up off the edge, left, then down until the line closes and its points show.
    for (const auto& [key, time] : {std::pair{"Up", 500ms}, std::pair{"Left", 800ms}}) {
        display.keyDown(key);
        playFor(time);
        display.keyUp(key);
    }
    display.keyDown("Down");
    tFound shown;
    waitForPicture(
        display, window,
        [&](const tPicture& p) {
            // The line being drawn may still show beside the text for a frame.
            shown = newTextPixels(p, before);
            return shown.n > 40 && shown.right - shown.left < 200 && shown.bottom - shown.top < 60;
        },
        15s);
    display.keyUp("Down");
    ASSERT_GT(shown.n, 40) << run.log();
    // One short line of text, not a wash of colour over the field.
    EXPECT_LT(shown.right - shown.left, 200) << shown.left << " - " << shown.right;
    EXPECT_LT(shown.bottom - shown.top, 60) << shown.top << " - " << shown.bottom;
    // The line left the field's bottom edge and came back to it: the points show down there.
    EXPECT_GT(shown.top, before.height / 2) << shown.top;

    // 1.4 s later it has faded away.
    bool gone = false;
    waitForPicture(
        display, window, [&](const tPicture& p) { return gone = newTextPixels(p, before).n <= 5; }, 10s);
    EXPECT_TRUE(gone);
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_EQ(run.log().find("character object found"), std::string::npos) << run.log();
    EXPECT_EQ(run.log().find("Font not found"), std::string::npos) << run.log();
}
