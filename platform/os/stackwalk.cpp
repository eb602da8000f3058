/*
 * Captures call stacks and turns addresses into text by two routes. describeAddress asks a libdwfl
 * session, which symbols() opens on first use and which may allocate. prepareSymbolTables copies
 * that session's lines and functions into sorted tables, and describePreparedAddress only searches
 * those, so it finds nothing until they have been built. The append helpers write into a caller's
 * buffer and return the new end, so that calls can be chained.
 */
#include "platform/os/stackwalk.h"

#include <cxxabi.h>
#include <elfutils/libdwfl.h>
#include <execinfo.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include <elfutils/libdw.h>
#include <gelf.h>

namespace platform {
namespace {

Dwfl* session = nullptr;
// Opening is tried once: after a failure `session` stays null and later calls return null without
// another attempt. The module list is likewise read only then.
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

// A row covers the addresses from its own up to the next row's. `file` points to text owned by the
// libdwfl session, which is not ended once stored, so the pointer stays valid.
struct tLineRow {
    uint64_t address;
    const char* file; // null: no line information from here on
    int32_t line;
};
struct tSymbolRow {
    uint64_t address;
    uint64_t size;
    const char* name;
};
std::vector<tLineRow> lineRows;
std::vector<tSymbolRow> symbolRows;
// Owns the text behind tSymbolRow::name. Growing this vector moves the pointers but not the
// characters, so names handed out earlier remain valid.
std::vector<std::unique_ptr<char[]>> symbolNames;
bool tablesPrepared = false;

const char* keepName(const char* name)
{
    int status = -1;
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    // A name that does not demangle, such as the C function "main", is kept as it is.
    const char* text = status == 0 && readable ? readable : name;
    size_t length = std::strlen(text);
    std::unique_ptr<char[]> copy(new char[length + 1]);
    std::memcpy(copy.get(), text, length + 1);
    std::free(readable);
    symbolNames.push_back(std::move(copy));
    return symbolNames.back().get();
}

int collectModule(Dwfl_Module* module, void**, const char*, Dwarf_Addr, void*)
{
    // The distance between the addresses in the debug information and those in memory: 0x1139 with
    // a bias of 0x555555554000 is found at 0x555555555139. Symbol addresses below arrive already
    // adjusted, so it is not added there.
    Dwarf_Addr bias = 0;
    if (Dwarf* dwarf = dwfl_module_getdwarf(module, &bias)) {
        Dwarf_Off offset = 0, next = 0;
        size_t headerSize = 0;
        while (dwarf_nextcu(dwarf, offset, &next, &headerSize, nullptr, nullptr, nullptr) == 0) {
            Dwarf_Die unit;
            Dwarf_Lines* lines = nullptr;
            size_t nLines = 0;
            // `offset` is where the unit's header starts; its first entry follows the header.
            if (dwarf_offdie(dwarf, offset + headerSize, &unit) && dwarf_getsrclines(&unit, &lines, &nLines) == 0) {
                for (size_t i = 0; i < nLines; ++i) {
                    Dwarf_Line* line = dwarf_onesrcline(lines, i);
                    Dwarf_Addr address = 0;
                    int number = 0;
                    bool end = false;
                    if (!line || dwarf_lineaddr(line, &address) != 0) continue;
                    dwarf_lineno(line, &number);
                    dwarf_lineendsequence(line, &end);
                    const char* file = end || number <= 0 ? nullptr : dwarf_linesrc(line, nullptr, nullptr);
                    lineRows.push_back({address + bias, file, number});
                }
            }
            offset = next;
        }
    }
    int nSymbols = dwfl_module_getsymtab(module);
    // Entry 0 of an ELF symbol table is reserved and names nothing.
    for (int i = 1; i < nSymbols; ++i) {
        GElf_Sym symbol;
        GElf_Addr address = 0;
        const char* name = dwfl_module_getsym_info(module, i, &symbol, &address, nullptr, nullptr, nullptr);
        if (!name || !*name || GELF_ST_TYPE(symbol.st_info) != STT_FUNC || address == 0) continue;
        symbolRows.push_back({address, symbol.st_size, keepName(name)});
    }
    return DWARF_CB_OK;
}

} // namespace

// Keeps one byte for the terminator: "abcdef" into a buffer of 4 leaves "abc" and returns 3. A
// full buffer makes further calls harmless, so a chain needs no checks in between.
size_t appendText(char* buffer, size_t size, size_t at, const char* text)
{
    while (text && *text && at + 1 < size) buffer[at++] = *text++;
    if (at < size) buffer[at] = 0;
    return at;
}

size_t appendHex(char* buffer, size_t size, size_t at, uint64_t value)
{
    char digits[17];
    int n = 0;
    // Digits come out lowest first and are copied backwards. The loop runs at least once, so that
    // 0 prints as "0".
    do {
        digits[n++] = "0123456789abcdef"[value & 15];
        value >>= 4;
    } while (value);
    while (n > 0 && at + 1 < size) buffer[at++] = digits[--n];
    if (at < size) buffer[at] = 0;
    return at;
}

size_t appendDecimal(char* buffer, size_t size, size_t at, int64_t value)
{
    if (value < 0 && at + 1 < size) {
        buffer[at++] = '-';
        value = -value;
    }
    char digits[20];
    int n = 0;
    uint64_t v = uint64_t(value);
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    while (n > 0 && at + 1 < size) buffer[at++] = digits[--n];
    if (at < size) buffer[at] = 0;
    return at;
}

bool prepareSymbolTables()
{
    if (tablesPrepared) return true;
    Dwfl* dwfl = symbols();
    if (!dwfl) return false;
    dwfl_getmodules(dwfl, collectModule, nullptr, 0);
    // Where one sequence ends and the next begins at the same address, the end
    // comes first, so that the address belongs to the new sequence.
    std::stable_sort(lineRows.begin(), lineRows.end(), [](const tLineRow& a, const tLineRow& b) {
        if (a.address != b.address) return a.address < b.address;
        // Among other rows at one address the stable sort keeps the table's order, and the search
        // then picks the last of them.
        return (a.file == nullptr) > (b.file == nullptr);
    });
    std::sort(symbolRows.begin(), symbolRows.end(),
              [](const tSymbolRow& a, const tSymbolRow& b) { return a.address < b.address; });
    tablesPrepared = true;
    return true;
}

bool describePreparedAddress(const void* address, char* buffer, size_t bufferSize)
{
    if (!buffer || bufferSize == 0) return false;
    buffer[0] = 0;
    if (!tablesPrepared) return false;
    const uint64_t at = uint64_t(reinterpret_cast<uintptr_t>(address));
    // upper_bound finds the first row above the address, so the row before it is the one that
    // covers it. With rows at 0x1000 and 0x1008, address 0x1005 takes the row at 0x1000.
    auto line = std::upper_bound(lineRows.begin(), lineRows.end(), at,
                                 [](uint64_t value, const tLineRow& row) { return value < row.address; });
    if (line != lineRows.begin() && (line - 1)->file) {
        size_t end = appendText(buffer, bufferSize, 0, (line - 1)->file);
        end = appendText(buffer, bufferSize, end, ":");
        appendDecimal(buffer, bufferSize, end, (line - 1)->line);
        return true;
    }
    auto symbol = std::upper_bound(symbolRows.begin(), symbolRows.end(), at,
                                   [](uint64_t value, const tSymbolRow& row) { return value < row.address; });
    if (symbol != symbolRows.begin()) {
        const tSymbolRow& row = *(symbol - 1);
        // The nearest symbol below may end before the address: one at 0x4000 of size 0x20 covers
        // 0x401f but not 0x4020. A symbol without a size matches only its own address.
        if (at < row.address + (row.size ? row.size : 1)) {
            appendText(buffer, bufferSize, 0, row.name);
            return true;
        }
    }
    return false;
}

bool initSymbols()
{
    return symbols() != nullptr;
}

// Must not be inlined, or the return address below would belong to a different frame and the
// search for it would start the trace in the wrong place.
__attribute__((noinline)) uint32_t captureStack(void** frames, uint32_t maxFrames, uint32_t skip)
{
    if (!frames || maxFrames == 0) return 0;
    constexpr int LIMIT = 512;
    void* all[LIMIT];
    int n = backtrace(all, LIMIT);
    // Start at our caller's frame, wherever the unwinder (or a sanitizer's
    // wrapper around it) put it.
    void* caller = __builtin_return_address(0);
    // Used when the caller's address is not found in the trace: one entry is then dropped for this
    // function itself.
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
    // The line is tried first; without a usable file and number the lookup falls back to the
    // symbol's name. An address outside the session's modules has already returned false with an
    // empty text.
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
