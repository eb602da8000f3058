// How the campaign's first race begins, as a player sees it: after the cut scene
// the camera flies round the player's car, then the chase camera takes over
// behind it while the countdown runs.

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/programrun.h"
#include "support/racingmenurun.h"

namespace {

using namespace std::chrono_literals;

// Share of the pixels of the picture's lower middle, where the player's car
// stands before the chase camera and no HUD gauge is drawn, whose colour
// differs clearly between two pictures of one size.
double changedShare(const tPicture& a, const tPicture& b)
{
    if (a.width != b.width || a.height != b.height || a.width == 0) return 0.0;
    size_t changed = 0, all = 0;
    for (int32_t y = a.height / 2; y < a.height * 7 / 8; ++y)
        for (int32_t x = a.width / 5; x < a.width * 3 / 5; ++x, ++all)
            if (colourDistance(a.at(x, y), b.at(x, y)) > 40) ++changed;
    return double(changed) / double(all);
}

size_t position(const std::string& log, const std::string& line)
{
    const size_t at = log.find(line);
    EXPECT_NE(at, std::string::npos) << line << "\n" << log;
    return at;
}

} // namespace

TEST(RaceStartCamera, TheFirstCampaignRaceFliesRoundThePlayersCarThenChasesIt)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("vyrant", "", true);
    ASSERT_TRUE(startRacingMenu(display, run)) << run.log();
    const unsigned long window = display.focusWindowOf(run.pid());
    ASSERT_NE(window, 0ul) << run.log();
    ASSERT_TRUE(startFirstCampaignRace(display, run)) << run.log();

    // The first race has no cut scene (its file names no cut-scene camera):
    // the flight starts on its own once the race is set up, often before
    // the keys above are all answered, so it is waited for, not pressed for
    // (an Escape would open the pause window over it).
    ASSERT_TRUE(run.waitForLog("Intro camera started", 40s)) << run.log();
    // What the window shows while the camera flies.
    std::vector<tPicture> flight;
    waitUntil(
        [&] {
            flight.push_back(captureWindow(display, window));
            return run.log().find("Intro camera over: ") != std::string::npos;
        },
        programDeadline(20s), 200ms);
    ASSERT_TRUE(run.waitForLog("Intro camera over: Player_followCamera0", 1s)) << run.log();
    ASSERT_TRUE(run.waitForLog("Countdown: START", 20s)) << run.log();
    const tPicture chase = captureWindow(display, window);
    ASSERT_GT(chase.width, 0);
    // Seen from in front of and beside the car, then from behind it: the
    // car and the road round it are drawn elsewhere.
    double most = 0.0;
    for (const tPicture& picture : flight) most = std::max(most, changedShare(picture, chase));
    EXPECT_GT(most, 0.3) << flight.size() << " pictures of the flight";

    const std::string log = run.log();
    const size_t started = position(log, "Intro camera started");
    EXPECT_LT(started, position(log, "Countdown: 3"));
    EXPECT_LT(position(log, "Intro camera over: Player_followCamera0"), position(log, "Countdown: START"));
    // Nothing took the view away from the flight before it ended.
    EXPECT_EQ(log.find("Intro camera left for"), std::string::npos) << log;
    EXPECT_EQ(run.stop(SIGTERM), 0) << log;
    EXPECT_EQ(run.log().find("ASSERT"), std::string::npos) << run.log();
}
