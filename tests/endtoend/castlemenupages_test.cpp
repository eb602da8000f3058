// The castle menu's pages walked as a player walks them: the real program on
// the sample data, keys and the pointer from the virtual display, judged by
// the picture and the log.

#include <signal.h>

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "support/castlemenurun.h"
#include "support/programrun.h"

namespace {

using namespace std::chrono_literals;

// The frame round the achievement under the cursor; the ink of the menu's
// captions; the main menu's clouds.
constexpr uint32_t GLOW = 0xfff28c, INK = 0x3c1802, CLOUD = 0xf2f2fa;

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
    ASSERT_TRUE(startCastleMenu(display, run, window)) << run.log();
    typeNewProfile(display);
    const tPicture menu = waitForPicture(display, window, mainMenuShown);
    ASSERT_GT(menu.width, 0);
    // The pointer rests on the Achievements button, clear of where the
    // page's icons will be, and Enter opens the page.
    const tLayoutPoint button = windowPoint(menu, 560, 425);
    display.mouseMove(window, button.x, button.y);
    playFor(300ms);
    display.key("Return");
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
    });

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
