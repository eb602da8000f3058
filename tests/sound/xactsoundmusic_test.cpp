/*
 * Checks which music calls the service passes to its player, and how the engine's work thread
 * calls back into that player. A fake player writes the calls it gets into a list, which the test
 * compares in order. Stream reads and fade steps arrive on the work thread instead, so they are
 * counted in atomics and awaited with eventually(). The last test runs the same calls with no
 * player set.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "xactsoundfixture.h"

namespace soundtest {
namespace {

// A music player that records what the service asks of it. Its playMusic
// prepares a streaming wave, so the engine's reads come back through the hook.
class cFakeMusic : public ISoundMusic {
public:
    explicit cFakeMusic(cXACTSound* owner) : sound(owner) {}
    ~cFakeMusic() override
    {
        if (wave) wave->Destroy();
    }

    void addToPlaylist(const char* name) override { calls.push_back(std::string("add ") + name); }
    void playNextInPlaylist() override { calls.push_back("next"); }
    void clearPlaylist() override { calls.push_back("clear"); }
    void playMusic(const char* name, bool fade) override
    {
        // Gives entries such as "play music/win" or "play music/lose fade"; a null name is written
        // as "-".
        calls.push_back(std::string("play ") + (name ? name : "-") + (fade ? " fade" : ""));
        if (fade) {
            // The count is reset before the flag goes up. The other way round, the work thread
            // could take a step in between and have it wiped.
            fadeSteps.store(0);
            fading.store(true);
            return;
        }
        WAVEBANKENTRY entry;
        entry.Format.nChannels = 2;
        entry.Format.nSamplesPerSec = 44100;
        entry.Format.wBlockAlign = 4;
        entry.Format.wBitsPerSample = 16;
        entry.PlayRegion.dwLength = 0xFFFFFFFFu;
        XACT_STREAMING_PARAMETERS params;
        // 32 units of 2048 bytes make 65536 bytes, the size readStream() expects for each packet.
        params.packetSize = 32;
        EXPECT_EQ(sound->getEngine()->PrepareStreamingWave(XACT_FLAG_UNITS_MS, entry, params, 2048, nullptr, 0, 1,
                                                           &wave),
                  S_OK);
    }
    void stopMusic() override { calls.push_back("stop"); }
    void start() override { calls.push_back("start"); }
    void shutdown() override
    {
        calls.push_back("shutdown");
        if (wave) wave->Destroy();
        // Cleared so that the destructor does not destroy the wave a second time.
        wave = nullptr;
    }
    void volumesChanged(float global, float music) override
    {
        // std::to_string writes six decimals, hence "0.500000" in the expected list.
        calls.push_back("volumes " + std::to_string(global) + " " + std::to_string(music));
    }
    bool fadeRequested() override { return fading.load(); }
    void fadeStep() override
    {
        // Serialised with the main thread: the service's volume may be read here.
        sound->getVolume(ISound::VOLUME_MUSIC);
        // fetch_add returns the count before the step, so the third step sees 2 + 1 = 3 and ends
        // the fade.
        if (fadeSteps.fetch_add(1) + 1 >= 3) fading.store(false);
    }
    bool readStream(void* buffer, uint32_t bytes) override
    {
        EXPECT_EQ(bytes, 65536u);
        std::memset(buffer, 0x11, bytes);
        reads.fetch_add(1);
        return true;
    }

    cXACTSound* sound;
    IXACT3Wave* wave = nullptr;
    // A plain vector without a lock: fadeStep() and readStream() run on the work thread and must
    // not add to it.
    std::vector<std::string> calls;
    std::atomic<bool> fading{false};
    std::atomic<int> fadeSteps{0};
    std::atomic<int> reads{0};
};

TEST_F(XactSoundTest, MusicCallsGoThroughTheHook)
{
    auto* music = new cFakeMusic(sound);
    // The test never deletes the player; from here on it is left to the service.
    sound->setMusic(music);
    sound->playMusic("music/win", false); // not initialised: nothing
    // Unlike playMusic(), this is passed on before initialise(), so "add" stands ahead of "start"
    // in the list.
    sound->addToPlaylist("music/a");
    sound->initialise();
    sound->playNextInPlaylist();
    sound->clearPlaylist();
    sound->setVolume(0.5f, ISound::VOLUME_GLOBAL, nullptr);
    sound->setVolume(0.5f, ISound::VOLUME_DEFAULT, nullptr); // not the music's business
    sound->setVolume(0.25f, ISound::VOLUME_MUSIC, nullptr);
    sound->stopMusic();
    // Each volume message carries both values, so the first already shows the music volume, still
    // at 1. The refused playMusic() and the default volume leave no entry.
    const std::vector<std::string> expected = {"add music/a", "start", "next", "clear",
                                               "volumes 0.500000 1.000000", "volumes 0.500000 0.250000", "stop"};
    EXPECT_EQ(music->calls, expected);

    // The engine pulls the streaming wave's packets through the hook on the work thread.
    sound->playMusic("music/win", false);
    ASSERT_NE(music->wave, nullptr);
    EXPECT_TRUE(eventually([&] { return music->reads.load() >= 1; }));
    uint32_t state = 0;
    music->wave->GetState(&state);
    EXPECT_EQ(state, XACT_STATE_PREPARED);

    // A fade runs its steps on the work thread until the player says it is done.
    sound->playMusic("music/lose", true);
    EXPECT_TRUE(eventually([&] { return !music->fading.load(); }));
    // Exactly three: the flag falls after the third count, and no step follows once it is down.
    EXPECT_EQ(music->fadeSteps.load(), 3);

    sound->shutdown();
    EXPECT_EQ(music->calls.back(), "shutdown");
}

TEST_F(XactSoundTest, WithoutAMusicPlayerTheStreamReadsAreSilent)
{
    sound->setMusic(nullptr);
    sound->initialise();
    // With no player set, these three calls must simply return.
    sound->playMusic("music/win", false);
    sound->addToPlaylist("music/a");
    sound->stopMusic();
    WAVEBANKENTRY entry;
    entry.Format.nChannels = 1;
    entry.Format.nSamplesPerSec = 22050;
    entry.Format.wBitsPerSample = 16;
    entry.PlayRegion.dwLength = 0xFFFFFFFFu;
    XACT_STREAMING_PARAMETERS params;
    params.packetSize = 1;
    IXACT3Wave* wave = nullptr;
    ASSERT_EQ(sound->getEngine()->PrepareStreamingWave(0, entry, params, 2048, nullptr, 0, 1, &wave), S_OK);
    // The wave becomes prepared only after its first data has arrived, so reads must be answered
    // even without a player.
    EXPECT_TRUE(eventually([&] {
        uint32_t state = 0;
        wave->GetState(&state);
        return state == XACT_STATE_PREPARED;
    }));
    // This wave is the test's own and is destroyed before TearDown() deletes the service and its
    // engine.
    wave->Destroy();
}

} // namespace
} // namespace soundtest
