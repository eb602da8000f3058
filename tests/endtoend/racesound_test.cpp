// The race as it sounds: the shipped program on SDL's disk audio driver,
// whose file holds the final mix (stereo 32-bit floats at 48 kHz).

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "support/programrun.h"

namespace {

using namespace std::chrono_literals;

constexpr size_t FRAME_BYTES = 2 * sizeof(float);
constexpr size_t RATE = 48000;

// Seconds of mix the program has written so far.
double mixSeconds(const std::string& file)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    return error ? 0.0 : double(size) / double(FRAME_BYTES * RATE);
}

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

} // namespace

TEST(RaceSound, TheCarsAreHeardWhileTheyDrive)
{
    cProgramRun run("vyrant", "", true);
    {
        std::ofstream options(run.workFile("ini/options.ini"), std::ios::app);
        options << "\nmenu=0\nmenuSkip=1\nraceName=level_01_ai_sprint\n";
    }
    const std::string mixFile = run.workFile("mix.raw");
    run.start({"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + mixFile});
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
    EXPECT_EQ(run.log().find("Failed to open file"), std::string::npos) << run.log();
}

// The small car game: its engine hum from the "qv2" bank, while its car sets
// up its wheel smoke and skid marks.
TEST(RaceSound, TheCarGameIsHeardWhileItsCarDrives)
{
    cProgramRun run("korvane", "initArdentia2", true);
    const std::string mixFile = run.workFile("mix.raw");
    run.start({"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + mixFile});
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
