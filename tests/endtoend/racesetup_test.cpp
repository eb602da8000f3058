// The race as the set-up builds it for each kind of race of the sample data:
// the real program runs menu-off races on a virtual display, and the test
// reads what the window shows and what the log says the race did.

#include <signal.h>

#include <chrono>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/programrun.h"
#include "support/racingmenurun.h"

namespace {

using namespace std::chrono_literals;

constexpr int32_t WIDTH = 1024;

// A menu-off race of the sample data on the display, its window focused;
// `options` go before the sample options, whose first occurrence of a key counts.
struct tMenuOffRace {
    explicit tMenuOffRace(const char* race, const std::string& options = "") : run("vyrant", "", true)
    {
        if (!display.ok()) return;
        const std::string path = run.workFile("ini/options.ini");
        std::ifstream in(path);
        const std::string sample((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(path, std::ios::trunc) << options << sample << "\nmenu=0\nmenuSkip=1\nraceName=" << race << "\n";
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
    template <class Check>
    tPicture pictureWhen(Check&& check, std::chrono::milliseconds timeout = 20s)
    {
        return waitForPicture(
            display, window, [&](const tPicture& p) { return p.width == WIDTH && check(p); }, timeout);
    }
    // Ends the program as a window close would, and checks it went down cleanly.
    void stopCleanly()
    {
        EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
        EXPECT_NE(run.log().find("Race torn down"), std::string::npos) << run.log();
        EXPECT_EQ(run.log().find("ASSERT"), std::string::npos) << run.log();
    }

    cVirtualDisplay display;
    cProgramRun run;
    unsigned long window = 0;
};

// The cardboard brown of a delivery package, lit or in shade.
bool isCardboard(uint32_t colour)
{
    const int r = colour >> 16 & 0xFF, g = colour >> 8 & 0xFF, b = colour & 0xFF;
    return r >= 40 && r <= 200 && r * 10 > g * 13 && g * 10 > b * 15 && r > b + 30;
}

bool isPaintBlue(uint32_t colour)
{
    const int r = colour >> 16 & 0xFF, b = colour & 0xFF;
    return b > 120 && b > 2 * r;
}
bool isPaintYellow(uint32_t colour)
{
    const int r = colour >> 16 & 0xFF, g = colour >> 8 & 0xFF, b = colour & 0xFF;
    return r > 150 && g > 120 && b < 80;
}

size_t countPixels(const tPicture& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool (*test)(uint32_t))
{
    size_t n = 0;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x)
            if (test(p.at(x, y))) ++n;
    return n;
}

} // namespace

// The delivery race of the campaign: each car carries a package on its roof,
// and a car whose package has driven its lap is done. The AI opponent drives
// its lap while the player's car stands.
TEST(RaceSetUp, TheDeliveryRaceCarriesPackagesAndEndsEachCarsDeliveryAfterItsLap)
{
    tMenuOffRace race("level_01_delivery");
    ASSERT_TRUE(race.shown());
    ASSERT_TRUE(race.run.waitForLog("Delivery race: 2 packages on the cars", 5s)) << race.run.log();
    // The chase camera looks over the player's package.
    const tPicture picture =
        race.pictureWhen([](const tPicture& p) { return countPixels(p, 312, 100, 712, 400, isCardboard) > 1500u; });
    EXPECT_GT(countPixels(picture, 312, 100, 712, 400, isCardboard), 1500u) << race.run.log();
    ASSERT_TRUE(race.run.waitForLog("Delivery: car 1 has brought its package round", 120s)) << race.run.log();
    // The player's car never drove its lap, so its delivery is not done.
    EXPECT_EQ(race.run.log().find("Delivery: car 0"), std::string::npos) << race.run.log();
    race.stopCleanly();
}

// Free drive on the oval brings one standing car of each model, in a row on
// the straight ahead of the grid, painted as the menu shows them; the race
// order still ranks the player alone.
TEST(RaceSetUp, FreeDriveOnTheOvalShowsARowOfEveryCarModel)
{
    tMenuOffRace race("level_01_freedrive");
    ASSERT_TRUE(race.shown());
    EXPECT_NE(race.run.log().find("Many cars: 15 extra cars in a row"), std::string::npos) << race.run.log();
    EXPECT_NE(race.run.log().find("race type 3, 16 cars"), std::string::npos) << race.run.log();
    // Right of the player's car, below the horizon: blue and yellow paint.
    const auto rowShown = [](const tPicture& p) {
        return countPixels(p, 600, 290, 1024, 380, isPaintBlue) > 200u &&
               countPixels(p, 600, 290, 1024, 380, isPaintYellow) > 200u;
    };
    const tPicture picture = race.pictureWhen(rowShown);
    EXPECT_TRUE(rowShown(picture)) << "blue " << countPixels(picture, 600, 290, 1024, 380, isPaintBlue) << ", yellow "
                                   << countPixels(picture, 600, 290, 1024, 380, isPaintYellow);
    race.stopCleanly();
}

// The pause window's restart from the menu's first campaign race: the
// question's "yes" puts every car back on its start point and the race runs
// again, to be paused and left like any race; the menu comes back whole.
TEST(RaceSetUp, RestartFromThePauseWindowStartsTheRaceAgain)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("vyrant", "", true);
    ASSERT_TRUE(startRacingMenu(display, run)) << run.log();
    ASSERT_TRUE(startFirstCampaignRace(display, run)) << run.log();
    display.keyDown("Up");
    playFor(2s);
    display.keyUp("Up");

    ASSERT_TRUE(pressUntil(display, run, "Escape", "Pause window shown", 40s)) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Down", "Game window activeButton: pause_restart")) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Game window activeButton: no")) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Left", "Game window activeButton: yes")) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Race restarted: 2 cars back on their start points", 20s))
        << run.log();
    EXPECT_EQ(run.logCount("Race restarted:"), 1u) << run.log();
    // The tutorial starts over too, from its first lesson, not only the cars.
    ASSERT_TRUE(run.waitForLog("Tutorial restarted: from its first lesson", 10s)) << run.log();

    // The restarted race drives, pauses and ends as the first start did.
    display.keyDown("Up");
    playFor(2s);
    display.keyUp("Up");
    ASSERT_TRUE(leaveRaceByThePauseWindow(display, run, "Load finished: returnAfterCampaignRaceSeq")) << run.log();
    ASSERT_TRUE(run.waitForLogCount("Active page: Campaign", 2, 20s)) << run.log();
    // The menu built again after the race draws its cars undamaged, its physics running again.
    EXPECT_EQ(run.logCount("Menu scene: car shaders without damage, physics running"), 2u) << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_EQ(run.log().find("ASSERT"), std::string::npos) << run.log();
}

// The oval's blocker obstacles carry running warning lights: the light of
// the blocker left of the grid jumps down its face, so the lamp's colour
// shows at changing heights while the player's car stands at the start.
TEST(RaceSetUp, TheOvalsBlockersCarryRunningLights)
{
    tMenuOffRace race("level_01_race");
    ASSERT_TRUE(race.shown());
    EXPECT_NE(race.run.log().find("Blocker lights: 2"), std::string::npos) << race.run.log();
    // Blocker and lamp are models of their own, not the stand-in of a missing one.
    EXPECT_EQ(race.run.log().find("Failed to load"), std::string::npos) << race.run.log();
    // The lamp's amber, the topmost row of it in the blocker's part of the view.
    const auto lampRow = [](const tPicture& p) {
        for (int32_t y = 255; y < 320; ++y)
            for (int32_t x = 110; x < 230; ++x) {
                const uint32_t c = p.at(x, y);
                const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
                if (r > 230 && g > 130 && g < 200 && b < 60) return y;
            }
        return -1;
    };
    std::set<int32_t> rows;
    race.pictureWhen(
        [&](const tPicture& p) {
            if (const int32_t row = lampRow(p); row >= 0) rows.insert(row);
            return rows.size() >= 3;
        },
        20s);
    EXPECT_GE(rows.size(), 3u) << "the lamp showed at " << rows.size() << " heights";
    race.stopCleanly();
}

// With split screen the sun joins the scene of each half as well as the
// full view, as do the cars' sparks, smoke and skid marks.
TEST(RaceSetUp, SplitScreenHalvesDrawTheSunToo)
{
    tMenuOffRace race("level_01_race", "splitScreen=1\n");
    ASSERT_TRUE(race.shown());
    EXPECT_NE(race.run.log().find("split screen 1"), std::string::npos) << race.run.log();
    EXPECT_NE(race.run.log().find("Sun in 3 scene views"), std::string::npos) << race.run.log();
    EXPECT_EQ(race.run.stop(SIGTERM), 0) << race.run.log();
}

// With split screen each half has its own lens flare: the sun seen by that
// half's chase camera, behind what that half's scene covers, its sprites
// gathered round the half's own middle. The AI drives both players' cars
// (F2) round the oval until the sun is in sight.
TEST(RaceSetUp, SplitScreenHalvesEachCastTheirOwnLensFlare)
{
    tMenuOffRace race("level_01_race", "splitScreen=1\n");
    ASSERT_TRUE(race.shown());
    EXPECT_NE(race.run.log().find("one in each half of the screen"), std::string::npos) << race.run.log();
    ASSERT_TRUE(pressUntil(race.display, race.run, "F2", "Debug: the car is driven by the AI")) << race.run.log();
    // The flares' blue tint over the road round the middle of each half.
    const auto flareBlue = [](uint32_t c) {
        const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
        return b > 90 && b - r > 30 && b - g > 15;
    };
    const auto halves = [&](const tPicture& p) {
        return std::make_pair(countPixels(p, 312, 160, 712, 300, flareBlue),
                              countPixels(p, 312, 544, 712, 684, flareBlue));
    };
    const tPicture picture = race.pictureWhen(
        [&](const tPicture& p) {
            const auto [top, bottom] = halves(p);
            return top > 300u && bottom > 300u;
        },
        60s);
    const auto [top, bottom] = halves(picture);
    EXPECT_GT(top, 300u) << "the upper half's flare";
    EXPECT_GT(bottom, 300u) << "the lower half's flare";
    race.stopCleanly();
}

// Offline, the AI cars give way to the player's car: its physics dominance
// group is one the others' contacts do not move, and it pushes itself off
// them. Every car's contacts with other cars are lifted and flattened, and
// no chassis spins faster than 1.8 rad/s (the physics layer's tests show the
// contact itself).
TEST(RaceSetUp, TheAiCarsCannotShoveThePlayersCar)
{
    tMenuOffRace race("level_01_ai_sprint");
    ASSERT_TRUE(race.shown());
    const std::string log = race.run.log();
    EXPECT_NE(log.find("Dominance groups: the player's car 1, 2 other cars 2"), std::string::npos) << log;
    EXPECT_NE(log.find("Car 0: contact modification 7, chassis spin at most 7.0 rad/s"), std::string::npos) << log;
    EXPECT_NE(log.find("Car 1: contact modification 3, chassis spin at most 1.8 rad/s"), std::string::npos) << log;
    EXPECT_NE(log.find("Car 2: contact modification 3, chassis spin at most 1.8 rad/s"), std::string::npos) << log;
    // The race still runs to its end with the AI at every wheel.
    EXPECT_TRUE(race.run.waitForLogCount("  score ", 3, 90s)) << race.run.log();
    race.stopCleanly();
}

// The debug renders named in the options join the race's scene: the
// race-order GPS's blue lines from the track graph's nodes to each car, the
// physics scene's yellow wire frames (the barriers' boxes along the track),
// each car's blue wheel-contact normals, a kilonewton a metre, rising from
// the player's wheels into the sky, and the track graph's green links on the
// road ahead. Without the option the service does
// not exist and every other picture stays as it was. The program still ends
// cleanly, the debug components gone from the scene targets before their
// service.
TEST(RaceSetUp, TheDebugRendersNamedInTheOptionsAreDrawnIntoTheRace)
{
    tMenuOffRace race("level_01_race", "nIntermediateRender=5\nintermediateRender_0_name=BrevoldTrackGPS\n"
                                       "intermediateRender_1_name=PhysicsInteremdiateRender\n"
                                       "intermediateRender_2_name=CarPhysicsIntermediateRender\n"
                                       "intermediateRender_3_name=AiGraphInteremdiateRender\n"
                                       "intermediateRender_4_name=TireFunctionIntermediateRender\n");
    ASSERT_TRUE(race.shown());
    const std::string log = race.run.log();
    EXPECT_EQ(race.run.logCount("Debug render BrevoldTrackGPS drawn into the scene"), 1u) << log;
    EXPECT_EQ(race.run.logCount("Debug render PhysicsInteremdiateRender drawn into the scene"), 1u) << log;
    EXPECT_EQ(race.run.logCount("Debug render AiGraphInteremdiateRender drawn into the scene"), 1u) << log;
    // One a car: the player's and the two AI cars (the tire curves are drawn
    // at the world's origin).
    EXPECT_EQ(race.run.logCount("Debug render CarPhysicsIntermediateRender drawn into the scene"), 3u) << log;
    EXPECT_EQ(race.run.logCount("Debug render TireFunctionIntermediateRender drawn into the scene"), 3u) << log;

    // The lines' own colours: no model of the race is this blue, yellow or green.
    const auto lineBlue = [](uint32_t c) { return (c >> 16 & 0xFF) < 50 && (c >> 8 & 0xFF) < 50 && (c & 0xFF) > 90; };
    const auto lineYellow = [](uint32_t c) {
        return (c >> 16 & 0xFF) > 200 && (c >> 8 & 0xFF) > 200 && (c & 0xFF) < 80;
    };
    const auto lineGreen = [](uint32_t c) { return (c >> 16 & 0xFF) < 80 && (c >> 8 & 0xFF) > 180 && (c & 0xFF) < 80; };
    struct tCounts {
        size_t gps, physics, wheels, graph;
    };
    const auto counts = [&](const tPicture& p) {
        return tCounts{countPixels(p, 0, 300, WIDTH, 768, lineBlue), countPixels(p, 0, 250, WIDTH, 330, lineYellow),
                       countPixels(p, 0, 0, WIDTH, 240, lineBlue), countPixels(p, 0, 270, WIDTH, 310, lineGreen)};
    };
    const auto allShown = [&](const tPicture& p) {
        const tCounts n = counts(p);
        return n.gps > 200u && n.physics > 20u && n.wheels > 40u && n.graph > 5u;
    };
    const tPicture picture = race.pictureWhen(allShown);
    const tCounts n = counts(picture);
    EXPECT_TRUE(allShown(picture)) << "GPS " << n.gps << ", physics " << n.physics << ", wheels " << n.wheels
                                   << ", graph " << n.graph;
    race.stopCleanly();
}

// The AI driver's debug renders: its look-ahead rays and a trail of bars
// for its gas (green) and steering (yellow) over the road where it drove,
// one pair of renders for each car of the AI race.
TEST(RaceSetUp, TheAiDriversDebugRendersShowTheirBarsOnTheRoad)
{
    tMenuOffRace race("level_01_ai_race", "nIntermediateRender=2\nintermediateRender_0_name=AiIntermediateRender\n"
                                          "intermediateRender_1_name=AiLogIntermediateRender\n");
    ASSERT_TRUE(race.shown());
    EXPECT_EQ(race.run.logCount("Debug render AiIntermediateRender drawn into the scene"), 3u) << race.run.log();
    EXPECT_EQ(race.run.logCount("Debug render AiLogIntermediateRender drawn into the scene"), 3u) << race.run.log();
    const auto gasGreen = [](uint32_t c) {
        return (c >> 16 & 0xFF) < 120 && (c >> 8 & 0xFF) > 180 && (c & 0xFF) < 120;
    };
    const auto steerYellow = [](uint32_t c) {
        return (c >> 16 & 0xFF) > 200 && (c >> 8 & 0xFF) > 200 && (c & 0xFF) < 80;
    };
    const auto bars = [&](const tPicture& p) {
        return std::make_pair(countPixels(p, 0, 340, WIDTH, 768, gasGreen),
                              countPixels(p, 0, 340, 650, 768, steerYellow));
    };
    const tPicture picture = race.pictureWhen(
        [&](const tPicture& p) {
            const auto [gas, steer] = bars(p);
            return gas > 50u && steer > 15u;
        },
        40s);
    // A loaded machine draws fewer passes, and the trail has a bar a pass:
    // the counts ask for bars, not for how dense they lie.
    const auto [gas, steer] = bars(picture);
    EXPECT_GT(gas, 50u) << "gas bars";
    EXPECT_GT(steer, 15u) << "steering bars";
    race.stopCleanly();
}
