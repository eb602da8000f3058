// The racing game's intro: the shipped program plays the sample data's intro
// video through the video library before its logo, a key skips it, and the
// main menu follows either way.

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/programrun.h"

namespace {

using namespace std::chrono_literals;

bool isTitleWhite(uint32_t c)
{
    return (c >> 16 & 0xFF) > 150 && (c >> 8 & 0xFF) > 150 && (c & 0xFF) > 130;
}
bool isCarRed(uint32_t c)
{
    const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
    return r > 60 && r > 2 * g && r > 2 * b;
}

// Pixels of the whole picture that pass the test.
size_t count(const tPicture& picture, bool (*test)(uint32_t))
{
    size_t n = 0;
    for (uint32_t c : picture.pixels)
        if (test(c)) ++n;
    return n;
}

} // namespace

TEST(RacingIntro, TheVideoPlaysBeforeTheMenuAndAKeySkipsIt)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    {
        cProgramRun run("vyrant", "", true);
        run.start(display.environment(), {"-autousertest"});
        ASSERT_TRUE(run.waitForLog("Video <videos/intro.avi> playing", 30s)) << run.log();
        const unsigned long window = display.focusWindowOf(run.pid());
        ASSERT_NE(window, 0ul) << run.log();
        // The title over the road and the red car, while the video runs.
        bool seen = false;
        for (auto deadline = std::chrono::steady_clock::now() + 10s;
             !seen && std::chrono::steady_clock::now() < deadline && run.log().find("Active page: MainMenu") == std::string::npos;) {
            const tPicture picture = captureWindow(display, window);
            seen = count(picture, isTitleWhite) > 3000 && count(picture, isCarRed) > 3000;
            if (!seen) std::this_thread::sleep_for(100ms);
        }
        EXPECT_TRUE(seen) << "the intro's title and car never showed";
        EXPECT_TRUE(run.waitForLog("Active page: MainMenu", 30s)) << run.log();
        EXPECT_EQ(run.log().find("not found; it is skipped"), std::string::npos) << run.log();
        EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    }
    {
        // A key while it plays fades it out, and the menu comes as after its end.
        cProgramRun run("vyrant", "", true);
        run.start(display.environment(), {"-autousertest"});
        ASSERT_TRUE(run.waitForLog("Video <videos/intro.avi> playing", 30s)) << run.log();
        ASSERT_NE(display.focusWindowOf(run.pid()), 0ul) << run.log();
        display.key("Escape");
        EXPECT_TRUE(run.waitForLog("Video <videos/intro.avi> skipped", 10s)) << run.log();
        ASSERT_TRUE(run.waitForLog("Active page: MainMenu", 30s)) << run.log();
        EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    }
}
