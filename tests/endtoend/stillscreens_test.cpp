// Screens whose picture stands still cost next to nothing: the racing game's
// main menu keeps its last frame instead of drawing it again at the display's
// rate, and still answers keys and shows what they change at once.

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/programrun.h"

namespace {

// A still screen's processor use, in cores, rasteriser threads included. The
// sanitizer builds' checks cost time of their own; a screen drawn anew each
// refresh costs a core or more either way.
#ifdef __SANITIZE_ADDRESS__
constexpr double STILL_CORES = 0.5;
#else
constexpr double STILL_CORES = 0.2;
#endif

using namespace std::chrono_literals;

// Processor time of the whole process (the rasteriser's threads too) over a
// window of wall-clock time, in cores.
double coresOver(const cProgramRun& run, std::chrono::milliseconds window)
{
    const double before = run.cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(window);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return (run.cpuSeconds() - before) / wall;
}

// The menu's opening fade and camera move, or a race's last frames before its
// pause, draw every frame; then the picture stands still. The process's
// processor use once it has settled, in cores.
double settledCores(const cProgramRun& run, double limit)
{
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (coresOver(run, 1000ms) >= limit && std::chrono::steady_clock::now() < deadline) {}
    return coresOver(run, 3000ms);
}

} // namespace

TEST(StillScreens, StillMenuKeepsItsPictureAndAnswersKeysAtOnce)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("vyrant", "", true);
    std::vector<std::string> environment = display.environment();
    environment.push_back("LP_NUM_THREADS=6");
    run.start(environment, {"-autousertest"});
    ASSERT_TRUE(run.waitForLog("Active page: MainMenu", 30s)) << run.log();
    const unsigned long window = display.focusWindowOf(run.pid());
    ASSERT_NE(window, 0ul) << run.log();
    ASSERT_TRUE(run.waitForLog("Load finished:", 20s)) << run.log();

    const double limit = STILL_CORES;
    const double cores = settledCores(run, limit);
    std::printf("still main menu: %.3f cores\n", cores);
    EXPECT_LT(cores, limit) << "the still menu keeps drawing";

    // A key moves the selection: the answer and the new picture come at once.
    const tPicture before = captureWindow(display, window);
    const auto pressed = std::chrono::steady_clock::now();
    display.key("Down");
    ASSERT_TRUE(run.waitForLog("Active page point: main_freeplay", 5s)) << run.log();
    bool changed = false;
    while (!changed && std::chrono::steady_clock::now() - pressed < 3s) {
        const tPicture now = captureWindow(display, window);
        changed = now.pixels != before.pixels;
        if (!changed) std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(changed) << "the picture did not follow the key";
    EXPECT_LT(std::chrono::steady_clock::now() - pressed, 1500ms);
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
}

TEST(StillScreens, PausedRaceKeepsItsPictureAndAnswersKeysAtOnce)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("vyrant", "", true);
    std::vector<std::string> environment = display.environment();
    environment.push_back("LP_NUM_THREADS=6");
    run.start(environment, {"-autousertest"});
    // A free race from the menu, paused from its HUD.
    ASSERT_TRUE(run.waitForLog("Active page: MainMenu", 30s)) << run.log();
    ASSERT_NE(display.focusWindowOf(run.pid()), 0ul) << run.log();
    ASSERT_TRUE(run.waitForLog("Load finished:", 20s)) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Down", "Active page point: main_freeplay")) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Active page: FreePlay")) << run.log();
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(pressUntil(display, run, "Down", "Active page point: ")) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Active page: CarSelect")) << run.log();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(pressUntil(display, run, "Down", "Active page point: ")) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Event <EVENT_FADEOUT> finished", 20s)) << run.log();
    ASSERT_TRUE(run.waitForLog("from the menu set up: race type", 60s)) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Escape", "Pause window shown", 40s)) << run.log();

    const double limit = STILL_CORES;
    const double cores = settledCores(run, limit);
    std::printf("paused race: %.3f cores\n", cores);
    EXPECT_LT(cores, limit) << "the paused race keeps drawing";
    EXPECT_TRUE(pressUntil(display, run, "Down", "Game window activeButton: pause_restart", 2s)) << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
}
