// The Lomrat as a player meets it: the real program on the sample level that
// holds it in the bottom right corner, keys and clicks from the virtual
// display, judged by the log.

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "support/castlelevelrun.h"
#include "support/castlemenurun.h"
#include "support/programrun.h"

namespace {

using namespace std::chrono_literals;

const char* const LOMRAT_LEVEL = "levels/sample/castle_lomrat.klf";

// The Lomrat walks its circles in the corner right of x 1100 and below y 280.
constexpr float LINE_X = 1100.0f, LINE_TOP = 300.0f;

// How far from where it cast the Lomrat may walk while a line goes round
// it. A wider box would take the line past the next cast: the avatar draws
// some 110 a second, and the Lomrat casts every five seconds.
constexpr float LOMRAT_REACH = 80.0f;

// Where the log says the Lomrat last cast its lightnings.
std::pair<float, float> lastCastAt(const std::string& log)
{
    const std::string said = "Lomrat cast its lightnings at ";
    const size_t at = log.rfind(said);
    float x = 0.0f, y = 0.0f;
    if (at != std::string::npos) std::sscanf(log.c_str() + at + said.size(), "%f, %f", &x, &y);
    return {x, y};
}

} // namespace

// Its star of lightnings flies out of the corner at every cast: a line drawn
// just after one is past the corner before the next, and closes round the
// Lomrat, which the capture takes.
TEST(CastleLomrat, ALineDrawnBetweenTwoCastsCapturesIt)
{
    cVirtualDisplay display;
    if (!display.ok()) GTEST_SKIP() << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initTarmol2();", true);
    const unsigned long window = startCastleLevel(display, run, LOMRAT_LEVEL);
    ASSERT_NE(window, 0ul) << run.log();
    const tPicture first = waitForAvatar(display, window);
    ASSERT_GE(castleAvatarIn(first).first, 0) << "no avatar on the field";
    cCastleField field(display, run, window, first);
    // A lightning that cuts the line costs a life and puts the avatar back
    // where the line began: the line is tried again after the next cast.
    // Every twenty seconds the Lomrat splits in three for a while, and its
    // replicas cast lightnings of their own: a slow start may meet the split,
    // and the line waits for the Lomrat to walk alone again, which may have
    // taken it out of the corner: the box is drawn round where it cast.
    bool taken = false;
    for (int attempt = 0, drawn = 0; attempt < 6 && drawn < 3 && !taken; ++attempt) {
        ASSERT_TRUE(field.walkAlongBottomTo(LINE_X)) << run.log();
        const size_t splits = run.logCount("Lomrat split at");
        ASSERT_TRUE(run.waitForLogCount("Lomrat walks alone again", splits, 40s)) << run.log();
        const size_t casts = run.logCount("Lomrat cast its lightnings");
        ASSERT_TRUE(run.waitForLogCount("Lomrat cast its lightnings", casts + 1, 20s)) << run.log();
        const auto cast = std::chrono::steady_clock::now();
        const std::pair<float, float> at = lastCastAt(run.log());
        const float lineX = std::min(LINE_X, at.first - LOMRAT_REACH);
        const float lineTop = std::max(LINE_TOP, at.second + LOMRAT_REACH);
        if (lineX < LINE_X) {
            ASSERT_TRUE(field.walkAlongBottomTo(lineX)) << run.log();
        }
        // The star's lightnings fly at 150 a second; the line waits until they
        // are past where it goes, and is drawn before the next cast, five
        // seconds after this one.
        const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - cast);
        if (since < 1200ms) playFor(1200ms - since);
        if (run.logCount("Lomrat split at") > splits) continue;
        ++drawn;
        if (field.holdUntil("Up", field.above(lineTop))) field.holdUntil("Right", cCastleField::never, "Capture taken");
        taken = run.waitForLog("Capture taken", 2s);
    }
    ASSERT_TRUE(taken) << run.log();
    EXPECT_TRUE(run.waitForLog("Lomrat captured at", 5s)) << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_FALSE(hasErrorLine(run.log())) << run.log();
}

// A line drawn up beside the corner and held there is cut by the star's
// lightning flying left. Left alone after that, the Lomrat splits after its
// twenty seconds of walking, and the replica that runs right meets the right
// edge and turns back along its trail.
TEST(CastleLomrat, ItsLightningCutsAHeldLineAndItsReplicaTurnsAtTheEdge)
{
    cVirtualDisplay display;
    if (!display.ok()) GTEST_SKIP() << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initTarmol2();", true);
    const unsigned long window = startCastleLevel(display, run, LOMRAT_LEVEL);
    ASSERT_NE(window, 0ul) << run.log();
    const tPicture first = waitForAvatar(display, window);
    ASSERT_GE(castleAvatarIn(first).first, 0) << "no avatar on the field";
    cCastleField field(display, run, window, first);
    ASSERT_TRUE(field.walkAlongBottomTo(LINE_X)) << run.log();
    ASSERT_TRUE(field.holdUntil("Up", field.above(LINE_TOP))) << run.log();
    EXPECT_TRUE(run.waitForLog("Lomrat lightning hit the player's line", 20s)) << run.log();
    EXPECT_TRUE(run.waitForLog("Lomrat replica turned at the level edge", 40s)) << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_FALSE(hasErrorLine(run.log())) << run.log();
}
