// The castle player steered by the mouse, as a player does on a sample
// level: the real program, the pointer moved and pressed on the virtual
// display, judged by where the avatar and the pointer show.

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "support/castlelevelrun.h"
#include "support/castlemenurun.h"
#include "support/programrun.h"

namespace {

using namespace std::chrono_literals;

// The first avatar's yellow; the gate key's is near it, the HUD's digits
// below the field are another.
constexpr uint32_t AVATAR = 0xffd919;

struct tSpot {
    int32_t x = -1, y = -1;
    bool found() const { return x >= 0; }
};

// The middle of the avatar's yellow on the field (above the HUD's row).
tSpot avatarIn(const tPicture& p)
{
    int32_t top = p.height, bottom = -1, left = p.width, right = -1;
    for (int32_t y = 0; y < p.height * 23 / 25; ++y)
        for (int32_t x = 0; x < p.width; ++x)
            if (colourDistance(p.at(x, y), AVATAR) <= 8) {
                top = std::min(top, y), bottom = std::max(bottom, y);
                left = std::min(left, x), right = std::max(right, x);
            }
    if (bottom < 0 || bottom - top > 30 || right - left > 30) return {};
    return {(left + right) / 2, (top + bottom) / 2};
}

} // namespace

// A line drawn up and straight back over its start is dropped, so the
// avatar stands on the edge again; a click then walks it along the edge,
// round the corner, to the edge point nearest the click; a drag steers it,
// and letting go puts the pointer back over it.
TEST(CastleMouse, AClickWalksTheAvatarAlongTheEdgeAndADragHandsThePointerBack)
{
    cVirtualDisplay display;
    if (!display.ok()) GTEST_SKIP() << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initTarmol2();", true);
    const unsigned long window = startCastleLevel(display, run, "levels/green_blt/13/green_level_13.klf");
    ASSERT_NE(window, 0ul) << run.log();
    tSpot start;
    const tPicture first = waitForPicture(display, window, [&](const tPicture& p) {
        start = avatarIn(p);
        return start.found() && start.y > p.height * 4 / 5;
    });
    ASSERT_TRUE(start.found()) << "no avatar on the bottom edge";
    const int32_t width = first.width, height = first.height;

    auto hold = [&](const char* key, std::chrono::milliseconds time) {
        display.keyDown(key);
        playFor(time);
        display.keyUp(key);
    };
    hold("Up", 400ms);
    hold("Down", 700ms);
    playFor(300ms);
    const tSpot back = avatarIn(captureWindow(display, window));
    EXPECT_LE(std::abs(back.y - start.y), 3) << "the avatar is back on the bottom edge";

    // A click near the left edge, above the middle: a walk of a second or
    // more along two sides of the field.
    const int32_t clickY = height * 300 / 768;
    display.mouseMove(window, width * 150 / 1024, clickY);
    playFor(200ms);
    display.mouseDown(1);
    playFor(150ms);
    display.mouseUp(1);
    tSpot there;
    waitForPicture(
        display, window,
        [&](const tPicture& p) {
            there = avatarIn(p);
            return there.found() && there.x < p.width / 20 && std::abs(there.y - clickY) <= 12;
        },
        20s);
    ASSERT_TRUE(there.found() && there.x < width / 20) << "the avatar never reached the left edge";
    // The edge is walked on a grid of 4 units, and the frames move the yellow.
    EXPECT_LE(std::abs(there.y - clickY), 12);

    // Pressed beside the avatar, the pointer dragged down steers it down the
    // left edge while the button is held.
    display.mouseMove(window, there.x + 40, there.y);
    playFor(200ms);
    display.mouseDown(1);
    playFor(200ms);
    // The game holds the pointer while it steers: the hand's motion counts.
    for (int i = 1; i <= 8; ++i) {
        display.mouseMoveBy(0, 6);
        playFor(60ms);
    }
    playFor(600ms);
    display.mouseUp(1);
    tSpot dragged;
    int pointerX = -1, pointerY = -1;
    // Let go, the pointer stands over the avatar again.
    waitUntil(
        [&] {
            dragged = avatarIn(captureWindow(display, window));
            return dragged.found() && display.pointerIn(window, pointerX, pointerY) &&
                   std::abs(pointerX - dragged.x) <= 8 && std::abs(pointerY - dragged.y) <= 8;
        },
        5s);
    ASSERT_TRUE(dragged.found());
    EXPECT_GT(dragged.y, there.y + 10) << "the drag moved the avatar down the edge";
    EXPECT_LT(dragged.x, width / 20) << "along the edge, drawing no line";
    EXPECT_LE(std::abs(pointerX - dragged.x), 8);
    EXPECT_LE(std::abs(pointerY - dragged.y), 8);
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_FALSE(hasErrorLine(run.log())) << run.log();
}

// A click across the field, near the top edge's left end: the avatar walks
// the shorter way round, left along the bottom edge, up the left one and on
// along the top, never right of where it stood.
TEST(CastleMouse, AClickAcrossTheFieldWalksTheShorterWayRoundTwoCorners)
{
    cVirtualDisplay display;
    if (!display.ok()) GTEST_SKIP() << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initTarmol2();", true);
    const unsigned long window = startCastleLevel(display, run, "levels/sample/castle_bone_dragon.klf");
    ASSERT_NE(window, 0ul) << run.log();
    tSpot start;
    const tPicture first = waitForPicture(display, window, [&](const tPicture& p) {
        start = avatarIn(p);
        return start.found() && start.y > p.height * 4 / 5;
    });
    ASSERT_TRUE(start.found()) << "no avatar on the bottom edge";
    // The layout is 1280 x 800 with y upwards; the top edge runs at y 772.
    const auto windowX = [&](float x) { return int32_t(x * float(first.width) / 1280.0f); };
    const auto windowY = [&](float y) { return int32_t(float(first.height) - y * float(first.height) / 800.0f); };
    display.mouseMove(window, windowX(200), windowY(740));
    playFor(200ms);
    display.mouseDown(1);
    playFor(150ms);
    display.mouseUp(1);
    int32_t rightmost = start.x;
    tSpot there;
    waitForPicture(
        display, window,
        [&](const tPicture& p) {
            there = avatarIn(p);
            if (there.found()) rightmost = std::max(rightmost, there.x);
            return there.found() && std::abs(there.y - windowY(772)) <= 12 && std::abs(there.x - windowX(200)) <= 12;
        },
        30s);
    ASSERT_TRUE(there.found()) << run.log();
    EXPECT_LE(std::abs(there.y - windowY(772)), 12) << "the avatar never reached the top edge";
    EXPECT_LE(std::abs(there.x - windowX(200)), 12);
    EXPECT_LE(rightmost, start.x + 6) << "the walk went the long way, right of the start";
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_FALSE(hasErrorLine(run.log())) << run.log();
}
