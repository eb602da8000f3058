// The castle game's lands and creatures as a player sees them: the real
// program on the sample levels, judged by its picture. Each land's ground is
// a picture of its own (not one flat colour), and a creature's frames change
// its shape as it goes, not only its place.

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "support/castlelevelrun.h"
#include "support/programrun.h"

namespace {

using namespace std::chrono_literals;

struct tRgbSum {
    double r = 0, g = 0, b = 0;
    size_t n = 0, distinct = 0, commonest = 0;
};

// The middle of the field, clear of the HUD below it and the lawn around it
// (the window may scale the 1280 x 1024 layout).
tRgbSum fieldColours(const tPicture& p)
{
    tRgbSum s;
    std::map<uint32_t, size_t> counts;
    for (int32_t y = p.height * 10 / 100; y < p.height * 60 / 100; ++y)
        for (int32_t x = p.width * 10 / 100; x < p.width * 70 / 100; ++x) {
            const uint32_t c = p.at(x, y);
            s.r += (c >> 16) & 0xFF, s.g += (c >> 8) & 0xFF, s.b += c & 0xFF;
            ++s.n;
            ++counts[c];
        }
    if (s.n) s.r /= double(s.n), s.g /= double(s.n), s.b /= double(s.n);
    s.distinct = counts.size();
    for (const auto& [colour, n] : counts) s.commonest = std::max(s.commonest, n);
    return s;
}

// A textured ground: many shades, none of them covering much of the field
// (a flat castle court or pond may take a few per cent).
bool textured(const tRgbSum& s)
{
    return s.n > 0 && s.distinct > 300 && s.commonest * 8 < s.n;
}

// The bone dragon's pale bone and wing skin: greys a little warm, unlike the
// green land, the grey tower (bluish) and the yellow player and labels.
bool boneColoured(uint32_t c)
{
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return r > 90 && std::abs(r - g) <= 20 && r - b >= 5 && r - b <= 45 && g - b >= 3;
}

// The red tiles of a castle's tower and keep roofs, in the light or the shade.
size_t roofPixels(const tPicture& p)
{
    size_t n = 0;
    for (uint32_t c : p.pixels)
        n += colourDistance(c, 0xc74229) <= 10 || colourDistance(c, 0x80241a) <= 10;
    return n;
}

size_t bonePixels(const tPicture& p)
{
    size_t n = 0;
    for (int32_t y = 0; y < p.height * 70 / 100; ++y)
        for (int32_t x = 0; x < p.width; ++x) n += boneColoured(p.at(x, y));
    return n;
}

} // namespace

// Every land of the campaign draws its own ground over the field: meadow in
// the green land, reddish dust in the orc land, dark ash in the dark land.
// The dark castle stands on its land as a castle: walls, towers and a keep
// under red roofs. The defended "_blt" castles show their land's terrain.
TEST(CastleLands, EachLandsFieldShowsItsOwnTexturedGround)
{
    struct tCase {
        const char* level;
        const char* land;
        bool (*looks)(const tRgbSum&);
        bool castle; // a castle of pieces on the field
        // A "_blt" level's field names its own material, which the game shows
        // as the land's terrain: the line the game logs for it; null for none.
        const char* alias = nullptr;
    };
    auto green = [](const tRgbSum& s) { return s.g > s.r + 15 && s.g > s.b + 15; };
    auto orc = [](const tRgbSum& s) { return s.r > s.g + 15 && s.g > s.b + 10; };
    const tCase cases[] = {
        {"levels/green/13/green_level_13.klf", "green", green, false},
        {"levels/orc/02/orc_level_02.klf", "orc", orc, false},
        {"levels/dark/05/dark_level_05.klf", "dark",
         [](const tRgbSum& s) { return s.r + s.g + s.b < 330 && s.b >= s.g; }, true},
        {"levels/green_blt/13/green_level_13.klf", "green, defended", green, false,
         "Terrain /levels/green_blt/13/green_level_13_rgb shows /terrain_green"},
        {"levels/orc_blt/01/orc_level_01.klf", "orc, defended", orc, false,
         "Terrain /levels/orc_blt/01/orc_level_01_rgb shows /terrain_orc"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.land);
        cVirtualDisplay display;
        ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
        cProgramRun run("korvane", "initTarmol2();", true);
        const unsigned long window = startCastleLevel(display, run, c.level);
        ASSERT_NE(window, 0ul) << run.log();
        const tPicture picture = waitForPicture(display, window, [&](const tPicture& p) {
            const tRgbSum s = fieldColours(p);
            return textured(s) && c.looks(s);
        });
        const tRgbSum s = fieldColours(picture);
        EXPECT_TRUE(textured(s)) << s.distinct << " colours, the commonest on " << s.commonest << " of " << s.n;
        EXPECT_TRUE(c.looks(s)) << "mean colour " << s.r << ", " << s.g << ", " << s.b;
        if (c.castle) {
            EXPECT_GT(roofPixels(picture), 300u) << "no roofs of the castle's towers and keep";
        }
        if (c.alias) {
            EXPECT_NE(run.log().find(c.alias), std::string::npos) << run.log();
        }
        EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
        EXPECT_EQ(run.log().find("Failed to open"), std::string::npos) << run.log();
    }
}

// The third castle game's meadow is long grass, not a checker of two greens.
TEST(CastleLands, TheThirdGamesMeadowIsTextured)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initTarmol3();", true);
    run.start(display.environment());
    ASSERT_TRUE(run.waitForLog("Main loop started")) << run.log();
    const unsigned long window = display.focusWindowOf(run.pid());
    ASSERT_NE(window, 0ul) << run.log();
    const tPicture picture = waitForPicture(display, window, [](const tPicture& p) { return textured(fieldColours(p)); });
    const tRgbSum s = fieldColours(picture);
    EXPECT_TRUE(textured(s)) << s.distinct << " colours, the commonest on " << s.commonest << " of " << s.n;
    EXPECT_GT(s.g, s.r + 50) << "mean colour " << s.r << ", " << s.g << ", " << s.b;
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
}

// The bone dragon beats its wings as it circles: the share of the picture
// it covers swells and shrinks with its frames wherever it flies.
TEST(CastleLands, ADragonsWingsBeatAsItFlies)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initTarmol2();", true);
    const unsigned long window = startCastleLevel(display, run, "levels/green_blt/13/green_level_13.klf");
    ASSERT_NE(window, 0ul) << run.log();
    // Faded in: the dragon stands out of the meadow.
    tPicture picture = waitForPicture(display, window, [](const tPicture& p) { return bonePixels(p) > 80; });
    ASSERT_GT(bonePixels(picture), 80u) << "no bone dragon on the field";
    size_t least = bonePixels(picture), most = least;
    waitUntil(
        [&] {
            const size_t n = bonePixels(captureWindow(display, window));
            // Dead or off the field is not a frame of its flight.
            if (n > 40) least = std::min(least, n), most = std::max(most, n);
            return most > least * 13 / 10;
        },
        10s, 30ms);
    EXPECT_GT(most, least * 13 / 10) << "the dragon's outline stays " << least << " to " << most << " pixels";
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
}
