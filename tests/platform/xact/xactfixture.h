#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/xact/xact3.h"
#include "platform/xact/xactbuild.h"

namespace xacttest {

using namespace platform;

// Little-endian 16-bit PCM of one value repeated.
inline std::string constantPcm(int16_t value, uint32_t frames, uint8_t channels = 1)
{
    std::string bytes;
    for (uint32_t i = 0; i < frames * channels; ++i) {
        bytes.push_back(char(uint16_t(value) & 0xFF));
        bytes.push_back(char(uint16_t(value) >> 8));
    }
    return bytes;
}

// A small project: categories Global > Default and Music; a cue variable
// "volume" driving the volume in decibels; cues over one-value waves.
inline tXactProject smallProject()
{
    tXactProject p;
    p.categories = {{"Global", -1, 1.0f}, {"Default", 0, 1.0f}, {"Music", 0, 1.0f}};
    p.variables = {{"volume", false, false, 1.0f, 0.0f, 1.0f},
                   {"pitch", false, false, 0.0f, -12.0f, 12.0f},
                   {"Level", true, false, 0.5f, 0.0f, 10.0f}};
    // volume 0 -> -20 dB, 1 -> 0 dB; pitch variable in semitones, 1:1.
    p.rpcs = {{{{0, 0, {{0.0f, -20.0f, 0}, {1.0f, 0.0f, 0}}}, {1, 1, {{-12.0f, -12.0f, 0}, {12.0f, 12.0f, 0}}}}}};
    p.waves = {{"half", 1, 48000, 16, constantPcm(16384, 480)},   // 0.5 for 10 ms
               {"slow", 1, 24000, 16, constantPcm(16384, 240)},   // 10 ms at half the rate
               {"stereo", 2, 48000, 16, [] {
                    std::string s;
                    for (int i = 0; i < 480; ++i) s += constantPcm(8192, 1) + constantPcm(-8192, 1);
                    return s;
                }()}};
    p.sounds = {
        {1, 0.0f, 0.0f, 0, 0, {}, {{0, 0.0f, 0}}},               // 0: plain, Default
        {1, -6.0206f, 0.0f, 0, 0, {}, {{0, 0.0f, 0}}},           // 1: half as loud
        {1, 0.0f, 0.0f, 0, 10, {}, {{0, 0.0f, XACTLOOPCOUNT_INFINITE}}}, // 2: loops, 10 ms release
        {1, 0.0f, 0.0f, 0, 0, {0}, {{0, 0.0f, 0}}},              // 3: with the RPC
        {1, 0.0f, 0.0f, 0, 0, {}, {{0, 0.0f, 1}}},               // 4: plays twice
        {2, 0.0f, 0.0f, 0, 0, {}, {{1, 0.0f, 0}}},               // 5: half-rate wave, Music
        {1, 0.0f, 0.0f, 0, 0, {}, {{2, 0.0f, 0}}},               // 6: stereo
    };
    p.cues = {{"plain", 0}, {"quiet", 1}, {"loop", 2}, {"rpc", 3}, {"twice", 4}, {"slow", 5}, {"stereo", 6}};
    return p;
}

// An engine that mixes only when asked, with the small project's banks loaded.
class XactEngineTest : public ::testing::Test {
protected:
    tXactProject project = smallProject();
    std::string settings, waves, sounds;
    IXACT3Engine* engine = nullptr;
    IXACT3WaveBank* waveBank = nullptr;
    IXACT3SoundBank* soundBank = nullptr;
    XACT_FILEIO_CALLBACKS io;

    void SetUp() override { ASSERT_TRUE(SUCCEEDED(XACT3CreateEngine(XACT_FLAG_ENGINE_CREATE_MANUALMIX, &engine))); }
    void TearDown() override
    {
        if (engine) engine->Release();
    }

    void start()
    {
        settings = buildXactGlobalSettings(project);
        waves = buildXactWaveBank(project);
        sounds = buildXactSoundBank(project);
        XACT_RUNTIME_PARAMETERS params;
        params.pGlobalSettingsBuffer = settings.data();
        params.globalSettingsBufferSize = uint32_t(settings.size());
        params.fileIOCallbacks = io;
        ASSERT_EQ(engine->Initialize(&params), S_OK);
        ASSERT_EQ(engine->CreateInMemoryWaveBank(waves.data(), uint32_t(waves.size()), 0, 0, &waveBank), S_OK);
        ASSERT_EQ(engine->CreateSoundBank(sounds.data(), uint32_t(sounds.size()), 0, 0, &soundBank), S_OK);
    }

    IXACT3Cue* prepare(const char* name)
    {
        IXACT3Cue* cue = nullptr;
        EXPECT_EQ(soundBank->Prepare(soundBank->GetCueIndex(name), 0, 0, &cue), S_OK) << name;
        return cue;
    }

    // Interleaved stereo frames of the final mix.
    std::vector<float> mix(uint32_t frames)
    {
        std::vector<float> out(size_t(frames) * 2, -9.0f);
        EXPECT_EQ(engine->renderMix(out.data(), frames), S_OK);
        return out;
    }

    static uint32_t stateOf(IXACT3Cue* cue)
    {
        uint32_t state = 0;
        EXPECT_EQ(cue->GetState(&state), S_OK);
        return state;
    }
};

} // namespace xacttest
