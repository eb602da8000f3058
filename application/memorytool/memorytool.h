#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "application/tool.h"

// Replays the memory log "MemoryLog.txt" of a memory pool, paints the bytes
// still allocated at its end white in the grey picture "Memory.tga" (one pixel
// per pool byte) and logs every allocation that is never freed.
class cMemoryTool : public cTool {
public:
    static constexpr uint32_t POOL_BASE = 0x08E36010;
    static constexpr uint16_t PICTURE_WIDTH = 4096;
    static constexpr uint16_t PICTURE_HEIGHT = 5318;
    static constexpr uint32_t PICTURE_PIXELS = uint32_t(PICTURE_WIDTH) * PICTURE_HEIGHT;
    static constexpr uint32_t HEADER_SIZE = 18;
    static constexpr uint32_t NOT_FOUND = 0xFFFFFFFF;

    struct tEntry {
        uint32_t offset;      // pool offset of the block
        uint32_t sizeOrIndex; // allocation: size; free: index of the allocation it frees
        std::string name;     // allocation: the name from the log
        uint8_t freed;        // allocation: freed by a later free or reallocation
        uint8_t isAllocation;
    };

    void init(const char* commandLine, cPerspective* perspective, IView* view) override;

    // The replay of one log line; lines of other kinds are ignored.
    void replayLine(const char* line);
    // The picture file's bytes: header, then the pixels of the replayed list.
    std::vector<uint8_t> paint();

    const std::vector<tEntry>& getEntries() const { return entries; }
    uint32_t getNumEntries() const { return uint32_t(entries.size()); }

private:
    void addAllocation(uint32_t address, uint32_t size, const char* name);
    void addFree(uint32_t address);

    std::vector<tEntry> entries;
    // Per pool offset, the allocations not yet freed, oldest first: a free
    // takes the first of them, as a search from the list's start would.
    std::unordered_map<uint32_t, std::deque<uint32_t>> live;
};
