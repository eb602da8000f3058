// The end of the castle campaign as its player meets it: the real program on
// the sample data, a profile whose whole campaign is done (the developer key
// of a game started with -dbg completes it), the last territory won, the
// final victory, and the progress deleted from the profile settings.

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "game/tarmol2/profile/tarmol2profile.h"
#include "implementation/kernel/kernelcontext.h"
#include "support/castlemenurun.h"
#include "support/castleprofile.h"
#include "support/programrun.h"
#include "support/userfolder.h"

namespace {

using namespace std::chrono_literals;

// The menu's colours: a conquered territory, the crown, the greyed box that
// deletes a difficulty's progress, the buttons, the leaf beside the
// selected difficulty.
constexpr uint32_t CONQUERED = 0xd9261f, CROWN = 0xffd600, GREY = 0x737373, BUTTON = 0x8c541f, LEAF = 0x409933;

// The layout row the crown's pixels lie on on average; -1 when none shows.
float crownRow(const tPicture& p)
{
    const float scale = std::min(float(p.width) / 1280.0f, float(p.height) / 800.0f);
    const float top = (float(p.height) - 800.0f * scale) / 2;
    double sum = 0;
    size_t n = 0;
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x)
            if (colourDistance(p.at(x, y), CROWN) <= 12) sum += y, ++n;
    return n < 200 ? -1.0f : (float(sum / double(n)) - top) / scale;
}

} // namespace

// Every territory done, the map goes to the last one; a territory of three
// castles offers the choice of castle, and the classic levels have a map of
// their own; the last territory's win leads to the
// final victory, whose crown rises over the page, then to the high scores
// and the profile settings, which suggest another difficulty. There Delete
// on the easy difficulty asks first, and Yes empties it: the box that
// deletes goes from the page and the profile file no longer holds the win.
TEST(CastleCampaignEnd, TheLastTerritoryWonShowsTheFinalVictoryAndItsProgressCanBeDeleted)
{
    cVirtualDisplay display;
    if (!display.ok()) GTEST_SKIP() << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initTarmol2();", true);
    unsigned long window = 0;
    ASSERT_TRUE(startAsNewPlayer(display, run, window, {"-dbg"})) << run.log();
    const std::string profiles = castleProfilesFile(run);
    display.key("Insert");
    ASSERT_TRUE(waitUntil([&] { return castleProfileHasConquered(profiles, 16, 0); }, programDeadline(10s), 200ms))
        << "the developer key completes the campaign\n"
        << run.log();

    // Play: the map, every territory conquered, on the last one.
    ASSERT_TRUE(pressUntil(display, run, "Return", "Map: territory 16 chosen")) << run.log();
    const tPicture map = waitForPicture(
        display, window, [](const tPicture& p) { return layoutCount(p, CONQUERED, 0, 0, 1280, 800) > 20000; });
    EXPECT_GT(layoutCount(map, CONQUERED, 0, 0, 1280, 800), 20000) << "seventeen conquered territories";
    // The territory the key below leads to has three castles: Enter there
    // opens the choice of castle beside it, Esc closes it, and the key above
    // goes back to the last territory.
    const auto choice = [](const tPicture& p) { return layoutCount(p, BUTTON, 990, 260, 1220, 460) > 10000; };
    EXPECT_FALSE(choice(map));
    display.key("Down");
    playFor(400ms);
    const tPicture castles = pressUntilShown(display, window, "Return", choice);
    ASSERT_TRUE(choice(castles)) << "the three castles to choose from\n" << run.log();
    const tPicture closed = pressUntilShown(display, window, "Escape", [&](const tPicture& p) { return !choice(p); });
    ASSERT_FALSE(choice(closed)) << run.log();
    // The key below it leads on to the classic levels: their own map of
    // fifteen lands, all conquered too.
    const auto classics = [](const tPicture& p) { return layoutCount(p, CONQUERED, 0, 0, 1280, 800) > 60000; };
    EXPECT_FALSE(classics(closed));
    display.key("Down");
    playFor(400ms);
    const tPicture classicMap = pressUntilShown(display, window, "Return", classics);
    ASSERT_TRUE(classics(classicMap)) << "the classic levels' map\n" << run.log();
    // Their first visit announces them in a box over the map, which Esc closes.
    ASSERT_TRUE(run.waitForLog("Classic levels announced")) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Escape", "Map of the classic levels shown")) << run.log();
    // Esc there leads back to the main menu, whose play button brings back
    // the map the player left, the classics'; its button top left leads to
    // the campaign's map, on the last territory.
    const auto mainMenu = [](const tPicture& p) { return layoutCount(p, 0xf2f2fa, 0, 0, 1280, 800, 16) > 10000; };
    ASSERT_TRUE(mainMenu(pressUntilShown(display, window, "Escape", mainMenu))) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Map of the classic levels shown")) << run.log();
    const float scale = std::min(float(classicMap.width) / 1280.0f, float(classicMap.height) / 800.0f);
    display.mouseMove(window, int((float(classicMap.width) - 1280.0f * scale) / 2 + 120.0f * scale),
                      int((float(classicMap.height) - 800.0f * scale) / 2 + 220.0f * scale));
    playFor(300ms);
    display.mouseDown(1);
    playFor(120ms);
    display.mouseUp(1);
    ASSERT_TRUE(run.waitForLog("Map: territory 16 chosen")) << run.log();
    playFor(500ms);
    ASSERT_TRUE(pressUntil(display, run, "Return", "Level sounds preloaded: 42 of 42")) << run.log();

    // The typed win word; again when the level was not yet reading the keys.
    bool won = false;
    for (int attempt = 0; attempt < 4 && !won; ++attempt) {
        for (const char letter : std::string("silvergullsatsunrise")) {
            display.key(std::string(1, letter));
            playFor(80ms);
        }
        won = run.waitForLog("Dialog 2 opens", 5s);
    }
    ASSERT_TRUE(won) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Menu sequence showFinalWin")) << run.log();

    // The crown comes up from under the page's bottom edge.
    const tPicture crownIn = waitForPicture(display, window, [](const tPicture& p) { return crownRow(p) > 0.0f; });
    const float from = crownRow(crownIn);
    ASSERT_GT(from, 0.0f) << "the final victory's crown";
    const tPicture crownUp = waitForPicture(
        display, window, [&](const tPicture& p) { return crownRow(p) > 0.0f && crownRow(p) < from - 40.0f; });
    EXPECT_LT(crownRow(crownUp), from - 40.0f) << "the crown rises";

    // OK: the high scores; OK: the profile settings under their suggestion;
    // OK: the settings with every difficulty, the easy one to be deleted.
    const auto normalShown = [](const tPicture& p) { return layoutCount(p, BUTTON, 480, 300, 720, 320) > 2000; };
    const tPicture settings = pressUntilShown(display, window, "Return", normalShown);
    ASSERT_TRUE(normalShown(settings)) << "the settings' difficulties\n" << run.log();
    ASSERT_GT(layoutCount(settings, GREY, 780, 230, 820, 270), 800) << "the easy progress can be deleted";

    // Delete asks over the page about the difficulty whose button has the
    // keys, and marks it with the leaf; its first answer is No. Up goes to
    // the next button until the easy one is asked about: Right, then Yes.
    const auto asked = [&](const tPicture& p) { return !normalShown(p); };
    const auto easyMarked = [](const tPicture& p) { return layoutCount(p, LEAF, 418, 238, 442, 262) > 200; };
    bool easyAsked = false;
    for (int attempt = 0; attempt < 6 && !easyAsked; ++attempt) {
        display.key("Delete");
        const tPicture box = waitForPicture(display, window, asked, 3s);
        if (asked(box) && easyMarked(box)) {
            easyAsked = true;
        } else {
            if (asked(box)) pressUntilShown(display, window, "Return", normalShown);
            display.key("Up");
            playFor(300ms);
        }
    }
    ASSERT_TRUE(easyAsked) << run.log();
    display.key("Right");
    playFor(300ms);
    const tPicture deleted = pressUntilShown(display, window, "Return", normalShown);
    EXPECT_TRUE(normalShown(deleted)) << "back on the settings";
    EXPECT_LT(layoutCount(deleted, GREY, 780, 230, 820, 270), 50) << "nothing left to delete";
    EXPECT_TRUE(waitUntil([&] { return !castleProfileHasConquered(profiles, 16, 0); }, programDeadline(10s), 200ms))
        << "the deleted progress is saved\n"
        << run.log();
    EXPECT_TRUE(run.running()) << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_FALSE(hasErrorLine(run.log())) << run.log();
}
