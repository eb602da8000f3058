// The race as it sounds: the shipped program on SDL's disk audio driver,
// whose file holds the final mix (stereo 32-bit floats at 48 kHz).

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/programrun.h"
#include "support/soundmix.h"

namespace {

using namespace std::chrono_literals;

constexpr size_t FRAME_BYTES = MIX_FRAME_BYTES;
constexpr size_t RATE = MIX_RATE;

// The loudness of the mix between two times, as the root mean square.
double rms(const std::string& mix, double from, double to)
{
    const size_t begin = size_t(from * RATE) * FRAME_BYTES, end = size_t(to * RATE) * FRAME_BYTES;
    double sum = 0.0;
    size_t n = 0;
    for (size_t i = begin; i + sizeof(float) <= end && i + sizeof(float) <= mix.size(); i += sizeof(float)) {
        float v;
        std::memcpy(&v, mix.data() + i, sizeof v);
        sum += double(v) * v;
        ++n;
    }
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

// The loudness of the mix's highs between two times: the root mean square
// of the step from one sample to the next, which the engines' low hum hardly
// moves and a hiss fills.
double highs(const std::string& mix, double from, double to)
{
    const size_t begin = size_t(from * RATE), end = size_t(to * RATE);
    double sum = 0.0;
    size_t n = 0;
    float previous = 0.0f;
    for (size_t frame = begin; frame < end && (frame + 1) * FRAME_BYTES <= mix.size(); ++frame) {
        float left;
        std::memcpy(&left, mix.data() + frame * FRAME_BYTES, sizeof left);
        if (frame > begin) {
            sum += double(left - previous) * double(left - previous);
            ++n;
        }
        previous = left;
    }
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

// Samples at full scale, which the listener hears as a crackle.
size_t clipped(const std::string& mix)
{
    size_t n = 0;
    for (size_t i = 0; i + sizeof(float) <= mix.size(); i += sizeof(float)) {
        float v;
        std::memcpy(&v, mix.data() + i, sizeof v);
        if (std::fabs(v) >= 0.999f) ++n;
    }
    return n;
}

} // namespace

// From the countdown on the engines, the start and the crashes add up, and
// the mix stays under full scale all the while.
TEST(RaceSound, TheCarsAreHeardWhileTheyDrive)
{
    cProgramRun run("vyrant", "", true);
    {
        std::ofstream options(run.workFile("ini/options.ini"), std::ios::app);
        options << "\nmenu=0\nmenuSkip=1\nraceName=level_01_ai_sprint\n";
    }
    const std::string mixFile = run.workFile("mix.raw");
    run.start(withMixFile({"SDL_VIDEODRIVER=offscreen"}, mixFile));
    ASSERT_TRUE(run.waitForLog("set up: race type 0, 3 cars", 60s)) << run.log();
    // Past the countdown: eight seconds of the race in the mix, the cars driving.
    const double setUp = mixSeconds(mixFile);
    ASSERT_TRUE(waitUntil([&] { return mixSeconds(mixFile) > setUp + 8.0; }, 60s)) << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    std::ifstream in(mixFile, std::ios::binary);
    const std::string mix((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const double seconds = double(mix.size()) / double(FRAME_BYTES * RATE);
    ASSERT_GT(seconds, 5.0) << run.log();
    // The last seconds before the end: engines, tyres and wind, no countdown.
    const double loudness = rms(mix, seconds - 3.0, seconds - 1.0);
    EXPECT_GT(loudness, 0.005) << "mix of " << seconds << " s";
    EXPECT_EQ(clipped(mix), 0u) << "mix of " << seconds << " s";
    EXPECT_EQ(run.log().find("Failed to open file"), std::string::npos) << run.log();
}

// The small car game: its engine hum from the "qv2" bank, while its car sets
// up its wheel smoke and skid marks.
TEST(RaceSound, TheCarGameIsHeardWhileItsCarDrives)
{
    cProgramRun run("korvane", "initArdentia2", true);
    const std::string mixFile = run.workFile("mix.raw");
    run.start(withMixFile({"SDL_VIDEODRIVER=offscreen"}, mixFile));
    ASSERT_TRUE(run.waitForLog("The car stands on <startpoint>", 60s)) << run.log();
    EXPECT_NE(run.log().find("Wheel smoke and skid marks on wheels 0 and 2"), std::string::npos) << run.log();
    EXPECT_NE(run.log().find("No replay system"), std::string::npos) << run.log();
    // Four seconds of the drive in the mix.
    const double standing = mixSeconds(mixFile);
    ASSERT_TRUE(waitUntil([&] { return mixSeconds(mixFile) > standing + 4.0; }, 60s)) << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    std::ifstream in(mixFile, std::ios::binary);
    const std::string mix((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const double seconds = double(mix.size()) / double(FRAME_BYTES * RATE);
    ASSERT_GT(seconds, 2.0) << run.log();
    EXPECT_GT(rms(mix, seconds - 2.0, seconds - 0.5), 0.005) << "mix of " << seconds << " s";
    EXPECT_EQ(run.log().find("No sound bank"), std::string::npos) << run.log();
    EXPECT_EQ(run.log().find("ERR"), std::string::npos) << run.log();
}

// A three-lap race: each lap the player completes sounds the "lap" cue (660
// then 880 Hz), the finish the "versenyvege" fanfare (ending on 1047 Hz).
TEST(RaceSound, ThePlayersLapsAndFinishAreHeard)
{
    cProgramRun run("vyrant", "", true);
    {
        std::ofstream options(run.workFile("ini/options.ini"), std::ios::app);
        options << "\nmenu=0\nmenuSkip=1\nraceName=level_01_ai_race\n";
    }
    const std::string mixFile = run.workFile("mix.raw");
    run.start(withMixFile({"SDL_VIDEODRIVER=offscreen"}, mixFile));
    ASSERT_TRUE(run.waitForLog("Car 0 (PLAYER) finished", 180s)) << run.log();
    // The fanfare plays on for a second after the finish: the mix is read
    // until it holds it.
    std::string mix;
    std::vector<double> finish;
    for (auto end = std::chrono::steady_clock::now() + 15s; finish.empty() && std::chrono::steady_clock::now() < end;) {
        std::this_thread::sleep_for(250ms);
        std::ifstream in(mixFile, std::ios::binary);
        mix.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        finish = twoNoteCues(mix, 784.0, 1047.0);
    }
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    ASSERT_EQ(finish.size(), 1u) << "mix of " << double(mix.size()) / double(FRAME_BYTES * RATE) << " s";
    const std::vector<double> laps = twoNoteCues(mix, 660.0, 880.0);
    ASSERT_EQ(laps.size(), 2u) << "mix of " << double(mix.size()) / double(FRAME_BYTES * RATE) << " s";
    EXPECT_LT(laps[0], laps[1]);
    EXPECT_LT(laps[1], finish[0]);
}

// Nitro as the player hears it: the debug AI toggle (F2, twice) hands the car
// back to the keys with a full charge, which the "nitroready" cue announces
// (880 then 1320 Hz); the nitro key then fires it, and its hiss fills the
// highs of the mix while it burns.
TEST(RaceSound, TheNitroIsAnnouncedWhenChargedAndHeardWhenFired)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("vyrant", "", true);
    {
        std::ofstream options(run.workFile("ini/options.ini"), std::ios::app);
        options << "\nmenu=0\nmenuSkip=1\nraceName=level_01_race\n";
    }
    const std::string mixFile = run.workFile("mix.raw");
    run.start(withMixFile(display.environment(), mixFile));
    ASSERT_TRUE(run.waitForLog("set up: race type 0, 3 cars", 60s)) << run.log();
    ASSERT_NE(display.focusWindowOf(run.pid()), 0ul) << run.log();
    const double setUp = mixSeconds(mixFile);
    display.keyDown("Up");
    display.keyDown("F2");
    ASSERT_TRUE(run.waitForLog("Debug: the car is driven by the AI", 30s)) << run.log();
    display.keyUp("F2");
    std::this_thread::sleep_for(500ms);
    display.keyDown("F2");
    ASSERT_TRUE(run.waitForLog("Debug: the car is driven by the keys", 30s)) << run.log();
    display.keyUp("F2");
    // A second of driving on the charge before the key, for the loudness without nitro.
    const double charged = mixSeconds(mixFile);
    ASSERT_TRUE(waitUntil([&] { return mixSeconds(mixFile) > charged + 1.5; }, 30s)) << run.log();
    display.keyDown("s");
    ASSERT_TRUE(run.waitForLog("Nitro fired by the player's car", 30s)) << run.log();
    const double fired = mixSeconds(mixFile);
    ASSERT_TRUE(waitUntil([&] { return mixSeconds(mixFile) > fired + 2.0; }, 30s)) << run.log();
    display.keyUp("s");
    display.keyUp("Up");
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();

    std::ifstream in(mixFile, std::ios::binary);
    const std::string mix((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The cue comes while the field's engines rev off the line.
    const std::vector<double> ready = twoNoteCues(mix, 880.0, 1320.0, 0.3, 0.15);
    ASSERT_FALSE(ready.empty()) << "no nitroready cue in a mix of " << mixSeconds(mixFile) << " s";
    EXPECT_GT(ready.front(), setUp);
    EXPECT_LT(ready.front(), fired);
    // The burn against the second before it (the mix file runs a little ahead of the log).
    const double before = highs(mix, fired - 1.2, fired - 0.2), burning = highs(mix, fired + 0.5, fired + 1.5);
    EXPECT_GT(burning, 2.0 * before) << "highs " << before << " before the nitro, " << burning << " while it burns";
    EXPECT_EQ(clipped(mix), 0u);
}
