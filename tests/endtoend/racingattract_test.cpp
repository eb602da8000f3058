// The racing game in attract mode (the options "menu" and "menuSkip" both
// on), as a show stand runs it: the menu starts on its title pages, a race
// driven from them ends paused under the title pages instead of being torn
// down, and the next race from the menu takes the paused one's place.

#include <signal.h>

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "support/programrun.h"
#include "support/racingmenurun.h"

namespace {

using namespace std::chrono_literals;

void startCampaignRace(cVirtualDisplay& display, cProgramRun& run, size_t racesBefore)
{
    ASSERT_TRUE(pressUntil(display, run, "Return", "Load finished: startRaceSeq", 60s)) << run.log();
    ASSERT_TRUE(
        run.waitForLogCount("level_01_tutorial.ini> from the menu set up: race type 10, 2 cars", racesBefore + 1, 30s))
        << run.log();
}

// Escape skips the cut scene, then opens the pause window once the HUD is up.
void leaveByThePauseWindow(cVirtualDisplay& display, cProgramRun& run)
{
    ASSERT_TRUE(leaveRaceByThePauseWindow(display, run, "Race paused under the title pages")) << run.log();
}

} // namespace

TEST(RacingAttract, ARaceEndsPausedUnderTheTitlePagesAndTheNextTakesItsPlace)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("vyrant", "", true);
    {
        std::ofstream options(run.workFile("ini/options.ini"), std::ios::app);
        options << "\nmenu=1\nmenuSkip=1\n";
    }
    run.start(display.environment(), {"-autousertest"});
    ASSERT_TRUE(run.waitForLog("Load finished: demoSeq", 40s)) << run.log();
    ASSERT_TRUE(run.waitForLog("Active page: MainMenu")) << run.log();
    ASSERT_NE(display.focusWindowOf(run.pid()), 0ul) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Active page: Campaign")) << run.log();
    ASSERT_TRUE(run.waitForLog("Load finished: mapFadeSeq", 10s)) << run.log();
    ASSERT_NO_FATAL_FAILURE(startCampaignRace(display, run, 0));
    ASSERT_NO_FATAL_FAILURE(leaveByThePauseWindow(display, run));

    // The title pages come over the race, which stays built.
    ASSERT_TRUE(run.waitForLog("Load finished: quitWithTitleScreenSeq", 30s)) << run.log();
    ASSERT_TRUE(run.waitForLogCount("Active page: Campaign", 2, 20s)) << run.log();
    EXPECT_EQ(run.log().find("The paused race makes way"), std::string::npos) << run.log();

    // A key on the map starts the next race: the paused one goes first.
    ASSERT_NO_FATAL_FAILURE(startCampaignRace(display, run, 1));
    const std::string output = run.log();
    const size_t tornDown = output.find("The paused race makes way for the next");
    EXPECT_NE(tornDown, std::string::npos) << output;
    EXPECT_LT(tornDown, output.rfind("level_01_tutorial.ini> from the menu set up")) << output;
    EXPECT_EQ(run.stop(SIGTERM), 0) << output;
    EXPECT_EQ(run.log().find("ASSERT"), std::string::npos) << run.log();
}
