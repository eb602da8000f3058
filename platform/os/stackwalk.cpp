#include "platform/os/stackwalk.h"

#include <cxxabi.h>
#include <elfutils/libdwfl.h>
#include <execinfo.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform {
namespace {

Dwfl* session = nullptr;
std::once_flag sessionOnce;
char* debugInfoPath = nullptr;

Dwfl* symbols()
{
    std::call_once(sessionOnce, [] {
        static const Dwfl_Callbacks callbacks = {
            dwfl_linux_proc_find_elf, dwfl_standard_find_debuginfo, nullptr, &debugInfoPath,
        };
        Dwfl* made = dwfl_begin(&callbacks);
        if (!made) return;
        if (dwfl_linux_proc_report(made, getpid()) != 0 || dwfl_report_end(made, nullptr, nullptr) != 0) {
            dwfl_end(made);
            return;
        }
        session = made;
        // Warm the unwinder too: its first use loads a library.
        void* frame[2];
        backtrace(frame, 2);
    });
    return session;
}

void copyText(const char* text, char* buffer, size_t bufferSize)
{
    if (bufferSize == 0) return;
    size_t length = std::strlen(text);
    if (length >= bufferSize) length = bufferSize - 1;
    std::memcpy(buffer, text, length);
    buffer[length] = 0;
}

} // namespace

bool initSymbols()
{
    return symbols() != nullptr;
}

__attribute__((noinline)) uint32_t captureStack(void** frames, uint32_t maxFrames, uint32_t skip)
{
    if (!frames || maxFrames == 0) return 0;
    constexpr int LIMIT = 512;
    void* all[LIMIT];
    int n = backtrace(all, LIMIT);
    // Start at our caller's frame, wherever the unwinder (or a sanitizer's
    // wrapper around it) put it.
    void* caller = __builtin_return_address(0);
    uint32_t first = skip + 1;
    for (int i = 0; i < n; ++i) {
        if (all[i] == caller) {
            first = uint32_t(i) + skip;
            break;
        }
    }
    uint32_t count = 0;
    for (uint32_t i = first; i < uint32_t(n) && count < maxFrames; ++i) frames[count++] = all[i];
    return count;
}

bool describeAddress(const void* address, char* buffer, size_t bufferSize)
{
    if (bufferSize) buffer[0] = 0;
    Dwfl* dwfl = symbols();
    if (!dwfl || !buffer || bufferSize == 0) return false;
    Dwarf_Addr at = Dwarf_Addr(reinterpret_cast<uintptr_t>(address));
    Dwfl_Module* module = dwfl_addrmodule(dwfl, at);
    if (!module) return false;
    if (Dwfl_Line* line = dwfl_module_getsrc(module, at)) {
        int lineNumber = 0;
        const char* file = dwfl_lineinfo(line, nullptr, &lineNumber, nullptr, nullptr, nullptr);
        if (file && lineNumber > 0) {
            std::snprintf(buffer, bufferSize, "%s:%d", file, lineNumber);
            return true;
        }
    }
    const char* name = dwfl_module_addrname(module, at);
    if (!name) return false;
    int status = -1;
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    copyText(status == 0 && readable ? readable : name, buffer, bufferSize);
    std::free(readable);
    return true;
}

} // namespace platform
