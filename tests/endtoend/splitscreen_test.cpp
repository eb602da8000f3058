// Two players on one screen: a menu-off race of the sample data with
// splitScreen on draws each player's chase view in its half of the window,
// each half with its own glow, and the second player's keys (the profile's
// second key set) drive the second car while the first stands.

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/programrun.h"
#include "support/testfiles.h"

namespace {

using namespace std::chrono_literals;

constexpr int32_t WIDTH = 1024, HEIGHT = 768, HALF = HEIGHT / 2;

struct tSplitRace {
    explicit tSplitRace(cVirtualDisplay& display) : display(display), run("vyrant", "", true) {}

    // The race straight away, or (`menu`) the sample's menu.
    bool start(bool menu = false)
    {
        if (!display.ok()) return false;
        const std::string path = run.workFile("ini/options.ini");
        std::ifstream in(path);
        const std::string sample((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(path, std::ios::trunc)
            << "splitScreen=1\n"
            << sample << (menu ? "" : "\nmenu=0\nmenuSkip=1\nraceName=level_01_race\n");
        // The test's own start skips the intro video, as the menu tests do.
        run.start(display.environment(), menu ? std::vector<std::string>{"-autousertest"} : std::vector<std::string>{});
        if (!run.waitForLog(menu ? "Active page: MainMenu" : "Main loop started", 30s)) return false;
        window = display.focusWindowOf(run.pid());
        return window && run.waitForLog(menu ? "Load finished:" : "set up: race type", 60s);
    }
    tPicture picture() const { return captureWindow(display, window); }

    cVirtualDisplay& display;
    cProgramRun run;
    unsigned long window = 0;
};

bool isRed(uint32_t c)
{
    const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
    return r > 100 && r > 3 * g && r > 3 * b;
}

// The sample tarmac: a neutral grey, neither black nor the sky's white.
bool isRoad(uint32_t c)
{
    const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
    return r > 30 && r < 160 && std::abs(r - g) < 14 && std::abs(r - b) < 18;
}

size_t count(const tPicture& p, int32_t y0, int32_t y1, bool (*test)(uint32_t))
{
    size_t n = 0;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = 0; x < p.width; ++x)
            if (test(p.at(x, y))) ++n;
    return n;
}

// Pixels of the strip (clear of the car, the minimap and the HUD texts) that
// differ between two pictures.
size_t changed(const tPicture& a, const tPicture& b, int32_t y0, int32_t y1)
{
    size_t n = 0;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = 230; x < WIDTH; ++x)
            if (colourDistance(a.at(x, y), b.at(x, y)) > 30) ++n;
    return n;
}

bool bothViewsShown(const tPicture& p)
{
    // Each half: its player's red car in the middle, tarmac along its bottom.
    return count(p, 100, HALF, isRed) > 3000 && count(p, HALF + 100, HEIGHT, isRed) > 3000 &&
           count(p, HALF - 60, HALF, isRoad) > 20000 && count(p, HEIGHT - 40, HEIGHT, isRoad) > 12000;
}

// The second key set of the profile as the program stored it (the pad's
// defaults), replaced by keyboard keys: T Y ... so the test's keyboard drives
// the second car.
bool giveSecondSetKeyboardKeys(const std::string& file)
{
    const uint16_t padDefaults[10] = {301, 301, 402, 301, 301, 400, 405, 404, 403, 401};
    // Y accelerates, H brakes, T handbrake, G and J steer, U I O P F the rest.
    const uint16_t keys[10] = {21, 35, 20, 34, 36, 22, 23, 24, 25, 33};
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::string from(reinterpret_cast<const char*>(padDefaults), sizeof padDefaults);
    std::string to(reinterpret_cast<const char*>(keys), sizeof keys);
    size_t at = bytes.find(from), n = 0;
    for (; at != std::string::npos; at = bytes.find(from, at + to.size()), ++n) bytes.replace(at, to.size(), to);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    return n > 0;
}

// Replaces the one occurrence of `from` in the run's file; false when it is not there.
bool replaceIn(const std::string& path, const std::string& from, const std::string& to)
{
    std::string text = readWholeFile(path);
    const size_t at = text.find(from);
    if (at == std::string::npos) return false;
    text.replace(at, from.size(), to);
    std::ofstream(path, std::ios::trunc) << text;
    return true;
}

// The sample's lamps draw without glow: here the flat surfaces glow their
// own colour, and the cars' brake and reversing lamps are a green found
// nowhere else on a car.
bool makeTheLampsGlowGreen(const cProgramRun& run)
{
    bool ok =
        replaceIn(run.workFile("shaders/flat.shader"), "    o.glow = float4(0, 0, 0, 0);", "    o.glow = o.color;");
    for (const char* lamp : {"flare_fek", "flare_tolato"}) {
        const std::string path = run.workFile(std::string("ini/material/cars/") + lamp + ".ini");
        std::string text = readWholeFile(path);
        const size_t from = text.find("diffuse_r"), to = text.find("nTexture");
        if (from == std::string::npos || to == std::string::npos || to < from) return false;
        text.replace(from, to - from, "diffuse_r = 0.05\ndiffuse_g = 0.9\ndiffuse_b = 0.05\n");
        std::ofstream(path, std::ios::trunc) << text;
    }
    return ok;
}

bool isLamp(uint32_t c)
{
    const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
    return g > 150 && g > r + 100 && g > b + 100;
}

struct tGlow {
    size_t lamp = 0;   // pixels of the lamps themselves
    size_t spread = 0; // pixels round them that the lamps' green has tinted
};

// The lamps of the rows y0 to y1 and their glow: pixels within 8 of a lamp,
// not a lamp, whose green stands 15 to 90 above their blue. Without glow the
// car's paint, bumper and plate and the road round the lamps are neutral or red.
tGlow glowOf(const tPicture& p, int32_t y0, int32_t y1)
{
    constexpr int32_t R = 8;
    const int32_t w = p.width, h = y1 - y0;
    // Prefix sums of lamp pixels along each row, then of "a lamp within R
    // along the row" down each column.
    std::vector<int32_t> rows(size_t(h) * (w + 1), 0), near(size_t(h) * w, 0), cols(size_t(h + 1) * w, 0);
    tGlow glow;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const bool lamp = isLamp(p.at(x, y0 + y));
            glow.lamp += lamp;
            rows[size_t(y) * (w + 1) + x + 1] = rows[size_t(y) * (w + 1) + x] + lamp;
        }
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const int32_t a = std::max(0, x - R), b = std::min(w, x + R + 1);
            near[size_t(y) * w + x] = rows[size_t(y) * (w + 1) + b] - rows[size_t(y) * (w + 1) + a] > 0;
            cols[size_t(y + 1) * w + x] = cols[size_t(y) * w + x] + near[size_t(y) * w + x];
        }
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const int32_t a = std::max(0, y - R), b = std::min(h, y + R + 1);
            if (cols[size_t(b) * w + x] - cols[size_t(a) * w + x] == 0) continue;
            const uint32_t c = p.at(x, y0 + y);
            const int g = c >> 8 & 0xFF, bl = c & 0xFF;
            if (!isLamp(c) && g - bl > 15 && g - bl < 90) ++glow.spread;
        }
    return glow;
}

} // namespace

TEST(SplitScreen, EachHalfGlowsRoundItsOwnLamps)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    tSplitRace race(display);
    ASSERT_TRUE(makeTheLampsGlowGreen(race.run));
    ASSERT_TRUE(race.start()) << race.run.log();
    // Each half's chase camera shows its own car's tail: its lamps, and their
    // glow round them, in that half and from that half's view.
    tGlow top, bottom;
    for (auto until = std::chrono::steady_clock::now() + 15s; std::chrono::steady_clock::now() < until;) {
        std::this_thread::sleep_for(300ms);
        const tPicture picture = race.picture();
        if (picture.width != WIDTH) continue;
        top = glowOf(picture, 0, HALF);
        bottom = glowOf(picture, HALF, HEIGHT);
        if (top.lamp > 1000 && bottom.lamp > 1000 && top.spread > 600 && bottom.spread > 600) break;
    }
    EXPECT_GT(top.lamp, 1000u);
    EXPECT_GT(bottom.lamp, 1000u);
    EXPECT_GT(top.spread, 600u) << "no glow round the upper half's lamps";
    EXPECT_GT(bottom.spread, 600u) << "no glow round the lower half's lamps";
    EXPECT_EQ(race.run.stop(SIGTERM), 0) << race.run.log();
    const std::string log = race.run.log();
    EXPECT_NE(log.find("Colour display: flatdisplay_glow_fade_split_screen\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Failed to compile"), std::string::npos) << log;
}

TEST(SplitScreen, TwoViewsOfTheTrackAndTheSecondKeySetDrivesTheSecondCar)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    // The second run starts with the profile the first one saved.
    tSplitRace second(display);
    const std::string documents = second.run.folder().path() + "/Documents";
    {
        tSplitRace race(display);
        ASSERT_TRUE(race.start()) << race.run.log();
        tPicture picture;
        bool shown = false;
        // The chase cameras settle behind their cars.
        for (auto until = std::chrono::steady_clock::now() + 15s; !shown && std::chrono::steady_clock::now() < until;) {
            std::this_thread::sleep_for(300ms);
            picture = race.picture();
            shown = picture.width == WIDTH && bothViewsShown(picture);
        }
        EXPECT_TRUE(shown) << "red cars top " << count(picture, 100, HALF, isRed) << ", bottom "
                           << count(picture, HALF + 100, HEIGHT, isRed) << "; road top "
                           << count(picture, HALF - 60, HALF, isRoad) << ", bottom "
                           << count(picture, HEIGHT - 40, HEIGHT, isRoad);
        const std::string log = race.run.log();
        EXPECT_NE(log.find("Second player in <car_01>"), std::string::npos) << log;
        EXPECT_NE(log.find("Both players' keys on input component"), std::string::npos) << log;
        EXPECT_NE(log.find("set up: race type 0, 4 cars"), std::string::npos) << log;
        EXPECT_EQ(race.run.stop(SIGTERM), 0) << race.run.log();
        EXPECT_EQ(race.run.log().find("Failed to compile"), std::string::npos);
        std::filesystem::copy(race.run.folder().path() + "/Documents", documents,
                              std::filesystem::copy_options::recursive);
    }
    const std::string profiles = documents + "/Korvane/BrevoldTrack/profiles.dat";
    ASSERT_TRUE(giveSecondSetKeyboardKeys(profiles)) << profiles;
    std::filesystem::remove(profiles + ".backup");

    tSplitRace& race = second;
    ASSERT_TRUE(race.start()) << race.run.log();
    std::this_thread::sleep_for(1s);
    race.display.keyDown("y");
    // Past the countdown the second car drives off: the tarmac streams
    // under the lower view while the first player's view stands.
    size_t top = 0, bottom = 0;
    bool drove = false;
    tPicture before = race.picture();
    for (auto until = std::chrono::steady_clock::now() + 20s; !drove && std::chrono::steady_clock::now() < until;) {
        std::this_thread::sleep_for(500ms);
        const tPicture after = race.picture();
        if (before.width != WIDTH || after.width != WIDTH) break;
        top = changed(before, after, HALF - 50, HALF);
        bottom = changed(before, after, HEIGHT - 45, HEIGHT);
        drove = bottom > 3000 && bottom > 4 * top;
        before = after;
    }
    race.display.keyUp("y");
    EXPECT_TRUE(drove) << "changed pixels: top " << top << ", bottom " << bottom;
    EXPECT_EQ(race.run.stop(SIGTERM), 0) << race.run.log();
}

TEST(SplitScreen, TheMenuShowsItsSceneWhole)
{
    // The menu's scene is one picture, drawn by the menu camera into the
    // whole screen's scene target, whatever the split-screen option says.
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    tSplitRace menu(display);
    ASSERT_TRUE(menu.start(true)) << menu.run.log();
    auto lit = [](uint32_t c) { return colourDistance(c, 0x000000) > 20; };
    size_t upper = 0, lower = 0;
    for (auto until = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < until;) {
        std::this_thread::sleep_for(300ms);
        const tPicture picture = menu.picture();
        if (picture.width != WIDTH) break;
        upper = lower = 0;
        // Right of the page's texts: only the scene is there.
        for (int32_t x = 600; x < WIDTH; ++x) {
            for (int32_t y = 40; y < HALF - 40; ++y) upper += lit(picture.at(x, y));
            for (int32_t y = HALF + 40; y < HEIGHT - 40; ++y) lower += lit(picture.at(x, y));
        }
        if (upper > 40000 && lower > 40000) break;
    }
    EXPECT_GT(upper, 40000u);
    EXPECT_GT(lower, 40000u);
    EXPECT_EQ(menu.run.stop(SIGTERM), 0) << menu.run.log();
}
