#include "kernel/memorypool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "implementation/kernel/kernelcontext.h"
#include "kernel/debugsymbols.h"
#include "support/logcapture.h"

namespace {

struct tChunkView {
    uint32_t offset;
    uint32_t size;
    bool free;
    bool operator==(const tChunkView&) const = default;
};
using Chunks = std::vector<tChunkView>;

std::ostream& operator<<(std::ostream& out, const tChunkView& c)
{
    return out << "{" << c.offset << "," << c.size << (c.free ? ",free}" : ",used}");
}

class MemoryPool : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memset(memory, 0, sizeof(memory));
        pool.init(memory, 1000, "test");
    }

    Chunks chunks() const
    {
        Chunks list;
        for (const cMemoryPool::tChunk* c = pool.getFirstChunk(); c; c = c->next)
            list.push_back({c->offset, c->size, c->free != 0});
        return list;
    }

    // The chunks tile the range in address order, no two free ones touch, and
    // every used block's header names its own chunk.
    void expectConsistent() const
    {
        uint32_t end = 0;
        const cMemoryPool::tChunk* previous = nullptr;
        for (const cMemoryPool::tChunk* c = pool.getFirstChunk(); c; previous = c, c = c->next) {
            EXPECT_EQ(c->offset, end);
            EXPECT_EQ(c->previous, previous);
            EXPECT_FALSE(previous && previous->free && c->free) << "adjacent free chunks at " << c->offset;
            if (!c->free) {
                const cMemoryPool::tChunk* header = nullptr;
                std::memcpy(&header, memory + c->offset, sizeof(header));
                EXPECT_EQ(header, c);
            }
            end = c->offset + c->size;
        }
        EXPECT_EQ(end, pool.getSize());
    }

    alignas(64) uint8_t memory[4096];
    cMemoryPool pool;
};

// With a 4-byte header this is a 12-byte gap and a 104-byte chunk at 12; the
// header holds a pointer here, so the gap is 8 bytes and the chunk 108 bytes
// at 8. The user pointer (16) and the rest (884 bytes at 116) keep their place.
TEST_F(MemoryPool, FirstFitSplitsOffTheAlignmentGapAndTheRest)
{
    ASSERT_EQ(cMemoryPool::HEADER_SIZE, 8u);
    uint8_t* p = static_cast<uint8_t*>(pool.allocateMemoryNew(100, 16));
    EXPECT_EQ(p, memory + 16);
    EXPECT_EQ(chunks(), (Chunks{{0, 8, true}, {8, 108, false}, {116, 884, true}}));
    EXPECT_EQ(pool.getAllocationSizeNew(p), 108u);
    uint32_t largest = 0;
    EXPECT_EQ(pool.getFreeSpace(&largest), 892u);
    EXPECT_EQ(largest, 884u);
    expectConsistent();

    EXPECT_EQ(pool.freeMemoryNew(p), 108u);
    EXPECT_EQ(chunks(), (Chunks{{0, 1000, true}}));
}

TEST_F(MemoryPool, AnExactFitBehindAGapLeavesNoEmptyChunk)
{
    // 1000 - 8 (gap) - 8 (header) = 984 bytes fill the rest exactly.
    void* p = pool.allocateMemoryNew(984, 16);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(chunks(), (Chunks{{0, 8, true}, {8, 992, false}}));
    expectConsistent();
}

TEST_F(MemoryPool, FreeingInAnyOrderMergesBackIntoOneChunk)
{
    const int orders[][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (const auto& order : orders) {
        void* blocks[3];
        for (void*& b : blocks) b = pool.allocateMemoryNew(40, 8);
        EXPECT_EQ(chunks().size(), 4u);
        for (int i : order) {
            EXPECT_EQ(pool.freeMemoryNew(blocks[i]), 48u);
            expectConsistent();
        }
        EXPECT_EQ(chunks(), (Chunks{{0, 1000, true}})) << order[0] << order[1] << order[2];
    }
}

// Alignment is relative to the base, so a pointer is as aligned as the base allows.
TEST_F(MemoryPool, AllocationsHonourTheirAlignment)
{
    for (uint32_t alignment : {1u, 2u, 4u, 8u, 16u, 32u, 64u, 128u}) {
        uint8_t* p = static_cast<uint8_t*>(pool.allocateMemoryNew(13, alignment));
        ASSERT_NE(p, nullptr) << alignment;
        EXPECT_EQ(uint32_t(p - memory) % alignment, 0u) << alignment;
        expectConsistent();
    }
    LogScope log;
    EXPECT_EQ(pool.allocateMemoryNew(13, 24), nullptr);
    EXPECT_TRUE(log->contains("alignment 24 of pool test is not a power of two")) << log->all();
}

TEST_F(MemoryPool, RunningOutLogsTheLargestAndTotalFreeSpace)
{
    pool.allocateMemoryNew(100, 16);
    const Chunks before = chunks();
    LogScope log;
    EXPECT_EQ(pool.allocateMemoryNew(900, 16), nullptr);
    EXPECT_TRUE(log->contains("OUT OF MEMORY! test 884/892/908")) << log->all();
    EXPECT_TRUE(log->contains("ASSERT FAILED")) << log->all();
    EXPECT_EQ(chunks(), before);
}

TEST_F(MemoryPool, ReallocationCopiesOnlyTheOldBlocksOwnBytes)
{
    uint8_t* a = static_cast<uint8_t*>(pool.allocateMemoryNew(16, 8));
    uint8_t* b = static_cast<uint8_t*>(pool.allocateMemoryNew(16, 8));
    std::memset(a, 0xAA, 16);
    std::memset(b, 0xBB, 16);

    // The new block lies in untouched (zeroed) space: anything past the old
    // 16 bytes would be b's header or data.
    uint8_t* grown = static_cast<uint8_t*>(pool.reallocateMemory(a, 64, 8));
    ASSERT_NE(grown, nullptr);
    EXPECT_TRUE(std::all_of(grown, grown + 16, [](uint8_t v) { return v == 0xAA; }));
    EXPECT_TRUE(std::all_of(grown + 16, grown + 64, [](uint8_t v) { return v == 0; }));
    EXPECT_EQ(chunks().front(), (tChunkView{0, 24, true}));

    uint8_t* shrunk = static_cast<uint8_t*>(pool.reallocateMemory(grown, 4, 8));
    ASSERT_NE(shrunk, nullptr);
    EXPECT_EQ(pool.getAllocationSizeNew(shrunk), 12u);
    EXPECT_TRUE(std::all_of(shrunk, shrunk + 4, [](uint8_t v) { return v == 0xAA; }));
    EXPECT_TRUE(std::all_of(b, b + 16, [](uint8_t v) { return v == 0xBB; }));
    expectConsistent();

    // Too large: null, and the old block stays as it was.
    {
        LogScope log;
        EXPECT_EQ(pool.reallocateMemory(shrunk, 5000, 8), nullptr);
    }
    EXPECT_EQ(pool.getAllocationSizeNew(shrunk), 12u);
    EXPECT_EQ(shrunk[0], 0xAA);

    EXPECT_EQ(pool.reallocateMemory(shrunk, 0, 8), nullptr);
    void* fresh = pool.reallocateMemory(nullptr, 32, 8);
    EXPECT_EQ(pool.getAllocationSizeNew(fresh), 40u);
    expectConsistent();
}

TEST_F(MemoryPool, RefusesPointersItDidNotHandOutAndDoubleFrees)
{
    uint8_t* a = static_cast<uint8_t*>(pool.allocateMemoryNew(40, 8));
    uint8_t* b = static_cast<uint8_t*>(pool.allocateMemoryNew(40, 8));
    uint8_t* c = static_cast<uint8_t*>(pool.allocateMemoryNew(40, 8));
    std::memset(a, 0x5A, 40);
    pool.freeMemoryNew(b);
    alignas(64) uint8_t otherMemory[256] = {};
    cMemoryPool other;
    other.init(otherMemory, sizeof(otherMemory), "other");
    void* foreign = other.allocateMemoryNew(40, 8);
    int onTheStack = 0;

    struct tCase {
        const char* what;
        void* pointer;
        const char* logged;
    };
    const tCase cases[] = {
        {"outside the range", &onTheStack, "does not belong to memory pool test"},
        {"from another pool", foreign, "does not belong to memory pool test"},
        {"inside a live block", a + 1, "does not belong to memory pool test"},
        {"at the range's start", memory, "does not belong to memory pool test"},
        {"freed, neighbours in use", b, "freed twice in memory pool test"},
    };
    const Chunks before = chunks();
    for (const tCase& t : cases) {
        LogScope log;
        EXPECT_EQ(pool.freeMemoryNew(t.pointer), 0u) << t.what;
        EXPECT_TRUE(log->contains(t.logged)) << t.what << ": " << log->all();
        EXPECT_EQ(pool.getAllocationSizeNew(t.pointer), 0u) << t.what;
        EXPECT_EQ(chunks(), before) << t.what;
    }
    EXPECT_EQ(pool.freeMemoryNew(nullptr), 0u);

    // Once merged into a neighbour the chunk record is gone; the block is
    // still recognised as freed.
    pool.freeMemoryNew(a);
    LogScope log;
    EXPECT_EQ(pool.freeMemoryNew(b), 0u);
    EXPECT_EQ(pool.freeMemoryNew(a), 0u);
    EXPECT_EQ(log->count("freed twice in memory pool test"), 2u) << log->all();
    EXPECT_EQ(pool.freeMemoryNew(c), 48u);
    EXPECT_EQ(chunks(), (Chunks{{0, 1000, true}}));
}

TEST_F(MemoryPool, PopReportsLiveAllocationsNewerThanTheCheckpoint)
{
    pool.allocateMemoryNew(10, 8, "early.cpp", 1);
    ASSERT_TRUE(pool.pushCheckpoint());
    EXPECT_EQ(pool.getCheckpointIndex(), 1);
    EXPECT_EQ(pool.getCheckpoint(1).freeBytes, 982u);
    EXPECT_EQ(pool.getCheckpoint(1).largestFree, 982u);
    EXPECT_EQ(pool.getCheckpoint(1).allocationCounter, 1u);
    void* late = pool.allocateMemoryNew(24, 8, "late.cpp", 2);
    pool.freeMemoryNew(pool.allocateMemoryNew(32, 8, "freed.cpp", 3));

    LogScope log;
    pool.pop();
    EXPECT_TRUE(log->contains("Memorypool pop"));
    EXPECT_TRUE(log->contains("24 bytes allocated at late.cpp:2")) << log->all();
    EXPECT_FALSE(log->contains("early.cpp"));
    EXPECT_FALSE(log->contains("freed.cpp"));
    EXPECT_TRUE(log->contains("\t\t0x")) << log->all();
    EXPECT_FALSE(log->contains(std::string(12, '\t')));
    EXPECT_EQ(pool.getCheckpointIndex(), 1);

    log->clear();
    pool.freeMemoryNew(late);
    pool.pop();
    EXPECT_FALSE(log->contains("bytes allocated at")) << log->all();
}

TEST_F(MemoryPool, PopNamesFramesThroughTheDebugSymbolsService)
{
    class cFakeSymbols : public cDebugSymbols {
    public:
        void getSymbolText(const void*, char* buffer, uint32_t size) override { std::snprintf(buffer, size, "frame.cpp:7"); }
    };
    const bool ownContext = !kernelContext;
    if (ownContext) createKernelContext();
    cBase* previous = getKernelService(ClassIDs::DEBUG_SYMBOLS);
    cFakeSymbols symbols;
    setKernelService(ClassIDs::DEBUG_SYMBOLS, &symbols);

    pool.allocateMemoryNew(8, 8, "here.cpp", 5);
    LogScope log;
    pool.pop();
    setKernelService(ClassIDs::DEBUG_SYMBOLS, previous);
    if (ownContext) destroyKernelContext();
    EXPECT_TRUE(log->contains("8 bytes allocated at here.cpp:5")) << log->all();
    EXPECT_TRUE(log->contains("\t\tframe.cpp:7")) << log->all();
    EXPECT_FALSE(log->contains("0x")) << log->all();
}

TEST_F(MemoryPool, TheCheckpointTableHoldsTenRecords)
{
    EXPECT_EQ(pool.getCheckpoint(0).freeBytes, 1000u);
    for (int i = 1; i <= 9; ++i) EXPECT_TRUE(pool.pushCheckpoint()) << i;
    LogScope log;
    EXPECT_FALSE(pool.pushCheckpoint());
    EXPECT_TRUE(log->contains("checkpoint table of pool test is full (10); refused")) << log->all();
    EXPECT_EQ(pool.getCheckpointIndex(), 9);
}

TEST_F(MemoryPool, PrintsTheFreeSpaceInMiBKiBAndBytes)
{
    std::vector<uint8_t> big(1234567);
    cMemoryPool large;
    testing::internal::CaptureStdout();
    large.init(big.data(), uint32_t(big.size()), "big");
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Initializing memory pool big: 1234567 0x"), std::string::npos) << printed;
    EXPECT_NE(printed.find("{big}free space 1Mb 181Kb 647b\n"), std::string::npos) << printed;
}

} // namespace
