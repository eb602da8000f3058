// The racing game's race as the player sees it: the real program draws a
// menu-off race on a virtual display through its whole render-target network
// (scene and glow, blurs, colour display), and the window shows the track
// and the cars.

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/programrun.h"

namespace {

using namespace std::chrono_literals;

constexpr int32_t WIDTH = 1024, HEIGHT = 768;

// A menu-off race of the sample data on the display, its window focused.
struct tShownRace {
    // `withoutSky` takes the sky dome out of the oval's level, for pictures
    // whose colours the sky would hide.
    tShownRace(const char* race, const std::string& graphics, bool withoutSky = false) : run("vyrant", "", true)
    {
        if (!display.ok()) return;
        if (withoutSky) {
            const std::string path = run.workFile("levels/level_01.klf");
            std::ifstream in(path);
            std::string level((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const size_t from = level.find("<instance iid=\"40\" name=\"sky\">");
            const size_t to = level.find("</instance>", from);
            if (from != std::string::npos && to != std::string::npos) level.erase(from, to + 11 - from);
            std::ofstream(path, std::ios::trunc) << level;
        }
        {
            // The first occurrence of a key counts: the level's lines go first.
            const std::string path = run.workFile("ini/options.ini");
            std::ifstream in(path);
            const std::string sample((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::ofstream out(path, std::ios::trunc);
            out << graphics << sample << "\nmenu=0\nmenuSkip=1\nraceName=" << race << "\n";
        }
        run.start(display.environment());
        if (!run.waitForLog("Main loop started")) return;
        window = display.focusWindowOf(run.pid());
        if (!run.waitForLog("set up: race type", 60s)) window = 0;
    }
    ::testing::AssertionResult shown() const
    {
        if (!display.ok()) return ::testing::AssertionFailure() << "no virtual display (Xvfb)";
        if (!window) return ::testing::AssertionFailure() << "no race on the screen:\n" << run.log();
        return ::testing::AssertionSuccess();
    }

    // What the window shows once the check accepts it.
    template <class Check>
    tPicture pictureWhen(Check&& check, std::chrono::milliseconds timeout = std::chrono::seconds(15))
    {
        return waitForPicture(
            display, window, [&](const tPicture& p) { return p.width == WIDTH && check(p); }, timeout);
    }

    cVirtualDisplay display;
    cProgramRun run;
    unsigned long window = 0;
};

uint32_t roadColour = 0;
bool notRoad(uint32_t colour) { return colourDistance(colour, roadColour) > 40; }
bool isRed(uint32_t colour)
{
    const int r = colour >> 16 & 0xFF, g = colour >> 8 & 0xFF, b = colour & 0xFF;
    return r > 100 && r > 3 * g && r > 3 * b;
}

// Pixels of the rectangle whose colour passes the test.
size_t countPixels(const tPicture& picture, int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool (*test)(uint32_t))
{
    size_t n = 0;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x)
            if (test(picture.at(x, y))) ++n;
    return n;
}

} // namespace

TEST(RacePicture, TheRaceShowsTheTrackAndTheCarsAtEachGraphicsLevel)
{
    const struct {
        const char* label;
        const char* graphics;
        int reflection; // whether the player's car carries the reflection cube; -1 not looked at
        // The sample grading volume gives every colour back: the display goes without its lookup.
        const char* display;
    } levels[] = {
        {"every detail on (the sample options)", "", -1, "flatdisplay_glow_motion_blur_depth_of_field_fade"},
        {"low", "shadow=0\nrealReflection=0\nmotionBlur=0\ndepthOfField=0\n", 0, "flatdisplay_glow_fade"},
        {"medium", "shadow=2\nrealReflection=2\nmotionBlur=0\ndepthOfField=1\n", 1,
         "flatdisplay_glow_depth_of_field_fade"},
        {"shadow 3, no particles, no lens flare", "shadow=3\nparticles=0\nlensFlare=0\n", -1,
         "flatdisplay_glow_motion_blur_depth_of_field_fade"},
    };
    for (const auto& level : levels) {
        SCOPED_TRACE(level.label);
        tShownRace race("level_01_race", level.graphics);
        ASSERT_TRUE(race.shown());
        // The chase camera settles behind the player's car.
        const tPicture picture = race.pictureWhen([](const tPicture& p) {
            const uint32_t road = p.at(WIDTH / 2, HEIGHT - 20);
            return p.colours() > 20u && colourDistance(road, 0x000000) > 30 &&
                   colourDistance(road, p.at(60, HEIGHT - 20)) < 12 &&
                   countPixels(p, WIDTH / 2 - 150, HEIGHT / 2 - 50, WIDTH / 2 + 150, HEIGHT / 2 + 200, isRed) > 3000u;
        });
        ASSERT_EQ(picture.width, WIDTH);
        ASSERT_EQ(picture.height, HEIGHT);
        EXPECT_GT(picture.colours(), 20u);
        // The player's red car stands in the middle of the lower half, on the
        // grey tarmac that fills the bottom of the picture.
        const uint32_t road = picture.at(WIDTH / 2, HEIGHT - 20);
        roadColour = road;
        EXPECT_GT(countPixels(picture, WIDTH / 2 - 150, HEIGHT / 2 - 50, WIDTH / 2 + 150, HEIGHT / 2 + 200, notRoad),
                  5000u);
        EXPECT_GT(countPixels(picture, WIDTH / 2 - 150, HEIGHT / 2 - 50, WIDTH / 2 + 150, HEIGHT / 2 + 200, isRed),
                  3000u);
        EXPECT_GT(colourDistance(road, 0x000000), 30) << std::hex << road;
        EXPECT_LT(colourDistance(road, picture.at(60, HEIGHT - 20)), 12) << "the tarmac is one grey across";
        EXPECT_EQ(race.run.stop(SIGTERM), 0) << race.run.log();
        EXPECT_EQ(race.run.log().find("Failed to compile"), std::string::npos) << race.run.log();
        EXPECT_NE(race.run.log().find(std::string("Colour display: ") + level.display + "\n"), std::string::npos)
            << race.run.log();
        // With reflections the cube rides on the player's car alone, never on an AI car.
        if (level.reflection >= 0) {
            EXPECT_EQ(race.run.log().find("Car 0 carries the reflection cube") != std::string::npos,
                      level.reflection == 1)
                << race.run.log();
        }
        EXPECT_EQ(race.run.log().find("Car 1 carries the reflection cube"), std::string::npos) << race.run.log();
    }
}

namespace {

bool isText(uint32_t c)
{
    return (c >> 16 & 0xFF) > 200 && (c >> 8 & 0xFF) > 200 && (c & 0xFF) > 200;
}

// The white text pixels of a rectangle, as a mask.
std::vector<bool> textMask(const tPicture& picture, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    std::vector<bool> mask;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) mask.push_back(isText(picture.at(x, y)));
    return mask;
}

} // namespace

namespace {

bool isMarkerRed(uint32_t c)
{
    const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
    return r > 120 && g < 80 && b < 80;
}

bool isMarkerYellow(uint32_t c)
{
    const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
    return r > 150 && g > 110 && b < 70;
}

// The minimap's road: a light neutral grey.
bool isMinimapRoad(uint32_t c)
{
    const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
    return r > 90 && r < 200 && std::abs(r - g) < 14 && std::abs(r - b) < 18;
}

} // namespace

TEST(RacePicture, TheHudShowsTheRacesValuesAndFollowsThem)
{
    tShownRace race("level_01_race", "");
    ASSERT_TRUE(race.shown());
    const int32_t mx0 = 50, my0 = 575, mx1 = 190, my1 = 712;
    const struct {
        const char* label;
        int32_t x0, y0, x1, y1;
        bool changes;
    } places[] = {
        {"laps and position", 40, 80, 300, 230, false},
        {"race time", WIDTH / 2 + 40, 80, WIDTH - 10, 200, true},
        {"gear, speed and nitro", WIDTH / 2 + 100, HEIGHT - 280, WIDTH - 10, HEIGHT - 20, false},
    };
    const tPicture first = race.pictureWhen([&](const tPicture& p) {
        for (const auto& place : places)
            if (countPixels(p, place.x0, place.y0, place.x1, place.y1, isText) <= 150u) return false;
        return countPixels(p, mx0, my0, mx1, my1, isMarkerRed) > 20u;
    });
    // The race clock and the opponents' cursors move on.
    const tPicture later = race.pictureWhen([&](const tPicture& p) {
        size_t moved = 0;
        for (int32_t y = my0; y < my1; ++y)
            for (int32_t x = mx0; x < mx1; ++x) moved += colourDistance(first.at(x, y), p.at(x, y)) > 40;
        return moved > 30u && textMask(first, places[1].x0, places[1].y0, places[1].x1, places[1].y1) !=
                                  textMask(p, places[1].x0, places[1].y0, places[1].x1, places[1].y1);
    });
    ASSERT_EQ(first.width, WIDTH);
    ASSERT_EQ(later.width, WIDTH);
    // White HUD text: the laps and the position at the top left, the race
    // time at the top right, gear, speed and nitro at the bottom right.
    for (const auto& place : places) {
        SCOPED_TRACE(place.label);
        EXPECT_GT(countPixels(first, place.x0, place.y0, place.x1, place.y1, isText), 150u);
        const bool changed = textMask(first, place.x0, place.y0, place.x1, place.y1) !=
                             textMask(later, place.x0, place.y0, place.x1, place.y1);
        // The race clock runs on the screen; the standing player's other values do not move.
        if (place.changes) {
            EXPECT_TRUE(changed);
        }
    }
    // The minimap at the bottom left shows the track from above, and the
    // opponents' cursors move over it while the player stands.
    std::set<uint32_t> minimapColours;
    size_t moved = 0;
    for (int32_t y = my0; y < my1; ++y)
        for (int32_t x = mx0; x < mx1; ++x) {
            minimapColours.insert(first.at(x, y));
            if (colourDistance(first.at(x, y), later.at(x, y)) > 40) ++moved;
        }
    EXPECT_GT(minimapColours.size(), 8u);
    EXPECT_GT(moved, 30u) << "nothing moved on the minimap";
    EXPECT_GT(countPixels(first, mx0, my0, mx1, my1, isMinimapRoad), 800u);
    EXPECT_GT(countPixels(first, mx0, my0, mx1, my1, isMarkerYellow), 20u) << "no player marker";
    EXPECT_GT(countPixels(first, mx0, my0, mx1, my1, isMarkerRed), 20u) << "no opponent markers";
    EXPECT_EQ(race.run.stop(SIGTERM), 0) << race.run.log();
    const std::string log = race.run.log();
    EXPECT_NE(log.find("Minimap set up: 3 cursors"), std::string::npos) << log;
    EXPECT_NE(log.find("HUD label <speed> shows <000>"), std::string::npos) << log;
    EXPECT_NE(log.find("HUD label <gear> shows <1>"), std::string::npos) << log;
    EXPECT_NE(log.find("HUD label <laps> shows <1/3>"), std::string::npos) << log;
}


TEST(RacePicture, TheMinimapShowsTheSecondTracksRoadAndTheCarsMarkers)
{
    tShownRace race("level_02_race", "");
    ASSERT_TRUE(race.shown());
    const int32_t mx0 = 50, my0 = 575, mx1 = 190, my1 = 712;
    const tPicture picture = race.pictureWhen([&](const tPicture& p) {
        return countPixels(p, mx0, my0, mx1, my1, isMinimapRoad) > 800u &&
               countPixels(p, mx0, my0, mx1, my1, isMarkerYellow) > 20u &&
               countPixels(p, mx0, my0, mx1, my1, isMarkerRed) > 20u;
    });
    ASSERT_EQ(picture.width, WIDTH);
    EXPECT_GT(countPixels(picture, mx0, my0, mx1, my1, isMinimapRoad), 800u);
    EXPECT_GT(countPixels(picture, mx0, my0, mx1, my1, isMarkerYellow), 20u) << "no player marker";
    EXPECT_GT(countPixels(picture, mx0, my0, mx1, my1, isMarkerRed), 20u) << "no opponent markers";
    EXPECT_EQ(race.run.stop(SIGTERM), 0) << race.run.log();
}

namespace {

// Purple to pink: red and blue both far above green. No surface of the
// sample race has that colour; undefined glow shows as it. The soft edge of
// the red notice band over the blue sky mixes to a dull purple, which is
// not it: there blue stands less than 60 above green.
bool isMagenta(uint32_t c)
{
    const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
    return r > g + 60 && b > g + 60;
}

} // namespace

TEST(RacePicture, SmokeAndSparksAtSpeedLeaveTheGlowClean)
{
    // The sample options: motion blur on. Full throttle into the first
    // corner's wall: the tyres smoke at the start and the wall throws sparks.
    tShownRace race("level_01_race", "");
    ASSERT_TRUE(race.shown());
    // The player's car on the screen, then a drive of twelve seconds at full throttle.
    race.pictureWhen([](const tPicture& p) {
        return countPixels(p, WIDTH / 2 - 150, HEIGHT / 2 - 50, WIDTH / 2 + 150, HEIGHT / 2 + 200, isRed) > 3000u;
    });
    race.display.keyDown("Up");
    size_t magenta = 0;
    for (int i = 0; i < 6; ++i) {
        playFor(2s);
        const tPicture picture = captureWindow(race.display, race.window);
        ASSERT_EQ(picture.width, WIDTH);
        magenta += countPixels(picture, 0, 0, WIDTH, HEIGHT, isMagenta);
    }
    race.display.keyUp("Up");
    EXPECT_LT(magenta, 2000u);
    EXPECT_EQ(race.run.stop(SIGTERM), 0) << race.run.log();
}

namespace {

bool isSkyBlue(uint32_t c)
{
    const int r = c >> 16 & 0xFF, b = c & 0xFF;
    return b > r + 30 && b > 120;
}
bool isPaint(uint32_t c)
{
    return (c >> 16 & 0xFF) > 190 && (c >> 8 & 0xFF) > 190 && (c & 0xFF) > 190;
}

// The spread of brightness in a rectangle: 0 for one flat colour.
double brightnessSpread(const tPicture& picture, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    double sum = 0.0, squares = 0.0;
    const double n = double(x1 - x0) * (y1 - y0);
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            const uint32_t c = picture.at(x, y);
            const double v = 0.3 * (c >> 16 & 0xFF) + 0.59 * (c >> 8 & 0xFF) + 0.11 * (c & 0xFF);
            sum += v, squares += v * v;
        }
    const double mean = sum / n;
    return std::sqrt(std::max(0.0, squares / n - mean * mean));
}

// The lens flare's sprites are tinted blue; nothing else of the race is.
bool isFlareBlue(uint32_t colour)
{
    const int r = colour >> 16 & 0xFF, g = colour >> 8 & 0xFF, b = colour & 0xFF;
    return b > 90 && b - r > 30 && b - g > 15;
}

} // namespace

// The oval as the player first sees it: a blue sky with clouds over the
// barriers, textured tarmac with painted lines, and the car with its dark
// bumper and light number plate rather than one red block.
TEST(RacePicture, TheOvalStandsUnderACloudySkyOnPaintedTarmac)
{
    tShownRace race("level_01_race", "");
    ASSERT_TRUE(race.shown());
    // The chase camera swings in behind the car: wait until the picture
    // shows everything, then say what is missing.
    const auto isBumper = [](uint32_t c) { return (c >> 16 & 0xFF) < 40 && (c >> 8 & 0xFF) < 40 && (c & 0xFF) < 40; };
    size_t skyBlue = 0, skyColours = 0, paint = 0, bumper = 0;
    double tarmacSpread = 0.0;
    for (auto deadline = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < deadline;) {
        const tPicture picture = captureWindow(race.display, race.window);
        ASSERT_EQ(picture.width, WIDTH);
        skyBlue = countPixels(picture, 0, 20, WIDTH, 200, isSkyBlue);
        std::set<uint32_t> colours;
        for (int32_t y = 20; y < 200; ++y)
            for (int32_t x = 0; x < WIDTH; x += 2) colours.insert(picture.at(x, y));
        skyColours = colours.size();
        // The tarmac between the minimap and the car, right in front of the camera.
        tarmacSpread = brightnessSpread(picture, 300, 720, 400, 760);
        // The painted lines on the left of the road (the minimap left out).
        paint = 0;
        for (int32_t y = 400; y < HEIGHT; ++y)
            for (int32_t x = 0; x < 250; ++x)
                if (!(x >= 50 && x <= 215 && y >= 610 && y <= 720) && isPaint(picture.at(x, y))) ++paint;
        // The car's rear: its dark bumper under the red body.
        bumper = countPixels(picture, WIDTH / 2 - 150, HEIGHT / 2 + 50, WIDTH / 2 + 150, HEIGHT / 2 + 250, isBumper);
        if (skyBlue > size_t(WIDTH) * 60 && skyColours > 60 && tarmacSpread > 1.5 && paint > 300 && bumper > 2000)
            break;
        std::this_thread::sleep_for(200ms);
    }
    EXPECT_GT(skyBlue, size_t(WIDTH) * 60) << "no blue sky over the track";
    EXPECT_GT(skyColours, 60u) << "the sky is one flat colour: no gradient or clouds";
    EXPECT_GT(tarmacSpread, 1.5) << "the tarmac has no texture";
    EXPECT_GT(paint, 300u) << "no painted lines on the road";
    EXPECT_GT(bumper, 2000u) << "the car is a plain red box";
    EXPECT_EQ(race.run.stop(SIGTERM), 0) << race.run.log();
}

namespace {

bool isLeaf(uint32_t c)
{
    const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
    return g > 50 && g > r + 20 && g > b + 20;
}

bool isBarrierBlue(uint32_t c)
{
    const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
    return b > 90 && b > r + 50 && b > g + 30;
}

} // namespace

// Both tracks stand among woods, with the barriers painted in stripes: the
// trees' crowns show over the barriers (where the sky or nothing was), and
// the barriers are red or blue and white rather than one grey.
TEST(RacePicture, WoodsStandBeyondTheStripedBarriersOfBothTracks)
{
    const struct {
        const char* race;
        bool (*paint)(uint32_t);
    } tracks[] = {
        {"level_01_race", isRed},
        {"level_02_ai_race", isBarrierBlue},
    };
    for (const auto& track : tracks) {
        SCOPED_TRACE(track.race);
        tShownRace race(track.race, "");
        ASSERT_TRUE(race.shown());
        size_t leaves = 0, paint = 0;
        for (auto deadline = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < deadline;) {
            const tPicture picture = captureWindow(race.display, race.window);
            ASSERT_EQ(picture.width, WIDTH);
            // Above the barriers and below the sky's top, the player's car left
            // out. The sun is low: the crowns' sunlit sides show where the
            // trees nearer the sun leave them out of shadow, which the drive
            // changes, so each count is the best the drive showed.
            leaves = std::max(leaves, countPixels(picture, 0, 60, WIDTH, 300, isLeaf));
            paint = std::max(paint, countPixels(picture, 0, 240, 300, 440, track.paint) +
                                        countPixels(picture, WIDTH - 300, 240, WIDTH, 440, track.paint));
            if (leaves > 1000 && paint > 800) break;
            std::this_thread::sleep_for(200ms);
        }
        EXPECT_GT(leaves, 1000u) << "no trees beside the track";
        EXPECT_GT(paint, 800u) << "the barriers are not painted";
        EXPECT_EQ(race.run.stop(SIGTERM), 0) << race.run.log();
        EXPECT_EQ(race.run.log().find("Failed to load"), std::string::npos) << race.run.log();
    }
}

// The race's sun, set up from the sample environment, casts the lens flare:
// while the cars drive towards it, the flare sprites line up on the screen
// (over no sky, whose blue would hide their tint).
TEST(RacePicture, TheSunCastsItsLensFlareOnTheScreen)
{
    tShownRace race("level_01_ai_race", "", true);
    ASSERT_TRUE(race.shown());
    const std::string log = race.run.log();
    EXPECT_NE(log.find("Sun with <sets/common/sun_additive.ktf> and <sets/common/sun_flare.ktf>"), std::string::npos)
        << log;
    EXPECT_NE(log.find("Lens flare over"), std::string::npos) << log;
    size_t most = 0;
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (most < 200 && std::chrono::steady_clock::now() < end && race.run.running()) {
        const tPicture picture = captureWindow(race.display, race.window);
        if (picture.width >= WIDTH && picture.height >= HEIGHT)
            most = std::max(most, countPixels(picture, 0, 0, picture.width, picture.height / 2, isFlareBlue));
        std::this_thread::sleep_for(200ms);
    }
    EXPECT_GE(most, 200u) << race.run.log();
    EXPECT_EQ(race.run.stop(SIGTERM), 0) << race.run.log();
    EXPECT_EQ(race.run.log().find("Failed to open file"), std::string::npos) << race.run.log();
}

namespace {

int luminance(uint32_t c)
{
    return ((c >> 16 & 0xFF) * 3 + (c >> 8 & 0xFF) * 6 + (c & 0xFF)) / 10;
}

bool isGrey(uint32_t c)
{
    const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
    return std::abs(r - g) < 10 && std::abs(r - b) < 12 && std::abs(g - b) < 12;
}

// Tarmac in the sun's shadow: grey, clearly darker than the sunlit tarmac
// around it and far brighter than a car's black trim.
size_t shadowedTarmac(const tPicture& p)
{
    // The sunlit tarmac's brightness: the median of grey places over the
    // lower half, most of which is sunlit road (a painted line or a kerb
    // under a few sample places must not set it).
    std::vector<int> greys;
    for (int32_t y = HEIGHT / 2 + 60; y < HEIGHT - 4; y += 12)
        for (int32_t x = 8; x < WIDTH - 8; x += 16)
            if (isGrey(p.at(x, y))) greys.push_back(luminance(p.at(x, y)));
    if (greys.empty()) return 0;
    std::nth_element(greys.begin(), greys.begin() + greys.size() / 2, greys.end());
    const int sunlit = greys[greys.size() / 2];
    size_t n = 0;
    for (int32_t y = HEIGHT / 2 - 60; y < HEIGHT - 4; ++y)
        for (int32_t x = 4; x < WIDTH - 4; ++x) {
            const uint32_t c = p.at(x, y);
            const int l = luminance(c);
            if (isGrey(c) && l * 100 >= sunlit * 42 && l * 100 <= sunlit * 72) ++n;
        }
    return n;
}

} // namespace

TEST(RacePicture, TheCarsCastShadowsOnTheRoadWhenShadowsAreOn)
{
    // The sample options' shadows against none: the cars' shadows are dark
    // patches of tarmac beside them, which a race without shadows lacks.
    size_t withShadows = 0, without = 0;
    for (const char* graphics : {"shadow=1\n", "shadow=0\n"}) {
        const bool on = graphics[7] == '1';
        SCOPED_TRACE(graphics);
        tShownRace race("level_01_race", graphics);
        ASSERT_TRUE(race.shown());
        const tPicture picture = race.pictureWhen(
            [&](const tPicture& p) {
                const bool carsShown =
                    countPixels(p, WIDTH / 2 - 150, HEIGHT / 2 - 50, WIDTH / 2 + 150, HEIGHT / 2 + 200, isRed) > 3000u;
                return carsShown && (!on || shadowedTarmac(p) > 3000u);
            },
            20s);
        ASSERT_EQ(picture.width, WIDTH) << race.run.log();
        (on ? withShadows : without) = shadowedTarmac(picture);
        // The camera's swing to the grid passes under cars and barriers at
        // first: without shadows, the count is the least of a few seconds.
        for (auto deadline = std::chrono::steady_clock::now() + 4s; !on && without > 0 &&
                                                                    std::chrono::steady_clock::now() < deadline;) {
            std::this_thread::sleep_for(250ms);
            const tPicture later = captureWindow(race.display, race.window);
            if (later.width == WIDTH) without = std::min(without, shadowedTarmac(later));
        }
        EXPECT_EQ(race.run.stop(SIGTERM), 0) << race.run.log();
        EXPECT_EQ(race.run.log().find("Failed to compile"), std::string::npos) << race.run.log();
    }
    EXPECT_GT(withShadows, 3000u);
    EXPECT_LT(without, 1500u);
    EXPECT_GT(withShadows, 4 * without);
}
