// The castle game's hidden zombie mode as a player finds it: the real program
// on the sample data, a fresh profile, the secret word typed on the main menu
// and the first castle played with its graves, judged by the picture and the log.

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/programrun.h"

namespace {

using namespace std::chrono_literals;

// A grave's moss grey-green and the sickly green of one about to open.
constexpr uint32_t GRAVE = 0x667359, GRAVE_GLOW = 0x99ff4c;

size_t pixelsOf(const tPicture& picture, uint32_t rgb)
{
    size_t n = 0;
    for (uint32_t p : picture.pixels) n += colourDistance(p, rgb) <= 10;
    return n;
}

bool hasErrorLine(const std::string& log)
{
    for (size_t start = 0; start < log.size();) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        if (log.compare(start, 3, "ERR") == 0) return true;
        start = end + 1;
    }
    return false;
}

} // namespace

// The word typed on the main menu switches the mode on and a box says so;
// the first castle then holds its graves (the tower and the near flag stay
// out), each glows before it opens and lets a zombie out, and the grave the
// level places on the border is moved in before it wakes.
TEST(CastleZombies, TheSecretWordTurnsTheFirstCastleIntoAGraveyard)
{
    cVirtualDisplay display;
    if (!display.ok()) GTEST_SKIP() << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initTarmol2();", true);
    run.start(display.environment());
    ASSERT_TRUE(run.waitForLog("Main loop started")) << run.log();
    const unsigned long window = display.focusWindowOf(run.pid());
    ASSERT_NE(window, 0ul) << run.log();
    ASSERT_TRUE(run.waitForLog("Menu built")) << run.log();
    playFor(700ms);
    for (const char* key : {"a", "n", "n", "a", "Return", "Return", "Return"}) {
        display.key(key);
        playFor(350ms);
    }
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
        waitForPicture(display, window, [](const tPicture& p) { return pixelsOf(p, GRAVE) > 900u; });
    EXPECT_GT(pixelsOf(graves, GRAVE), 900u) << "the graves show";
    const tPicture glowing = waitForPicture(
        display, window, [](const tPicture& p) { return pixelsOf(p, GRAVE_GLOW) > 100u; }, 30s);
    EXPECT_GT(pixelsOf(glowing, GRAVE_GLOW), 100u) << "a grave glows before it opens";
    ASSERT_TRUE(run.waitForLogCount("A zombie leaves the grave at", 3, 40s)) << run.log();
    EXPECT_EQ(run.logCount("A zombie leaves the grave at 34, 400"), 0u) << "the border grave is moved in\n"
                                                                        << run.log();
    EXPECT_TRUE(run.running()) << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_FALSE(hasErrorLine(run.log())) << run.log();
}
