#pragma once
#include <cstdint>

#include "implementation/base/nodestate.h"
#include "implementation/kernel/countedarray.h"

class IScriptComponent;
class IScriptEnvironment;
class ISoundInstance;
class cBrevoldTrackPause;
class cDependencyGraph;
class cWin32KernelTimer;

// Holds the cars at the start line: three silent seconds, then "3", "2", "1"
// and "START" in the HUD one second each, after which the cars get control and
// the race state's `startRace` is raised. Frozen while the race is paused.
class cBrevoldTrackCountdown : public tNodeState<IDependencyNode> {
public:
    static constexpr int32_t STATE_IDLE = 0;
    static constexpr int32_t STATE_ARMED = 1;
    static constexpr int32_t STATE_THREE = 2;
    static constexpr int32_t STATE_TWO = 3;
    static constexpr int32_t STATE_ONE = 4;
    static constexpr int32_t STATE_START = 5;
    static constexpr uint32_t START_COUNT_LENGTH = 16;

    cBrevoldTrackCountdown();
    ~cBrevoldTrackCountdown() override;
    cBrevoldTrackCountdown(const cBrevoldTrackCountdown&) = delete;
    cBrevoldTrackCountdown& operator=(const cBrevoldTrackCountdown&) = delete;

    void print() override {}
    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override;

    // The race set-up's entry, once the cars exist: makes the countdown for the
    // loop script component and the cars' control environments (in car order),
    // stores it in the race state, inserts it into the race's graph, arms it and
    // hands it to the pause node. The caller owns the result.
    static cBrevoldTrackCountdown* setLoopScriptEnvironment(IScriptComponent* loopScriptComponent,
                                                            IScriptEnvironment* const* carEnvironments, uint8_t nCar,
                                                            cDependencyGraph* graph, cBrevoldTrackPause* pauseNode);

    // Arms the countdown: cars lose control and the HUD number is emptied.
    // The race reset calls it too, so a restarted race counts down again.
    void start();

    void setLoopEnvironment(IScriptEnvironment* environment) { loopEnvironment = environment; }
    bool addCarEnvironment(IScriptEnvironment* environment);
    void setPaused(uint8_t on) { paused = on ? 1 : 0; }
    uint8_t isPaused() const { return paused; }
    int32_t getState() const { return state; }
    float getTimer() const { return timer; }
    uint8_t hasStarted() const { return started; }

private:
    IScriptEnvironment* hudEnvironment();
    void setStartCount(const char* text);
    void setStartCountTime(float value);
    void setCarsValue(const char* environmentField, const char* name, int32_t value);
    void setHaveControl(int32_t value);

    IScriptEnvironment* loopEnvironment = nullptr;
    tCountedArray<IScriptEnvironment*, uint8_t> carEnvironments;
    uint32_t nodeData = 0;
    cWin32KernelTimer* kernelTimer = nullptr;
    ISoundInstance* countSound = nullptr;
    ISoundInstance* goSound = nullptr;
    float timer = -3.0f;
    int32_t state = STATE_IDLE;
    uint8_t started = 0;
    uint8_t paused = 1;
};
