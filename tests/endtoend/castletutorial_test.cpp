// The castle game's tutorial level as the player meets it: the real program on
// the sample data, its picture read off the virtual display, its keys sent there.

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>

#include <gtest/gtest.h>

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
    run.start(display.environment(), {"-loadLevel", "levels/green/tutorial/tutorial.klf"});
    ASSERT_TRUE(run.waitForLog("Main loop started")) << run.log();
    const unsigned long window = display.focusWindowOf(run.pid());
    ASSERT_NE(window, 0ul) << run.log();
    ASSERT_TRUE(run.waitForLog("Tutorial message 0 <tutorial.controlInfo>")) << run.log();

    // Only the first box of the field is in play: of the 1224 x 676 game area
    // (black where it is not in play yet) the land not yet captured fills the
    // 772 x 180 box that starts 152 rows down. The window may scale the layout.
    const uint32_t UNCAPTURED = 0x596633, BLACK = 0x000000, PARCHMENT = 0xDEC78C, INK = 0x3D1703;
    const tPicture picture = waitForPicture(display, window, [&](const tPicture& p) {
        size_t land = 0;
        for (uint32_t pixel : p.pixels) land += colourDistance(pixel, UNCAPTURED) <= 8;
        return land > 10000 && inkedParchment(p, PARCHMENT, INK).parchment > 60000;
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
