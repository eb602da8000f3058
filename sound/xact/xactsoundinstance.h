#pragma once
#include <cstdint>

#include "implementation/base/nodestate.h"
#include "platform/xact/xact3.h"
#include "sound/isoundinstance.h"

struct tCueConfig;
class cXACTSound;

// One cue held by a caller. Each play prepares a fresh cue (another of the
// settings' random names when there are several), so a play starts from the
// beginning and cuts off the previous one.
class cXACTSoundInstance : public tNodeState<ISoundInstance> {
public:
    static constexpr uint8_t NO_PICK = 255;

    cXACTSoundInstance();
    ~cXACTSoundInstance() override;
    cXACTSoundInstance(const cXACTSoundInstance&) = delete;
    cXACTSoundInstance& operator=(const cXACTSoundInstance&) = delete;

    void print() override {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override
    {
        valid = 1;
        return true;
    }

    void applyChange(uint8_t inputKind, float value) override;
    void setVolume(float volume) override;
    void setPitch(float pitch) override;
    void setPosition(const Vector3& position) override;
    void setVelocity(const Vector3& velocity) override;
    void play(const Vector3& position) override;
    void play() override;
    void stop() override;
    void pause(bool on) override;
    int32_t getState() override;
    uint16_t getVariableIndex(const char* name) override;
    void setVariableByName(const char* name, float value) override;
    void setVariableByIndex(uint16_t index, float value) override;

    // Set by the service that makes the instance.
    void setOwner(cXACTSound* sound) { owner = sound; }
    void setCueName(const char* name);
    const char* getCueName() const { return name; }
    void setSettings(const tCueConfig* config) { settings = config; }
    const tCueConfig* getSettings() const { return settings; }
    // The prepared cue; a new one replaces (and destroys) the old.
    void setCue(platform::IXACT3Cue* newCue);
    platform::IXACT3Cue* getCue() const { return cue; }
    uint8_t getLastRandomPick() const { return lastRandomPick; }
    const Vector3& getPosition() const { return position; }
    const Vector3& getVelocity() const { return velocity; }

private:
    void prepare();
    void update3D();

    char* name = nullptr;
    platform::IXACT3Cue* cue = nullptr;
    const tCueConfig* settings = nullptr;
    uint8_t lastRandomPick = NO_PICK;
    Vector3 position{0.0f, 0.0f, 0.0f};
    Vector3 velocity{0.0f, 0.0f, 0.0f};
    cXACTSound* owner = nullptr;
};

cBase* createSoundInstance();
