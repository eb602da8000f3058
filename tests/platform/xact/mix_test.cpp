#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "xactfixture.h"

namespace xacttest {
namespace {

using MixTest = XactEngineTest;

// The first frame from which both channels stay below a hair of silence.
uint32_t soundingFrames(const std::vector<float>& out)
{
    uint32_t last = 0;
    for (uint32_t i = 0; i < out.size() / 2; ++i)
        if (std::fabs(out[i * 2]) > 1e-4f || std::fabs(out[i * 2 + 1]) > 1e-4f) last = i + 1;
    return last;
}

TEST_F(MixTest, APreparedCueSoundsOnlyOncePlayedAndStopsAtItsEnd)
{
    start();
    IXACT3Cue* cue = prepare("plain");
    std::vector<float> out = mix(100);
    EXPECT_EQ(soundingFrames(out), 0u);
    ASSERT_EQ(cue->Play(), S_OK);
    EXPECT_EQ(stateOf(cue), XACT_STATE_PLAYING);
    out = mix(1000);
    EXPECT_NEAR(out[0], 0.5f, 1e-4f);
    EXPECT_NEAR(out[1], 0.5f, 1e-4f);
    EXPECT_NEAR(out[2 * 470], 0.5f, 1e-4f);
    EXPECT_EQ(soundingFrames(out), 480u); // 10 ms at 48 kHz
    EXPECT_EQ(stateOf(cue), XACT_STATE_STOPPED);
    EXPECT_EQ(cue->Play(), E_FAIL); // a played cue is not played again
    cue->Destroy();
}

// Each row plays one cue and looks at the level of its first frame and how long it sounds.
TEST_F(MixTest, VolumesPitchesRatesAndLoopsShapeTheMix)
{
    start();
    struct tCase {
        const char* cue;
        float level;
        uint32_t frames;
    };
    const tCase cases[] = {
        {"plain", 0.5f, 480},
        {"quiet", 0.25f, 480},     // -6 dB
        {"twice", 0.5f, 960},      // one extra loop
        {"slow", 0.5f, 480},       // a 24 kHz wave of 240 frames, resampled
        {"stereo", 0.25f, 480},    // left +0.25, right -0.25
    };
    for (const tCase& c : cases) {
        IXACT3Cue* cue = prepare(c.cue);
        ASSERT_EQ(cue->Play(), S_OK);
        std::vector<float> out = mix(2000);
        EXPECT_NEAR(out[0], c.level, 1e-3f) << c.cue;
        EXPECT_NEAR(soundingFrames(out), c.frames, 1u) << c.cue;
        cue->Destroy();
    }
    IXACT3Cue* stereo = prepare("stereo");
    stereo->Play();
    std::vector<float> out = mix(4);
    EXPECT_NEAR(out[1], -0.25f, 1e-3f);
    stereo->Destroy();
}

// A bank may state any finite pitch; the mixer plays at most two octaves up.
// Beyond that, 2^(pitch / 12) grows without bound and a looping cue's wrap
// could take for ever inside the audio callback.
TEST_F(MixTest, PitchesBeyondTheMixersRangeAreClampedAndLoopsStillWrap)
{
    project.sounds.push_back({1, 0.0f, 1000.0f, 0, 0, {}, {{0, 0.0f, 0}}});                       // 7: once
    project.sounds.push_back({1, 0.0f, 1e30f, 0, 0, {}, {{0, 0.0f, XACTLOOPCOUNT_INFINITE}}});   // 8: loops
    project.sounds.push_back({1, 0.0f, -1000.0f, 0, 0, {}, {{0, 0.0f, 0}}});                      // 9: low
    // The pitch variable's curve adds 4000 semitones at its top.
    project.rpcs.push_back({{{1, 1, {{0.0f, 0.0f, 0}, {12.0f, 4000.0f, 0}}}}});
    project.sounds.push_back({1, 0.0f, 0.0f, 0, 0, {1}, {{0, 0.0f, XACTLOOPCOUNT_INFINITE}}});   // 10: RPC
    project.cues.push_back({"high", 7});
    project.cues.push_back({"highLoop", 8});
    project.cues.push_back({"low", 9});
    project.cues.push_back({"rpcHigh", 10});
    start();

    IXACT3Cue* high = prepare("high");
    ASSERT_EQ(high->Play(), S_OK);
    EXPECT_NEAR(soundingFrames(mix(2000)), 120u, 1u); // 480 frames four times as fast
    high->Destroy();

    IXACT3Cue* low = prepare("low");
    ASSERT_EQ(low->Play(), S_OK);
    EXPECT_EQ(soundingFrames(mix(1000)), 1000u); // a quarter of the speed: still sounding
    low->Destroy();

    for (const char* name : {"highLoop", "rpcHigh"}) {
        IXACT3Cue* loop = prepare(name);
        if (std::string(name) == "rpcHigh") {
            ASSERT_EQ(loop->SetVariable(loop->GetVariableIndex("pitch"), 12.0f), S_OK);
        }
        ASSERT_EQ(loop->Play(), S_OK);
        std::vector<float> out = mix(4800);
        EXPECT_EQ(soundingFrames(out), 4800u) << name;
        EXPECT_NEAR(out[2 * 4799], 0.5f, 1e-3f) << name;
        EXPECT_EQ(stateOf(loop), XACT_STATE_PLAYING) << name;
        loop->Destroy();
    }
}

TEST_F(MixTest, CategoryVolumesMultiplyDownFromTheirParents)
{
    start();
    EXPECT_EQ(engine->SetVolume(engine->GetCategory("Global"), 0.5f), S_OK);
    EXPECT_EQ(engine->SetVolume(engine->GetCategory("Default"), 0.5f), S_OK);
    XACTVOLUME v = 0;
    EXPECT_EQ(engine->GetVolume(1, &v), S_OK);
    EXPECT_FLOAT_EQ(v, 0.5f);
    EXPECT_EQ(engine->SetVolume(7, 1.0f), XACTENGINE_E_INVALIDCATEGORY);
    EXPECT_EQ(engine->SetVolume(1, -1.0f), E_INVALIDARG);
    IXACT3Cue* plain = prepare("plain");
    IXACT3Cue* music = prepare("slow"); // in "Music": only Global applies
    plain->Play();
    std::vector<float> out = mix(10);
    EXPECT_NEAR(out[0], 0.125f, 1e-4f);
    plain->Stop(XACT_FLAG_STOP_IMMEDIATE);
    music->Play();
    out = mix(10);
    EXPECT_NEAR(out[0], 0.25f, 1e-4f);
    plain->Destroy();
    music->Destroy();
}

TEST_F(MixTest, RpcCurvesOnCueVariablesDriveVolumeAndPitch)
{
    start();
    IXACT3Cue* cue = prepare("rpc");
    XACTVARIABLEINDEX volume = cue->GetVariableIndex("volume");
    XACTVARIABLEINDEX pitch = cue->GetVariableIndex("pitch");
    ASSERT_EQ(cue->SetVariable(volume, 0.5f), S_OK); // -10 dB on the curve
    ASSERT_EQ(cue->SetVariable(pitch, 12.0f), S_OK); // an octave up: twice as fast
    cue->Play();
    std::vector<float> out = mix(1000);
    EXPECT_NEAR(out[0], 0.5f * std::pow(10.0f, -0.5f), 1e-4f);
    EXPECT_NEAR(soundingFrames(out), 240u, 1u);
    XACTVARIABLEVALUE v = 0;
    EXPECT_EQ(cue->SetVariable(volume, 7.0f), S_OK);
    EXPECT_EQ(cue->GetVariable(volume, &v), S_OK);
    EXPECT_FLOAT_EQ(v, 1.0f); // clamped to the range
    EXPECT_EQ(cue->SetVariable(volume, std::nanf("")), E_INVALIDARG);
    cue->Destroy();
}

TEST_F(MixTest, StopWithReleaseFadesOutStopImmediatelyCuts)
{
    start();
    IXACT3Cue* cue = prepare("loop");
    cue->Play();
    mix(2000); // loops on past its 480 frames
    EXPECT_EQ(stateOf(cue), XACT_STATE_PLAYING);
    cue->Stop(XACT_FLAG_STOP_RELEASE);
    EXPECT_EQ(stateOf(cue), XACT_STATE_STOPPING);
    std::vector<float> out = mix(1000);
    EXPECT_NEAR(out[0], 0.5f, 1e-3f);
    EXPECT_NEAR(out[2 * 240], 0.25f, 1e-3f); // halfway through the 10 ms release
    EXPECT_NEAR(soundingFrames(out), 480u, 1u);
    EXPECT_EQ(stateOf(cue), XACT_STATE_STOPPED);
    cue->Destroy();

    cue = prepare("loop");
    cue->Play();
    mix(10);
    cue->Stop(XACT_FLAG_STOP_IMMEDIATE);
    EXPECT_EQ(stateOf(cue), XACT_STATE_STOPPED);
    EXPECT_EQ(soundingFrames(mix(100)), 0u);
    cue->Destroy();
}

TEST_F(MixTest, APausedCueHoldsItsPlaceAndAMatrixPansIt)
{
    start();
    IXACT3Cue* cue = prepare("plain");
    cue->Play();
    mix(100);
    cue->Pause(true);
    EXPECT_EQ(stateOf(cue), XACT_STATE_PLAYING | XACT_STATE_PAUSED);
    EXPECT_EQ(soundingFrames(mix(1000)), 0u);
    cue->Pause(false);
    const float matrix[2] = {0.2f, 0.8f};
    ASSERT_EQ(cue->SetMatrixCoefficients(1, 2, matrix), S_OK);
    EXPECT_EQ(cue->SetMatrixCoefficients(3, 2, matrix), E_INVALIDARG);
    std::vector<float> out = mix(1000);
    EXPECT_NEAR(out[0], 0.1f, 1e-4f);
    EXPECT_NEAR(out[1], 0.4f, 1e-4f);
    EXPECT_EQ(soundingFrames(out), 380u); // the 100 frames before the pause are gone
    cue->Destroy();
}

TEST_F(MixTest, FireAndForgetCuesFreeThemselvesAndTheMixIsLimited)
{
    start();
    for (int i = 0; i < 3; ++i) ASSERT_EQ(soundBank->Play(soundBank->GetCueIndex("plain"), 0, 0, nullptr), S_OK);
    std::vector<float> out = mix(1000);
    // Three halves are turned down under full scale from their first frame on, never clipped.
    EXPECT_NEAR(out[0], 0.95f, 1e-4f);
    EXPECT_NEAR(out[2 * 470], 0.95f, 1e-4f);
    for (float sample : out) EXPECT_LE(std::fabs(sample), 0.95f + 1e-6f);
    EXPECT_EQ(engine->DoWork(), S_OK); // frees the three (the leak checker would see them otherwise)
    // Once the loud part has passed, the mix comes back to its own level.
    mix(48000);
    IXACT3Cue* cue = prepare("plain");
    ASSERT_EQ(cue->Play(), S_OK);
    out = mix(10);
    EXPECT_NEAR(out[0], 0.5f, 1e-3f);
    cue->Destroy();
    EXPECT_EQ(soundBank->Play(999, 0, 0, nullptr), XACTENGINE_E_INVALIDCUEINDEX);
}

// Cues outlive what made them: they stop and stay valid until their Destroy.
TEST_F(MixTest, CuesHeldPastTheirBankOrEngineStayValid)
{
    start();
    IXACT3Cue* first = prepare("loop");
    IXACT3Cue* second = prepare("loop");
    first->Play();
    second->Play();
    soundBank->Play(0, 0, 0, nullptr);
    soundBank->Destroy();
    soundBank = nullptr;
    EXPECT_EQ(stateOf(first), XACT_STATE_STOPPED);
    EXPECT_EQ(soundingFrames(mix(100)), 0u);
    EXPECT_EQ(first->Play(), E_FAIL);
    first->Destroy();
    engine->Release();
    engine = nullptr;
    EXPECT_EQ(stateOf(second), XACT_STATE_STOPPED);
    second->Destroy();
}

TEST_F(MixTest, AnEngineShutDownCanBeInitialisedAgain)
{
    start();
    EXPECT_EQ(engine->ShutDown(), S_OK);
    EXPECT_EQ(engine->DoWork(), XACTENGINE_E_NOTINITIALIZED);
    IXACT3SoundBank* bank = nullptr;
    EXPECT_EQ(engine->CreateSoundBank(sounds.data(), uint32_t(sounds.size()), 0, 0, &bank),
              XACTENGINE_E_NOTINITIALIZED);
    start();
    IXACT3Cue* cue = prepare("plain");
    cue->Play();
    EXPECT_NEAR(mix(4)[0], 0.5f, 1e-4f);
    cue->Destroy();
}

} // namespace
} // namespace xacttest
