/*
 * Supplies time and sleeping, with a replaceable time source held in one atomic pointer.
 */
#include "platform/os/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace platform {
namespace {
std::atomic<tClockSource> clockSource{nullptr};
}

uint64_t monotonicMicroseconds()
{
    // Loaded once into a local, so a concurrent reset to null cannot come between the test and the
    // call.
    if (tClockSource source = clockSource.load(std::memory_order_relaxed)) return source();
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

void setClockSource(tClockSource source)
{
    clockSource.store(source);
}

void sleepMilliseconds(uint32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace platform
