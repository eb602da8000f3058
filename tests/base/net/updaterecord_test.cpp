/*
 * Parses tagged field names, and writes update records that are compared byte by byte and read
 * back. The name test runs well-formed and malformed tags through one table. The layout test
 * builds the same record in both modes, so writer and reader have to agree on each. The last test
 * feeds a hand-made record whose end markers are wrong and expects log entries but a successful
 * read.
 */
#include <gtest/gtest.h>

#include "base/updaterecord.h"
#include "support/logcapture.h"

namespace {

TEST(UpdateRecord, UserIdTagIsTakenOutOfTheName)
{
    struct {
        const char* name;
        const char* plain;
        uint32_t userId;
    } cases[] = {
        {"lap<USERID>2</>Time", "lap2Time", 2},
        {"<USERID>13</>", "13", 13},
        {"ready<USERID>0</>", "ready0", 0},
        {"location", "location", 255},
        {"broken<USERID>x</>", "broken<USERID>x</>", 255}, // no number: used as it is
        {"open<USERID>4", "open<USERID>4", 255},           // no closing tag
    };
    LogScope log;
    for (auto& c : cases) {
        // Starts at 0 so that the 255 expected for an untagged or malformed name must have been
        // written by the parser.
        uint32_t userId = 0;
        EXPECT_EQ(parseTaggedFieldName(c.name, userId), c.plain);
        EXPECT_EQ(userId, c.userId) << c.name;
    }
}

TEST(UpdateRecord, LayoutWithAndWithoutTheCheckedMarkers)
{
    const uint8_t value[3] = {9, 8, 7};
    std::vector<uint8_t> plain, checked;
    appendUpdateRecord(plain, 2, "ab", value, 3, false);
    appendUpdateRecord(checked, 2, "ab", value, 3, true);
    EXPECT_EQ(plain, (std::vector<uint8_t>{250, 2, 0, 0, 0, 'a', 'b', 0, 3, 0, 0, 0, 9, 8, 7, 176}));
    // Checked mode adds four single bytes, 30 after the user id, 135 after the name's terminator,
    // and 7 and 36 around the payload, so 16 bytes become 20. The id and size are four bytes,
    // lowest byte first.
    EXPECT_EQ(checked,
              (std::vector<uint8_t>{250, 2, 0, 0, 0, 30, 'a', 'b', 0, 135, 3, 0, 0, 0, 7, 9, 8, 7, 36, 176}));
    for (bool mode : {false, true}) {
        const std::vector<uint8_t>& bytes = mode ? checked : plain;
        tByteReader reader(bytes.data(), bytes.size());
        tUpdateRecordView view{};
        ASSERT_TRUE(readUpdateRecord(reader, mode, "test", view));
        EXPECT_EQ(view.userId, 2u);
        EXPECT_STREQ(view.name, "ab");
        EXPECT_EQ(view.size, 3u);
        EXPECT_EQ(view.data[2], 7);
        EXPECT_EQ(reader.remaining(), 0u);
    }
}

TEST(UpdateRecord, WrongMarkersAreReportedAndReadingGoesOn)
{
    // Only the first and last bytes differ from a valid plain record, 1 instead of 250 and 9
    // instead of 176. Between them are user 2, name "a", size 1 and payload 5.
    std::vector<uint8_t> bytes{1, 2, 0, 0, 0, 'a', 0, 1, 0, 0, 0, 5, 9};
    LogScope log;
    tByteReader reader(bytes.data(), bytes.size());
    tUpdateRecordView view{};
    EXPECT_TRUE(readUpdateRecord(reader, false, "test", view));
    EXPECT_TRUE(log->contains("ASSERT tmp == UPDATE_FB"));
    EXPECT_TRUE(log->contains("ASSERT tmp == UPDATE_LB"));
    EXPECT_EQ(view.data[0], 5);
}

} // namespace
