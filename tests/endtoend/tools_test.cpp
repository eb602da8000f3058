// The developer tools as their user sees them: the real program runs a tool
// on the sample data, on a virtual display, and is judged by its picture and log.

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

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

// Pixels of a picture close to the colour.
int32_t pixelsNear(const tPicture& picture, uint32_t colour)
{
    int32_t n = 0;
    for (uint32_t p : picture.pixels)
        if (colourDistance(p, colour) < 40) ++n;
    return n;
}

// A w x h sprite in its colour, within a pixel: the texture is filtered, so
// the outer rows and columns may blend with the sheet's next texels or spread
// by a fraction of a pixel where the window's picture is scaled to it.
void expectSprite(const tPicture& picture, uint32_t colour, int32_t w, int32_t h, const std::string& log)
{
    const int32_t n = pixelsNear(picture, colour);
    EXPECT_LE(n, (w + 1) * (h + 1)) << log;
    EXPECT_GE(n, (w - 1) * (h - 1)) << log;
}

} // namespace

TEST(ToolScreens, ObjectViewerShowsTheSpritesOfAnAssetAndStepsThroughThem)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initObjectViewer();", true);
    run.start(display.environment(), {"objectviewer/sprites.ini"});
    ASSERT_TRUE(run.waitForLog("3 objects loaded.")) << run.log();
    ASSERT_TRUE(run.waitForLog("Object [crate] has no animation.")) << run.log();
    const unsigned long window = display.focusWindowOf(run.pid());
    ASSERT_NE(window, 0u) << run.log();

    // The window fits the crate's 32 x 32 pixels (at least 150 x 100): a red
    // square of its own size in the middle.
    const uint32_t RED = 0xDC281E, GREEN = 0x1EC83C;
    // Whole once the filtered edges have settled: at least (w-1) x (h-1).
    auto showing = [&](uint32_t colour, int32_t w, int32_t h) {
        return waitForPicture(display, window, [=](const tPicture& p) {
            const int32_t n = pixelsNear(p, colour);
            return n >= (w - 1) * (h - 1) && n <= w * h;
        });
    };
    tPicture picture = showing(RED, 32, 32);
    EXPECT_EQ(picture.width, 150);
    EXPECT_EQ(picture.height, 100);
    expectSprite(picture, RED, 32, 32, run.log());
    EXPECT_EQ(pixelsNear(picture, GREEN), 0);

    // Right shows the odd-sized gem, whose edges fall on whole pixels.
    ASSERT_TRUE(pressUntil(display, run, "Right", "Object [gem] has no animation.")) << run.log();
    picture = showing(GREEN, 33, 21);
    expectSprite(picture, GREEN, 33, 21, run.log());
    EXPECT_EQ(pixelsNear(picture, RED), 0);

    // The flag plays its first animation; Space stops it on its first frame,
    // Up steps one frame on, and the zoom doubles the picture.
    ASSERT_TRUE(pressUntil(display, run, "Right", "Object [flag] has 2 animations.")) << run.log();
    ASSERT_TRUE(run.waitForLog("Animation started: wave", 5s)) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "space", "Animation stopped: wave")) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Up", "Active frame: 1")) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Next", "Animation switched to: flutter")) << run.log();
    picture = showing(0x1414A0, 16, 16);
    // The fifth frame's blue (80 + 4 x 20) fills the 16 x 16 quad.
    expectSprite(picture, 0x1414A0, 16, 16, run.log());
    ASSERT_TRUE(pressUntil(display, run, "KP_Add", "Zoom: 200%")) << run.log();
    picture = showing(0x1414A0, 32, 32);
    expectSprite(picture, 0x1414A0, 32, 32, run.log());

    // 1, 2 and 3 clear the window white, grey and black behind the sprite.
    const struct {
        const char* key;
        const char* answer;
        uint32_t background;
    } backgrounds[] = {
        {"1", "Background color set to white.", 0xFFFFFF},
        {"2", "Background color set to gray.", 0x808080},
        {"3", "Background color set to black.", 0x000000},
    };
    for (const auto& b : backgrounds) {
        ASSERT_TRUE(pressUntil(display, run, b.key, b.answer)) << run.log();
        picture = waitForPicture(display, window,
                                 [&](const tPicture& p) { return colourDistance(p.at(2, 2), b.background) < 20; });
        EXPECT_LT(colourDistance(picture.at(2, 2), b.background), 20) << b.answer;
        expectSprite(picture, 0x1414A0, 32, 32, run.log());
    }

    // The window follows the zoom at first: at 1600 % the flag's 256 pixels
    // widen it. R stops the following, so zoomed out again the window keeps
    // its size round the smaller flag.
    for (const char* zoom : {"Zoom: 400%", "Zoom: 800%", "Zoom: 1600%"})
        ASSERT_TRUE(pressUntil(display, run, "KP_Add", zoom)) << run.log();
    picture = waitForPicture(display, window, [](const tPicture& p) { return p.width == 256; });
    EXPECT_EQ(picture.width, 256) << run.log();
    EXPECT_EQ(picture.height, 256) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "r", "Do not resize the window.")) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "KP_Subtract", "Zoom: 800%")) << run.log();
    // Magnified eight times, the filtered border blends over a texel's width.
    picture = waitForPicture(display, window, [](const tPicture& p) {
        const int32_t n = pixelsNear(p, 0x1414A0);
        return n >= 120 * 120 && n <= 129 * 129;
    });
    EXPECT_GE(pixelsNear(picture, 0x1414A0), 120 * 120) << run.log();
    EXPECT_LE(pixelsNear(picture, 0x1414A0), 129 * 129) << run.log();
    EXPECT_EQ(picture.width, 256);
    EXPECT_EQ(picture.height, 256);

    EXPECT_TRUE(pressUntil(display, run, "h", "Object Viewer Controls")) << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_EQ(run.log().find("ERR"), std::string::npos) << run.log();
}

TEST(ToolScreens, ObjectViewerReportsAnAssetItCannotShow)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    const struct {
        std::vector<std::string> arguments;
        const char* logged;
    } cases[] = {
        {{}, "No asset name set!"},
        {{"objectviewer/sprites.txt"}, "Unrecognized file format. Expected file type: .ini"},
        {{"objectviewer/missing.ini"}, "Failed to open file: objectviewer/missing.psd"},
    };
    for (const auto& c : cases) {
        cProgramRun run("korvane", "initObjectViewer();", true);
        run.start(display.environment(), c.arguments);
        EXPECT_TRUE(run.waitForLog(c.logged)) << run.log();
        // The viewer stays open on an empty view.
        EXPECT_TRUE(run.running());
        EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    }
}

TEST(ToolScreens, ProfilerToolShowsTheTimelineOfALogAndNavigatesIt)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "profilerTool();", true);
    run.start(display.environment(), {"-log", "profiler/log.txt"});
    ASSERT_TRUE(run.waitForLog("Profiler timeline of 11 entries")) << run.log();
    const unsigned long window = display.focusWindowOf(run.pid());
    ASSERT_NE(window, 0u) << run.log();

    // Drawn once the outer measurement spans the first row.
    tPicture picture = waitForPicture(display, window, [](const tPicture& p) {
        return p.width == TIMELINE_WIDTH &&
               drawnColumns(p, 10, p.at(TIMELINE_WIDTH / 2, TIMELINE_HEIGHT / 2)) > TIMELINE_WIDTH / 2;
    });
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

    // The right button on the first row picks its measurement, and the
    // timeline strip's second row of texts shows it: only those texts change.
    display.mouseMove(window, 300, 10);
    // The hover highlight, if any, has come once two pictures in a row agree.
    tPicture hovered = captureWindow(display, window);
    waitUntil(
        [&] {
            playFor(200ms);
            const tPicture again = captureWindow(display, window);
            const bool still = again.pixels == hovered.pixels;
            hovered = again;
            return still;
        },
        10s, 0ms);
    display.mouseDown(3);
    playFor(150ms);
    display.mouseUp(3);
    EXPECT_TRUE(run.waitForLog("cLevel::loadAll() start 1000 duration 9000", 5s)) << run.log();
    auto changedPixels = [&](const tPicture& p) {
        int32_t n = 0;
        for (int32_t y = 0; y < p.height; ++y)
            for (int32_t x = 0; x < p.width; ++x) n += colourDistance(p.at(x, y), hovered.at(x, y)) > 20;
        return n;
    };
    const tPicture picked = waitForPicture(display, window, [&](const tPicture& p) { return changedPixels(p) > 40; });
    ASSERT_EQ(picked.width, hovered.width);
    int32_t changed = 0, changedOutsideStrips = 0;
    for (int32_t y = 0; y < picked.height; ++y)
        for (int32_t x = 0; x < picked.width; ++x) {
            if (colourDistance(picked.at(x, y), hovered.at(x, y)) <= 20) continue;
            ++changed;
            if (y >= 60 && y < picked.height - 60) ++changedOutsideStrips;
        }
    EXPECT_GT(changed, 40) << run.log();
    EXPECT_EQ(changedOutsideStrips, 0);
    // The labels are drawn in a font of the sample data.
    EXPECT_EQ(run.log().find("Font not found"), std::string::npos) << run.log();

    // Dragging with the left button takes the timeline along, 200 pixels down.
    display.mouseMove(window, 600, 300);
    playFor(150ms);
    display.mouseDown(1);
    playFor(150ms);
    for (int y = 320; y <= 500; y += 20) {
        display.mouseMove(window, 600, y);
        playFor(40ms);
    }
    playFor(150ms);
    display.mouseUp(1);
    picture = waitForPicture(display, window, [&](const tPicture& p) { return drawnColumns(p, 10, background) == 0; });
    EXPECT_EQ(drawnColumns(picture, 10, background), 0);
    EXPECT_GT(drawnColumns(picture, 210, background), TIMELINE_WIDTH / 2);

    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_EQ(run.log().find("ERR"), std::string::npos) << run.log();
}

// A game started with "-profile" writes the renderer's timing lines into its
// log; the profiler tool opens that log as the game left it and lays out its
// measurements, the earliest at the left border.
TEST(ToolScreens, ProfilerToolShowsTheTimelineOfAGamesOwnRecording)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun game("korvane", "minimalApplication", true);
    game.start(display.environment(), {"-profile"});
    ASSERT_TRUE(game.waitForLogCount(" DBG_PROFILER ", 8, 60s)) << game.log();
    EXPECT_EQ(game.stop(SIGTERM), 0) << game.log();
    const std::string recording = game.log();

    // "<module> DBG_PROFILER <method> <start> <duration>"; a method may hold spaces.
    struct tMeasurement {
        std::string method;
        unsigned long long start = 0, duration = 0;
    };
    std::vector<tMeasurement> measurements;
    std::istringstream lines(recording);
    for (std::string line; std::getline(lines, line);) {
        const size_t kind = line.find(" DBG_PROFILER ");
        const size_t numbers = line.rfind(' ', line.rfind(' ') - 1);
        if (kind == std::string::npos || line.find(' ') != kind || numbers <= kind + 14) continue;
        tMeasurement m;
        m.method = line.substr(kind + 14, numbers - kind - 14);
        if (std::sscanf(line.c_str() + numbers, "%llu %llu", &m.start, &m.duration) == 2) measurements.push_back(m);
    }
    ASSERT_GE(measurements.size(), 8u) << recording;

    cProgramRun tool("korvane", "profilerTool();", true);
    tool.folder().write("data/recording.txt", recording);
    tool.start(display.environment(), {"-log", "recording.txt"});
    ASSERT_TRUE(tool.waitForLog("Profiler timeline of " + std::to_string(measurements.size()) + " entries"))
        << tool.log();
    const unsigned long window = display.focusWindowOf(tool.pid());
    ASSERT_NE(window, 0u) << tool.log();
    const tPicture picture = waitForPicture(display, window, [](const tPicture& p) {
        return p.width == TIMELINE_WIDTH && drawnColumns(p, 10, p.at(TIMELINE_WIDTH / 2, TIMELINE_HEIGHT / 2)) > 0;
    });
    ASSERT_EQ(picture.width, TIMELINE_WIDTH) << tool.log();
    EXPECT_EQ(drawnColumns(picture, 300, picture.at(TIMELINE_WIDTH / 2, TIMELINE_HEIGHT / 2)), 0);

    // The recording's first measurement spans its share of the width from the
    // left border; the right button in its middle names it as recorded.
    const tMeasurement& first = measurements.front();
    unsigned long long end = first.start;
    for (const tMeasurement& m : measurements) end = std::max(end, m.start + m.duration);
    ASSERT_GT(end, first.start);
    const int x = std::max(1, int(double(first.duration) / 2.0 * TIMELINE_WIDTH / double(end - first.start)));
    const std::string named =
        first.method + " start " + std::to_string(first.start) + " duration " + std::to_string(first.duration);
    display.mouseMove(window, x, 10);
    EXPECT_TRUE(waitUntil(
        [&] {
            display.mouseDown(3);
            playFor(100ms);
            display.mouseUp(3);
            return tool.waitForLog(named, 2s);
        },
        programDeadline(20s), 0ms))
        << named << "\n"
        << tool.log();

    EXPECT_EQ(tool.stop(SIGTERM), 0) << tool.log();
    EXPECT_EQ(tool.log().find("ERR"), std::string::npos) << tool.log();
}
