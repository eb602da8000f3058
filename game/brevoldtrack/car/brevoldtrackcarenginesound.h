#pragma once
#include <cstdint>

#include "platform/math/vectormath.h"

class IIntermediateLineObject;
class IIntermediateRender;
class ISound;
class ISoundInstance;

// A car's engine as two cues, one under load and one off load, which always
// get the same variables and commands: "rpm" from the filtered engine speed
// fraction and "load" from how fast that speed climbs. The car effect script
// owns it, writes the tuning fields each pass and calls update.
class cBrevoldTrackCarEngineSound {
public:
    cBrevoldTrackCarEngineSound(const char* onCueName, const char* offCueName);
    // Hands both cues back to the sound service and drops the overlay.
    ~cBrevoldTrackCarEngineSound();
    cBrevoldTrackCarEngineSound(const cBrevoldTrackCarEngineSound&) = delete;
    cBrevoldTrackCarEngineSound& operator=(const cBrevoldTrackCarEngineSound&) = delete;

    // x: the engine speed as a fraction of its maximum, 0-1.
    void update(float x);

    void play();
    void stop();
    void pause(bool flag);
    void setVolume(float value);
    void setPosition(const Vector3& position);

    ISoundInstance* getOnCue() const { return onCue; }
    ISoundInstance* getOffCue() const { return offCue; }
    uint16_t getRpmVariableIndex() const { return rpmVariableIndex; }
    uint16_t getLoadVariableIndex() const { return loadVariableIndex; }

    IIntermediateRender* debugRender = nullptr;
    IIntermediateLineObject* debugMarkers = nullptr;
    ISoundInstance* onCue = nullptr;
    ISoundInstance* offCue = nullptr;
    ISound* soundService = nullptr;
    float smoothedRpm = 0.0f;
    float load = 0.0f;
    float rpmMin = 0.0f;
    float rpmMax = 1.0f;
    float rpmSmooth = 0.1f;
    float loadSmooth = 0.05f;    // rising load
    float negLoadSmooth = 0.05f; // falling load
    float loadScale = 10.0f;
    float prevFrameTime = 0.0f;
    float throttle = 0.0f;

private:
    uint16_t rpmVariableIndex = 0;
    uint16_t loadVariableIndex = 0;
};
