/*
 * Implements auto-reset events on one mutex and one condition variable. setEvent raises a flag,
 * and waitForAnyEvent clears the flag it returns for. Waits are numbered as they begin, which lets
 * waitUntilEventsHandled see that a waiter has come back for more.
 */
#include "platform/dsound/events.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {

struct tEvent {
    bool signalled = false;
};

namespace {

// One lock for every event: a wait for any of several events needs them all
// consistent at once, and there are only ever a few.
std::mutex eventMutex;
std::condition_variable eventChanged;
uint64_t waitCalls = 0;
uint64_t waitCallOfLastTake = 0;

} // namespace

tEventHandle createEvent()
{
    return new tEvent();
}

void destroyEvent(tEventHandle event)
{
    std::lock_guard<std::mutex> lock(eventMutex);
    delete event;
}

// Signals don't add up: setting an event twice before a wait takes it wakes that wait once.
void setEvent(tEventHandle event)
{
    if (!event) return;
    std::lock_guard<std::mutex> lock(eventMutex);
    event->signalled = true;
    eventChanged.notify_all();
}

uint32_t waitForAnyEvent(const tEventHandle* events, uint32_t n, uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> lock(eventMutex);
    uint64_t call = ++waitCalls;
    eventChanged.notify_all();
    // Fixed once, so wake-ups meant for other events don't lengthen the wait.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The lowest index wins; other signalled events keep their flag for a later wait.
        for (uint32_t i = 0; i < n; ++i) {
            if (events[i] && events[i]->signalled) {
                events[i]->signalled = false;
                waitCallOfLastTake = call;
                eventChanged.notify_all();
                return i;
            }
        }
        if (timeoutMs == 0 || eventChanged.wait_until(lock, deadline) == std::cv_status::timeout) {
            // One last look: a signal may have come with the time-out.
            for (uint32_t i = 0; i < n; ++i) {
                if (events[i] && events[i]->signalled) {
                    events[i]->signalled = false;
                    waitCallOfLastTake = call;
                    eventChanged.notify_all();
                    return i;
                }
            }
            return EVENT_WAIT_TIMEOUT;
        }
    }
}

bool waitUntilEventsHandled(const tEventHandle* events, uint32_t n, uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> lock(eventMutex);
    return eventChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        for (uint32_t i = 0; i < n; ++i)
            if (events[i] && events[i]->signalled) return false;
        // If wait 3 took the event, both counters are 3 and this is false; it turns true when wait
        // 4 begins. The counters cover every event, so this suits a single waiting thread.
        return waitCalls > waitCallOfLastTake;
    });
}

} // namespace platform
