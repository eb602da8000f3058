/*
 * Feeds raw time, pixel counts and lives to the HUD formatter and compares the three text lines it
 * returns, including for NaN, overlong and out-of-range input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "game/tarmol3/tarmol3hud.h"

TEST(Tarmol3Hud, LinesRoundTheClockUpAndTheShareDown)
{
    struct tCase {
        float time;
        uint32_t captured, all, lives;
        const char *clock, *score, *livesText;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 119.2 seconds rounds up to 120 and reads 2:00. 426178 of 852357 is just under half and reads
    // 49%, and one missing pixel still reads 99%. Five captured of four is held at 100%.
    const tCase cases[] = {
        {120.0f, 0, 852357, 1, "2:00", "0%", "Lives 1"},
        {119.2f, 426178, 852357, 1, "2:00", "49%", "Lives 1"},
        {0.3f, 852356, 852357, 0, "0:01", "99%", "Lives 0"},
        {0.0f, 852357, 852357, 3, "0:00", "100%", "Lives 3"},
        // A clock run past zero, an empty field and counts out of range stay sane.
        {-2.0f, 0, 0, 1, "0:00", "0%", "Lives 1"},
        {nan, 5, 4, 1, "0:00", "100%", "Lives 1"},
        {1.0e9f, 4000000000u, 4000000000u, 1, "99:59", "100%", "Lives 1"},
    };
    for (const tCase& c : cases) {
        const tTarmol3HudLines lines = tarmol3HudLines(c.time, c.captured, c.all, c.lives);
        SCOPED_TRACE(c.clock);
        EXPECT_EQ(std::string(lines.clock), c.clock);
        EXPECT_EQ(std::string(lines.score), c.score);
        EXPECT_EQ(std::string(lines.lives), c.livesText);
    }
}
