#pragma once
#include <chrono>
#include <thread>

// Waits until the condition holds, looking again every few milliseconds, and
// gives up at the deadline: true when it held. End-to-end tests wait this way
// for what they check (a log line, a file, a picture) and never for a fixed
// time, so that a loaded machine makes a test slower, not red.
template <class Condition>
bool waitUntil(Condition&& condition, std::chrono::milliseconds timeout,
               std::chrono::milliseconds every = std::chrono::milliseconds(20))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(every);
    }
}

// The player's own pace: a key held down, a stretch of driving. Nothing is
// checked after it without a wait of its own; this is not a wait for the
// program.
inline void playFor(std::chrono::milliseconds time)
{
    std::this_thread::sleep_for(time);
}
