#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "implementation/base/nodestate.h"
#include "implementation/kernel/countedarray.h"
#include "implementation/sound/isound.h"
#include "platform/os/files.h"
#include "platform/xact/x3daudio.h"
#include "platform/xact/xact3.h"

class ISoundCueSettings;
class ISoundMusic;
class cXACTSoundInstance;

// The sound service on the XACT engine: one global-settings file, one
// in-memory wave bank and one sound bank from the sound directory, cues by
// name, category volumes, global variables, cue instances with 3D, and the
// music through its hook. The engine works on a thread of its own.
class cXACTSound : public tNodeState<ISound> {
public:
    static constexpr float DEFAULT_GLOBAL_VOLUME = 0.85f;
    static constexpr uint32_t WORK_PERIOD_US = 40000;
    static constexpr uint32_t LOOK_AHEAD_MS = 350;

    cXACTSound();
    ~cXACTSound() override;
    cXACTSound(const cXACTSound&) = delete;
    cXACTSound& operator=(const cXACTSound&) = delete;

    void print() override {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    // The engine works on its own thread: a pass has nothing to do.
    bool resolve() override
    {
        valid = 1;
        return true;
    }

    void setSoundDirectory(const char* directory) override;
    void setSoundBank(const char* bankName) override;
    void initialise() override;
    void shutdown() override;
    void reloadSoundConfig() override;
    void setVolume(float volume, int32_t kind, const char* categoryName) override;
    float getVolume(int32_t kind) override;
    void setListener(const Vector3& position, const Vector3& front) override;
    void playSound(const char* cueName) override;
    ISoundInstance* createSoundInstance(const char* cueName) override;
    void releaseSoundInstance(ISoundInstance* instance) override;
    void addToPlaylist(const char* name) override;
    void playNextInPlaylist() override;
    void clearPlaylist() override;
    void playMusic(const char* name, bool fade) override;
    void stopMusic() override;
    uint16_t getGlobalVariableIndex(const char* name) override;
    void setGlobalVariableByName(const char* name, float value) override;
    void setGlobalVariableByIndex(uint16_t index, float value) override;

    // Called by the instances.
    bool createInstanceCue(cXACTSoundInstance* instance, const char* cueName);
    void setInstanceProperties(const Vector3& velocity, cXACTSoundInstance* instance, const Vector3& position);

    // The hooks; the service owns what it is given (null removes it).
    void setCueSettings(ISoundCueSettings* settings);
    void setMusic(ISoundMusic* music);

    // For the music player and tests.
    platform::IXACT3Engine* getEngine() const { return engine; }
    ISoundMusic* getMusic() const { return music; }
    platform::IXACT3SoundBank* getSoundBankObject() const { return soundBank; }
    bool isInitialised() const { return soundSystemInitialized; }
    uint32_t getNumInstances() const { return instances.count; }
    int16_t getCategoryIndex(int32_t kind) const { return kind >= 0 && kind < 3 ? categories[kind] : int16_t(-1); }
    const platform::X3DAUDIO_LISTENER& getListener() const { return listener; }
    bool isWorkThreadRunning() const { return workThreadRunning.load() != 0; }
    // How many engine work calls the work thread has made.
    uint64_t getWorkCount() const { return workCount.load(); }

private:
    bool loadGlobalSettings(const char* file);
    bool loadWaveBank(const char* file);
    bool loadSoundBank(const char* file);
    void setCategoryVolume(int16_t category, float volume);
    void workLoop();
    void stopWorkThread();
    static bool readFileCallback(void* file, void* buffer, uint32_t bytes, uint32_t* bytesRead, void* overlapped);
    static bool overlappedResultCallback(void* file, void* overlapped, uint32_t* bytes, bool wait);

    platform::IXACT3Engine* engine = nullptr;
    platform::X3DAUDIO_LISTENER listener;
    platform::X3DAUDIO_EMITTER emitter;
    platform::X3DAUDIO_DSP_SETTINGS dspSettings;
    platform::IXACT3SoundBank* soundBank = nullptr;
    platform::IXACT3WaveBank* waveBank = nullptr;
    platform::tMappedFile waveBankData;
    uint8_t* soundBankData = nullptr;
    tCountedArray<ISoundInstance*> instances;
    ISoundCueSettings* cueSettings = nullptr;
    ISoundMusic* music = nullptr;
    char* soundDirectory = nullptr;
    char* soundBankName = nullptr;
    float volumes[3] = {DEFAULT_GLOBAL_VOLUME, 1.0f, 1.0f};
    int16_t categories[3] = {-1, -1, -1};
    platform::X3DAUDIO_HANDLE x3dInstance = {};
    bool soundSystemInitialized = false;
    bool comInitialized = false;

    // Calls from the main thread and the work thread's fade step, one at a time.
    std::recursive_mutex serviceLock;
    std::thread workThread;
    std::atomic<uint8_t> workThreadRunning{0};
    // The engine's work call and a cue's 3D update exclude each other: each side
    // announces itself, then checks the other.
    std::atomic<uint8_t> engineWorkInProgress{0};
    std::atomic<uint8_t> ready3D{1};
    std::atomic<uint64_t> workCount{0};
};

cBase* createSound();
