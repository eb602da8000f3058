/*
 * Table-driven checks of the HUD's text and level-number helpers: each row pairs an input with the
 * exact result expected, edge values included.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/tarmol2/hud/tarmol2hudlabels.h"
#include "support/logcapture.h"

using namespace tarmol2hud;

TEST(Tarmol2HudLabels, NumbersGroupTheirDigitsByThrees)
{
    const struct {
        uint32_t value;
        const char* text;
    } cases[] = {{0, "0"}, {999, "999"}, {1000, "1 000"}, {123456, "123 456"}, {1000000, "1 000 000"},
                 {4294967295u, "4 294 967 295"}};
    for (const auto& c : cases) {
        // The longest row, 4 294 967 295, takes 13 characters and a terminator, so 16 bytes hold
        // them all.
        char out[16];
        EXPECT_TRUE(alignNumber(c.value, out, sizeof(out)));
        EXPECT_STREQ(out, c.text);
    }
    // Too long for the buffer: the plain digits, as far as they fit, and a logged assertion.
    LogScope log;
    // Grouped, 1 234 567 needs ten bytes with its terminator; the seven plain digits and theirs
    // fill these eight exactly.
    char small[8];
    EXPECT_FALSE(alignNumber(1234567, small, sizeof(small)));
    EXPECT_STREQ(small, "1234567");
    EXPECT_TRUE(log->contains("ASSERT FAILED"));
}

TEST(Tarmol2HudLabels, LevelNumbersFollowTheCampaignsOrder)
{
    // 255 marks a pair without a level. Ids repeat: castle 0 gives 1 for territories 0 and 17.
    const struct {
        uint8_t castle, territory, id;
    } cases[] = {
        {0, 0, 1},   {0, 6, 7},    {1, 0, 255}, {0, 7, 8},    {1, 7, 9},    {2, 7, 255}, {0, 9, 10},
        {1, 12, 17}, {2, 13, 26},  {2, 15, 29}, {0, 16, 30},  {1, 16, 255}, {0, 17, 1},  {0, 31, 15},
        {1, 20, 255}, {0, 32, 255}, {3, 0, 255},
    };
    LogScope log;
    // The int casts print the uint8_t values as numbers, not characters.
    for (const auto& c : cases)
        EXPECT_EQ(getLevelId(c.castle, c.territory), c.id) << int(c.castle) << " " << int(c.territory);
}

TEST(Tarmol2HudLabels, TimesShowMinutesAndSeconds)
{
    // Fractions are cut, not rounded: 754.5 is 12 * 60 + 34.5, shown as 12:34. Negative and NaN
    // times give zero, huge ones stop at 99:59.
    const struct {
        float seconds;
        const char* text;
    } cases[] = {{0.0f, "00:00"}, {59.9f, "00:59"}, {60.0f, "01:00"}, {754.5f, "12:34"}, {-3.0f, "00:00"},
                 {NAN, "00:00"},  {1e9f, "99:59"}};
    for (const auto& c : cases) {
        char out[8];
        formatTime(c.seconds, out, sizeof(out));
        EXPECT_STREQ(out, c.text) << c.seconds;
    }
}
