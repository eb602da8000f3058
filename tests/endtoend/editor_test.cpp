// The level editor as its user sees it: the real program opens a castle level
// of the sample data on a virtual display, an object is dragged with the mouse
// and the level saved; the window and the saved file are checked.

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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
// display puts on the window pixel for pixel: a 12 x 12 square shows 12 x 12
// pixels of its own colour and none blended into the field around it.
constexpr int32_t FLAG_PIXELS = 12 * 12;

// Pixels round a point, within a square of that half size, that are blue
// mixed into the green field (more blue than red and green, but not the flags'
// own blue): a blurred edge of a flag.
int32_t bluishRound(const tPicture& picture, int32_t cx, int32_t cy, uint32_t flag, int32_t half)
{
    int32_t n = 0;
    for (int32_t y = cy - half; y <= cy + half; ++y)
        for (int32_t x = cx - half; x <= cx + half; ++x) {
            const uint32_t c = picture.at(x, y);
            const int32_t r = int32_t(c >> 16) & 255, g = int32_t(c >> 8) & 255, b = int32_t(c) & 255;
            n += colourDistance(c, flag) >= 20 && b > r && b > g;
        }
    return n;
}

// Pixels whose colour is mostly yellow (a line, or one blended into the field),
// counted between two columns. The castle game's frame round the view has a
// gilt line, yellowish too: its 640 x 400 texture is drawn at twice its size,
// so the line shows as two rows of gilt with a quarter of the oak beside it.
constexpr uint32_t CASTLE_FRAME_GILT = 0xd4aa3c, CASTLE_FRAME_GILT_ON_OAK = 0xb28b33;

tSpot yellowishOf(const tPicture& picture, int32_t x0, int32_t x1)
{
    tSpot s;
    for (int32_t y = 0; y < picture.height; ++y)
        for (int32_t x = x0; x < x1 && x < picture.width; ++x) {
            const uint32_t c = picture.at(x, y);
            const int32_t r = int32_t(c >> 16) & 255, g = int32_t(c >> 8) & 255, b = int32_t(c) & 255;
            if (colourDistance(c, CASTLE_FRAME_GILT) <= 24 || colourDistance(c, CASTLE_FRAME_GILT_ON_OAK) <= 24)
                continue;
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

// The names of a level file's instances, in the file's order.
std::vector<std::string> instanceNames(const std::string& level)
{
    std::vector<std::string> names;
    const std::string key = "<instance ";
    for (size_t at = level.find(key); at != std::string::npos; at = level.find(key, at + 1)) {
        const size_t name = level.find("name=\"", at) + 6;
        names.push_back(level.substr(name, level.find('"', name) - name));
    }
    return names;
}

// A left click at a point of the window, pressed as long as a hand presses it.
void click(cVirtualDisplay& display, unsigned long window, int x, int y)
{
    display.mouseMove(window, x, y);
    playFor(200ms);
    display.mouseDown(1);
    playFor(150ms);
    display.mouseUp(1);
}

// Clicks until the window shows what the click makes (a loaded machine may
// miss a short click), three times at most; the picture.
template <class Check>
tPicture clickUntil(cVirtualDisplay& display, unsigned long window, int x, int y, Check&& check)
{
    tPicture picture;
    for (int i = 0; i < 3; ++i) {
        click(display, window, x, y);
        picture = waitForPicture(display, window, check, 5s);
        if (check(picture)) break;
    }
    return picture;
}

// A level file once it is written whole.
std::string savedLevel(const std::string& path)
{
    std::string text;
    waitUntil(
        [&] {
            text = readText(path);
            return text.find("</level>") != std::string::npos;
        },
        10s);
    return text;
}

// Ctrl+S, pressed again until the editor says it saves the level (a loaded
// machine may miss a press), and the file as it is written; empty when the
// editor did not save. The log line comes before the file is written: the
// old file goes first, so that what is read is the new one.
std::string saveByKeys(cVirtualDisplay& display, cProgramRun& run, const std::string& levelFile)
{
    const std::string path = run.workFile(levelFile);
    std::filesystem::remove(path);
    const std::string saving = "Saving level file to: " + levelFile;
    const size_t before = run.logCount(saving);
    const bool saved = waitUntil(
        [&] {
            display.keyDown("Control_L");
            display.key("s");
            display.keyUp("Control_L");
            return run.waitForLogCount(saving, before + 1, 3s);
        },
        20s, 0ms);
    return saved ? savedLevel(path) : std::string();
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

    // The two flags are 12 x 12 blue squares at (718, 454) and (718, 502) of
    // the level, seen with the level's y upwards.
    const uint32_t FLAG = 0x2659FF, SELECTED_FLAG = 0x260000;
    tPicture picture =
        waitForPicture(display, window, [&](const tPicture& p) { return spotOf(p, FLAG).n == 2 * FLAG_PIXELS; });
    const tSpot flags = spotOf(picture, FLAG);
    EXPECT_EQ(flags.n, 2 * FLAG_PIXELS) << run.log();
    EXPECT_NEAR(flags.x, 718.0, 1.0);
    EXPECT_NEAR(flags.y, picture.height - 478.0, 1.0);
    // Each flag's edge is sharp: no pixel of a mixed colour round it.
    for (const int32_t levelY : {454, 502}) {
        EXPECT_EQ(bluishRound(picture, 718, picture.height - levelY, FLAG, 9), 0) << "the flag at level y " << levelY;
    }

    // Quick transform mode: a left drag selects the lower flag and moves it
    // from where the program first saw the drag's pointer move: 90 units to
    // the right when it saw the first step, a step or so less on a loaded
    // machine, which reads the pointer once a frame.
    const int x0 = 718, y0 = picture.height - 454;
    display.mouseMove(window, x0, y0);
    playFor(200ms);
    display.mouseDown(1);
    playFor(200ms);
    for (int step = 1; step <= 10; ++step) {
        display.mouseMove(window, x0 + step * 10, y0);
        playFor(60ms);
    }
    display.mouseUp(1);
    waitForPicture(display, window, [&](const tPicture& p) {
        const tSpot moved = spotOf(p, SELECTED_FLAG);
        return moved.n == FLAG_PIXELS && moved.x > 760.0;
    });
    picture = waitForStillPicture(display, window);
    const tSpot still = spotOf(picture, FLAG), moved = spotOf(picture, SELECTED_FLAG);
    EXPECT_EQ(still.n, FLAG_PIXELS) << run.log();
    EXPECT_NEAR(still.y, picture.height - 502.0, 1.0);
    EXPECT_EQ(moved.n, FLAG_PIXELS) << "the selection is tinted red" << run.log();
    EXPECT_GE(moved.x, 788.0 - 1.0);
    EXPECT_LE(moved.x, 808.0 + 1.0);
    EXPECT_NEAR(moved.y, picture.height - 454.0, 1.0);
    const double movedX = moved.x;
    // The selection's bounding box: yellow lines around the flag (the
    // player's yellow square stands at x 640).
    const tSpot box = yellowishOf(picture, 760, 860);
    EXPECT_GT(box.n, 10) << run.log();
    EXPECT_NEAR(box.x, movedX, 6.0);

    // Ctrl+Z puts the flag back, Ctrl+Y moves it again.
    auto ctrl = [&](const char* key) {
        display.keyDown("Control_L");
        display.key(key);
        display.keyUp("Control_L");
    };
    auto flagAt = [&](double x) {
        return waitForPicture(display, window,
                              [&](const tPicture& p) { return std::abs(spotOf(p, SELECTED_FLAG).x - x) <= 1.0; });
    };
    ctrl("z");
    ASSERT_TRUE(run.waitForLog("Undo", 5s)) << run.log();
    EXPECT_NEAR(spotOf(flagAt(718.0), SELECTED_FLAG).x, 718.0, 1.0) << run.log();
    ctrl("y");
    ASSERT_TRUE(run.waitForLog("Redo", 5s)) << run.log();
    EXPECT_NEAR(spotOf(flagAt(movedX), SELECTED_FLAG).x, movedX, 1.0) << run.log();

    // A Ctrl-drag from empty ground round the other flag adds it to the
    // selection: both are tinted.
    const int rx0 = 690, ry0 = picture.height - 530;
    display.mouseMove(window, rx0, ry0);
    playFor(200ms);
    display.keyDown("Control_L");
    playFor(100ms);
    display.mouseDown(1);
    playFor(200ms);
    for (int step = 1; step <= 6; ++step) {
        display.mouseMove(window, rx0 + step * 10, ry0 + step * 8);
        playFor(60ms);
    }
    display.mouseUp(1);
    display.keyUp("Control_L");
    picture = waitForPicture(display, window,
                             [&](const tPicture& p) { return spotOf(p, SELECTED_FLAG).n == 2 * FLAG_PIXELS; });
    EXPECT_EQ(spotOf(picture, SELECTED_FLAG).n, 2 * FLAG_PIXELS) << run.log();
    EXPECT_EQ(spotOf(picture, FLAG).n, 0) << run.log();

    const std::string saved = saveByKeys(display, run, levelFile);
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();

    ASSERT_FALSE(saved.empty());
    EXPECT_NE(instanceOf(saved, "frame").find("z=\"195\""), std::string::npos) << saved;
    const std::string flag0 = instanceOf(saved, "level_flag.0"), flag1 = instanceOf(saved, "level_flag.1");
    auto savedX = [](const std::string& instance) {
        const size_t at = instance.find(" x=\"");
        return at == std::string::npos ? -1.0 : std::atof(instance.c_str() + at + 4);
    };
    EXPECT_NEAR(savedX(flag0), movedX, 1.0) << saved;
    EXPECT_NEAR(savedX(flag1), 718.0, 0.01) << saved;
    EXPECT_EQ(saved.find("/editor/box"), std::string::npos) << "the node markers are not saved";

    // The saved level opens again with the flag where it was left.
    cProgramRun again("korvane", "initEditor", false);
    again.start(display.environment(), {"-loadLevel", run.folder().file("data") + "/" + levelFile});
    ASSERT_TRUE(again.waitForLog("Stop")) << again.log();
    const unsigned long window2 = display.focusWindowOf(again.pid());
    ASSERT_NE(window2, 0u) << again.log();
    picture = waitForPicture(display, window2, [&](const tPicture& p) { return spotOf(p, FLAG).n == 2 * FLAG_PIXELS; });
    const tSpot reopened = spotOf(picture, FLAG);
    EXPECT_EQ(reopened.n, 2 * FLAG_PIXELS) << again.log();
    EXPECT_NEAR(reopened.x, (718.0 + movedX) / 2.0, 1.0);
    EXPECT_EQ(again.stop(SIGTERM), 0) << again.log();
}

// The selection's edits by key, as the editor's user makes them on a castle
// level: Ctrl+D duplicates the selected flag where the pointer is (the saved
// file holds three flags), F freezes and Shift+F thaws, R and the keypad's /
// reset its rotation, the keypad's * the camera.
TEST(EditorScreens, EditorDuplicatesFreezesTurnsScalesMirrorsAndDeletesTheSelection)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initEditor", true);
    const std::string levelFile = "levels/green/01/green_level_01.klf";
    run.start(display.environment(), {"-loadLevel", "./" + levelFile});
    ASSERT_TRUE(run.waitForLog("Stop")) << run.log();
    const unsigned long window = display.focusWindowOf(run.pid());
    ASSERT_NE(window, 0u) << run.log();
    const uint32_t FLAG = 0x2659FF, SELECTED_FLAG = 0x260000;
    tPicture picture =
        waitForPicture(display, window, [&](const tPicture& p) { return spotOf(p, FLAG).n == 2 * FLAG_PIXELS; });
    ASSERT_EQ(spotOf(picture, FLAG).n, 2 * FLAG_PIXELS) << run.log();

    // A click on the lower flag selects it: tinted red, with its bounding
    // box drawn over its edge.
    picture = clickUntil(display, window, 718, picture.height - 454,
                         [&](const tPicture& p) { return spotOf(p, SELECTED_FLAG).n > FLAG_PIXELS / 2; });
    ASSERT_GT(spotOf(picture, SELECTED_FLAG).n, FLAG_PIXELS / 2) << run.log();
    display.mouseMove(window, 900, picture.height - 300);

    // A key, with its modifier held, pressed again until the editor answers.
    auto keyUntil = [&](const char* modifier, const char* key, const std::string& answer) {
        const size_t before = run.logCount(answer);
        return waitUntil(
            [&] {
                if (modifier) display.keyDown(modifier);
                display.key(key);
                if (modifier) display.keyUp(modifier);
                return run.waitForLogCount(answer, before + 1, 3s);
            },
            20s, 0ms);
    };
    auto flags = [](const std::string& level) {
        size_t n = 0;
        for (size_t at = level.find("name=\"level_flag."); at != std::string::npos;
             at = level.find("name=\"level_flag.", at + 1))
            ++n;
        return n;
    };
    ASSERT_TRUE(keyUntil("Control_L", "d", "Duplicate instances")) << run.log();
    const std::string duplicated = saveByKeys(display, run, levelFile);
    EXPECT_EQ(flags(duplicated), 3u) << duplicated;

    ASSERT_TRUE(keyUntil(nullptr, "f", "Freeze objects")) << run.log();
    ASSERT_TRUE(keyUntil("Shift_L", "f", "Unfreeze all")) << run.log();

    // Rotate mode: a drag round the selected flag, from its right to above
    // it, gives it a quarter turn; the keypad's / puts the rotation back;
    // Escape leaves no edit open; the keypad's * puts the camera back.
    picture = clickUntil(display, window, 718, picture.height - 454,
                         [&](const tPicture& p) { return spotOf(p, SELECTED_FLAG).n > FLAG_PIXELS / 2; });
    ASSERT_GT(spotOf(picture, SELECTED_FLAG).n, FLAG_PIXELS / 2) << run.log();
    ASSERT_TRUE(keyUntil(nullptr, "r", "Rotate mode")) << run.log();
    auto upright = [](const std::string& level) {
        size_t n = 0;
        for (size_t at = level.find("name=\"level_flag."); at != std::string::npos;
             at = level.find("name=\"level_flag.", at + 1)) {
            const std::string instance = level.substr(at, level.find("</instance>", at) - at);
            // Turned back by a computed angle of 0, the matrix is the unit one within a rounding.
            const size_t cosine = instance.find("_11=\"");
            n += cosine != std::string::npos && std::atof(instance.c_str() + cosine + 5) > 0.9999;
        }
        return n;
    };
    EXPECT_EQ(upright(duplicated), 3u) << duplicated;
    const int flagX = 718, flagY = picture.height - 454, reach = 60;
    display.mouseMove(window, flagX + reach, flagY);
    playFor(200ms);
    display.mouseDown(1);
    playFor(200ms);
    for (int step = 1; step <= 9; ++step) {
        const double angle = step * 3.14159265 / 18.0;
        display.mouseMove(window, flagX + int(reach * std::cos(angle)), flagY - int(reach * std::sin(angle)));
        playFor(60ms);
    }
    display.mouseUp(1);
    const std::string turned = saveByKeys(display, run, levelFile);
    EXPECT_EQ(upright(turned), 2u) << turned;
    ASSERT_TRUE(keyUntil(nullptr, "KP_Divide", "Rotation reset.")) << run.log();
    const std::string putBack = saveByKeys(display, run, levelFile);
    EXPECT_EQ(upright(putBack), 3u) << putBack;

    // Scale mode: a drag away from the flag, to twice the distance it began
    // at, doubles it; the keypad's / puts the scale back.
    ASSERT_TRUE(keyUntil(nullptr, "e", "Scale mode")) << run.log();
    auto doubled = [](const std::string& level) {
        size_t n = 0;
        for (size_t at = level.find("name=\"level_flag."); at != std::string::npos;
             at = level.find("name=\"level_flag.", at + 1)) {
            const std::string instance = level.substr(at, level.find("</instance>", at) - at);
            const size_t x = instance.find("_11=\""), y = instance.find("_22=\"");
            n += x != std::string::npos && y != std::string::npos && std::atof(instance.c_str() + x + 5) > 1.5 &&
                 std::atof(instance.c_str() + y + 5) > 1.5;
        }
        return n;
    };
    display.mouseMove(window, flagX + reach / 2, flagY);
    playFor(200ms);
    display.mouseDown(1);
    playFor(200ms);
    for (int step = 1; step <= 6; ++step) {
        display.mouseMove(window, flagX + reach / 2 + step * reach / 12, flagY);
        playFor(60ms);
    }
    display.mouseUp(1);
    const std::string grown = saveByKeys(display, run, levelFile);
    EXPECT_EQ(doubled(grown), 1u) << grown;
    ASSERT_TRUE(keyUntil(nullptr, "KP_Divide", "Scale reset.")) << run.log();
    const std::string sized = saveByKeys(display, run, levelFile);
    EXPECT_EQ(doubled(sized), 0u) << sized;
    EXPECT_EQ(upright(sized), 3u) << sized;

    // X mirrors the selected flag (its x axis reversed), Delete removes it,
    // and Ctrl+Z brings it back. X and undo say nothing: the saved file shows them.
    std::string mirrored;
    EXPECT_TRUE(waitUntil(
        [&] {
            display.key("x");
            mirrored = saveByKeys(display, run, levelFile);
            return upright(mirrored) == 2;
        },
        programDeadline(30s), 0ms))
        << mirrored;
    EXPECT_NE(mirrored.find("_11=\"-"), std::string::npos) << mirrored;
    ASSERT_TRUE(keyUntil(nullptr, "Delete", "Delete object")) << run.log();
    const std::string deleted = saveByKeys(display, run, levelFile);
    EXPECT_EQ(flags(deleted), 2u) << deleted;
    EXPECT_EQ(upright(deleted), 2u) << deleted;
    std::string undone;
    EXPECT_TRUE(waitUntil(
        [&] {
            display.keyDown("Control_L");
            display.key("z");
            display.keyUp("Control_L");
            undone = saveByKeys(display, run, levelFile);
            return flags(undone) == 3;
        },
        programDeadline(30s), 0ms))
        << undone;
    EXPECT_EQ(upright(undone), 2u) << "the flag comes back mirrored" << undone;
    display.key("Escape");
    ASSERT_TRUE(keyUntil(nullptr, "KP_Multiply", "Camera transform is reset.")) << run.log();
    // H lists the keys; P turns each selected object round its own centre, and
    // again round the selection's.
    EXPECT_TRUE(keyUntil(nullptr, "h", "X \t\t - Flip selected object(s)")) << run.log();
    EXPECT_TRUE(keyUntil(nullptr, "p", "Collective pivot is disabled.")) << run.log();
    EXPECT_TRUE(keyUntil(nullptr, "p", "Collective pivot is enabled.")) << run.log();

    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
}

// A castle level's key opens the gate whose number its name carries: a gate
// duplicated and then selected with the key, L gives the key the new gate's
// number, and the saved level says so.
TEST(EditorScreens, EditorLinksAKeyToADuplicatedGate)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initEditor", true);
    const std::string levelFile = "levels/green/14/green_level_14.klf";
    run.start(display.environment(), {"-loadLevel", "./" + levelFile});
    ASSERT_TRUE(run.waitForLog("Stop")) << run.log();
    const unsigned long window = display.focusWindowOf(run.pid());
    ASSERT_NE(window, 0u) << run.log();
    const int height = captureWindow(display, window).height;
    ASSERT_GT(height, 0) << run.log();

    // The gate selected by a click, then copied where the mouse rests.
    const bool duplicated = waitUntil(
        [&] {
            click(display, window, 1080, height - 320);
            display.mouseMove(window, 600, height - 600);
            playFor(200ms);
            display.keyDown("Control_L");
            display.key("d");
            display.keyUp("Control_L");
            return run.waitForLog("Duplicate instances", 3s);
        },
        programDeadline(30s), 0ms);
    ASSERT_TRUE(duplicated) << run.log();
    // The copy is the selection; a Ctrl-click adds the key to it.
    const bool linked = waitUntil(
        [&] {
            display.mouseMove(window, 920, height - 200);
            playFor(200ms);
            display.keyDown("Control_L");
            playFor(100ms);
            display.mouseDown(1);
            playFor(150ms);
            display.mouseUp(1);
            display.keyUp("Control_L");
            playFor(200ms);
            display.key("l");
            return run.waitForLog("Linking key to gate.", 3s);
        },
        programDeadline(30s), 0ms);
    ASSERT_TRUE(linked) << run.log();

    const std::string saved = saveByKeys(display, run, levelFile);
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_FALSE(instanceOf(saved, "gate_horizontal.000").empty()) << saved;
    EXPECT_FALSE(instanceOf(saved, "gate_horizontal.001").empty()) << saved;
    EXPECT_FALSE(instanceOf(saved, "key.001").empty()) << saved;
    EXPECT_TRUE(instanceOf(saved, "key.000").empty()) << saved;
    EXPECT_EQ(run.log().find("ASSERT"), std::string::npos) << run.log();
}

// The editor's file dialogs, answered ahead as a person would choose: I
// inserts the flag model where the mouse rests, Ctrl+Shift+S saves the level
// under a new name (the shipped file stays as it was), and Ctrl+O opens the
// copy again with the inserted flag.
TEST(EditorScreens, EditorInsertsAModelAndSavesTheLevelUnderANewName)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initEditor", true);
    const std::string levelFile = "levels/green/01/green_level_01.klf";
    const std::string copyFile = "levels/green/01/green_level_01_copy.klf";
    const std::string shipped = readText(run.workFile(levelFile));
    const std::string model = run.workFile("objects/Common/level_flag/level_flag.kmf");
    ASSERT_TRUE(std::filesystem::exists(model));
    run.start(display.environment(),
              {"-loadLevel", "./" + levelFile, "-fileDialogAnswer", run.workFile(copyFile) + "|" + model});
    ASSERT_TRUE(run.waitForLog("Stop")) << run.log();
    const unsigned long window = display.focusWindowOf(run.pid());
    ASSERT_NE(window, 0u) << run.log();
    const int height = captureWindow(display, window).height;
    ASSERT_GT(height, 0) << run.log();
    auto flags = [](const std::string& level) {
        size_t n = 0;
        for (size_t at = level.find("filename=\"level_flag"); at != std::string::npos;
             at = level.find("filename=\"level_flag", at + 1))
            ++n;
        return n;
    };
    ASSERT_EQ(flags(shipped), 2u);

    display.mouseMove(window, 300, height - 300);
    playFor(200ms);
    const std::string chosen = "File to open: " + model;
    ASSERT_TRUE(waitUntil(
        [&] {
            display.key("i");
            return run.waitForLog(chosen, 3s);
        },
        programDeadline(20s), 0ms))
        << run.log();
    const std::string saving = "Saving level file to: " + run.workFile(copyFile);
    ASSERT_TRUE(waitUntil(
        [&] {
            display.keyDown("Control_L");
            display.keyDown("Shift_L");
            display.key("s");
            display.keyUp("Shift_L");
            display.keyUp("Control_L");
            return run.waitForLog(saving, 3s);
        },
        programDeadline(20s), 0ms))
        << run.log();
    const std::string copy = savedLevel(run.workFile(copyFile));
    EXPECT_EQ(flags(copy), 3u) << copy;
    EXPECT_NE(copy.find("x=\"300\" y=\"300\""), std::string::npos) << "the new flag stands under the mouse" << copy;
    EXPECT_EQ(readText(run.workFile(levelFile)), shipped) << "the shipped level is left as it was";

    // Ctrl+O opens the copy from its file, in place of the level in the
    // editor, and Ctrl+S saves it where it came from.
    const size_t stops = run.logCount("Stop");
    ASSERT_TRUE(waitUntil(
        [&] {
            display.keyDown("Control_L");
            display.key("o");
            display.keyUp("Control_L");
            return run.waitForLogCount("Stop", stops + 1, 5s);
        },
        programDeadline(30s), 0ms))
        << run.log();
    EXPECT_EQ(run.log().find("Cannot show the level"), std::string::npos) << run.log();
    const std::string resaved = saveByKeys(display, run, copyFile);
    EXPECT_EQ(flags(resaved), 3u) << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
}

// Ctrl+E writes the level's picture to the TGA file the dialog names: a
// truecolour image of the castle game's 1280 x 800 target.
TEST(EditorScreens, EditorExportsTheLevelsPictureToATgaFile)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initEditor", true);
    const std::string tga = run.workFile("green_level_01.tga");
    run.start(display.environment(), {"-loadLevel", "./levels/green/01/green_level_01.klf", "-fileDialogAnswer", tga});
    ASSERT_TRUE(run.waitForLog("Stop")) << run.log();
    const unsigned long window = display.focusWindowOf(run.pid());
    ASSERT_NE(window, 0u) << run.log();
    const tPicture shown =
        waitForPicture(display, window, [&](const tPicture& p) { return spotOf(p, 0x2659FF).n == 2 * FLAG_PIXELS; });
    ASSERT_EQ(spotOf(shown, 0x2659FF).n, 2 * FLAG_PIXELS) << run.log();
    std::string image;
    EXPECT_TRUE(waitUntil(
        [&] {
            display.keyDown("Control_L");
            display.key("e");
            display.keyUp("Control_L");
            return waitForFile(tga, 3s) && waitUntil([&] { return (image = readWholeFile(tga)).size() > 18; }, 2s);
        },
        programDeadline(20s), 0ms))
        << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    ASSERT_GT(image.size(), 18u) << run.log();
    auto word = [&](size_t at) { return int(uint8_t(image[at])) | int(uint8_t(image[at + 1])) << 8; };
    EXPECT_EQ(int(image[2]), 2) << "uncompressed truecolour";
    EXPECT_EQ(word(12), 1280);
    EXPECT_EQ(word(14), 800);
    const size_t bytes = size_t(uint8_t(image[16])) / 8;
    ASSERT_GE(bytes, 3u);
    ASSERT_GE(image.size(), 18u + size_t(uint8_t(image[0])) + 1280u * 800u * bytes);
    // The level as drawn: its field of many colours and its two blue flags.
    std::set<uint32_t> colours;
    int32_t flagPixels = 0;
    const char* pixels = image.data() + 18 + uint8_t(image[0]);
    for (size_t i = 0; i < 1280u * 800u; ++i) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(pixels + i * bytes);
        const uint32_t rgb = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        colours.insert(rgb);
        flagPixels += colourDistance(rgb, 0x2659FF) < 20;
    }
    EXPECT_GT(colours.size(), 20u);
    EXPECT_GE(flagPixels, 2 * FLAG_PIXELS);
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
    ASSERT_TRUE(pressUntil(display, run, "g", "Graph mode (Graph type: default)")) << run.log();

    // Two clicks on the free field: a new graph, then a node linked from the first.
    tPicture picture = captureWindow(display, window);
    const int y = picture.height - 300;
    const uint32_t BOX = 0xFFE64C, SELECTED_BOX = 0xFF0000;
    clickUntil(display, window, 300, y, [&](const tPicture& p) { return spotOf(p, SELECTED_BOX).n > 20; });
    picture = clickUntil(display, window, 500, y, [&](const tPicture& p) {
        return spotOf(p, BOX).n > 20 && std::abs(spotOf(p, SELECTED_BOX).x - 500.0) <= 2.0;
    });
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
    picture = waitForPicture(display, window, [&](const tPicture& p) { return yellowishOf(p, 320, 480).n < 20; });
    EXPECT_LT(yellowishOf(picture, 320, 480).n, 20) << run.log();

    // Two nodes more, the second above the first, and a right click on the
    // graph's first node links the selected last one to it: a slanting link
    // across the space the others leave empty.
    picture = clickUntil(display, window, 500, y, [&](const tPicture& p) { return yellowishOf(p, 320, 480).n > 150; });
    EXPECT_GT(yellowishOf(picture, 320, 480).n, 150) << "linked from the first node again" << run.log();
    auto slant = [&](const tPicture& p) {
        size_t n = 0;
        for (int32_t py = y - 95; py < y - 55; ++py)
            for (int32_t px = 380; px < 420; ++px) {
                const uint32_t c = p.at(px, py);
                n += (c >> 16 & 255) > 150 && (c >> 8 & 255) > 120 && (c & 255) < 90;
            }
        return n;
    };
    picture = clickUntil(display, window, 500, y - 150,
                         [&](const tPicture& p) { return std::abs(spotOf(p, SELECTED_BOX).y - (y - 150)) <= 2.0; });
    ASSERT_NEAR(spotOf(picture, SELECTED_BOX).y, y - 150, 2.0) << run.log();
    EXPECT_EQ(slant(picture), 0u);
    display.mouseMove(window, 300, y);
    playFor(200ms);
    picture = captureWindow(display, window);
    for (int i = 0; i < 3 && slant(picture) < 15; ++i) {
        display.mouseDown(3);
        playFor(150ms);
        display.mouseUp(3);
        picture = waitForPicture(
            display, window, [&](const tPicture& p) { return slant(p) >= 15; }, 5s);
    }
    EXPECT_GE(slant(picture), 15u) << run.log();

    // A Ctrl-click adds the first node to the selection, and U takes the
    // link between the two selected nodes away again.
    for (int i = 0; i < 3 && slant(picture) >= 15; ++i) {
        display.mouseMove(window, 300, y);
        playFor(200ms);
        display.keyDown("Control_L");
        playFor(100ms);
        display.mouseDown(1);
        playFor(150ms);
        display.mouseUp(1);
        display.keyUp("Control_L");
        playFor(200ms);
        display.key("u");
        picture = waitForPicture(
            display, window, [&](const tPicture& p) { return slant(p) == 0; }, 5s);
    }
    EXPECT_EQ(slant(picture), 0u) << run.log();
    EXPECT_GT(yellowishOf(picture, 320, 480).n, 150) << "the first link stays" << run.log();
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

    // Toolbar buttons: 27 slate-blue squares of 32 pixels in the top 40 rows;
    // input fields: 13 grey 130 x 18 frames right of the level.
    const uint32_t BUTTON = 0x5973A6, FIELD = 0x808080;
    tPicture picture = waitForPicture(display, window, [&](const tPicture& p) {
        return spotOf(p, BUTTON).n > 25 * 32 * 32 && spotOf(p, FIELD).n > 13 * 2 * 2 * 130;
    });
    const tSpot buttons = spotOf(picture, BUTTON);
    EXPECT_GT(buttons.n, 25 * 32 * 32) << run.log();
    EXPECT_LT(buttons.y, 40.0);
    const tSpot fields = spotOf(picture, FIELD);
    EXPECT_GT(fields.n, 13 * 2 * 2 * 130) << run.log();
    EXPECT_NEAR(fields.x, 1350.0, 3.0);

    // Click the lower flag, then type 800 into the position field x.
    const int fx = 718, fy = picture.height - 454;
    // The panel shows the selected flag's place: white text in the x field.
    const int panelRowX = picture.height - (800 - 20 - 2 * 28);
    auto fieldText = [&](const tPicture& p) {
        int32_t text = 0;
        for (int32_t y = panelRowX - 9; y < panelRowX + 9; ++y)
            for (int32_t x = 1290; x < 1410; ++x) text += colourDistance(p.at(x, y), 0xFFFFFF) < 120 ? 1 : 0;
        return text;
    };
    picture = clickUntil(display, window, fx, fy, [&](const tPicture& p) { return fieldText(p) > 20; });
    EXPECT_GT(fieldText(picture), 20) << "the position field shows a number" << run.log();
    // The selected flag, tinted red, where the field put it.
    auto selectedX = [](const tPicture& p, int32_t& n) {
        double sumX = 0.0;
        n = 0;
        for (int32_t y = 40; y < p.height; ++y)
            for (int32_t x = 0; x < 1280; ++x)
                if (colourDistance(p.at(x, y), 0x260000) < 20) sumX += x, ++n;
        return n ? sumX / n : 0.0;
    };
    auto at800 = [&](const tPicture& p) {
        int32_t k = 0;
        return std::abs(selectedX(p, k) - 800.0) <= 1.0;
    };
    // Typed at a person's pace: the field logs nothing to wait for. Keys
    // typed into the field are the field's: G (graph mode) and Backspace
    // (cancel) do not reach the editor. A loaded machine may miss a key: the
    // field is typed again until the flag stands where it says.
    auto type = [&](const char* key, std::chrono::milliseconds pause) {
        display.key(key);
        playFor(pause);
    };
    for (int attempt = 0; attempt < 3 && !at800(picture); ++attempt) {
        click(display, window, 1350, panelRowX);
        // The field takes the keys from a frame after the click, and neither
        // the picture nor the log shows which: a hand's pause before typing.
        playFor(300ms);
        type("g", 150ms);
        for (int i = 0; i < 10; ++i) type("BackSpace", 60ms);
        for (const char* digit : {"8", "0", "0"}) type(digit, 150ms);
        display.key("Return");
        picture = waitForPicture(display, window, at800, 5s);
    }
    int32_t n = 0;
    const double atX = selectedX(picture, n);
    ASSERT_GT(n, 0) << run.log();
    EXPECT_NEAR(atX, 800.0, 1.0) << "the selected flag moved" << run.log();
    EXPECT_EQ(run.log().find("Graph mode"), std::string::npos) << run.log();

    const std::string saved = saveByKeys(display, run, levelFile);
    EXPECT_NE(instanceOf(saved, "level_flag.0").find("x=\"800\""), std::string::npos) << saved;

    // The scale field x doubles the flag's width, then the rotation field z
    // turns it a quarter: the saved rotation rows say both.
    auto entry = [](const std::string& instance, const char* name) {
        const size_t at = instance.find(std::string(name) + "=\"");
        return at == std::string::npos ? 1e9 : std::atof(instance.c_str() + at + std::strlen(name) + 2);
    };
    auto typeUntilSaved = [&](int row, std::initializer_list<const char*> digits, auto&& done) {
        std::string level;
        for (int attempt = 0; attempt < 3; ++attempt) {
            click(display, window, 1350, picture.height - row);
            playFor(300ms);
            for (int i = 0; i < 10; ++i) type("BackSpace", 60ms);
            for (const char* digit : digits) type(digit, 150ms);
            display.key("Return");
            playFor(300ms);
            level = saveByKeys(display, run, levelFile);
            if (done(instanceOf(level, "level_flag.0"))) break;
        }
        return instanceOf(level, "level_flag.0");
    };
    const int SCALE_X_ROW = 556, ROTATION_Z_ROW = 584;
    std::string flag = typeUntilSaved(SCALE_X_ROW, {"2"}, [&](const std::string& f) { return entry(f, "_11") > 1.9; });
    EXPECT_NEAR(entry(flag, "_11"), 2.0, 0.01) << flag;
    EXPECT_NEAR(entry(flag, "_22"), 1.0, 0.01) << flag;
    flag = typeUntilSaved(ROTATION_Z_ROW, {"9", "0"},
                          [&](const std::string& f) { return std::abs(entry(f, "_11")) < 0.01; });
    EXPECT_NEAR(entry(flag, "_11"), 0.0, 0.01) << flag;
    EXPECT_GT(std::abs(entry(flag, "_12")), 0.9) << flag;
    EXPECT_NE(flag.find("x=\"800\""), std::string::npos) << "it turns where it stands" << flag;
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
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

// A castle's background goes into a TGA picture of the game's whole target:
// the land not captured yet everywhere, the defenders (its tower and dragon)
// left out.
TEST(EditorScreens, ExportingACastlesBackgroundWritesItsLandWithoutItsDefenders)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initEditor", true);
    run.start(display.environment(),
              {"-loadLevel", "./levels/green/13/green_level_13.klf", "-exportBackground", "background.tga", "1.0"});
    ASSERT_EQ(run.wait(), 0) << run.log();
    EXPECT_NE(run.log().find("Background exported to <background.tga>"), std::string::npos) << run.log();
    const tPicture picture = readBmp(run.workFile("background.tga"));
    ASSERT_GE(picture.width, 1280) << run.log();
    ASSERT_GE(picture.height, 800);
    // The green land's meadow is many greens; the tower's roof flat blue slate,
    // the dragon bright green at the middle of its body.
    const uint32_t TOWER = 0x5a6996, DRAGON = 0x36d248;
    int64_t land = 0, tower = 0, dragon = 0;
    for (uint32_t c : picture.pixels) {
        const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        land += g > r + 15 && g > b + 15 && g < 200;
        tower += colourDistance(c, TOWER) <= 12;
        dragon += colourDistance(c, DRAGON) <= 12;
    }
    EXPECT_GT(land, 1280 * 800 * 95 / 100) << "the land over the whole target";
    EXPECT_EQ(tower, 0) << "the tower is left out";
    EXPECT_EQ(dragon, 0) << "the dragon is left out";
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
    // F1 until the editor answers with the line (whole lines: "Start" and
    // "Stop" are short).
    auto pressF1Until = [&](const std::string& line) { return pressUntil(display, run, "F1", "\n" + line + "\n"); };
    auto save = [&] { return saveByKeys(display, run, levelFile); };

    // The player: a 16 x 16 yellow square on the lower edge of the field,
    // its standing frame's 5 x 5 dark mark in the middle.
    const uint32_t PLAYER = 0xFFD91A;
    auto standing = [](const tSpot& s) { return s.n >= 200 && s.n < 256; };
    const tSpot start =
        spotOf(waitForPicture(display, window, [&](const tPicture& p) { return standing(spotOf(p, PLAYER)); }), PLAYER);
    ASSERT_TRUE(standing(start)) << start.n << run.log();
    const std::string before = save();
    ASSERT_FALSE(before.empty());
    // In edit mode the game stands still: the arrow key, held as long as it
    // takes to walk in play, moves nothing.
    display.keyDown("Up");
    playFor(400ms);
    display.keyUp("Up");
    EXPECT_NEAR(spotOf(captureWindow(display, window), PLAYER).y, start.y, 0.5) << run.log();

    ASSERT_TRUE(pressF1Until("Start")) << run.log();
    display.keyDown("Up");
    const tSpot walked = spotOf(
        waitForPicture(display, window, [&](const tPicture& p) { return spotOf(p, PLAYER).y <= start.y - 20.0; }),
        PLAYER);
    display.keyUp("Up");
    EXPECT_LT(walked.y, start.y - 20.0) << "the player walks up off the edge" << run.log();
    // The walking frames' mark moves about in the square.
    EXPECT_NEAR(walked.x, start.x, 2.0);

    // Back in edit mode the level is started again: the player is where it began.
    ASSERT_TRUE(pressF1Until("Stop")) << run.log();
    const tSpot back = spotOf(waitForPicture(display, window,
                                             [&](const tPicture& p) {
                                                 const tSpot s = spotOf(p, PLAYER);
                                                 return s.n == start.n && std::abs(s.y - start.y) <= 0.5;
                                             }),
                              PLAYER);
    EXPECT_EQ(back.n, start.n) << run.log();
    EXPECT_NEAR(back.y, start.y, 0.5) << run.log();
    EXPECT_EQ(save(), before);
    // What the game adds to the level it plays is not written into the file.
    EXPECT_EQ(before.find("magicPowder"), std::string::npos);
    EXPECT_EQ(before.find("player_ring"), std::string::npos);
    EXPECT_NE(instanceOf(before, "level_flag.0"), "");
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
}

// Play moves a castle level about (its dragons turn and fly, its objects
// make stones, arrows, flashes and replicas); Stop puts every instance back
// where and how it stood, so a save after play writes the level as the save
// before it did: its own instances and nothing the game made while it ran.
TEST(EditorScreens, EditorSavesACastleLevelAfterPlayAsItWasBefore)
{
    struct tCase {
        const char* levelFile;
        std::vector<std::string> held; // instances the save must keep
        bool flies;                    // play changes the picture at once
        bool capture = false;          // a short line off the start's edge takes a bat cave
    };
    const tCase cases[] = {
        {"levels/orc/02/orc_level_02.klf", {"dragon_black.0", "dragon_bone.0"}, true},
        // Every kind of level object in one level.
        {"levels/sample/castle_objects.klf", {}, false},
        // The captured cave lets its bats out into the level while it plays.
        {"levels/sample/castle_captures.klf", {}, false, true},
    };
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.levelFile);
        cProgramRun run("korvane", "initEditor", true);
        const std::string shipped = readText(run.workFile(c.levelFile));
        run.start(display.environment(), {"-loadLevel", std::string("./") + c.levelFile});
        ASSERT_TRUE(run.waitForLog("Stop", 60s)) << run.log();
        const unsigned long window = display.focusWindowOf(run.pid());
        ASSERT_NE(window, 0u) << run.log();
        auto sortedNames = [](const std::string& level) {
            std::vector<std::string> names = instanceNames(level);
            std::sort(names.begin(), names.end());
            return names;
        };

        const std::string before = saveByKeys(display, run, c.levelFile);
        ASSERT_FALSE(before.empty()) << run.log();
        for (const std::string& name : c.held) ASSERT_NE(instanceOf(before, name), "") << before;
        // A save writes the graphs first: the names are compared as sets.
        EXPECT_EQ(sortedNames(before), sortedNames(shipped)) << before;
        const tPicture edited = waitForStillPicture(display, window);

        ASSERT_TRUE(pressUntil(display, run, "F1", "\nStart\n")) << run.log();
        if (c.flies) {
            auto changed = [&](const tPicture& p) {
                int32_t n = 0;
                for (size_t i = 0; i < p.pixels.size() && i < edited.pixels.size(); ++i)
                    n += colourDistance(p.pixels[i], edited.pixels[i]) > 40;
                return n;
            };
            EXPECT_GT(changed(waitForPicture(display, window, [&](const tPicture& p) { return changed(p) > 200; })),
                      200)
                << "the dragons fly in play" << run.log();
        } else {
            playFor(1s);
        }
        if (c.capture) {
            const std::pair<const char*, std::chrono::milliseconds> LEGS[] = {
                {"Up", 500ms}, {"Left", 800ms}, {"Down", 1500ms}};
            for (const auto& [key, time] : LEGS) {
                display.keyDown(key);
                playFor(time);
                display.keyUp(key);
            }
            ASSERT_TRUE(run.waitForLog("A bat leaves the cave at")) << run.log();
        }
        ASSERT_TRUE(pressUntil(display, run, "F1", "\nStop\n")) << run.log();
        const std::string after = saveByKeys(display, run, c.levelFile);
        ASSERT_FALSE(after.empty()) << run.log();
        EXPECT_EQ(after, before);
        EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    }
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
    // F1 until the editor answers with the line (whole lines: "Start" and
    // "Stop" are short): a key sent while the window is still settling may be lost.
    auto pressF1Until = [&](const std::string& line) { return pressUntil(display, run, "F1", "\n" + line + "\n"); };
    // The player: a yellow sprite with a darker frame on the field's lower edge.
    const uint32_t PLAYER = 0xFADC1E;
    auto playerWhen = [&](auto&& where) {
        return spotOf(waitForPicture(display, window,
                                     [&](const tPicture& p) {
                                         const tSpot s = spotOf(p, PLAYER);
                                         return s.n >= 20 && where(s);
                                     }),
                      PLAYER);
    };
    // Where the player starts, once the level stands still: a loaded machine
    // may show a frame of it before the game has placed everything.
    playerWhen([](const tSpot&) { return true; });
    const tSpot start = spotOf(waitForStillPicture(display, window), PLAYER);
    ASSERT_GE(start.n, 20) << run.log();

    ASSERT_TRUE(pressF1Until("Start")) << run.log();
    // Up is held again when the player has not walked: the game may still be
    // starting when the first press comes.
    auto walkedUp = [&](const tSpot& s) { return s.n >= 20 && s.y < start.y - 20.0; };
    tSpot walked;
    const auto walkEnd = std::chrono::steady_clock::now() + programDeadline(std::chrono::seconds(20));
    do {
        display.keyDown("Up");
        walked = spotOf(waitForPicture(
                            display, window, [&](const tPicture& p) { return walkedUp(spotOf(p, PLAYER)); },
                            std::chrono::seconds(4)),
                        PLAYER);
        display.keyUp("Up");
    } while (!walkedUp(walked) && std::chrono::steady_clock::now() < walkEnd);
    EXPECT_LT(walked.y, start.y - 20.0) << "the player walks up off the edge" << run.log();
    EXPECT_NEAR(walked.x, start.x, 3.0);

    ASSERT_TRUE(pressF1Until("Stop")) << run.log();
    const tSpot back = playerWhen([&](const tSpot& s) { return std::abs(s.y - start.y) <= 1.0; });
    EXPECT_NEAR(back.y, start.y, 1.0) << run.log();
    EXPECT_NEAR(back.x, start.x, 1.0);
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
}

// A level without a game opens under the editor camera; its instances, its
// lights (the racing level's sun) and its cameras (the menu scene's, one a
// page) survive a save, a second opening and a save from there.
TEST(EditorScreens, EditorSavesALevelWithItsLightsAndCamerasAndItOpensAgain)
{
    struct tCase {
        const char* levelFile;
        const char* section;  // the section that must come back whole, if any
        const char* instance; // an instance the file must keep
        bool castle;          // opened through its game, which adds and leaves out instances
    };
    const tCase cases[] = {
        {"levels/level_01.klf", "lights", "road", false},
        {"levels/menu/menu.klf", "cameras", "chat_0", false},
        // A castle level's graphs (its water and walls) go to a folder of
        // their own beside the models.
        {"levels/orc/01/orc_level_01.klf", nullptr, "tower_orc.0", true},
    };
    auto count = [](const std::string& level, const std::string& what) {
        size_t n = 0;
        for (size_t at = level.find(what); at != std::string::npos; at = level.find(what, at + 1)) ++n;
        return n;
    };
    auto instances = [](const std::string& level) {
        size_t n = 0;
        for (size_t at = level.find("<instance "); at != std::string::npos; at = level.find("<instance ", at + 1)) ++n;
        return n;
    };
    auto sectionOf = [](const std::string& level, const std::string& name) {
        const size_t at = level.find("<" + name + ">");
        const size_t end = level.find("</" + name + ">");
        return at == std::string::npos || end == std::string::npos ? std::string() : level.substr(at, end - at);
    };
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.levelFile);
        const std::string levelFile = c.levelFile;
        cProgramRun run("korvane", "initEditor", true);
        const std::string shipped = readText(run.workFile(levelFile));
        const std::string section = c.section ? sectionOf(shipped, c.section) : std::string();
        ASSERT_GT(instances(shipped), 10u);
        if (c.section) {
            ASSERT_NE(section.find("<frame"), std::string::npos) << "the shipped level has " << c.section;
        }
        run.start(display.environment(), {"-loadLevel", "./" + levelFile});
        ASSERT_TRUE(run.waitForLog("Stop", 60s)) << run.log();
        ASSERT_NE(display.focusWindowOf(run.pid()), 0u) << run.log();

        // Ctrl+S saves the whole level where it came from.
        const std::string saved = saveByKeys(display, run, levelFile);
        ASSERT_FALSE(saved.empty()) << run.log();
        EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
        if (!c.castle) {
            EXPECT_EQ(instances(saved), instances(shipped)) << saved.substr(0, 2000);
        }
        EXPECT_NE(saved.find(std::string("name=\"") + c.instance + "\""), std::string::npos);
        if (c.section) {
            EXPECT_EQ(sectionOf(saved, c.section), section) << saved.substr(0, 2000);
        }
        EXPECT_EQ(count(saved, "<graphref "), count(shipped, "<graphref "));
        EXPECT_EQ(run.log().find("not saved"), std::string::npos) << run.log();

        // The saved level opens again, in a fresh copy of the data, and saves
        // the same level once more.
        cProgramRun again("korvane", "initEditor", true);
        std::ofstream(again.workFile(levelFile), std::ios::trunc) << saved;
        // A graph goes with the level: the save wrote it beside its models.
        for (size_t at = saved.find("<graphref set=\""); at != std::string::npos;
             at = saved.find("<graphref set=\"", at + 1)) {
            const size_t set = at + 15, setEnd = saved.find('"', set);
            const size_t name = saved.find("filename=\"", setEnd) + 10, nameEnd = saved.find('"', name);
            const std::string graph =
                "objects" + saved.substr(set, setEnd - set) + "/" + saved.substr(name, nameEnd - name) + ".kgf";
            ASSERT_TRUE(std::filesystem::exists(run.workFile(graph))) << graph;
            std::filesystem::create_directories(std::filesystem::path(again.workFile(graph)).parent_path());
            std::filesystem::copy_file(run.workFile(graph), again.workFile(graph),
                                       std::filesystem::copy_options::overwrite_existing);
        }
        again.start(display.environment(), {"-loadLevel", "./" + levelFile});
        ASSERT_TRUE(again.waitForLog("Stop", 60s)) << again.log();
        ASSERT_NE(display.focusWindowOf(again.pid()), 0u) << again.log();
        EXPECT_EQ(again.log().find("Cannot show the level <./" + levelFile), std::string::npos) << again.log();
        const std::string resaved = saveByKeys(display, again, levelFile);
        EXPECT_EQ(count(resaved, "<graphref "), count(shipped, "<graphref ")) << again.log();
        // A castle game makes objects of its own on the level it opens, which
        // the save does not tell from the level's.
        if (!c.castle) {
            EXPECT_EQ(resaved, saved) << again.log();
        }
        EXPECT_EQ(again.stop(SIGTERM), 0) << again.log();
    }
}

// A racing level lies in the ground plane, y up: the editor looks down on it
// and frames it, so the viewport shows the grey road in its middle and the
// green fields around it, not the clear colour of a level seen edge-on.
TEST(EditorScreens, EditorShowsARacingLevelFromAbove)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initEditor", true);
    run.start(display.environment(), {"-loadLevel", "./levels/level_01.klf"});
    ASSERT_TRUE(run.waitForLog("Stop", 60s)) << run.log();
    const unsigned long window = display.focusWindowOf(run.pid());
    ASSERT_NE(window, 0u) << run.log();

    // Shares of the viewport (below the toolbar) that are road and field.
    struct tShares {
        double road = 0.0, field = 0.0;
    };
    auto sharesOf = [](const tPicture& p) {
        tShares s;
        int32_t n = 0;
        for (int32_t y = 60; y < p.height; ++y)
            for (int32_t x = 0; x < p.width; ++x, ++n) {
                const uint32_t c = p.at(x, y);
                const int32_t r = int32_t(c >> 16) & 255, g = int32_t(c >> 8) & 255, b = int32_t(c) & 255;
                if (colourDistance(c, 0x99999E) < 20) s.road += 1.0;
                if (g > r + 20 && g > b + 20) s.field += 1.0;
            }
        if (n) s.road /= n, s.field /= n;
        return s;
    };
    const tPicture picture = waitForPicture(
        display, window,
        [&](const tPicture& p) {
            const tShares s = sharesOf(p);
            return s.road > 0.3 && s.field > 0.05;
        },
        20s);
    ASSERT_GT(picture.width, 0) << run.log();
    const tShares shares = sharesOf(picture);
    EXPECT_GT(shares.road, 0.3) << "the road fills the middle of the view" << run.log();
    EXPECT_GT(shares.field, 0.05) << "the fields show around the road";
    EXPECT_LT(shares.field, 0.5) << "the level is framed, not seen from afar";
    EXPECT_EQ(colourDistance(picture.at(picture.width / 2, picture.height / 3), 0x99999E) < 20, true)
        << "the road lies under the middle of the view";
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
}
