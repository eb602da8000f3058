// What the small games show a player, judged by their pictures: the real
// program on the sample data, as tools/run-game starts it.

#include <signal.h>

#include <chrono>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "support/programrun.h"

namespace {

using namespace std::chrono_literals;

// The yard's red brick, lit or in the shade.
bool brick(uint32_t c)
{
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return r > 60 && r > g + 30 && r > b + 40;
}

struct tShare {
    size_t n = 0, shades = 0;
};
tShare brickShare(const tPicture& p)
{
    tShare s;
    std::set<uint32_t> shades;
    for (uint32_t c : p.pixels)
        if (brick(c)) ++s.n, shades.insert(c);
    s.shades = shades.size();
    return s;
}

} // namespace

// The character stands in a yard walled with brick: the walls fill a good
// part of the view, in many shades (bricks and mortar), not as one flat grey.
TEST(SmallGameScenery, TheCharacterGamesYardIsWalledWithBrick)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initPlof();", true);
    run.start(display.environment());
    ASSERT_TRUE(run.waitForLog("The character stands in the yard")) << run.log();
    const unsigned long window = display.focusWindowOf(run.pid());
    ASSERT_NE(window, 0ul) << run.log();
    const tPicture picture = waitForPicture(display, window, [](const tPicture& p) {
        const tShare s = brickShare(p);
        return s.n * 10 > p.pixels.size() && s.shades > 200;
    });
    const tShare s = brickShare(picture);
    EXPECT_GT(s.n * 10, picture.pixels.size()) << "brick on " << s.n << " pixels";
    EXPECT_GT(s.shades, 200u);
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_EQ(run.log().find("Failed to open"), std::string::npos) << run.log();
}
