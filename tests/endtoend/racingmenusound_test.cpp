// The racing menu as it sounds: the shipped program on SDL's disk audio
// driver, whose file holds the final mix (stereo 32-bit floats at 48 kHz),
// with the music turned off in the options so that the menu's own cues are
// what is heard.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/programrun.h"
#include "support/soundmix.h"

namespace {

using namespace std::chrono_literals;

// Waits until the mix file holds the given number of seconds.
bool waitForMix(const std::string& file, double seconds, std::chrono::seconds timeout = 20s)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (mixSeconds(file) < seconds) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// The largest sample between two times.
double peak(const std::string& mix, double from, double to)
{
    double most = 0.0;
    const size_t begin = size_t(std::max(0.0, from) * MIX_RATE) * MIX_FRAME_BYTES, end = size_t(to * MIX_RATE) * MIX_FRAME_BYTES;
    for (size_t i = begin; i + sizeof(float) <= end && i + sizeof(float) <= mix.size(); i += sizeof(float)) {
        float v;
        std::memcpy(&v, mix.data() + i, sizeof v);
        most = std::max(most, double(std::fabs(v)));
    }
    return most;
}

} // namespace

// A step between the main menu's items and the opening of a page each sound
// in the quiet menu, and no cue the menu plays is missing from the bank.
TEST(RacingMenuSound, TheMenuPlaysItsCuesAsThePlayerMovesAndChooses)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("vyrant", "", true);
    {
        // The menu's title plays from the start: the options the program
        // reads turn the music down to nothing.
        const std::string path = run.workFile("ini/options.ini");
        std::ifstream in(path);
        std::string options((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t music = options.find("sound_MusicVolume=");
        ASSERT_NE(music, std::string::npos);
        options.replace(music, options.find('\n', music) - music, "sound_MusicVolume=0.0");
        std::ofstream(path, std::ios::trunc) << options;
    }
    {
        // The intro video plays its sound through a device of its own, which
        // the disk audio driver would write into the same file: the menu is
        // measured without it.
        const std::string path = run.workFile("menu.xml");
        std::ifstream in(path);
        std::string menu((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t video = menu.find("<videoPlay ");
        ASSERT_NE(video, std::string::npos);
        menu.erase(video, menu.find('\n', video) + 1 - video);
        std::ofstream(path, std::ios::trunc) << menu;
    }
    const std::string mixFile = run.workFile("mix.raw");
    run.start(withMixFile(display.environment(), mixFile), {"-autousertest"});
    ASSERT_TRUE(run.waitForLog("Active page: MainMenu", 30s)) << run.log();
    ASSERT_NE(display.focusWindowOf(run.pid()), 0ul) << run.log();
    ASSERT_TRUE(run.waitForLog("Load finished:", 20s)) << run.log();

    // A second of the menu standing still, then each key and half a second after it.
    const double still = mixSeconds(mixFile);
    ASSERT_TRUE(waitForMix(mixFile, still + 1.0)) << run.log();
    const double down = mixSeconds(mixFile);
    display.key("Down");
    ASSERT_TRUE(run.waitForLog("Active page point: main_freeplay", 5s)) << run.log();
    ASSERT_TRUE(waitForMix(mixFile, mixSeconds(mixFile) + 0.5)) << run.log();
    const double enter = mixSeconds(mixFile);
    display.key("Return");
    ASSERT_TRUE(run.waitForLog("Active page: FreePlay", 5s)) << run.log();
    ASSERT_TRUE(waitForMix(mixFile, mixSeconds(mixFile) + 0.5)) << run.log();
    const double end = mixSeconds(mixFile);
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();

    std::ifstream in(mixFile, std::ios::binary);
    const std::string mix((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const double quiet = peak(mix, still, down);
    EXPECT_GT(peak(mix, down, enter), std::max(0.02, 4.0 * quiet)) << "the step, against " << quiet;
    EXPECT_GT(peak(mix, enter, end), std::max(0.02, 4.0 * quiet)) << "the choice, against " << quiet;
    EXPECT_LT(peak(mix, 0.0, end), 0.999);
    EXPECT_EQ(run.log().find("in sound bank"), std::string::npos) << run.log();
}
