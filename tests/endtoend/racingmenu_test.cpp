// The racing game's menu as a player drives it: the real program runs on the
// sample data, takes keys from a virtual display, starts the first campaign
// race from the menu, comes back to the menu after it and keeps the result.

#include <signal.h>

#include <algorithm>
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

    const std::string folder = run.userFolder("BrevoldTrack");
    ASSERT_TRUE(std::filesystem::exists(folder + "profiles.dat")) << folder;
    inUserFolder(folder.c_str(), [&] {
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

// The main menu's last item ends the game: the menu fades out and the program
// ends by itself, as a player closing it expects, with nothing left to kill.
TEST(RacingMenu, TheMainMenusExitEndsTheProgram)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("vyrant", "", true);
    ASSERT_TRUE(startRacingMenu(display, run)) << run.log();
    for (const char* point : {"main_freeplay", "main_multiplayer", "main_profile", "main_options", "main_trophy",
                              "main_credits", "main_exit"})
        ASSERT_TRUE(pressUntil(display, run, "Down", std::string("Active page point: ") + point)) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Event <EVENT_FADEOUT> finished")) << run.log();
    EXPECT_EQ(run.wait(20s), 0) << run.log();
    EXPECT_EQ(run.log().find("ASSERT"), std::string::npos) << run.log();
}

// The trophy room lists the campaign six races at a time, each by its own
// name: the campaign plays some race files twice (the chicane race is races
// 24 and 27), and those rows must not look alike.
TEST(RacingMenu, TheTrophyRoomNamesEachCampaignRaceByItsOwnName)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("vyrant", "", true);
    ASSERT_TRUE(startRacingMenu(display, run)) << run.log();
    for (const char* point : {"main_freeplay", "main_multiplayer", "main_profile", "main_options", "main_trophy"})
        ASSERT_TRUE(pressUntil(display, run, "Down", std::string("Active page point: ") + point)) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Active page: TrophyRoom")) << run.log();
    ASSERT_TRUE(run.waitForLog("Trophies from race 3: <CHICANE RACE> <CHICANE FULL FIELD> <OVAL SPRINT>")) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Down", "Trophies from race 23: ", 60s)) << run.log();
    EXPECT_NE(run.log().find("Trophies from race 23: <OVAL RACE II> <CHICANE RACE II> <CHICANE FULL FIELD II> "
                             "<OVAL FULL FIELD II> <CHICANE RACE III> <OVAL RACE III>;"),
              std::string::npos)
        << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_EQ(run.log().find("ASSERT"), std::string::npos) << run.log();
}

// The car page's paint row: a new player may pick any of a car's paints to
// look at, and the page marks the ones he has not won yet LOCKED, in
// blinking letters under the page's items; his own paint has no mark.
TEST(RacingMenu, TheCarPageMarksAPaintNotWonYetAsLocked)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("vyrant", "", true);
    ASSERT_TRUE(startRacingMenu(display, run)) << run.log();
    const unsigned long window = display.focusWindowOf(run.pid());
    ASSERT_TRUE(pressUntil(display, run, "Down", "Active page point: main_freeplay")) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Active page: FreePlay")) << run.log();
    for (const char* point : {"aiPlayers", "aiDifficulty", "raceType", "environment", "freeplay_start"})
        ASSERT_TRUE(pressUntil(display, run, "Down", std::string("Active page point: ") + point)) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Active page: CarSelect")) << run.log();
    for (const auto& [key, point] : {std::pair<const char*, const char*>{"Down", "model1"},
                                     {"Down", "configuration0"},
                                     {"Right", "configuration1"}})
        ASSERT_TRUE(pressUntil(display, run, key, std::string("Active page point: ") + point)) << run.log();

    // The mark's letters, in the band under the page's last item
    // (the window is 1024 x 768).
    const auto markPixels = [](const tPicture& p) {
        size_t n = 0;
        for (int32_t y = 365; y < 405 && y < p.height; ++y)
            for (int32_t x = 150; x < 300 && x < p.width; ++x) {
                // The letters' grey-blue, down to a third of their light
                // as they blink; not the lamps' orange of the city behind.
                const uint32_t c = p.at(x, y);
                const uint32_t r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
                n += r > 60 && g > 60 && b >= r;
            }
        return n;
    };
    const auto firstLine = [&](const std::string& text) {
        const std::string log = run.log();
        const size_t at = log.rfind(text);
        return at == std::string::npos ? std::string() : log.substr(at, log.find('\n', at) - at);
    };
    ASSERT_TRUE(pressUntil(display, run, "Return", "Paint 1 of <")) << run.log();
    EXPECT_NE(firstLine("Paint 1 of <").find("> locked: <"), std::string::npos) << run.log();
    EXPECT_GT(markPixels(waitForPicture(display, window, [&](const tPicture& p) { return markPixels(p) > 100; })), 100u)
        << "no LOCKED mark on the car page";

    ASSERT_TRUE(pressUntil(display, run, "Left", "Active page point: configuration0")) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Paint 0 of <")) << run.log();
    EXPECT_EQ(firstLine("Paint 0 of <").find("locked"), std::string::npos) << run.log();
    // The mark goes, and does not come back as it would blink (over two
    // seconds). The first pictures may still be the locked paint's.
    EXPECT_EQ(markPixels(waitForPicture(display, window, [&](const tPicture& p) { return markPixels(p) == 0; })), 0u)
        << "the LOCKED mark stays for a paint the player has";
    size_t shown = 0;
    waitUntil(
        [&] {
            shown = std::max(shown, markPixels(captureWindow(display, window)));
            return false;
        },
        programDeadline(2500ms), 100ms);
    EXPECT_LT(shown, 20u) << "the LOCKED mark comes back for a paint the player has";

    // A locked paint left on the page is not the car's when the player comes
    // back through the free race page: the last paint he has replaces it.
    ASSERT_TRUE(pressUntil(display, run, "Right", "Active page point: configuration1")) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Paint 1 of <")) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Down", "Active page point: car_start")) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Escape", "Active page: MainMenu")) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Down", "Active page point: main_freeplay")) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Paint 1 not won: the car takes paint 0")) << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
}

// A player who has won every campaign race sees the campaign's ending, the
// credits, the first time he comes back from a campaign race, and only then.
TEST(RacingMenu, TheCampaignsEndingFollowsTheFirstRaceAfterEveryRaceIsWon)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("vyrant", "", true);
    const std::string folder = run.userFolder("BrevoldTrack");
    std::filesystem::create_directories(folder);
    const auto withProfile = [&](auto&& body) {
        inUserFolder(folder.c_str(), [&] {
            {
                cBrevoldTrackProfile profile;
                profile.load();
                body(profile);
            }
        });
    };
    withProfile([](cBrevoldTrackProfile& profile) {
        profile.createProfile(0, "ANNA");
        profile.setActiveProfile(0);
        for (uint8_t race = 0; race < NUM_CAMPAIGN_RACES; ++race) {
            profile.setCampaignRaceUsed(race);
            profile.setCampaignRaceCompleted(race);
        }
        EXPECT_TRUE(profile.save());
    });
    ASSERT_TRUE(startRacingMenu(display, run)) << run.log();
    ASSERT_TRUE(startFirstCampaignRace(display, run)) << run.log();
    ASSERT_TRUE(leaveRaceByThePauseWindow(display, run, "Load finished: returnWithCampaignEndingSeq")) << run.log();
    ASSERT_TRUE(run.waitForLog("Active page: Credits", 20s)) << run.log();

    // The next race goes back to the map as any other. The credits take a
    // while to give way on a loaded machine.
    ASSERT_TRUE(pressUntil(display, run, "Escape", "Active page: MainMenu", 60s)) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Down", "Active page point: main_freeplay")) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Up", "Active page point: main_campaign")) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Active page: Campaign")) << run.log();
    ASSERT_TRUE(run.waitForLogCount("Load finished: mapFadeSeq", 2, 10s)) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Load finished: startRaceSeq", 60s)) << run.log();
    ASSERT_TRUE(leaveRaceByThePauseWindow(display, run, "Load finished: returnAfterCampaignRaceSeq")) << run.log();
    EXPECT_EQ(run.logCount("Load finished: returnWithCampaignEndingSeq"), 1u) << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    withProfile([](cBrevoldTrackProfile& profile) { EXPECT_TRUE(profile.getCampaignEndingShown()); });
}
