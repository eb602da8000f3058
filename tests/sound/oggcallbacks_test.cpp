#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "sound/oggcallbacks.h"
#include "support/logcapture.h"

namespace {

TEST(OggCallbacks, ReadStopsAtTheEndOfTheBlock)
{
    uint8_t data[10];
    for (uint8_t i = 0; i < 10; ++i) data[i] = i;
    tOggMemoryStream stream{data, 10, 0};
    uint8_t out[16] = {};
    EXPECT_EQ(VorbisReadCallback(out, 2, 3, &stream), 6u); // bytes, not items
    EXPECT_EQ(out[5], 5);
    EXPECT_EQ(stream.position, 6u);
    EXPECT_EQ(VorbisReadCallback(out, 1, 16, &stream), 4u);
    EXPECT_EQ(out[0], 6);
    EXPECT_EQ(VorbisReadCallback(out, 1, 16, &stream), 0u);
    // A request whose size x count overflows still gets only what is left.
    stream.position = 8;
    EXPECT_EQ(VorbisReadCallback(out, SIZE_MAX / 2, 4, &stream), 2u);
    EXPECT_EQ(VorbisTellCallback(&stream), 10);
    EXPECT_EQ(VorbisCloseCallback(&stream), 1);
}

TEST(OggCallbacks, SeekKeepsThePositionInsideTheBlock)
{
    uint8_t data[100] = {};
    struct tCase {
        uint32_t from;
        int64_t offset;
        int origin;
        uint32_t expected;
    };
    const tCase cases[] = {
        {50, 20, SEEK_SET, 20},   // from the start
        {50, 500, SEEK_SET, 100}, // at most the size
        {50, -5, SEEK_SET, 0},    // never before the start
        {50, 10, SEEK_CUR, 60},   // from the position
        {50, -80, SEEK_CUR, 0},   // at least 0
        {50, 80, SEEK_CUR, 100},  // at most the size
        {50, -10, SEEK_END, 90},  // from the end
        {50, 10, SEEK_END, 100},  // at most the size
        {50, -200, SEEK_END, 0},  // at least 0
    };
    for (const tCase& c : cases) {
        tOggMemoryStream stream{data, 100, c.from};
        EXPECT_EQ(VorbisSeekCallback(&stream, c.offset, c.origin), 0);
        EXPECT_EQ(stream.position, c.expected) << c.offset << " " << c.origin;
        EXPECT_EQ(VorbisTellCallback(&stream), long(c.expected));
    }
}

TEST(OggCallbacks, UnknownSeekOriginIsLoggedAndIgnored)
{
    LogScope log;
    uint8_t data[4] = {};
    tOggMemoryStream stream{data, 4, 3};
    EXPECT_EQ(VorbisSeekCallback(&stream, 1, 7), 0);
    EXPECT_EQ(stream.position, 3u);
    EXPECT_TRUE(log->contains("Unknown seek command in VorbisSeek!"));
}

} // namespace
