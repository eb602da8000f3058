#include <gtest/gtest.h>

#include <cmath>

#include "game/tarmol2/objects/tarmol2lomratscript.h"
#include "game/tarmol2/tarmol2levelobjectfixture.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/kerneltimer.h"

using namespace levelobjecttest;
using tLomrat = cTarmol2LomratScriptNativeStruct;

namespace {
// The passes of a loaded machine.
class cLongPassTimer : public cWin32KernelTimer {
public:
    float getDeltaSeconds() override { return 0.25f; }
};

class Tarmol2Lomrat : public LevelObjects {
protected:
    tLomrat* loadLomrat(float x = 640, float y = 400)
    {
        load(placed("lomrat.000", "/characters/lomrat", "lomrat.kmf", x, y));
        pass(2); // the master's init, then its replicas'
        return record<cTarmol2LomratScript, tLomrat>();
    }
    bool runUntilPhase(tLomrat* m, uint8_t phase, int limit = 3000)
    {
        for (int i = 0; i < limit && m->replicationState != phase; ++i) pass();
        return m->replicationState == phase;
    }
};
} // namespace

TEST_F(Tarmol2Lomrat, WithoutItsSettingsItStandsStillYetCastsItsStarOfLightnings)
{
    tLomrat* m = loadLomrat();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->isReplica, 0);
    EXPECT_EQ(m->active, 1);
    EXPECT_FLOAT_EQ(m->speed, 0.0f);
    EXPECT_FLOAT_EQ(m->objectPos[0], 640.0f);
    EXPECT_FLOAT_EQ(m->objectPos[2], 37.0f);
    for (tLomrat* r : m->replicaData) {
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->isReplica, 1);
        EXPECT_EQ(r->active, 0);
        EXPECT_NE(r->replicaGlow, nullptr);
    }
    EXPECT_EQ(level->getNScriptComponent("tarmol2LomratScript"), 3u);

    // The first star leaves after the casting interval.
    pass(248);
    EXPECT_EQ(m->lightningActive[0], 0);
    pass(3);
    for (uint32_t i = 0; i < NUM_LIGHTNINGS; ++i) {
        EXPECT_EQ(m->lightningActive[i], 1) << i;
        EXPECT_NEAR(m->lightningRot[i], float(i) * 0.7853982f, 1e-5f);
    }
    EXPECT_NEAR(m->lightningPosX[0], 640.0f + 42.0f + 150.0f * 0.02f, 1.0f);
    EXPECT_EQ(sound.instance("lomrat_fire")->plays, 1);
    EXPECT_EQ(scripts.callFunction(component("tarmol2LomratScript"), "canCastLightnings", nullptr), 0);
    EXPECT_FLOAT_EQ(m->objectPos[0], 640.0f);
    // They fly to the level edge and end there; then the next star may leave.
    pass(230);
    for (int8_t a : m->lightningActive) EXPECT_EQ(a, 0);
    EXPECT_EQ(scripts.callFunction(component("tarmol2LomratScript"), "canCastLightnings", nullptr), 1);
    EXPECT_EQ(sound.instance("lomrat_fire")->state, ISoundInstance::STATE_NOT_PLAYING);
}

TEST_F(Tarmol2Lomrat, ItSplitsRunsOutGathersAndTakesItsReplicasBack)
{
    write("ini/config/lomrat.ini", "maxTimeBetweenReplication=2\nlifeTime=1\nmaxDistanceToCover=100\n"
                                   "shootingTimeInterval=100\n");
    tLomrat* m = loadLomrat();
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(runUntilPhase(m, cTarmol2LomratScript::PHASE_SHAKING));
    EXPECT_EQ(sound.instance("lomrat_mirrorEffect")->plays, 1);
    ASSERT_TRUE(runUntilPhase(m, cTarmol2LomratScript::PHASE_RUNNING_OUT));
    tLomrat* left = m->replicaData[0];
    tLomrat* right = m->replicaData[1];
    EXPECT_EQ(left->active, 1);
    EXPECT_EQ(right->active, 1);
    ASSERT_TRUE(runUntilPhase(m, cTarmol2LomratScript::PHASE_TOGETHER, 100));
    // Each ran its distance out to a side and stopped.
    EXPECT_NEAR(left->objectPos[0], 540.0f, 6.0f);
    EXPECT_NEAR(right->objectPos[0], 740.0f, 6.0f);
    EXPECT_NEAR(left->objectPos[1], 400.0f, 1.0f);
    ASSERT_TRUE(runUntilPhase(m, cTarmol2LomratScript::PHASE_GATHERING, 200));
    EXPECT_NEAR(left->maxDistanceToCover, 100.0f, 6.0f);
    ASSERT_TRUE(runUntilPhase(m, cTarmol2LomratScript::PHASE_RUNNING_BACK, 100));
    ASSERT_TRUE(runUntilPhase(m, cTarmol2LomratScript::PHASE_WALKING, 100));
    // Back in the master: gone without a death.
    EXPECT_EQ(left->active, 0);
    EXPECT_EQ(right->active, 0);
    EXPECT_FALSE(left->showDeathAnimation);
    EXPECT_NEAR(left->objectPos[0], 640.0f, 8.0f);
    EXPECT_EQ(m->active, 1);
    EXPECT_EQ(sound.count("lomratDeath"), 2);
}

TEST_F(Tarmol2Lomrat, ACapturedMasterLivesOnWhereAReplicaStoodUntilNoneIsLeft)
{
    write("ini/config/lomrat.ini", "maxTimeBetweenReplication=1\nlifeTime=100\nmaxDistanceToCover=100\n"
                                   "shootingTimeInterval=100\n");
    tLomrat* m = loadLomrat();
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(runUntilPhase(m, cTarmol2LomratScript::PHASE_TOGETHER));
    tLomrat* left = m->replicaData[0];
    const float leftX = left->objectPos[0];
    // A capture around the master alone.
    area.captured = {pt(620, 380), pt(660, 380), pt(660, 420), pt(620, 420)};
    EXPECT_EQ(capture("tarmol2LomratScript"), 1);
    EXPECT_EQ(m->active, 1);
    EXPECT_EQ(left->active, 0);
    EXPECT_NEAR(m->objectPos[0], leftX, 1e-3f);
    EXPECT_NEAR(left->objectPos[0], 640.0f, 1e-3f);
    ASSERT_EQ(told("lomratCapturedAtPosition").size(), 1u);
    char expected[64];
    std::snprintf(expected, sizeof(expected), "%f, %f", double(leftX), 400.0);
    EXPECT_EQ(told("lomratCapturedAtPosition")[0], expected);

    // The second replica saves it once more; then it falls.
    const float rightX = m->replicaData[1]->objectPos[0];
    area.captured = {pt(leftX - 20, 380), pt(leftX + 20, 380), pt(leftX + 20, 420), pt(leftX - 20, 420)};
    capture("tarmol2LomratScript");
    EXPECT_EQ(m->active, 1);
    EXPECT_NEAR(m->objectPos[0], rightX, 1e-3f);
    area.captured = {pt(rightX - 20, 380), pt(rightX + 20, 380), pt(rightX + 20, 420), pt(rightX - 20, 420)};
    capture("tarmol2LomratScript");
    EXPECT_EQ(m->active, 0);
    EXPECT_EQ(told("lomratCapturedAtPosition").size(), 3u);
    pass();
    EXPECT_EQ(sound.count("lomratDeath"), 3);
}

// Passes of a quarter second carry a lightning 37 units at a time, many times
// its size: it still hits the line it flies through, not only a line it
// happens to stop on.
TEST_F(Tarmol2Lomrat, ALightningHitsTheLineItFliesThroughInALongPass)
{
    tLomrat* m = loadLomrat();
    ASSERT_NE(m, nullptr);
    pass(251);
    ASSERT_EQ(m->lightningActive[0], 1); // the one flying right, along y 400
    drawLine({pt(745, 96), pt(745, 500)});
    auto* before = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    cLongPassTimer slow;
    setKernelService(ClassID::KERNEL_TIMER, &slow);
    for (int i = 0; i < 10 && m->lightningActive[0]; ++i) pass();
    setKernelService(ClassID::KERNEL_TIMER, before);
    EXPECT_EQ(m->lightningActive[0], 0);
    EXPECT_EQ(p->collidedWithEnemy, 1);
    EXPECT_NEAR(m->lightningPosX[0], 745.0f, 4.0f); // ended on the line, not beyond it
}
