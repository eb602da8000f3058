/*
 * Turns faults, some signals, failed allocations and uncaught exceptions into one printed report
 * and then ends the process. The constructor prepares the symbol tables and installs the handlers,
 * and each handler ends in the same report function, which does not return. System faults carry a
 * numeric code and an address, while the other causes carry only a text. The report uses static
 * buffers and the platform's direct output calls, so it needs no memory of its own at that point.
 */
#include "kernel/crashreport.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

#include "platform/os/crashsignals.h"
#include "platform/os/stackwalk.h"

namespace {

constexpr uint32_t MAX_FRAMES = 128;
constexpr size_t LINE_SIZE = 2048;

// Everything the handlers write with, allocated before any crash.
char line[LINE_SIZE];
// Holds the text of one address at a time; writeSymbol overwrites it for each frame.
char symbol[LINE_SIZE];
void* frames[MAX_FRAMES];

void writeLine(const char* text)
{
    size_t length = std::strlen(text);
    // Longer text is cut to 2047 characters.
    if (length > LINE_SIZE - 1) length = LINE_SIZE - 1;
    platform::writeStandardOutput(text, length);
    platform::writeStandardOutput("\n", 1);
}

// Prints the prepared description of an address, or the bare address in hexadecimal when there is
// none, so a frame without symbols still gets its line.
void writeSymbol(const void* address)
{
    if (!platform::describePreparedAddress(address, symbol, sizeof symbol)) {
        size_t at = platform::appendText(symbol, sizeof symbol, 0, "address: 0x");
        platform::appendHex(symbol, sizeof symbol, at, uint64_t(uintptr_t(address)));
    }
    writeLine(symbol);
}

// A nonzero code selects the exception form, which names the code and describes the faulting
// address. With code 0 the cause is printed instead and must not be null. Both forms then list the
// call stack.
[[noreturn]] void report(const char* cause, uint32_t exceptionCode, const void* faultAddress)
{
    writeLine("Korvane crash report start");
    if (exceptionCode) {
        writeLine("Unhandled exception: ");
        const char* name = cCrashReport::exceptionName(exceptionCode);
        if (name) {
            writeLine(name);
        } else {
            size_t at = platform::appendText(line, sizeof line, 0, "unknown exception 0x");
            platform::appendHex(line, sizeof line, at, exceptionCode);
            writeLine(line);
        }
        writeSymbol(faultAddress);
    } else {
        writeLine(cause);
    }
    uint32_t n = platform::captureStack(frames, MAX_FRAMES, 1);
    // Return addresses point after their call; the call itself has the line.
    for (uint32_t i = 0; i < n; ++i) writeSymbol(static_cast<const char*>(frames[i]) - 1);
    writeLine("Korvane crash report end");
    platform::exitProcessNow(1);
}

// Translates the platform's fault kinds into the codes that exceptionName knows. An integer
// division by zero becomes 0xC0000094 and is printed as EXCEPTION_INT_DIVIDE_BY_ZERO.
uint32_t codeOf(platform::tFault fault)
{
    using F = platform::tFault;
    switch (fault) {
    case F::ACCESS_VIOLATION: return 0xC0000005;
    case F::MISALIGNMENT: return 0x80000002;
    case F::ILLEGAL_INSTRUCTION: return 0xC000001D;
    case F::PRIVILEGED_INSTRUCTION: return 0xC0000096;
    case F::INT_DIVIDE_BY_ZERO: return 0xC0000094;
    case F::INT_OVERFLOW: return 0xC0000095;
    case F::FLT_DIVIDE_BY_ZERO: return 0xC000008E;
    case F::FLT_OVERFLOW: return 0xC0000091;
    case F::FLT_UNDERFLOW: return 0xC0000093;
    case F::FLT_INEXACT_RESULT: return 0xC000008F;
    case F::FLT_INVALID_OPERATION: return 0xC0000090;
    case F::FLT_OTHER: return 0xC0000092;
    case F::BREAKPOINT: return 0x80000003;
    default: return 0;
    }
}

void onFault(platform::tFault fault, const void* faultAddress)
{
    // The cases need no break because report never returns.
    switch (fault) {
    case platform::tFault::ABORT: report("sigabrtHandler(int)", 0, nullptr);
    case platform::tFault::INTERRUPT: report("sigintHandler(int)", 0, nullptr);
    case platform::tFault::TERMINATE: report("sigtermHandler(int)", 0, nullptr);
    default: report(nullptr, codeOf(fault), faultAddress);
    }
}

// Called by operator new when it cannot get memory. Ending the process here means that no
// bad_alloc is thrown to the caller.
void newHandler()
{
    report("newHandler()", 0, nullptr);
}

void terminateHandler()
{
    report("terminateHandler()", 0, nullptr);
}

} // namespace

// Knows more codes than codeOf produces, such as the one for a stack overflow. The result is a
// string literal, so nobody frees it.
const char* cCrashReport::exceptionName(uint32_t code)
{
    switch (code) {
    case 0x80000002: return "EXCEPTION_DATATYPE_MISALIGNMENT";
    case 0x80000003: return "EXCEPTION_BREAKPOINT";
    case 0x80000004: return "EXCEPTION_SINGLE_STEP";
    case 0xC0000005: return "EXCEPTION_ACCESS_VIOLATION";
    case 0xC0000006: return "EXCEPTION_IN_PAGE_ERROR";
    case 0xC000001D: return "EXCEPTION_ILLEGAL_INSTRUCTION";
    case 0xC0000025: return "EXCEPTION_NONCONTINUABLE_EXCEPTION";
    case 0xC0000026: return "EXCEPTION_INVALID_DISPOSITION";
    case 0xC000008C: return "EXCEPTION_ARRAY_BOUNDS_EXCEEDED";
    case 0xC000008D: return "EXCEPTION_FLT_DENORMAL_OPERAND";
    case 0xC000008E: return "EXCEPTION_FLT_DIVIDE_BY_ZERO";
    case 0xC000008F: return "EXCEPTION_FLT_INEXACT_RESULT";
    case 0xC0000090: return "EXCEPTION_FLT_INVALID_OPERATION";
    case 0xC0000091: return "EXCEPTION_FLT_OVERFLOW";
    case 0xC0000092: return "EXCEPTION_FLT_STACK_CHECK";
    case 0xC0000093: return "EXCEPTION_FLT_UNDERFLOW";
    case 0xC0000094: return "EXCEPTION_INT_DIVIDE_BY_ZERO";
    case 0xC0000095: return "EXCEPTION_INT_OVERFLOW";
    case 0xC0000096: return "EXCEPTION_PRIV_INSTRUCTION";
    case 0xC00000FD: return "EXCEPTION_STACK_OVERFLOW";
    default: return nullptr;
    }
}

cCrashReport::cCrashReport()
{
    // The handlers look symbols up in tables made now: a crash may have left
    // the allocator or a lock of the symbol library in any state.
    if (!platform::initSymbols() || !platform::prepareSymbolTables()) {
        std::printf("SymInitialize returned error: %d\n", 1);
        return;
    }
    std::set_new_handler(newHandler);
    if (!platform::installFaultHandler(onFault)) {
        std::printf("SymInitialize returned error: %d\n", 2);
        return;
    }
    // From here on, floating-point errors raise faults instead of quietly giving infinities or
    // NaNs. The handler has to be in place first, or such a fault would end the process without a
    // report.
    platform::unmaskFloatingPointFaults();
    std::set_terminate(terminateHandler);
    // Reached only when the symbols and the fault handler were both set up.
    installed = true;
}
