#include <gtest/gtest.h>

#include <cmath>

#include "base/scene/uvanim.h"
#include "game/tarmol2/objects/tarmol2ballistascript.h"
#include "game/tarmol2/objects/tarmol2levelobject.h"
#include "game/tarmol2/tarmol2levelobjectfixture.h"

using namespace levelobjecttest;
using tBallista = cTarmol2BallistaScriptNativeStruct;

namespace {
class Tarmol2Ballista : public LevelObjects {
protected:
    tBallista* loadBallista(float x, float y, bool animated)
    {
        if (animated) write("objects/Common/ballista/ballista.kmf", animatedModel("tarmol2BallistaScript", 4));
        load(placed("ballista.000", "/Common/ballista", "ballista.kmf", x, y));
        pass();
        return record<cTarmol2BallistaScript, tBallista>();
    }
    // A pass with the ballista's reload animation running.
    void step(tBallista* b, uint32_t n = 1)
    {
        for (uint32_t i = 0; i < n; ++i) {
            if (cUvAnimComponent* uv = tarmol2obj::uvOf(b->object)) uv->resolve();
            pass();
        }
    }
};
} // namespace

TEST_F(Tarmol2Ballista, APlayerBehindItIsFacedByTurningThenShotAtOnce)
{
    tBallista* b = loadBallista(640, 600, false);
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->rotation, 0.0f); // its front points to +y, away from the player
    EXPECT_FLOAT_EQ(b->arrowSpeed, 125.0f);
    p->objectPos[0] = 640.0f;
    p->objectPos[1] = 96.0f;
    pass();
    EXPECT_NEAR(b->rotation, 0.04f, 1e-5f); // straight behind: it turns the positive way
    EXPECT_EQ(sound.instance("ballista_turn")->state, ISoundInstance::STATE_PLAYING);
    int passes = 1;
    while (!b->arrowActive && passes < 200) pass(), ++passes;
    ASSERT_EQ(b->arrowActive, 1);
    EXPECT_NEAR(passes, 79, 2); // half a turn at 2 radians a second
    EXPECT_NEAR(b->rotation, float(M_PI), 1e-4f);
    EXPECT_NEAR(b->arrowRot, float(1.5 * M_PI), 1e-4f);
    EXPECT_EQ(sound.instance("ballista_shoot")->plays, 1);
    EXPECT_EQ(sound.instance("ballista_turn")->state, ISoundInstance::STATE_NOT_PLAYING);
    // It flies straight and ends on the level edge; no second arrow flies meanwhile.
    float lastY = b->arrowPosY;
    for (int i = 0; i < 400 && sound.instance("ballista_shoot")->plays == 1; ++i) {
        lastY = b->arrowPosY;
        pass();
    }
    // Without a reload animation the next arrow leaves as soon as this one has ended.
    EXPECT_EQ(sound.instance("ballista_shoot")->plays, 2);
    EXPECT_NEAR(lastY - 23.0f, 96.0f + 6.0f, 3.0f); // its tip stops at the edge
}

TEST_F(Tarmol2Ballista, ItReloadsForItsShootingIntervalAndItsArrowHitsTheLine)
{
    write("ini/config/ballista.ini", "shootingInterval=2\nrotationSpeed=50\n");
    tBallista* b = loadBallista(640, 600, true);
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->shootingInterval, 2.0f);
    drawLine({pt(600, 96), pt(600, 300), pt(680, 300)});
    p->objectPos[0] = 640.0f;
    p->objectPos[1] = 300.0f;
    // The first reload lasts the interval before anything turns.
    step(b, 95);
    EXPECT_EQ(b->arrowActive, 0);
    EXPECT_FLOAT_EQ(b->rotation, 0.0f);
    step(b, 10);
    ASSERT_EQ(b->arrowActive, 1);
    for (int i = 0; i < 200 && b->arrowActive; ++i) step(b);
    EXPECT_EQ(b->arrowActive, 0);
    EXPECT_EQ(p->collidedWithEnemy, 1);
    EXPECT_GT(b->arrowPosY, 300.0f); // ended on the line, not at the edge
}

TEST_F(Tarmol2Ballista, ACaptureWithinItsRadiusExplodesIt)
{
    tBallista* b = loadBallista(640, 600, false);
    ASSERT_NE(b, nullptr);
    area.captured = {pt(500, 500), pt(630, 500), pt(630, 700), pt(500, 700)};
    EXPECT_EQ(capture("tarmol2BallistaScript"), 1);
    EXPECT_EQ(b->active, 0);
    EXPECT_EQ(told("ballistaCapturedAtPosition"), std::vector<std::string>{"640.000000, 600.000000"});
    pass();
    EXPECT_EQ(sound.count("ballista_destroyed"), 1);
    char id[32];
    formatTarmol2ObjectId(id, sizeof(id), b->object);
    EXPECT_EQ(told("hideIndicator"), std::vector<std::string>{id});
    EXPECT_EQ(capture("tarmol2BallistaScript"), 1);
    EXPECT_EQ(told("ballistaCapturedAtPosition").size(), 1u);
    const float rotation = b->rotation;
    pass(20);
    EXPECT_FLOAT_EQ(b->rotation, rotation); // a fallen ballista aims no more
    EXPECT_EQ(b->arrowActive, 0);
}
