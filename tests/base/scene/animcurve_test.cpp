/*
 * Tests a curve of ten channels, each a list of timed points kept in time order: location,
 * rotation angles and a quaternion. Evaluation between points is compared with a spline computed
 * independently here, and outside the keys with the last value. The rotation mode decides which
 * channels count as keys. Saving and loading go through a text format that is read in a fixed
 * section order, and a failed load must leave the existing points alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/scene/animcurve.h"
#include "support/logcapture.h"
#include "support/testfiles.h"

namespace {

float spline(float p0, float p1, float p2, float p3, float s)
{
    // Catmull-Rom: s = 0 gives p1 and s = 1 gives p2, while p0 and p3 only shape the slopes. With
    // 10, 10, 20, 0 and s = 0.5 the result is 16.25, not the linear 15.
    return 0.5f * (2 * p1 + (p2 - p0) * s + (2 * p0 - 5 * p1 + 4 * p2 - p3) * s * s + (-p0 + 3 * p1 - 3 * p2 + p3) * s * s * s);
}

size_t occurrences(const std::string& text, const std::string& word)
{
    size_t n = 0;
    // Resuming one character after each match ends the loop at npos and would also count
    // overlapping matches.
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
}

} // namespace

TEST(AnimCurve, ScalarEvaluationAtKeysBetweenAndOutside)
{
    cAnimCurve curve;
    EXPECT_EQ(curve.getValue(cAnimCurve::LOC_X, 3.0f), 0.0f); // empty channel
    curve.addControlPoint(cAnimCurve::LOC_Y, 1.0f, 7.0f);
    EXPECT_EQ(curve.getValue(cAnimCurve::LOC_Y, -5.0f), 7.0f); // one point: everywhere
    EXPECT_EQ(curve.getValue(cAnimCurve::LOC_Y, 9.0f), 7.0f);

    const float times[] = {0.0f, 1.0f, 2.0f, 4.0f};
    const float values[] = {10.0f, 20.0f, 0.0f, 5.0f};
    // Added from last to first, so the results are right only if insertion sorts by time.
    for (int i = 3; i >= 0; --i) curve.addControlPoint(cAnimCurve::LOC_X, times[i], values[i]);
    struct {
        float t, expected;
    } rows[] = {
        {0.0f, 10.0f},                                   // at the first key
        {1.0f, 20.0f},                                   // a key starts the segment that begins there
        {0.5f, spline(10, 10, 20, 0, 0.5f)},             // first segment: p0 = p1
        {1.5f, spline(10, 20, 0, 5, 0.5f)},              // inner segment
        {3.0f, spline(20, 0, 5, 5, 0.5f)},               // last segment: p3 = p2, s on its own length
        {-1.0f, 5.0f},                                   // before the first key: the last value
        {4.0f, 5.0f},                                    // at the last key
        {8.0f, 5.0f},                                    // after it
    };
    // The row at t = 3 lies in the segment from 2 to 4, so s = (3 - 2) / 2 = 0.5 and the expected
    // value is 1.25.
    for (const auto& row : rows) EXPECT_NEAR(curve.getValue(cAnimCurve::LOC_X, row.t), row.expected, 1e-5f) << row.t;
    EXPECT_EQ(curve.getDuration(), 4.0f);
}

TEST(AnimCurve, InsertionAndResortKeepTimeOrder)
{
    cAnimCurve curve;
    EXPECT_EQ(curve.addControlPoint(cAnimCurve::LOC_X, 1.0f, 1.0f), 0);
    EXPECT_EQ(curve.addControlPoint(cAnimCurve::LOC_X, 1.0f, 2.0f), 1); // equal time: after the earlier
    EXPECT_EQ(curve.addControlPoint(cAnimCurve::LOC_X, 0.5f, 3.0f), 0);
    EXPECT_EQ(curve.addControlPoint(cAnimCurve::LOC_X, 2.0f, 4.0f), 3);
    float v = 0.0f;
    // The values in time order are now 3, 1, 2, 4, so index 2 holds the later of the two points at
    // time 1.
    curve.getControlPointValue(cAnimCurve::LOC_X, 2, &v);
    EXPECT_EQ(v, 2.0f);

    // Moving the first point past all others: the caller's index follows it.
    uint32_t index = 0;
    // The index is passed by address because the re-sort moves the point: the values become 1, 2,
    // 4, 3 and index goes from 0 to 3.
    curve.setControlPointTime(cAnimCurve::LOC_X, &index, 3.0f);
    EXPECT_EQ(index, 3u);
    curve.getControlPointValue(cAnimCurve::LOC_X, index, &v);
    EXPECT_EQ(v, 3.0f);
    // All four values are distinct, so equal neighbours would mean that the move had copied one
    // point over another.
    for (uint32_t i = 1; i < 4; ++i) {
        float a = 0, b = 0;
        curve.getControlPointValue(cAnimCurve::LOC_X, i - 1, &a);
        curve.getControlPointValue(cAnimCurve::LOC_X, i, &b);
        EXPECT_NE(a, b);
    }
    EXPECT_EQ(curve.getValue(cAnimCurve::LOC_X, 10.0f), 3.0f);

    LogScope log;
    // Valid indices are 0 to 3, so 4 is one past the end; LOC_Y is empty, so no index fits there.
    // Each call logs one assert.
    curve.setControlPointValue(cAnimCurve::LOC_X, 4, 1.0f);
    index = 9;
    curve.setControlPointTime(cAnimCurve::LOC_Y, &index, 1.0f);
    EXPECT_EQ(log->count("ASSERT"), 2u);
    // The channels run from 0 to 9, and a channel outside them is answered with -1 instead of an
    // index.
    EXPECT_EQ(curve.addControlPoint(10, 0.0f, 0.0f), -1);
}

TEST(AnimCurve, CountsAndPointTimesFollowTheRotationMode)
{
    cAnimCurve curve;
    for (int ch = 0; ch < 6; ++ch) curve.addControlPoint(ch, 1.0f, float(ch));
    EXPECT_EQ(curve.getNumControlPoints(), 1u);
    EXPECT_EQ(curve.getControlPointTime(0), 1.0f);
    curve.addControlPoint(cAnimCurve::ROT_Z, 2.0f, 0.0f); // an angle channel with a point more
    // A key exists only if the channels of the current mode agree on their number of points. ROT_Z
    // now has two and the others one, so the count falls to 0.
    EXPECT_EQ(curve.getNumControlPoints(), 0u);
    curve.setRotationMode(cAnimCurve::ROTATION_QUATERNION);
    EXPECT_EQ(curve.getNumControlPoints(), 0u); // quaternion channels are empty
    EXPECT_EQ(curve.getControlPointTime(0), 0.0f);
    float all[10];
    // Index 1 exists in ROT_Z alone. The array starts uninitialised, so the call has to write a
    // value for channels without that point too, and that value is 0.
    curve.getControlPointValues(1, all);
    EXPECT_EQ(all[5], 0.0f);
    curve.getControlPointValues(0, all);
    EXPECT_EQ(all[4], 4.0f);
    EXPECT_EQ(all[9], 0.0f);
}

TEST(AnimCurve, QuaternionEvaluation)
{
    cAnimCurve curve;
    Quat q(9, 9, 9, 9);
    // With no points the result is the identity, and the nines put in q must be overwritten.
    curve.getQuaternion(&q, 1.0f);
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.w, 1.0f);

    // Identity to a quarter turn about y.
    const float h = std::sqrt(0.5f);
    const float points[2][4] = {{0, 0, 0, 1}, {0, h, 0, h}};
    for (int k = 0; k < 2; ++k)
        for (int c = 0; c < 4; ++c) curve.addControlPoint(cAnimCurve::QUAT_X + c, float(k), points[k][c]);
    curve.getQuaternion(&q, 2.0f); // after the last: the raw last point
    EXPECT_EQ(q.y, h);
    curve.getQuaternion(&q, 0.5f);
    // Each component is splined on its own, with the end points doubled, and the result is scaled
    // to length 1. Here ly is about 0.354, lw 0.854 and n 0.924, which gives y = 0.383 and w =
    // 0.924: half of the quarter turn.
    float ly = spline(0, 0, h, h, 0.5f), lw = spline(1, 1, h, h, 0.5f);
    float n = std::sqrt(ly * ly + lw * lw);
    EXPECT_NEAR(q.y, ly / n, 2e-3f);
    EXPECT_NEAR(q.w, lw / n, 2e-3f);
    EXPECT_NEAR(q.x, 0.0f, 1e-6f);
    // Reading one quaternion channel gives the component after normalising, so it depends on the
    // other three as well.
    EXPECT_NEAR(curve.getValue(cAnimCurve::QUAT_W, 0.5f), lw / n, 2e-3f);
    // The quaternion channels do not count towards the duration.
    EXPECT_EQ(curve.getDuration(), 0.0f);

    // Quaternion channels of different lengths read no point that is not
    // there (the sanitizer builds see any such read): missing values are 0.
    curve.addControlPoint(cAnimCurve::QUAT_X, 2.0f, 1.0f);
    curve.addControlPoint(cAnimCurve::QUAT_X, 3.0f, 1.0f);
    EXPECT_NEAR(curve.getValue(cAnimCurve::QUAT_X, 1.0f), 0.0f, 1e-6f); // p3 reads the short channels at 2
    // QUAT_X has four points and the others two. The last key is the fourth, where only x exists,
    // so w is 0 and not its own last value.
    curve.getQuaternion(&q, 5.0f);
    EXPECT_EQ(q.x, 1.0f);
    EXPECT_EQ(q.w, 0.0f);
}

TEST(AnimCurve, FileRoundTripRoundsToSixDecimals)
{
    cTempFolder folder;
    const std::string path = folder.path() + "/0.crv";
    cAnimCurve curve;
    curve.addControlPoint(cAnimCurve::LOC_X, 0.0f, 1.25f);
    curve.addControlPoint(cAnimCurve::LOC_X, 1.5f, -3.1234567f);
    curve.addControlPoint(cAnimCurve::QUAT_Z, 2.0f, 0.5f);
    curve.addControlPoint(cAnimCurve::QUAT_W, 2.0f, 0.75f);
    ASSERT_TRUE(curve.save(path.c_str()));

    std::string text = readWholeFile(path);
    // The 34 characters compared cover the count, the blank line, the first point and the start of
    // the second.
    EXPECT_EQ(text.compare(0, 34, "LOC_X: 2\n\n0.000000: 1.250000\n1.500"), 0) << text;
    // One heading is for x and one for z, which is written under the same name.
    EXPECT_EQ(occurrences(text, "QUAT_X"), 2u);
    EXPECT_NE(text.find("\n\nQUAT_X: 1\n\n2.000000: 0.500000\n\n\nQUAT_W: 1\n\n2.000000: 0.750000\n"), std::string::npos);

    cAnimCurve loaded;
    ASSERT_TRUE(loaded.load(path.c_str()));
    for (int ch = 0; ch < cAnimCurve::CHANNEL_COUNT; ++ch) EXPECT_EQ(loaded.getChannelCount(ch), curve.getChannelCount(ch));
    float v = 0;
    loaded.getControlPointValue(cAnimCurve::LOC_X, 1, &v);
    // -3.1234567 was written with six decimals, so it comes back as -3.123457.
    EXPECT_EQ(v, -3.123457f);
    loaded.getControlPointValue(cAnimCurve::QUAT_Z, 0, &v); // found under the second QUAT_X
    EXPECT_EQ(v, 0.5f);

    // Blank lines are optional.
    std::string compact = folder.write("compact.crv", "LOC_X: 1 2.5: 3\nLOC_Y: 0 LOC_Z: 0 ROT_X: 0 ROT_Y: 0 ROT_Z: 0 "
                                                      "QUAT_X: 0 QUAT_Y: 0 QUAT_X: 0 QUAT_W: 0");
    ASSERT_TRUE(loaded.load(compact.c_str()));
    EXPECT_EQ(loaded.getValue(cAnimCurve::LOC_X, 0.0f), 3.0f);
    // The earlier load left one point in QUAT_Z; loading replaces the contents and does not add to
    // them.
    EXPECT_EQ(loaded.getChannelCount(cAnimCurve::QUAT_Z), 0u);
}

TEST(AnimCurve, MalformedOrMissingFilesLeaveTheCurveUnchanged)
{
    cTempFolder folder;
    const std::string good = "LOC_X: 1\n\n1.000000: 2.000000\n";
    const std::string rest = "LOC_Y: 0 LOC_Z: 0 ROT_X: 0 ROT_Y: 0 ROT_Z: 0 QUAT_X: 0 QUAT_Y: 0 QUAT_X: 0 QUAT_W: 0";
    struct {
        const char* name;
        std::string text;
    } rows[] = {
        {"empty", ""},
        {"truncated", good + "LOC_Y: 0 LOC_Z: 0"},
        {"wrong header", "LOC_Y: 1\n1.0: 2.0\n" + rest},
        {"count beyond the points", "LOC_X: 3\n\n1.0: 2.0\n" + rest},
        {"huge count", "LOC_X: 99999999999\n" + rest},
        {"negative count", "LOC_X: -1\n" + rest},
        {"bad point", "LOC_X: 1\n\n1.0 2.0\n" + rest},
        {"text in a number", "LOC_X: 1\n\nabc: 2.0\n" + rest},
    };
    cAnimCurve curve;
    // The value 42 occurs in none of the files, so any point taken over from a rejected file would
    // show.
    curve.addControlPoint(cAnimCurve::LOC_X, 0.0f, 42.0f);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string path = folder.write("bad.crv", row.text);
        LogScope log;
        EXPECT_FALSE(curve.load(path.c_str()));
        EXPECT_TRUE(log->contains("Malformed curve file")) << row.name;
        EXPECT_EQ(curve.getChannelCount(cAnimCurve::LOC_X), 1u);
        EXPECT_EQ(curve.getValue(cAnimCurve::LOC_X, 0.0f), 42.0f);
    }
    LogScope log;
    EXPECT_FALSE(curve.load((folder.path() + "/missing.crv").c_str()));
    EXPECT_EQ(curve.getValue(cAnimCurve::LOC_X, 0.0f), 42.0f);
    // The same curve still loads a valid file after the failures, and 2 replaces 42.
    EXPECT_TRUE(curve.load(folder.write("ok.crv", good + rest).c_str()));
    EXPECT_EQ(curve.getValue(cAnimCurve::LOC_X, 0.0f), 2.0f);
}

// The quaternion's z is written under a second "QUAT_X"; a curve that names
// it "QUAT_Z" loads alike, but only in its own place.
TEST(AnimCurve, TheQuaternionZSectionLoadsUnderEitherName)
{
    cTempFolder folder;
    const std::string head = "LOC_X: 0 LOC_Y: 0 LOC_Z: 0 ROT_X: 0 ROT_Y: 0 ROT_Z: 0 ";
    struct {
        const char* name;
        std::string quaternion;
        bool loads;
    } rows[] = {
        {"as written", "QUAT_X: 1 0: 0.1 QUAT_Y: 1 0: 0.2 QUAT_X: 1 0: 0.3 QUAT_W: 1 0: 0.9", true},
        {"named z", "QUAT_X: 1 0: 0.1 QUAT_Y: 1 0: 0.2 QUAT_Z: 1 0: 0.3 QUAT_W: 1 0: 0.9", true},
        {"z in the place of x", "QUAT_Z: 1 0: 0.1 QUAT_Y: 1 0: 0.2 QUAT_X: 1 0: 0.3 QUAT_W: 1 0: 0.9", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        cAnimCurve curve;
        LogScope log;
        // Sections are matched by position: the first quaternion heading must be QUAT_X, and only
        // the third may carry either name.
        EXPECT_EQ(curve.load(folder.write("q.crv", head + row.quaternion).c_str()), row.loads);
        if (!row.loads) {
            EXPECT_TRUE(log->contains("Malformed curve file")) << log->all();
            continue;
        }
        float v[cAnimCurve::CHANNEL_COUNT] = {};
        curve.getControlPointValues(0, v);
        // Four different values show that each section reached its own channel, above all that the
        // second QUAT_X did not overwrite the first.
        EXPECT_EQ(v[cAnimCurve::QUAT_X], 0.1f);
        EXPECT_EQ(v[cAnimCurve::QUAT_Y], 0.2f);
        EXPECT_EQ(v[cAnimCurve::QUAT_Z], 0.3f);
        EXPECT_EQ(v[cAnimCurve::QUAT_W], 0.9f);
    }
}
