// The racing game's menu as a player drives it: the real program runs on the
// sample data, takes keys from a virtual display, starts the first campaign
// race from the menu, comes back to the menu after it and keeps the result.

#include <signal.h>

#include <filesystem>
#include <utility>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "game/brevoldtrack/profile/brevoldtrackprofile.h"
#include "implementation/kernel/kernelcontext.h"
#include "support/programrun.h"

namespace {

using namespace std::chrono_literals;

void press(cVirtualDisplay& display, const char* key)
{
    display.key(key);
    std::this_thread::sleep_for(250ms);
}

} // namespace

TEST(RacingMenu, KeysStartTheFirstCampaignRaceAndTheMenuComesBackWithTheResult)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("vyrant", "", true);
    // The first campaign race, driven by the AI for the player, so that it ends by itself.
    {
        const std::string name = run.workFile("ini/unlock.ini");
        std::ifstream in(name);
        std::stringstream text;
        text << in.rdbuf();
        std::string unlock = text.str();
        const std::string first = "race0_Name=level_01_tutorial";
        ASSERT_NE(unlock.find(first), std::string::npos);
        unlock.replace(unlock.find(first), first.size(), "race0_Name=level_01_ai_sprint");
        std::ofstream(name, std::ios::trunc) << unlock;
    }
    run.start(display.environment(), {"-autousertest"});
    ASSERT_TRUE(run.waitForLog("Active page: MainMenu", 30s)) << run.log();
    ASSERT_NE(display.focusWindowOf(run.pid()), 0ul) << run.log();
    ASSERT_TRUE(run.waitForLog("Load finished:", 20s)) << run.log();

    press(display, "Down");
    EXPECT_TRUE(run.waitForLog("Active page point: main_freeplay", 5s)) << run.log();
    press(display, "Up");
    press(display, "Return"); // the campaign map
    ASSERT_TRUE(run.waitForLog("Active page: Campaign", 5s)) << run.log();
    // Keys wait for the fade between the menu and the map.
    ASSERT_TRUE(run.waitForLog("Load finished: mapFadeSeq", 5s)) << run.log();
    press(display, "Return"); // the race box
    press(display, "Return"); // the first map races at once
    ASSERT_TRUE(run.waitForLog("Load finished: startRaceSeq", 60s)) << run.log();

    // The race runs to its end and its summary waits for Enter, which the
    // player presses now and then; the menu's return sequence takes the
    // player back.
    bool back = false;
    for (int i = 0; i < 150 && !back && run.running(); ++i) {
        back = run.waitForLog("Load finished: returnAfterCampaignRaceSeq", 1s);
        if (!back && i >= 30) press(display, "Return");
    }
    ASSERT_TRUE(back) << run.log();
    const std::string log = run.log();
    EXPECT_NE(log.rfind("Active page: Campaign"), log.find("Active page: Campaign")) << log;
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_EQ(run.log().find("ASSERT"), std::string::npos) << run.log();

    // The profile file and its backup keep what the race did.
    const std::string folder = run.folder().path() + "/Documents/Korvane/BrevoldTrack";
    ASSERT_TRUE(std::filesystem::exists(folder + "/profiles.dat")) << folder;
    EXPECT_TRUE(std::filesystem::exists(folder + "/profiles.dat.backup")) << folder;
    createKernelContext();
    const std::string previous = getUserFolder();
    setUserFolder((folder + "/").c_str());
    {
        cBrevoldTrackProfile profile;
        profile.load();
        EXPECT_TRUE(profile.getCampaignRaceUsed(0));
        EXPECT_TRUE(profile.getCampaignRaceCompleted(0));
    }
    setUserFolder(previous.c_str());
    destroyKernelContext();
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
    // The logo's deep blue (ini/material/logo.ini) over the whole window
    // while the first sequence sleeps; a loaded machine may show it late.
    const uint32_t LOGO = 0x142973;
    auto isLogo = [&](const tPicture& p) {
        for (auto [x, y] : {std::pair{10, 10}, std::pair{p.width / 2, p.height / 2}, std::pair{p.width - 10, p.height - 10}})
            if (colourDistance(p.at(x, y), LOGO) > 12) return false;
        return true;
    };
    bool logoShown = false;
    for (int i = 0; i < 100 && !logoShown && run.log().find("Event <EVENT_SLEEP> finished") == std::string::npos; ++i) {
        tPicture picture = captureWindow(display, window);
        logoShown = picture.width > 0 && isLogo(picture);
        if (!logoShown) std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(logoShown) << run.log();
    // The main menu comes after it, without it.
    ASSERT_TRUE(run.waitForLog("Active page: MainMenu", 20s)) << run.log();
    std::this_thread::sleep_for(300ms);
    tPicture menu = captureWindow(display, window);
    ASSERT_GT(menu.width, 0);
    EXPECT_GT(colourDistance(menu.at(menu.width / 2, menu.height / 2), LOGO), 12);
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
}
