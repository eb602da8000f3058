/*
 * Checks the dark gate, first its free-standing helpers for quarter turns and flag offsets, then
 * gates loaded into a level. The fixture places a gate and a key numbered 003 and runs one pass,
 * after which the tests read the gate's record. Captures go in through area.captured, and movement
 * questions go in as text. The gate and its opening effect share one flag: the effect holds a
 * pointer to the gate's doOpen, and the gate acts on it in the following pass.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/tarmol2/objects/tarmol2gatedarkscript.h"
#include "game/tarmol2/tarmol2levelobjectfixture.h"

using namespace levelobjecttest;
using tGate = cTarmol2GateDarkScriptNativeStruct;

TEST(Tarmol2GateDark, QuarterTurnsAndFlagOffsets)
{
    // The angle is rounded to the nearest quarter turn of about 1.571: 0.7 is 0.45 of one and
    // gives 0, while 0.8 is 0.51 and gives 1. The count does not wrap, so 6.2 gives 4 rather than
    // 0.
    struct tCase {
        float angle;
        uint8_t q;
    } turns[] = {{0.0f, 0}, {0.7f, 0}, {0.8f, 1}, {3.1f, 2}, {3.2f, 2}, {4.8f, 3}, {6.2f, 4}, {NAN, 0}, {-1e30f, 0}};
    for (const tCase& c : turns) EXPECT_EQ(cTarmol2GateDarkScript::quarterTurn(c.angle), c.q) << c.angle;
    // An upright gate in the bottom-left third, and a lying one in the top-right third.
    const Vector4& upright = GATE_FLAG_OFFSETS[gateFlagOffsetIndex(true, 100, 700, 1)];
    EXPECT_FLOAT_EQ(upright.x, 10.0f);
    EXPECT_FLOAT_EQ(upright.y, -22.0f);
    const Vector4& lying = GATE_FLAG_OFFSETS[gateFlagOffsetIndex(false, 1200, 100, 0)];
    EXPECT_FLOAT_EQ(lying.x, -19.0f);
    EXPECT_FLOAT_EQ(lying.y, -11.0f);
    EXPECT_FLOAT_EQ(lying.z, -0.5f);
    EXPECT_STREQ(tarmol2GateColors[6], "Black");
}

class Tarmol2GateDarkLevel : public LevelObjects {
protected:
    // The key is placed as key.003 whatever the gate is called, so the gate's own name decides
    // whether it finds that key.
    tGate* loadGate(const char* name, float angle)
    {
        load(placed(name, "/sets/Dark/gate_dark", "gate_dark.kmf", 400, 400, angle) +
             placed("key.003", "/Common/key", "gateKey.kmf", 800, 200));
        pass();
        return record<cTarmol2GateDarkScript, tGate>();
    }
    IScriptComponent* scriptOfOpening() const { return component("tarmol2GateOpeningScript"); }
    int32_t inTheWay(const char* text)
    {
        return scripts.callFunction(component("tarmol2GateDarkScript"), "isGateInTheWay", text);
    }
};

TEST_F(Tarmol2GateDarkLevel, AGateTurnedHalfwayStandsUprightAndBlocksByItsFourRules)
{
    tGate* g = loadGate("gate_dark.003_Orange", 3.14159265f);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->gateId, 3);
    ASSERT_NE(g->triggerObj, nullptr);
    EXPECT_FLOAT_EQ(g->triggerPosition[0], 800.0f);
    EXPECT_FLOAT_EQ(g->triggerPosition[1], 200.0f);
    ASSERT_NE(g->gateBoundaries, nullptr);
    // A half turn is two quarter turns, and an even count stands upright: 7 units to either side
    // of x = 400 and 35 of y = 400. Corners 0 and 2 are opposite, so together they fix the
    // rectangle.
    EXPECT_FLOAT_EQ(g->gateBoundaries[0].x, 393.0f);
    EXPECT_FLOAT_EQ(g->gateBoundaries[0].y, 365.0f);
    EXPECT_FLOAT_EQ(g->gateBoundaries[2].x, 407.0f);
    EXPECT_FLOAT_EQ(g->gateBoundaries[2].y, 435.0f);
    // The opening effect learnt where the gate stands and how to open it.
    auto* opening = static_cast<tCreatureRecord*>(
        scriptOfOpening()->getEnvironment()->getParameter("tCreatureRecord"));
    EXPECT_EQ(opening->orientation, 1);
    EXPECT_EQ(opening->gateId, 3);
    EXPECT_FLOAT_EQ(opening->gatePos[0], 400.0f);
    EXPECT_EQ(opening->triggerObj, g->triggerObj);
    EXPECT_EQ(opening->doOpenPtr, &g->doOpen);

    // The gate's left side is x = 393. An end point at 388 is 5 away and falls within radius 6;
    // one at 386 is 7 away and does not.
    struct tCase {
        const char* text;
        int32_t answer;
    } cases[] = {
        {"380, 400, 400, 400, isMoved=0", 1},              // the end point inside
        {"380, 400, 420, 400, isMoved=1", 1},              // a move across it
        {"380, 400, 420, 400, isMoved=0", -1},             // a jump across it
        {"380, 400, 388, 400, isMoved=1, radius=6", 1},    // 5 from its side
        {"380, 400, 388, 400, isMoved=1", -1},             // five values: no radius rule
        {"380, 400, 388, 400, isMoved=1, radius=0", -1},
        {"380, 400, 386, 400, isMoved=1, radius=6", -1},
        {"380, 400, 400", -1},                             // too few values: no move to test
        {nullptr, -1},
    };
    for (const tCase& c : cases) {
        LogScope log;
        EXPECT_EQ(inTheWay(c.text), c.answer) << (c.text ? c.text : "(none)");
    }
}

TEST_F(Tarmol2GateDarkLevel, CapturingTheKeyStartsTheOpeningWhichOpensTheGateForGood)
{
    tGate* g = loadGate("gate_dark.003_Orange", 0.0f);
    ASSERT_NE(g, nullptr);
    auto* opening = static_cast<tCreatureRecord*>(
        scriptOfOpening()->getEnvironment()->getParameter("tCreatureRecord"));
    EXPECT_EQ(opening->orientation, 1);
    // The right edge at x = 797 stops 3 units short of the key at x = 800, so the opening stays in
    // state 0 although the call still returns 1.
    area.captured = {pt(790, 150), pt(797, 150), pt(797, 250), pt(790, 250)};
    EXPECT_EQ(capture("tarmol2GateDarkScript"), 1);
    EXPECT_EQ(opening->state, 0);
    area.captured = {pt(700, 150), pt(810, 150), pt(810, 250), pt(700, 250)};
    EXPECT_EQ(capture("tarmol2GateDarkScript"), 1);
    EXPECT_EQ(told("gateKeyCapturedAtPosition"), std::vector<std::string>{"800.000000, 200.000000"});
    EXPECT_EQ(opening->state, 1);
    EXPECT_EQ(sound.count("gate_dark"), 1);
    pass();
    EXPECT_EQ(g->isGateClosed, 1); // it blocks until the key arrives
    EXPECT_EQ(inTheWay("380, 400, 400, 400, isMoved=0"), 1);
    *opening->doOpenPtr = 1;
    // The test has just played the opening effect's part by writing through its pointer; the gate
    // picks the flag up in this pass.
    pass();
    EXPECT_EQ(g->isGateClosed, 0);
    EXPECT_EQ(inTheWay("380, 400, 400, 400, isMoved=0"), -1);
    EXPECT_EQ(capture("tarmol2GateDarkScript"), 1);
    EXPECT_EQ(told("gateKeyCapturedAtPosition").size(), 1u);
}

TEST_F(Tarmol2GateDarkLevel, AGateNamedWithoutANumberHasNoKey)
{
    LogScope log;
    tGate* g = loadGate("darkgate", 1.5708f);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->gateId, 0);
    EXPECT_EQ(g->triggerObj, nullptr);
    ASSERT_NE(g->gateBoundaries, nullptr);
    EXPECT_FLOAT_EQ(g->gateBoundaries[0].x, 365.0f); // lying
    EXPECT_FLOAT_EQ(g->gateBoundaries[0].y, 393.0f);
    // This outline spans the field and encloses the key at 800, 200, so the missing message comes
    // from the gate having no trigger object.
    area.captured = {pt(0, 0), pt(1280, 0), pt(1280, 800), pt(0, 800)};
    EXPECT_EQ(capture("tarmol2GateDarkScript"), 1);
    EXPECT_TRUE(told("gateKeyCapturedAtPosition").empty());
}
