/*
 * Checks that tByteWriter and tByteReader agree on exact bytes and on what happens at the end of a
 * span. The writer fills a growing vector or a fixed array, and the reader walks a span with a
 * cursor. ok() tells whether an operation has failed along the way.
 */
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/os/bytecodec.h"

TEST(ByteCodec, FieldsAreLittleEndianWhateverTheHost)
{
    std::vector<uint8_t> bytes;
    tByteWriter out(bytes);
    out.writeU8(0x01);
    out.writeU16(0x0302);
    out.writeU32(0x07060504u);
    out.writeU64(0x0F0E0D0C0B0A0908ull);
    out.writeF32(1.0f);
    out.writeI32(-2);
    ASSERT_TRUE(out.ok());
    // 1 + 2 + 4 + 8 + 4 + 4 = 23 bytes; 1.0f is 0x3F800000 and -2 is 0xFFFFFFFE, low byte first.
    const std::vector<uint8_t> expected = {1,  2,  3,  4,    5,    6,    7,    8,    9,    10,   11,  12,
                                           13, 14, 15, 0x00, 0x00, 0x80, 0x3F, 0xFE, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(bytes, expected);

    tByteReader in(bytes);
    EXPECT_EQ(in.readU8(), 0x01);
    EXPECT_EQ(in.readU16(), 0x0302);
    EXPECT_EQ(in.readU32(), 0x07060504u);
    EXPECT_EQ(in.readU64(), 0x0F0E0D0C0B0A0908ull);
    EXPECT_EQ(in.readF32(), 1.0f);
    EXPECT_EQ(in.readI32(), -2);
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(in.remaining(), 0u);
    // be32 takes an offset and ignores the cursor, which is at the end by now: bytes 1 to 4 hold
    // 2, 3, 4, 5.
    EXPECT_EQ(in.be32(1), 0x02030405u);
    EXPECT_EQ(in.le16(bytes.size() - 1), 0u) << "a fixed-offset read past the end is 0";
}

// Every read that does not fit fails without moving, and the reader stays
// failed, so a count read after the failure is 0.
TEST(ByteCodec, ReadsPastTheEndFailAndStayFailed)
{
    const uint8_t bytes[] = {0xAA, 0xBB, 0xCC, 0x01, 0x00, 0x00, 0x00};
    tByteReader in(bytes, 3);
    EXPECT_EQ(in.readU16(), 0xBBAA);
    EXPECT_EQ(in.readU32(), 0u);
    EXPECT_FALSE(in.ok());
    EXPECT_EQ(in.remaining(), 1u) << "the failed read moved nothing";
    EXPECT_EQ(in.readU8(), 0u) << "a failed reader answers 0 even where a byte is left";
    uint8_t out[2] = {9, 9};
    EXPECT_FALSE(in.take(out, 2));
    EXPECT_EQ(out[0], 0);

    tByteReader skipping(bytes, sizeof(bytes));
    // Eight of seven bytes: unlike a failed read, a failed skip uses up what is left.
    EXPECT_FALSE(skipping.skip(8));
    EXPECT_EQ(skipping.remaining(), 0u);
    EXPECT_FALSE(skipping.ok());

    tByteReader empty(nullptr, 12);
    EXPECT_EQ(empty.size, 0u) << "no span, no bytes";
    EXPECT_EQ(empty.readU8(), 0u);
    EXPECT_FALSE(empty.ok());
}

TEST(ByteCodec, WritesThatDoNotFitWriteNothing)
{
    uint8_t span[6] = {};
    tByteWriter out(span, sizeof(span));
    EXPECT_TRUE(out.writeU32(0x11223344u));
    EXPECT_FALSE(out.writeU32(0x55667788u));
    EXPECT_FALSE(out.ok());
    EXPECT_EQ(out.size(), 4u);
    EXPECT_EQ(span[4], 0) << "no partial field";
    // Two bytes are still free, and the writer, unlike the reader, accepts a field that fits after
    // a failure.
    EXPECT_TRUE(out.writeU16(0x6655));
    EXPECT_TRUE(out.patchU32(0, 0xDDCCBBAAu));
    // The patch would cover bytes 3 to 6, but six are written, so byte 6 lies outside.
    EXPECT_FALSE(out.patchU32(3, 0)) << "a patch must lie inside what was written";
    const uint8_t expected[] = {0xAA, 0xBB, 0xCC, 0xDD, 0x55, 0x66};
    EXPECT_EQ(std::memcmp(span, expected, sizeof(span)), 0);
}
