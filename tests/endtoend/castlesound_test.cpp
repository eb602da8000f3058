// The castle game as it sounds: the shipped program on SDL's disk audio
// driver, whose file holds the final mix (stereo 32-bit floats at 48 kHz),
// while the player walks a line and captures on the level of the level objects.

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/castlelevelrun.h"
#include "support/castlemenurun.h"
#include "support/programrun.h"
#include "support/soundmix.h"

namespace {

using namespace std::chrono_literals;

// The loudness of the mix between two times, as the root mean square.
double rms(const std::string& mix, double from, double to)
{
    const size_t begin = size_t(std::max(0.0, from) * MIX_RATE) * MIX_FRAME_BYTES, end = size_t(to * MIX_RATE) * MIX_FRAME_BYTES;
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

// The loudest tenth of a second between two times.
double loudest(const std::string& mix, double from, double to)
{
    double most = 0.0;
    for (double t = from; t + 0.1 <= to; t += 0.05) most = std::max(most, rms(mix, t, t + 0.1));
    return most;
}

} // namespace

// The land's music plays from the start, and the capture's fanfare rings out
// over it when the line closes.
TEST(CastleSound, TheMusicPlaysAndACaptureIsHeard)
{
    cVirtualDisplay display;
    if (!display.ok()) GTEST_SKIP() << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initTarmol2();", true);
    const std::string mixFile = run.workFile("mix.raw");
    run.start(withMixFile(display.environment(), mixFile), {"-loadLevel", "levels/sample/castle_objects.klf"});
    ASSERT_TRUE(run.waitForLog("Main loop started")) << run.log();
    const unsigned long window = display.focusWindowOf(run.pid());
    ASSERT_NE(window, 0u) << run.log();
    // Some music first, to hear the capture against.
    ASSERT_TRUE(waitUntil([&] { return mixSeconds(mixFile) > 2.0; }, 20s)) << run.log();

    const tPicture first = waitForAvatar(display, window);
    ASSERT_GE(castleAvatarIn(first).first, 0) << "no avatar on the field";
    const double walkStart = mixSeconds(mixFile);
    ASSERT_TRUE(cCastleField(display, run, window, first).captureUpLeftDown(145, 560)) << run.log();
    const double walkEnd = mixSeconds(mixFile);
    ASSERT_TRUE(run.waitForLog("Dialog 2 opens", 20s)) << run.log();
    // The second after the walk is in the mix.
    EXPECT_TRUE(waitUntil([&] { return mixSeconds(mixFile) > walkEnd + 1.0; }, 20s)) << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();

    std::ifstream in(mixFile, std::ios::binary);
    const std::string mix((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(walkStart, 1.0) << run.log();
    const double music = rms(mix, walkStart - 1.0, walkStart);
    const double capture = loudest(mix, walkEnd - 1.0, walkEnd + 1.0);
    EXPECT_GT(music, 0.003) << "the music before the walk";
    EXPECT_GT(capture, 3.0 * music) << "the capture against the music of " << music;
    // Every cue the level plays is in the bank, and the music is there.
    EXPECT_EQ(run.log().find("in sound bank"), std::string::npos) << run.log();
    EXPECT_EQ(run.log().find("Failed to open file"), std::string::npos) << run.log();
    EXPECT_EQ(run.log().find("XACT: Can't"), std::string::npos) << run.log();
}
