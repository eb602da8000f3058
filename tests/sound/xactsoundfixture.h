#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "implementation/kernel/kernelcontext.h"
#include "platform/xact/xactbuild.h"
#include "soundfixture.h"
#include "sound/soundhooks.h"
#include "sound/soundxmlloader.h"
#include "sound/xact/xactsound.h"
#include "sound/xact/xactsoundinstance.h"

namespace soundtest {

using namespace platform;

// Cue settings held by the test instead of read from "sound.xml".
class cFakeCueSettings : public ISoundCueSettings {
public:
    struct tEntry {
        std::string name;
        float volume = 1.0f;
        std::vector<std::string> randoms;
        std::vector<tCueChange> changes;
    };

    explicit cFakeCueSettings(std::vector<tEntry> first) : entries(std::move(first)) { build(); }
    ~cFakeCueSettings() override { clear(); }

    bool load(const char*) override
    {
        ++loads;
        return true;
    }
    // Swaps in the next set of entries, as a new file would.
    bool reload() override
    {
        ++reloads;
        if (!next.empty()) entries = next;
        build();
        return true;
    }
    bool isLoaded() const override { return loads > 0; }
    const tCueConfig* find(const char* cueName) const override
    {
        for (const tCueConfig& c : records)
            if (cueName && std::string(c.name) == cueName) return &c;
        return nullptr;
    }

    std::vector<tEntry> entries, next;
    int loads = 0, reloads = 0;

private:
    void clear()
    {
        for (tCueConfig& c : records) {
            delete[] c.randoms;
            delete[] c.changes;
        }
        records.clear();
    }
    void build()
    {
        clear();
        records.reserve(entries.size());
        for (tEntry& e : entries) {
            tCueConfig c{};
            c.name = e.name.data();
            c.volume = e.volume;
            c.nRandom = uint8_t(e.randoms.size());
            c.randoms = new char*[e.randoms.size() + 1];
            for (size_t i = 0; i < e.randoms.size(); ++i) c.randoms[i] = e.randoms[i].data();
            c.nChange = uint8_t(e.changes.size());
            c.changes = new tCueChange[e.changes.size() + 1];
            for (size_t i = 0; i < e.changes.size(); ++i) c.changes[i] = e.changes[i];
            records.push_back(c);
        }
    }
    std::vector<tCueConfig> records;
};

inline std::string pcm(int16_t value, uint32_t frames)
{
    std::string bytes;
    for (uint32_t i = 0; i < frames; ++i) bytes += le16(uint16_t(value));
    return bytes;
}

// The banks "test.xgs", "test.xwb" and "test.xsb": categories Global (0.7),
// Default, Music and Nitro; cue variables "volume" and "pitch"; a global
// "Level"; a 10 ms cue "short" and looping cues "loop", "a", "b", "c".
inline tXactProject serviceProject()
{
    tXactProject p;
    p.categories = {{"Global", -1, 0.7f}, {"Default", 0, 1.0f}, {"Music", 0, 1.0f}, {"Nitro", 1, 1.0f}};
    p.variables = {{"volume", false, false, 1.0f, 0.0f, 4.0f},
                   {"pitch", false, false, 0.0f, -12.0f, 12.0f},
                   {"Level", true, false, 0.0f, 0.0f, 10.0f}};
    p.waves = {{"tone", 1, 48000, 16, pcm(8192, 480)}};
    p.sounds = {{1, 0.0f, 0.0f, 0, 0, {}, {{0, 0.0f, 0}}},
                {1, 0.0f, 0.0f, 0, 10, {}, {{0, 0.0f, XACTLOOPCOUNT_INFINITE}}}};
    p.cues = {{"short", 0}, {"loop", 1}, {"a", 1}, {"b", 1}, {"c", 1}};
    return p;
}

// A kernel context with the file manager and the instance factory, the banks
// in a temporary folder and a service pointed at them. The audio device is
// SDL's dummy driver.
struct XactSoundTest : FileServiceTest {
    cXACTSound* sound = nullptr;

    void SetUp() override
    {
        FileServiceTest::SetUp();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setKernelFactory(ClassID::SOUND_INSTANCE, createSoundInstance);
        writeBanks(serviceProject());
        sound = new cXACTSound();
        sound->setSoundDirectory(folder.path().c_str());
        sound->setSoundBank("test");
    }
    void TearDown() override
    {
        delete sound;
        setKernelFactory(ClassID::SOUND_INSTANCE, nullptr);
        FileServiceTest::TearDown();
    }

    void writeBanks(const tXactProject& p)
    {
        folder.write("test.xgs", buildXactGlobalSettings(p));
        folder.write("test.xwb", buildXactWaveBank(p));
        folder.write("test.xsb", buildXactSoundBank(p));
    }

    cXACTSoundInstance* create(const char* name)
    {
        return static_cast<cXACTSoundInstance*>(sound->createSoundInstance(name));
    }

    static float cueVariable(cXACTSoundInstance* instance, const char* name)
    {
        XACTVARIABLEVALUE v = -1.0f;
        IXACT3Cue* cue = instance->getCue();
        EXPECT_NE(cue, nullptr);
        if (cue) {
            EXPECT_EQ(cue->GetVariable(cue->GetVariableIndex(name), &v), S_OK) << name;
        }
        return v;
    }

    static float categoryVolume(cXACTSound* s, const char* name)
    {
        XACTVOLUME v = -1.0f;
        s->getEngine()->GetVolume(s->getEngine()->GetCategory(name), &v);
        return v;
    }

    // Waits for a condition the work thread brings about (at most 20 s).
    static bool eventually(const std::function<bool()>& condition)
    {
        for (int i = 0; i < 2000; ++i) {
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return condition();
    }
};

} // namespace soundtest
