#pragma once
#include <cstdint>

// Auto-reset events, as the sound buffer's position notifications signal them
// and a feeding thread waits for them.
namespace platform {

struct tEvent;
using tEventHandle = tEvent*;

// Not signalled at first; a wait that returns it resets it.
tEventHandle createEvent();
void destroyEvent(tEventHandle event);
void setEvent(tEventHandle event);

constexpr uint32_t EVENT_WAIT_TIMEOUT = 0x102;
// The index of the first signalled event among the n given, which the wait
// resets; EVENT_WAIT_TIMEOUT when none is signalled within the time-out
// (0 tests once and returns at once).
uint32_t waitForAnyEvent(const tEventHandle* events, uint32_t n, uint32_t timeoutMs);

// For tests that drive a waiter step by step: true once none of the events is
// signalled and the thread that took the last signalled event has begun its
// next wait, i.e. has finished what that event asked of it.
bool waitUntilEventsHandled(const tEventHandle* events, uint32_t n, uint32_t timeoutMs);

} // namespace platform
