#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/programrun.h"

namespace {

using namespace std::chrono_literals;

// Runs the program until its main loop has run a while, then sends the
// signal; the exit code.
int runThenSignal(cProgramRun& run, int signal)
{
    run.start();
    // The signal goes once the main loop runs: a program still being loaded
    // would die of it, which says nothing about the program.
    run.waitForLog("Main loop started", 10s);
    // Some frames of the loop before the signal; nothing is checked of them.
    playFor(500ms);
    return run.stop(signal);
}

// The log lines of loads that failed: a file the normal flow reads is
// missing from the sample data or does not read.
std::vector<std::string> failedLoads(const std::string& log)
{
    static const char* const FAILURES[] = {
        "Failed to open",   "Failed to load", "Object load failed", "could not be built", "does not have any surface",
        "XACT: Can't open", "XACT: Invalid",  "Font not found",     "Not supported TGA",  "parse error"};
    std::vector<std::string> found;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(start, end - start);
        for (const char* failure : FAILURES)
            if (line.find(failure) != std::string::npos) {
                found.push_back(line);
                break;
            }
        start = end + 1;
    }
    return found;
}

} // namespace

TEST(EndToEnd, EmptyGameRunsUntilTerminatedAndTearsDown)
{
    cProgramRun run("korvane", "initOxbrindle", false);
    EXPECT_EQ(runThenSignal(run, SIGTERM), 0) << run.log();
    const std::string output = run.log();
    EXPECT_NE(output.find("Main loop started"), std::string::npos) << output;
    size_t stopped = output.find("Main loop stopped");
    size_t done = output.find("Shutdown complete");
    EXPECT_NE(stopped, std::string::npos) << output;
    EXPECT_NE(done, std::string::npos) << output;
    EXPECT_LT(stopped, done);
    // The user folder was made under the documents folder.
    EXPECT_TRUE(std::filesystem::is_directory(run.folder().file("Documents/Korvane")));
}

TEST(EndToEnd, PackagedProgramStartsTheShippedGame)
{
    // The block wins over an "init" file beside the program.
    cProgramRun run("vyrant", "initOxbrindle", false);
    // Beside no data the racing game starts, says which file it missed and
    // where, and ends by itself with an error.
    run.start();
    EXPECT_EQ(run.wait(20s), 1) << run.log();
    const std::string output = run.log();
    EXPECT_EQ(output.find("No game class"), std::string::npos) << output;
    EXPECT_NE(output.find("The menu cannot start: <menu.xml> is missing or damaged in <" + run.workFolder()),
              std::string::npos)
        << output;
    // The racing game logs the steps of its start-up and shutdown.
    size_t started = output.find("brevoldtrack.cpp:");
    size_t loop = output.find("Main loop started");
    size_t stopped = output.rfind("brevoldtrack.cpp:");
    size_t done = output.find("Shutdown complete");
    EXPECT_NE(started, std::string::npos) << output;
    EXPECT_LT(started, loop) << output;
    EXPECT_LT(loop, stopped) << output;
    EXPECT_NE(done, std::string::npos) << output;
    EXPECT_LT(stopped, done) << output;
}

TEST(EndToEnd, MissingInitCommand)
{
    cProgramRun run("korvane", "", false);
    run.start();
    EXPECT_NE(run.wait(10s), 0);
    EXPECT_EQ(run.log(), "No init found!\n");
}

TEST(EndToEnd, UnknownCommandRunsNothing)
{
    cProgramRun run("korvane", "somethingElse", false);
    run.start();
    EXPECT_EQ(run.wait(10s), 0);
    EXPECT_EQ(run.log(), "");
}

TEST(EndToEnd, ToolCommandsRunTheToolApplication)
{
    cProgramRun run("korvane", "blobTool", false);
    run.folder().write("data/a.txt", "alpha");
    run.folder().write("list.txt", "/a.txt\n");
    run.start({}, {"rootdir:", "data", "input:", "list.txt", "blob:", "out.blob", "buildVersion:", "3"});
    EXPECT_EQ(run.wait(10s), 0) << run.log();
    std::string blob = readWholeFile(run.folder().file("out.blob"));
    EXPECT_EQ(blob.substr(0, 4), "LBRK") << run.log();
    EXPECT_NE(blob.find("alpha"), std::string::npos);

    // The level editor with no level to open and no dialog to ask for one ends by itself.
    cProgramRun editor("korvane", "initEditor", false);
    editor.start({"DISPLAY", "WAYLAND_DISPLAY"});
    EXPECT_EQ(editor.wait(10s), 0) << editor.log();
}

TEST(EndToEnd, WithoutADisplayTheProgramSaysSoAndRunsHeadless)
{
    cProgramRun run("korvane", "initOxbrindle", false);
    run.start({"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_AUDIODRIVER=dummy"});
    ASSERT_TRUE(run.waitForLog("Main loop started", 10s)) << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    const std::string output = run.log();
    const std::string line = "No display found (DISPLAY and WAYLAND_DISPLAY are unset): running without a visible window";
    size_t first = output.find(line);
    EXPECT_NE(first, std::string::npos) << output;
    EXPECT_EQ(output.find(line, first + 1), std::string::npos) << "said once";
}

TEST(EndToEnd, CastleGameStartsItsLevelAndShutsDownOnTerminate)
{
    // Plain start (the first campaign level), then a level named on the
    // command line in quotes, as the level editor starts it.
    const std::vector<std::vector<std::string>> argumentSets = {
        {}, {"-loadLevel", "\"levels/green/12/green_level_12.klf\""}};
    for (const auto& arguments : argumentSets) {
        cProgramRun run("korvane", "initTarmol2();", true);
        run.start({"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"}, arguments);
        ASSERT_TRUE(run.waitForLog("Main loop started", 20s)) << run.log();
        // Some frames of the level before the signal.
        playFor(500ms);
        EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
        const std::string output = run.log();
        EXPECT_NE(output.find("Shutdown complete"), std::string::npos) << output;
        EXPECT_EQ(output.find("No game class"), std::string::npos) << output;
        for (const char* bad : {"Failed", "not found", "ASSERT", "ERR", "Object load failed"}) {
            EXPECT_EQ(output.find(bad), std::string::npos) << bad << " in\n" << output;
        }
    }
}

TEST(EndToEnd, ShippedGameRunsAMenuOffRaceOnTheSampleData)
{
    const struct {
        const char* race;
        const char* level;
        int nCar;
    } races[] = {{"level_01_race", "level_01", 3}, {"level_02_race", "level_02", 5}};
    for (const auto& r : races) {
        SCOPED_TRACE(r.race);
        cProgramRun run("vyrant", "", true);
        {
            std::ofstream options(run.workFile("ini/options.ini"), std::ios::app);
            options << "\nmenu=0\nmenuSkip=1\nraceName=" << r.race << "\n";
        }
        run.start({"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"});
        ASSERT_TRUE(run.waitForLog("set up: race type 0, " + std::to_string(r.nCar) + " cars", 30s)) << run.log();
        // The race's frames run: the HUD draws its labels.
        EXPECT_TRUE(run.waitForLog("HUD label <", 30s)) << run.log();
        EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
        const std::string output = run.log();
        const size_t built =
            output.find(std::string("Race <ini\\race\\") + r.race + ".ini> on <levels/" + r.level + ".klf> set up");
        const size_t down = output.find("Race torn down");
        const size_t done = output.find("Shutdown complete");
        EXPECT_NE(built, std::string::npos) << output;
        EXPECT_LT(built, down) << output;
        EXPECT_LT(down, done) << output;
        // Every file the race reads is in the sample data and loads.
        EXPECT_EQ(failedLoads(output), std::vector<std::string>{}) << output;
    }
}
