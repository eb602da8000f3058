#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/programrun.h"

using namespace std::chrono_literals;

namespace {

// A menu-off race on the sample data; `hudText`, when given, replaces hud.xml.
std::string runRace(const std::string* hudText, const std::string& shown)
{
    cProgramRun run("vyrant", "", true);
    {
        std::ofstream options(run.workFile("ini/options.ini"), std::ios::app);
        options << "\nmenu=0\nmenuSkip=1\nraceName=level_01_race\n";
    }
    if (hudText) {
        std::ofstream hud(run.workFile("hud.xml"), std::ios::trunc);
        hud << *hudText;
    }
    run.start({"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"});
    EXPECT_TRUE(run.waitForLog("set up: race type 0, 3 cars", 30s)) << run.log();
    // The race's frames run: the HUD has drawn what the test looks for.
    EXPECT_TRUE(run.waitForLog(shown, 30s)) << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    return run.log();
}

} // namespace

TEST(RaceHud, TheSampleHudLoadsWithTheRace)
{
    const std::string output = runRace(nullptr, "HUD label <nitro> shows");
    // The second character set measures the driver names over the cars.
    EXPECT_NE(output.find("HUD set up: 114 labels, 2 character sets, 2 objects"), std::string::npos) << output;
    EXPECT_EQ(output.find("Hud load failed"), std::string::npos) << output;
    // The HUD's labels become character objects of the font "basic".
    EXPECT_NE(output.find("HUD label <speed_unit> shows <KMH> in 3 characters"), std::string::npos) << output;
    EXPECT_NE(output.find("HUD label <nitro> shows <NITRO> in 5 characters"), std::string::npos) << output;
    EXPECT_EQ(output.find("Language file not found"), std::string::npos) << output;
    EXPECT_EQ(output.find("There is no refValue"), std::string::npos) << output;
    EXPECT_EQ(output.find("is not a text field"), std::string::npos) << output;
    EXPECT_NE(output.find("Race torn down"), std::string::npos) << output;
}

TEST(RaceHud, ABrokenHudIsReportedAndTheRaceStillRuns)
{
    const std::string broken = "<?xml version=\"1.0\"?>\n<hud version=\"0.1\">\n<label name=\"speed\"\n";
    const std::string output = runRace(&broken, "HUD set up: 0 labels");
    EXPECT_NE(output.find("Hud load failed from <hud.xml>!"), std::string::npos) << output;
    EXPECT_NE(output.find("HUD set up: 0 labels"), std::string::npos) << output;
    EXPECT_NE(output.find("Race torn down"), std::string::npos) << output;
    EXPECT_NE(output.find("Shutdown complete"), std::string::npos) << output;
}
