// The castle campaign as a new player meets it: the real program on the sample
// data, a fresh profile, the menu to the first castle and on to the second,
// keys from the virtual display, judged by the picture and the log.

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/castlemenurun.h"
#include "support/programrun.h"

namespace {

using namespace std::chrono_literals;

// The player's yellow; the dialogs' parchment, the highlighted button's gold
// and the ink of its caption; the reason a level was lost, white on red.
constexpr uint32_t PLAYER = 0xffd919, PARCHMENT = 0xdec78c, GOLD = 0xebd640, INK = 0x3d1703, LIVES = 0xbf1a1a,
                   WHITE = 0xffffff;

size_t occurrences(const std::string& log, const std::string& text)
{
    size_t n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
}

struct tCampaign {
    tCampaign() : run("korvane", "initTarmol2();", true)
    {
        if (!display.ok()) return;
        run.start(display.environment());
        if (run.waitForLog("Main loop started")) window = display.focusWindowOf(run.pid());
    }
    tPicture picture() { return captureWindow(display, window); }
    void press(const char* key)
    {
        display.key(key);
        std::this_thread::sleep_for(350ms);
    }
    void hold(const char* key, std::chrono::milliseconds time)
    {
        display.keyDown(key);
        std::this_thread::sleep_for(time);
        display.keyUp(key);
        std::this_thread::sleep_for(250ms);
    }
    // Presses the key until the log shows the text once more than before.
    bool pressUntil(const char* key, const std::string& text, int tries = 6)
    {
        const size_t before = occurrences(run.log(), text);
        for (int i = 0; i < tries; ++i) {
            display.key(key);
            const auto end = std::chrono::steady_clock::now() + programDeadline(3s);
            while (std::chrono::steady_clock::now() < end) {
                if (occurrences(run.log(), text) > before) return true;
                std::this_thread::sleep_for(50ms);
            }
        }
        return false;
    }
    // The window's row and column of a layout point (1280 x 800, y upwards);
    // the layout keeps its shape, centred in the window.
    float scale() const { return std::min(float(width) / 1280.0f, float(height) / 800.0f); }
    int row(float y) const { return int((float(height) - 800.0f * scale()) / 2 + (800.0f - y) * scale()); }
    int column(float x) const { return int((float(width) - 1280.0f * scale()) / 2 + x * scale()); }
    size_t count(const tPicture& p, uint32_t rgb, float x0, float y0, float x1, float y1, int32_t tolerance) const
    {
        size_t n = 0;
        for (int32_t y = std::max(row(y1), 0); y < std::min(row(y0), p.height); ++y)
            for (int32_t x = std::max(column(x0), 0); x < std::min(column(x1), p.width); ++x)
                n += colourDistance(p.at(x, y), rgb) <= tolerance;
        return n;
    }
    // The player's layout x on the bottom edge, from its yellow; -1 when not seen.
    float playerX(const tPicture& p) const
    {
        double sum = 0, n = 0;
        for (int32_t y = std::max(row(110), 0); y < std::min(row(84), p.height); ++y)
            for (int32_t x = 0; x < p.width; ++x)
                if (colourDistance(p.at(x, y), PLAYER) <= 12) sum += x, ++n;
        return n > 20 ? (float(sum / n) - (float(width) - 1280.0f * scale()) / 2) / scale() : -1.0f;
    }
    // The player's x once it shows (it fades in and blinks while protected).
    float seenPlayerX()
    {
        float x = -1.0f;
        for (int i = 0; i < 40 && x < 0.0f; ++i) {
            x = playerX(picture());
            if (x < 0.0f) std::this_thread::sleep_for(100ms);
        }
        return x;
    }

    cVirtualDisplay display;
    cProgramRun run;
    unsigned long window = 0;
    int32_t width = 1280, height = 800;
};

} // namespace

// A fresh profile plays the first castle from the menu: its pond slows the
// player, one capture round its flag and tower wins it and the win dialog's
// button reads "Continue"; the second castle's tower, straight above the
// start, takes every life and the lose dialog says why, its buttons captioned.
TEST(CastleCampaign, TheFirstCastleIsWonPastItsPondAndTheSecondLostToItsTower)
{
    tCampaign game;
    if (!game.display.ok()) GTEST_SKIP() << "no virtual display (Xvfb)";
    ASSERT_NE(game.window, 0ul) << game.run.log();
    ASSERT_TRUE(game.run.waitForLog("Menu built")) << game.run.log();
    ASSERT_TRUE(typeNewProfile(game.display, game.run)) << game.run.log();
    ASSERT_TRUE(playToTheRuinedCastle(game.display, game.run)) << game.run.log();
    ASSERT_TRUE(game.run.waitForLog("Menu sounds preloaded")) << game.run.log();
    // The castle page's parts found their outlines, which the pointer lights them by.
    EXPECT_EQ(game.run.log().find("No graph found for graph.castlepart"), std::string::npos) << game.run.log();
    ASSERT_TRUE(burstTheCastleGlitter(game.display, game.run)) << game.run.log();
    ASSERT_TRUE(game.pressUntil("Return", "Map: territory 0 chosen")) << game.run.log();
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(game.pressUntil("Return", "Dialog 5 opens")) << game.run.log(); // the tower's description
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(game.pressUntil("Return", "Dialog 5 closes")) << game.run.log();
    std::this_thread::sleep_for(1500ms);

    // Along the bottom edge: a second to the left on dry land, back, and a
    // second to the right, most of it in the pond that begins 20 pixels right
    // of the start.
    const tPicture start = game.picture();
    ASSERT_GT(start.width, 0);
    game.width = start.width, game.height = start.height;
    const float x0 = game.seenPlayerX();
    ASSERT_NEAR(x0, 640.0f, 12.0f) << "the player at its start";
    game.hold("Left", 1000ms);
    const float left = game.seenPlayerX();
    game.hold("Right", 1000ms);
    const float back = game.seenPlayerX();
    game.hold("Right", 1000ms);
    const float inPond = game.seenPlayerX();
    const float dry = x0 - left, wet = inPond - back;
    EXPECT_GT(dry, 80.0f) << x0 << " " << left;
    EXPECT_GT(wet, 20.0f) << back << " " << inPond;
    EXPECT_LT(wet, dry * 0.88f) << "the pond slows the player: " << dry << " on land, " << wet << " into the pond";
    game.hold("Left", 1000ms); // back towards the start
    const float here = game.seenPlayerX();
    if (here > 640.0f) game.hold("Left", std::chrono::milliseconds(int((here - 640.0f) / 110.0f * 1000.0f)));

    // Up, left and down round the flag and the tower: the win.
    for (const auto& [key, time] : {std::pair{"Up", 1000ms}, {"Left", 1200ms}, {"Down", 2000ms}}) {
        game.display.keyDown(key);
        std::this_thread::sleep_for(time);
        game.display.keyUp(key);
    }
    ASSERT_TRUE(game.run.waitForLog("Dialog 2 opens", 20s)) << game.run.log();
    EXPECT_EQ(game.run.log().find("Tower hit the player"), std::string::npos) << game.run.log();
    std::this_thread::sleep_for(1s);
    game.press("Return"); // the whole count at once
    std::this_thread::sleep_for(1s);
    const tPicture won = game.picture();
    // "Continue", at (640, 270), in ink on the gold button.
    EXPECT_GT(game.count(won, GOLD, 540, 255, 740, 285, 24), 2000u) << "the highlighted continue button";
    EXPECT_GT(game.count(won, INK, 560, 256, 720, 284, 40), 100u) << "the continue caption";
    for (int i = 0; i < 8 && game.run.log().find("Dialog 2 closes") == std::string::npos; ++i) game.press("Return");
    ASSERT_TRUE(game.run.waitForLog("Map: territory 1 chosen", 15s)) << game.run.log();
    std::this_thread::sleep_for(2500ms);

    // The second castle: its dragon's description, then straight up into the
    // tower until no life is left.
    // (A Return left over from the win may have entered it already.)
    if (occurrences(game.run.log(), "Dialog 5 opens") < 2) {
        ASSERT_TRUE(game.pressUntil("Return", "Dialog 5 opens")) << game.run.log();
    }
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(game.pressUntil("Return", "Dialog 5 closes")) << game.run.log();
    std::this_thread::sleep_for(1500ms);
    for (int i = 0; i < 12 && game.run.log().find("Dialog 3 opens") == std::string::npos; ++i) {
        const size_t hits = occurrences(game.run.log(), "Tower hit the player");
        game.display.keyDown("Up");
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (occurrences(game.run.log(), "Tower hit the player") == hits && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(50ms);
        game.display.keyUp("Up");
        // The death plays out and the player comes back protected for a while.
        std::this_thread::sleep_for(3500ms);
    }
    ASSERT_TRUE(game.run.waitForLog("Dialog 3 opens", 10s)) << game.run.log();
    std::this_thread::sleep_for(500ms);
    const tPicture lost = game.picture();
    // "You have run out of lives!", at (640, 500): white words on red.
    EXPECT_GT(game.count(lost, LIVES, 520, 485, 760, 515, 24), 2000u) << "the lost-lives banner";
    EXPECT_GT(game.count(lost, WHITE, 530, 486, 750, 514, 40), 150u) << "the lost-lives words";
    // The first button, "Retry", highlighted with its caption in ink; the
    // next, "Back to map", in parchment letters on the dark button.
    EXPECT_GT(game.count(lost, INK, 560, 406, 720, 434, 40), 60u) << "the retry caption";
    EXPECT_GT(game.count(lost, PARCHMENT, 560, 346, 720, 374, 24), 60u) << "the back-to-map caption";
    game.run.stop(SIGTERM);
}
