// The castle level objects' shots as a player meets them: the real program on
// the level of the level objects, a line drawn out into the field and left
// standing there, judged by the log.

#include <signal.h>

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "support/castlelevelrun.h"
#include "support/castlemenurun.h"
#include "support/programrun.h"
#include "support/waiting.h"

namespace {

using namespace std::chrono_literals;

// The dark tower's violet.
constexpr uint32_t DARK_TOWER = 0x591a73;

} // namespace

// A line drawn from the bottom edge up, right along the field and a little
// down again, and held there: the ballista's arrow flies at the player and
// ends where it meets the unfinished line.
TEST(CastleObjectHits, AnUnfinishedLineInTheFieldIsHitByTheBallistasArrow)
{
    cVirtualDisplay display;
    if (!display.ok()) GTEST_SKIP() << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initTarmol2();", true);
    const unsigned long window = startCastleLevel(display, run, "levels/sample/castle_objects.klf");
    ASSERT_NE(window, 0ul) << run.log();
    // The level is up once its objects show.
    const auto tower = [](const tPicture& p) { return pixelsOf(p, DARK_TOWER) > 60u; };
    ASSERT_TRUE(tower(waitForPicture(display, window, tower))) << run.log();
    playFor(1000ms);
    drawLine(display, {{"Up", 1500ms}, {"Right", 3800ms}, {"Down", 700ms}});
    // The ballista, top right, aims at the player below the line's top
    // stretch, and its arrow meets that stretch first.
    EXPECT_TRUE(run.waitForLog("Ballista arrow hit the player's line", 30s)) << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
}

// The dark tower alone in the middle of the field: a line drawn up from the
// bottom edge below it and right a little, and held there. The tower fires
// at the player while the line stands, and its homing cannonball ends on the
// line.
TEST(CastleObjectHits, AnUnfinishedLineBelowTheDarkTowerIsHitByItsCannonball)
{
    cVirtualDisplay display;
    if (!display.ok()) GTEST_SKIP() << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initTarmol2();", true);
    run.start(display.environment(), {"-loadLevel", "levels/sample/castle_dark_tower.klf"});
    ASSERT_TRUE(run.waitForLog("Main loop started")) << run.log();
    const unsigned long window = display.focusWindowOf(run.pid());
    ASSERT_NE(window, 0u) << run.log();
    const tPicture first = waitForAvatar(display, window);
    ASSERT_GE(castleAvatarIn(first).first, 0) << "no avatar on the field";
    cCastleField field(display, run, window, first);
    ASSERT_TRUE(field.holdUntil("Up", field.above(250))) << run.log();
    ASSERT_TRUE(field.holdUntil("Right", field.rightOf(740))) << run.log();
    EXPECT_TRUE(run.waitForLog("Dark tower cannonball hit the player's line", 30s)) << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_FALSE(hasErrorLine(run.log())) << run.log();
}
