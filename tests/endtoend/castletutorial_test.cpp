// The castle game's tutorial level as the player meets it: the real program on
// the sample data, its picture read off the virtual display, its keys sent there.

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/castlelevelrun.h"
#include "support/castlemenurun.h"
#include "support/programrun.h"

namespace {

using namespace std::chrono_literals;

// Log lines that report an error, leaving out the two demonstration models,
// which the sample data does not have yet.
std::vector<std::string> unexpectedErrors(const std::string& log)
{
    std::vector<std::string> errors;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(start, end - start);
        const bool error = line.rfind("ERR", 0) == 0 || line.find("ASSERT") != std::string::npos;
        const bool demonstration = line.find("green_dragon") != std::string::npos ||
                                   line.find("Common/catapult/catapult") != std::string::npos;
        if (error && !demonstration) errors.push_back(line);
        start = end + 1;
    }
    return errors;
}

struct tInked {
    int64_t parchment = 0, ink = 0;
    int32_t top = 1 << 30, bottom = -1, left = 1 << 30, right = -1; // the parchment's bounds
};

// The parchment-coloured pixels of a picture, and the ink-coloured ones
// inside the parchment's bounds: a box with words on it has both.
tInked inkedParchment(const tPicture& picture, uint32_t parchment, uint32_t ink)
{
    tInked found;
    for (int32_t y = 0; y < picture.height; ++y)
        for (int32_t x = 0; x < picture.width; ++x)
            if (colourDistance(picture.at(x, y), parchment) <= 10) {
                ++found.parchment;
                found.top = std::min(found.top, y), found.bottom = std::max(found.bottom, y);
                found.left = std::min(found.left, x), found.right = std::max(found.right, x);
            }
    for (int32_t y = std::max(found.top, 0); y <= found.bottom; ++y)
        for (int32_t x = std::max(found.left, 0); x <= found.right; ++x)
            if (colourDistance(picture.at(x, y), ink) <= 40) ++found.ink;
    return found;
}

} // namespace

TEST(CastleTutorial, TheFirstMessageShowsOverTheFirstBoxAndEnterMovesToTheNext)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initTarmol2();", true);
    const unsigned long window = startCastleLevel(display, run, "levels/green/tutorial/tutorial.klf");
    ASSERT_NE(window, 0ul) << run.log();
    ASSERT_TRUE(run.waitForLog("Tutorial message 0 <tutorial.controlInfo>")) << run.log();

    // Only the first box of the field is in play: of the 1224 x 676 game area
    // (black where it is not in play yet) the land not yet captured fills the
    // 772 x 180 box that starts 152 rows down. The window may scale the layout.
    // The HUD's green frame comes a few passes after the field on a slow
    // build: until it is drawn the field's black runs to the window's border.
    const uint32_t UNCAPTURED = 0x596633, BLACK = 0x000000, PARCHMENT = 0xDEC78C, INK = 0x3D1703, HUD_FRAME = 0x1F591F;
    const tPicture picture = waitForPicture(display, window, [&](const tPicture& p) {
        size_t land = 0, frame = 0;
        for (uint32_t pixel : p.pixels) {
            land += colourDistance(pixel, UNCAPTURED) <= 8;
            frame += colourDistance(pixel, HUD_FRAME) <= 8;
        }
        return land > 10000 && frame > 20000 && inkedParchment(p, PARCHMENT, INK).parchment > 60000;
    });
    ASSERT_GT(picture.width, 0);
    // The message is a parchment box above the first box, with its words in ink.
    const tInked message = inkedParchment(picture, PARCHMENT, INK);
    EXPECT_GT(message.parchment, 60000) << "no message box drawn";
    EXPECT_GT(message.ink, 2000) << "the message box has no words";
    struct tBox {
        int32_t top, bottom, left, right;
        int64_t n;
    };
    tBox box{picture.height, -1, picture.width, -1, 0}, field = box;
    auto grow = [](tBox& b, int32_t x, int32_t y) {
        b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
        b.left = std::min(b.left, x), b.right = std::max(b.right, x);
        ++b.n;
    };
    // The field's rows are those with black in them: the HUD's labels below it
    // blend their edges into colours near the land's.
    tBox black = box;
    for (int32_t y = 0; y < picture.height; ++y)
        for (int32_t x = 0; x < picture.width; ++x)
            if (colourDistance(picture.at(x, y), BLACK) <= 8) grow(black, x, y);
    for (int32_t y = std::max(black.top, 0); y <= black.bottom; ++y)
        for (int32_t x = 0; x < picture.width; ++x) {
            const uint32_t colour = picture.at(x, y);
            // Close: the edges of the HUD's yellow labels over the green bar come within 16.
            const bool uncaptured = colourDistance(colour, UNCAPTURED) <= 6;
            if (uncaptured) grow(box, x, y);
            const bool overMessage = x >= message.left && x <= message.right && y >= message.top && y <= message.bottom;
            if (uncaptured || overMessage || colourDistance(colour, BLACK) <= 8) grow(field, x, y);
        }
    ASSERT_GT(box.n, 1000) << run.log();
    const double fieldWidth = field.right - field.left + 1, fieldHeight = field.bottom - field.top + 1;
    EXPECT_NEAR((box.right - box.left + 1) / fieldWidth, 772.0 / 1224.0, 0.02);
    EXPECT_NEAR((box.bottom - box.top + 1) / fieldHeight, 180.0 / 676.0, 0.02);
    // 152 rows of the field below the box (the layout's y grows upwards), 344
    // above it.
    const double above = (box.top - field.top) / fieldHeight, below = (field.bottom - box.bottom) / fieldHeight;
    EXPECT_NEAR(below, 152.0 / 676.0, 0.02);
    EXPECT_NEAR(above, 344.0 / 676.0, 0.02);
    EXPECT_NEAR(box.left, field.left, fieldWidth * 0.01);
    // The rest of the field is black (or under the message): not a gap in the covering.
    EXPECT_GT(double(field.n - box.n), fieldWidth * fieldHeight * 0.9 - double(box.n));

    // Enter confirms the message; the greeting follows.
    ASSERT_TRUE(pressUntil(display, run, "Return", "Tutorial message 1 <tutorial.greetingsSir>", 10s)) << run.log();
    EXPECT_EQ(run.log().find("Tutorial message 2"), std::string::npos);
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_NE(run.log().find("Shutdown complete"), std::string::npos) << run.log();
    EXPECT_EQ(unexpectedErrors(run.log()), std::vector<std::string>{}) << run.log();
}

namespace {

// The tutorial played as a new player plays it: the window's picture tells
// where the avatar and the dragon are, the keys steer the avatar.
struct tTutorialRun {
    static constexpr uint32_t PLAYER = 0xffd919, DRAGON = 0x289835, PARCHMENT = 0xdec78c, INK = 0x3d1703;

    tTutorialRun() : run("korvane", "initTarmol2();", true)
    {
        if (!display.ok()) return;
        run.start(display.environment());
        if (run.waitForLog("Main loop started")) window = display.focusWindowOf(run.pid());
    }
    tPicture picture()
    {
        tPicture p = captureWindow(display, window);
        if (p.width > 0) width = p.width, height = p.height;
        return p;
    }
    void press(const char* key)
    {
        display.key(key);
        playFor(std::chrono::milliseconds(350));
    }
    // The window's pixel of a layout point (1280 x 800, y upwards), and back;
    // the layout keeps its shape, centred in the window.
    float scale() const { return std::min(float(width) / 1280.0f, float(height) / 800.0f); }
    float left() const { return (float(width) - 1280.0f * scale()) / 2; }
    float top() const { return (float(height) - 800.0f * scale()) / 2; }
    // The centre of the pixels of a colour in a layout box; false when fewer
    // than a few show.
    bool find(const tPicture& p, uint32_t rgb, int32_t tolerance, float x0, float y0, float x1, float y1, float& x,
              float& y, int32_t least = 12) const
    {
        double sx = 0, sy = 0, n = 0;
        const int32_t r0 = std::max(int32_t(top() + (800.0f - y1) * scale()), 0);
        const int32_t r1 = std::min(int32_t(top() + (800.0f - y0) * scale()), p.height);
        const int32_t c0 = std::max(int32_t(left() + x0 * scale()), 0);
        const int32_t c1 = std::min(int32_t(left() + x1 * scale()), p.width);
        for (int32_t r = r0; r < r1; ++r)
            for (int32_t c = c0; c < c1; ++c)
                if (colourDistance(p.at(c, r), rgb) <= tolerance) sx += c, sy += r, ++n;
        if (n < least) return false;
        x = (float(sx / n) - left()) / scale();
        y = 800.0f - (float(sy / n) - top()) / scale();
        return true;
    }
    // Where the avatar is now, looked for near where it was (the HUD's
    // yellow digits lie outside the field).
    bool locate()
    {
        const tPicture p = picture();
        float x, y;
        if (p.width == 0 || !find(p, PLAYER, 12, at[0] - 150, at[1] - 150, at[0] + 150, at[1] + 150, x, y))
            return false;
        at[0] = x, at[1] = y;
        return true;
    }
    // Holds the arrow key until the avatar's x (axis 0) or y (axis 1) comes
    // within a few pixels of the target, or the log shows the text.
    bool steer(const char* key, int axis, float target, const std::string& until = {})
    {
        const size_t before = until.empty() ? 0 : run.logCount(until);
        const float sign = target > at[axis] ? 1.0f : -1.0f;
        float step = 0.0f; // how far the avatar went between two looks
        display.keyDown(key);
        const bool reached = waitUntil(
            [&] {
                if (!until.empty() && run.logCount(until) > before) return true;
                const float was = at[axis];
                if (!locate()) return false;
                step = std::max(step, (at[axis] - was) * sign);
                return (target - at[axis]) * sign < std::max(6.0f, step * 0.7f);
            },
            std::chrono::seconds(15), std::chrono::milliseconds(10));
        display.keyUp(key);
        playFor(std::chrono::milliseconds(100));
        locate();
        return reached;
    }
    // The message box on screen: parchment with words in ink on it.
    bool messageShown()
    {
        const tPicture p = waitForPicture(display, window, [&](const tPicture& q) {
            const tInked box = inkedParchment(q, PARCHMENT, INK);
            return box.parchment > 30000 && box.ink > 500;
        });
        const tInked box = inkedParchment(p, PARCHMENT, INK);
        return box.parchment > 30000 && box.ink > 500;
    }
    // The avatar put at a place by the tutorial: it may blink for a moment.
    bool placedAt(float x, float y)
    {
        at[0] = x, at[1] = y;
        return waitUntil([&] { return locate(); }, std::chrono::seconds(5), std::chrono::milliseconds(20));
    }
    std::string message(int n) { return "Tutorial message " + std::to_string(n) + " <"; }
    // Confirms an OK message with Enter until the next message shows.
    bool confirm(int next) { return pressUntil(display, run, "Return", message(next), std::chrono::seconds(15)); }

    cVirtualDisplay display;
    cProgramRun run;
    unsigned long window = 0;
    int32_t width = 1280, height = 800;
    float at[2] = {28, 300};
};

} // namespace

// A new player answers yes to the tutorial question and plays it through:
// the first cut, the flag, the dragon cut off, the catapult that shoots the
// tower, the power-up, the last flag, each message's box with its words on
// screen, and the last message's OK leads back to the map.
TEST(CastleTutorial, ANewPlayerPlaysTheTutorialFromTheMenuToItsLastMessage)
{
    tTutorialRun game;
    if (!game.display.ok()) GTEST_SKIP() << "no virtual display (Xvfb)";
    ASSERT_NE(game.window, 0ul) << game.run.log();
    ASSERT_TRUE(game.run.waitForLog("Menu built")) << game.run.log();
    ASSERT_TRUE(typeNewProfile(game.display, game.run)) << game.run.log();
    // Play: the tutorial question, a parchment box over the main menu's buttons.
    const tPicture question = pressUntilShown(game.display, game.window, "Return", [&](const tPicture& p) {
        float x, y;
        return game.find(p, tTutorialRun::PARCHMENT, 10, 440, 385, 840, 405, x, y, 3000);
    });
    ASSERT_GT(question.width, 0);
    game.press("Right"); // yes
    ASSERT_TRUE(pressUntil(game.display, game.run, "Return", game.message(0))) << game.run.log();
    EXPECT_TRUE(game.messageShown()) << "message 0";
    ASSERT_TRUE(game.confirm(1)) << game.run.log();
    EXPECT_TRUE(game.messageShown()) << "message 1";
    ASSERT_TRUE(game.confirm(2)) << game.run.log();
    // The moving message waits for the first key of a cut.
    ASSERT_TRUE(pressUntil(game.display, game.run, "Return", game.message(3))) << game.run.log();
    EXPECT_TRUE(game.messageShown()) << "message 3";
    ASSERT_TRUE(game.locate()) << "the avatar at its start";

    // A corner of the first box.
    game.steer("Right", 0, 80);
    ASSERT_TRUE(game.steer("Down", 1, 200, game.message(5))) << game.run.log();
    ASSERT_TRUE(game.run.waitForLog(game.message(5))) << game.run.log();
    EXPECT_TRUE(game.messageShown()) << "message 5";
    ASSERT_TRUE(game.confirm(6)) << game.run.log();
    // The flag, cut off along the blinking line at x 660.
    game.steer("Right", 0, 660);
    ASSERT_TRUE(game.steer("Up", 1, 480, game.message(7))) << game.run.log();
    EXPECT_TRUE(game.messageShown()) << "message 7";
    ASSERT_TRUE(game.confirm(8)) << game.run.log();
    ASSERT_TRUE(game.confirm(9)) << game.run.log();
    ASSERT_TRUE(game.confirm(10)) << game.run.log();

    // The dragon circles in the pocket left of the wall on a heading of its
    // own. A straight cut down takes the smaller part: the right one from a
    // cut right of the pocket's middle, the left one from a cut left of it.
    // Wait until the dragon flies in the part the cut takes, away from the
    // cut, and cut; when it keeps to the other part, cross the middle.
    constexpr float MIDDLE = 406.0f;
    ASSERT_TRUE(game.placedAt(600, 248)) << "the avatar over the pocket";
    game.steer("Left", 0, 430);
    for (int attempt = 0; attempt < 10 && game.run.logCount(game.message(11)) == 0; ++attempt) {
        const float cut = game.at[0], side = cut < MIDDLE ? -1.0f : 1.0f;
        float last = -1.0f;
        const bool away = waitUntil(
            [&] {
                float x, y;
                const tPicture p = game.picture();
                if (!game.find(p, tTutorialRun::DRAGON, 16, 28, 96, 636, 248, x, y)) return false;
                const bool moving = (x - cut) * side > 100.0f && last > 0.0f && (x - last) * side > 0.0f;
                last = x;
                return moving;
            },
            15s, 50ms);
        if (!away) {
            game.steer(side > 0 ? "Left" : "Right", 0, side > 0 ? MIDDLE - 40.0f : MIDDLE + 30.0f);
            continue;
        }
        const size_t deaths = game.run.logCount("hit the player");
        game.steer("Down", 1, 60, game.message(11));
        waitUntil(
            [&] { return game.run.logCount(game.message(11)) > 0 || game.run.logCount("hit the player") > deaths; },
            5s);
        if (game.run.logCount(game.message(11)) == 0) {
            // Hit on the way: the avatar comes back protected, where it left the edge.
            playFor(3500ms);
            game.placedAt(cut, 248);
        }
    }
    ASSERT_TRUE(game.run.waitForLog(game.message(11))) << game.run.log();
    EXPECT_TRUE(game.messageShown()) << "message 11";
    ASSERT_TRUE(game.confirm(12)) << game.run.log();
    EXPECT_TRUE(game.messageShown()) << "message 12";
    ASSERT_TRUE(game.confirm(13)) << game.run.log();

    // The catapult, cut off along its line from the top edge; captured, it
    // shoots the tower down.
    ASSERT_TRUE(game.placedAt(1000, 772)) << "the avatar over the catapult";
    game.steer("Down", 1, 640);
    game.steer("Right", 0, 1075);
    game.steer("Up", 1, 820, game.message(14));
    ASSERT_TRUE(game.run.waitForLog(game.message(14), 30s)) << game.run.log();
    EXPECT_TRUE(game.messageShown()) << "message 14";
    ASSERT_TRUE(game.confirm(15)) << game.run.log();

    // The power-up, cut off along its line.
    ASSERT_TRUE(game.placedAt(1080, 296)) << "the avatar over the power-up";
    game.steer("Down", 1, 160);
    game.steer("Left", 0, 1020);
    ASSERT_TRUE(game.steer("Up", 1, 340, game.message(16))) << game.run.log();
    ASSERT_TRUE(game.run.waitForLog(game.message(16))) << game.run.log();
    EXPECT_TRUE(game.messageShown()) << "message 16";
    ASSERT_TRUE(game.confirm(17)) << game.run.log();
    // The speed it gave runs out: its last seconds count down in white digits
    // above where it lay, once the white flash of the cut has faded there.
    const auto countdown = [&](const tPicture& p) {
        float x, y;
        return game.find(p, 0xffffff, 12, 1025, 185, 1075, 245, x, y, 40);
    };
    EXPECT_FALSE(countdown(waitForPicture(game.display, game.window, [&](const tPicture& p) { return !countdown(p); })))
        << "the cut's white flash fades";
    const tPicture counting = waitForPicture(game.display, game.window, countdown, 15s);
    EXPECT_TRUE(countdown(counting)) << "the power-up's countdown";

    // The last flag: down the power-up's cut and on to the bottom edge cuts
    // off the smaller right part with the flag in it.
    game.steer("Down", 1, 40, game.message(18));
    ASSERT_TRUE(game.run.waitForLog(game.message(18))) << game.run.log();
    EXPECT_TRUE(game.messageShown()) << "message 18";
    ASSERT_TRUE(pressUntil(game.display, game.run, "Return", "Tutorial completed")) << game.run.log();
    ASSERT_TRUE(game.run.waitForLog("Map:", 20s)) << game.run.log();
    // The level's sounds went with it.
    EXPECT_GE(game.run.logCount("Level sounds unloaded"), 1u) << game.run.log();
    EXPECT_EQ(game.run.stop(SIGTERM), 0) << game.run.log();
    EXPECT_EQ(unexpectedErrors(game.run.log()), std::vector<std::string>{}) << game.run.log();
}
