// The racing game's F4 debug key in a running race: it says so at trigger
// level, and from then on the race's clock runs five times as fast as the
// wall clock, which the countdown shows.

#include <signal.h>

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "support/programrun.h"
#include "support/racingmenurun.h"

namespace {

using namespace std::chrono_literals;
using tClock = std::chrono::steady_clock;

// When the log first holds the text; the deadline's time when it never does.
tClock::time_point whenLogged(cProgramRun& run, const std::string& text, std::chrono::milliseconds timeout)
{
    const tClock::time_point deadline = tClock::now() + timeout;
    while (tClock::now() < deadline && run.running()) {
        if (run.log().find(text) != std::string::npos) return tClock::now();
        run.waitForLog(text, 5ms);
    }
    return deadline;
}

} // namespace

TEST(RaceSpeedup, F4InTheFirstCampaignRaceRunsItsClockFiveTimesAsFast)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("vyrant", "", true);
    ASSERT_TRUE(startRacingMenu(display, run)) << run.log();
    ASSERT_TRUE(startFirstCampaignRace(display, run)) << run.log();
    // Escape ends the cut scene; F4 goes in during the flight round the car,
    // before the countdown. A race without its cut scene starts the flight by
    // itself, and an Escape then would open the pause window.
    ASSERT_TRUE(run.waitForLog("Intro camera started", 2s) ||
                pressUntil(display, run, "Escape", "Intro camera started", 40s))
        << run.log();
    ASSERT_TRUE(pressUntil(display, run, "F4", "TRIGGER Time multiplier set to 5.0f")) << run.log();

    // Two seconds of the race's time from "2" to "START": at least two of
    // the wall clock at the normal pace, about 0.4 when sped up. ("3" may
    // come while the key goes in: the flight and the countdown overlap.)
    const tClock::time_point two = whenLogged(run, "Countdown: 2", 40s);
    const tClock::time_point go = whenLogged(run, "Countdown: START", 20s);
    const std::string log = run.log();
    ASSERT_NE(log.find("Countdown: START"), std::string::npos) << log;
    EXPECT_LT(log.find("Time multiplier set to 5.0f"), log.find("Countdown: 2")) << log;
    EXPECT_LT(std::chrono::duration<double>(go - two).count(), 1.5) << log;
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_EQ(run.log().find("ASSERT"), std::string::npos) << run.log();
}
