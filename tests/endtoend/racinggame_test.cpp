// The racing game's race as it runs in the shipped program: a race started
// without the menu is driven to its end, its result is reported and kept in
// the profile, the summary screen takes the player's continue and the
// program ends.

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/hudbackdrop.h"
#include "support/programrun.h"

namespace {

using namespace std::chrono_literals;

// The band between the summary's title and its headings, where the backdrop
// shows without a text over it; the title's own band above it.
constexpr float GAP_TOP = 0.225f, GAP_BOTTOM = 0.245f;
constexpr float TITLE_TOP = 0.16f, TITLE_BOTTOM = 0.21f;

} // namespace

TEST(RacingGame, MenuOffRaceWithAiDriversRunsToItsEndAndKeepsTheResult)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("vyrant", "", true);
    {
        std::ofstream options(run.workFile("ini/options.ini"), std::ios::app);
        options << "\nmenu=0\nmenuSkip=1\nraceName=level_01_ai_sprint\n";
    }
    run.start(display.environment());
    ASSERT_TRUE(run.waitForLog("Main loop started")) << run.log();
    const unsigned long window = display.focusWindowOf(run.pid());
    ASSERT_NE(window, 0ul) << run.log();
    // One lap takes about forty seconds of game time; then the summary counts
    // the scores and waits for Enter, which the player presses until the
    // program ends.
    // The summary's backdrop stays out of the race: the sky shows above the road.
    ASSERT_TRUE(run.waitForLog("HUD label <info_output> shows <", 60s)) << run.log();
    EXPECT_GT(brightShare(waitForPicture(
                              display, window,
                              [](const tPicture& p) { return brightShare(p, GAP_TOP, GAP_BOTTOM) > 0.25; }, 20s),
                          GAP_TOP, GAP_BOTTOM),
              0.25)
        << "the race is hidden behind a backdrop";
    ASSERT_TRUE(run.waitForLog("Race over", 120s)) << run.log();
    // The summary's title and lines stand on their dark, see-through
    // backdrop, drawn behind them: the texts stay white.
    const auto onBackdrop = [](const tPicture& p) {
        return brightShare(p, GAP_TOP, GAP_BOTTOM) < 0.02 && brightShare(p, TITLE_TOP, TITLE_BOTTOM) > 0.05;
    };
    EXPECT_TRUE(onBackdrop(waitForPicture(display, window, onBackdrop, 15s))) << "no backdrop behind the summary";
    waitUntil(
        [&] {
            if (!run.running()) return true;
            display.keyDown("Return");
            playFor(150ms);
            display.keyUp("Return");
            return false;
        },
        40s, 850ms);
    const int code = run.wait(15s);
    const std::string output = run.log();
    EXPECT_EQ(code, 0) << output;
    EXPECT_NE(output.find("HUD label <sumscr_winnerName>"), std::string::npos) << output;
    const size_t built = output.find("Race <ini\\race\\level_01_ai_sprint.ini> on <levels/level_01.klf> set up");
    const size_t finish = output.find("Car 0 (PLAYER) finished");
    const size_t over = output.find("Race over: 3 result rows");
    const size_t down = output.find("Race torn down");
    const size_t done = output.find("Shutdown complete");
    ASSERT_NE(built, std::string::npos) << output;
    ASSERT_NE(over, std::string::npos) << output;
    EXPECT_LT(built, finish) << output;
    EXPECT_LT(finish, over) << output;
    EXPECT_LT(over, down) << output;
    EXPECT_LT(down, done) << output;
    EXPECT_NE(output.find("1. "), std::string::npos) << output;
    // Every car scores as it drives: speed alone pays a few points a second,
    // so no row of a whole lap is left at 0.
    // The rows read "1. NAME  00:12:34  score 253".
    int rows = 0;
    std::istringstream lines(output.substr(over));
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find("  score ");
        if (line.size() < 3 || !std::isdigit(static_cast<unsigned char>(line[0])) || line.compare(1, 2, ". ") != 0 ||
            at == std::string::npos)
            continue;
        ++rows;
        EXPECT_GT(std::atoi(line.c_str() + at + 8), 0) << line;
    }
    EXPECT_EQ(rows, 3) << output;
    // The player's car drafts behind the others on the way, and the HUD offers the speed match.
    EXPECT_NE(output.find("HUD label <info_output> shows <HOLD 'D' TO USE SPEED MATCH!>"), std::string::npos) << output;
    // The car it drafts trails its slipstream lines back to it.
    EXPECT_NE(output.find("Drafting lines shown: 5 lines"), std::string::npos) << output;
    EXPECT_NE(output.find("Car 0 has 5 drafting lines"), std::string::npos) << output;
    EXPECT_EQ(output.find("Failed to open file"), std::string::npos) << output;

    // The race end saves the player's profile in the game's user folder.
    struct stat info {};
    const std::string profile = run.userFolder("BrevoldTrack") + "profiles.dat";
    ASSERT_EQ(stat(profile.c_str(), &info), 0) << profile;
    EXPECT_GT(info.st_size, 0) << profile;
}

// The five-car race on the chicane circuit, the player's car on the pole:
// the car lined up behind it on the grid already sits in its slipstream
// (the race order measures the slipstream by place, not by speed), and the
// HUD warns of the drafter behind. Once the cars get going, the player's car
// trails its slipstream lines back past the chase camera to the drafter:
// light strips on the dark road below the car, left of the HUD's figures.
TEST(RacingGame, ACarInThePlayersSlipstreamIsAnnouncedAndTrailsItsLines)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("vyrant", "", true);
    {
        std::ofstream options(run.workFile("ini/options.ini"), std::ios::app);
        options << "\nmenu=0\nmenuSkip=1\nraceName=level_02_ai_race\n";
    }
    run.start(display.environment());
    ASSERT_TRUE(run.waitForLog("Main loop started")) << run.log();
    const unsigned long window = display.focusWindowOf(run.pid());
    ASSERT_NE(window, 0ul) << run.log();
    EXPECT_TRUE(run.waitForLog("HUD label <info_output> shows <DRAFTER BEHIND!>", 90s)) << run.log();

    const auto lineLight = [](uint32_t c) {
        const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
        return std::min({r, g, b}) > 180 && std::max({r, g, b}) - std::min({r, g, b}) < 40;
    };
    // Without the lines the road there is dark: no paint on the grid's straight.
    const auto strips = [&](const tPicture& p) {
        size_t n = 0;
        for (int32_t y = 690; y < 760; ++y)
            for (int32_t x = 0; x < 650; ++x) n += lineLight(p.at(x, y)) ? 1 : 0;
        return n;
    };
    const tPicture picture = waitForPicture(
        display, window, [&](const tPicture& p) { return p.width >= 1024 && p.height >= 768 && strips(p) > 3000u; },
        30s);
    EXPECT_GT(picture.width >= 1024 && picture.height >= 768 ? strips(picture) : 0u, 3000u) << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
}
