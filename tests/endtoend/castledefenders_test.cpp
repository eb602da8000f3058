// The castle game's defenders as a player meets them: the real program on a
// defended sample level, keys from the virtual display, judged by its log and
// its picture.

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/programrun.h"

namespace {

using namespace std::chrono_literals;

// The orc tower's rust brown, as the flat shader draws it.
constexpr uint32_t ORC_TOWER = 0x8c4d26;

size_t countColour(const tPicture& picture, uint32_t colour)
{
    size_t n = 0;
    for (uint32_t pixel : picture.pixels)
        if (colourDistance(pixel, colour) <= 12) ++n;
    return n;
}

bool hasErrorLine(const std::string& log)
{
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(start, end - start);
        if (line.rfind("ERR", 0) == 0 || line.find("Failed to open") != std::string::npos) return true;
        start = end + 1;
    }
    return false;
}

} // namespace

TEST(CastleDefenders, ALineDrawnIntoTheOrcTowerIsLostAndTheTowerStands)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initTarmol2();", true);
    run.start(display.environment(), {"-loadLevel", "levels/orc_blt/01/orc_level_01.klf"});
    ASSERT_TRUE(run.waitForLog("Main loop started")) << run.log();
    const unsigned long window = display.focusWindowOf(run.pid());
    ASSERT_NE(window, 0ul) << run.log();
    // The tower stands just above the player's start on the bottom edge.
    const tPicture before =
        waitForPicture(display, window, [](const tPicture& p) { return countColour(p, ORC_TOWER) > 300u; });
    EXPECT_GT(countColour(before, ORC_TOWER), 300u);

    // Straight up from the start: the line runs into the tower.
    display.keyDown("Up");
    const bool hit = run.waitForLog("Tower hit the player", 5s);
    display.keyUp("Up");
    ASSERT_TRUE(hit) << run.log();
    // The player comes back to the start of the lost line; the tower still
    // stands after the time it would take to fall.
    playFor(1500ms);
    const tPicture after = captureWindow(display, window);
    EXPECT_GT(countColour(after, ORC_TOWER), 300u);
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_FALSE(hasErrorLine(run.log())) << run.log();
}
