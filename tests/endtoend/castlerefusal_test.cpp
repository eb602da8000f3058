// A capture that a level object refuses, as a player meets it on a sample
// level: the real program, keys from the virtual display, judged by its log.

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "support/castlelevelrun.h"
#include "support/castlemenurun.h"
#include "support/programrun.h"

namespace {

using namespace std::chrono_literals;

} // namespace

// The magic orb stands near the bottom edge of the fourth dark castle. A
// line round it is refused: nothing is taken and the field keeps its edge,
// so a second, smaller line inside the refused piece is taken.
TEST(CastleRefusal, ALineRoundTheMagicOrbIsRefusedAndTheFieldKeepsItsEdge)
{
    cVirtualDisplay display;
    if (!display.ok()) GTEST_SKIP() << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initTarmol2();", true);
    const unsigned long window = startCastleLevel(display, run, "levels/dark/04/dark_level_04.klf");
    ASSERT_NE(window, 0ul) << run.log();
    const tPicture first = waitForAvatar(display, window);
    ASSERT_GE(castleAvatarIn(first).first, 0) << "no avatar on the field";
    cCastleField field(display, run, window, first);
    // A click walks the avatar along the bottom edge to (420, 96); from there
    // up, left and down round the orb at (380, 220). The field's dragons and
    // the dark tower's cannonball may cut a line short and cost a life, which
    // puts the avatar back where the line began: the line is tried again, as
    // a player tries again, while he has lives (five at the start) to lose.
    int tries = 5;
    bool refused = false;
    while (!refused && tries-- > 0) {
        field.walkAlongBottomTo(420);
        if (field.holdUntil("Up", field.above(260)) && field.holdUntil("Left", field.leftOf(335)))
            field.holdUntil("Down", cCastleField::never, "Capture refused by magicOrb.000");
        refused = run.waitForLog("Capture refused by magicOrb.000", 2s);
    }
    ASSERT_TRUE(refused) << run.log();
    EXPECT_EQ(run.logCount("Capture taken"), 0u) << run.log();

    // Up, right and down again inside the piece just refused: had it been
    // cut off, the line would start off the field and be dropped.
    bool taken = false;
    while (!taken && tries-- > 0) {
        if (field.holdUntil("Up", field.above(140)) && field.holdUntil("Right", field.rightOf(385)))
            field.holdUntil("Down", cCastleField::never, "Capture taken");
        taken = run.waitForLog("Capture taken", 2s);
    }
    ASSERT_TRUE(taken) << run.log();
    EXPECT_EQ(run.logCount("Capture refused"), 1u) << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_FALSE(hasErrorLine(run.log())) << run.log();
}
