// The castle game's defenders as a player meets them: the real program on a
// defended sample level, keys from the virtual display, judged by its log and
// its picture.

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/castlelevelrun.h"
#include "support/castlemenurun.h"
#include "support/programrun.h"

namespace {

using namespace std::chrono_literals;

// The orc tower's rust brown, as the flat shader draws it.
constexpr uint32_t ORC_TOWER = 0x8c4d26;
// The green gate's oak and the parchment of the HUD's boxes.
constexpr uint32_t GREEN_GATE = 0x7d5523, PARCHMENT = 0xdec78c;

} // namespace

TEST(CastleDefenders, ALineDrawnIntoTheOrcTowerIsLostAndTheTowerStands)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initTarmol2();", true);
    const unsigned long window = startCastleLevel(display, run, "levels/orc_blt/01/orc_level_01.klf");
    ASSERT_NE(window, 0ul) << run.log();
    // The tower stands just above the player's start on the bottom edge.
    const tPicture before =
        waitForPicture(display, window, [](const tPicture& p) { return pixelsOf(p, ORC_TOWER) > 300u; });
    EXPECT_GT(pixelsOf(before, ORC_TOWER), 300u);

    // Straight up from the start: the line runs into the tower.
    display.keyDown("Up");
    const bool hit = run.waitForLog("Tower hit the player", 5s);
    display.keyUp("Up");
    ASSERT_TRUE(hit) << run.log();
    // The player comes back to the start of the lost line; the tower still
    // stands after the time it would take to fall.
    playFor(1500ms);
    const tPicture after = captureWindow(display, window);
    EXPECT_GT(pixelsOf(after, ORC_TOWER), 300u);
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_FALSE(hasErrorLine(run.log())) << run.log();
}

// The green castle's corner taken in one capture from the start: the line
// around the key, the tower and the flag wins the level with the patrol, the
// zombie, the bat and the dragons still roaming the rest of the field, and
// the first win unlocks an achievement, whose banner shows at the top.
TEST(CastleDefenders, OneCaptureAroundTheCornerWinsAndShowsTheAchievementBanner)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initTarmol2();", true);
    const unsigned long window = startCastleLevel(display, run, "levels/green_blt/13/green_level_13.klf");
    ASSERT_NE(window, 0ul) << run.log();
    const auto banner = [](const tPicture& p) {
        size_t n = 0;
        for (int32_t y = 0; y < p.height / 5; ++y)
            for (int32_t x = 0; x < p.width; ++x) n += colourDistance(p.at(x, y), PARCHMENT) <= 12;
        return n;
    };
    const tPicture start =
        waitForPicture(display, window, [](const tPicture& p) { return pixelsOf(p, GREEN_GATE) > 300u; });
    ASSERT_GT(pixelsOf(start, GREEN_GATE), 300u) << "the level shows";
    EXPECT_LT(banner(start), 100u);

    const tPicture first = waitForAvatar(display, window);
    ASSERT_GE(castleAvatarIn(first).first, 0) << "no avatar on the field";
    cCastleField field(display, run, window, first);
    ASSERT_TRUE(field.captureUpLeftDown(200, 446)) << run.log();
    EXPECT_TRUE(run.waitForLog("Dialog 2 opens", 20s)) << run.log();
    const tPicture won = waitForPicture(display, window, [&](const tPicture& p) { return banner(p) > 5000u; });
    EXPECT_GT(banner(won), 5000u) << "the achievement banner";
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_FALSE(hasErrorLine(run.log())) << run.log();
}

// The orc castle's black dragon spits a volley of three fireballs, which fly
// off across the field and go out at its edge; only when all three are out
// does it fire again, from where it has flown to meanwhile.
TEST(CastleDefenders, TheBlackDragonFiresAgainOnceItsVolleyHasLeftTheField)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initTarmol2();", true);
    run.start(display.environment(), {"-loadLevel", "levels/orc_blt/01/orc_level_01.klf"});
    ASSERT_TRUE(run.waitForLog("Main loop started")) << run.log();
    ASSERT_TRUE(run.waitForLog("Black dragon fires at")) << run.log();
    const size_t first = run.log().find("Black dragon fires at");
    ASSERT_TRUE(run.waitForLogCount("Black dragon fires at", 2)) << run.log();
    const std::string log = run.log();
    const size_t second = log.find("Black dragon fires at", first + 1);
    const auto lineAt = [&](size_t at) { return log.substr(at, log.find('\n', at) - at); };
    EXPECT_NE(lineAt(first), lineAt(second)) << "the dragon flies between its volleys";
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_FALSE(hasErrorLine(run.log())) << run.log();
}

// The bone dragon alone in its corner of the sample level: a box drawn off
// the bottom edge and on to the right edge closes round it, and the capture
// takes the dragon, whose notice the rules count as its points.
TEST(CastleDefenders, ABoxClosedRoundTheBoneDragonCapturesIt)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initTarmol2();", true);
    const unsigned long window = startCastleLevel(display, run, "levels/sample/castle_bone_dragon.klf");
    ASSERT_NE(window, 0ul) << run.log();
    const tPicture first = waitForAvatar(display, window);
    ASSERT_GE(castleAvatarIn(first).first, 0) << "no avatar on the field";
    cCastleField field(display, run, window, first);
    // A dragon that reaches the line costs a life and puts the avatar back
    // where the line began, on the bottom edge: the box is tried again.
    bool taken = false;
    for (int attempt = 0; attempt < 3 && !taken; ++attempt) {
        ASSERT_TRUE(field.holdUntil("Right", field.rightOf(800))) << run.log();
        const size_t hits = run.logCount("hit the player");
        if (field.holdUntil("Up", field.above(560), "hit the player") && run.logCount("hit the player") == hits)
            field.holdUntil("Right", cCastleField::never, "Capture taken");
        taken = run.waitForLog("Capture taken", 2s);
        if (!taken) playFor(2500ms); // out of the protection a hit gives
    }
    ASSERT_TRUE(taken) << run.log();
    EXPECT_TRUE(run.waitForLog("Captured dragonBone at", 5s)) << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_FALSE(hasErrorLine(run.log())) << run.log();
}
