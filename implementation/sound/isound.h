#pragma once
#include <cstdint>

#include "implementation/base/settingstargets.h"
#include "implementation/base/idependencynode.h"
#include "platform/math/vectormath.h"

class ISoundInstance;

// The sound service (SOUND): cues by name, category volumes, global
// variables, cue instances, the 3D listener and music. Called from the main thread.
class ISound : public IDependencyNode, public ISoundVolumes {
public:
    // Kinds of setVolume and getVolume.
    static constexpr int32_t VOLUME_GLOBAL = 0;
    static constexpr int32_t VOLUME_DEFAULT = 1;
    static constexpr int32_t VOLUME_MUSIC = 2;
    static constexpr int32_t VOLUME_CATEGORY = 3; // the category given by name

    virtual void setSoundDirectory(const char* directory) = 0;
    virtual void setSoundBank(const char* bankName) = 0;
    virtual int32_t queryReserved() { return 0; }
    virtual void initialise() = 0;
    virtual void shutdown() = 0;
    virtual void reloadSoundConfig() = 0;
    void setVolume(float volume, int32_t kind, const char* categoryName) override = 0;
    virtual float getVolume(int32_t kind) = 0;
    virtual void setListener(const Vector3& position, const Vector3& front) = 0;
    virtual void playSound(const char* cueName) = 0;
    virtual ISoundInstance* createSoundInstance(const char* cueName) = 0;
    virtual void releaseSoundInstance(ISoundInstance* instance) = 0;
    virtual void addToPlaylist(const char* name) = 0;
    virtual void playNextInPlaylist() = 0;
    virtual void clearPlaylist() = 0;
    virtual void playMusic(const char* name, bool fade) = 0;
    virtual void stopMusic() = 0;
    virtual uint16_t getGlobalVariableIndex(const char* name) = 0;
    virtual void setGlobalVariableByName(const char* name, float value) = 0;
    virtual void setGlobalVariableByIndex(uint16_t index, float value) = 0;
};
