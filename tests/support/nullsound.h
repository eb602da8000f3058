/*
 * Implements the sound interface with empty bodies and constant answers, keeping no state between
 * calls. Playback, playlist and variable calls therefore work in any order, with or without
 * initialise().
 */
#pragma once
// A sound service that plays nothing and answers every question with
// nothing: tests derive from it and override only what they watch.
#include <cstdint>

#include "implementation/base/nodestate.h"
#include "implementation/sound/isound.h"

class cNullSound : public tNodeState<ISound> {
public:
    void print() override {}
    void echo() override {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override { return true; }
    void setSoundDirectory(const char*) override {}
    void setSoundBank(const char*) override {}
    void initialise() override {}
    void shutdown() override {}
    void reloadSoundConfig() override {}
    void setVolume(float, int32_t, const char*) override {}
    // Full volume whatever the index, even after setVolume(0.5f, ...) for it.
    float getVolume(int32_t) override { return 1.0f; }
    void setListener(const Vector3&, const Vector3&) override {}
    void playSound(const char*) override {}
    ISoundInstance* createSoundInstance(const char*) override { return nullptr; }
    // Ignores its pointer, which matches createSoundInstance handing out null. A derived class
    // that returns real instances must also arrange their release.
    void releaseSoundInstance(ISoundInstance*) override {}
    void addToPlaylist(const char*) override {}
    void playNextInPlaylist() override {}
    void clearPlaylist() override {}
    void playMusic(const char*, bool) override {}
    void stopMusic() override {}
    // Each name maps to index 0, so two different variables cannot be told apart by index.
    uint16_t getGlobalVariableIndex(const char*) override { return 0; }
    void setGlobalVariableByName(const char*, float) override {}
    void setGlobalVariableByIndex(uint16_t, float) override {}
};
