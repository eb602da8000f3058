#pragma once
#include <chrono>
#include <cstdlib>
#include <thread>

// How long a program may take for what a test waits on. A sanitizer build
// runs the programs several times slower, and a loaded machine slower still
// (KORVANE_TEST_DEADLINE_SCALE, a factor, says how much): the deadlines grow
// with it, and a program that answers passes, only later.
inline std::chrono::milliseconds programDeadline(std::chrono::milliseconds timeout)
{
#ifdef __SANITIZE_ADDRESS__
    double scale = 3.0;
#else
    double scale = 1.0;
#endif
    if (const char* text = std::getenv("KORVANE_TEST_DEADLINE_SCALE"))
        if (const double given = std::atof(text); given >= 1.0) scale = given;
    return std::chrono::milliseconds(static_cast<long long>(double(timeout.count()) * scale));
}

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
