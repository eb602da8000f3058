/*
 * Keeps the engine's frame clock and the graph nodes that stand for it. Each update reads the
 * monotonic time since a shared origin, derives the deltas from the previous reading, then adjusts
 * the delta in seconds by scale, fixed rate and time step, in that order. The getters return what
 * the last update stored, so readers within one pass agree.
 */
#include "kernel/kerneltimer.h"

#include <cfloat>
#include <cmath>

#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "platform/os/clock.h"

namespace {
// The clock's origin, set when the first kernel timer is made.
uint64_t origin = 0;
bool originSet = false;
} // namespace

uint64_t getPerformanceTime()
{
    uint64_t now = platform::monotonicMicroseconds();
    // Returns 0 instead of letting the unsigned subtraction wrap.
    return originSet && now >= origin ? now - origin : 0;
}

cWin32KernelTimer::cWin32KernelTimer()
    : currentTime(0), currentTimeMs(0), deltaMs(0), deltaUs(0), deltaSeconds(0.0f), currentSeconds(0.0f),
      fixedFrameRate(0.0f), timeStep(FLT_MAX), carriedRemainder(0.0f), timeScale(1.0f)
{
    classId = ClassID::KERNEL_TIMER;
    // Constructing a timer moves the origin that getPerformanceTime uses for every caller.
    origin = platform::monotonicMicroseconds();
    originSet = true;
    update();
}

void cWin32KernelTimer::update()
{
    uint64_t previousTime = currentTime;
    currentTime = getPerformanceTime();
    deltaUs = currentTime - previousTime;

    uint32_t previousMs = currentTimeMs;
    currentTimeMs = uint32_t(currentTime / 1000);
    // Subtracting truncated totals keeps rounding errors from adding up: going from 1900 to 3100
    // us counts as 1 to 3 ms, a delta of 2.
    deltaMs = currentTimeMs - previousMs;

    currentSeconds = float(currentTimeMs) * 0.001f;
    deltaSeconds = float(deltaMs) * 0.001f;

    if (timeScale != 1.0f) {
        deltaUs = uint64_t(double(deltaUs) * double(timeScale));
        deltaSeconds *= timeScale;
        deltaMs = uint32_t(float(deltaMs) * timeScale);
    }
    // Replaces the scaled value, so the time scale has no effect on deltaSeconds here, while
    // deltaMs and deltaUs stay measured.
    if (fixedFrameRate > 0.0f) deltaSeconds = 1.0f / fixedFrameRate;
    // FLT_MAX means no step. With a step of 0.25 and two passes of 0.375, the first reports 0.25
    // and carries 0.125, the second reports 0.5 and carries 0. A sum below one step reports 0.
    if (timeStep != FLT_MAX) {
        float sum = carriedRemainder + deltaSeconds;
        carriedRemainder = std::fmod(sum, timeStep);
        deltaSeconds = sum - carriedRemainder;
    }
    if (deltaMs == 0xFFFFFFFFu) {
        KLOG_ERR(MODULE_KERNEL, "cWin32KernelTimer::update", "miliDelta == 0xffffffff");
        deltaMs = 1;
    }
}

void cWin32KernelTimer::setFixedFrameRate(float framesPerSecond) { fixedFrameRate = framesPerSecond; }
void cWin32KernelTimer::setTimeScale(float factor) { timeScale = factor; }
uint32_t cWin32KernelTimer::getTimeMs() { return currentTimeMs; }
uint64_t cWin32KernelTimer::getTimeUs() { return currentTime; }
float cWin32KernelTimer::getTimeSeconds() { return currentSeconds; }
uint32_t cWin32KernelTimer::getDeltaMs() { return deltaMs; }
uint64_t cWin32KernelTimer::getDeltaUs() { return deltaUs; }
float cWin32KernelTimer::getDeltaSeconds() { return deltaSeconds; }
void cWin32KernelTimer::setTimeStep(float seconds) { timeStep = seconds; }

cBase* createKernelTimer()
{
    return new cWin32KernelTimer();
}

cKernelTimerNode::cKernelTimerNode()
{
    setName("kernelTimerNode");
}

bool cKernelTimerNode::resolve()
{
    valid = 1;
    return true;
}

// A disabled node reports no change, so what hangs on it is validated
// without being resolved.
bool cPausableKernelTimerNode::resolve()
{
    valid = enabled;
    return enabled != 0;
}

cBase* createKernelTimerNode()
{
    return new cKernelTimerNode();
}

cBase* createPausableKernelTimerNode()
{
    return new cPausableKernelTimerNode();
}

float cWin32KernelTimer::frameSeconds()
{
    auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    return timer ? timer->getDeltaSeconds() : 0.0f;
}
