/*
 * Manages an address range supplied by the caller as a first-fit allocator. A list of chunks in
 * offset order covers the range; allocating splits a free chunk, and freeing merges it with free
 * neighbours. In front of each block sits a header holding a pointer to its chunk, which freeing,
 * resizing and size queries check against the list. A second list records call site and stack per
 * live block, so that pop can report what was allocated since the latest checkpoint. Chunks and
 * records live on the ordinary heap, outside the range.
 */
#include "kernel/memorypool.h"

#include <execinfo.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "kernel/debugsymbols.h"

namespace {

// Source lines come from the debug-symbols service; without it, the raw address.
void renderReturnAddress(uintptr_t address, char* text, uint32_t size)
{
    if (auto* symbols = kernelService<cDebugSymbols>(ClassIDs::DEBUG_SYMBOLS))
        symbols->getSymbolText(reinterpret_cast<const void*>(address), text, size);
    else
        std::snprintf(text, size, "0x%016llx", static_cast<unsigned long long>(address));
}

} // namespace

cMemoryPool::cMemoryPool()
{
    classId = ClassID::MEMORY_POOL;
}

cMemoryPool::~cMemoryPool()
{
    // releaseAll deletes only the records of live blocks; those recycled by untrack hang on the
    // spare list and are deleted here.
    releaseAll();
    while (spareAllocations) {
        tAllocation* next = spareAllocations->next;
        delete spareAllocations;
        spareAllocations = next;
    }
}

// Drops the bookkeeping only. The range belongs to the caller and is not freed, and blocks still
// handed out become unknown to the pool.
void cMemoryPool::releaseAll()
{
    while (chunks) {
        tChunk* next = chunks->next;
        delete chunks;
        chunks = next;
    }
    while (tracked) {
        tAllocation* next = tracked->next;
        delete tracked;
        tracked = next;
    }
}

void cMemoryPool::print()
{
    uint32_t freeBytes = getFreeSpace(nullptr);
    std::printf("{%s}free space %dMb %dKb %db\n", name ? name : "", int(freeBytes >> 20), int((freeBytes >> 10) & 1023),
                int(freeBytes & 1023));
}

bool cMemoryPool::init(void* newBase, uint32_t newSize, const char* newName)
{
    // Tested before releaseAll, so a refused call leaves an existing pool as it was. A null base
    // is accepted with size 0, which gives a pool without chunks.
    if (!newBase && newSize) {
        KLOG_ERR(MODULE_KERNEL, "cMemoryPool::init", "pool %s has no address range", newName ? newName : "");
        return false;
    }
    releaseAll();
    std::printf("Initializing memory pool %s: %u 0x%016llx\n", newName ? newName : "", newSize,
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(newBase)));
    // Only the pointer is kept, so the name must outlive its use by the pool.
    name = newName ? newName : "";
    baseAddress = static_cast<uint8_t*>(newBase);
    size = newSize;
    if (size) {
        // The pool starts as one free chunk spanning the whole range.
        chunks = new (std::nothrow) tChunk{0, size, 1, nullptr, nullptr, nullptr};
        if (!chunks) {
            KLOG_ERR(MODULE_KERNEL, "cMemoryPool::init", "no memory for the chunk list of pool %s", name);
            size = 0;
        }
    }
    allocationCounter = 0;
    checkpointIndex = 0;
    // Slot 0 is the baseline: without any pushCheckpoint, pop compares with counter 0 and so lists
    // every live block.
    checkpoints[0] = {size, size, 0};
    print();
    return chunks != nullptr || size == 0;
}

// Takes the chunk out of the list without deleting it; that is left to the caller.
void cMemoryPool::unlinkChunk(tChunk* chunk)
{
    if (chunk->previous)
        chunk->previous->next = chunk->next;
    else
        chunks = chunk->next;
    if (chunk->next) chunk->next->previous = chunk->previous;
}

// Needs a non-null successor. Offset order holds because callers insert the lower part of a chunk
// in front of its remainder.
void cMemoryPool::linkChunkBefore(tChunk* chunk, tChunk* before)
{
    chunk->next = before;
    chunk->previous = before->previous;
    if (before->previous)
        before->previous->next = chunk;
    else
        chunks = chunk;
    before->previous = chunk;
}

// May return null when the heap fails. A recycled record still holds its old contents, so the
// caller has to reset it.
cMemoryPool::tAllocation* cMemoryPool::takeAllocationRecord()
{
    if (!spareAllocations) return new (std::nothrow) tAllocation;
    tAllocation* record = spareAllocations;
    spareAllocations = record->next;
    return record;
}

// Takes the first free chunk, by offset, that has room for alignment gap, header and data. Returns
// null for an alignment that is not a power of two, for a failed bookkeeping allocation and for an
// exhausted pool.
void* cMemoryPool::allocateMemoryNew(uint32_t userSize, uint32_t alignment, const char* file, int32_t line)
{
    const char* M = "cMemoryPool::allocateMemoryNew";
    if (alignment == 0) alignment = 1;
    if (alignment & (alignment - 1)) {
        KLOG_ERR(MODULE_KERNEL, M, "alignment %u of pool %s is not a power of two", alignment, name);
        return nullptr;
    }
    // 64-bit arithmetic keeps a size near the 32-bit limit from wrapping to a small one when the
    // header is added.
    const uint64_t needed = uint64_t(userSize) + HEADER_SIZE;

    for (tChunk* ctmp = chunks; ctmp; ctmp = ctmp->next) {
        if (!ctmp->free) continue;
        // The smallest aligned user offset that leaves room for the header.
        const uint64_t aligned = (uint64_t(ctmp->offset) + alignment + HEADER_SIZE - 1) & ~uint64_t(alignment - 1);
        // With an 8-byte header, alignment 16 and a free chunk of 1024 bytes at offset 0, aligned
        // is 16 and the gap 8. A request for 100 bytes needs 108, leaving 908 at offset 116. The
        // offset is what gets aligned, so the returned address is only as well aligned as
        // baseAddress allows.
        const uint64_t gap = aligned - ctmp->offset - HEADER_SIZE;
        // The gap is tested first because the unsigned subtraction after it would wrap if the gap
        // were larger than the chunk.
        if (gap >= ctmp->size || ctmp->size - gap < needed) continue;
        const uint64_t rest = ctmp->size - gap - needed;

        // Everything that can fail comes first, so a failure leaves the list as it was.
        tChunk* gapChunk = gap ? new (std::nothrow) tChunk{} : nullptr;
        // With bytes left over, a new chunk describes the used part and ctmp shrinks to the tail.
        // On an exact fit ctmp itself becomes the used chunk, so no zero-sized chunk enters the
        // list.
        tChunk* usedChunk = rest ? new (std::nothrow) tChunk{} : ctmp;
        tAllocation* record = takeAllocationRecord();
        if ((gap && !gapChunk) || !usedChunk || !record) {
            delete gapChunk;
            if (usedChunk != ctmp) delete usedChunk;
            if (record) {
                record->next = spareAllocations;
                spareAllocations = record;
            }
            KLOG_ERR(MODULE_KERNEL, M, "no memory for the records of a %u byte block in pool %s", userSize, name);
            return nullptr;
        }

        if (gapChunk) {
            *gapChunk = {ctmp->offset, uint32_t(gap), 1, nullptr, nullptr, nullptr};
            linkChunkBefore(gapChunk, ctmp);
        }
        const uint32_t headerOffset = uint32_t(aligned - HEADER_SIZE);
        if (usedChunk != ctmp) {
            *usedChunk = {headerOffset, uint32_t(needed), 0, nullptr, nullptr, nullptr};
            linkChunkBefore(usedChunk, ctmp);
            ctmp->offset = uint32_t(aligned + userSize);
            ctmp->size = uint32_t(rest);
        } else {
            // An exact fit behind the gap takes the whole rest of the chunk.
            ctmp->offset = headerOffset;
            ctmp->size = uint32_t(needed);
            ctmp->free = 0;
        }

        uint8_t* rv = baseAddress + aligned;
        // Copied bytewise because with a small alignment the header may not sit on a pointer
        // boundary.
        std::memcpy(rv - HEADER_SIZE, &usedChunk, sizeof(usedChunk));
        KASSERT(MODULE_KERNEL, M, baseAddress + usedChunk->offset + sizeof(tChunk*) == rv);

        // Counted up before it is stored, so the first block gets number 1 and lies above the
        // baseline checkpoint's 0.
        ++allocationCounter;
        *record = {};
        record->header = rv - HEADER_SIZE;
        // Kept as a pointer, so the text must stay valid while the block is tracked, as a string
        // literal does.
        record->file = file;
        record->line = line;
        record->size = userSize;
        record->allocationCounter = allocationCounter;
        void* frames[NUM_RETURN_ADDRESSES + 1];
        // Frame 0 is this function, hence the one extra slot and the i + 1 below. Slots the stack
        // does not fill get a marker at which printFragment stops.
        int nFrame = backtrace(frames, NUM_RETURN_ADDRESSES + 1);
        for (uint32_t i = 0; i < NUM_RETURN_ADDRESSES; ++i)
            record->returnAddress[i] =
                int(i) + 1 < nFrame ? reinterpret_cast<uintptr_t>(frames[i + 1]) : UNUSED_RETURN_ADDRESS;
        record->previous = nullptr;
        record->next = tracked;
        if (tracked) tracked->previous = record;
        tracked = record;
        usedChunk->allocation = record;

        print();
        return rv;
    }

    // Reached when no single chunk fits, even if the free total would suffice; logging both
    // figures shows whether fragmentation is the cause.
    uint32_t largest = 0;
    uint32_t total = getFreeSpace(&largest);
    KLOG_ERR(MODULE_KERNEL, M, "OUT OF MEMORY! %s %u/%u/%llu", name, largest, total,
             static_cast<unsigned long long>(needed));
    KASSERT_FAILED(MODULE_KERNEL, M);
    print();
    return nullptr;
}

// The header is read only inside the range and believed only when the chunk
// it names is in the list and starts right before the pointer.
cMemoryPool::tChunk* cMemoryPool::findUsedChunk(void* pointer, const char* method)
{
    const uintptr_t p = reinterpret_cast<uintptr_t>(pointer);
    const uintptr_t base = reinterpret_cast<uintptr_t>(baseAddress);
    // A pointer equal to the end of the range is let through, because a zero-byte block placed
    // last has its header inside and its user address exactly there.
    if (!baseAddress || p < base + HEADER_SIZE || p > base + size) {
        KLOG_ERR(MODULE_KERNEL, method, "%p does not belong to memory pool %s", pointer, name);
        return nullptr;
    }
    tChunk* claimed = nullptr;
    std::memcpy(&claimed, static_cast<uint8_t*>(pointer) - HEADER_SIZE, sizeof(claimed));
    const uint32_t headerOffset = uint32_t(p - base - HEADER_SIZE);
    const tChunk* around = nullptr;
    for (tChunk* c = chunks; c; c = c->next) {
        // The claimed pointer is only compared with list entries, never followed, so a header with
        // overwritten contents leads to an error message and not to a stray read.
        if (c == claimed && c->offset == headerOffset && !c->free) return c;
        if (headerOffset >= c->offset && headerOffset - c->offset < c->size) around = c;
    }
    // A header in free space belonged to a block that was freed already.
    if (around && around->free)
        KLOG_ERR(MODULE_KERNEL, method, "%p freed twice in memory pool %s", pointer, name);
    else
        KLOG_ERR(MODULE_KERNEL, method, "%p does not belong to memory pool %s", pointer, name);
    return nullptr;
}

// Moves the block's record to the spare list for reuse. It has to run before the chunk is merged
// away, since the record is reached through the chunk.
void cMemoryPool::untrack(tChunk* chunk)
{
    tAllocation* record = chunk->allocation;
    chunk->allocation = nullptr;
    if (!record) return;
    if (record->previous)
        record->previous->next = record->next;
    else
        tracked = record->next;
    if (record->next) record->next->previous = record->previous;
    record->next = spareAllocations;
    spareAllocations = record;
}

// Returns the bytes given back including the header, or 0 for null and for a pointer findUsedChunk
// rejects.
uint32_t cMemoryPool::freeMemoryNew(void* pointer)
{
    const char* M = "cMemoryPool::freeMemoryNew";
    if (!pointer) return 0;
    tChunk* ctmp = findUsedChunk(pointer, M);
    if (!ctmp) return 0;
    KASSERT(MODULE_KERNEL, M, baseAddress + ctmp->offset + sizeof(tChunk*) == pointer);
    // Read now because merging may delete ctmp or enlarge it.
    const uint32_t freed = ctmp->size;
    untrack(ctmp);

    tChunk* previous = ctmp->previous;
    tChunk* next = ctmp->next;
    // Merging on both sides keeps two free chunks from ever lying next to each other. Freeing the
    // 108 bytes at offset 8 between free chunks 0 to 8 and 116 to 1024 grows the first to 116,
    // then to 1024.
    if (previous && previous->free && previous->offset + previous->size == ctmp->offset) {
        previous->size += ctmp->size;
        unlinkChunk(ctmp);
        delete ctmp;
        if (next && next->free && previous->offset + previous->size == next->offset) {
            previous->size += next->size;
            unlinkChunk(next);
            delete next;
        }
    } else if (next && next->free && ctmp->offset + ctmp->size == next->offset) {
        ctmp->size += next->size;
        ctmp->free = 1;
        unlinkChunk(next);
        delete next;
    } else {
        ctmp->free = 1;
    }
    print();
    return freed;
}

// Copies only the old block's own bytes: its chunk size less the header.
void* cMemoryPool::reallocateMemory(void* pointer, uint32_t newSize, uint32_t alignment, const char* file,
                                    int32_t line)
{
    if (newSize == 0) {
        freeMemoryNew(pointer);
        return nullptr;
    }
    uint32_t oldBytes = 0;
    if (pointer) {
        tChunk* old = findUsedChunk(pointer, "cMemoryPool::reallocateMemory");
        // An unknown pointer fails before anything is allocated.
        if (!old) return nullptr;
        oldBytes = old->size - HEADER_SIZE;
    }
    // Old and new block exist side by side until the copy is done, so even shrinking needs free
    // room for the whole new block, and success always changes the address.
    void* fresh = allocateMemoryNew(newSize, alignment, file, line);
    // A failed reallocation leaves the old block as it was.
    if (!fresh) return nullptr;
    if (pointer) {
        std::memcpy(fresh, pointer, oldBytes < newSize ? oldBytes : newSize);
        freeMemoryNew(pointer);
    }
    return fresh;
}

uint32_t cMemoryPool::getAllocationSizeNew(void* i_ptr)
{
    const char* M = "cMemoryPool::getAllocationSizeNew";
    tChunk* ftmp = findUsedChunk(i_ptr, M);
    if (!ftmp) return 0;
    KASSERT(MODULE_KERNEL, M, baseAddress + ftmp->offset + sizeof(tChunk*) == i_ptr);
    // Includes the header: with 8 header bytes, a 100-byte request reports 108. reallocateMemory
    // subtracts the header before copying.
    return ftmp->size;
}

uint32_t cMemoryPool::getFreeSpace(uint32_t* largest)
{
    uint32_t total = 0;
    uint32_t biggest = 0;
    for (const tChunk* c = chunks; c; c = c->next) {
        if (!c->free) continue;
        total += c->size;
        if (c->size > biggest) biggest = c->size;
    }
    if (largest) *largest = biggest;
    return total;
}

bool cMemoryPool::pushCheckpoint()
{
    // init occupies slot 0, so one push fewer than NUM_CHECKPOINTS fits.
    if (checkpointIndex + 1u >= NUM_CHECKPOINTS) {
        KLOG_ERR(MODULE_KERNEL, "cMemoryPool::pushCheckpoint", "checkpoint table of pool %s is full (%u); refused",
                 name, NUM_CHECKPOINTS);
        return false;
    }
    ++checkpointIndex;
    tCheckpoint& checkpoint = checkpoints[checkpointIndex];
    checkpoint.freeBytes = getFreeSpace(&checkpoint.largestFree);
    checkpoint.allocationCounter = allocationCounter;
    return true;
}

void cMemoryPool::pop()
{
    getFreeSpace(nullptr);
    KLOG_DBG(MODULE_KERNEL, "cMemoryPool::pop", DBG_MEMORY, "Memorypool pop");
    // A checkpoint taken at counter 5 makes blocks 6 and later count as new. Freed blocks have
    // left the tracked list, so only live ones are printed.
    const uint64_t since = checkpoints[checkpointIndex].allocationCounter;
    for (const tAllocation* a = tracked; a; a = a->next)
        if (a->allocationCounter > since) printFragment(a);
}

void cMemoryPool::printFragment(const tAllocation* allocation)
{
    const char* M = "cMemoryPool::printFragment";
    KLOG_DBG(MODULE_KERNEL, M, DBG_MEMORY, "%d bytes allocated at %s:%d", int(allocation->size),
             allocation->file ? allocation->file : "?", allocation->line);
    char indent[NUM_RETURN_ADDRESSES + 2];
    char text[512];
    for (uint32_t i = 0; i < NUM_RETURN_ADDRESSES; ++i) {
        if (allocation->returnAddress[i] == UNUSED_RETURN_ADDRESS) break;
        // Each caller is indented one tab deeper, starting at two. The last frame uses
        // NUM_RETURN_ADDRESSES + 1 tabs, and the terminator fills the buffer exactly.
        std::memset(indent, '\t', i + 2);
        indent[i + 2] = '\0';
        renderReturnAddress(allocation->returnAddress[i], text, sizeof(text));
        KLOG_DBG(MODULE_KERNEL, M, DBG_MEMORY, "%s%s", indent, text);
    }
}

cBase* createMemoryPool()
{
    return new cMemoryPool();
}
