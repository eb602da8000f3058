// The castle player's avatar as a new player sees it in the first castle:
// the real program on the sample data, through the menu, its picture read
// off the virtual display while it walks and while it stands.

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "support/castlemenurun.h"
#include "support/programrun.h"

namespace {

using namespace std::chrono_literals;

// The first avatar's yellow and the dark mark that tells its frame.
constexpr uint32_t YELLOW = 0xffd919, MARK = 0x3f3606;

// What a frame of the avatar looks like: where its mark lies in the yellow
// square and how big it is, in window pixels. Empty when no avatar shows.
struct tLook {
    int32_t markPixels = 0, dx = 0, dy = 0;
    bool operator<(const tLook& o) const { return std::tie(markPixels, dx, dy) < std::tie(o.markPixels, o.dx, o.dy); }
};

// The avatar stands on the field's bottom edge: the lowest rows of yellow
// above the HUD, found near the window's middle column.
bool lookOf(const tPicture& p, tLook& look)
{
    int32_t top = p.height, bottom = -1, left = p.width, right = -1;
    // The HUD's yellow digits lie in the lowest sixth of the layout.
    const int32_t lowest = p.height * 5 / 6;
    for (int32_t y = 0; y < lowest; ++y)
        for (int32_t x = 0; x < p.width; ++x)
            if (colourDistance(p.at(x, y), YELLOW) <= 12) {
                top = std::min(top, y), bottom = std::max(bottom, y);
                left = std::min(left, x), right = std::max(right, x);
            }
    if (bottom < 0 || bottom - top > 30 || right - left > 30) return false;
    int64_t n = 0, sx = 0, sy = 0;
    for (int32_t y = top; y <= bottom; ++y)
        for (int32_t x = left; x <= right; ++x)
            if (colourDistance(p.at(x, y), MARK) <= 40) ++n, sx += x, sy += y;
    look.markPixels = int32_t(n);
    look.dx = n ? int32_t(sx / n) - (left + right) / 2 : 0;
    look.dy = n ? int32_t(sy / n) - (top + bottom) / 2 : 0;
    return true;
}

} // namespace

// Standing, the avatar shows its standing frame and after a few seconds its
// idle animation; walking, its frames step on.
TEST(CastleAvatar, TheAvatarsPictureChangesWhileItWalksAndWhileItIdles)
{
    cVirtualDisplay display;
    if (!display.ok()) GTEST_SKIP() << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initTarmol2();", true);
    run.start(display.environment());
    ASSERT_TRUE(run.waitForLog("Main loop started")) << run.log();
    const unsigned long window = display.focusWindowOf(run.pid());
    ASSERT_NE(window, 0ul) << run.log();
    ASSERT_TRUE(run.waitForLog("Menu built")) << run.log();
    // A new profile, no tutorial, the story, the ruined castle, the map and
    // the first castle's tower description.
    ASSERT_TRUE(typeNewProfile(display, run)) << run.log();
    ASSERT_TRUE(playToTheRuinedCastle(display, run)) << run.log();
    ASSERT_TRUE(burstTheCastleGlitter(display, run)) << run.log();
    ASSERT_TRUE(enterTheFirstCastle(display, run)) << run.log();
    // The castle's sounds were all loaded with it.
    const std::string log = run.log();
    const size_t at = log.find("Level sounds preloaded: ");
    ASSERT_NE(at, std::string::npos) << log;
    unsigned loaded = 0, asked = 0;
    ASSERT_EQ(std::sscanf(log.c_str() + at, "Level sounds preloaded: %u of %u", &loaded, &asked), 2);
    EXPECT_GT(asked, 20u);
    EXPECT_EQ(loaded, asked);

    // Standing: the standing frame, its mark in the middle, then the idle
    // frames, whose mark is a bar (the sample avatars idle after 3 to 6 s).
    tLook standing;
    ASSERT_TRUE(waitUntil(
        [&] {
            const tPicture p = captureWindow(display, window);
            return p.width > 0 && lookOf(p, standing) && standing.markPixels > 0;
        },
        10s))
        << "no avatar on the bottom edge";
    EXPECT_LE(std::abs(standing.dx) + std::abs(standing.dy), 2) << "the standing frame's mark is in the middle";
    std::set<tLook> idle;
    waitUntil(
        [&] {
            tLook look;
            const tPicture p = captureWindow(display, window);
            if (p.width > 0 && lookOf(p, look) && look.markPixels > standing.markPixels * 3 / 2) idle.insert(look);
            return idle.size() >= 2;
        },
        15s, 50ms);
    EXPECT_GE(idle.size(), 2u) << "the idle animation plays its frames";

    // Walking along the bottom edge: several frames in a second and a half.
    std::set<tLook> walking;
    display.keyDown("Left");
    waitUntil(
        [&] {
            tLook look;
            const tPicture p = captureWindow(display, window);
            if (p.width > 0 && lookOf(p, look) && look.markPixels > 0) walking.insert(look);
            return walking.size() >= 3;
        },
        5s, 30ms);
    display.keyUp("Left");
    EXPECT_GE(walking.size(), 3u) << "the walking frames step on";
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
}
