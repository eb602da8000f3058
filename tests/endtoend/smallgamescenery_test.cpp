// What the small games show a player, judged by their pictures: the real
// program on the sample data, as tools/run-game starts it.

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <vector>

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

// The parts of the picture that are not the black of space, each a run of
// touching pixels: the ship is the largest, the stars the small ones.
struct tBlob {
    size_t n = 0;
    int32_t left = 0, right = 0, top = 0, bottom = 0;
};
std::vector<tBlob> blobs(const tPicture& p)
{
    std::vector<uint8_t> seen(p.pixels.size(), 0);
    std::vector<tBlob> found;
    std::vector<int32_t> stack;
    for (int32_t start = 0; start < int32_t(p.pixels.size()); ++start) {
        if (seen[start] || colourDistance(p.pixels[start], 0x000000) <= 30) continue;
        tBlob b{0, p.width, -1, p.height, -1};
        stack.push_back(start);
        seen[start] = 1;
        while (!stack.empty()) {
            const int32_t i = stack.back();
            stack.pop_back();
            const int32_t x = i % p.width, y = i / p.width;
            ++b.n;
            b.left = std::min(b.left, x), b.right = std::max(b.right, x);
            b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
            const int32_t next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (const auto& q : next) {
                if (q[0] < 0 || q[1] < 0 || q[0] >= p.width || q[1] >= p.height) continue;
                const int32_t j = q[1] * p.width + q[0];
                if (seen[j] || colourDistance(p.pixels[j], 0x000000) <= 30) continue;
                seen[j] = 1;
                stack.push_back(j);
            }
        }
        found.push_back(b);
    }
    std::sort(found.begin(), found.end(), [](const tBlob& a, const tBlob& b) { return a.n > b.n; });
    return found;
}

} // namespace

// The space game's ship flies among the stars: many small lights all over the
// picture, and the ship's shape (wide swept wings over a slim hull) fills
// little of the box round it, where a box would fill nearly all of it.
TEST(SmallGameScenery, TheSpaceShipIsAWingedShipAmongStars)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initZentar();", true);
    run.start(display.environment());
    ASSERT_TRUE(run.waitForLog("Main loop started")) << run.log();
    const unsigned long window = display.focusWindowOf(run.pid());
    ASSERT_NE(window, 0ul) << run.log();
    auto stars = [](const std::vector<tBlob>& all) {
        return all.empty() ? size_t(0) : size_t(std::count_if(all.begin() + 1, all.end(), [](const tBlob& b) {
            return b.n <= 200;
        }));
    };
    const tPicture picture = waitForPicture(display, window, [&](const tPicture& p) {
        const std::vector<tBlob> all = blobs(p);
        return !all.empty() && all[0].n > 2000 && stars(all) > 40;
    });
    const std::vector<tBlob> all = blobs(picture);
    ASSERT_FALSE(all.empty()) << "nothing but black";
    EXPECT_GT(stars(all), 40u) << "too few stars";
    const tBlob& shipShape = all[0];
    const double width = shipShape.right - shipShape.left + 1, height = shipShape.bottom - shipShape.top + 1;
    EXPECT_GT(shipShape.n, 2000u) << "no ship in view";
    EXPECT_GT(width, 2.0 * height) << "the ship is not wider than high: no wings";
    EXPECT_LT(double(shipShape.n), 0.6 * width * height) << "the ship fills its box as a box would";
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_EQ(run.log().find("ERR"), std::string::npos) << run.log();
}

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
