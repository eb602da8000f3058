#include <gtest/gtest.h>

#include "game/tarmol2/objects/tarmol2magicorbscript.h"
#include "game/tarmol2/tarmol2levelobjectfixture.h"

using namespace levelobjecttest;
using tOrb = cTarmol2MagicOrbScriptNativeStruct;

TEST(Tarmol2MagicOrb, TheThirdOfTheLayoutGivesTheFrameAndTheOrbsOffset)
{
    struct tCase {
        float x, y;
        uint16_t frame;
        float dx, dy;
    } cases[] = {
        {100, 100, 6, -10, -4}, // top left (y grows downwards)
        {1200, 700, 2, 10, 4},  // bottom right
        {640, 400, 4, 0, 0},
        {-50, 900, 0, -10, 4},  // outside the layout: the nearest third
        {NAN, 3e30f, 0, -10, 4}, // no number, or far away: held to the layout
    };
    for (const tCase& c : cases) {
        EXPECT_EQ(cTarmol2MagicOrbScript::cellFrame(c.x, c.y), c.frame) << c.x << ", " << c.y;
        const Vector4 v = cTarmol2MagicOrbScript::orbOffset(c.x, c.y);
        EXPECT_FLOAT_EQ(v.x, c.dx);
        EXPECT_FLOAT_EQ(v.y, c.dy);
        EXPECT_FLOAT_EQ(v.z, -48.0f);
    }
}

class Tarmol2MagicOrbLevel : public LevelObjects {};

TEST_F(Tarmol2MagicOrbLevel, ItVetoesEveryCaptureThatTouchesItAndRestartsItsWave)
{
    load(placed("magicOrb.000", "/Common/magic_orb", "magicOrbBase.kmf", 640, 400));
    pass();
    tOrb* o = record<cTarmol2MagicOrbScript, tOrb>();
    ASSERT_NE(o, nullptr);
    EXPECT_NE(o->orbObject, nullptr);
    EXPECT_NE(o->brokenOrbObject, nullptr);
    ASSERT_NE(o->waveObject, nullptr);
    EXPECT_FLOAT_EQ(o->waveSpeed, 0.05f);
    EXPECT_GE(o->waveScale, cTarmol2MagicOrbScript::WAVE_END);

    area.captured = {pt(100, 100), pt(600, 100), pt(600, 350), pt(100, 350)};
    EXPECT_EQ(capture("tarmol2MagicOrbScript"), 1); // 40 pixels away
    // Only the edge passes within the orb's radius: still a veto.
    area.captured = {pt(100, 100), pt(625, 100), pt(625, 390), pt(100, 390)};
    EXPECT_EQ(capture("tarmol2MagicOrbScript"), -1);
    EXPECT_FLOAT_EQ(o->waveScale, 0.0f);
    EXPECT_EQ(sound.instance("magicOrb_wave")->plays, 1);
    pass(50);
    EXPECT_NEAR(o->waveScale, 50 * 0.02f * 0.05f, 1e-4f);
    EXPECT_EQ(capture("tarmol2MagicOrbScript"), -1);
    EXPECT_FLOAT_EQ(o->waveScale, 0.0f);

    // A capturing line through it kills the player; only the catapult breaks it.
    drawLine({pt(640, 96), pt(640, 500)});
    pass();
    EXPECT_EQ(p->collidedWithEnemy, 1);
    o->active = 0;
    o->canBeTargeted = 0;
    pass(40);
    EXPECT_EQ(sound.count("magicOrb_destroyed"), 1);
    EXPECT_LT(o->fadeTimer, 0.0f);
    EXPECT_EQ(capture("tarmol2MagicOrbScript"), 1);
}
