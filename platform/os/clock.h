#pragma once
#include <cstdint>

namespace platform {

// Microseconds of a monotonic clock. Tests replace the source with a fixed step
// so that a run of N passes is deterministic; null restores the real clock.
using tClockSource = uint64_t (*)();
uint64_t monotonicMicroseconds();
void setClockSource(tClockSource source);

void sleepMilliseconds(uint32_t ms);

} // namespace platform
