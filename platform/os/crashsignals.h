#pragma once
#include <cstddef>

namespace platform {

// How the process is dying, as a fatal-signal handler sees it.
enum class tFault {
    ABORT,
    INTERRUPT,
    TERMINATE,
    ACCESS_VIOLATION,      // SIGSEGV, SIGBUS
    MISALIGNMENT,          // SIGBUS with an alignment code
    ILLEGAL_INSTRUCTION,
    PRIVILEGED_INSTRUCTION,
    INT_DIVIDE_BY_ZERO,
    INT_OVERFLOW,
    FLT_DIVIDE_BY_ZERO,
    FLT_OVERFLOW,
    FLT_UNDERFLOW,
    FLT_INEXACT_RESULT,
    FLT_INVALID_OPERATION,
    FLT_OTHER,
    BREAKPOINT
};

// Called on an alternate signal stack, so it runs even after a stack overflow.
// `faultAddress` is the instruction that faulted, null for the signals sent
// from outside (abort, interrupt, terminate). It must not return.
using tFaultHandler = void (*)(tFault fault, const void* faultAddress);

// Installs the handler for SIGABRT, SIGINT, SIGTERM, SIGSEGV, SIGBUS, SIGFPE,
// SIGILL and SIGTRAP. False when the alternate stack cannot be made.
bool installFaultHandler(tFaultHandler handler);

// Makes invalid operations, divisions by zero, overflows and underflows of
// floating-point code raise SIGFPE (only inexact results stay quiet).
void unmaskFloatingPointFaults();

// Writes the bytes to standard output without the C library's buffers.
void writeStandardOutput(const char* text, size_t length);
// Ends the process at once, without running exit handlers: a crash may have
// left the C library's own locks taken.
[[noreturn]] void exitProcessNow(int code);

} // namespace platform
