// The castle campaign as a player with some progress meets it: the real
// program on the sample data over a profile file the test writes as the game
// does, the castles played from the menu, judged by the log and the picture.

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "game/tarmol2/tarmol2.h"
#include "support/castlelevelrun.h"
#include "support/castlemenurun.h"
#include "support/castleprofile.h"
#include "support/programrun.h"

namespace {

using namespace std::chrono_literals;

// The new land's marker on its page, in the menu's icon violet.
constexpr uint32_t ICON = 0xcc8cf2;

// A profile file of one player past the tutorial who has conquered the
// territories and holds the best score of a castle not yet conquered.
void writeProfile(const std::string& path, std::initializer_list<uint8_t> conquered, uint32_t bestScore = 0)
{
    writeCastleProfile(path, conquered, [&](cTarmol2Profile& p) {
        if (bestScore) p.setLevelBestScore(bestScore, 5, 0);
    });
}

// Plays the castle that is loading to its win: its monster's description
// closed if it has one, then the typed win word, again when the level was
// not yet reading the keys.
bool winTheCastle(cVirtualDisplay& display, cProgramRun& run, size_t levelsBefore)
{
    if (!run.waitForLogCount("Level sounds preloaded", levelsBefore + 1)) return false;
    const size_t described = run.logCount("Dialog 5 opens"), won = run.logCount("Dialog 2 opens");
    if (run.waitForLogCount("Dialog 5 opens", described + 1, 3s) &&
        !pressUntil(display, run, "Return", "Dialog 5 closes"))
        return false;
    for (int attempt = 0; attempt < 4; ++attempt) {
        for (const char letter : std::string("silvergullsatsunrise")) {
            display.key(std::string(1, letter));
            playFor(80ms);
        }
        if (run.waitForLogCount("Dialog 2 opens", won + 1, 5s)) return true;
    }
    return false;
}

// Up, left and down round the flag and the tower beside the first castle's
// start, judged by where the avatar shows; true once the capture is taken.
// The tower's cannonball may cut the line and cost a life, which puts the
// avatar back where the line began: the line is tried again.
bool captureBesideTheStart(cVirtualDisplay& display, cProgramRun& run, unsigned long window, const tPicture& first)
{
    cCastleField field(display, run, window, first);
    for (int attempt = 0; attempt < 3; ++attempt) {
        const size_t hits = run.logCount("hit the player");
        const auto unhurt = [&] { return run.logCount("hit the player") == hits; };
        if (field.holdUntil("Up", field.above(245), "hit the player") && unhurt() &&
            field.holdUntil("Left", field.leftOf(515), "hit the player") && unhurt())
            field.holdUntil("Down", cCastleField::never, "Capture taken");
        if (run.waitForLog("Capture taken", 2s)) return true;
        playFor(2500ms); // out of the protection a hit gives
    }
    return false;
}

} // namespace

// The green land's last territory has two castles: the first one's win goes
// on to the second, whose win conquers the territory and takes the player
// back to the map, where a page announces the new land (its marker shows)
// before the map comes back.
TEST(CastleProgress, ConqueringTheGreenLandsLastTerritoryAnnouncesTheNextLand)
{
    cVirtualDisplay display;
    if (!display.ok()) GTEST_SKIP() << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initTarmol2();", true);
    writeProfile(castleProfilesFile(run), {0, 1, 2, 3, 4, 5, 6, 7});
    unsigned long window = 0;
    ASSERT_TRUE(startCastleMenu(display, run, window)) << run.log();
    pointerOffTheButtons(display, window);
    ASSERT_TRUE(pressUntil(display, run, "Return", "Map: territory 9 chosen")) << run.log();
    const size_t levels = run.logCount("Level sounds preloaded");
    ASSERT_TRUE(pressUntil(display, run, "Return", "Level sounds preloaded")) << run.log();

    ASSERT_TRUE(winTheCastle(display, run, levels)) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Menu sequence retryAndContinue")) << run.log();
    ASSERT_TRUE(winTheCastle(display, run, levels + 1)) << run.log();
    const auto marker = [](const tPicture& p) { return layoutCount(p, ICON, 590, 270, 690, 370) > 3000; };
    const tPicture announced = pressUntilShown(display, window, "Return", marker);
    ASSERT_TRUE(marker(announced)) << "the new land's page\n" << run.log();
    EXPECT_TRUE(run.waitForLog("Menu sequence backToMapFromGame")) << run.log();
    // Its OK goes on to the map.
    const tPicture map = pressUntilShown(display, window, "Return", [&](const tPicture& p) { return !marker(p); });
    EXPECT_FALSE(marker(map)) << run.log();
    EXPECT_TRUE(run.running()) << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_FALSE(hasErrorLine(run.log())) << run.log();
}

// The score a player carries into a castle counts towards the extra lives:
// 10 points short of the first, the first capture of the first castle earns
// it, and the level goes on to its win.
TEST(CastleProgress, TheCaptureThatTakesTheScorePastTheMarkEarnsAnExtraLife)
{
    cVirtualDisplay display;
    if (!display.ok()) GTEST_SKIP() << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initTarmol2();", true);
    writeProfile(castleProfilesFile(run), {}, 99990);
    unsigned long window = 0;
    ASSERT_TRUE(startCastleMenu(display, run, window)) << run.log();
    pointerOffTheButtons(display, window);
    // Play, the story, the ruined castle rebuilt part by part (a page still
    // coming up takes no key), then the map on the first castle.
    bool castlePage = false;
    for (int i = 0; i < 6 && !castlePage; ++i) {
        display.key("Return");
        playFor(800ms);
        castlePage = pressUntil(display, run, "space", "Glitter bursts at 400, 360", 2s);
    }
    ASSERT_TRUE(castlePage) << run.log();
    for (const char* at : {"520, 360", "640, 360", "400, 440", "520, 440", "640, 440", "400, 520", "520, 520"})
        ASSERT_TRUE(pressUntil(display, run, "space", std::string("Glitter bursts at ") + at)) << run.log();
    ASSERT_TRUE(enterTheFirstCastle(display, run)) << run.log();
    const tPicture first = waitForAvatar(display, window);
    ASSERT_GE(castleAvatarIn(first).first, 0) << "no avatar on the field";
    EXPECT_EQ(run.logCount("Extra life at"), 0u) << run.log();
    ASSERT_TRUE(captureBesideTheStart(display, run, window, first)) << run.log();
    EXPECT_TRUE(run.waitForLog("Extra life at 100000 points")) << run.log();
    EXPECT_TRUE(run.waitForLog("Dialog 2 opens")) << run.log();
    EXPECT_EQ(run.logCount("Extra life at"), 1u) << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_FALSE(hasErrorLine(run.log())) << run.log();
}

// A player on the hardest difficulty with a score on every other castle and
// every other territory conquered wins the first castle by a capture: the
// campaign is then done with a score everywhere at that difficulty, which
// earns its achievement, kept in the profile file.
TEST(CastleProgress, TheLastCastleWonWithAScoreOnTheHardestDifficultyEarnsItsAchievement)
{
    // Achievement 1: every castle won with a score on the hardest difficulty.
    constexpr uint8_t HARDEST = 3, EVERY_CASTLE_ON_THE_HARDEST = 1;
    cVirtualDisplay display;
    if (!display.ok()) GTEST_SKIP() << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initTarmol2();", true);
    const std::string profiles = castleProfilesFile(run);
    writeCastleProfile(profiles, {}, [&](cTarmol2Profile& p) {
        p.setDifficulty(HARDEST);
        for (uint8_t t = 0; t < TARMOL2_NUM_TERRITORIES; ++t) {
            if (t) p.setTerritoryCompleted(t);
            for (uint8_t c = t ? 0 : 1; c < p.getNumTerritoryCastles(t); ++c) p.setLevelBestScore(5000, t, c);
        }
    });
    unsigned long window = 0;
    ASSERT_TRUE(startCastleMenu(display, run, window)) << run.log();
    pointerOffTheButtons(display, window);
    ASSERT_TRUE(enterTheFirstCastle(display, run)) << run.log();
    playFor(1500ms);
    // Up, left and down round the flag and the tower beside the start, by
    // timed keys from a set moment: the tower fires often on this difficulty,
    // and a line judged by the picture, or started as soon as the avatar
    // shows, meets its cannonball on a loaded machine. A line the cannonball
    // cuts all the same costs a life and brings the player back to the
    // start: it is drawn once more from there (the second life is the last).
    bool won = false;
    for (int attempt = 0; attempt < 2 && !won; ++attempt) {
        const size_t cuts = castleLineCuts(run);
        drawLine(display, {{"Up", 1000ms}, {"Left", 1200ms}, {"Down", 2000ms}});
        const auto hitOrWon = [&] { return castleLineCuts(run) > cuts || run.logCount("Dialog 2 opens"); };
        waitUntil(hitOrWon, programDeadline(10s), 50ms);
        won = run.logCount("Dialog 2 opens") > 0;
        if (!won) {
            playFor(1500ms);
            waitForAvatar(display, window);
            playFor(1500ms);
        }
    }
    ASSERT_TRUE(won) << run.log();
    const auto earned = [&] {
        bool has = false;
        inUserFolder("", [&] {
            cTarmol2Profile profile;
            profile.load(profiles.c_str());
            has = profile.getNumPlayers() == 1 && profile.getAchievementCompleted(EVERY_CASTLE_ON_THE_HARDEST);
        });
        return has;
    };
    EXPECT_TRUE(waitUntil(earned, programDeadline(10s), 200ms)) << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_FALSE(hasErrorLine(run.log())) << run.log();
}

// A castle played from the menu fades its objects in after its field: the
// first castle's catapult, far from the start, is not there yet when the
// field and the HUD first show, and comes up with the rest.
TEST(CastleProgress, TheFirstCastlesCatapultFadesInWithTheLevel)
{
    // The catapult's light wood, in the layout box round where it stands;
    // the HUD's green bar along the bottom, drawn in full from the start.
    constexpr uint32_t CATAPULT = 0xd9b373, HUD_BAR = 0x1f591f;
    const auto catapult = [](const tPicture& p) { return layoutCount(p, CATAPULT, 170, 120, 230, 180); };
    const auto hudShows = [](const tPicture& p) { return layoutCount(p, HUD_BAR, 20, 745, 1260, 790) > 40000; };
    cVirtualDisplay display;
    if (!display.ok()) GTEST_SKIP() << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initTarmol2();", true);
    writeProfile(castleProfilesFile(run), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    unsigned long window = 0;
    ASSERT_TRUE(startCastleMenu(display, run, window)) << run.log();
    pointerOffTheButtons(display, window);
    ASSERT_TRUE(pressUntil(display, run, "Return", "Map: territory 0 chosen")) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Level sounds preloaded")) << run.log();
    bool fieldWithoutCatapult = false;
    const tPicture shown = waitForPicture(
        display, window,
        [&](const tPicture& p) {
            fieldWithoutCatapult = fieldWithoutCatapult || (hudShows(p) && catapult(p) < 10);
            return hudShows(p) && catapult(p) > 60;
        },
        20s);
    EXPECT_TRUE(fieldWithoutCatapult) << "the catapult came up with the field's first picture";
    EXPECT_GT(catapult(shown), 60) << "the catapult never came up";
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_FALSE(hasErrorLine(run.log())) << run.log();
}
