// Nitro in the shipped program: the score charges it and the player fires it
// with the nitro key. The debug AI toggle (F2 with the debug binds on, as the
// sample options have them) is the quick way to a charged car: each press
// swaps driver and sets the score to 10000, so two presses hand the car back
// to the keys with a full charge.

#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/programrun.h"

using namespace std::chrono_literals;

namespace {

// Pixels of the flame colour in the lower part of the window, below the HUD's
// score, whose colour flashes while the nitro burns.
int flamePixels(const tPicture& picture)
{
    int n = 0;
    for (int32_t y = picture.height * 2 / 5; y < picture.height; ++y)
        for (int32_t x = 0; x < picture.width; ++x) n += colourDistance(picture.at(x, y), 0xFF8C1A) < 40 ? 1 : 0;
    return n;
}

} // namespace

TEST(RaceNitro, AChargedCarFiresItsNitroWhileThePlayerHoldsTheKey)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("vyrant", "", true);
    {
        std::ofstream options(run.workFile("ini/options.ini"), std::ios::app);
        options << "\nmenu=0\nmenuSkip=1\nraceName=level_01_race\n";
    }
    run.start(display.environment());
    ASSERT_TRUE(run.waitForLog("set up: race type 0, 3 cars", 60s)) << run.log();
    const unsigned long window = display.focusWindowOf(run.pid());
    ASSERT_NE(window, 0ul) << run.log();
    // No flame burns before the nitro: not the player's, not the AI cars'.
    EXPECT_LT(flamePixels(captureWindow(display, window)), 20);
    display.keyDown("Up");
    // The toggle takes a press, not a held key, and one per frame at most.
    display.keyDown("F2");
    ASSERT_TRUE(run.waitForLog("Debug: the car is driven by the AI", 30s)) << run.log();
    display.keyUp("F2");
    EXPECT_EQ(run.log().find("Nitro fired by the player's car"), std::string::npos) << run.log();
    // A release and a press in one frame read as a held key: give it a few frames.
    std::this_thread::sleep_for(500ms);
    display.keyDown("F2");
    ASSERT_TRUE(run.waitForLog("Debug: the car is driven by the keys", 30s)) << run.log();
    display.keyUp("F2");
    display.keyDown("s");
    EXPECT_TRUE(run.waitForLog("Nitro fired by the player's car at level 1.00", 30s)) << run.log();
    // The flames behind the car show within a few frames.
    int flames = 0;
    for (auto end = std::chrono::steady_clock::now() + 10s; flames < 200 && std::chrono::steady_clock::now() < end;)
        flames = flamePixels(captureWindow(display, window));
    EXPECT_GE(flames, 200);
    display.keyUp("s");
    display.keyUp("Up");
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_NE(run.log().find("Race torn down"), std::string::npos) << run.log();
}
