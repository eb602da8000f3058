// The racing game's menu scene as the player sees it: the real program runs
// on the sample data on a virtual display; the main menu's 3D captions are
// drawn over the menu level's backdrop, another page replaces them, the car
// page shows the chosen car in its paint and another car when the player
// steps it, and the mouse picks a caption and clicks it.

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "game/brevoldtrack/profile/brevoldtrackprofile.h"
#include "implementation/kernel/kernelcontext.h"
#include "support/programrun.h"
#include "support/userfolder.h"

namespace {

using namespace std::chrono_literals;

// The captions' colours (ini/material/custom/menu_text.ini and menu_selected.ini).
constexpr uint32_t CAPTION = 0xD9DEEB;
constexpr uint32_t SELECTED = 0xFF9E1A;

int32_t countNear(const tPicture& picture, uint32_t colour)
{
    int32_t n = 0;
    for (uint32_t pixel : picture.pixels)
        if (colourDistance(pixel, colour) <= 24) ++n;
    return n;
}

int32_t differingPixels(const tPicture& a, const tPicture& b)
{
    if (a.pixels.size() != b.pixels.size()) return int32_t(a.pixels.size());
    int32_t n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        if (colourDistance(a.pixels[i], b.pixels[i]) > 24) ++n;
    return n;
}

// Pixels in the middle third of the picture whose red stands well above their green and blue:
// the first car's first paint (ini/material/custom/car_DETROIT_Raptor_body_01.ini) as lit.
int32_t redInMiddle(const tPicture& picture)
{
    int32_t n = 0;
    for (int32_t y = picture.height / 3; y < picture.height * 2 / 3; ++y)
        for (int32_t x = picture.width / 3; x < picture.width * 2 / 3; ++x) {
            const uint32_t pixel = picture.at(x, y);
            const int32_t r = int32_t(pixel >> 16 & 0xFF), g = int32_t(pixel >> 8 & 0xFF), b = int32_t(pixel & 0xFF);
            if (r > 60 && r > 2 * g && r > 2 * b) ++n;
        }
    return n;
}

struct tMenuRun {
    cVirtualDisplay display;
    cProgramRun run{"vyrant", "", true};
    unsigned long window = 0;

    ::testing::AssertionResult start()
    {
        if (!display.ok()) return ::testing::AssertionFailure() << "no virtual display (Xvfb)";
        run.start(display.environment(), {"-autousertest"});
        if (!run.waitForLog("Load finished:", 40s)) return ::testing::AssertionFailure() << run.log();
        window = display.focusWindowOf(run.pid());
        if (window == 0) return ::testing::AssertionFailure() << run.log();
        return ::testing::AssertionSuccess();
    }
    // The window once the menu has drawn its captions, or the last picture taken.
    tPicture captions()
    {
        return waitForPicture(display, window, [](const tPicture& p) { return countNear(p, SELECTED) > 200; });
    }
};

} // namespace

TEST(RacingMenuScene, TheMainMenuShowsItsCaptionsAndAnotherPageReplacesThem)
{
    tMenuRun menu;
    ASSERT_TRUE(menu.start());
    const tPicture main = menu.captions();
    ASSERT_GT(main.width, 0);
    // The selected caption in orange, the others in their light grey, over a backdrop that is not black.
    EXPECT_GT(countNear(main, SELECTED), 200) << menu.run.log();
    EXPECT_GT(countNear(main, CAPTION), 1000) << menu.run.log();
    EXPECT_GT(colourDistance(main.at(main.width - 20, 20), 0x000000), 12);
    std::set<uint32_t> colours(main.pixels.begin(), main.pixels.end());
    EXPECT_GE(colours.size(), 4u);
    // The developer's screenshot key saves this picture, not the logo shown before it.
    const std::string shot = menu.run.workFile("screenshot.bmp");
    tPicture saved;
    for (int i = 0; i < 20 && saved.width == 0; ++i) {
        menu.display.key("F6");
        if (waitForFile(shot, 1s)) saved = readBmp(shot);
    }
    ASSERT_GT(saved.width, 0) << menu.run.log();
    EXPECT_GT(countNear(saved, SELECTED), 200);

    // The free race page: its captions stand where the main menu's stood.
    ASSERT_TRUE(pressUntil(menu.display, menu.run, "Down", "Active page point: main_freeplay")) << menu.run.log();
    ASSERT_TRUE(pressUntil(menu.display, menu.run, "Return", "Active page: FreePlay")) << menu.run.log();
    const tPicture freePlay =
        waitForPicture(menu.display, menu.window, [&](const tPicture& p) { return differingPixels(main, p) > 2000; });
    EXPECT_GT(differingPixels(main, freePlay), 2000) << menu.run.log();

    // The car page: the chosen car stands in the middle of the picture in its paint.
    ASSERT_TRUE(pressUntil(menu.display, menu.run, "Down", "Active page point: freeplay_start")) << menu.run.log();
    ASSERT_TRUE(pressUntil(menu.display, menu.run, "Return", "Active page: CarSelect")) << menu.run.log();
    const tPicture car =
        waitForPicture(menu.display, menu.window, [](const tPicture& p) { return redInMiddle(p) > 300; });
    EXPECT_GT(redInMiddle(car), 300) << menu.run.log();
    // Opened from the free race page, the car page has its backplane behind its captions.
    EXPECT_TRUE(menu.run.waitForLog("Car page backplane shown", 10s)) << menu.run.log();
    // Stepping the car type puts another car there: the keys still reach the menu.
    ASSERT_TRUE(pressUntil(menu.display, menu.run, "Right", "Select car: ", 20s)) << menu.run.log();
    const tPicture other =
        waitForPicture(menu.display, menu.window, [&](const tPicture& p) { return differingPixels(car, p) > 1000; });
    EXPECT_GT(differingPixels(car, other), 1000) << menu.run.log();
    EXPECT_EQ(menu.run.stop(SIGTERM), 0) << menu.run.log();
    EXPECT_EQ(menu.run.log().find("ASSERT"), std::string::npos) << menu.run.log();
}

// Started as a player starts it (the whole log, not only the test lines),
// the menu's scene finds a shader for every pass each of its surfaces is drawn in.
TEST(RacingMenuScene, EverySurfaceOfTheMenuHasItsShaders)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run{"vyrant", "", true};
    run.start(display.environment(), {});
    ASSERT_TRUE(run.waitForLog("Main loop started", 40s)) << run.log();
    const unsigned long window = display.focusWindowOf(run.pid());
    ASSERT_NE(window, 0u) << run.log();
    // Escape goes past the intro video to the main menu's captions.
    const tPicture menu = pressUntilShown(
        display, window, "Escape", [](const tPicture& p) { return countNear(p, SELECTED) > 200; }, 40s);
    EXPECT_GT(countNear(menu, SELECTED), 200) << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_NE(run.log().find("Car 0 carries the reflection cube"), std::string::npos) << run.log();
    EXPECT_EQ(run.log().find("Failed to open file"), std::string::npos) << run.log();
    EXPECT_EQ(run.log().find("shader compile failed"), std::string::npos) << run.log();
}

TEST(RacingMenuScene, TheMouseSelectsACaptionAndAClickOpensItsPage)
{
    tMenuRun menu;
    ASSERT_TRUE(menu.start());
    const tPicture main = menu.captions();
    ASSERT_GT(main.width, 0);
    // "Profiles", the fourth caption of the main menu's column (levels/menu/menu.klf):
    // a quarter of the way across and 37 hundredths down the window.
    const int x = main.width * 23 / 100, y = main.height * 37 / 100;
    bool hovered = false;
    for (int i = 0; i < 20 && !hovered; ++i) {
        menu.display.mouseMove(menu.window, x - 5 + i % 2 * 10, y);
        hovered = menu.run.waitForLog("Active page point: main_profile", 500ms);
    }
    ASSERT_TRUE(hovered) << menu.run.log();
    bool opened = false;
    for (int i = 0; i < 20 && !opened; ++i) {
        menu.display.mouseDown(1);
        playFor(150ms);
        menu.display.mouseUp(1);
        opened = menu.run.waitForLog("Active page: Profile", 1s);
    }
    EXPECT_TRUE(opened) << menu.run.log();
    EXPECT_EQ(menu.run.stop(SIGTERM), 0) << menu.run.log();
    EXPECT_EQ(menu.run.log().find("ASSERT"), std::string::npos) << menu.run.log();
}

// Behind the main menu's captions stands a circuit at night
// (textures/menu/backdrop.tga): a sky that is not one colour, with the
// floodlights' lamps, and the lit windows of its stands.
TEST(RacingMenuScene, TheMainMenuStandsBeforeACircuitAtNight)
{
    tMenuRun menu;
    ASSERT_TRUE(menu.start());
    const tPicture main = menu.captions();
    ASSERT_GT(main.width, 0);
    std::set<uint32_t> sky;
    for (int32_t y = 0; y < main.height / 4; ++y)
        for (int32_t x = 0; x < main.width; ++x) sky.insert(main.at(x, y));
    const auto isLamp = [](uint32_t c) { return (c >> 16 & 0xFF) > 220 && (c >> 8 & 0xFF) > 210 && (c & 0xFF) > 170; };
    const auto isWindow = [](uint32_t c) { return colourDistance(c, 0xE6BF66) < 30; };
    size_t lamps = 0, windows = 0;
    for (uint32_t pixel : main.pixels) lamps += isLamp(pixel), windows += isWindow(pixel);
    EXPECT_GT(sky.size(), 40u) << "the sky behind the pages is one flat colour";
    EXPECT_GT(lamps, 20u) << "no floodlights";
    EXPECT_GT(windows, 100u) << "no lit stands";
    EXPECT_EQ(menu.run.stop(SIGTERM), 0) << menu.run.log();
}

// The main page's plate behind its captions (levels/menu/menu.klf
// "menubackplane.065", ini/material/levels/menu/plate.ini) and the lit band
// at its left edge ("menubackplane.066", plate_edge.ini) wait while the menu
// loads and come in with the fade-in that ends the load.
TEST(RacingMenuScene, TheMainPageBackplanesFadeInAsTheMenuComesUp)
{
    tMenuRun menu;
    ASSERT_TRUE(menu.start());
    ASSERT_TRUE(menu.run.waitForLog("Main page backplanes faded in", 10s)) << menu.run.log();
    const std::string log = menu.run.log();
    const size_t page = log.find("Active page: MainMenu"), out = log.find("Main page backplanes faded out"),
                 in = log.find("Main page backplanes faded in");
    ASSERT_NE(out, std::string::npos) << log;
    EXPECT_LT(page, out) << log;
    EXPECT_LT(out, in) << log;

    constexpr uint32_t PLATE = 0x0D1226, EDGE = 0x406BBF;
    // Down the plate's right part, where no caption reaches, and down its edge.
    auto plateShows = [&](const tPicture& p) {
        if (p.width == 0) return false;
        for (int32_t row = 22; row <= 56; row += 8) {
            const int32_t y = p.height * row / 100;
            if (colourDistance(p.at(p.width * 368 / 1000, y), PLATE) > 24) return false;
            if (colourDistance(p.at(p.width * 135 / 1000, y), EDGE) > 24) return false;
        }
        return true;
    };
    const tPicture main = waitForPicture(menu.display, menu.window, plateShows);
    EXPECT_TRUE(plateShows(main)) << menu.run.log();

    // Back from the campaign map through the map's fade, which has no fade-in: the plates stay.
    ASSERT_TRUE(pressUntil(menu.display, menu.run, "Return", "Active page: Campaign")) << menu.run.log();
    ASSERT_TRUE(menu.run.waitForLog("Load finished: mapFadeSeq", 10s)) << menu.run.log();
    const size_t left = menu.run.log().size();
    ASSERT_TRUE(pressUntil(menu.display, menu.run, "Escape", "Active page: MainMenu")) << menu.run.log();
    ASSERT_TRUE(
        waitUntil([&] { return menu.run.log().find("Load finished: mapFadeSeq", left) != std::string::npos; }, 10s))
        << menu.run.log();
    EXPECT_EQ(menu.run.log().find("Main page backplanes faded out", left), std::string::npos) << menu.run.log();
    const tPicture back = waitForPicture(menu.display, menu.window, plateShows);
    EXPECT_TRUE(plateShows(back)) << menu.run.log();
    EXPECT_EQ(menu.run.stop(SIGTERM), 0) << menu.run.log();
}

// The campaign map's race box shows its track from above
// (textures/menu/track_shots.tga): the grey road with its white edges on
// the green fields, not a plain panel.
TEST(RacingMenuScene, TheCampaignRaceBoxShowsItsTrack)
{
    tMenuRun menu;
    ASSERT_TRUE(menu.start());
    ASSERT_GT(menu.captions().width, 0);
    ASSERT_TRUE(pressUntil(menu.display, menu.run, "Return", "Active page: Campaign")) << menu.run.log();
    ASSERT_TRUE(menu.run.waitForLog("Load finished: mapFadeSeq", 10s)) << menu.run.log();
    const auto isField = [](uint32_t c) {
        const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
        return g > 80 && g < 125 && r > 35 && r < 70 && b < 50;
    };
    const auto isRoad = [](uint32_t c) {
        const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
        return r > 90 && r < 125 && std::abs(r - g) < 6 && b >= r && b < r + 16;
    };
    size_t field = 0, road = 0;
    const tPicture map = waitForPicture(
        menu.display, menu.window,
        [&](const tPicture& p) {
            field = road = 0;
            for (uint32_t pixel : p.pixels) field += isField(pixel), road += isRoad(pixel);
            return field > 500 && road > 150;
        },
        15s);
    EXPECT_GT(field, 500u) << "no fields in the race box's picture";
    EXPECT_GT(road, 150u) << "no road in the race box's picture";
    EXPECT_EQ(menu.run.stop(SIGTERM), 0) << menu.run.log();
}

// A player whose tutorial is done opens the campaign on its second map, whose
// first box is a race of level_02: the box shows the circuit's cell of the
// track pictures (the menu's race table gives it), a thin road winding over
// the field, not the oval's broad ring of road around its island.
TEST(RacingMenuScene, ASecondTrackRaceBoxShowsTheCircuitNotTheOval)
{
    tMenuRun menu;
    {
        const std::string folder = menu.run.userFolder("BrevoldTrack");
        std::filesystem::create_directories(folder);
        inUserFolder(folder.c_str(), [&] {
            {
                cBrevoldTrackProfile profile;
                profile.load();
                profile.createProfile(0, "ANNA");
                profile.setActiveProfile(0);
                profile.setCampaignRaceUsed(0);
                profile.setCampaignRaceCompleted(0);
                profile.setCampaignMapPage(1);
                EXPECT_TRUE(profile.save());
            }
        });
    }
    ASSERT_TRUE(menu.start());
    ASSERT_GT(menu.captions().width, 0);
    ASSERT_TRUE(pressUntil(menu.display, menu.run, "Return", "Active page: Campaign")) << menu.run.log();
    ASSERT_TRUE(menu.run.waitForLog("Load finished: mapFadeSeq", 10s)) << menu.run.log();
    const auto isField = [](uint32_t c) {
        const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
        return g > 80 && g < 125 && r > 35 && r < 70 && b < 50;
    };
    const auto isRoad = [](uint32_t c) {
        const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
        return r > 90 && r < 125 && std::abs(r - g) < 6 && b >= r && b < r + 16;
    };
    // The road and field of the first box's picture: the one unlocked box
    // (the others are drawn black), in the lower part of the screen.
    size_t field = 0, road = 0;
    const auto measure = [&](const tPicture& p) {
        int32_t x0 = p.width, x1 = -1, y0 = p.height, y1 = -1;
        for (int32_t y = p.height * 3 / 5; y < p.height; ++y)
            for (int32_t x = 0; x < p.width; ++x)
                if (isField(p.at(x, y)))
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        field = road = 0;
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x) field += isField(p.at(x, y)), road += isRoad(p.at(x, y));
        return field > 500 && road > 40;
    };
    waitForPicture(menu.display, menu.window, measure, 15s);
    ASSERT_GT(field, 500u) << "no fields in the race box's picture";
    ASSERT_GT(road, 40u) << "no road in the race box's picture";
    // The oval's picture is about half road; the circuit's a tenth.
    EXPECT_LT(double(road) / double(road + field), 0.25) << road << " road, " << field << " field: the oval's picture";
    EXPECT_EQ(menu.run.stop(SIGTERM), 0) << menu.run.log();
}

// The credits page rolls its lines (english.lang "creditsLine0" ...) up the
// screen, the headings in yellow: the yellow moves from one look to the next.
// A loaded machine draws the page late and few times a second: the waits are long.
TEST(RacingMenuScene, TheCreditsRollWithTheirHeadingsInYellow)
{
    tMenuRun menu;
    ASSERT_TRUE(menu.start());
    ASSERT_GT(menu.captions().width, 0);
    for (const char* point :
         {"main_freeplay", "main_multiplayer", "main_profile", "main_options", "main_trophy", "main_credits"})
        ASSERT_TRUE(pressUntil(menu.display, menu.run, "Down", std::string("Active page point: ") + point))
            << menu.run.log();
    ASSERT_TRUE(pressUntil(menu.display, menu.run, "Return", "Active page: Credits")) << menu.run.log();
    const auto isHeading = [](uint32_t c) {
        const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
        return r > 200 && g > 160 && b < 90;
    };
    // The rows of the picture the yellow headings stand on.
    const auto headingRows = [&](const tPicture& p) {
        std::vector<int32_t> rows;
        for (int32_t y = 0; y < p.height; ++y) {
            int32_t n = 0;
            for (int32_t x = 0; x < p.width; ++x) n += isHeading(p.at(x, y));
            if (n > 10) rows.push_back(y);
        }
        return rows;
    };
    const tPicture first = waitForPicture(
        menu.display, menu.window, [&](const tPicture& p) { return !headingRows(p).empty(); }, 30s);
    const std::vector<int32_t> before = headingRows(first);
    ASSERT_FALSE(before.empty()) << "no yellow heading on the credits page";
    const tPicture later = waitForPicture(
        menu.display, menu.window,
        [&](const tPicture& p) {
            // The top heading moves up, or leaves and the next one takes its place.
            const std::vector<int32_t> now = headingRows(p);
            return !now.empty() && std::abs(now.front() - before.front()) > 20;
        },
        40s);
    const std::vector<int32_t> after = headingRows(later);
    ASSERT_FALSE(after.empty());
    EXPECT_GT(std::abs(after.front() - before.front()), 20) << "the credits stand still";
    EXPECT_EQ(menu.run.stop(SIGTERM), 0) << menu.run.log();
}
