#pragma once
#include <cstdint>

#include "implementation/base/itimer.h"
#include "implementation/base/nodestate.h"
#include "implementation/kernel/base.h"

// Microseconds since the clock was created.
uint64_t getPerformanceTime();

// The engine's clock, read once per main-loop pass. The frame delta in seconds
// can be scaled, fixed to a frame rate, and quantized to a time step with the
// remainder carried to the next frame.
class cWin32KernelTimer : public cBase {
public:
    cWin32KernelTimer();
    void print() override {}

    virtual void update();
    virtual void setFixedFrameRate(float framesPerSecond);
    virtual void setTimeScale(float factor);
    virtual uint32_t getTimeMs();
    virtual uint64_t getTimeUs();
    virtual float getTimeSeconds();
    virtual uint32_t getDeltaMs();
    virtual uint64_t getDeltaUs();
    virtual float getDeltaSeconds();
    // The length of the current pass in seconds by the kernel's timer
    // service; 0 while none runs.
    static float frameSeconds();
    virtual void setTimeStep(float seconds);

private:
    uint64_t currentTime;
    uint32_t currentTimeMs;
    uint32_t deltaMs;
    uint64_t deltaUs;
    float deltaSeconds;
    float currentSeconds;
    float fixedFrameRate;
    float timeStep;
    float carriedRemainder;
    float timeScale;
};

cBase* createKernelTimer();

// Alternative timer nodes the level editor installs as the graph's root.
class cKernelTimerNode : public tNodeState<ITimer> {
public:
    cKernelTimerNode();
    void print() override {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override;
    void timerHookA(int32_t) override {}
    void timerHookB(int32_t) override {}
};

// While disabled, every node that waits for the timer stays blocked.
class cPausableKernelTimerNode : public cKernelTimerNode {
public:
    bool resolve() override;
    void enable() { enabled = 1; }
    void disable() { enabled = 0; }

private:
    uint8_t enabled = 1;
};

cBase* createKernelTimerNode();
cBase* createPausableKernelTimerNode();
