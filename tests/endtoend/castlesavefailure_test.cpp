// The castle game when its player's folder cannot take the profile: the real
// program on the sample data, a new player through the menu, the picture
// read off the virtual display.

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "support/castlemenurun.h"
#include "support/programrun.h"

namespace {

using namespace std::chrono_literals;

// The menu's parchment and the box buttons' brown.
constexpr uint32_t PARCHMENT = 0xdbc794, BUTTON = 0x8c541f;

// The message box: its words on parchment at 350 and its OK button at 440.
bool boxShown(const tPicture& p)
{
    return layoutCount(p, PARCHMENT, 440, 330, 840, 370, 10) > 3000 &&
           layoutCount(p, PARCHMENT, 440, 340, 840, 362, 10, true) > 150 &&
           layoutCount(p, BUTTON, 590, 430, 690, 450, 10) > 1500;
}

} // namespace

// A folder stands where the profile file should be: no save gets through, a
// box over the menu says so once, its OK leads back to the page it covered,
// and the game goes on.
TEST(CastleSaveFailure, ASaveThatFailsIsShownInAMessageBoxOverTheMenu)
{
    cVirtualDisplay display;
    if (!display.ok()) GTEST_SKIP() << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initTarmol2();", true);
    // Folders where the profile file and the copy a damaged one is kept as
    // should be: no save can replace them, whoever runs the test (permissions
    // do not hold back the superuser).
    const std::string folder = run.userFolder("Tarmol2") + "profiles.dat";
    for (const char* end : {"", ".bad"}) {
        std::filesystem::create_directories(folder + end);
        std::ofstream(folder + end + "/in the way") << "not a profile";
    }
    unsigned long window = 0;
    ASSERT_TRUE(startCastleMenu(display, run, window)) << run.log();
    playFor(700ms);
    // The game saves its settings as it starts: that first failure is shown
    // over the profile page.
    ASSERT_TRUE(run.waitForLog("could not be written: Is a directory")) << run.log();
    ASSERT_TRUE(run.waitForLog("Message box: Your progress was not saved! profiles.dat: Is a directory", 10s))
        << run.log();
    const tPicture shown = waitForPicture(display, window, boxShown);
    EXPECT_TRUE(boxShown(shown)) << "the message box with its words";
    // OK leads back to the profile page, with its own buttons at the bottom.
    const tPicture after = pressUntilShown(display, window, "Return", [](const tPicture& p) { return !boxShown(p); });
    EXPECT_FALSE(boxShown(after)) << "OK closes the box";
    EXPECT_GT(layoutCount(after, BUTTON, 460, 630, 820, 650, 10), 3000) << "the profile page's buttons";
    // A new profile fails to save too: the log says so, the player was told once.
    const size_t failures = run.logCount("could not be written");
    for (const char* key : {"Return", "a", "n", "n", "a", "Return"}) {
        display.key(key);
        playFor(350ms);
    }
    EXPECT_TRUE(run.waitForLogCount("could not be written", failures + 1)) << run.log();
    EXPECT_EQ(run.logCount("Message box: Your progress was not saved!"), 1u) << run.log();
    EXPECT_TRUE(run.running()) << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
}
