#pragma once
#include <cstdint>

#include "implementation/kernel/base.h"

// A first-fit allocator over an address range its user provides. Every used
// block starts with a pointer-sized header that holds its chunk record's
// address; the user pointer follows it.
class cMemoryPool : public cBase {
public:
    static constexpr uint32_t NUM_CHECKPOINTS = 10;
    static constexpr uint32_t NUM_RETURN_ADDRESSES = 10;
    static constexpr uintptr_t UNUSED_RETURN_ADDRESS = ~uintptr_t(0);

    struct tAllocation;
    struct tChunk {
        uint32_t offset; // from the base; a used chunk starts at its header
        uint32_t size;   // header included
        uint8_t free;
        tChunk* next;
        tChunk* previous;
        tAllocation* allocation; // the tracking record of a used chunk
    };
    static constexpr uint32_t HEADER_SIZE = sizeof(tChunk*);

    struct tCheckpoint {
        uint32_t freeBytes;
        uint32_t largestFree;
        uint64_t allocationCounter;
    };

    // Every live allocation is tracked, so that a checkpoint can report what
    // was allocated after it and is still alive.
    struct tAllocation {
        void* header;
        const char* file;
        int32_t line;
        uint32_t size;
        uint64_t allocationCounter;
        uintptr_t returnAddress[NUM_RETURN_ADDRESSES]; // UNUSED_RETURN_ADDRESS past the last frame
        tAllocation* next;
        tAllocation* previous;
    };

    cMemoryPool();
    ~cMemoryPool() override;

    void print() override;
    virtual void hook() {}
    virtual bool init(void* baseAddress, uint32_t size, const char* name);
    // file and line name the caller in checkpoint reports.
    virtual void* allocateMemoryNew(uint32_t size, uint32_t alignment, const char* file = nullptr, int32_t line = 0);
    virtual void* reallocateMemory(void* pointer, uint32_t size, uint32_t alignment, const char* file = nullptr,
                                   int32_t line = 0);
    virtual uint32_t freeMemoryNew(void* pointer);
    virtual uint32_t getFreeSpace(uint32_t* largest);
    virtual bool pushCheckpoint();
    virtual void pop();

    // The block's chunk size, header included; 0 for a pointer not from this pool.
    uint32_t getAllocationSizeNew(void* pointer);

    const tChunk* getFirstChunk() const { return chunks; }
    const tAllocation* getNewestAllocation() const { return tracked; }
    uint8_t getCheckpointIndex() const { return checkpointIndex; }
    const tCheckpoint& getCheckpoint(uint32_t index) const { return checkpoints[index % NUM_CHECKPOINTS]; }
    uint64_t getAllocationCounter() const { return allocationCounter; }
    uint8_t* getBaseAddress() const { return baseAddress; }
    uint32_t getSize() const { return size; }

private:
    tChunk* findUsedChunk(void* pointer, const char* method);
    tAllocation* takeAllocationRecord();
    void untrack(tChunk* chunk);
    void unlinkChunk(tChunk* chunk);
    void linkChunkBefore(tChunk* chunk, tChunk* before);
    void printFragment(const tAllocation* allocation);
    void releaseAll();

    uint64_t allocationCounter = 0;
    const char* name = "";
    tAllocation* tracked = nullptr; // newest first
    tAllocation* spareAllocations = nullptr;
    uint32_t size = 0;
    uint8_t* baseAddress = nullptr;
    tChunk* chunks = nullptr;
    tCheckpoint checkpoints[NUM_CHECKPOINTS] = {};
    uint8_t checkpointIndex = 0;
};

cBase* createMemoryPool();
