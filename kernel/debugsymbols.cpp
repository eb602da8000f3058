#include "kernel/debugsymbols.h"

#include <cstdio>
#include <cstring>

#include "platform/os/stackwalk.h"

cDebugSymbols::cDebugSymbols()
{
    classId = ClassIDs::DEBUG_SYMBOLS;
    if (!platform::initSymbols()) std::printf("SymInitialize returned error: %d\n", 1);
}

uint16_t cDebugSymbols::captureStackBackTrace(void** buffer, uint8_t frameCount)
{
    if (!buffer) return 0;
    std::memset(buffer, 0xFF, sizeof(void*) * frameCount);
    return uint16_t(platform::captureStack(buffer, frameCount, 2));
}

void cDebugSymbols::getSymbolText(const void* address, char* buffer, uint32_t bufferSize)
{
    if (!buffer || bufferSize == 0) return;
    if (!platform::describeAddress(address, buffer, bufferSize))
        std::snprintf(buffer, bufferSize, "unresolved address: 0x%llx", (unsigned long long)(uintptr_t)address);
}

// One instance for the process: the service outlives every kernel start-up
// and shutdown, and stays reachable after the kernel context is gone.
cBase* createDebugSymbols()
{
    static cDebugSymbols* instance = new cDebugSymbols();
    return instance;
}
