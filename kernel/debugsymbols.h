#pragma once
#include <cstdint>

#include "implementation/kernel/base.h"

// Call stacks and symbol texts for diagnostics.
class cDebugSymbols : public cBase {
public:
    cDebugSymbols();
    void print() override {}

    // Fills the buffer with 0xFF bytes, then captures up to `frameCount` return
    // addresses, skipping the two innermost frames. Returns the number captured.
    virtual uint16_t captureStackBackTrace(void** buffer, uint8_t frameCount);
    // "file:line", the symbol name, or "unresolved address: 0x..." .
    virtual void getSymbolText(const void* address, char* buffer, uint32_t bufferSize);
};

cBase* createDebugSymbols();
