// The castle game's HUD as the player sees it: the real program on the sample
// data, its picture read off the virtual display, its keys and mouse sent there.

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/programrun.h"

namespace {

using namespace std::chrono_literals;

// The labels' yellow, the dialogs' parchment, the highlighted button's gold,
// the dialog texts' dark ink and the player's yellow.
constexpr uint32_t LABEL = 0xffcc00, PARCHMENT = 0xdec78c, GOLD = 0xebd640, INK = 0x3c1802, PLAYER = 0xffd919;

size_t countIn(const tPicture& picture, uint32_t rgb, int32_t top, int32_t bottom, int32_t tolerance = 40)
{
    size_t n = 0;
    for (int32_t y = std::max(top, 0); y < std::min(bottom, picture.height); ++y)
        for (int32_t x = 0; x < picture.width; ++x) n += colourDistance(picture.at(x, y), rgb) <= tolerance;
    return n;
}

size_t countIn(const tPicture& picture, uint32_t rgb, int32_t top, int32_t bottom, int32_t left, int32_t right,
               int32_t tolerance)
{
    size_t n = 0;
    for (int32_t y = std::max(top, 0); y < std::min(bottom, picture.height); ++y)
        for (int32_t x = std::max(left, 0); x < std::min(right, picture.width); ++x)
            n += colourDistance(picture.at(x, y), rgb) <= tolerance;
    return n;
}

// The mean row of the pixels of a colour, -1 without any.
double meanRow(const tPicture& picture, uint32_t rgb, int32_t tolerance)
{
    double sum = 0, n = 0;
    for (int32_t y = 0; y < picture.height; ++y)
        for (int32_t x = 0; x < picture.width; ++x)
            if (colourDistance(picture.at(x, y), rgb) <= tolerance) sum += y, ++n;
    return n > 0 ? sum / n : -1.0;
}

size_t occurrences(const std::string& log, const std::string& text)
{
    size_t n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
}

std::vector<std::string> errorLines(const std::string& log)
{
    std::vector<std::string> errors;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(start, end - start);
        if (line.rfind("ERR", 0) == 0 || line.find("ASSERT") != std::string::npos) errors.push_back(line);
        start = end + 1;
    }
    return errors;
}

struct tCastleRun {
    tCastleRun(const char* levelPath) : run("korvane", "initTarmol2();", true)
    {
        if (!display.ok()) return;
        run.start(display.environment(), {"-loadLevel", levelPath});
        if (run.waitForLog("Main loop started")) window = display.focusWindowOf(run.pid());
    }
    tPicture picture() { return captureWindow(display, window); }
    // Presses the key until the log shows the text once more than before; a
    // loaded machine may miss a short press.
    bool pressUntil(const char* key, const std::string& text) { return ::pressUntil(display, run, key, text, 20s); }
    // What the window shows once the check accepts it.
    tPicture pictureWhen(const std::function<bool(const tPicture&)>& check)
    {
        return waitForPicture(display, window, check);
    }

    cVirtualDisplay display;
    cProgramRun run;
    unsigned long window = 0;
};

} // namespace

// The labels below the field show and the score changes with a capture; Escape
// opens the pause, whose buttons read from the top down and answer keys and
// the mouse; Up walks the player up the window; the win dialog counts, Enter
// shows it all and a second Enter goes on. The layout's y grows upwards: its
// row y shows at the window's row 800 - y.
TEST(CastleHud, TheLabelsShowThePauseAnswersKeysAndMouseAndTheWinCounts)
{
    tCastleRun game("levels/green/12/green_level_12.klf");
    if (!game.display.ok()) GTEST_SKIP() << "no virtual display (Xvfb)";
    ASSERT_NE(game.window, 0ul) << game.run.log();
    // The first territory opens with the description of its monster.
    if (game.run.waitForLog("Dialog 5 opens", 10s)) {
        const tPicture described =
            game.pictureWhen([](const tPicture& p) { return countIn(p, PARCHMENT, 0, 1 << 20) > 20000u; });
        EXPECT_GT(countIn(described, PARCHMENT, 0, 1 << 20), 20000u) << "the description's parchment";
        ASSERT_TRUE(game.pressUntil("Return", "Dialog 5 closes")) << game.run.log();
    }

    // The labels stand in the bar below the field, the layout's rows 0-96.
    auto labelsIn = [](const tPicture& p, bool atBottom) {
        const int32_t band = p.height * 90 / 800;
        return atBottom ? countIn(p, LABEL, p.height - band, p.height) : countIn(p, LABEL, 0, band);
    };
    const tPicture start = game.pictureWhen([&](const tPicture& p) { return labelsIn(p, true) >= 300; });
    const size_t top = labelsIn(start, false), bottom = labelsIn(start, true);
    ASSERT_GT(start.width, 0);
    EXPECT_GT(bottom, 300u) << "the labels' glyphs, at the window's bottom";
    EXPECT_LT(top, 30u) << "nothing of the labels at the window's top";
    auto layoutY = [&](float y) { return int((800.0f - y) * float(start.height) / 800.0f); };
    auto layoutX = [&](float x) { return int(x * float(start.width) / 1280.0f); };
    // The score label, round (640, 40).
    auto scoreOf = [&](const tPicture& p) {
        std::vector<uint32_t> region;
        for (int32_t y = layoutY(40) - 20; y < layoutY(40) + 20; ++y)
            for (int32_t x = layoutX(540); x < layoutX(740); ++x) region.push_back(p.at(x, y));
        return region;
    };
    const std::vector<uint32_t> scoreBefore = scoreOf(start);

    // Escape pauses: the parchment with one gold button, the first one ("return
    // to game", at (640, 470)) in the window's upper half; Down moves the gold
    // down the window to "retry" (at (640, 400)).
    ASSERT_TRUE(game.pressUntil("Escape", "Dialog 1 opens")) << game.run.log();
    const tPicture paused = game.pictureWhen([](const tPicture& p) {
        return countIn(p, PARCHMENT, 0, 1 << 20) > 20000u && countIn(p, GOLD, 0, 1 << 20, 24) > 2000u;
    });
    EXPECT_GT(countIn(paused, PARCHMENT, 0, 1 << 20), 20000u);
    EXPECT_GT(countIn(paused, GOLD, 0, 1 << 20, 24), 2000u) << "the highlighted button";
    const double firstRow = meanRow(paused, GOLD, 24);
    EXPECT_NEAR(firstRow, layoutY(470), paused.height * 0.03) << "the first button, in the upper half";
    EXPECT_LT(firstRow, paused.height / 2);
    // Each button carries its caption: ink letters on the gold one, parchment
    // letters on the dark ones (the panel's parchment lies outside the buttons).
    auto onButton = [&](uint32_t rgb, int32_t y) {
        return countIn(paused, rgb, layoutY(y) - 14, layoutY(y) + 14, layoutX(560), layoutX(720), 24);
    };
    EXPECT_GT(onButton(INK, 470), 60u) << "the highlighted button's caption";
    EXPECT_GT(onButton(PARCHMENT, 400), 60u) << "a plain button's caption";
    game.display.key("Down");
    const double secondRow = meanRow(
        game.pictureWhen([&](const tPicture& p) { return std::abs(meanRow(p, GOLD, 24) - firstRow) >= 5; }), GOLD, 24);
    EXPECT_NEAR(secondRow, layoutY(400), paused.height * 0.03) << "Down highlights the button below";
    // Retry asks first: its question's text lines (at (640, 470) and (640, 430))
    // over its buttons (at 330); Escape in the question returns to the pause.
    ASSERT_TRUE(game.pressUntil("Return", "Dialog 4 opens")) << game.run.log();
    const tPicture asked = game.pictureWhen([&](const tPicture& p) {
        return countIn(p, INK, layoutY(490), layoutY(410), layoutX(400), layoutX(880), 16) > 300u;
    });
    const size_t question = countIn(asked, INK, layoutY(490), layoutY(410), layoutX(400), layoutX(880), 16);
    const size_t belowQuestion = countIn(asked, INK, layoutY(390), layoutY(310), layoutX(400), layoutX(880), 16);
    EXPECT_GT(question, 300u) << "the question's glyphs, in the panel's upper half";
    EXPECT_LT(belowQuestion, question / 4);
    ASSERT_TRUE(game.pressUntil("Escape", "Dialog 1 opens")) << game.run.log();
    // A click where "return to game" shows goes back to the game.
    const size_t closes = occurrences(game.run.log(), "Dialog 1 closes");
    for (int i = 0; i < 6 && occurrences(game.run.log(), "Dialog 1 closes") == closes; ++i) {
        game.display.mouseMove(game.window, layoutX(640) + i, layoutY(470));
        playFor(200ms);
        game.display.mouseDown(1);
        playFor(150ms);
        game.display.mouseUp(1);
        game.run.waitForLogCount("Dialog 1 closes", closes + 1, 2s);
    }
    ASSERT_GT(occurrences(game.run.log(), "Dialog 1 closes"), closes) << game.run.log();
    game.display.mouseMove(game.window, 20, 20);

    // The capture indicator, at (1250, 40): light added to the green bar while
    // a line is drawn (red and blue rise with it), nothing before.
    auto indicatorOf = [&](const tPicture& p) {
        size_t n = 0;
        for (int32_t y = layoutY(40) - 12; y < layoutY(40) + 12; ++y)
            for (int32_t x = layoutX(1230); x < std::min(layoutX(1270), p.width); ++x) {
                const uint32_t c = p.at(x, y);
                n += ((c >> 16) & 0xFF) > 96 && (c & 0xFF) > 96;
            }
        return n;
    };
    EXPECT_LT(indicatorOf(start), 20u);
    // The player starts on the field's bottom edge (row 96); above row 120
    // nothing of it shows.
    auto playerAbove = [&](const tPicture& p) { return countIn(p, PLAYER, 0, layoutY(120), 0, p.width, 12); };
    EXPECT_LT(playerAbove(start), 20u);
    // Where the player stands, in layout units: the middle of its yellow above
    // the labels' bar (the labels' yellow is further off the player's).
    struct tAt {
        double x = 0, y = 0;
        size_t n = 0;
    };
    auto playerAt = [&](const tPicture& p) {
        tAt at;
        for (int32_t y = 0; y < std::min(layoutY(70), p.height); ++y)
            for (int32_t x = 0; x < p.width; ++x)
                if (colourDistance(p.at(x, y), PLAYER) <= 12) at.x += x, at.y += y, ++at.n;
        if (at.n) {
            at.x = at.x / double(at.n) * 1280.0 / p.width;
            at.y = 800.0 - at.y / double(at.n) * 800.0 / p.height;
        }
        return at;
    };
    // A line off the edge round the level's flag (610, 120) and tower (575,
    // 140) wins it; the first leg, Up, walks the player up the window. Each
    // leg lasts until the player is where it leads (a loaded machine walks
    // less in the same time): up past the tower, left past it, down until the
    // line closes round the flag and the tower.
    size_t indicator = 0, walkedUp = 0;
    game.display.keyDown("Up");
    game.pictureWhen([&](const tPicture& p) {
        indicator = indicatorOf(p);
        walkedUp = playerAbove(p);
        const tAt at = playerAt(p);
        return walkedUp > 50u && indicator > 60u && at.n > 50 && at.y >= 190.0;
    });
    game.display.keyUp("Up");
    game.display.keyDown("Left");
    const tAt left = playerAt(game.pictureWhen([&](const tPicture& p) {
        const tAt at = playerAt(p);
        return at.n > 50 && at.x <= 530.0;
    }));
    game.display.keyUp("Left");
    EXPECT_LE(left.x, 530.0) << "Left walks the player past the tower";
    game.display.keyDown("Down");
    game.run.waitForLog("Dialog 2 opens", 20s);
    game.display.keyUp("Down");
    EXPECT_GT(indicator, 60u) << "the capture indicator while the line is drawn";
    EXPECT_GT(walkedUp, 50u) << "Up moves the player towards the window's top";
    ASSERT_TRUE(game.run.waitForLog("Dialog 2 opens", 20s)) << game.run.log();
    const tPicture won = game.pictureWhen(
        [&](const tPicture& p) { return scoreOf(p) != scoreBefore && countIn(p, PARCHMENT, 0, 1 << 20) > 20000u; });
    EXPECT_NE(scoreOf(won), scoreBefore) << "the score label after the capture";
    EXPECT_GT(countIn(won, PARCHMENT, 0, 1 << 20), 20000u);
    // Enter shows every value at once, the second goes on.
    game.display.key("Return");
    const tPicture counted =
        game.pictureWhen([](const tPicture& p) { return countIn(p, GOLD, 0, 1 << 20, 24) > 2000u; });
    EXPECT_EQ(occurrences(game.run.log(), "Dialog 2 closes"), 0u);
    EXPECT_GT(countIn(counted, GOLD, 0, 1 << 20, 24), 2000u) << "the continue button, highlighted";
    ASSERT_TRUE(game.pressUntil("Return", "Dialog 2 closes")) << game.run.log();
    EXPECT_EQ(game.run.stop(SIGTERM), 0) << game.run.log();
    EXPECT_EQ(errorLines(game.run.log()), std::vector<std::string>{}) << game.run.log();
}

// "Back to map" from the pause asks first; the answer OK leaves the level for
// the game's main menu (a level started by its path has no map), and the
// field is gone from the window.
TEST(CastleHud, BackToTheMapFromThePauseAsksFirstAndLeavesTheLevel)
{
    tCastleRun game("levels/green_blt/13/green_level_13.klf");
    if (!game.display.ok()) GTEST_SKIP() << "no virtual display (Xvfb)";
    ASSERT_NE(game.window, 0ul) << game.run.log();
    auto greenOf = [](const tPicture& p) {
        size_t n = 0;
        for (uint32_t c : p.pixels) {
            const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            n += g > 50 && g > r + 15 && g > b + 15;
        }
        return n;
    };
    const tPicture field = game.pictureWhen([&](const tPicture& p) { return greenOf(p) > p.pixels.size() / 2; });
    ASSERT_GT(greenOf(field), field.pixels.size() / 2) << "the meadow of the field";

    ASSERT_TRUE(game.pressUntil("Escape", "Dialog 1 opens")) << game.run.log();
    // From "return to game" down past "retry" to "back to map".
    for (int i = 0; i < 2; ++i) {
        game.display.key("Down");
        playFor(300ms);
    }
    ASSERT_TRUE(game.pressUntil("Return", "Dialog 4 opens")) << game.run.log();
    EXPECT_EQ(occurrences(game.run.log(), "backToMapFromGame"), 0u) << "nothing is left before the answer";
    // Left highlights OK, the question's first button.
    game.display.key("Left");
    playFor(300ms);
    ASSERT_TRUE(game.pressUntil("Return", "Dialog 4 closes")) << game.run.log();
    ASSERT_TRUE(game.run.waitForLog("Menu sequence backToMapFromGame", 10s)) << game.run.log();
    ASSERT_TRUE(game.run.waitForLog("Main menu: territory 0 next", 10s)) << game.run.log();
    const tPicture menu = game.pictureWhen([&](const tPicture& p) { return greenOf(p) < p.pixels.size() / 50; });
    EXPECT_LT(greenOf(menu), menu.pixels.size() / 50) << "the field has gone";
    EXPECT_EQ(game.run.stop(SIGTERM), 0) << game.run.log();
    EXPECT_EQ(errorLines(game.run.log()), std::vector<std::string>{}) << game.run.log();
}
