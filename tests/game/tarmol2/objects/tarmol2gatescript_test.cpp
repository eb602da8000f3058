/*
 * Checks the gate's rules on a hand-filled record instead of a loaded level. The fixture computes
 * one blocking rectangle around 640, 400, from 605 to 675 in x and 393 to 407 in y, and the
 * blocking tests measure against it. Further tests cover the capture of the key, the number in a
 * gate's name, and the timed phases that lead from a captured key to an opened gate.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

#include "game/common/tarmolcapturearea.h"
#include "game/tarmol2/objects/tarmol2gateopeningscript.h"
#include "game/tarmol2/objects/tarmol2gatescript.h"
#include "implementation/kernel/kernelcontext.h"
#include "support/logcapture.h"

namespace {

class Tarmol2Gate : public testing::Test {
protected:
    Tarmol2Gate()
    {
        createKernelContext();
        gate.isGateClosed = 1;
        // The record borrows the fixture's array, so box has to live as long as gate is used. The
        // address is stored first and the corners are filled in after.
        gate.gateBoundaries = box;
        // A green horizontal gate whose model is 128 x 80 units.
        computeTarmol2GateBoundaries(box, 640.0f, 400.0f, 128.0f, 80.0f, true, false);
    }
    ~Tarmol2Gate() override { destroyKernelContext(); }
    alignas(16) Vector4 box[TARMOL2_GATE_BOUNDARY_POINTS];
    cTarmol2GateScriptNativeStruct gate{};
};

TEST_F(Tarmol2Gate, RecordMembersKeepTheirOrderAndPointerFreeTail)
{
    cTarmol2GateScriptNativeStructDescription description;
    EXPECT_EQ(description.getStructSize(), sizeof(cTarmol2GateScriptNativeStruct));
    // Twelve bytes is the room of three floats, and the check below expects three bytes from
    // isGateClosed to gatePerspectiveId. A member or padding inserted in between changes these
    // distances.
    EXPECT_EQ(offsetof(cTarmol2GateScriptNativeStruct, initRotation) - offsetof(cTarmol2GateScriptNativeStruct, initPosition), 12u);
    EXPECT_EQ(offsetof(cTarmol2GateScriptNativeStruct, gatePerspectiveId) - offsetof(cTarmol2GateScriptNativeStruct, isGateClosed), 3u);
}

TEST_F(Tarmol2Gate, BlockingRectangleFollowsTheModelSizeAndKind)
{
    const float expected[4][2] = {{605, 393}, {675, 393}, {675, 407}, {605, 407}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(box[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(box[i].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(box[i].z, 87.0f);
    }
    struct tCase {
        float width, height;
        bool horizontal, orc;
        float halfX, halfY;
    };
    // The expected half thickness agrees with 7 * size / nominal size, where the nominal size is
    // 80 for a green horizontal gate: 7 * 40 / 80 = 3.5, which becomes 4.
    const tCase cases[] = {
        {128, 64, true, true, 35, 7},   // orc horizontal: height over 64
        {70, 128, false, false, 7, 35}, // green vertical: width over 70
        {64, 128, false, true, 7, 35},  // orc vertical: width over 64
        {128, 40, true, false, 35, 4},  // 3.5 rounds away from zero
    };
    for (const tCase& c : cases) {
        Vector4 out[4];
        computeTarmol2GateBoundaries(out, 100.0f, 200.0f, c.width, c.height, c.horizontal, c.orc);
        EXPECT_FLOAT_EQ(out[0].x, 100.0f - c.halfX) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(out[2].y, 200.0f + c.halfY) << c.width << "x" << c.height;
    }
}

TEST_F(Tarmol2Gate, PerspectiveIdPicksTheDrawingByField)
{
    // The ids agree with column + 3 * row, with rows counted from the top: the bottom left is 0 +
    // 3 * 2 = 6 and the top right is 2 + 3 * 0 = 2.
    EXPECT_EQ(tarmol2GatePerspectiveId(10, 10), 6);     // bottom left
    EXPECT_EQ(tarmol2GatePerspectiveId(640, 400), 4);   // middle
    EXPECT_EQ(tarmol2GatePerspectiveId(1270, 790), 2);  // top right
}

TEST_F(Tarmol2Gate, ClosedGateBlocksTargetsInsideCrossingsAndWithinRadius)
{
    struct tCase {
        const char* text;
        int32_t expected;
    };
    const tCase cases[] = {
        {"600.0, 400.0, 640.0, 400.0, isMoved=0", 1},                // target inside
        {"640.0, 380.0, 640.0, 420.0, isMoved=1", 1},                // crosses the gate
        {"640.0, 380.0, 640.0, 420.0, isMoved=0", -1},               // not moving: only the target counts
        {"640.0, 380.0, 640.0, 390.0, isMoved=1, radius=5.0", 1},    // 3 units short of the side
        {"640.0, 380.0, 640.0, 390.0, isMoved=1, radius=0.0", -1},   // radius 0 skips that test
        {"640.0, 380.0, 640.0, 390.0, isMoved=1", -1},               // no radius given
        {"700.0, 400.0, 710.0, 400.0", -1},                           // beside the gate, four values
    };
    for (const tCase& c : cases) EXPECT_EQ(tarmol2GateIsInTheWay(&gate, c.text), c.expected) << c.text;

    // An open gate lets the move through even with the target inside the rectangle and a radius
    // given.
    gate.isGateClosed = 0;
    EXPECT_EQ(tarmol2GateIsInTheWay(&gate, "600.0, 400.0, 640.0, 400.0, isMoved=1, radius=9.0"), -1);
}

TEST_F(Tarmol2Gate, ABrokenTextIsLoggedAndLetThrough)
{
    LogScope log;
    EXPECT_EQ(tarmol2GateIsInTheWay(&gate, "640.0, 400.0"), -1);
    // The logged condition is matched word for word, so rewording that check in the gate code also
    // means changing this line.
    EXPECT_TRUE(log->contains("result == 4 || result == 5 || result == 6"));
    EXPECT_EQ(tarmol2GateIsInTheWay(&gate, nullptr), -1);
}

TEST_F(Tarmol2Gate, KeyIsCapturedInsideOrWithinTwoUnitsOfTheOutline)
{
    cTarmolCaptureArea area;
    // The last point repeats the first to close the outline, which captureSelf then makes the
    // captured polygon.
    const Vector4 square[5] = {{100, 100, 60, 0}, {300, 100, 60, 0}, {300, 300, 60, 0},
                               {100, 300, 60, 0}, {100, 100, 60, 0}};
    area.setLevelEdgePoints(square, 5);
    area.captureSelf();
    ASSERT_GE(area.getNCapturedPoint(), 3u);
    struct tCase {
        float x, y;
        bool captured;
    };
    const tCase cases[] = {
        {200, 200, true},  // inside
        {301.5f, 200, true}, // just outside, within 2 units
        {200, 98.5f, true},
        {304, 200, false}, // 4 units out
    };
    for (const tCase& c : cases) {
        gate.triggerPosition[0] = c.x;
        gate.triggerPosition[1] = c.y;
        EXPECT_EQ(tarmol2GateKeyCaptured(&gate, &area), c.captured) << c.x << ", " << c.y;
    }
    // Once the area is restored no captured polygon is left. The key goes back to the centre of
    // the square, its y still being 200 from the last case, and is no longer captured.
    area.restore();
    gate.triggerPosition[0] = 200;
    EXPECT_FALSE(tarmol2GateKeyCaptured(&gate, &area));
}

TEST(Tarmol2GateNames, TheKeyNumberFollowsTheFirstDotAndNamesTheFlagColour)
{
    struct tCase {
        const char* name;
        bool numbered;
        uint32_t number;
    };
    const tCase cases[] = {
        {"gate.007", true, 7},
        {"gate_orc_horizontal.003.b", true, 3},
        {"gate.7", false, 0}, // the number is written with three digits
        {"gate", false, 0},
        {nullptr, false, 0},
    };
    for (const tCase& c : cases) {
        // The starting value 99 matches no expected number, so a numbered name passes only if the
        // call really writes its result.
        uint32_t number = 99;
        EXPECT_EQ(cTarmol2GateScript::readKeyNumber(c.name, &number), c.numbered) << (c.name ? c.name : "null");
        if (c.numbered) {
            EXPECT_EQ(number, c.number);
        }
    }
    EXPECT_STREQ(cTarmol2GateScript::flagColourName(7), "White");
    EXPECT_STREQ(cTarmol2GateScript::flagColourName(0), "Yellow");
    float ox = 0, oy = 0;
    // A vertical gate in the bottom row and middle column, at model scale 1.
    cTarmol2GateScript::flagOffset(true, 640, 100, 1, 1.0f, 1.0f, &ox, &oy);
    EXPECT_FLOAT_EQ(ox, 15.0f);
    EXPECT_FLOAT_EQ(oy, -45.0f);
    cTarmol2GateScript::flagOffset(false, 100, 700, 0, 2.0f, 1.0f, &ox, &oy);
    EXPECT_FLOAT_EQ(ox, -56.0f);
    EXPECT_FLOAT_EQ(oy, 12.0f);
}

TEST(Tarmol2GateOpening, TheKeyFliesPausesOpensTheGateAndTurnsAway)
{
    // The values fit 1 - (1 - t)^2 with t held between 0 and 1, so 0.5 gives 1 - 0.25 = 0.75. NAN
    // counts as finished.
    const float cases[][2] = {{0.0f, 0.0f}, {0.5f, 0.75f}, {1.0f, 1.0f}, {2.0f, 1.0f}, {-1.0f, 0.0f}, {NAN, 1.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(cTarmol2GateOpeningScript::ease(c[0]), c[1]) << c[0];

    cTarmol2GateOpeningScriptNativeStruct opening{};
    uint8_t doOpen = 0;
    opening.doOpenPtr = &doOpen;
    opening.state = cTarmol2GateOpeningScriptNativeStruct::KEY_CAPTURED;
    // 0.05 s a frame: 13 frames of flight, a pause of 9, a turn of 5.
    float t = 0.0f;
    float opened = -1.0f, done = -1.0f;
    // Forty frames make 2 s, well past the expected end at 1.35 s. A phase that is not reached
    // leaves its time at -1, which fails the checks below.
    for (int i = 0; i < 40; ++i) {
        cTarmol2GateOpeningScript::stepPhases(&opening, 0.05f, 0.05f);
        t += 0.05f;
        if (doOpen && opened < 0) opened = t;
        if (opening.state == cTarmol2GateOpeningScriptNativeStruct::DONE && done < 0) done = t;
    }
    // 13, 9 and 5 frames of 0.05 s give 0.65, 0.45 and 0.25 s. The tolerance is just over one
    // frame, because times are noted after whole steps.
    EXPECT_NEAR(opened, 0.65f + 0.45f, 0.051f);
    EXPECT_NEAR(done, 0.65f + 0.45f + 0.25f, 0.051f);
}

} // namespace
