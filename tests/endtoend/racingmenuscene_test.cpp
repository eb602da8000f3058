// The racing game's menu scene as the player sees it: the real program runs
// on the sample data on a virtual display; the main menu's 3D captions are
// drawn over the menu level's backdrop, another page replaces them, the car
// page shows the chosen car in its paint and another car when the player
// steps it, and the mouse picks a caption and clicks it.

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/programrun.h"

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
    // Stepping the car type puts another car there: the keys still reach the menu.
    ASSERT_TRUE(pressUntil(menu.display, menu.run, "Right", "Select car: ", 20s)) << menu.run.log();
    const tPicture other =
        waitForPicture(menu.display, menu.window, [&](const tPicture& p) { return differingPixels(car, p) > 1000; });
    EXPECT_GT(differingPixels(car, other), 1000) << menu.run.log();
    EXPECT_EQ(menu.run.stop(SIGTERM), 0) << menu.run.log();
    EXPECT_EQ(menu.run.log().find("ASSERT"), std::string::npos) << menu.run.log();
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
