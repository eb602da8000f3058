// The games as a player sees them: the real program runs on the sample data,
// draws on a virtual display, takes keys from it and is judged by its picture.

#include <signal.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "game/tarmol2/profile/tarmol2profile.h"
#include "implementation/kernel/kernelcontext.h"
#include "support/castlemenurun.h"
#include "support/programrun.h"
#include "support/castleprofile.h"
#include "support/userfolder.h"

namespace {

using namespace std::chrono_literals;

constexpr int32_t WIDTH = 1024, HEIGHT = 768;

// Lines of the log that say a load of the normal flow failed.
std::vector<std::string> errorLines(const std::string& log)
{
    std::vector<std::string> errors;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        std::string line = log.substr(start, end - start);
        if (line.rfind("ERR", 0) == 0 || line.find("Failed to open") != std::string::npos) errors.push_back(line);
        start = end + 1;
    }
    return errors;
}

// A game running on the virtual display with its window found and focused.
struct tShownGame {
    explicit tShownGame(const char* init, const char* program = "korvane") : run(program, init, true)
    {
        if (!display.ok()) return;
        run.start(display.environment());
        if (!run.waitForLog("Main loop started")) return;
        window = display.focusWindowOf(run.pid());
        // A few frames, so the picture is the scene and not the first clear
        // (a game that only clears shows its one colour after the wait).
        waitForPicture(
            display, window, [](const tPicture& p) { return p.colours() > 1; }, std::chrono::seconds(3));
    }
    tPicture picture() { return captureWindow(display, window); }
    // The first picture that is ready, or the last one taken when none was
    // within the time: a slow machine (a sanitizer build under load) may
    // take some seconds for its first frames.
    tPicture pictureOnce(const std::function<bool(const tPicture&)>& ready,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        return waitForPicture(display, window, ready, timeout);
    }
    // The game runs on the display and its window was found.
    ::testing::AssertionResult shown() const
    {
        if (!display.ok()) return ::testing::AssertionFailure() << "no virtual display (Xvfb)";
        if (!window) return ::testing::AssertionFailure() << "no window of the game:\n" << run.log();
        return ::testing::AssertionSuccess();
    }

    cVirtualDisplay display;
    cProgramRun run;
    unsigned long window = 0;
};

// Where the minimal game's camera (at (cameraX, 0, -10), looking along +z with
// the window's 60-degree vertical field of view) shows a point.
struct tScreenPoint {
    int32_t x, y;
};
tScreenPoint project(float x, float y, float z, float cameraX)
{
    const float depth = z + 10.0f;
    const float focal = 1.0f / std::tan(3.14159265f / 6.0f);
    const float aspect = float(WIDTH) / float(HEIGHT);
    const float ndcX = focal / aspect * (x - cameraX) / depth, ndcY = focal * y / depth;
    return {int32_t((ndcX + 1.0f) * 0.5f * WIDTH), int32_t((1.0f - ndcY) * 0.5f * HEIGHT)};
}

bool onScreen(tScreenPoint p, int32_t margin = 30)
{
    return p.x >= margin && p.y >= margin && p.x < WIDTH - margin && p.y < HEIGHT - margin;
}

// The boxes nearest the camera (z = -4) and the row behind them (z = 0);
// their faces toward the camera lie one unit nearer.
const float BOX_CENTRES[][3] = {{0, 0, -5}, {-4, 0, -5}, {0, 0, -1}, {-4, 0, -1}, {0, -4, -1}, {-4, -4, -1}};

// The camera's x as the free camera's dump (Enter) writes it.
float dumpedCameraX(const std::string& dump)
{
    float x = NAN;
    size_t name = dump.rfind("Name=freeCamera");
    size_t at = name == std::string::npos ? name : dump.find("PosX=", name);
    if (at != std::string::npos) std::sscanf(dump.c_str() + at, "PosX=%f", &x);
    return x;
}

// Expects box pixels where every box face that is on the screen projects from
// a camera at `cameraX`; the number of faces looked at.
size_t expectBoxesShown(const tPicture& picture, uint32_t background, float cameraX)
{
    size_t checked = 0;
    for (const auto& box : BOX_CENTRES) {
        tScreenPoint p = project(box[0], box[1], box[2], cameraX);
        if (!onScreen(p)) continue;
        ++checked;
        EXPECT_GT(colourDistance(picture.at(p.x, p.y), background), 20) << "box at " << p.x << ", " << p.y;
    }
    return checked;
}

// A setting of the castle game's profile file, read as the game reads it; -1
// without a file.
template <class Read>
int32_t profileSetting(const std::string& path, Read&& read)
{
    if (!std::filesystem::exists(path)) return -1;
    int32_t value = -1;
    inUserFolder("", [&] {
        {
            cTarmol2Profile profile;
            profile.load(path.c_str());
            value = read(profile);
        }
    });
    return value;
}
int32_t profileMusicVolume(const std::string& path)
{
    return profileSetting(path, [](cTarmol2Profile& p) { return int32_t(p.getMusicVolume()); });
}
int32_t profileAvatar(const std::string& path)
{
    return profileSetting(path, [](cTarmol2Profile& p) { return int32_t(p.getAvatarId()); });
}

// Where the castle game's 1280 x 800 layout (y down) shows in its window:
// fitted and centred, and the right way up or upside down, whichever the
// camera shows; the main menu's top and bottom buttons tell which.
struct tCastleLayout {
    float scale = 1.0f, left = 0.0f, top = 0.0f;
    bool flipped = false;
    explicit tCastleLayout(const tPicture& picture)
    {
        scale = std::min(float(picture.width) / 1280.0f, float(picture.height) / 800.0f);
        left = (float(picture.width) - 1280.0f * scale) * 0.5f;
        top = (float(picture.height) - 800.0f * scale) * 0.5f;
    }
    int32_t x(float layoutX) const { return int32_t(left + layoutX * scale); }
    int32_t y(float layoutY) const { return int32_t(top + (flipped ? 800.0f - layoutY : layoutY) * scale); }
    // Pixels of a colour in the layout's box (centre, half sizes).
    int64_t count(const tPicture& p, uint32_t colour, float cx, float cy, float hw, float hh, int32_t near = 16) const
    {
        int64_t n = 0;
        const int32_t y0 = std::min(y(cy - hh), y(cy + hh)), y1 = std::max(y(cy - hh), y(cy + hh));
        for (int32_t py = std::max(y0, 0); py < std::min(y1, p.height); ++py)
            for (int32_t px = std::max(x(cx - hw), 0); px < std::min(x(cx + hw), p.width); ++px)
                n += colourDistance(p.at(px, py), colour) <= near ? 1 : 0;
        return n;
    }
};

// Expects a caption written in glyphs in the box: the text's dark strokes,
// the button or panel between them, and the blended edges of the letters,
// where a flat marker would fill the box with one colour.
void expectGlyphs(const tPicture& p, const tCastleLayout& layout, const char* what, float cx, float cy, float hw,
                  uint32_t behind)
{
    const uint32_t TEXT = 0x3c1802;
    const int64_t all =
        int64_t(layout.x(cx + hw) - layout.x(cx - hw)) * std::abs(layout.y(cy + 11) - layout.y(cy - 11));
    const int64_t strokes = layout.count(p, TEXT, cx, cy, hw, 11, 40);
    const int64_t between = layout.count(p, behind, cx, cy, hw, 11, 12);
    EXPECT_GT(strokes, 40) << what;
    EXPECT_GT(between, all / 3) << what;
    EXPECT_GT(all - strokes - between, 20) << what << ": the letters' edges";
}

} // namespace

TEST(GameScreens, MinimalGameShowsItsBoxesWhereTheCameraLooks)
{
    tShownGame game("minimalApplication");
    ASSERT_TRUE(game.shown());
    tPicture before = game.picture();
    ASSERT_EQ(before.width, WIDTH);
    ASSERT_EQ(before.height, HEIGHT);
    const uint32_t background = before.at(900, 150);
    EXPECT_GT(expectBoxesShown(before, background, 0.0f), 0u);

    // Moving right (D) and dumping the camera (Enter) gives the new place; the
    // boxes move left on the screen as the camera's move predicts.
    // A loaded machine moves the camera less in the same time: the move goes
    // on, a step at a time, until the dump shows it far enough.
    const std::string dump = game.run.workFile("cameras.txt");
    float cameraX = NAN;
    waitUntil(
        [&] {
            game.display.keyDown("d");
            playFor(350ms);
            game.display.keyUp("d");
            const std::string before = readWholeFile(dump);
            game.display.key("Return");
            waitUntil([&] { return readWholeFile(dump) != before && !readWholeFile(dump).empty(); }, 5s);
            cameraX = dumpedCameraX(readWholeFile(dump));
            return cameraX > 1.5f;
        },
        20s, 0ms);
    ASSERT_FALSE(std::isnan(cameraX)) << game.run.log();
    ASSERT_GT(cameraX, 1.5f) << "the camera did not move far enough to tell";
    tPicture after = game.picture();
    EXPECT_GT(expectBoxesShown(after, background, cameraX), 0u);
    // No box is left where the nearest one was.
    EXPECT_LE(colourDistance(after.at(WIDTH / 2, HEIGHT / 2), background), 20);

    EXPECT_EQ(game.run.stop(SIGTERM), 0) << game.run.log();
    EXPECT_EQ(errorLines(game.run.log()), std::vector<std::string>{});
}

TEST(GameScreens, SpaceGameShowsItsShipThroughTheFollowCamera)
{
    tShownGame game("initZentar");
    ASSERT_TRUE(game.shown());
    // The follow camera keeps the ship near the middle of the picture, also
    // after the ship has flown on and turned for a while.
    auto shipPixelsOf = [](const tPicture& picture) {
        const uint32_t background = picture.at(10, 10);
        size_t n = 0;
        for (int32_t y = HEIGHT / 2 - 150; y < HEIGHT / 2 + 150; ++y)
            for (int32_t x = WIDTH / 2 - 150; x < WIDTH / 2 + 150; ++x)
                if (colourDistance(picture.at(x, y), background) > 20) ++n;
        return n;
    };
    tPicture picture = game.pictureOnce([&](const tPicture& p) { return p.width == WIDTH && shipPixelsOf(p) > 500u; });
    ASSERT_EQ(picture.width, WIDTH);
    EXPECT_GT(picture.colours(), 1u);
    const size_t atStart = shipPixelsOf(picture);
    EXPECT_GT(atStart, 500u);
    game.display.keyDown("Up");
    playFor(2s);
    game.display.keyUp("Up");
    const tPicture later =
        game.pictureOnce([&](const tPicture& p) { return p.width == WIDTH && shipPixelsOf(p) > atStart / 2; });
    EXPECT_GT(shipPixelsOf(later), atStart / 2) << "the ship left the middle of the view";
    // Esc quits.
    game.display.key("Escape");
    EXPECT_EQ(game.run.wait(), 0) << game.run.log();
    EXPECT_EQ(errorLines(game.run.log()), std::vector<std::string>{});
}

TEST(GameScreens, RacingGameTakesItsScreenshotKey)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("vyrant", "", true);
    run.start(display.environment(), {"-autousertest"});
    const unsigned long window = display.focusWindowOf(run.pid());
    ASSERT_NE(window, 0ul) << run.log();
    // While the logo shows, F6 writes the back buffer into the working folder.
    // (The window takes the game's title once the game has started.)
    ASSERT_TRUE(run.waitForLog("Image loaded <logo>", 30s)) << run.log();
    EXPECT_EQ(display.windowName(window), "Vyrant");
    // (The logo shows for a moment only: the window is taken once it shows, with the key.)
    const tPicture shown = waitForPicture(
        display, window, [](const tPicture& p) { return p.width == WIDTH && p.at(10, 10) != 0; }, 5s);
    display.key("F6");
    const std::string shot = run.workFile("screenshot.bmp");
    EXPECT_TRUE(waitForFile(shot)) << run.log();
    tPicture written = readBmp(shot);
    EXPECT_EQ(written.width, WIDTH);
    EXPECT_EQ(written.height, HEIGHT);
    // What the file holds is what the window shows: the logo's deep blue.
    ASSERT_EQ(shown.width, WIDTH);
    for (tScreenPoint p : {tScreenPoint{10, 10}, tScreenPoint{WIDTH / 2, HEIGHT / 2}, tScreenPoint{1000, 700}})
        EXPECT_LE(colourDistance(written.at(p.x, p.y), shown.at(p.x, p.y)), 8)
            << p.x << ", " << p.y << std::hex << ": " << written.at(p.x, p.y) << " in the file, " << shown.at(p.x, p.y)
            << " shown";
    EXPECT_EQ(run.stop(SIGINT), 0) << run.log();
}

TEST(GameScreens, RacingGameSwitchesCamerasByPageKeysAndQuitsByEscape)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("vyrant", "", true);
    // A race without the menu, as the README has it.
    {
        std::FILE* options = std::fopen(run.workFile("ini/options.ini").c_str(), "a");
        ASSERT_NE(options, nullptr);
        std::fputs("menu=0\nmenuSkip=1\nraceName=level_01_race\n", options);
        std::fclose(options);
    }
    run.start(display.environment());
    ASSERT_TRUE(run.waitForLog("Main loop started")) << run.log();
    unsigned long window = display.focusWindowOf(run.pid());
    ASSERT_NE(window, 0ul) << run.log();
    // The race starts on the player's first chase camera; PAGE UP records the
    // next one of the ring, PAGE DOWN goes back.
    ASSERT_TRUE(run.waitForLog("Player_followCamera0")) << run.log();
    auto press = [&](const char* key, const char* answer) { return pressUntil(display, run, key, answer); };
    EXPECT_TRUE(press("Prior", "Player_followCamera1")) << run.log();
    EXPECT_TRUE(press("Next", "Player_followCamera0")) << run.log();
    // O goes on to the first TV camera of "ini/replay.ini", I to the next free camera after it.
    EXPECT_TRUE(press("o", "tvCam01")) << run.log();
    EXPECT_TRUE(press("i", "freeCamera_startline")) << run.log();
    // Without a menu ESC is the way out.
    display.key("Escape");
    EXPECT_EQ(run.wait(), 0) << run.log();
    EXPECT_NE(run.log().find("Race torn down"), std::string::npos);
}

TEST(GameScreens, EmptyGameShowsAClearedFrame)
{
    tShownGame game("initOxbrindle");
    ASSERT_TRUE(game.shown());
    tPicture picture = game.picture();
    ASSERT_EQ(picture.width, WIDTH);
    EXPECT_EQ(picture.colours(), 1u);
    EXPECT_EQ(game.run.stop(SIGTERM), 0) << game.run.log();
}

TEST(GamePacing, IdleGamePresentsAtTheRefreshRateAndSleepsBetween)
{
    // Headless, as CI runs: the offscreen driver paces presents to 60 Hz. The
    // empty game's frame stands still, so it is drawn every time on request.
    cProgramRun run("korvane", "initOxbrindle", true);
    run.start({"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "KORVANE_REDRAW_STILL=1"});
    ASSERT_TRUE(run.waitForLog("Main loop started")) << run.log();
    // Past the start, then a measured stretch of idling.
    playFor(500ms);
    const double cpuBefore = run.ownCpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    playFor(3s);
    const double cpu = run.ownCpuSeconds() - cpuBefore;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    ASSERT_EQ(run.stop(SIGTERM), 0) << run.log();
    double seconds = 0, rate = 0;
    unsigned long long frames = 0;
    const std::string log = run.log();
    size_t at = log.find("Main loop stopped after");
    ASSERT_NE(at, std::string::npos) << log;
    ASSERT_EQ(std::sscanf(log.c_str() + at, "Main loop stopped after %lf s: %llu frames shown, %lf a second", &seconds,
                          &frames, &rate),
              3)
        << log;
    EXPECT_GT(rate, 50.0) << log;
    EXPECT_LT(rate, 65.0) << log;
    // The loop sleeps between frames. The software rasteriser's own threads
    // draw the frames, at a cost that depends on the machine, so only the
    // program's threads are counted: they hand a cleared frame over 60 times
    // a second for a small part of a core, where a loop that spun would take
    // a whole core.
    EXPECT_LT(cpu / wall, 0.5) << "processor time " << cpu << " s in " << wall << " s";
}

TEST(GameScreens, CastleGameIsPlayedFromTheMenuAndItsWinIsStoredInTheProfile)
{
    tShownGame game("initTarmol2();");
    ASSERT_TRUE(game.shown());
    const uint32_t CONQUERED = 0xd9261f, LAND = 0x6b8c4d;
    auto countOf = [](const tPicture& picture, uint32_t colour) {
        int64_t n = 0;
        for (int32_t y = 0; y < picture.height; ++y)
            for (int32_t x = 0; x < picture.width; ++x) n += colourDistance(picture.at(x, y), colour) <= 16 ? 1 : 0;
        return n;
    };
    // The menu's pages fade in and out: keys come at a player's pace, and
    // every check waits for what it looks at.
    auto press = [&](const char* key) {
        game.display.key(key);
        playFor(350ms);
    };
    // A new player: the menu opens on the profile page with the name entry running.
    ASSERT_TRUE(game.run.waitForLog("Menu built")) << game.run.log();
    ASSERT_TRUE(typeNewProfile(game.display, game.run)) << game.run.log();
    // The main menu's captions are written in the castle font on its buttons.
    const uint32_t BUTTON = 0x8c541f, PARCHMENT = 0xdbc794, CLOUD = 0xf2f2fa;
    const tPicture menu = game.pictureOnce([&](const tPicture& p) { return countOf(p, CLOUD) > 10000; });
    tCastleLayout layout(menu);
    layout.flipped = layout.count(menu, BUTTON, 640, 210, 130, 22) > layout.count(menu, BUTTON, 640, 590, 130, 22);
    expectGlyphs(menu, layout, "the play caption", 640, 290, 40, BUTTON);
    expectGlyphs(menu, layout, "the leave caption", 640, 590, 40, BUTTON);
    // Play: the tutorial question. The question box stands over the main
    // menu: its own buttons and question show, the menu's captions under it do not.
    const tPicture question = pressUntilShown(game.display, game.window, "Return", [&](const tPicture& p) {
        return layout.count(p, PARCHMENT, 640, 395, 200, 10) > 3000;
    });
    EXPECT_GT(layout.count(question, BUTTON, 540, 440, 70, 18), 3000) << "the box's no button";
    EXPECT_GT(layout.count(question, BUTTON, 740, 440, 70, 18), 3000) << "the box's yes button";
    // Between the box's buttons, where the menu's achievements caption lies.
    EXPECT_GE(layout.count(question, PARCHMENT, 640, 410, 15, 10), 30 * 20 * 98 / 100)
        << "the achievements button and caption are covered";
    expectGlyphs(question, layout, "the question", 640, 330, 120, PARCHMENT);
    // No tutorial: the story, as nothing is conquered yet. The main menu went
    // with the box: the story shows its one button.
    const tPicture story = pressUntilShown(game.display, game.window, "Return",
                                           [&](const tPicture& p) { return countOf(p, BUTTON) < 15000; });
    EXPECT_LT(countOf(story, BUTTON), 15000) << "no main menu buttons under the story";
    ASSERT_TRUE(pressForPage(game.display, game.run, "Return", "castle")) << game.run.log(); // the ruined castle
    ASSERT_TRUE(game.run.waitForLog("Menu sounds preloaded: 7 of 7")) << game.run.log();
    // A key brings back the first castle part with a burst of sparks over it.
    const uint32_t PART = 0xdbc794;
    const int64_t partBefore = countOf(game.picture(), PART);
    ASSERT_TRUE(pressUntil(game.display, game.run, "space", "Glitter bursts at 400, 360")) << game.run.log();
    const tPicture rebuilt = game.pictureOnce([&](const tPicture& p) { return countOf(p, PART) > partBefore + 3000; });
    EXPECT_GT(countOf(rebuilt, PART), partBefore + 3000) << "the first part fades in" << game.run.log();
    // Seven more keys bring back the rest; then Enter goes on to the map.
    for (const char* at : {"520, 360", "640, 360", "400, 440", "520, 440", "640, 440", "400, 520", "520, 520"})
        ASSERT_TRUE(pressForLine(game.display, game.run, "space", std::string("Glitter bursts at ") + at))
            << game.run.log();
    const size_t mapShown = game.run.log().find("Map: territory 0 chosen");
    press("Return");
    ASSERT_TRUE(waitUntil(
        [&] { return game.run.log().find("Map: territory 0 chosen", mapShown + 1) != std::string::npos; }, 10s))
        << game.run.log();

    const tPicture map = game.pictureOnce([&](const tPicture& p) {
        return countOf(p, LAND) > 5000 && countOf(p, PARCHMENT) < 200 && countOf(p, BUTTON) < 10000;
    });
    EXPECT_GT(countOf(map, LAND), 5000) << "the map's territories";
    EXPECT_LT(countOf(map, PARCHMENT), 200) << "no main menu panel on the map";
    EXPECT_LT(countOf(map, BUTTON), 10000) << "no main menu buttons on the map";
    EXPECT_LT(countOf(map, CONQUERED), 50) << "nothing conquered yet";
    press("Return"); // the first territory
    ASSERT_TRUE(game.run.waitForLog("Dialog 5 opens", 15s)) << game.run.log(); // its monster
    ASSERT_TRUE(pressUntil(game.display, game.run, "Return", "Dialog 5 closes")) << game.run.log();

    // A line off the edge, round the level's one flag and its tower and back
    // onto the edge captures both: the level is won.
    const std::pair<const char*, std::chrono::milliseconds> LEGS[] = {
        {"Up", 1000ms}, {"Left", 1200ms}, {"Down", 2000ms}};
    for (const auto& [key, time] : LEGS) {
        game.display.keyDown(key);
        playFor(time);
        game.display.keyUp(key);
    }
    ASSERT_TRUE(game.run.waitForLog("Dialog 2 opens", 15s)) << game.run.log();
    // The first Enter shows the whole count, the next goes on.
    ASSERT_TRUE(pressUntil(game.display, game.run, "Return", "Dialog 2 closes", 20s)) << game.run.log();
    // Back on the map, the cursor on the territory the win opened, and the
    // conquered territory shows once its animation has run.
    ASSERT_TRUE(game.run.waitForLog("Map: territory 1 chosen", 15s)) << game.run.log();
    EXPECT_GT(countOf(game.pictureOnce([&](const tPicture& p) { return countOf(p, CONQUERED) > 500; }), CONQUERED), 500)
        << "the conquered territory";
    // The map posts the score sums to the twenty boards of the normal mode;
    // after the win the first land's boards hold a score.
    const std::string log = game.run.log();
    EXPECT_NE(log.find("Leaderboard Classics_Impossible: 0"), std::string::npos) << log;
    EXPECT_EQ(log.find("Leaderboard Survivor_"), std::string::npos) << log;
    const size_t lastGreemland = log.rfind("Leaderboard Greemland_Easy: ");
    ASSERT_NE(lastGreemland, std::string::npos) << log;
    EXPECT_GT(std::atoi(log.c_str() + lastGreemland + std::strlen("Leaderboard Greemland_Easy: ")), 0) << log;
    press("Escape"); // the main menu
    // The typed word on the main menu switches the zombie mode on.
    // Typed at a person's pace; again when a loaded machine missed a letter.
    bool zombies = false;
    for (int attempt = 0; attempt < 3 && !zombies; ++attempt) {
        for (const char* letter :
             {"p", "u", "r", "p", "l", "e", "o", "t", "t", "e", "r", "s", "d", "a", "n", "c", "i", "n", "g"}) {
            game.display.key(letter);
            playFor(80ms);
        }
        zombies = game.run.waitForLog("Zombie mode on", 5s);
    }
    EXPECT_TRUE(zombies) << game.run.log();
    press("Return"); // the box that announces the mode
    press("Escape"); // leave
    EXPECT_EQ(game.run.wait(), 0) << game.run.log();
    EXPECT_EQ(errorLines(game.run.log()), std::vector<std::string>{});

    const std::string profiles = game.run.userFolder("Tarmol2") + "profiles.dat";
    EXPECT_TRUE(castleProfileHasConquered(profiles, 0, ITarmol2Profile::ACTIVE_DIFFICULTY)) << profiles;
    EXPECT_FALSE(castleProfileHasConquered(profiles, 1, ITarmol2Profile::ACTIVE_DIFFICULTY)) << profiles;
}

namespace {

// The three numbers the log line that begins with `prefix` carries.
bool loggedVector(const std::string& log, const char* prefix, float out[3])
{
    size_t at = log.rfind(prefix);
    if (at == std::string::npos) return false;
    const std::string format = std::string(prefix) + " %f %f %f";
    return std::sscanf(log.c_str() + at, format.c_str(), &out[0], &out[1], &out[2]) == 3;
}

} // namespace

TEST(GameScreens, CarGameDrivesItsCarForwardWithTheUpKeyAndBacksItUpWithTheDownKey)
{
    // It starts on the start point at x -6 facing +x; the brake pulls the rear
    // wheels backwards, so from a standstill it reverses.
    const struct {
        const char* key;
        float fromStart; // least travel along +x, negative when backwards
    } drives[] = {{"Up", 3.0f}, {"Down", -1.0f}};
    for (const auto& drive : drives) {
        SCOPED_TRACE(drive.key);
        tShownGame game("initArdentia2");
        ASSERT_TRUE(game.shown());
        // The follow camera shows the car (red) on the road in the middle of the picture.
        auto redOf = [](const tPicture& picture) {
            size_t red = 0;
            for (int32_t y = HEIGHT / 4; y < HEIGHT && picture.width == WIDTH; ++y)
                for (int32_t x = WIDTH / 4; x < 3 * WIDTH / 4; ++x) {
                    const uint32_t c = picture.at(x, y);
                    if (((c >> 16) & 0xFF) > 2 * ((c >> 8) & 0xFF) + 20 && ((c >> 16) & 0xFF) > 80) ++red;
                }
            return red;
        };
        tPicture picture = game.pictureOnce([&](const tPicture& shot) { return redOf(shot) > 200; });
        ASSERT_EQ(picture.width, WIDTH);
        EXPECT_GT(redOf(picture), 200u);

        // A drive of some seconds; the car's place is logged at the end.
        game.display.keyDown(drive.key);
        playFor(2500ms);
        game.display.keyUp(drive.key);
        EXPECT_EQ(game.run.stop(SIGTERM), 0) << game.run.log();
        float at[3];
        ASSERT_TRUE(loggedVector(game.run.log(), "Car position", at)) << game.run.log();
        if (drive.fromStart > 0.0f) {
            EXPECT_GT(at[0], -6.0f + drive.fromStart) << game.run.log();
        } else {
            EXPECT_LT(at[0], -6.0f + drive.fromStart) << game.run.log();
        }
        // It stays on the road.
        EXPECT_NEAR(at[2], -30.0f, 3.0f);
        // On its wheels on the road (where the chassis rides depends on the car's tuning file).
        EXPECT_GT(at[1], 0.0f);
        EXPECT_LT(at[1], 1.5f);
        EXPECT_EQ(errorLines(game.run.log()), std::vector<std::string>{});
    }
}

TEST(GameScreens, LoadingTestLoadsItsLevelInStepsAndShowsIt)
{
    tShownGame game("loadingTest();");
    ASSERT_TRUE(game.shown());
    ASSERT_TRUE(game.run.waitForLog("Level loaded <levels/level0.klf>")) << game.run.log();
    // The free camera at (0, 0, -6) looks at the middle box, with the floor below it.
    tPicture picture = game.pictureOnce([](const tPicture& shot) {
        return shot.width == WIDTH && colourDistance(shot.at(WIDTH / 2, HEIGHT - 100), shot.at(10, 10)) > 20;
    });
    ASSERT_EQ(picture.width, WIDTH);
    const uint32_t background = picture.at(10, 10);
    EXPECT_GT(colourDistance(picture.at(WIDTH / 2, HEIGHT / 2), background), 20);
    EXPECT_GT(colourDistance(picture.at(WIDTH / 2, HEIGHT - 100), background), 20);
    EXPECT_LE(colourDistance(picture.at(WIDTH / 2, 100), background), 20);
    EXPECT_EQ(game.run.stop(SIGTERM), 0) << game.run.log();
    EXPECT_EQ(errorLines(game.run.log()), std::vector<std::string>{});
}

namespace {

// The character's blue pixels in the middle columns of the picture, from a
// quarter of its height down.
std::vector<std::pair<int32_t, int32_t>> figureOf(const tPicture& picture)
{
    std::vector<std::pair<int32_t, int32_t>> at;
    for (int32_t y = HEIGHT / 4; y < picture.height; ++y)
        for (int32_t x = WIDTH / 4; x < 3 * WIDTH / 4 && x < picture.width; ++x) {
            const uint32_t c = picture.at(x, y);
            if ((c & 0xFF) > 2 * ((c >> 16) & 0xFF) + 20 && (c & 0xFF) > 60) at.emplace_back(x, y);
        }
    return at;
}

// Seen from behind, how much lower one foot reaches than the other: the
// lowest pixel of the figure's left half against that of its right half. A
// figure standing straight has both feet on one row; a stride swings one leg
// towards the camera and the other away, and their ends part.
int32_t footGapOf(const std::vector<std::pair<int32_t, int32_t>>& figure)
{
    if (figure.empty()) return 0;
    int32_t left = WIDTH, right = 0;
    for (const auto& p : figure) left = std::min(left, p.first), right = std::max(right, p.first);
    const int32_t middle = (left + right) / 2;
    int32_t lowLeft = 0, lowRight = 0;
    for (const auto& [x, y] : figure) (x < middle ? lowLeft : lowRight) = std::max(x < middle ? lowLeft : lowRight, y);
    return std::abs(lowLeft - lowRight);
}

} // namespace

TEST(GameScreens, CharacterGameWalksItsCharacterAndJumpsTheStep)
{
    tShownGame game("initPlof");
    ASSERT_TRUE(game.shown());
    // The level may still be coming up behind the first frames.
    tPicture picture = game.pictureOnce([](const tPicture& p) { return figureOf(p).size() > 500u; });
    ASSERT_EQ(picture.width, WIDTH);
    // The third-person camera shows the character (blue) in the middle.
    EXPECT_GT(figureOf(picture).size(), 500u);

    // W walks along the camera's view (+z); the low step 10 units ahead is
    // too high to walk over and is crossed by the jump it starts. The figure
    // swings its legs on the way: its feet part.
    // A walk of five seconds, looked at as it goes; the character's place is
    // logged at the end.
    game.display.keyDown("w");
    const auto walkEnd = std::chrono::steady_clock::now() + 5000ms;
    int32_t widestStride = 0;
    size_t mostSteel = 0;
    while (std::chrono::steady_clock::now() < walkEnd) {
        playFor(200ms);
        const tPicture shot = game.picture();
        widestStride = std::max(widestStride, footGapOf(figureOf(shot)));
        // The weapon in the figure's hand: steel grey, lighter than the floor.
        size_t steel = 0;
        for (int32_t y = HEIGHT / 4; y < shot.height; ++y)
            for (int32_t x = WIDTH / 4; x < 3 * WIDTH / 4 && x < shot.width; ++x) {
                const uint32_t c = shot.at(x, y);
                const int32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
                steel += r > 165 && std::abs(r - g) < 20 && std::abs(g - b) < 20;
            }
        mostSteel = std::max(mostSteel, steel);
    }
    game.display.keyUp("w");
    EXPECT_GT(widestStride, 8) << "the walking figure swings its legs";
    EXPECT_GT(mostSteel, 100u) << "the weapon is drawn in the figure's hand";
    EXPECT_EQ(game.run.stop(SIGTERM), 0) << game.run.log();
    float at[3];
    ASSERT_TRUE(loggedVector(game.run.log(), "Character position", at)) << game.run.log();
    EXPECT_GT(at[2], -55.0f) << game.run.log();
    EXPECT_NEAR(at[0], 6.2f, 1.0f);
    EXPECT_GT(at[1], 10.0f); // on the floor, not through it
    EXPECT_EQ(errorLines(game.run.log()), std::vector<std::string>{});
}

// The castle game's window is framed by its top texture over the layout; the
// zombie mode swaps the frame for its own, and its first castle has graves
// that wake.
TEST(GameScreens, CastleWindowIsFramedAndTheZombieModeSwapsTheFrameAndWakesGraves)
{
    tShownGame game("initTarmol2();");
    ASSERT_TRUE(game.shown());
    auto press = [&](const char* key) {
        game.display.key(key);
        playFor(350ms);
    };
    ASSERT_TRUE(game.run.waitForLog("Menu built")) << game.run.log();
    ASSERT_TRUE(typeNewProfile(game.display, game.run)) << game.run.log();
    const uint32_t CLOUD = 0xf2f2fa, OAK = 0x4a2e18, GRAVE = 0x341840;
    auto countOf = [](const tPicture& picture, uint32_t colour) {
        int64_t n = 0;
        for (int32_t y = 0; y < picture.height; ++y)
            for (int32_t x = 0; x < picture.width; ++x) n += colourDistance(picture.at(x, y), colour) <= 16 ? 1 : 0;
        return n;
    };
    const tPicture menu = game.pictureOnce([&](const tPicture& p) { return countOf(p, CLOUD) > 10000; });
    tCastleLayout layout(menu);
    // The frame's outer band along the left and the right edge, and clear of the middle.
    auto frame = [&](const tPicture& p, uint32_t colour) {
        return layout.count(p, colour, 3, 400, 3, 380, 12) + layout.count(p, colour, 1277, 400, 3, 380, 12);
    };
    const int64_t band = int64_t(2 * 4 * 700 * layout.scale * layout.scale);
    EXPECT_GT(frame(menu, OAK), band) << "the oak frame round the menu";
    EXPECT_LT(layout.count(menu, OAK, 640, 400, 300, 200, 12), 500) << "the frame lies over the middle";
    bool zombies = false;
    for (int attempt = 0; attempt < 3 && !zombies; ++attempt) {
        for (const char* letter :
             {"p", "u", "r", "p", "l", "e", "o", "t", "t", "e", "r", "s", "d", "a", "n", "c", "i", "n", "g"}) {
            game.display.key(letter);
            playFor(80ms);
        }
        zombies = game.run.waitForLog("Zombie mode on", 5s);
    }
    ASSERT_TRUE(zombies) << game.run.log();
    const tPicture zombie = game.pictureOnce([&](const tPicture& p) { return frame(p, GRAVE) > band; });
    EXPECT_GT(frame(zombie, GRAVE), band) << "the zombie mode's frame";
    EXPECT_LT(frame(zombie, OAK), band / 10) << "the oak frame is gone";
    EXPECT_NE(game.run.log().find("Top texture /Common/toptexture/top_texture_zombie.ktf"), std::string::npos);
    press("Return"); // the box that announces the mode
    // Play in the zombie mode: the first castle with its graves. A grave
    // lights up as it wakes and lets a zombie out.
    ASSERT_TRUE(pressUntil(game.display, game.run, "Return", "Dialog 5 opens", 60s)) << game.run.log();
    ASSERT_TRUE(pressUntil(game.display, game.run, "Return", "Dialog 5 closes")) << game.run.log();
    const uint32_t GRAVE_GLOW = 0x99ff4d;
    const tPicture waking = game.pictureOnce([&](const tPicture& p) { return countOf(p, GRAVE_GLOW) > 100; }, 30s);
    EXPECT_GT(countOf(waking, GRAVE_GLOW), 100) << "a waking grave's glow" << game.run.log();
    EXPECT_TRUE(game.run.waitForLog("A zombie leaves the grave at", 30s)) << game.run.log();
    EXPECT_EQ(game.run.stop(SIGTERM), 0) << game.run.log();
    EXPECT_EQ(errorLines(game.run.log()), std::vector<std::string>{});
}

// An achievement earned in the menu (the typed word's zombie mode) pops up
// over the main menu for its five seconds and then leaves the queue.
TEST(GameScreens, CastleMenuShowsAnAchievementEarnedThereAndThenHidesIt)
{
    tShownGame game("initTarmol2();");
    ASSERT_TRUE(game.shown());
    auto press = [&](const char* key) {
        game.display.key(key);
        std::this_thread::sleep_for(350ms);
    };
    ASSERT_TRUE(game.run.waitForLog("Menu built")) << game.run.log();
    ASSERT_TRUE(typeNewProfile(game.display, game.run)) << game.run.log();
    const uint32_t BUTTON = 0x8c541f, PARCHMENT = 0xdbc794, CLOUD = 0xf2f2fa;
    auto countOf = [](const tPicture& picture, uint32_t colour) {
        int64_t n = 0;
        for (int32_t y = 0; y < picture.height; ++y)
            for (int32_t x = 0; x < picture.width; ++x) n += colourDistance(picture.at(x, y), colour) <= 16 ? 1 : 0;
        return n;
    };
    const tPicture menu = game.pictureOnce([&](const tPicture& p) { return countOf(p, CLOUD) > 10000; });
    tCastleLayout layout(menu);
    layout.flipped = layout.count(menu, BUTTON, 640, 210, 130, 22) > layout.count(menu, BUTTON, 640, 590, 130, 22);
    // The banner's parchment, at the bottom of the screen as in a level.
    auto banner = [&](const tPicture& p) { return layout.count(p, PARCHMENT, 640, 700, 100, 18); };
    const int64_t without = banner(menu);
    // Typed again when a loaded menu missed a letter of it.
    for (int attempt = 0; attempt < 3 && game.run.logCount("Achievement 18 shown in the menu") == 0; ++attempt) {
        for (const char* letter :
             {"p", "u", "r", "p", "l", "e", "o", "t", "t", "e", "r", "s", "d", "a", "n", "c", "i", "n", "g"}) {
            game.display.key(letter);
            std::this_thread::sleep_for(80ms);
        }
        game.run.waitForLog("Achievement 18 shown in the menu", 5s);
    }
    ASSERT_TRUE(game.run.waitForLog("Achievement 18 shown in the menu", 1s)) << game.run.log();
    const tPicture shown = game.pictureOnce([&](const tPicture& p) { return banner(p) > without + 3000; });
    EXPECT_GT(banner(shown), without + 3000) << "the pop-up's parchment";
    // Its five seconds over, the pop-up goes and nothing else waits.
    const tPicture after =
        game.pictureOnce([&](const tPicture& p) { return banner(p) < without + 300; }, std::chrono::seconds(8));
    EXPECT_LT(banner(after), without + 300);
    const std::string log = game.run.log();
    const size_t first = log.find(" shown in the menu");
    EXPECT_EQ(log.find(" shown in the menu", first + 1), std::string::npos) << "shown once only";
    // The first switch also announces the mode in a box over the main menu,
    // where its OK leads back.
    // Its words cover the high-scores button.
    auto box = [&](const tPicture& p) {
        return layout.count(p, PARCHMENT, 640, 395, 200, 10) > 3000 && layout.count(p, BUTTON, 640, 350, 100, 6) < 300;
    };
    EXPECT_TRUE(box(game.pictureOnce(box))) << "the zombie mode box";
    press("Return");
    EXPECT_FALSE(box(game.pictureOnce([&](const tPicture& p) { return !box(p); }))) << "its OK closes it";
    press("Escape"); // leave
    EXPECT_EQ(game.run.wait(), 0) << game.run.log();
    EXPECT_EQ(errorLines(game.run.log()), std::vector<std::string>{});
}

// The castle menu as a player goes through it: a new profile's difficulty is
// chosen on its settings page, the bird in the scenery answers
// the mouse, the high scores list their rows, the achievements' second page
// shows the one earned in the menu (the zombie mode's, by the bird), and the
// options' keys change the music volume, the avatar and the full screen
// choice, which the profile file keeps, and the profiles page deletes the
// profile after its question.
TEST(GameScreens, CastleMenuPagesShowTheirContentAndTakeTheirKeys)
{
    tShownGame game("initTarmol2();");
    ASSERT_TRUE(game.shown());
    auto press = [&](const char* key) {
        game.display.key(key);
        playFor(350ms);
    };
    auto countOf = [](const tPicture& picture, uint32_t colour) {
        int64_t n = 0;
        for (uint32_t pixel : picture.pixels) n += colourDistance(pixel, colour) <= 16 ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(game.run.waitForLog("Menu built")) << game.run.log();
    ASSERT_TRUE(game.run.waitForLog(menuPageLine("profiles"))) << game.run.log();
    for (const char* key : {"a", "n", "n", "a"}) press(key);
    ASSERT_TRUE(pressForLine(game.display, game.run, "Return", "Profile created: anna")) << game.run.log();
    ASSERT_TRUE(pressForPage(game.display, game.run, "Return", "profile_settings")) << game.run.log();
    // Two up from OK, the third difficulty: the profile file keeps it.
    const std::string profiles = game.run.userFolder("Tarmol2") + "profiles.dat";
    auto difficulty = [&] {
        return profileSetting(profiles, [](cTarmol2Profile& p) { return int32_t(p.getDifficulty()); });
    };
    EXPECT_EQ(difficulty(), 0) << profiles;
    press("Up");
    press("Up");
    press("Return");
    EXPECT_TRUE(waitUntil([&] { return difficulty() == 2; }, 5s)) << difficulty();
    press("Escape"); // back to the main menu
    const uint32_t BUTTON = 0x8c541f, PARCHMENT = 0xdbc794, CLOUD = 0xf2f2fa, ICON = 0xcc8cf2;
    const tPicture menu = game.pictureOnce([&](const tPicture& p) { return countOf(p, CLOUD) > 10000; });
    tCastleLayout layout(menu);
    layout.flipped = layout.count(menu, BUTTON, 640, 210, 130, 22) > layout.count(menu, BUTTON, 640, 590, 130, 22);
    auto mainMenuShown = [&](const tPicture& p) { return countOf(p, CLOUD) > 10000; };

    // The bird in the scenery shows its note while the mouse is on it, and
    // hovering over it again and again switches the zombie mode on (and earns
    // its achievement).
    const uint32_t NOTE = 0xfaedcc;
    auto note = [&](const tPicture& p) { return layout.count(p, NOTE, 1000, 480, 70, 25, 10); };
    const int64_t noteArea = int64_t(140 * 50 * layout.scale * layout.scale);
    EXPECT_LT(note(menu), noteArea / 10) << "the note is hidden";
    game.display.mouseMove(game.window, layout.x(1000), layout.y(560));
    EXPECT_GT(note(game.pictureOnce([&](const tPicture& p) { return note(p) > noteArea / 2; })), noteArea / 2)
        << "the bird's note";
    game.display.mouseMove(game.window, layout.x(1180), layout.y(560));
    EXPECT_LT(note(game.pictureOnce([&](const tPicture& p) { return note(p) < noteArea / 10; })), noteArea / 10)
        << "the note goes with the mouse";
    const bool zombies = waitUntil(
        [&] {
            game.display.mouseMove(game.window, layout.x(1000), layout.y(560));
            playFor(80ms);
            game.display.mouseMove(game.window, layout.x(1180), layout.y(560));
            playFor(80ms);
            return game.run.logCount("Zombie mode on") > 0;
        },
        30s, 0ms);
    ASSERT_TRUE(zombies) << game.run.log();
    press("Return"); // the box that announces the mode
    ASSERT_TRUE(mainMenuShown(game.pictureOnce(mainMenuShown)));
    // The keys go on from where the mouse is: on Play.
    game.display.mouseMove(game.window, layout.x(640), layout.y(290));
    playFor(300ms);

    // High scores, one down from Play: eight rows of names and scores.
    press("Down");
    const tPicture scores =
        pressUntilShown(game.display, game.window, "Return", [&](const tPicture& p) { return !mainMenuShown(p); });
    for (int i = 0; i < 8; ++i)
        expectGlyphs(scores, layout, ("high score row " + std::to_string(i)).c_str(), 640, 170 + 52 * i, 60, PARCHMENT);
    press("Escape");
    ASSERT_TRUE(mainMenuShown(game.pictureOnce(mainMenuShown)));

    // Achievements: the first page has none earned; from its first icon Up,
    // Right and Right reach the next-page button, and Enter turns to the
    // second, where the zombie mode's stands second from the right.
    press("Down");
    const tPicture first =
        pressUntilShown(game.display, game.window, "Return", [&](const tPicture& p) { return !mainMenuShown(p); });
    EXPECT_LT(layout.count(first, ICON, 640, 300, 400, 150), 50) << "nothing earned on the first page";
    press("Up");
    press("Right");
    press("Right");
    const tPicture second = pressUntilShown(game.display, game.window, "Return", [&](const tPicture& p) {
        return layout.count(p, ICON, 740, 200, 25, 25) > 1000 * layout.scale * layout.scale;
    });
    EXPECT_GT(layout.count(second, ICON, 740, 200, 25, 25), 1000 * layout.scale * layout.scale)
        << "the zombie mode's achievement";
    EXPECT_LT(layout.count(second, ICON, 300, 200, 25, 25), 50) << "one not earned";
    press("Escape");
    ASSERT_TRUE(mainMenuShown(game.pictureOnce(mainMenuShown)));

    // Options: Left on the music lowers its volume by a tenth, kept in the
    // profile file at once.
    const int32_t volume = profileMusicVolume(profiles);
    ASSERT_GE(volume, 10) << profiles;
    press("Down");
    pressUntilShown(game.display, game.window, "Return", [&](const tPicture& p) { return !mainMenuShown(p); });
    EXPECT_TRUE(waitUntil(
        [&] {
            press("Left");
            return waitUntil([&] { return profileMusicVolume(profiles) < volume; }, 2s);
        },
        10s, 0ms));
    EXPECT_EQ(profileMusicVolume(profiles) % 10, volume % 10);
    // Two down, the avatar: Right chooses the next one.
    const int32_t avatar = profileAvatar(profiles);
    press("Down");
    press("Down");
    EXPECT_TRUE(waitUntil(
        [&] {
            press("Right");
            return waitUntil([&] { return profileAvatar(profiles) != avatar; }, 2s);
        },
        10s, 0ms));
    EXPECT_EQ(profileAvatar(profiles), avatar + 1) << profiles;
    // One down, full screen: Enter turns the choice over, its mark with it,
    // and the profile keeps it (the window changes when the page is left).
    const uint32_t MARK = 0xffd600;
    auto fullScreen = [&] {
        return profileSetting(profiles, [](cTarmol2Profile& p) { return int32_t(p.getFullScreen()); });
    };
    auto markShown = [&](const tPicture& p) {
        return layout.count(p, MARK, 740, 460, 10, 10) > 200 * layout.scale * layout.scale;
    };
    const int32_t wasFullScreen = fullScreen();
    ASSERT_GE(wasFullScreen, 0) << profiles;
    press("Down");
    const tPicture turned = pressUntilShown(game.display, game.window, "Return",
                                            [&](const tPicture& p) { return markShown(p) == (wasFullScreen == 0); });
    EXPECT_EQ(markShown(turned), wasFullScreen == 0) << "the full screen mark";
    EXPECT_TRUE(waitUntil([&] { return fullScreen() == 1 - wasFullScreen; }, 5s)) << profiles;
    // Turned back, so that leaving the page keeps the window as it is.
    press("Return");
    EXPECT_TRUE(waitUntil([&] { return fullScreen() == wasFullScreen; }, 5s)) << profiles;
    press("Escape");
    ASSERT_TRUE(mainMenuShown(game.pictureOnce(mainMenuShown)));

    // Profiles, one down from the options: a click on Delete asks, a click
    // on Yes deletes the profile from the file.
    auto players = [&] {
        return profileSetting(profiles, [](cTarmol2Profile& p) { return int32_t(p.getNumPlayers()); });
    };
    auto click = [&](float x, float y) {
        game.display.mouseMove(game.window, layout.x(x), layout.y(y));
        playFor(300ms);
        game.display.mouseDown(1);
        playFor(150ms);
        game.display.mouseUp(1);
        playFor(300ms);
    };
    EXPECT_EQ(players(), 1);
    press("Down");
    pressUntilShown(game.display, game.window, "Return", [&](const tPicture& p) { return !mainMenuShown(p); });
    EXPECT_TRUE(waitUntil(
        [&] {
            click(520, 640); // Delete
            click(740, 440); // Yes
            return waitUntil([&] { return players() == 0; }, 2s);
        },
        20s, 0ms))
        << players();

    EXPECT_EQ(game.run.stop(SIGTERM), 0) << game.run.log();
    EXPECT_EQ(errorLines(game.run.log()), std::vector<std::string>{});
}
