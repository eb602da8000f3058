// The castle menu's pages walked as a player walks them: the real program on
// the sample data, keys and the pointer from the virtual display, judged by
// the picture and the log.

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/castlemenurun.h"
#include "support/castleprofile.h"
#include "support/programrun.h"

namespace {

using namespace std::chrono_literals;

// The frame round the achievement under the cursor; the ink of the menu's
// captions; the main menu's clouds; the options page's hamsters; the
// parchment of the menu's panels.
constexpr uint32_t GLOW = 0xfff28c, INK = 0x3c1802, CLOUD = 0xf2f2fa, HAMSTER = 0x8c541f, PARCHMENT = 0xdbc794;

// The window point of a layout point (1280 x 800, y downwards).
struct tLayoutPoint {
    int x, y;
};
tLayoutPoint windowPoint(const tPicture& p, float x, float y)
{
    const float scale = std::min(float(p.width) / 1280.0f, float(p.height) / 800.0f);
    return {int((float(p.width) - 1280.0f * scale) / 2 + x * scale),
            int((float(p.height) - 800.0f * scale) / 2 + y * scale)};
}

// Whether the main menu shows: its clouds are out.
bool mainMenuShown(const tPicture& p)
{
    return layoutCount(p, CLOUD, 0, 0, 1280, 800, 16) > 10000;
}

// Whether the frame stands round the icon at the layout point: its glow
// fills the 70-pixel square the icon leaves uncovered.
bool framed(const tPicture& p, float x, float y)
{
    return layoutCount(p, GLOW, x - 35, y - 35, x + 35, y + 35, 20) > 300;
}

// A profile file of one player past the tutorial who has conquered the
// territories and holds a best score in the first castle.
void writeProfile(const std::string& path, std::initializer_list<uint8_t> conquered, uint32_t firstCastleScore)
{
    writeCastleProfile(path, conquered, [&](cTarmol2Profile& p) { p.setLevelBestScore(firstCastleScore, 0, 0); });
}

// Whether the glow of a land of the classic levels' map (five a row from
// (360, 220), 140 apart) shows round it.
bool classicGlows(const tPicture& p, int place)
{
    const float x = 360.0f + 140.0f * float(place);
    return layoutCount(p, GLOW, x - 50, 180, x - 45, 260, 20) + layoutCount(p, GLOW, x + 45, 180, x + 50, 260, 20) >
           300;
}

// Whether the glow of a territory of the campaign map shows round it.
bool territoryGlows(const tPicture& p, float x, float y)
{
    return layoutCount(p, GLOW, x - 30, y - 23, x + 30, y - 18, 20) > 100;
}

// A click of the left button at the window point, the pointer first given
// time to settle there.
void clickAt(cVirtualDisplay& display, unsigned long window, tLayoutPoint at, std::chrono::milliseconds settle = 300ms)
{
    display.mouseMove(window, at.x, at.y);
    playFor(settle);
    display.mouseDown(1);
    playFor(120ms);
    display.mouseUp(1);
}

// Enter on the menu's button at the window point, the pointer resting on it.
void returnOn(cVirtualDisplay& display, unsigned long window, tLayoutPoint at)
{
    display.mouseMove(window, at.x, at.y);
    playFor(300ms);
    display.key("Return");
}

} // namespace

// The achievements page answers the arrow keys as soon as it shows, with
// the pointer nowhere near an icon: the frame starts on the first icon and
// follows the neighbours of each key, the name of the achievement under it
// written below the icons; past the last column the keys reach the next
// page's button.
TEST(CastleMenuPages, TheAchievementsPageFollowsTheArrowKeysFromTheStart)
{
    cVirtualDisplay display;
    if (!display.ok()) GTEST_SKIP() << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initTarmol2();", true);
    unsigned long window = 0;
    ASSERT_TRUE(startAsNewPlayer(display, run, window)) << run.log();
    const tPicture menu = waitForPicture(display, window, mainMenuShown);
    ASSERT_GT(menu.width, 0);
    // The pointer rests on the Achievements button, clear of where the
    // page's icons will be, and Enter opens the page.
    const tLayoutPoint button = windowPoint(menu, 560, 425);
    returnOn(display, window, button);
    const tPicture opened = waitForPicture(display, window, [](const tPicture& p) { return framed(p, 300, 200); });
    // The page comes up with the first icon, achievement 0, framed and named.
    ASSERT_TRUE(framed(opened, 300, 200)) << "the first icon framed as the page shows";
    EXPECT_GT(layoutCount(opened, INK, 440, 585, 840, 615, 40), 40) << "its name under the icons";

    // Page 0 lays its icons out five a row from (300, 200), 110 apart and
    // rows 90 apart.
    struct tMove {
        const char* key;
        float x, y;
    };
    auto walk = [&](std::initializer_list<tMove> moves) {
        for (const tMove& move : moves) {
            display.key(move.key);
            const tPicture shown =
                waitForPicture(display, window, [&](const tPicture& p) { return framed(p, move.x, move.y); });
            ASSERT_TRUE(framed(shown, move.x, move.y)) << move.key << " to " << move.x << ", " << move.y;
            EXPECT_GT(layoutCount(shown, INK, 440, 585, 840, 615, 40), 40) << "its name under the icons";
        }
    };
    walk({
        {"Right", 410, 200}, // 0's right neighbour, 2
        {"Up", 740, 290},    // 2's upper neighbour, 10
        {"Left", 630, 200},  // 10's left neighbour, 4
        {"Down", 300, 200},  // 4's lower neighbour, 0
        {"Right", 410, 200}, // 2 again
    });
    // Below 2 lies the back button: the frame goes, and Up from the button
    // brings it back on 2.
    display.key("Down");
    EXPECT_FALSE(
        framed(waitForPicture(display, window, [](const tPicture& p) { return !framed(p, 410, 200); }), 410, 200))
        << "the back button chosen";
    walk({{"Up", 410, 200}});

    // The pointer on achievement 8 frames it; once it has left the icon, the
    // first key frames 8 again and the next goes on from there.
    const tLayoutPoint eight = windowPoint(menu, 520, 290), empty = windowPoint(menu, 1220, 60);
    display.mouseMove(window, eight.x, eight.y);
    EXPECT_TRUE(
        framed(waitForPicture(display, window, [](const tPicture& p) { return framed(p, 520, 290); }), 520, 290))
        << "the icon under the pointer";
    display.mouseMove(window, empty.x, empty.y);
    EXPECT_FALSE(
        framed(waitForPicture(display, window, [](const tPicture& p) { return !framed(p, 520, 290); }), 520, 290))
        << "the frame leaves with the pointer";
    walk({
        {"Down", 520, 290}, // back on 8
        {"Down", 630, 200}, // 8's lower neighbour, 4
    });
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_FALSE(hasErrorLine(run.log())) << run.log();
}

// A player who has conquered the green land meets the classic levels: the
// pointer lights the territory of the map it is over, the map's classics
// button opens their map with a box that announces them the first time only,
// the arrow keys go from land to open land, the high scores list the
// player's best, the play button brings back the map the player left, and
// Enter there starts the level under the cursor.
TEST(CastleMenuPages, TheClassicLevelsAreAnnouncedOnceAndPlayReturnsToThem)
{
    cVirtualDisplay display;
    if (!display.ok()) GTEST_SKIP() << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initTarmol2();", true);
    const std::string profiles = castleProfilesFile(run);
    writeProfile(profiles, {0, 1, 2, 3, 4, 5, 6, 7, 9, 17, 18}, 12345);
    unsigned long window = 0;
    ASSERT_TRUE(startCastleMenu(display, run, window)) << run.log();
    pointerOffTheButtons(display, window);
    ASSERT_TRUE(pressUntil(display, run, "Return", "Map: territory")) << run.log();
    const tPicture map = waitForStillPicture(display, window);
    ASSERT_GT(map.width, 0);

    // The pointer over a territory lights it, and over another moves the light.
    for (const auto& [x, y] : {std::pair{345.0f, 153.0f}, {512.0f, 322.0f}}) {
        const tLayoutPoint at = windowPoint(map, x, y);
        display.mouseMove(window, at.x, at.y);
        const tPicture lit =
            waitForPicture(display, window, [&](const tPicture& p) { return territoryGlows(p, x, y); });
        EXPECT_TRUE(territoryGlows(lit, x, y)) << "the territory under the pointer at " << x << ", " << y;
    }

    // The classics button, bottom right.
    const tLayoutPoint classics = windowPoint(map, 1200, 680);
    clickAt(display, window, classics);
    ASSERT_TRUE(run.waitForLog("Classic levels announced")) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Escape", "Map of the classic levels shown")) << run.log();

    // The cursor starts on the first land not conquered, the third; Left goes
    // to the second and on to the first, Right to the third's locked
    // neighbour stays.
    const struct {
        const char* key;
        int place;
    } moves[] = {{"Left", 1}, {"Left", 0}, {"Right", 1}, {"Right", 2}, {"Right", 2}};
    EXPECT_TRUE(classicGlows(waitForPicture(display, window, [](const tPicture& p) { return classicGlows(p, 2); }), 2))
        << "the first open land not conquered";
    for (const auto& move : moves) {
        display.key(move.key);
        const tPicture shown =
            waitForPicture(display, window, [&](const tPicture& p) { return classicGlows(p, move.place); });
        EXPECT_TRUE(classicGlows(shown, move.place)) << move.key << " to land " << move.place;
    }

    // Esc leads to the main menu, where the high scores list the player's
    // score first, above the rows of nobody's.
    const tPicture back = pressUntilShown(display, window, "Escape", mainMenuShown);
    ASSERT_TRUE(mainMenuShown(back)) << run.log();
    const tLayoutPoint scoresButton = windowPoint(back, 560, 355), playButton = windowPoint(back, 560, 295);
    returnOn(display, window, scoresButton);
    const auto scores = [](const tPicture& p) {
        return !mainMenuShown(p) && layoutCount(p, INK, 440, 158, 840, 182, 40) > 40;
    };
    const tPicture table = waitForPicture(display, window, scores);
    ASSERT_TRUE(scores(table)) << "the high scores";
    const auto row = [&](int i) {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 400; ++x) {
                const tLayoutPoint at = windowPoint(table, 440.0f + float(x), 158.0f + 52.0f * float(i) + float(y));
                pixels.push_back(table.at(at.x, at.y));
            }
        return pixels;
    };
    EXPECT_NE(row(0), row(1)) << "the player's row unlike an empty one";
    EXPECT_EQ(row(1), row(2)) << "two empty rows alike";

    // Back on the main menu, its play button opens the classics' map again,
    // without the box.
    ASSERT_TRUE(mainMenuShown(pressUntilShown(display, window, "Escape", mainMenuShown))) << run.log();
    display.mouseMove(window, playButton.x, playButton.y);
    playFor(700ms);
    const size_t maps = run.logCount("Map: territory");
    ASSERT_TRUE(pressUntil(display, run, "Return", "Map of the classic levels shown")) << run.log();
    EXPECT_EQ(run.logCount("Map: territory"), maps) << "the classics' map, not the campaign's";
    EXPECT_EQ(run.logCount("Classic levels announced"), 1u) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Level sounds preloaded")) << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_FALSE(hasErrorLine(run.log())) << run.log();
}

// A hamster that has come up on the options page ducks away for good when
// the pointer clicks it.
TEST(CastleMenuPages, AClickedHamsterOnTheOptionsPageDucksAway)
{
    cVirtualDisplay display;
    if (!display.ok()) GTEST_SKIP() << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initTarmol2();", true);
    unsigned long window = 0;
    ASSERT_TRUE(startAsNewPlayer(display, run, window)) << run.log();
    const tPicture menu = waitForPicture(display, window, mainMenuShown);
    ASSERT_TRUE(mainMenuShown(menu)) << run.log();
    const tLayoutPoint options = windowPoint(menu, 640, 470), hamster = windowPoint(menu, 430, 560);
    returnOn(display, window, options);
    // The first hamster, left below the buttons, in the buttons' brown.
    const auto up = [](const tPicture& p) { return layoutCount(p, HAMSTER, 415, 545, 445, 575, 20) > 500; };
    ASSERT_TRUE(up(waitForPicture(display, window, up, 10s))) << "the hamster comes up";
    clickAt(display, window, hamster, 200ms);
    EXPECT_FALSE(up(waitForPicture(
        display, window, [&](const tPicture& p) { return !up(p); }, 5s)))
        << "the clicked hamster ducks away";
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_FALSE(hasErrorLine(run.log())) << run.log();
}

// The first castle won for the first time unlocks a power-up: back on the
// map its window shows over the bottom of the map until its close button
// is clicked.
TEST(CastleMenuPages, TheWindowOfAPowerUpJustUnlockedClosesByItsButton)
{
    cVirtualDisplay display;
    if (!display.ok()) GTEST_SKIP() << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initTarmol2();", true);
    writeProfile(castleProfilesFile(run), {}, 0);
    unsigned long window = 0;
    ASSERT_TRUE(startCastleMenu(display, run, window)) << run.log();
    pointerOffTheButtons(display, window);
    ASSERT_TRUE(pressUntil(display, run, "Return", "Map: territory 0 chosen")) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Level sounds preloaded")) << run.log();
    // Its monster's description closed, the typed win word, again when the
    // level was not yet reading the keys.
    if (run.waitForLogCount("Dialog 5 opens", 1, 5s)) {
        ASSERT_TRUE(pressUntil(display, run, "Return", "Dialog 5 closes")) << run.log();
    }
    bool won = false;
    for (int attempt = 0; attempt < 4 && !won; ++attempt) {
        for (const char letter : std::string("silvergullsatsunrise")) {
            display.key(std::string(1, letter));
            playFor(80ms);
        }
        won = run.waitForLogCount("Dialog 2 opens", 1, 5s);
    }
    ASSERT_TRUE(won) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Menu sequence backToMapFromGame")) << run.log();

    // The window's parchment across the bottom of the map.
    const auto shown = [](const tPicture& p) { return layoutCount(p, PARCHMENT, 440, 680, 840, 760, 12) > 8000; };
    const tPicture map = waitForPicture(display, window, shown, 15s);
    ASSERT_TRUE(shown(map)) << "the power-up's window\n" << run.log();
    const tLayoutPoint close = windowPoint(map, 830, 690);
    clickAt(display, window, close);
    EXPECT_FALSE(shown(waitForPicture(display, window, [&](const tPicture& p) { return !shown(p); })))
        << "the window closed";
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_FALSE(hasErrorLine(run.log())) << run.log();
}
