// The developer tools as their user sees them: the real program runs a tool
// on the sample data, on a virtual display, and is judged by its picture and log.

#include <signal.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "support/programrun.h"

namespace {

using namespace std::chrono_literals;

constexpr int32_t TIMELINE_WIDTH = 1280, TIMELINE_HEIGHT = 720;

// Columns of a picture's row whose colour is far from the background.
int32_t drawnColumns(const tPicture& picture, int32_t y, uint32_t background)
{
    int32_t n = 0;
    for (int32_t x = 0; x < picture.width; ++x)
        if (colourDistance(picture.at(x, y), background) > 60) ++n;
    return n;
}

} // namespace

TEST(ToolScreens, ProfilerToolShowsTheTimelineOfALogAndNavigatesIt)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "profilerTool();", true);
    run.start(display.environment(), {"-log", "profiler/log.txt"});
    ASSERT_TRUE(run.waitForLog("Profiler timeline of 11 entries")) << run.log();
    const unsigned long window = display.focusWindowOf(run.pid());
    ASSERT_NE(window, 0u) << run.log();
    std::this_thread::sleep_for(700ms);

    tPicture picture = captureWindow(display, window);
    ASSERT_EQ(picture.width, TIMELINE_WIDTH);
    ASSERT_EQ(picture.height, TIMELINE_HEIGHT);
    const uint32_t background = picture.at(TIMELINE_WIDTH / 2, TIMELINE_HEIGHT / 2);
    // The outer measurement spans the first row (10 pixels from the top) from
    // border to border; the rows below hold the shorter nested ones.
    EXPECT_GT(drawnColumns(picture, 10, background), TIMELINE_WIDTH / 2);
    const int32_t secondRow = drawnColumns(picture, 20, background);
    EXPECT_GT(secondRow, 0);
    EXPECT_LT(secondRow, TIMELINE_WIDTH);
    EXPECT_EQ(drawnColumns(picture, 300, background), 0);

    // The right button on the first row picks its measurement.
    display.mouseMove(window, 300, 10);
    std::this_thread::sleep_for(150ms);
    display.mouseDown(3);
    std::this_thread::sleep_for(150ms);
    display.mouseUp(3);
    EXPECT_TRUE(run.waitForLog("cLevel::loadAll() start 1000 duration 9000", 5s)) << run.log();

    // Dragging with the left button takes the timeline along, 200 pixels down.
    display.mouseMove(window, 600, 300);
    std::this_thread::sleep_for(150ms);
    display.mouseDown(1);
    std::this_thread::sleep_for(150ms);
    for (int y = 320; y <= 500; y += 20) {
        display.mouseMove(window, 600, y);
        std::this_thread::sleep_for(40ms);
    }
    std::this_thread::sleep_for(150ms);
    display.mouseUp(1);
    std::this_thread::sleep_for(400ms);
    picture = captureWindow(display, window);
    EXPECT_EQ(drawnColumns(picture, 10, background), 0);
    EXPECT_GT(drawnColumns(picture, 210, background), TIMELINE_WIDTH / 2);

    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_EQ(run.log().find("ERR"), std::string::npos) << run.log();
}
