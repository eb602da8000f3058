#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "support/castlelevelrun.h"
#include "support/castlemenurun.h"
#include "support/programrun.h"

namespace {

using namespace std::chrono_literals;

// Faults of the normal flow in the log, leaving out the scripts of the
// creatures that the dark gate and the bat cave make, which come with the creatures.
std::vector<std::string> faultLines(const std::string& log)
{
    std::vector<std::string> faults;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(start, end - start);
        const bool creature = line.find("tarmol2GateOpeningScript") != std::string::npos ||
                              line.find("tarmol2BloodBatScript") != std::string::npos;
        if (!creature && (line.rfind("ERR", 0) == 0 || line.find("Failed to open") != std::string::npos ||
                          line.find("Object load failed") != std::string::npos))
            faults.push_back(line);
        start = end + 1;
    }
    return faults;
}

// The objects' flat colours in the sample data. The Lomrat is left out: its
// render colour is its glow tint, black while it does not glow.
struct tColour {
    const char* what;
    uint32_t rgb;
};
const tColour DARK_TOWER = {"dark tower", 0x591a73};
const tColour RUINS = {"ruins", 0x736666};
const tColour FISSION_GLOW = {"fission glow", 0xffcc4d}, FISSION_BLUR = {"fission blur", 0xe6994d};
const tColour OBJECTS[] = {
    DARK_TOWER,          {"ballista", 0x8c4d1a},  {"catapult", 0xd9b373}, {"magic orb", 0x1ae6f2},
    {"dark gate", 0x333340}, {"gate key", 0xffcc33}, {"bat cave", 0x1f1a1a},
};

} // namespace

// The real program on the level of the level objects: every object shows, a
// short line off the edge takes the flag and the catapult's trigger, the
// catapult's stone destroys the dark tower, and only then is the level won.
TEST(CastleObjects, EveryObjectShowsAndTheCatapultWinsTheLevel)
{
    cVirtualDisplay display;
    if (!display.ok()) GTEST_SKIP() << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initTarmol2();", true);
    const unsigned long window = startCastleLevel(display, run, "levels/sample/castle_objects.klf");
    ASSERT_NE(window, 0ul) << run.log();
    const tPicture start = waitForPicture(display, window, [&](const tPicture& p) {
        for (const tColour& c : OBJECTS)
            if (pixelsOf(p, c.rgb) <= 60u) return false;
        return true;
    });
    ASSERT_GT(start.width, 0);
    for (const tColour& c : OBJECTS) EXPECT_GT(pixelsOf(start, c.rgb), 60u) << c.what; // the key, the smallest, is 16 x 16
    EXPECT_LT(pixelsOf(start, RUINS.rgb), 50u);
    // The Lomrat splits after its twenty seconds of walking: the glow and the
    // blur of its fission show where it stands.
    EXPECT_LT(pixelsOf(start, FISSION_GLOW.rgb) + pixelsOf(start, FISSION_BLUR.rgb), 30u);
    const tPicture split = waitForPicture(
        display, window,
        [&](const tPicture& p) { return pixelsOf(p, FISSION_GLOW.rgb) + pixelsOf(p, FISSION_BLUR.rgb) > 100u; }, 40s);
    EXPECT_GT(pixelsOf(split, FISSION_GLOW.rgb) + pixelsOf(split, FISSION_BLUR.rgb), 100u) << "the Lomrat's fission";

    const tPicture first = waitForAvatar(display, window);
    ASSERT_GE(castleAvatarIn(first).first, 0) << "no avatar on the field";
    ASSERT_TRUE(cCastleField(display, run, window, first).captureUpLeftDown(145, 560)) << run.log();
    // The flag is taken, but the tower stands until the stone has flown to it.
    ASSERT_TRUE(run.waitForLog("Dialog 2 opens", 20s)) << run.log();
    const tPicture won = waitForPicture(display, window, [&](const tPicture& p) {
        return pixelsOf(p, DARK_TOWER.rgb) < 50u && pixelsOf(p, RUINS.rgb) > 150u;
    });
    EXPECT_LT(pixelsOf(won, DARK_TOWER.rgb), 50u);
    EXPECT_GT(pixelsOf(won, RUINS.rgb), 150u);
    display.key("Return");
    playFor(500ms);
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_EQ(faultLines(run.log()), std::vector<std::string>{}) << run.log();
}

// The pond's blue water: the sample levels' only blue ground.
size_t waterPixels(const tPicture& picture)
{
    size_t n = 0;
    for (uint32_t p : picture.pixels) {
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        n += b > 150 && b > r + 100 && b > g + 50;
    }
    return n;
}

// A level that names the casual rules plays by them: the flag beside the
// start, taken by the same short line, wins the level although the tower in
// the far corner still stands (the normal rules wait for the last tower).
// A level started by its path has no menu to go back to: the win's Enter
// leads to the game's bare main menu, whose Enter starts the first castle
// not yet conquered, the one with the pond.
TEST(CastleObjects, TheCasualRulesWinByTheFlagWithATowerStanding)
{
    cVirtualDisplay display;
    if (!display.ok()) GTEST_SKIP() << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initTarmol2();", true);
    const unsigned long window = startCastleLevel(display, run, "levels/sample/castle_casual.klf");
    ASSERT_NE(window, 0ul) << run.log();
    waitForStillPicture(display, window);
    const tPicture first = waitForAvatar(display, window);
    ASSERT_GE(castleAvatarIn(first).first, 0) << "no avatar on the field";
    ASSERT_TRUE(cCastleField(display, run, window, first).captureUpLeftDown(145, 560)) << run.log();
    ASSERT_TRUE(run.waitForLog("Dialog 2 opens", 20s)) << run.log();
    EXPECT_LT(waterPixels(captureWindow(display, window)), 1000u) << "the casual level has no pond";
    ASSERT_TRUE(pressUntil(display, run, "Return", "Main menu: territory 0 next")) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Menu sequence startChosenLevel")) << run.log();
    const tPicture next = waitForPicture(display, window, [](const tPicture& p) { return waterPixels(p) > 20000u; });
    EXPECT_GT(waterPixels(next), 20000u) << "the first castle's pond";
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_EQ(faultLines(run.log()), std::vector<std::string>{}) << run.log();
}

namespace {

const tColour BLOOD_BAT = {"blood bat", 0x961923};

// Where a colour's pixels lie on average; (-1, -1) when none shows.
std::pair<double, double> centreOf(const tPicture& picture, uint32_t rgb)
{
    double x = 0.0, y = 0.0;
    size_t n = 0;
    for (int32_t j = 0; j < picture.height; ++j)
        for (int32_t i = 0; i < picture.width; ++i)
            if (colourDistance(picture.at(i, j), rgb) <= 12) x += i, y += j, ++n;
    if (n == 0) return {-1.0, -1.0};
    return {x / double(n), y / double(n)};
}

} // namespace

// The captures that unlock something: the short line takes the dark gate's
// key and a bat cave with the flag. The gate across the field opens (it goes
// from the picture), and the cave lets its bats out, which fly off to the
// uncaptured edge while the far tower keeps the level playing.
TEST(CastleObjects, CapturingTheKeyOpensTheGateAndTheCaveLetsItsBatsOut)
{
    cVirtualDisplay display;
    if (!display.ok()) GTEST_SKIP() << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initTarmol2();", true);
    const unsigned long window = startCastleLevel(display, run, "levels/sample/castle_captures.klf");
    ASSERT_NE(window, 0ul) << run.log();
    const tColour GATE = OBJECTS[4], CAVE = OBJECTS[6];
    const tPicture start = waitForPicture(
        display, window, [&](const tPicture& p) { return pixelsOf(p, GATE.rgb) > 60u && pixelsOf(p, CAVE.rgb) > 60u; });
    ASSERT_GT(pixelsOf(start, GATE.rgb), 60u) << "the dark gate stands closed";
    EXPECT_LT(pixelsOf(start, BLOOD_BAT.rgb), 20u) << "no bat is out before the capture";

    const tPicture first = waitForAvatar(display, window);
    ASSERT_GE(castleAvatarIn(first).first, 0) << "no avatar on the field";
    ASSERT_TRUE(cCastleField(display, run, window, first).captureUpLeftDown(145, 560)) << run.log();
    const tPicture opened = waitForPicture(
        display, window, [&](const tPicture& p) { return pixelsOf(p, GATE.rgb) < 20u; }, 20s);
    EXPECT_LT(pixelsOf(opened, GATE.rgb), 20u) << "the gate opens once its key is captured";

    // A bat in flight shows a wing beat's share of its sheet: more than the
    // none of before, not the whole figure.
    const tPicture batOut = waitForPicture(
        display, window, [&](const tPicture& p) { return pixelsOf(p, BLOOD_BAT.rgb) > 25u; }, 20s);
    ASSERT_GT(pixelsOf(batOut, BLOOD_BAT.rgb), 25u) << "a bat leaves the captured cave";
    const auto from = centreOf(batOut, BLOOD_BAT.rgb);
    const tPicture later = waitForPicture(
        display, window,
        [&](const tPicture& p) {
            const auto at = centreOf(p, BLOOD_BAT.rgb);
            return at.first >= 0.0 && std::hypot(at.first - from.first, at.second - from.second) > 40.0;
        },
        20s);
    const auto to = centreOf(later, BLOOD_BAT.rgb);
    EXPECT_GT(std::hypot(to.first - from.first, to.second - from.second), 40.0) << "the bat flies off";
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_EQ(faultLines(run.log()), std::vector<std::string>{}) << run.log();
}

// Five things taken by one box off the bottom edge: each capture's label
// raises the combo of the one before, and the fifth makes the highest combo,
// which earns its achievement.
TEST(CastleObjects, FiveCapturesInOneBoxMakeTheHighestComboAndEarnItsAchievement)
{
    // Achievement 8: the highest combo.
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initTarmol2();", true);
    const unsigned long window = startCastleLevel(display, run, "levels/sample/castle_combo.klf");
    ASSERT_NE(window, 0ul) << run.log();
    const tPicture first = waitForAvatar(display, window);
    ASSERT_GE(castleAvatarIn(first).first, 0) << "no avatar on the field";
    cCastleField field(display, run, window, first);
    ASSERT_TRUE(field.holdUntil("Up", field.above(230))) << run.log();
    ASSERT_TRUE(field.holdUntil("Left", field.leftOf(410))) << run.log();
    ASSERT_TRUE(field.holdUntil("Down", cCastleField::never, "Capture taken")) << run.log();
    EXPECT_TRUE(run.waitForLogCount("Captured ", 5, 5s)) << run.log();
    EXPECT_TRUE(run.waitForLog("Achievement 8 earned", 5s)) << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_FALSE(hasErrorLine(run.log())) << run.log();
}
