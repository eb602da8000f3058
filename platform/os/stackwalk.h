#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

// Loads the symbol and line tables of the process's modules. Symbol lookups
// before this succeed too (they load on demand); calling it early keeps the
// lookups of a crash handler from having to allocate much.
bool initSymbols();

// Return addresses of the current call stack, innermost first, after skipping
// `skip` frames besides this function's own. Returns the number written.
uint32_t captureStack(void** frames, uint32_t maxFrames, uint32_t skip);

// "file:line" when the address has line information, else the (demangled)
// symbol name; false and an empty text when nothing is known of it.
bool describeAddress(const void* address, char* buffer, size_t bufferSize);

// Copies every symbol and line of the modules loaded now into tables of our
// own, so that describePreparedAddress needs no allocation and no lock: the
// form a crash handler can call.
bool prepareSymbolTables();
// As describeAddress, from the prepared tables only.
bool describePreparedAddress(const void* address, char* buffer, size_t bufferSize);

// Signal-safe text helpers: append to buffer[at..size), return the new end.
size_t appendText(char* buffer, size_t size, size_t at, const char* text);
size_t appendHex(char* buffer, size_t size, size_t at, uint64_t value);
size_t appendDecimal(char* buffer, size_t size, size_t at, int64_t value);

} // namespace platform
