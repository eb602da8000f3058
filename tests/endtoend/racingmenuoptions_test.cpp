// The racing game's profile and option pages as a new player uses them: the
// real program runs on the sample data and takes keys from a virtual
// display; the player types a name, changes the volumes, a control and
// every video setting, the program starts itself again for the video change, and
// everything is still there, the video change in effect, after a second start.

#include <signal.h>

#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "game/brevoldtrack/profile/brevoldtrackprofile.h"
#include "implementation/kernel/kernelcontext.h"
#include "support/programrun.h"
#include "support/userfolder.h"

namespace {

using namespace std::chrono_literals;

// A letter typed at a person's pace: the name field logs no answer to each.
// The menu reads the keyboard once a frame: the same letter twice needs a
// gap longer than a loaded machine's frame between the two.
void type(cVirtualDisplay& display, const char* key)
{
    display.key(key);
    playFor(500ms);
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

// The key is pressed until the menu answers it in its log. After a key the
// menu did not answer, the rest is not pressed: it would land on other pages.
void pressAnswered(cVirtualDisplay& display, cProgramRun& run, const char* key, const std::string& answer)
{
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(pressUntil(display, run, key, answer)) << key << " for <" << answer << ">\n" << run.log();
}

} // namespace

TEST(RacingMenuOptions, ANewPlayerKeepsNameOptionsAndControlsAcrossRestarts)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("vyrant", "", true);
    ASSERT_NO_FATAL_FAILURE(startAtMainMenu(run, display));

    auto press = [&](const char* key, const std::string& answer) { pressAnswered(display, run, key, answer); };

    // No profile yet: the profile page asks for a name at once.
    press("Down", "Active page point: main_profile");
    press("Return", "Active input field: input0");
    type(display, "space"); // dropped: a name does not start with a space
    for (const char* letter : {"a", "n", "n", "a"}) type(display, letter);
    press("Return", "New profile <ANNA> in slot 0");
    ASSERT_TRUE(run.waitForLog("Active page: MessageBox2", 5s)) << run.log();
    // The box goes back to the page it was opened on; Escape leaves it.
    press("Return", "Active page: Profile");
    press("Escape", "Active page: MainMenu");

    if (HasFatalFailure()) return;
    // Options: the sound volume down one step, the music two.
    press("Down", "Active page point: main_options");
    press("Return", "Active page: Options");
    press("Down", "Active page point: options_audio");
    press("Return", "Active page: Audio");
    press("Left", "Value <audioSoundVol> = 90");
    press("Down", "Active page point: musicVol");
    press("Left", "Value <audioMusicVol> = 90");
    press("Left", "Value <audioMusicVol> = 80");
    press("Escape", "Active page: Options");

    if (HasFatalFailure()) return;
    // Controls: accelerate becomes W.
    press("Down", "Active page point: options_controls");
    press("Return", "Active page: Controls");
    press("Return", "Active input field: rebind");
    press("w", "Control 0 bound to key 17");
    press("Escape", "Active page point: options_video");

    if (HasFatalFailure()) return;
    // Video: every setting one step, the resolution up, anti-aliasing on and
    // the rest down; leaving the page asks for a restart, and the program
    // starts itself again into the options page.
    press("Return", "Active page: Video"); // the options page starts on its video point
    press("Right", "Value <videoResolution> = 2");
    for (const auto& [point, value] : {std::pair<const char*, const char*>{"motionBlur", "videoMotionBlur> = 0"},
                                       {"dof", "videoDOF> = 0"},
                                       {"shadows", "videoShadowDetail> = 1"},
                                       {"reflections", "videoReflectionDetail> = 1"},
                                       {"particles", "videoParticleDetail> = 1"},
                                       {"drawDistance", "videoDrawDistance> = 1"}}) {
        press("Down", std::string("Active page point: ") + point);
        press("Left", std::string("Value <") + value);
    }
    press("Down", "Active page point: antiAliasing");
    press("Right", "Value <videoAntiAliasing> = 1");
    press("Escape", "Message box: You have to restart the game");
    press("Return", "Active page: Video");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(run.waitForLog("Load finished: optionsChanged", 40s)) << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_EQ(run.log().find("ASSERT"), std::string::npos) << run.log();

    if (HasFatalFailure()) return;
    // A second start: the player's profile loads from its slot.
    ASSERT_NO_FATAL_FAILURE(startAtMainMenu(run, display));
    press("Down", "Active page point: main_profile");
    press("Return", "Active page: Profile");
    press("Return", "Active page point: load"); // slot 0, then its "load" point
    press("Return", "Profile <ANNA> loaded");
    EXPECT_EQ(after(run.log(), "Active page: Profile").find("Active input field"), std::string::npos) << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();

    // Started as a player starts it, with the full log: the video choices
    // built the render targets, the sample options leaving them to the profile.
    run.start(display.environment());
    EXPECT_TRUE(run.waitForLog("Render targets for 1024x768: shadow 2, reflection 2, motion blur 0, split screen 0, "
                               "anti-aliasing 1",
                               30s))
        << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();

    const std::string folder = run.userFolder("BrevoldTrack");
    inUserFolder(folder.c_str(), [&] {
        {
            cBrevoldTrackProfile profile;
            profile.load();
            EXPECT_STREQ(profile.getProfileName(0), "ANNA");
            uint8_t sound = 0, music = 0;
            profile.getVolumes(&sound, &music);
            EXPECT_EQ(sound, 90);
            EXPECT_EQ(music, 80);
            EXPECT_EQ(profile.getControlKey(0), 17);
            const uint8_t video[] = {profile.getResolution(),    profile.getMotionBlur(),     profile.getDepthOfField(),
                                     profile.getShadow(),        profile.getRealReflection(), profile.getParticles(),
                                     profile.getLevelOfDetail(), profile.getPostEffect()};
            const uint8_t chosen[] = {2, 0, 0, 1, 1, 1, 1, 1};
            for (size_t i = 0; i < sizeof(video); ++i) EXPECT_EQ(video[i], chosen[i]) << "video setting " << i;
        }
    });
}

// The profile file the run wrote, as the game reads it.
template <typename Check>
void withSavedProfile(const cProgramRun& run, Check&& check)
{
    const std::string folder = run.userFolder("BrevoldTrack");
    inUserFolder(folder.c_str(), [&] {
        {
            cBrevoldTrackProfile profile;
            profile.load();
            check(profile);
        }
    });
}

// A player makes a profile, plays a track of the audio page's music list,
// changes a volume and a control and puts both pages back to their defaults
// after their question, and types the words that open every track and paint;
// then he deletes the profile: the page's "delete" asks first, and "yes"
// empties the slot in the profile file too.
TEST(RacingMenuOptions, OptionPagesGoBackToTheirDefaultsAndAProfileIsDeletedAfterTheQuestion)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("vyrant", "", true);
    ASSERT_NO_FATAL_FAILURE(startAtMainMenu(run, display));
    auto press = [&](const char* key, const std::string& answer) { pressAnswered(display, run, key, answer); };

    press("Down", "Active page point: main_profile");
    press("Return", "Active input field: input0");
    for (const char* letter : {"b", "e", "a"}) type(display, letter);
    press("Return", "New profile <BEA> in slot 0");
    press("Return", "Active page: Profile");
    press("Escape", "Active page: MainMenu");

    // The music list shows five of the eight tracks: a step past its last
    // row scrolls it, and Enter plays the track that row shows.
    press("Down", "Active page point: main_options");
    press("Return", "Active page: Options");
    press("Down", "Active page point: options_audio");
    press("Return", "Active page: Audio");
    press("Left", "Value <audioSoundVol> = 90");
    press("Down", "Active page point: musicVol");
    press("Down", "Active page point: musicTrack");
    for (int row = 1; row <= 5; ++row) press("Right", "Value <selectedMusicTrackID> = " + std::to_string(row));
    press("Return", "Music track 5 <sound/006> chosen");
    press("Down", "Active page point: defaults");
    press("Return", "Active page: AreYouSureBox");
    press("Return", "Page <Audio> back to its defaults");
    ASSERT_TRUE(run.waitForLog("Active page: Audio", 5s)) << run.log();
    press("Escape", "Active page: Options");

    // Controls: without a pad the device row keeps the keyboard; accelerate
    // becomes W, and the defaults put it back on the up arrow.
    press("Down", "Active page point: options_controls");
    press("Return", "Active page: Controls");
    press("Up", "Active page point: device");
    press("Right", "Input device (next of 0 pads): KEYBOARD ONLY");
    press("Down", "Active page point: control_0");
    press("Return", "Active input field: rebind");
    press("w", "Control 0 bound to key 17");
    for (int control = 1; control <= 9; ++control)
        press("Down", "Active page point: control_" + std::to_string(control));
    press("Down", "Active page point: defaults");
    if (HasFatalFailure()) return;
    withSavedProfile(run, [](cBrevoldTrackProfile& profile) {
        uint8_t sound = 0, music = 0;
        profile.getVolumes(&sound, &music);
        EXPECT_EQ(sound, 100);
        EXPECT_EQ(music, 100);
        EXPECT_EQ(profile.getControlKey(0), 17);
    });
    press("Return", "Active page: AreYouSureBox");
    press("Return", "Page <Controls> back to its defaults");
    if (HasFatalFailure()) return;
    withSavedProfile(run, [](cBrevoldTrackProfile& profile) {
        EXPECT_EQ(profile.getControlKey(0), 200);
        EXPECT_STREQ(profile.getControllerName(), "");
    });
    press("Escape", "Active page: Options");
    press("Escape", "Active page: MainMenu");

    // Two words typed on the main menu open every track and every paint of
    // the player's profile, and a message box says so.
    if (HasFatalFailure()) return;
    for (const auto& [word, message] : {std::pair<std::string, std::string>{"openeveryroadandmotors", "ALL TRACKS"},
                                        {"openeverypaintandfinish", "ALL CONFIGURATIONS"}}) {
        for (char letter : word) {
            display.key(std::string(1, letter));
            playFor(300ms);
        }
        ASSERT_TRUE(run.waitForLog("Message box: " + message + " UNLOCKED!", 10s)) << word << "\n" << run.log();
        press("Return", "Active page: MainMenu");
    }
    withSavedProfile(run, [](cBrevoldTrackProfile& profile) {
        for (uint8_t race : {0, 20, 37}) EXPECT_TRUE(profile.getCampaignRaceUnlocked(race)) << int(race);
        for (uint8_t car : {0, 7, 14}) EXPECT_EQ(profile.getCarNumUnlockedPaint(car), 5) << int(car);
    });

    // The main menu starts again on its first item.
    for (const char* item : {"main_freeplay", "main_multiplayer", "main_profile"})
        press("Down", std::string("Active page point: ") + item);
    press("Return", "Active page: Profile");
    press("Right", "Active page point: load");
    press("Right", "Active page point: create");
    press("Right", "Active page point: delete");
    press("Return", "Active page: AreYouSureBox");
    press("Return", "Profile <BEA> deleted from slot 0");
    ASSERT_TRUE(run.waitForLog("Active page: Profile", 5s)) << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_EQ(run.log().find("ASSERT"), std::string::npos) << run.log();

    if (HasFatalFailure()) return;
    withSavedProfile(run, [](cBrevoldTrackProfile& profile) { EXPECT_STREQ(profile.getProfileName(0), ""); });
}
