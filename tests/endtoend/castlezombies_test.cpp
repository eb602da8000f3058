// The castle game's hidden zombie mode as a player finds it: the real program
// on the sample data, a fresh profile, the secret word typed on the main menu
// and the first castle played with its graves, judged by the picture and the log.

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

// A grave's moss grey-green.
constexpr uint32_t GRAVE = 0x667359;

} // namespace

// The word typed on the main menu switches the mode on; the first castle
// then holds its graves (the tower and the near flag stay out). A line left
// of the start that reaches no grave is taken like any capture, the graves
// go on letting zombies out, and the grave the level places on the border is
// moved in before it wakes.
TEST(CastleZombies, InTheFirstCastlesGraveyardACaptureThatMissesTheGravesIsTaken)
{
    cVirtualDisplay display;
    if (!display.ok()) GTEST_SKIP() << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initTarmol2();", true);
    unsigned long window = 0;
    ASSERT_TRUE(startAsNewPlayer(display, run, window)) << run.log();
    for (const char letter : std::string("PURPLEOTTERSDANCING")) {
        display.key(std::string(1, letter));
        playFor(100ms);
    }
    ASSERT_TRUE(run.waitForLog("Zombie mode on")) << run.log();
    EXPECT_TRUE(run.waitForLog("Screen /Windows/hud shows /Windows/hud_zombie")) << run.log();
    EXPECT_TRUE(run.waitForLog("Top texture /Common/toptexture/top_texture_zombie.ktf")) << run.log();

    // The box's OK, then play: the map comes up on the first castle.
    ASSERT_TRUE(pressUntil(display, run, "Return", "Map: territory 0 chosen")) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Dialog 5 opens")) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Dialog 5 closes")) << run.log();

    // Three graves of about 19 x 22 pixels each at the window's scale.
    const tPicture graves =
        waitForPicture(display, window, [](const tPicture& p) { return pixelsOf(p, GRAVE, 10) > 900u; });
    EXPECT_GT(pixelsOf(graves, GRAVE, 10), 900u) << "the graves show";
    // Along the edge to the left, up, left and back down: a small piece well
    // away from the graves.
    const tPicture first = waitForAvatar(display, window);
    ASSERT_GE(castleAvatarIn(first).first, 0) << "no avatar on the field";
    cCastleField field(display, run, window, first);
    ASSERT_TRUE(field.holdUntil("Left", field.leftOf(483))) << run.log();
    EXPECT_TRUE(field.captureUpLeftDown(200, 423)) << run.log();
    EXPECT_EQ(run.logCount("Capture refused"), 0u) << run.log();
    ASSERT_TRUE(run.waitForLogCount("A zombie leaves the grave at", 3, 40s)) << run.log();
    EXPECT_EQ(run.logCount("A zombie leaves the grave at 34, 400"), 0u) << "the border grave is moved in\n"
                                                                        << run.log();
    EXPECT_TRUE(run.running()) << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_FALSE(hasErrorLine(run.log())) << run.log();
}
