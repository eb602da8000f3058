// The level editor as its user sees it: the real program opens a castle level
// of the sample data on a virtual display, an object is dragged with the mouse
// and the level saved; the window and the saved file are checked.

#include <signal.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "support/programrun.h"

namespace {

using namespace std::chrono_literals;

struct tSpot {
    int32_t n = 0;
    double x = 0.0, y = 0.0;
};

// Where the picture shows the colour: how many pixels and their middle.
tSpot spotOf(const tPicture& picture, uint32_t colour)
{
    tSpot s;
    for (int32_t y = 0; y < picture.height; ++y)
        for (int32_t x = 0; x < picture.width; ++x)
            if (colourDistance(picture.at(x, y), colour) < 20) {
                ++s.n;
                s.x += x;
                s.y += y;
            }
    if (s.n) {
        s.x /= s.n;
        s.y /= s.n;
    }
    return s;
}

// A castle level is drawn into its game's 1280 x 800 target, which the game's
// display puts on the window half a pixel off: a 12 x 12 square shows 11 x 11
// pixels of its own colour, and a one-pixel line two rows of half its colour.
constexpr int32_t FLAG_PIXELS = 11 * 11;

// Pixels whose colour is mostly yellow (a line blended half into the field),
// counted between two columns.
tSpot yellowishOf(const tPicture& picture, int32_t x0, int32_t x1)
{
    tSpot s;
    for (int32_t y = 0; y < picture.height; ++y)
        for (int32_t x = x0; x < x1 && x < picture.width; ++x) {
            const uint32_t c = picture.at(x, y);
            const int32_t r = int32_t(c >> 16) & 255, g = int32_t(c >> 8) & 255, b = int32_t(c) & 255;
            if (r > 150 && g > 120 && b < 90) {
                ++s.n;
                s.x += x;
                s.y += y;
            }
        }
    if (s.n) {
        s.x /= s.n;
        s.y /= s.n;
    }
    return s;
}

std::string readText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text of the instance element with that name.
std::string instanceOf(const std::string& level, const std::string& name)
{
    const size_t at = level.find("name=\"" + name + "\"");
    if (at == std::string::npos) return "";
    const size_t end = level.find("</instance>", at);
    return level.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

} // namespace

TEST(EditorScreens, EditorOpensACastleLevelDragsAFlagAndSavesIt)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initEditor", true);
    const std::string levelFile = "levels/green/01/green_level_01.klf";
    run.start(display.environment(), {"-loadLevel", "./" + levelFile});
    ASSERT_TRUE(run.waitForLog("Stop")) << run.log();
    const unsigned long window = display.focusWindowOf(run.pid());
    ASSERT_NE(window, 0u) << run.log();
    std::this_thread::sleep_for(800ms);

    // The two flags are 12 x 12 blue squares at (718, 454) and (718, 502) of
    // the level, seen with the level's y upwards.
    const uint32_t FLAG = 0x2659FF, SELECTED_FLAG = 0x260000;
    tPicture picture = captureWindow(display, window);
    const tSpot flags = spotOf(picture, FLAG);
    EXPECT_EQ(flags.n, 2 * FLAG_PIXELS) << run.log();
    EXPECT_NEAR(flags.x, 718.0, 1.0);
    EXPECT_NEAR(flags.y, picture.height - 478.0, 1.0);

    // Quick transform mode: a left drag selects the lower flag and moves it
    // from where the drag's first move was, 90 units to the right.
    const int x0 = 718, y0 = picture.height - 454;
    display.mouseMove(window, x0, y0);
    std::this_thread::sleep_for(200ms);
    display.mouseDown(1);
    std::this_thread::sleep_for(200ms);
    for (int step = 1; step <= 10; ++step) {
        display.mouseMove(window, x0 + step * 10, y0);
        std::this_thread::sleep_for(60ms);
    }
    display.mouseUp(1);
    std::this_thread::sleep_for(500ms);
    picture = captureWindow(display, window);
    const tSpot still = spotOf(picture, FLAG), moved = spotOf(picture, SELECTED_FLAG);
    EXPECT_EQ(still.n, FLAG_PIXELS) << run.log();
    EXPECT_NEAR(still.y, picture.height - 502.0, 1.0);
    EXPECT_EQ(moved.n, FLAG_PIXELS) << "the selection is tinted red" << run.log();
    EXPECT_NEAR(moved.x, 808.0, 1.0);
    EXPECT_NEAR(moved.y, picture.height - 454.0, 1.0);
    // The selection's bounding box: yellow lines around the flag (the
    // player's yellow square stands at x 640).
    const tSpot box = yellowishOf(picture, 760, 860);
    EXPECT_GT(box.n, 10) << run.log();
    EXPECT_NEAR(box.x, 808.0, 6.0);

    // Ctrl+Z puts the flag back, Ctrl+Y moves it again.
    auto ctrl = [&](const char* key) {
        display.keyDown("Control_L");
        display.key(key);
        display.keyUp("Control_L");
        std::this_thread::sleep_for(400ms);
    };
    ctrl("z");
    ASSERT_TRUE(run.waitForLog("Undo", 5s)) << run.log();
    picture = captureWindow(display, window);
    EXPECT_NEAR(spotOf(picture, SELECTED_FLAG).x, 718.0, 1.0) << run.log();
    ctrl("y");
    ASSERT_TRUE(run.waitForLog("Redo", 5s)) << run.log();
    picture = captureWindow(display, window);
    EXPECT_NEAR(spotOf(picture, SELECTED_FLAG).x, 808.0, 1.0) << run.log();

    ctrl("s");
    ASSERT_TRUE(run.waitForLog("Saving level file to: " + levelFile, 5s)) << run.log();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();

    const std::string saved = readText(run.folder().file("data/" + levelFile));
    ASSERT_FALSE(saved.empty());
    EXPECT_NE(instanceOf(saved, "frame").find("z=\"195\""), std::string::npos) << saved;
    const std::string flag0 = instanceOf(saved, "level_flag.0"), flag1 = instanceOf(saved, "level_flag.1");
    EXPECT_NE(flag0.find("x=\"808\""), std::string::npos) << saved;
    EXPECT_NE(flag1.find("x=\"718\""), std::string::npos) << saved;
    EXPECT_EQ(saved.find("/editor/box"), std::string::npos) << "the node markers are not saved";

    // The saved level opens again with the flag where it was left.
    cProgramRun again("korvane", "initEditor", false);
    again.start(display.environment(), {"-loadLevel", run.folder().file("data") + "/" + levelFile});
    ASSERT_TRUE(again.waitForLog("Stop")) << again.log();
    const unsigned long window2 = display.focusWindowOf(again.pid());
    ASSERT_NE(window2, 0u) << again.log();
    std::this_thread::sleep_for(800ms);
    picture = captureWindow(display, window2);
    const tSpot reopened = spotOf(picture, FLAG);
    EXPECT_EQ(reopened.n, 2 * FLAG_PIXELS) << again.log();
    EXPECT_NEAR(reopened.x, (718.0 + 808.0) / 2.0, 1.0);
    EXPECT_EQ(again.stop(SIGTERM), 0) << again.log();
}

TEST(EditorScreens, GraphModeClicksMakeAGraphOfLinkedNodeBoxes)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initEditor", true);
    run.start(display.environment(), {"-loadLevel", "./levels/green/01/green_level_01.klf"});
    ASSERT_TRUE(run.waitForLog("Stop")) << run.log();
    const unsigned long window = display.focusWindowOf(run.pid());
    ASSERT_NE(window, 0u) << run.log();
    std::this_thread::sleep_for(800ms);
    display.key("g");
    ASSERT_TRUE(run.waitForLog("Graph mode (Graph type: default)", 5s)) << run.log();

    // Two clicks on the free field: a new graph, then a node linked from the first.
    tPicture picture = captureWindow(display, window);
    const int y = picture.height - 300;
    for (int x : {300, 500}) {
        display.mouseMove(window, x, y);
        std::this_thread::sleep_for(200ms);
        display.mouseDown(1);
        std::this_thread::sleep_for(150ms);
        display.mouseUp(1);
        std::this_thread::sleep_for(300ms);
    }
    picture = captureWindow(display, window);
    const uint32_t BOX = 0xFFE64C, SELECTED_BOX = 0xFF0000;
    const tSpot box = spotOf(picture, BOX), selected = spotOf(picture, SELECTED_BOX);
    EXPECT_NEAR(box.n, 49, 15) << "the first node's 7 x 7 box" << run.log();
    EXPECT_NEAR(box.x, 300.0, 2.0);
    EXPECT_NEAR(selected.x, 500.0, 2.0) << "the new node is the selection";
    const tSpot line = yellowishOf(picture, 320, 480);
    EXPECT_GT(line.n, 150) << "the link is drawn from one box to the other";
    EXPECT_NEAR(line.x, 400.0, 20.0);

    // Undo takes the second node and its link away.
    display.keyDown("Control_L");
    display.key("z");
    display.keyUp("Control_L");
    ASSERT_TRUE(run.waitForLog("Undo", 5s)) << run.log();
    std::this_thread::sleep_for(400ms);
    picture = captureWindow(display, window);
    EXPECT_LT(yellowishOf(picture, 320, 480).n, 20) << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
}

// The toolbar along the top and the right panel beside the level: a flag
// selected with the mouse, its x typed into the panel's position field, and
// the level saved with the flag where the field put it.
TEST(EditorScreens, EditorShowsItsToolbarAndPanelAndAPanelEditReachesTheSavedFile)
{
    cVirtualDisplay display("1600x1024x24");
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initEditor", true);
    const std::string levelFile = "levels/green/01/green_level_01.klf";
    run.start(display.environment(), {"-loadLevel", "./" + levelFile});
    ASSERT_TRUE(run.waitForLog("Stop")) << run.log();
    const unsigned long window = display.focusWindowOf(run.pid());
    ASSERT_NE(window, 0u) << run.log();
    std::this_thread::sleep_for(800ms);

    // Toolbar buttons: 27 slate-blue squares of 32 pixels in the top 40 rows;
    // input fields: 13 grey 130 x 18 frames right of the level.
    const uint32_t BUTTON = 0x5973A6, FIELD = 0x808080;
    tPicture picture = captureWindow(display, window);
    const tSpot buttons = spotOf(picture, BUTTON);
    EXPECT_GT(buttons.n, 25 * 32 * 32) << run.log();
    EXPECT_LT(buttons.y, 40.0);
    const tSpot fields = spotOf(picture, FIELD);
    EXPECT_GT(fields.n, 13 * 2 * 2 * 130) << run.log();
    EXPECT_NEAR(fields.x, 1350.0, 3.0);

    // Click the lower flag, then type 800 into the position field x.
    const int fx = 718, fy = picture.height - 454;
    display.mouseMove(window, fx, fy);
    std::this_thread::sleep_for(200ms);
    display.mouseDown(1);
    std::this_thread::sleep_for(150ms);
    display.mouseUp(1);
    std::this_thread::sleep_for(400ms);
    // The panel shows the selected flag's place: white text in the x field.
    const int panelRowX = picture.height - (800 - 20 - 2 * 28);
    picture = captureWindow(display, window);
    int32_t text = 0;
    for (int32_t y = panelRowX - 9; y < panelRowX + 9; ++y)
        for (int32_t x = 1290; x < 1410; ++x) text += colourDistance(picture.at(x, y), 0xFFFFFF) < 120 ? 1 : 0;
    EXPECT_GT(text, 20) << "the position field shows a number" << run.log();
    display.mouseMove(window, 1350, panelRowX);
    std::this_thread::sleep_for(200ms);
    display.mouseDown(1);
    std::this_thread::sleep_for(150ms);
    display.mouseUp(1);
    std::this_thread::sleep_for(300ms);
    // Keys typed into the field are the field's: G (graph mode) and Backspace
    // (cancel) do not reach the editor.
    display.key("g");
    std::this_thread::sleep_for(150ms);
    for (int i = 0; i < 10; ++i) {
        display.key("BackSpace");
        std::this_thread::sleep_for(60ms);
    }
    for (const char* digit : {"8", "0", "0"}) {
        display.key(digit);
        std::this_thread::sleep_for(150ms);
    }
    display.key("Return");
    std::this_thread::sleep_for(400ms);
    picture = captureWindow(display, window);
    double sumX = 0.0;
    int32_t n = 0;
    for (int32_t y = 40; y < picture.height; ++y)
        for (int32_t x = 0; x < 1280; ++x)
            if (colourDistance(picture.at(x, y), 0x260000) < 20) sumX += x, ++n;
    ASSERT_GT(n, 0) << run.log();
    EXPECT_NEAR(sumX / n, 800.0, 1.0) << "the selected flag moved" << run.log();
    EXPECT_EQ(run.log().find("Graph mode"), std::string::npos) << run.log();

    display.keyDown("Control_L");
    display.key("s");
    display.keyUp("Control_L");
    ASSERT_TRUE(run.waitForLog("Saving level file to: " + levelFile, 5s)) << run.log();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    const std::string saved = readText(run.folder().file("data/" + levelFile));
    EXPECT_NE(instanceOf(saved, "level_flag.0").find("x=\"800\""), std::string::npos) << saved;
}

// "-exportBackground" on a level without a rules script (the editor's own
// toolbar level) exports nothing and says so, by the log and by the exit code.
TEST(EditorScreens, ExportingTheBackgroundOfALevelWithoutScriptFails)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initEditor", true);
    run.start(display.environment(),
              {"-loadLevel", "./levels/toolbar.klf", "-exportBackground", "background.ktf", "1.0"});
    EXPECT_EQ(run.wait(), 1) << run.log();
    EXPECT_NE(run.log().find("The level has no script to export its background."), std::string::npos) << run.log();
}

// A castle level opens through its game: F1 plays it (the game's rules run,
// its player walks with the arrow keys), F1 again stops and puts the level
// back as it was, so a save after play writes what a save before it wrote.
TEST(EditorScreens, EditorPlaysACastleLevelAndPlayLeavesTheSavedFileAlone)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initEditor", true);
    const std::string levelFile = "levels/green/01/green_level_01.klf";
    run.start(display.environment(), {"-loadLevel", "./" + levelFile});
    ASSERT_TRUE(run.waitForLog("Stop")) << run.log();
    const unsigned long window = display.focusWindowOf(run.pid());
    ASSERT_NE(window, 0u) << run.log();
    std::this_thread::sleep_for(800ms);
    auto count = [&](const std::string& line) {
        const std::string log = run.log();
        size_t n = 0;
        for (size_t at = log.find("\n" + line + "\n"); at != std::string::npos; at = log.find("\n" + line + "\n", at + 1)) ++n;
        return n;
    };
    auto waitForCount = [&](const std::string& line, size_t n) {
        for (int i = 0; i < 100 && count(line) < n; ++i) std::this_thread::sleep_for(100ms);
        return count(line) >= n;
    };
    auto save = [&](size_t n) {
        display.keyDown("Control_L");
        display.key("s");
        display.keyUp("Control_L");
        EXPECT_TRUE(waitForCount("Saving level file to: " + levelFile, n)) << run.log();
        std::this_thread::sleep_for(300ms);
        return readText(run.workFile(levelFile));
    };
    const std::string before = save(1);
    ASSERT_FALSE(before.empty());

    // The player: a 15 x 15 yellow square on the lower edge of the field.
    const uint32_t PLAYER = 0xFFD91A;
    const tSpot start = spotOf(captureWindow(display, window), PLAYER);
    ASSERT_EQ(start.n, 225) << run.log();
    // In edit mode the game stands still: the arrow key moves nothing.
    display.keyDown("Up");
    std::this_thread::sleep_for(400ms);
    display.keyUp("Up");
    EXPECT_NEAR(spotOf(captureWindow(display, window), PLAYER).y, start.y, 0.5) << run.log();

    display.key("F1");
    ASSERT_TRUE(waitForCount("Start", 1)) << run.log();
    display.keyDown("Up");
    tSpot walked = start;
    for (int i = 0; i < 50 && walked.y > start.y - 20.0; ++i) {
        std::this_thread::sleep_for(100ms);
        walked = spotOf(captureWindow(display, window), PLAYER);
    }
    display.keyUp("Up");
    EXPECT_LT(walked.y, start.y - 20.0) << "the player walks up off the edge" << run.log();
    EXPECT_NEAR(walked.x, start.x, 1.0);

    // Back in edit mode the level is started again: the player is where it began.
    display.key("F1");
    ASSERT_TRUE(waitForCount("Stop", 2)) << run.log();
    std::this_thread::sleep_for(500ms);
    const tSpot back = spotOf(captureWindow(display, window), PLAYER);
    EXPECT_EQ(back.n, 225) << run.log();
    EXPECT_NEAR(back.y, start.y, 0.5) << run.log();
    EXPECT_EQ(save(2), before);
    // What the game adds to the level it plays is not written into the file.
    EXPECT_EQ(before.find("magicPowder"), std::string::npos);
    EXPECT_EQ(before.find("player_ring"), std::string::npos);
    EXPECT_NE(instanceOf(before, "level_flag.0"), "");
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
}

// The third castle game's level opens through its game as well: F1 plays it
// (the player walks up from the lower edge with the arrow key), F1 again stops
// and starts the level over, the player back where it began.
TEST(EditorScreens, EditorPlaysATarmol3LevelAndStopPutsThePlayerBack)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initEditor", true);
    run.start(display.environment(), {"-loadLevel", "./levels/tarmol3/level2.klf"});
    ASSERT_TRUE(run.waitForLog("Stop")) << run.log();
    const unsigned long window = display.focusWindowOf(run.pid());
    ASSERT_NE(window, 0u) << run.log();
    auto waitForCount = [&](const std::string& line, size_t n, int tries = 100) {
        for (int i = 0; i < tries; ++i) {
            const std::string log = run.log();
            size_t count = 0;
            for (size_t at = log.find("\n" + line + "\n"); at != std::string::npos; at = log.find("\n" + line + "\n", at + 1))
                ++count;
            if (count >= n) return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    };
    // F1 until the editor answers with the line: a key sent while the window
    // is still settling may be lost.
    auto pressF1Until = [&](const std::string& line, size_t n) {
        for (int i = 0; i < 10; ++i) {
            display.key("F1");
            if (waitForCount(line, n, 20)) return true;
        }
        return false;
    };
    // The player: a yellow sprite with a darker frame on the field's lower edge.
    const uint32_t PLAYER = 0xFADC1E;
    auto player = [&] { return spotOf(captureWindow(display, window), PLAYER); };
    tSpot start;
    for (int i = 0; i < 50 && start.n < 20; ++i) {
        std::this_thread::sleep_for(100ms);
        start = player();
    }
    ASSERT_GE(start.n, 20) << run.log();

    ASSERT_TRUE(pressF1Until("Start", 1)) << run.log();
    display.keyDown("Up");
    tSpot walked = start;
    for (int i = 0; i < 50 && (walked.n < 20 || walked.y >= start.y - 20.0); ++i) {
        std::this_thread::sleep_for(100ms);
        walked = player();
    }
    display.keyUp("Up");
    EXPECT_LT(walked.y, start.y - 20.0) << "the player walks up off the edge" << run.log();
    EXPECT_NEAR(walked.x, start.x, 3.0);

    ASSERT_TRUE(pressF1Until("Stop", 2)) << run.log();
    tSpot back = walked;
    for (int i = 0; i < 50 && (back.n < 20 || std::abs(back.y - start.y) > 1.0); ++i) {
        std::this_thread::sleep_for(100ms);
        back = player();
    }
    EXPECT_NEAR(back.y, start.y, 1.0) << run.log();
    EXPECT_NEAR(back.x, start.x, 1.0);
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
}

// A racing level has no game in the editor: it opens under the editor camera
// and its instances survive a save and a second opening.
TEST(EditorScreens, EditorOpensARacingLevelSavesItAndTheSavedLevelOpensAgain)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initEditor", true);
    const std::string levelFile = "levels/level_01.klf";
    const std::string shipped = readText(run.workFile(levelFile));
    auto instances = [](const std::string& level) {
        size_t n = 0;
        for (size_t at = level.find("<instance "); at != std::string::npos; at = level.find("<instance ", at + 1)) ++n;
        return n;
    };
    ASSERT_GT(instances(shipped), 10u);
    run.start(display.environment(), {"-loadLevel", "./" + levelFile});
    ASSERT_TRUE(run.waitForLog("Stop", 60s)) << run.log();
    ASSERT_NE(display.focusWindowOf(run.pid()), 0u) << run.log();

    // Ctrl+S saves the whole level where it came from.
    const std::string saving = "Saving level file to: " + levelFile;
    ASSERT_TRUE(waitUntil(
        [&] {
            display.keyDown("Control_L");
            display.key("s");
            display.keyUp("Control_L");
            return run.waitForLogCount(saving, 1, 2s);
        },
        20s))
        << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    const std::string saved = readText(run.workFile(levelFile));
    EXPECT_EQ(instances(saved), instances(shipped)) << saved.substr(0, 2000);
    EXPECT_NE(saved.find("name=\"road\""), std::string::npos);

    // The saved level opens again, in a fresh copy of the data.
    cProgramRun again("korvane", "initEditor", true);
    std::ofstream(again.workFile(levelFile), std::ios::trunc) << saved;
    again.start(display.environment(), {"-loadLevel", "./" + levelFile});
    ASSERT_TRUE(again.waitForLog("Stop", 60s)) << again.log();
    ASSERT_NE(display.focusWindowOf(again.pid()), 0u) << again.log();
    EXPECT_EQ(again.log().find("Cannot show the level <./" + levelFile), std::string::npos) << again.log();
    EXPECT_EQ(again.stop(SIGTERM), 0) << again.log();
}
