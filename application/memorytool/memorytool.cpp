/*
 * Replays the log into one list of entries and then paints that list in order, so the picture
 * shows the pool as it stands after the last line. A free line carries no size, so the replay
 * matches it to an allocation through the live queues and stores that allocation's index, from
 * which the painter takes the size. The whole log must be replayed before painting, because the
 * leak messages rely on the final freed flags. The process ends with code 0 on success and 1 when
 * the log cannot be opened or the picture cannot be written.
 */
#include "application/memorytool/memorytool.h"

#include <cstdio>
#include <cstring>

#include "base/config/configfile.h"
#include "implementation/kernel/itextfile.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "kernel/win32/filemanager.h"
#include "platform/os/bytecodec.h"

namespace {

constexpr const char* LOG_NAME = "MemoryLog.txt";
constexpr const char* PICTURE_NAME = "Memory.tga";
constexpr uint32_t LINE_SIZE = 1024;

} // namespace

// The subtraction is modulo 2^32: 0x08E36110 gives offset 0x100, while an address just below the
// pool gives an offset near 0xFFFFFFFF, which the painter finds outside the picture.
void cMemoryTool::addAllocation(uint32_t address, uint32_t size, const char* name)
{
    const uint32_t offset = address - POOL_BASE;
    // The index is taken before the push below, when the list's size is still the new entry's
    // position.
    live[offset].push_back(uint32_t(entries.size()));
    entries.push_back(tEntry{offset, size, name, 0, 1});
}

void cMemoryTool::addFree(uint32_t address)
{
    const uint32_t offset = address - POOL_BASE;
    const uint32_t nEntries = uint32_t(entries.size());
    uint32_t i = nEntries;
    auto bucket = live.find(offset);
    if (bucket != live.end() && !bucket->second.empty()) {
        i = bucket->second.front();
        bucket->second.pop_front();
        entries[i].freed = 1;
    }
    KASSERT(MODULE_APPLICATION, "cMemoryTool::init", i != nEntries);
    // A free without a live allocation is still listed, with NOT_FOUND as its index, and the
    // painter skips it.
    entries.push_back(tEntry{offset, i != nEntries ? i : NOT_FOUND, std::string(), 0, 0});
}

void cMemoryTool::replayLine(const char* line)
{
    char word[256] = "";
    if (!line || std::sscanf(line, "%255s", word) != 1) return;
    // Fields a line leaves out count as 0. Addresses are read at full pointer
    // width, so a 64-bit one cannot overflow the conversion; the pool offset
    // keeps only their low 32 bits.
    unsigned long long address = 0, oldAddress = 0;
    long long size = 0;
    char name[256] = "";
    if (std::strcmp(word, "ALLOC") == 0) {
        std::sscanf(line, "ALLOC\t%llx\t%lld\t%255s", &address, &size, name);
        addAllocation(uint32_t(address), uint32_t(size), name);
    } else if (std::strcmp(word, "REALLOC") == 0) {
        std::sscanf(line, "REALLOC\t%llx\t%llx\t%lld\t%255s", &address, &oldAddress, &size, name);
        // The old block is freed before the new one is added. When a block is resized in place,
        // the painter then clears the old bytes and whitens the new ones; the other order would
        // leave the resized block black.
        if (oldAddress != 0) addFree(uint32_t(oldAddress));
        if (address != 0) addAllocation(uint32_t(address), uint32_t(size), name);
    } else if (std::strcmp(word, "FREE") == 0) {
        std::sscanf(line, "FREE\t%llx", &address);
        if (address != 0) addFree(uint32_t(address));
    }
}

std::vector<uint8_t> cMemoryTool::paint()
{
    std::vector<uint8_t> file(HEADER_SIZE + size_t(PICTURE_PIXELS), 0);
    file[2] = 3; // uncompressed grey
    storeLE16(&file[12], PICTURE_WIDTH);
    storeLE16(&file[14], PICTURE_HEIGHT);
    file[16] = 8;
    // One row holds 4096 pool bytes, so offset 4100 is column 4 of row 1.
    uint8_t* pixels = file.data() + HEADER_SIZE;

    // Blocks reaching past the pool's picture keep only their part inside it.
    auto fill = [pixels](uint32_t offset, uint32_t size, uint8_t value) {
        // The end is computed in 64 bits: offset 0xFFFFFFF0 with size 0x20 would wrap to 0x10 in
        // 32.
        const uint64_t begin = offset, end = begin + size;
        if (begin >= PICTURE_PIXELS) return;
        std::memset(pixels + begin, value, size_t((end < PICTURE_PIXELS ? end : PICTURE_PIXELS) - begin));
    };
    // List order matters: an address that is allocated, freed and allocated again must be whitened
    // last.
    for (const tEntry& entry : entries) {
        if (entry.isAllocation) {
            if (uint64_t(entry.offset) + entry.sizeOrIndex > PICTURE_PIXELS)
                KLOG_WRN(MODULE_APPLICATION, "cMemoryTool::init", "%s at 0x%x (%u bytes) lies outside the pool",
                         entry.name.c_str(), entry.offset + POOL_BASE, entry.sizeOrIndex);
            fill(entry.offset, entry.sizeOrIndex, 255);
            if (!entry.freed)
                KLOG_DBG(MODULE_APPLICATION, "cMemoryTool::init", DBG_0, "%s leaking %d at 0x%x", entry.name.c_str(),
                         int32_t(entry.sizeOrIndex), entry.offset + POOL_BASE);
        } else if (entry.sizeOrIndex != NOT_FOUND) {
            const tEntry& allocation = entries[entry.sizeOrIndex];
            KASSERT(MODULE_APPLICATION, "cMemoryTool::init", allocation.isAllocation);
            fill(entry.offset, allocation.sizeOrIndex, 0);
        }
    }
    return file;
}

void cMemoryTool::init(const char*, cPerspective*, IView*)
{
    auto* files = kernelService<cWin32FileManager>(ClassID::FILE_MANAGER);
    ITextFile* log = files ? files->openTextFile(LOG_NAME, FILE_READ) : nullptr;
    if (!log) {
        KLOG_ERR(MODULE_APPLICATION, "cMemoryTool::init", "File not found: %s", LOG_NAME);
        endProcess(1);
        return;
    }
    // The reservation only saves regrowth; a longer log still fits.
    entries.reserve(70000);
    char line[LINE_SIZE];
    while (log->getLine(line, sizeof(line))) replayLine(line);
    files->closeFile(log);

    const std::vector<uint8_t> picture = paint();
    if (!configfile::writeReplacing(PICTURE_NAME, picture.data(), picture.size())) {
        KLOG_ERR(MODULE_APPLICATION, "cMemoryTool::init", "Failed to write %s", PICTURE_NAME);
        endProcess(1);
        return;
    }
    endProcess(0);
}
