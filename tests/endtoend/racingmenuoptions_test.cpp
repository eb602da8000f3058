// The racing game's profile and option pages as a new player uses them: the
// real program runs on the sample data and takes keys from a virtual
// display; the player types a name, changes the volumes, a control and a
// video setting, the program starts itself again for the video change, and
// everything is still there, the video change in effect, after a second start.

#include <signal.h>

#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "game/brevoldtrack/profile/brevoldtrackprofile.h"
#include "implementation/kernel/kernelcontext.h"
#include "support/programrun.h"

namespace {

using namespace std::chrono_literals;

void press(cVirtualDisplay& display, const char* key, int times = 1)
{
    for (int i = 0; i < times; ++i) {
        display.key(key);
        std::this_thread::sleep_for(250ms);
    }
}

// The log after the last time it held the text; empty when it does not.
std::string after(const std::string& log, const std::string& text)
{
    const size_t at = log.rfind(text);
    return at == std::string::npos ? std::string() : log.substr(at);
}

void startAtMainMenu(cProgramRun& run, cVirtualDisplay& display)
{
    run.start(display.environment(), {"-autousertest"});
    ASSERT_TRUE(run.waitForLog("Active page: MainMenu", 30s)) << run.log();
    ASSERT_NE(display.focusWindowOf(run.pid()), 0ul) << run.log();
    ASSERT_TRUE(run.waitForLog("Load finished:", 20s)) << run.log();
}

} // namespace

TEST(RacingMenuOptions, ANewPlayerKeepsNameOptionsAndControlsAcrossRestarts)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("vyrant", "", true);
    ASSERT_NO_FATAL_FAILURE(startAtMainMenu(run, display));

    // No profile yet: the profile page asks for a name at once.
    press(display, "Down", 3);
    press(display, "Return");
    ASSERT_TRUE(run.waitForLog("Active input field: input0", 5s)) << run.log();
    press(display, "space"); // dropped: a name does not start with a space
    press(display, "a");
    press(display, "n");
    press(display, "n");
    press(display, "a");
    press(display, "Return");
    ASSERT_TRUE(run.waitForLog("New profile <ANNA> in slot 0", 5s)) << run.log();
    ASSERT_TRUE(run.waitForLog("Active page: MessageBox2", 5s)) << run.log();
    press(display, "Return"); // back to the main menu

    // Options: the sound volume down one step, the music two.
    press(display, "Down", 4);
    press(display, "Return");
    ASSERT_TRUE(run.waitForLog("Active page: Options", 5s)) << run.log();
    press(display, "Down");
    press(display, "Return");
    ASSERT_TRUE(run.waitForLog("Active page: Audio", 5s)) << run.log();
    press(display, "Left");
    press(display, "Down");
    press(display, "Left", 2);
    press(display, "Escape");

    // Controls: accelerate becomes W.
    press(display, "Down", 2);
    press(display, "Return");
    ASSERT_TRUE(run.waitForLog("Active page: Controls", 5s)) << run.log();
    press(display, "Return");
    ASSERT_TRUE(run.waitForLog("Active input field: rebind", 5s)) << run.log();
    press(display, "w");
    ASSERT_TRUE(run.waitForLog("Control 0 bound to key 17", 5s)) << run.log();
    press(display, "Escape");

    // Video: shadows down one step and anti-aliasing on; leaving the page
    // asks for a restart, and the program starts itself again into the
    // options page.
    press(display, "Return"); // the options page starts on its video point
    ASSERT_TRUE(run.waitForLog("Active page: Video", 5s)) << run.log();
    press(display, "Down", 3);
    press(display, "Left");
    press(display, "Down", 4);
    press(display, "Right");
    press(display, "Escape");
    ASSERT_TRUE(run.waitForLog("Message box: You have to restart the game", 5s)) << run.log();
    press(display, "Return");
    ASSERT_TRUE(run.waitForLog("Load finished: optionsChanged", 40s)) << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_EQ(run.log().find("ASSERT"), std::string::npos) << run.log();

    // A second start: the player's profile loads from its slot.
    ASSERT_NO_FATAL_FAILURE(startAtMainMenu(run, display));
    press(display, "Down", 3);
    press(display, "Return");
    ASSERT_TRUE(run.waitForLog("Active page: Profile", 5s)) << run.log();
    press(display, "Return"); // slot 0, then its "load" point
    press(display, "Return");
    ASSERT_TRUE(run.waitForLog("Profile <ANNA> loaded", 5s)) << run.log();
    EXPECT_EQ(after(run.log(), "Active page: Profile").find("Active input field"), std::string::npos) << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();

    // Started as a player starts it, with the full log: the video choices
    // built the render targets, the sample options leaving them to the profile.
    run.start(display.environment());
    EXPECT_TRUE(run.waitForLog("Render targets for 1024x768: shadow 2, reflection 1, motion blur 1, split screen 0, "
                               "anti-aliasing 1",
                               30s))
        << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();

    const std::string folder = run.folder().path() + "/Documents/Korvane/BrevoldTrack";
    createKernelContext();
    const std::string previous = getUserFolder();
    setUserFolder((folder + "/").c_str());
    {
        cBrevoldTrackProfile profile;
        profile.load();
        EXPECT_STREQ(profile.getProfileName(0), "ANNA");
        uint8_t sound = 0, music = 0;
        profile.getVolumes(&sound, &music);
        EXPECT_EQ(sound, 90);
        EXPECT_EQ(music, 80);
        EXPECT_EQ(profile.getControlKey(0), 17);
        EXPECT_EQ(profile.getShadow(), 1);
        EXPECT_EQ(profile.getPostEffect(), 1);
    }
    setUserFolder(previous.c_str());
    destroyKernelContext();
}
