/*
 * Steps the simblock light script over hand-built blockers and checks where the lights stand, how
 * large they are and whether they are hidden. Height and scale are read from a light's local
 * matrix, the hidden state from its render component. Each test calls build first, which fills the
 * record's arrays, runs init and then sets the flash time and scale limits; after that the steps
 * move one position index that the lights share.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/scene/transform.h"
#include "game/brevoldtrack/car/effects/brevoldtracksimblocklightscript.h"
#include "game/brevoldtrack/effectfixture.h"
#include "render/rendercomponent.h"

using namespace effecttest;

namespace {

using tLights = cBrevoldTrackSimblockLightScript;

class BrevoldTrackSimblockLights : public EffectFixture {
protected:
    BrevoldTrackSimblockLights()
    {
        environment = script().createEnvironment();
        s = cBrevoldTrackSimblockLightScriptNativeStruct::of(environment);
        s->activeCameraPtr = &camera; // no camera: it stands at the origin
        timer.step = 0.1f;
    }
    ~BrevoldTrackSimblockLights() override
    {
        script().exit(environment);
        script().destroyEnvironment(environment);
    }
    tLights& script() { return *static_cast<tLights*>(resource.getScript()); }
    void step() { script().step(environment); }
    // n blockers at x, each with its light as a child.
    void build(uint32_t n, float x)
    {
        // The count and arrays must be in place before init, which sets up the active flags from
        // them; the tests read those flags straight after build.
        s->nSimblock = n;
        s->simblockObjects = static_cast<IObject**>(std::calloc(n, sizeof(IObject*)));
        s->simblockLightObjects = static_cast<IObject**>(std::calloc(n, sizeof(IObject*)));
        for (uint32_t i = 0; i < n; ++i) {
            auto* blocker = new cObject();
            blocker->getTransform()->setPosition(Vector4(x, 0.0f, 0.0f, 0.0f));
            auto* light = new cObject();
            light->setComponent(OBJECT_RENDER_COMPONENT, new cRenderComponent());
            light->getTransform()->setParent(blocker->getTransform());
            s->simblockObjects[i] = blocker;
            s->simblockLightObjects[i] = light;
            // The fixture owns the objects; the record's arrays only hold plain pointers to them.
            objects.emplace_back(light);
            objects.emplace_back(blocker);
        }
        script().init(environment);
        s->simblockLightFlashTime = 0.25f;
        s->simblockLightScaleFactor = 0.05f;
        s->simblockLightMaxScale = 4.0f;
    }
    cTransform* transformOf(uint32_t i) { return static_cast<cTransform*>(s->simblockLightObjects[i]->getTransform()); }
    bool hidden(uint32_t i)
    {
        return static_cast<cRenderComponent*>(s->simblockLightObjects[i]->getComponent(OBJECT_RENDER_COMPONENT))->isHidden();
    }
    int32_t* flags() { return static_cast<int32_t*>(s->simblockLightActive.data); }

    cBrevoldTrackSimblockLightScriptResource resource;
    IScriptEnvironment* environment = nullptr;
    tBrevoldTrackSimblockLightRecord* s = nullptr;
    ICamera* camera = nullptr;
};

TEST_F(BrevoldTrackSimblockLights, LightsRunDownTheirBlockerAfterEachFlashTime)
{
    build(2, 10.0f);
    ASSERT_EQ(s->simblockLightActive.count, 2u);
    EXPECT_EQ(flags()[0], 1);
    step();
    step(); // 0.2 s: not yet
    EXPECT_EQ(s->lightPosIdx, 0);
    step(); // 0.3 s: the jump
    EXPECT_EQ(s->lightPosIdx, 1);
    EXPECT_FLOAT_EQ(transformOf(0)->getLocalMatrix().col[3].y, 0.97f);
    // Nine steps of 0.1 s pass the flash time three times, taking the index from 1 through 2 and 3
    // back to 0.
    for (int i = 0; i < 9; ++i) step(); // three more jumps: round to the top
    EXPECT_EQ(s->lightPosIdx, 0);
    EXPECT_FLOAT_EQ(transformOf(1)->getLocalMatrix().col[3].y, 1.31f);
    // 10 units away with 0.05 a unit: 0.5 is raised to 1.
    EXPECT_NEAR(transformOf(0)->getLocalMatrix().col[0].x, 1.0f, 1e-5f);
    EXPECT_NEAR(transformOf(0)->getLocalMatrix().col[2].z, 1.0f, 1e-5f);
}

TEST_F(BrevoldTrackSimblockLights, FarLightsGrowToTheMostAndKnockedBlockersGoDarkAtTheNextJump)
{
    build(1, 1000.0f);
    s->simblockLightFlashTime = 0.0f; // a jump every step
    step();
    // 1000 units at 0.05 a unit would give 50, which is cut to simblockLightMaxScale.
    EXPECT_NEAR(transformOf(0)->getLocalMatrix().col[0].x, 4.0f, 1e-5f);
    EXPECT_NEAR(transformOf(0)->getLocalMatrix().col[1].y, 4.0f, 1e-5f);
    EXPECT_FALSE(hidden(0));
    // Clearing the flag stands for a knocked blocker. The next jump hides the light, not the write
    // itself, so it is still seen until step runs.
    flags()[0] = 0;
    EXPECT_FALSE(hidden(0));
    step();
    EXPECT_TRUE(hidden(0));
}

TEST_F(BrevoldTrackSimblockLights, PausedLightsWaitUnlessACutSceneRuns)
{
    build(1, 10.0f);
    s->simblockLightFlashTime = 0.0f;
    s->paused = 1;
    // With a flash time of 0 an unpaused step would jump, so an index still at 0 shows that the
    // pause held it.
    step();
    EXPECT_EQ(s->lightPosIdx, 0);
    s->cutSceneRunning = 1;
    step();
    EXPECT_EQ(s->lightPosIdx, 1);
}

TEST_F(BrevoldTrackSimblockLights, MoreBlockersThanFlagsAreCappedNotOverrun)
{
    build(85, 10.0f);
    EXPECT_TRUE(log->contains("simblockLightActive.nElem > stmp->simblockLightActive.nAllocatedElem")) << log->all();
    // 85 blockers ask for more flags than the 80 allocated; the count is cut to 80, which makes
    // index 79 the last light that moves.
    EXPECT_EQ(s->simblockLightActive.count, 80u);
    s->simblockLightFlashTime = 0.0f;
    step();
    // The 80 flagged lights jumped; the others were left as they were.
    EXPECT_FLOAT_EQ(transformOf(79)->getLocalMatrix().col[3].y, 0.97f);
    EXPECT_FLOAT_EQ(transformOf(84)->getLocalMatrix().col[3].y, 0.0f);
}

} // namespace
