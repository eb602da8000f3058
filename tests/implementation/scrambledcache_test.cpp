#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "implementation/kernel/scrambledcache.h"

namespace {
const uint8_t KEY[] = {0x01, 0x80, 0xFF};
}

// The format pinned byte by byte: the magic in clear, then each payload byte
// XORed with the key repeated from the payload's first byte.
TEST(ScrambledCache, MagicThenThePayloadXoredWithTheRepeatedKey)
{
    const std::string cache = makeScrambledCache("abcd", 4, KEY, sizeof(KEY));
    const std::string expected =
        std::string("KRV_INI") + char('a' ^ 0x01) + char('b' ^ 0x80) + char('c' ^ 0xFF) + char('d' ^ 0x01);
    EXPECT_EQ(cache, expected);

    std::string buffer = cache + '\0';
    size_t size = cache.size();
    ASSERT_TRUE(openScrambledCache(buffer.data(), &size, KEY, sizeof(KEY)));
    EXPECT_EQ(size, 4u);
    EXPECT_STREQ(buffer.c_str(), "abcd");
}

TEST(ScrambledCache, DataWithoutTheMagicIsLeftAlone)
{
    struct tRow {
        const char* what;
        std::string data;
    };
    const tRow rows[] = {
        {"plain text", "[block]\nkey = 1\n"},
        {"shorter than the magic", "KRV_IN"},
        {"empty", ""},
    };
    for (const tRow& row : rows) {
        std::string buffer = row.data + '\0';
        size_t size = row.data.size();
        EXPECT_FALSE(openScrambledCache(buffer.data(), &size, KEY, sizeof(KEY))) << row.what;
        EXPECT_EQ(size, row.data.size()) << row.what;
        EXPECT_EQ(buffer, row.data + '\0') << row.what;
    }
    size_t size = 0;
    EXPECT_FALSE(openScrambledCache(nullptr, &size, KEY, sizeof(KEY)));
}
