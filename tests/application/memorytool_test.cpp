/*
 * Checks how an allocation log is replayed and drawn. Small helpers build log lines, replayLine
 * turns them into a list of entries that pairs frees with earlier allocations, and paint makes a
 * picture from that list and logs the blocks still live. In the picture a live block shows as 255
 * and freed or untouched space as 0. The replay tests work on single lines in memory, while the
 * last two run the whole tool on a folder, from MemoryLog.txt to Memory.tga.
 */
#include "application/memorytool/memorytool.h"

#include <cstdio>
#include <filesystem>

#include "toolfixture.h"

namespace {

// The leak messages expected below spell out addresses as text: BASE + 16 is reported as
// 0x8e36020, which makes the base 0x8e36010. Another pool base would need new literals there and
// in the test of wide addresses.
constexpr uint32_t BASE = cMemoryTool::POOL_BASE;

// Fields are separated by tabs, the address is hexadecimal without a prefix, the size is decimal
// and signed, and the line keeps its newline.
std::string alloc(uint32_t address, int size, const char* name)
{
    char text[256];
    std::snprintf(text, sizeof(text), "ALLOC\t%x\t%d\t%s\n", address, size, name);
    return text;
}
std::string freeAt(uint32_t address)
{
    char text[64];
    std::snprintf(text, sizeof(text), "FREE\t%x\n", address);
    return text;
}
// The new address comes before the old one, both in the parameters and in the line.
std::string realloc(uint32_t to, uint32_t from, int size, const char* name)
{
    char text[256];
    std::snprintf(text, sizeof(text), "REALLOC\t%x\t%x\t%d\t%s\n", to, from, size, name);
    return text;
}

// One picture byte stands for one byte of the pool, so a pool offset is used directly as an index
// behind the header. The at() call throws on an offset outside the picture instead of reading past
// it.
uint8_t pixel(const std::vector<uint8_t>& picture, uint32_t offset)
{
    return picture.at(cMemoryTool::HEADER_SIZE + offset);
}

} // namespace

using MemoryTool = ToolFixture;

TEST(MemoryToolReplay, AddressZero)
{
    LogScope log;
    cMemoryTool tool;
    // An allocation at 0 is kept; a free or reallocation of 0 is not.
    tool.replayLine(alloc(0, 4, "zero").c_str());
    tool.replayLine(freeAt(0).c_str());
    tool.replayLine(realloc(0, 0, 8, "none").c_str());
    ASSERT_EQ(tool.getNumEntries(), 1u);
    // Offsets are unsigned and wrap: 0 - 0x8e36010 gives 0xf71c9ff0. An address below the pool
    // thus becomes a very large offset, not a negative one.
    EXPECT_EQ(tool.getEntries()[0].offset, 0u - BASE);
    EXPECT_EQ(tool.getEntries()[0].isAllocation, 1);
    EXPECT_FALSE(log->contains("ASSERT"));
}

// The same address is used twice, so the replay must skip an allocation that was already freed.
// The entries are numbered 0 (first), 1 (its free) and 2 (second); the later free becomes entry 3.
TEST(MemoryToolReplay, AFreeTakesTheOldestLiveAllocationAtItsAddress)
{
    LogScope log;
    cMemoryTool tool;
    for (const std::string& l : {alloc(BASE + 16, 8, "first"), freeAt(BASE + 16), alloc(BASE + 16, 8, "second")})
        tool.replayLine(l.c_str());
    const auto& e = tool.getEntries();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].freed, 1);
    // In a free entry sizeOrIndex holds the index of the allocation it ended, here 0; in an
    // allocation entry the same field holds the size.
    EXPECT_EQ(e[1].sizeOrIndex, 0u);
    EXPECT_EQ(e[2].freed, 0);
    std::vector<uint8_t> picture = tool.paint();
    // Eight bytes from offset 16 cover 16 to 23, so 24 is the first one outside.
    EXPECT_EQ(pixel(picture, 16), 255);
    EXPECT_EQ(pixel(picture, 23), 255);
    EXPECT_EQ(pixel(picture, 24), 0);
    EXPECT_TRUE(log->contains("second leaking 8 at 0x8e36020")) << log->all();
    EXPECT_FALSE(log->contains("first leaking"));

    // A further free marks the second allocation and the block turns black.
    tool.replayLine(freeAt(BASE + 16).c_str());
    EXPECT_EQ(tool.getEntries()[3].sizeOrIndex, 2u);
    // The first paint has already logged the leak; without clearing, the check below would find
    // that old message.
    log->clear();
    picture = tool.paint();
    EXPECT_EQ(pixel(picture, 16), 0);
    EXPECT_FALSE(log->contains("leaking")) << log->all();
}

// A reallocation adds two entries, a free of the old block and then an allocation of the new one.
// Three lines therefore give four entries, with the new block at index 2 and the stray free at
// index 3.
TEST(MemoryToolReplay, ReallocationFreesTheOldBlockAndTakesTheNew)
{
    LogScope log;
    cMemoryTool tool;
    for (const std::string& l : {alloc(BASE, 4, "buf"), realloc(BASE + 100, BASE, 10, "buf"), freeAt(BASE + 500)})
        tool.replayLine(l.c_str());
    const auto& e = tool.getEntries();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].freed, 1);
    EXPECT_EQ(e[2].offset, 100u);
    EXPECT_EQ(e[2].sizeOrIndex, 10u);
    // Nothing lives at the last address.
    EXPECT_EQ(e[3].sizeOrIndex, cMemoryTool::NOT_FOUND);
    EXPECT_TRUE(log->contains("ASSERT i != nEntries")) << log->all();
    std::vector<uint8_t> picture = tool.paint();
    EXPECT_EQ(pixel(picture, 0), 0);
    EXPECT_EQ(pixel(picture, 100), 255);
    EXPECT_EQ(pixel(picture, 109), 255);
    EXPECT_EQ(pixel(picture, 110), 0);
}

TEST(MemoryToolReplay, BlocksOutsideThePoolArePaintedOnlyWhereTheyFit)
{
    LogScope log;
    cMemoryTool tool;
    // Two pixels remain from this offset to the end, so of the edge block's 100 bytes just two can
    // be drawn.
    const uint32_t last = cMemoryTool::PICTURE_PIXELS - 2;
    // One block hangs over the end; one lies below the pool base; a negative size.
    for (const std::string& l : {alloc(BASE + last, 100, "edge"), alloc(BASE - 4, 8, "below"), alloc(BASE + 50, -1, "bad")})
        tool.replayLine(l.c_str());
    std::vector<uint8_t> picture = tool.paint();
    EXPECT_EQ(picture.size(), cMemoryTool::HEADER_SIZE + size_t(cMemoryTool::PICTURE_PIXELS));
    EXPECT_EQ(pixel(picture, last), 255);
    EXPECT_EQ(pixel(picture, last + 1), 255);
    // The block of size -1 starts at offset 50; nothing may be drawn in front of it.
    EXPECT_EQ(pixel(picture, 49), 0);
    EXPECT_TRUE(log->contains("edge at 0x")) << log->all();
    EXPECT_TRUE(log->contains("below at 0x")) << log->all();
}

TEST(MemoryToolReplay, WideAddressesKeepTheirLowBitsAsThePoolOffset)
{
    LogScope log;
    cMemoryTool tool;
    // A 64-bit address and an oversized size must not overflow the reading.
    tool.replayLine("ALLOC\t7f0008e36020\t16\tmesh\n");
    tool.replayLine("REALLOC\t7f0008e36040\t7f0008e36020\t99999999999\tmesh\n");
    tool.replayLine("FREE\t7f0008e36040\n");
    const auto& e = tool.getEntries();
    ASSERT_EQ(e.size(), 4u);
    // The low 32 bits of 7f0008e36020 are 8e36020, which is 16 above the base. The address ending
    // in 40 gives 48 in the same way, so the frees still find their blocks.
    EXPECT_EQ(e[0].offset, 16u);
    EXPECT_EQ(e[1].sizeOrIndex, 0u);
    EXPECT_EQ(e[2].offset, 48u);
    EXPECT_EQ(e[3].sizeOrIndex, 2u);
    EXPECT_FALSE(log->contains("ASSERT")) << log->all();
}

// The keyword must match as a whole: "ALLOCATE" is not taken for "ALLOC". A bare "ALLOC" does
// count and yields an entry of size 0.
TEST(MemoryToolReplay, OtherLinesAndMissingFields)
{
    LogScope log;
    cMemoryTool tool;
    tool.replayLine("# comment\n");
    tool.replayLine("ALLOCATE\t10\t4\tx\n");
    tool.replayLine("\n");
    tool.replayLine("ALLOC\n");
    ASSERT_EQ(tool.getNumEntries(), 1u);
    EXPECT_EQ(tool.getEntries()[0].sizeOrIndex, 0u);
}

TEST_F(MemoryTool, WritesThePictureAndEnds)
{
    folder.write("MemoryLog.txt", alloc(BASE + 4096, 3, "kept") + alloc(BASE, 2, "gone") + freeAt(BASE));
    cMemoryTool tool;
    EXPECT_EQ(runTool(tool, "korvane"), 0) << log->all();
    std::string bytes = readWholeFile(folder.file("Memory.tga"));
    // 18 header bytes are followed by one byte for each pixel.
    ASSERT_EQ(bytes.size(), 18u + 21782528u);
    const unsigned char header[18] = {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x10, 0xC6, 0x14, 8, 0};
    EXPECT_EQ(bytes.substr(0, 18), std::string(reinterpret_cast<const char*>(header), 18));
    EXPECT_EQ(uint8_t(bytes[18 + 0]), 0);
    // The kept block has three bytes, so 4096 to 4098 are set and 4099 is not. In the message,
    // BASE + 0x1000 reads 0x8e37010.
    EXPECT_EQ(uint8_t(bytes[18 + 4096]), 255);
    EXPECT_EQ(uint8_t(bytes[18 + 4098]), 255);
    EXPECT_EQ(uint8_t(bytes[18 + 4099]), 0);
    EXPECT_TRUE(log->contains("kept leaking 3 at 0x8e37010")) << log->all();
}

// The run ends with code 1 and must not leave a picture behind.
TEST_F(MemoryTool, AMissingLogIsAFailure)
{
    cMemoryTool tool;
    EXPECT_EQ(runTool(tool, "korvane"), 1);
    EXPECT_TRUE(log->contains("File not found: MemoryLog.txt")) << log->all();
    EXPECT_FALSE(std::filesystem::exists(folder.file("Memory.tga")));
}
