#pragma once
#include <cstdint>

#include "implementation/base/idependencynode.h"
#include "platform/math/vectormath.h"

// One playable cue held by a caller: a car's engine, a looping ambience, a
// sound that follows an object. Made and released by the sound service.
class ISoundInstance : public IDependencyNode {
public:
    // States answered by getState.
    static constexpr int32_t STATE_PLAYING = 0;
    static constexpr int32_t STATE_NOT_PLAYING = 1;
    static constexpr int32_t STATE_PAUSED = 2;

    // Feeds a game value (0 speed, 1 force, 2 engine speed, 3 time) through the
    // cue's first change of that input.
    virtual void applyChange(uint8_t inputKind, float value) = 0;
    virtual void setVolume(float volume) = 0;
    virtual void setPitch(float pitch) = 0;
    virtual void setPosition(const Vector3& position) = 0;
    virtual void setVelocity(const Vector3& velocity) = 0;
    // Every play starts a freshly prepared cue, cutting off the previous one.
    virtual void play(const Vector3& position) = 0;
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual void pause(bool on) = 0;
    virtual int32_t getState() = 0;
    virtual uint16_t getVariableIndex(const char* name) = 0;
    virtual void setVariableByName(const char* name, float value) = 0;
    virtual void setVariableByIndex(uint16_t index, float value) = 0;
};
