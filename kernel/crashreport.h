#pragma once
#include <cstdint>

// Installed by "-report" before anything else: every way the process can die
// prints a symbolised report to the standard output between
// "Korvane crash report start" and "Korvane crash report end", and the process
// ends with exit code 1. The report is written from buffers prepared here with
// plain writes on a stack of its own, so a fault inside the allocator or the C
// library's streams, or a stack overflow, still gives it.
class cCrashReport {
public:
    cCrashReport();
    bool isInstalled() const { return installed; }

    // The exception name of a system exception code, or null for an unknown one.
    static const char* exceptionName(uint32_t code);

private:
    bool installed = false;
};
