// An achievement earned while the race runs: the HUD shows its notice in the
// race, with its name and lines, and the notice's chime sounds.

#include <signal.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "game/brevoldtrack/profile/brevoldtrackprofile.h"
#include "support/picturebox.h"
#include "support/programrun.h"
#include "support/racingmenurun.h"
#include "support/soundmix.h"
#include "support/userfolder.h"

using namespace std::chrono_literals;

// A player one side-wall hit short of the wall-hits achievement (the count
// runs over all the races of the profile) drives a free race on the first
// track into its side wall: the achievement is granted in the race, and its
// notice shows at once, then fades.
TEST(RacingNotice, AnAchievementEarnedInTheRaceShowsItsNoticeAndChimes)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("vyrant", "", true);
    {
        const std::string folder = run.userFolder("BrevoldTrack");
        std::filesystem::create_directories(folder);
        inUserFolder(folder.c_str(), [] {
            cBrevoldTrackProfile profile;
            profile.load();
            profile.createProfile(0, "ANNA");
            profile.setActiveProfile(0);
            profile.setAchievementStatus(17, 499);
            EXPECT_TRUE(profile.save());
        });
    }
    const std::string mixFile = run.workFile("mix.raw");
    run.start(withMixFile(display.environment(), mixFile), {"-autousertest"});
    // The free-play page's race on the first track, with the car the menu offers.
    ASSERT_TRUE(run.waitForLog("Active page: MainMenu", 30s)) << run.log();
    const unsigned long window = display.focusWindowOf(run.pid());
    ASSERT_NE(window, 0ul) << run.log();
    ASSERT_TRUE(run.waitForLog("Load finished:", 20s)) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Down", "Active page point: main_freeplay")) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Active page: FreePlay")) << run.log();
    ASSERT_TRUE(downTo(display, run, "freeplay_start")) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Active page: CarSelect")) << run.log();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(pressUntil(display, run, "Down", "Active page point: ")) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Event <EVENT_FADEOUT> finished", 20s)) << run.log();
    ASSERT_TRUE(run.waitForLog("from the menu set up: race type 0", 60s)) << run.log();
    ASSERT_TRUE(run.waitForLog("Achievements watched: ", 30s)) << run.log();
    ASSERT_TRUE(run.waitForLog("Countdown: START", 60s)) << run.log();

    // Full throttle and no steering: the oval's straight ends in its barrier.
    display.keyDown("Up");
    const bool earned = run.waitForLog("Achievement 17 <", 90s);
    const double grantedAt = mixSeconds(mixFile);
    display.keyUp("Up");
    ASSERT_TRUE(earned) << run.log();
    // The notice's badge, the wall-hits achievement's own in light blue,
    // stands where the notice logs it, in the lower half of the screen.
    const std::string placed = "Achievement notice picture badge 17: ";
    ASSERT_TRUE(run.waitForLog(placed, 10s)) << run.log();
    tPictureBox box{};
    const std::string log = run.log();
    ASSERT_TRUE(readPictureBox(log, log.find(placed), "Achievement notice picture badge ", box)) << log;
    EXPECT_GT(box.top, 0.5) << log;
    // Inside the middle of its box (three fifths each way): how much is the
    // badge's blue, and how many colours it shows, one for a flat badge.
    struct tInside {
        double blue;
        size_t colours;
    };
    auto inside = [&](const tPicture& picture) {
        std::set<uint32_t> colours;
        size_t blue = 0, all = 0;
        forMiddleOf(picture, box, [&](uint32_t p) {
            const int32_t r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
            blue += b > r + 50 && b > g ? 1 : 0;
            colours.insert(p);
            ++all;
        });
        return tInside{all ? double(blue) / double(all) : 0.0, colours.size()};
    };
    // The notice is up for four seconds: its badge shows over the race,
    // drawn with its picture.
    const tPicture notice = waitForPicture(
        display, window, [&](const tPicture& p) { return inside(p).blue > 0.25 && inside(p).colours > 12; }, 4s);
    EXPECT_GT(inside(notice).blue, 0.25) << "no achievement badge over the race";
    EXPECT_GT(inside(notice).colours, 12u) << "a flat achievement badge";
    // Then the notice fades and its badge leaves the screen.
    const tPicture after = waitForPicture(
        display, window, [&](const tPicture& p) { return inside(p).blue < 0.05; }, 10s);
    EXPECT_LT(inside(after).blue, 0.05) << "the achievement badge stays over the race";
    EXPECT_TRUE(run.waitForLog("Achievement notice 17 shown: <CUEBALL> <HIT THE SIDE WALLS> <500 TIMES.>", 10s))
        << run.log();

    // The chime follows the grant; the mix file runs a little ahead of the log.
    std::vector<double> chimes;
    std::string mix;
    for (auto end = std::chrono::steady_clock::now() + 15s; chimes.empty() && std::chrono::steady_clock::now() < end;) {
        std::this_thread::sleep_for(250ms);
        std::ifstream in(mixFile, std::ios::binary);
        mix.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        chimes = twoNoteCues(mix, 1175.0, 1568.0, 0.15, 0.15);
    }
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    ASSERT_EQ(chimes.size(), 1u) << "mix of " << double(mix.size()) / double(MIX_FRAME_BYTES * MIX_RATE) << " s";
    EXPECT_GT(chimes[0], grantedAt - 2.0);
    EXPECT_EQ(run.log().find("ASSERT"), std::string::npos) << run.log();
}
