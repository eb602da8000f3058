// The car game as the player first sees it: its car on the flat oval under
// the cloudy sky, on textured tarmac, with the grandstand and the striped
// barriers of the racing game's track around it; and as it sounds when
// the car drives off.

#include <signal.h>

#include <chrono>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/programrun.h"
#include "support/soundmix.h"
#include "support/testfiles.h"

namespace {

using namespace std::chrono_literals;

bool isSkyBlue(uint32_t c)
{
    const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
    return b > 90 && b - r > 30 && b - g > 15;
}

bool isBarrierRed(uint32_t c)
{
    const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
    return r > 120 && r > 3 * g && r > 3 * b;
}

// Starts the car game in the display's environment (or the one given) and
// waits until its car stands on the track; its window, or 0.
unsigned long startCarGame(cVirtualDisplay& display, cProgramRun& run, std::vector<std::string> environment = {},
                           std::chrono::seconds wait = 30s)
{
    run.start(environment.empty() ? display.environment() : environment);
    if (!run.waitForLog("The car stands on <startpoint>", wait)) return 0;
    return display.focusWindowOf(run.pid());
}

} // namespace

TEST(CarGamePicture, TheCarStandsOnTheRacingTrackUnderTheSky)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initArdentia2", true);
    const unsigned long window = startCarGame(display, run);
    ASSERT_NE(window, 0ul) << run.log();
    size_t sky = 0, skyColours = 0, barrier = 0;
    const tPicture picture = waitForPicture(
        display, window,
        [&](const tPicture& p) {
            sky = barrier = 0;
            std::set<uint32_t> colours;
            for (int32_t y = 0; y < p.height / 3; ++y)
                for (int32_t x = 0; x < p.width; ++x)
                    if (isSkyBlue(p.at(x, y))) ++sky, colours.insert(p.at(x, y));
            skyColours = colours.size();
            for (uint32_t pixel : p.pixels) barrier += isBarrierRed(pixel);
            return sky > size_t(p.width) * 60 && skyColours > 40 && barrier > 2000;
        },
        20s);
    ASSERT_GT(picture.width, 0) << run.log();
    EXPECT_GT(sky, size_t(picture.width) * 60) << "no blue sky";
    EXPECT_GT(skyColours, 40u) << "the sky is one flat colour: no gradient or clouds";
    EXPECT_GT(barrier, 2000u) << "no red and white barriers";
    // The tarmac under the car's front is textured, not one grey.
    std::set<uint32_t> tarmac;
    for (int32_t y = picture.height - 60; y < picture.height - 10; ++y)
        for (int32_t x = 20; x < 200; ++x) tarmac.insert(picture.at(x, y));
    EXPECT_GT(tarmac.size(), 10u) << "the road has no texture";
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
}

namespace {

// The hum's pitch over the last half second of the mix written so far.
double humPitch(const std::string& mixFile, double& seconds)
{
    const std::string mix = readWholeFile(mixFile);
    const size_t frames = mix.size() / MIX_FRAME_BYTES, block = MIX_RATE / 2;
    seconds = double(frames) / double(MIX_RATE);
    return frames < block ? 0.0 : strongestTone(mix, frames - block, block, 20.0, 400.0);
}

} // namespace

// The engine hum keeps idle while the car stands, and climbs with the car's
// speed once the accelerator (the up arrow) is held.
TEST(CarGameSound, TheEngineHumRisesWithTheCarsSpeed)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initArdentia2", true);
    const std::string mixFile = run.workFile("mix.raw");
    ASSERT_NE(startCarGame(display, run, withMixFile(display.environment(), mixFile), 60s), 0ul) << run.log();

    // Two half seconds of the standing car hum at one pitch.
    const double standing = mixSeconds(mixFile);
    double seconds = 0.0;
    ASSERT_TRUE(waitUntil([&] { return mixSeconds(mixFile) > standing + 1.0; }, 30s)) << run.log();
    const double idle = humPitch(mixFile, seconds);
    ASSERT_TRUE(waitUntil([&] { return mixSeconds(mixFile) > seconds + 0.5; }, 30s)) << run.log();
    const double stillIdle = humPitch(mixFile, seconds);
    ASSERT_GT(idle, 20.0);
    // Half a second of mix resolves tones some 2 Hz apart; a car settling
    // on its springs may move the hum by one.
    EXPECT_NEAR(stillIdle, idle, 3.0);

    display.keyDown("Up");
    double driving = 0.0;
    const bool rose = waitUntil(
        [&] {
            driving = humPitch(mixFile, seconds);
            return driving > idle * 1.5;
        },
        30s, 100ms);
    display.keyUp("Up");
    EXPECT_TRUE(rose) << "the hum stays at " << driving << " Hz from " << idle << " Hz at a standstill";
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
}

// car_01's wheels stand in its wheel arches: 2.6 m apart along the car and
// 1.5 m across it, 0.33 m in radius, as its tuning file gives them, not the
// physics car's own 3 m by 2 m layout.
TEST(CarGameWheels, TheWheelsSitWhereTheCarsTuningFilePutsThem)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initArdentia2", true);
    const unsigned long window = startCarGame(display, run);
    ASSERT_NE(window, 0ul) << run.log();
    // Frames, and with them physics passes, have run once the sky shows.
    const tPicture picture = waitForPicture(
        display, window,
        [](const tPicture& p) {
            size_t sky = 0;
            for (uint32_t pixel : p.pixels) sky += isSkyBlue(pixel);
            return sky > size_t(p.width) * 60;
        },
        20s);
    ASSERT_GT(picture.width, 0) << run.log();
    ASSERT_EQ(run.stop(SIGTERM), 0) << run.log();
    const std::string log = run.log();
    for (int wheel = 0; wheel < 4; ++wheel) {
        SCOPED_TRACE(wheel);
        const std::string prefix = "Wheel " + std::to_string(wheel) + " at";
        const size_t at = log.find(prefix);
        ASSERT_NE(at, std::string::npos) << log;
        float x = 0, y = 0, z = 0, across = 0;
        ASSERT_EQ(std::sscanf(log.c_str() + at + prefix.size(), " %f %f %f in the car, %f across", &x, &y, &z, &across),
                  4)
            << log;
        // Wheels 0 and 1 are the front pair, the even ones on the left (+z).
        EXPECT_NEAR(x, wheel < 2 ? 1.3f : -1.3f, 0.02f);
        EXPECT_NEAR(z, wheel % 2 == 0 ? 0.75f : -0.75f, 0.02f);
        EXPECT_LT(y, 0.0f);
        EXPECT_NEAR(across, 0.66f, 0.01f);
    }
}
