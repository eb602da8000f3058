/*
 * Spaces frames by sleeping until points on a time grid, and keeps two process-wide counters that
 * other code can poll for changes. The counters use relaxed atomics because they order no other
 * data.
 */
#include "platform/os/framepacer.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace platform {
namespace {
std::atomic<uint64_t> framesShown{0};
std::atomic<uint64_t> redrawsAsked{0};
constexpr uint32_t DEFAULT_REFRESH_HZ = 60;
} // namespace

uint64_t cFramePacer::nextWait(uint64_t nowUs, uint64_t periodUs)
{
    if (!started || nowUs > next + periodUs) {
        started = true;
        // With a period of 16666, a first call at 1000 returns 0 and sets `next` to 17666. A call
        // at 5000 then waits 12666 and moves `next` to 34332.
        next = nowUs + periodUs;
        return 0;
    }
    const uint64_t wait = nowUs < next ? next - nowUs : 0;
    next += periodUs;
    return wait;
}

void cFramePacer::pace(uint32_t refreshHz, uint32_t intervals)
{
    const uint64_t hz = refreshHz ? refreshHz : DEFAULT_REFRESH_HZ;
    const uint64_t period = 1000000u * (intervals ? intervals : 1) / hz;
    const auto now = std::chrono::steady_clock::now();
    const uint64_t nowUs =
        uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count());
    // The deadline is built from the same `now` the wait was computed from, so time spent in
    // between does not lengthen the frame.
    if (uint64_t wait = nextWait(nowUs, period)) std::this_thread::sleep_until(now + std::chrono::microseconds(wait));
}

void countPresentedFrame()
{
    framesShown.fetch_add(1, std::memory_order_relaxed);
}

uint64_t presentedFrames()
{
    return framesShown.load(std::memory_order_relaxed);
}

void requestRedraw()
{
    redrawsAsked.fetch_add(1, std::memory_order_relaxed);
}

uint64_t redrawRequests()
{
    return redrawsAsked.load(std::memory_order_relaxed);
}

} // namespace platform
