/*
 * Checks how a ranking becomes fixed text rows and how a race time is printed as minutes, seconds
 * and hundredths. The tests call the static formatTime and fillRows on plain arrays, so they need
 * no kernel or script environment.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "game/brevoldtrack/hud/brevoldtrackleaderboardscript.h"

namespace {

using cLB = cBrevoldTrackLeaderboardScript;

// Hundredths are cut off, not rounded: 59.999 s gives 00:59:99, not 01:00:00. Negative, NaN and
// infinite times print as zero, and very long ones stop at 1440 minutes, which is 86400 s.
TEST(Leaderboard, TimeFormat)
{
    struct {
        float t;
        const char* text;
    } cases[] = {
        {83.456f, "01:23:45"},
        {0.0f, "00:00:00"},
        {59.999f, "00:59:99"},
        {600.5f, "10:00:50"},
        {-3.0f, "00:00:00"},
        {std::numeric_limits<float>::quiet_NaN(), "00:00:00"},
        {std::numeric_limits<float>::infinity(), "00:00:00"},
        {1.0e9f, "1440:00:00"},
    };
    for (const auto& c : cases) {
        char out[cLB::FIELD_SIZE];
        cLB::formatTime(c.t, out, sizeof(out));
        EXPECT_STREQ(out, c.text) << c.t;
    }
}

TEST(Leaderboard, RowsPadWithDashesAndHighlightLocal)
{
    const cLB::tEntry e[3] = {{"ANNA", 1, 61.5f}, {"BO", 2, 62.0f}, {"CY", 3, 70.25f}};
    cLB::tRow rows[cLB::NUM_ROWS];
    cLB::fillRows(e, 3, 1, rows);
    EXPECT_STREQ(rows[0].pos, "1.");
    EXPECT_STREQ(rows[0].name, "ANNA");
    EXPECT_STREQ(rows[0].time, "01:01:50");
    EXPECT_FALSE(rows[0].highlighted);
    EXPECT_TRUE(rows[1].highlighted);
    for (uint32_t i = 3; i < cLB::NUM_ROWS; ++i) {
        EXPECT_STREQ(rows[i].pos, "-");
        EXPECT_STREQ(rows[i].name, "-");
        EXPECT_STREQ(rows[i].time, "-");
        EXPECT_FALSE(rows[i].highlighted);
    }
    // The same array is filled again, so the names left by the first call have to be overwritten;
    // a null entry pointer is accepted with a count of zero.
    cLB::fillRows(nullptr, 0, 0, rows);
    for (const auto& r : rows)
        EXPECT_STREQ(r.name, "-");
}

TEST(Leaderboard, StationInputIsBounded)
{
    const std::string longName(200, 'N');
    cLB::tEntry e[12];
    for (auto& x : e)
        x = {longName.c_str(), 7, 1.0f};
    e[0].name = "%s%n%x"; // shown as text, never used as a format
    e[1].name = nullptr;
    cLB::tRow rows[cLB::NUM_ROWS];
    cLB::fillRows(e, 12, 40, rows); // more rows than the table holds, local index out of range
    EXPECT_STREQ(rows[0].name, "%s%n%x");
    EXPECT_STREQ(rows[1].name, "");
    // The 200-character name is cut to 31 characters.
    EXPECT_EQ(std::string(rows[8].name), std::string(31, 'N'));
    for (const auto& r : rows)
        EXPECT_FALSE(r.highlighted);
    // A negative count gives the same dashes as an empty ranking.
    cLB::fillRows(e, -5, 0, rows);
    EXPECT_STREQ(rows[0].pos, "-");
}

} // namespace
