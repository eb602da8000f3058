// Achievements and the award screen as a new player meets them: a fresh
// profile wins its first campaign race from the menu, the race grants its
// achievements, the award screen follows the summary, and the profile file
// keeps what was earned.

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "game/brevoldtrack/profile/brevoldtrackprofile.h"
#include "implementation/kernel/kernelcontext.h"
#include "support/programrun.h"

using namespace std::chrono_literals;

namespace {

void press(cVirtualDisplay& display, const char* key)
{
    display.key(key);
    std::this_thread::sleep_for(250ms);
}

} // namespace

TEST(RacingAwards, AWonCampaignRaceGrantsItsAchievementAndOpensTheAwardScreen)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("vyrant", "", true);
    // The shipped first campaign race is the tutorial, whose lessons ask for drifts,
    // pickups and drafts that no scripted player can give; its slot runs a lap alone
    // under the AI instead, a race won by itself, and the slot's row of the menu's
    // race table (as shipped, with its trophy times: gold under 1:36.80) takes the
    // plain race's type.
    auto replaceIn = [&](const char* file, const std::string& from, const std::string& to) {
        const std::string name = run.workFile(file);
        std::ifstream in(name);
        std::stringstream text;
        text << in.rdbuf();
        std::string all = text.str();
        ASSERT_NE(all.find(from), std::string::npos) << file;
        all.replace(all.find(from), from.size(), to);
        std::ofstream(name, std::ios::trunc) << all;
    };
    replaceIn("ini/unlock.ini", "race0_Name=level_01_tutorial", "race0_Name=level_01_ai_solo");
    replaceIn("ini/menu.ini", "race_0_Type=10\n", "race_0_Type=0\n");
    run.start(display.environment(), {"-autousertest"});
    ASSERT_TRUE(run.waitForLog("Active page: MainMenu", 30s)) << run.log();
    ASSERT_NE(display.focusWindowOf(run.pid()), 0ul) << run.log();
    ASSERT_TRUE(run.waitForLog("Load finished:", 20s)) << run.log();
    press(display, "Return"); // the campaign map
    ASSERT_TRUE(run.waitForLog("Active page: Campaign", 5s)) << run.log();
    ASSERT_TRUE(run.waitForLog("Load finished: mapFadeSeq", 5s)) << run.log();
    press(display, "Return"); // the race box
    press(display, "Return"); // the first map races at once
    ASSERT_TRUE(run.waitForLog("Achievements watched: race 0, type 0, game type 0", 60s)) << run.log();

    // Enter closes the summary once the race is over; the award screen follows.
    const unsigned long window = display.focusWindowOf(run.pid());
    bool opened = false;
    for (int i = 0; i < 150 && !opened && run.running(); ++i) {
        opened = run.waitForLog("Award screen open", 1s);
        if (!opened && run.logCount("Summary screen") > 0) press(display, "Return");
    }
    ASSERT_TRUE(opened) << run.log();
    EXPECT_NE(run.log().find("Award objects made: 30 icons, 3 cups"), std::string::npos) << run.log();
    // The screen shows the gold cup of the medal section, the first achievement's
    // red badge and the outline of the track the win unlocked.
    const uint32_t gold = 0xFFC726, badge = 0xFF4D4D, road = 0xBFC7D9;
    auto count = [](const tPicture& picture, uint32_t colour) {
        size_t n = 0;
        for (uint32_t pixel : picture.pixels) n += colourDistance(pixel, colour) < 40 ? 1 : 0;
        return n;
    };
    const tPicture screen = waitForPicture(
        display, window,
        [&](const tPicture& p) { return count(p, gold) > 200 && count(p, badge) > 200 && count(p, road) > 200; }, 10s);
    EXPECT_GT(count(screen, gold), 200u) << "no gold cup on the award screen";
    EXPECT_GT(count(screen, badge), 200u) << "no achievement badge on the award screen";
    EXPECT_GT(count(screen, road), 200u) << "no track picture on the award screen";

    // RESTART asks first; "no" brings the award screen back, on CONTINUE.
    ASSERT_TRUE(pressUntil(display, run, "Down", "Award screen selects restart")) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Game window activeButton: no")) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Award screen open")) << run.log();
    EXPECT_EQ(run.logCount("Race restarted:"), 0u) << run.log();

    // Enter on CONTINUE takes the player back to the map.
    bool back = false;
    for (int i = 0; i < 30 && !back && run.running(); ++i) {
        back = run.waitForLog("Load finished: returnAfterCampaignRaceSeq", 1s);
        if (!back) press(display, "Return");
    }
    ASSERT_TRUE(back) << run.log();
    const std::string log = run.log();
    const size_t earned = log.find("Achievement 0 <");
    ASSERT_NE(earned, std::string::npos) << log;
    EXPECT_LT(earned, log.find("Award screen open")) << log;
    EXPECT_NE(log.find("Award screen open: medal gold"), std::string::npos) << log;

    // Back on the main menu, the trophy room's achievement page counts what was earned.
    // A Return that was on its way as the map came back may have opened a race box,
    // which the first Escape closes.
    const size_t before = run.logCount("Active page point: main_campaign");
    bool onMain = false;
    for (int i = 0; i < 4 && !onMain; ++i) {
        press(display, "Escape");
        onMain = run.waitForLogCount("Active page point: main_campaign", before + 1, 3s);
    }
    ASSERT_TRUE(onMain) << run.log();
    for (const char* point : {"main_freeplay", "main_multiplayer", "main_profile", "main_options", "main_trophy"}) {
        press(display, "Down");
        ASSERT_TRUE(run.waitForLog(std::string("Active page point: ") + point, 5s)) << run.log();
    }
    press(display, "Return");
    ASSERT_TRUE(run.waitForLog("Active page: TrophyRoom", 5s)) << run.log();
    press(display, "Right");
    ASSERT_TRUE(run.waitForLog("Active page point: trophyAchievements", 5s)) << run.log();
    press(display, "Return");
    EXPECT_TRUE(run.waitForLog("Achievements page: ", 5s)) << run.log();
    const std::string page = run.log().substr(run.log().rfind("Achievements page: "));
    EXPECT_EQ(page.rfind("Achievements page: 0/30", 0), std::string::npos) << page;
    // The page names the selected achievement in words, and no achievement text shown
    // on the award screen or the page fell back to its key.
    EXPECT_NE(page.find("selected <RACER>"), std::string::npos) << page;
    EXPECT_EQ(run.log().find("No localized text with refname: achievement"), std::string::npos) << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_EQ(run.log().find("ASSERT"), std::string::npos) << run.log();

    const std::string folder = run.folder().path() + "/Documents/Korvane/BrevoldTrack";
    ASSERT_TRUE(std::filesystem::exists(folder + "/profiles.dat")) << folder;
    createKernelContext();
    const std::string previous = getUserFolder();
    setUserFolder((folder + "/").c_str());
    {
        cBrevoldTrackProfile profile;
        profile.load();
        EXPECT_TRUE(profile.getCampaignRaceCompleted(0));
        EXPECT_EQ(profile.getAchievementStatus(0), ACHIEVEMENT_EARNED);
    }
    setUserFolder(previous.c_str());
    destroyKernelContext();
}
