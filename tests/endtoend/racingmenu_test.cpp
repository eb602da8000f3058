// The racing game's menu as a player drives it: the real program runs on the
// sample data, takes keys from a virtual display, starts the first campaign
// race from the menu, comes back to the menu after it and keeps the result.

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "game/brevoldtrack/profile/brevoldtrackprofile.h"
#include "implementation/kernel/kernelcontext.h"
#include "support/programrun.h"
#include "support/racingmenurun.h"
#include "support/userfolder.h"

namespace {

using namespace std::chrono_literals;

} // namespace

// The campaign's first race as shipped: the tutorial on the oval, with one
// opponent. Its lessons are played by the player's own driving and it has no
// laps to finish, so the player leaves it through the pause window; the
// campaign page comes back and the profile keeps that the race was driven.
TEST(RacingMenu, KeysStartTheShippedFirstCampaignRaceAndThePauseWindowLeavesIt)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("vyrant", "", true);
    ASSERT_TRUE(startRacingMenu(display, run)) << run.log();
    ASSERT_TRUE(startFirstCampaignRace(display, run)) << run.log();

    // The player drives off: the race clock runs and the first lesson comes.
    display.keyDown("Up");
    playFor(3s);
    display.keyUp("Up");

    // Escape skips the cut scene, then opens the pause window once the HUD is up.
    ASSERT_TRUE(leaveRaceByThePauseWindow(display, run, "Load finished: returnAfterCampaignRaceSeq")) << run.log();
    ASSERT_TRUE(run.waitForLogCount("Active page: Campaign", 2, 20s)) << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_EQ(run.log().find("ASSERT"), std::string::npos) << run.log();

    const std::string folder = run.folder().path() + "/Documents/Korvane/BrevoldTrack";
    ASSERT_TRUE(std::filesystem::exists(folder + "/profiles.dat")) << folder;
    inUserFolder((folder + "/").c_str(), [&] {
        {
            cBrevoldTrackProfile profile;
            profile.load();
            EXPECT_TRUE(profile.getCampaignRaceUsed(0));
            // Left before its last lesson: not completed.
            EXPECT_FALSE(profile.getCampaignRaceCompleted(0));
        }
    });
}

TEST(RacingMenu, TheLogoFillsTheScreenAtTheStartAndGoesBeforeTheMainMenu)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("vyrant", "", true);
    run.start(display.environment(), {"-autousertest"});
    const unsigned long window = display.focusWindowOf(run.pid());
    ASSERT_NE(window, 0ul) << run.log();
    ASSERT_TRUE(run.waitForLog("Image loaded <logo>", 30s)) << run.log();
    // The logo's deep blue (textures/menu/logo.tga) over the whole window,
    // the white title across its middle, while the first sequence sleeps; a
    // loaded machine may show it late.
    const uint32_t LOGO = 0x142973;
    auto isLogo = [&](const tPicture& p) {
        for (auto [x, y] : {std::pair{10, 10}, std::pair{p.width - 10, 10}, std::pair{p.width - 10, p.height - 10}})
            if (colourDistance(p.at(x, y), LOGO) > 12) return false;
        size_t title = 0;
        for (int32_t y = p.height / 4; y < p.height / 2; ++y)
            for (int32_t x = p.width / 4; x < p.width * 3 / 4; ++x)
                if (colourDistance(p.at(x, y), 0xFFFFFF) < 40) ++title;
        return title > 5000;
    };
    bool logoShown = false;
    waitUntil(
        [&] {
            tPicture picture = captureWindow(display, window);
            logoShown = picture.width > 0 && isLogo(picture);
            return logoShown || run.log().find("Event <EVENT_SLEEP> finished") != std::string::npos;
        },
        10s, 50ms);
    EXPECT_TRUE(logoShown) << run.log();
    // The main menu comes after it, without it.
    ASSERT_TRUE(run.waitForLog("Active page: MainMenu", 20s)) << run.log();
    tPicture menu = waitForPicture(display, window, [&](const tPicture& p) { return !isLogo(p); });
    ASSERT_GT(menu.width, 0);
    EXPECT_GT(colourDistance(menu.at(10, 10), LOGO), 12);
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
}

// The race's loading screen, between the campaign map and the first race:
// the road under the evening sky fills the window, the progress trough and
// one of the tips (white text on its dark strip) over it.
TEST(RacingMenu, TheRaceLoadingScreenShowsItsPictureAndATip)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("vyrant", "", true);
    run.start(display.environment(), {"-autousertest"});
    ASSERT_TRUE(run.waitForLog("Active page: MainMenu", 30s)) << run.log();
    const unsigned long window = display.focusWindowOf(run.pid());
    ASSERT_NE(window, 0ul) << run.log();
    ASSERT_TRUE(run.waitForLog("Load finished:", 20s)) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Active page: Campaign")) << run.log();
    ASSERT_TRUE(run.waitForLog("Load finished: mapFadeSeq", 10s)) << run.log();
    const auto isSky = [](uint32_t c) { return (c & 0xFF) > (c >> 16 & 0xFF) + 30; };
    const auto isField = [](uint32_t c) {
        return (c >> 8 & 0xFF) > (c >> 16 & 0xFF) + 15 && (c >> 8 & 0xFF) > (c & 0xFF) + 15;
    };
    const auto isLoadingScreen = [&](const tPicture& p) {
        if (p.width < 1000 || !isSky(p.at(10, 10)) || !isSky(p.at(p.width - 10, 10)) ||
            !isField(p.at(10, p.height * 2 / 3)))
            return false;
        // The tip strip: a quarter of the width in, three quarters down.
        size_t text = 0;
        for (int32_t y = p.height * 3 / 4; y < p.height * 7 / 8; ++y)
            for (int32_t x = p.width / 4; x < p.width * 3 / 4; ++x)
                if (colourDistance(p.at(x, y), 0xF0F0F0) < 60) ++text;
        return text > 300;
    };
    const tPicture loading = pressUntilShown(display, window, "Return", isLoadingScreen, 30s);
    EXPECT_TRUE(loading.width > 0 && isLoadingScreen(loading)) << run.log();
    EXPECT_GT(loading.colours(), 200u) << "the loading screen is a flat colour, not a picture";
    // The flame burns on the road in the middle, drawn over that part of the
    // picture rather than as a box of one colour.
    size_t fire = 0;
    std::set<uint32_t> middle;
    for (int32_t y = loading.height / 5; y < loading.height * 7 / 10; ++y)
        for (int32_t x = loading.width / 4; x < loading.width * 3 / 4; ++x) {
            const uint32_t c = loading.at(x, y);
            const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
            fire += r > 200 && g > 60 && b < g && r > b + 100;
            middle.insert(c);
        }
    EXPECT_GT(fire, 500u) << "no flame";
    EXPECT_GT(middle.size(), 100u) << "the flame is a flat box";
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
}

// A message box goes back where it was opened: an unlock word typed on the
// campaign map answers in a box, and its OK returns to the map, not to the
// main menu.
TEST(RacingMenu, AMessageBoxOpenedOnTheCampaignMapReturnsToIt)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("vyrant", "", true);
    run.start(display.environment(), {"-autousertest"});
    ASSERT_TRUE(run.waitForLog("Active page: MainMenu", 30s)) << run.log();
    ASSERT_NE(display.focusWindowOf(run.pid()), 0ul) << run.log();
    ASSERT_TRUE(run.waitForLog("Load finished:", 20s)) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Active page: Campaign")) << run.log();
    ASSERT_TRUE(run.waitForLog("Load finished: mapFadeSeq", 10s)) << run.log();

    // The menu reads the keyboard once a frame: each letter waits for one.
    for (const char* letter : {"f", "r", "e", "e", "m", "o", "t", "o", "r", "p", "o", "o", "l"}) {
        display.key(letter);
        playFor(300ms);
    }
    ASSERT_TRUE(run.waitForLog("Message box: ALL CARS UNLOCKED!", 10s)) << run.log();
    ASSERT_TRUE(run.waitForLog("Active page: MessageBox2")) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Active page: Campaign", 10s)) << run.log();
    const std::string output = run.log();
    const std::string afterBox = output.substr(output.rfind("Active page: MessageBox2"));
    EXPECT_EQ(afterBox.find("Active page: MainMenu"), std::string::npos) << output;
    EXPECT_EQ(run.stop(SIGTERM), 0) << output;
}
