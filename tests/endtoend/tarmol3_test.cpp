// The third castle game as a player sees it: the real program on the sample
// field, keys from the virtual display, judged by its picture and its log.

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/programrun.h"
#include "support/soundmix.h"

namespace {

using namespace std::chrono_literals;

std::vector<std::string> errorLines(const std::string& log)
{
    std::vector<std::string> errors;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(start, end - start);
        if (line.rfind("ERR", 0) == 0 || line.rfind("ASSERT", 0) == 0 || line.find("Failed to open") != std::string::npos)
            errors.push_back(line);
        start = end + 1;
    }
    return errors;
}

struct tShownTarmol3 {
    explicit tShownTarmol3(const std::vector<std::string>& arguments = {}) : run("korvane", "initTarmol3()", true)
    {
        if (!display.ok()) return;
        run.start(display.environment(), arguments);
        if (!run.waitForLog("Main loop started")) return;
        window = display.focusWindowOf(run.pid());
        // A few frames, so the picture is the field and not the first clear.
        waitForPicture(
            display, window, [](const tPicture& p) { return p.colours() > 1; }, 3s);
    }
    ::testing::AssertionResult shown() const
    {
        if (!display.ok()) return ::testing::AssertionFailure() << "no virtual display (Xvfb)";
        if (!window) return ::testing::AssertionFailure() << "no window of the game:\n" << run.log();
        return ::testing::AssertionSuccess();
    }
    tPicture picture() { return captureWindow(display, window); }
    void hold(const char* key, std::chrono::milliseconds time)
    {
        display.keyDown(key);
        playFor(time);
        display.keyUp(key);
    }

    cVirtualDisplay display;
    cProgramRun run;
    unsigned long window = 0;
};

// The sample field's colours: meadow in two greens, the castle's bricks, and
// a captured pixel of either drawn lighter.
bool isMeadow(uint32_t c)
{
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return g > 100 && g > r + 50 && g > b + 50;
}
bool isCastle(uint32_t c)
{
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return r > 100 && r < 160 && r > g + 15 && g > b + 10 && b > 50;
}
bool isCaptured(uint32_t c)
{
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return r > 170 && g > 170 && b > 130;
}

struct tCounts {
    size_t meadow = 0, castle = 0, captured = 0;
};
tCounts count(const tPicture& picture)
{
    tCounts c;
    // The HUD's white letters stand left of the field, not on it.
    for (int32_t y = 0; y < picture.height; ++y)
        for (int32_t x = picture.width * 138 / 1280; x < picture.width; ++x) {
            const uint32_t colour = picture.at(x, y);
            c.meadow += isMeadow(colour);
            c.castle += isCastle(colour);
            c.captured += isCaptured(colour);
        }
    return c;
}

} // namespace

namespace {

// The HUD's letters are near white over the meadow's greens.
bool isHudText(uint32_t c)
{
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return r > 200 && g > 200 && b > 200;
}

// HUD pixels in a band of the window's rows (fractions of its height), in
// the strip left of the field.
size_t hudPixels(const tPicture& picture, double fromRow, double toRow)
{
    const int32_t stripWidth = picture.width * 138 / 1280;
    size_t n = 0;
    for (int32_t y = int32_t(picture.height * fromRow); y < int32_t(picture.height * toRow); ++y)
        for (int32_t x = 0; x < stripWidth; ++x) n += isHudText(picture.at(x, y));
    return n;
}

size_t differingPixels(const tPicture& a, const tPicture& b, double fromRow, double toRow)
{
    const int32_t stripWidth = std::min(a.width, b.width) * 138 / 1280;
    size_t n = 0;
    for (int32_t y = int32_t(a.height * fromRow); y < int32_t(a.height * toRow) && y < b.height; ++y)
        for (int32_t x = 0; x < stripWidth; ++x) n += colourDistance(a.at(x, y), b.at(x, y)) > 60;
    return n;
}

} // namespace

TEST(Tarmol3Screens, ThePlayerCapturesTheCastleByKeysAndWins)
{
    // The undefended field: nothing cuts the long line short.
    tShownTarmol3 game({"-loadLevel", "levels/tarmol3/level2.klf"});
    ASSERT_TRUE(game.shown());
    ASSERT_TRUE(game.run.waitForLog("Field of 817757 level pixels and 34600 castle pixels")) << game.run.log();
    // The castle's outline flashes over it for the first 2.4 seconds.
    const tPicture before = waitForPicture(game.display, game.window, [](const tPicture& p) {
        const tCounts c = count(p);
        return c.meadow > size_t(p.width * p.height / 3) && c.castle > 1000u && c.captured < 2000u;
    });
    ASSERT_GT(before.width, 0);
    const tCounts start = count(before);
    EXPECT_GT(start.meadow, size_t(before.width * before.height / 3));
    EXPECT_GT(start.castle, 1000u);
    EXPECT_LT(start.captured, 2000u); // the mouse cursor

    // From the bottom edge at x 420: up past the castle's top, then left to
    // the field's left edge. The cut-off corner holds the whole castle.
    game.hold("Up", 2200ms);
    game.hold("Left", 3200ms);
    ASSERT_TRUE(game.run.waitForLog("Level won", 5s)) << game.run.log();
    // Once the white flash has faded the captured corner shows lighter.
    const tCounts won = count(waitForPicture(game.display, game.window, [&](const tPicture& p) {
        const tCounts c = count(p);
        return c.captured > start.captured + 5000 && c.castle < start.castle / 10 && c.meadow > start.meadow / 2;
    }));
    EXPECT_GT(won.captured, start.captured + 5000);
    EXPECT_LT(won.castle, start.castle / 10);
    EXPECT_GT(won.meadow, start.meadow / 2);
    // The captured share beside the field has moved off 0 %.
    EXPECT_GT(differingPixels(before, game.picture(), 0.15, 0.22), 10u);
    EXPECT_EQ(game.run.stop(SIGTERM), 0) << game.run.log();
    EXPECT_EQ(errorLines(game.run.log()), std::vector<std::string>{});
}

TEST(Tarmol3Screens, ALevelAgainstTheClockIsLostWhenTimeRunsOut)
{
    tShownTarmol3 game({"-loadLevel", "levels/tarmol3/level1.klf"});
    ASSERT_TRUE(game.shown());
    ASSERT_TRUE(game.run.waitForLog("Level started <levels/tarmol3/level1.klf>")) << game.run.log();
    ASSERT_TRUE(game.run.waitForLog("Level lost: 0 of 34600 castle pixels captured", 10s)) << game.run.log();
    // Play stops: the keys move nothing and capture nothing any more.
    game.hold("Up", 800ms);
    EXPECT_EQ(game.run.log().find("Level won"), std::string::npos);
    EXPECT_EQ(game.run.stop(SIGTERM), 0) << game.run.log();
    EXPECT_EQ(errorLines(game.run.log()), std::vector<std::string>{});
}

namespace {

// The loudness of SDL's disk audio mix (stereo 32-bit floats at 48 kHz)
// between two times, as the root mean square.
double mixRms(const std::string& mix, double from, double to)
{
    constexpr double RATE = 48000.0;
    const size_t frame = 2 * sizeof(float);
    const size_t begin = size_t(std::max(0.0, from) * RATE) * frame, end = size_t(to * RATE) * frame;
    double sum = 0.0;
    size_t n = 0;
    for (size_t i = begin; i + sizeof(float) <= end && i + sizeof(float) <= mix.size(); i += sizeof(float)) {
        float v;
        std::memcpy(&v, mix.data() + i, sizeof v);
        sum += double(v) * v;
        ++n;
    }
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

} // namespace

// On the defended field a line held still in front of the dragon and the
// towers is struck: the player dies with its one life and the level is lost,
// all to the game's music.
TEST(Tarmol3Screens, ALineTheDefendersReachCostsTheLevel)
{
    cVirtualDisplay display;
    if (!display.ok()) GTEST_SKIP() << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initTarmol3()", true);
    const std::string mixFile = run.workFile("mix.raw");
    run.start(withMixFile(display.environment(), mixFile));
    ASSERT_TRUE(run.waitForLog("Main loop started")) << run.log();
    ASSERT_NE(display.focusWindowOf(run.pid()), 0u) << run.log();
    ASSERT_TRUE(run.waitForLog("Level started")) << run.log();
    // The music is heard before the line is drawn (on a loaded machine its
    // stream may start a while after the level).
    const auto musicHeard = [&] {
        std::ifstream in(mixFile, std::ios::binary);
        const std::string mix((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return mixRms(mix, 0.5, 1e6) > 0.003;
    };
    ASSERT_TRUE(waitUntil(musicHeard, 20s)) << "the game's music\n" << run.log();
    display.keyDown("Up");
    playFor(700ms);
    display.keyUp("Up");
    ASSERT_TRUE(run.waitForLog("The player is hit", 30s)) << run.log();
    ASSERT_TRUE(run.waitForLog("Level lost", 5s)) << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_EQ(errorLines(run.log()), std::vector<std::string>{});
    EXPECT_EQ(run.log().find("in sound bank"), std::string::npos) << run.log();
}

TEST(Tarmol3Screens, EscapeLeavesTheGame)
{
    tShownTarmol3 game({"-loadLevel", "levels/tarmol3/level2.klf"});
    ASSERT_TRUE(game.shown());
    ASSERT_TRUE(game.run.waitForLog("Level started")) << game.run.log();
    // A slow build may miss a short press: press again while it runs.
    for (int i = 0; i < 5 && game.run.running(); ++i) {
        game.display.key("Escape");
        waitUntil([&] { return !game.run.running(); }, 2s);
    }
    EXPECT_EQ(game.run.wait(10s), 0) << game.run.log();
    EXPECT_EQ(errorLines(game.run.log()), std::vector<std::string>{});
}

// Clock on top, captured share below it, lives below that, all left of the
// field: the clock counts down while the other two stand still.
TEST(Tarmol3Screens, TheClockShareAndLivesStandLeftOfTheField)
{
    tShownTarmol3 game({"-loadLevel", "levels/tarmol3/level2.klf"});
    ASSERT_TRUE(game.shown());
    ASSERT_TRUE(game.run.waitForLog("Field of 817757 level pixels")) << game.run.log();
    const double clock[2] = {0.075, 0.12}, share[2] = {0.15, 0.22}, lives[2] = {0.25, 0.32};
    // The strip once its three lines are drawn (a loaded machine draws the
    // first frames late).
    const tPicture first = waitForPicture(game.display, game.window, [&](const tPicture& p) {
        return hudPixels(p, clock[0], clock[1]) > 30u && hudPixels(p, share[0], share[1]) > 30u &&
               hudPixels(p, lives[0], lives[1]) > 30u;
    });
    ASSERT_GT(first.width, 0);
    EXPECT_GT(hudPixels(first, clock[0], clock[1]), 30u);
    EXPECT_GT(hudPixels(first, share[0], share[1]), 30u);
    EXPECT_GT(hudPixels(first, lives[0], lives[1]), 30u);
    // Between the lines the strip stays clear.
    EXPECT_LT(hudPixels(first, 0.35, 0.95), 10u);

    // The next whole second turns the clock over.
    const tPicture later = waitForPicture(
        game.display, game.window,
        [&](const tPicture& p) { return differingPixels(first, p, clock[0], clock[1]) > 10u; }, 5s);
    EXPECT_GT(differingPixels(first, later, clock[0], clock[1]), 10u);
    EXPECT_EQ(differingPixels(first, later, share[0], lives[1]), 0u);
    EXPECT_EQ(game.run.stop(SIGTERM), 0) << game.run.log();
    EXPECT_EQ(errorLines(game.run.log()), std::vector<std::string>{});
}

namespace {

// The player's marker, and the lighter yellow of the mark where a walk ends.
bool isPlayerYellow(uint32_t c)
{
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return r > 220 && g > 190 && g < 235 && b < 60;
}
bool isWalkMark(uint32_t c)
{
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return r > 240 && g > 240 && b > 50 && b < 110;
}
bool isTowerGrey(uint32_t c)
{
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return r > 100 && r < 130 && std::abs(g - b) < 8 && r > g + 6 && g > 90;
}

// Pixels the check accepts in a box of the window (fractions of its size).
template <class Check>
size_t pixelsIn(const tPicture& picture, double x0, double y0, double x1, double y1, Check&& check)
{
    size_t n = 0;
    for (int32_t y = int32_t(picture.height * y0); y < int32_t(picture.height * y1); ++y)
        for (int32_t x = int32_t(picture.width * x0); x < int32_t(picture.width * x1); ++x)
            n += check(picture.at(x, y));
    return n;
}

} // namespace

// A click on the field while the player stands on the edge walks it along
// the edge, round the corner, to the edge point nearest the click.
TEST(Tarmol3Screens, AClickWalksThePlayerAlongTheEdge)
{
    tShownTarmol3 game({"-loadLevel", "levels/tarmol3/level2.klf"});
    ASSERT_TRUE(game.shown());
    ASSERT_TRUE(game.run.waitForLog("Field of 817757 level pixels")) << game.run.log();
    // The player stands on the bottom edge, right of the castle.
    const tPicture first = waitForPicture(game.display, game.window, [](const tPicture& p) {
        return pixelsIn(p, 0.3, 0.95, 0.36, 1.0, isPlayerYellow) > 20u;
    });
    ASSERT_GT(first.width, 0);
    const double leftEdge[4] = {0.095, 0.47, 0.125, 0.53};
    EXPECT_EQ(pixelsIn(first, leftEdge[0], leftEdge[1], leftEdge[2], leftEdge[3], isPlayerYellow), 0u);
    EXPECT_GT(pixelsIn(first, 0.3, 0.95, 0.36, 1.0, isPlayerYellow), 20u);

    // A click near the left edge, half way up.
    game.display.mouseMove(game.window, first.width * 130 / 1024, first.height * 380 / 768);
    playFor(200ms);
    game.display.mouseDown(1);
    playFor(150ms);
    game.display.mouseUp(1);
    // The walk's end is marked on the left edge at once.
    const tPicture marked = waitForPicture(game.display, game.window, [&](const tPicture& p) {
        return pixelsIn(p, leftEdge[0], leftEdge[1], leftEdge[2], leftEdge[3], isWalkMark) > 20u;
    });
    EXPECT_GT(pixelsIn(marked, leftEdge[0], leftEdge[1], leftEdge[2], leftEdge[3], isWalkMark), 20u);
    const tPicture there = waitForPicture(
        game.display, game.window,
        [&](const tPicture& p) {
            return pixelsIn(p, leftEdge[0], leftEdge[1], leftEdge[2], leftEdge[3], isPlayerYellow) > 20u;
        },
        15s);
    EXPECT_GT(pixelsIn(there, leftEdge[0], leftEdge[1], leftEdge[2], leftEdge[3], isPlayerYellow), 20u);
    EXPECT_EQ(pixelsIn(there, 0.3, 0.95, 0.36, 1.0, isPlayerYellow), 0u);
    // Walking the edge draws no line and captures nothing.
    EXPECT_EQ(game.run.log().find("The player is hit"), std::string::npos);
    EXPECT_EQ(game.run.stop(SIGTERM), 0) << game.run.log();
    EXPECT_EQ(errorLines(game.run.log()), std::vector<std::string>{});
}

// A capture that takes in the catapult turns it on the nearest tower, the
// one above the castle, and its stone knocks that tower off the field.
TEST(Tarmol3Screens, ACapturedCatapultKnocksDownTheNearestTower)
{
    tShownTarmol3 game({"-loadLevel", "levels/tarmol3/level0.klf"});
    ASSERT_TRUE(game.shown());
    ASSERT_TRUE(game.run.waitForLog("Field of 817757 level pixels")) << game.run.log();
    const double tower[4] = {0.24, 0.165, 0.28, 0.21}, otherTower[4] = {0.8, 0.6, 0.84, 0.645};
    const tPicture before = waitForPicture(game.display, game.window, [&](const tPicture& p) {
        return pixelsIn(p, tower[0], tower[1], tower[2], tower[3], isTowerGrey) > 200u &&
               pixelsIn(p, otherTower[0], otherTower[1], otherTower[2], otherTower[3], isTowerGrey) > 200u;
    });
    ASSERT_GT(pixelsIn(before, tower[0], tower[1], tower[2], tower[3], isTowerGrey), 200u);
    ASSERT_GT(pixelsIn(before, otherTower[0], otherTower[1], otherTower[2], otherTower[3], isTowerGrey), 200u);

    // Along the bottom edge into the castle, then a short line round the
    // catapult: the towers have little time to aim at it.
    game.hold("Left", 1300ms);
    game.hold("Up", 1100ms);
    game.hold("Left", 450ms);
    game.hold("Down", 1200ms);
    // The catapult turns slowly before it throws.
    const tPicture after = waitForPicture(
        game.display, game.window,
        [&](const tPicture& p) { return pixelsIn(p, tower[0], tower[1], tower[2], tower[3], isTowerGrey) < 20u; }, 40s);
    EXPECT_LT(pixelsIn(after, tower[0], tower[1], tower[2], tower[3], isTowerGrey), 20u);
    // The catapult throws once: the other tower stands.
    EXPECT_GT(pixelsIn(after, otherTower[0], otherTower[1], otherTower[2], otherTower[3], isTowerGrey), 200u);
    EXPECT_EQ(game.run.log().find("The player is hit"), std::string::npos) << game.run.log();
    EXPECT_EQ(game.run.log().find("Level won"), std::string::npos);
    EXPECT_EQ(game.run.stop(SIGTERM), 0) << game.run.log();
    EXPECT_EQ(errorLines(game.run.log()), std::vector<std::string>{});
}
