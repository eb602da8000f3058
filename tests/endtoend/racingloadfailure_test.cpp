// The racing game on sample data whose race cannot be built: the player is
// told which file failed and is taken back to the menu, or, without the
// menu, the program ends with an error instead of a black window.

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/programrun.h"

namespace {

using namespace std::chrono_literals;

// The first campaign race drives on this level.
const char* const LEVEL = "levels/level_01.klf";

void damage(cProgramRun& run, const std::string& file, const std::string& text)
{
    std::filesystem::remove(run.workFile(file + ".bin"));
    std::ofstream(run.workFile(file), std::ios::trunc) << text;
}

void press(cVirtualDisplay& display, const char* key)
{
    display.key(key);
    std::this_thread::sleep_for(250ms);
}

} // namespace

TEST(RacingLoadFailure, ADamagedLevelTakesThePlayerBackToTheMenuWithAMessage)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("vyrant", "", true);
    damage(run, LEVEL, "<track><properties></properties></track>\n");
    run.start(display.environment(), {"-autousertest"});
    ASSERT_TRUE(run.waitForLog("Active page: MainMenu", 30s)) << run.log();
    ASSERT_NE(display.focusWindowOf(run.pid()), 0ul) << run.log();
    ASSERT_TRUE(run.waitForLog("Load finished:", 20s)) << run.log();
    press(display, "Return"); // the campaign map
    ASSERT_TRUE(run.waitForLog("Active page: Campaign", 5s)) << run.log();
    ASSERT_TRUE(run.waitForLog("Load finished: mapFadeSeq", 5s)) << run.log();
    press(display, "Return"); // the race box
    press(display, "Return"); // the first race

    // The player's log holds what the screen says: the file and the reason.
    ASSERT_TRUE(
        run.waitForLog("Message box: The race could not start: levels/level_01.klf: its root element is <track>", 60s))
        << run.log();
    const std::string log = run.log();
    EXPECT_LT(log.find("Load finished: returnAfterCampaignRaceSeq"), log.find("Message box: The race")) << log;
    EXPECT_TRUE(run.running());
    // The box goes with Enter and the menu takes keys again.
    press(display, "Return");
    press(display, "Return");
    EXPECT_TRUE(run.waitForLog("Active page: Campaign", 5s)) << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_EQ(run.log().find("ASSERT"), std::string::npos) << run.log();
}

TEST(RacingLoadFailure, WithoutTheMenuTheProgramEndsWithAnErrorNamingTheFile)
{
    struct {
        const char* what;
        const char* file;
        const char* text; // null: the file is gone
        const char* logged;
    } const cases[] = {
        {"level gone", LEVEL, nullptr, "Failed to read level file <levels/level_01.klf>"},
        {"level without sections", LEVEL, "<level version=\"1.0\"></level>\n", "has no properties, cameras"},
        {"HUD gone", "hud.xml", nullptr, "cannot start: <hud.xml> is missing"},
    };
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cProgramRun run("vyrant", "", true);
        {
            std::ofstream options(run.workFile("ini/options.ini"), std::ios::app);
            options << "\nmenu=0\nmenuSkip=1\nraceName=level_01_ai_sprint\n";
        }
        if (c.text) {
            damage(run, c.file, c.text);
        } else {
            std::filesystem::remove(run.workFile(c.file));
            std::filesystem::remove(run.workFile(std::string(c.file) + ".bin"));
        }
        run.start(display.environment());
        ASSERT_TRUE(run.waitForLog("cannot start", 60s)) << run.log();
        const int code = run.wait(20s);
        const std::string log = run.log();
        EXPECT_EQ(code, 1) << log;
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        // What the player would read on the desktop (these runs skip the box).
        EXPECT_NE(log.find("System message box not shown: The race cannot start: " + std::string(c.file)),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("Shutdown complete"), std::string::npos) << log;
    }
}

TEST(RacingLoadFailure, AMenuThatCannotStartEndsTheProgramSayingWhereItLooked)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    // The menu's description gone, and the whole data folder missing: the
    // program started beside no data at all.
    for (bool withData : {true, false}) {
        SCOPED_TRACE(withData ? "menu.xml gone" : "outside the data folder");
        cProgramRun run("vyrant", "", withData);
        if (withData) {
            std::filesystem::remove(run.workFile("menu.xml"));
            std::filesystem::remove(run.workFile("menu.xml.bin"));
        }
        run.start(display.environment());
        const int code = run.wait(60s);
        const std::string log = run.log();
        EXPECT_EQ(code, 1) << log;
        EXPECT_NE(log.find("The menu cannot start: <menu.xml> is missing or damaged in <" + run.workFolder()),
                  std::string::npos)
            << log;
    }
}

// Started from the desktop outside its data folder, the program says on
// screen what it missed and where, waits for the player, and still ends with
// an error.
TEST(RacingLoadFailure, AProgramStartedWithoutItsDataSaysSoInASystemMessageBox)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("vyrant", "", false);
    std::vector<std::string> environment = display.environment();
    environment.push_back("KORVANE_NO_MESSAGE_BOXES");
    run.start(environment);
    const unsigned long box = display.focusWindowNamed("Vyrant cannot start");
    ASSERT_NE(box, 0ul) << run.log();
    // The box holds the program until it is closed.
    EXPECT_TRUE(run.running()) << run.log();
    display.key("Return");
    const int code = run.wait(30s);
    const std::string log = run.log();
    EXPECT_EQ(code, 1) << log;
    EXPECT_NE(log.find("System message box closed: The menu cannot start: menu.xml is missing or damaged\nin " +
                       run.workFolder()),
              std::string::npos)
        << log;
}

// The player's folder cannot take the profile file (a folder stands where the
// file should be): the menu tells the player the progress was not saved.
TEST(RacingLoadFailure, ASaveThatFailsIsShownInTheMenu)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("vyrant", "", true);
    const std::string folder = run.userFolder("BrevoldTrack") + "profiles.dat";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/in the way") << "not a profile";
    run.start(display.environment(), {"-autousertest"});
    ASSERT_TRUE(run.waitForLog("Message box: Your progress was not saved! profiles.dat: Is a directory", 30s))
        << run.log();
    EXPECT_TRUE(run.waitForLog("Active page: MessageBox2", 5s)) << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
}
