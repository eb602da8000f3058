#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "platform/os/clock.h"
#include "support/logcapture.h"
#include "support/testfiles.h"
#include "xactfixture.h"

namespace xacttest {
namespace {

// An engine with a real output device: SDL's disk driver writes the final mix
// (stereo 32-bit floats at 48 kHz) to a file of the test's own.
struct OutputTest : XactEngineTest {
    cTempFolder folder;
    std::string rawFile;

    void SetUp() override
    {
        rawFile = folder.file("mix.raw");
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", rawFile.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "1", 1);
        ASSERT_TRUE(SUCCEEDED(XACT3CreateEngine(0, &engine)));
    }
};

TEST_F(OutputTest, TheFinalMixGoesOutThroughTheAudioDevice)
{
    start();
    ASSERT_TRUE(engine->hasOutputDevice());
    IXACT3Cue* cue = prepare("loop");
    ASSERT_EQ(cue->Play(), S_OK);
    // Wait for the device's thread to have written a few buffers (at most 20 s).
    for (int i = 0; i < 2000 && readWholeFile(rawFile).size() < 64 * 1024; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(engine->renderMix(nullptr, 0), E_POINTER);
    float dummy[2];
    EXPECT_EQ(engine->renderMix(dummy, 1), E_FAIL); // the device mixes, not the caller
    engine->ShutDown();
    EXPECT_FALSE(engine->hasOutputDevice());
    std::string bytes = readWholeFile(rawFile);
    ASSERT_GE(bytes.size(), 64u * 1024);
    // The device may write silence before the cue starts (a busy machine);
    // from its first sample on, the looping cue fills most of the output.
    size_t half = 0, from = 0, samples = bytes.size() / 4;
    for (size_t i = 0; i < samples; ++i) {
        float v;
        std::memcpy(&v, bytes.data() + i * 4, 4);
        if (v != 0.5f) continue;
        if (half++ == 0) from = i;
    }
    ASSERT_GT(half, 0u);
    EXPECT_GT(half, (samples - from) / 2);
    EXPECT_GE(samples - from, 1024u) << "the cue was heard only at the end";
    cue->Destroy();
}

uint64_t fakeNow = 0;

TEST_F(OutputTest, WithoutADeviceTheEngineRunsSilentlyByTheClock)
{
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    platform::setClockSource([] { return fakeNow; });
    {
        LogScope log;
        start();
        EXPECT_TRUE(log->contains("XACT: No audio output")) << log->all();
    }
    EXPECT_FALSE(engine->hasOutputDevice());
    IXACT3Cue* cue = prepare("plain");
    cue->Play();
    fakeNow += 5000; // 5 ms: half of the cue
    engine->DoWork();
    EXPECT_EQ(stateOf(cue), XACT_STATE_PLAYING);
    fakeNow += 6000;
    engine->DoWork();
    EXPECT_EQ(stateOf(cue), XACT_STATE_STOPPED);
    cue->Destroy();
    platform::setClockSource(nullptr);
}

} // namespace
} // namespace xacttest
