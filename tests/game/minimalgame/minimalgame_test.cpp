/*
 * Builds a cMinimalGame on the kernel, script, base and render modules without a window, then
 * follows it through setup, a quit request, shutdown and deletion. The fixture replaces the
 * scheduler service with a recorder, so a quit is counted and stops nothing. The global
 * minimalApplication ties the parts together: construction sets it, minimalGameQuit goes through
 * it and deletion clears it.
 */
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "base/baseinit.h"
#include "base/object/boxdisplay.h"
#include "base/scene/transform.h"
#include "game/minimalgame/minimalgame.h"
#include "implementation/base/iobject.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/render/icamera.h"
#include "kernel/kernelinit.h"
#include "kernel/scheduler.h"
#include "render/renderinit.h"
#include "script/scriptinit.h"
#include "support/logcapture.h"

namespace {

// Does not call the base class, so stop has no effect beyond the count.
class cStopRecorder : public cScheduler {
public:
    void stop() override { ++nStop; }
    int nStop = 0;
};

class MinimalGame : public testing::Test {
protected:
    MinimalGame()
    {
        initKernel();
        initScript();
        initBase();
        initRender();
        realScheduler = getKernelService(ClassID::SCHEDULER);
        setKernelService(ClassID::SCHEDULER, &scheduler);
    }
    ~MinimalGame() override
    {
        // The recorder is a member of the fixture, so the real scheduler goes back in before any
        // module shuts down.
        setKernelService(ClassID::SCHEDULER, realScheduler);
        shutdownRender();
        shutdownBase();
        shutdownScript();
        shutdownKernel();
    }

    LogScope log; // the environment file of the scene is not in the test data
    cBase* realScheduler = nullptr;
    cStopRecorder scheduler;
};

} // namespace

TEST_F(MinimalGame, BuildsEightBoxesAndAFreeCameraAndTearsThemDown)
{
    auto* game = new cMinimalGame();
    EXPECT_EQ(minimalApplication, game);
    game->init("", nullptr, nullptr);

    ASSERT_EQ(game->getNBoxes(), 8u);
    // A set makes the build order irrelevant and still catches overlaps: two boxes at one position
    // would leave seven entries against the eight expected.
    std::set<std::tuple<float, float, float>> corners;
    for (uint32_t i = 0; i < 8; ++i) {
        IObject* object = game->getBox(i)->getObject();
        ASSERT_NE(object, nullptr);
        const Vector4 at = static_cast<cTransform*>(object->getTransform())->getWorldMatrix().getTranslation();
        corners.insert({at.x, at.y, at.z});
    }
    std::set<std::tuple<float, float, float>> expected;
    for (float x : {-4.0f, 0.0f})
        for (float y : {-4.0f, 0.0f})
            for (float z : {-4.0f, 0.0f}) expected.insert({x, y, z});
    EXPECT_EQ(corners, expected);

    ICamera* camera = game->getCamera();
    ASSERT_NE(camera, nullptr);
    auto* input = kernelService<IInput>(ClassID::INPUT);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->getActiveScopeIndex(), 0);
    EXPECT_EQ(input->getScope(0)->hotkeys.count, 5u);

    // Escape quits through the running game.
    minimalGameQuit(nullptr);
    EXPECT_EQ(scheduler.nStop, 1);

    game->shutdown();
    EXPECT_EQ(game->getNBoxes(), 0u);
    EXPECT_EQ(input->getScope(0)->hotkeys.count, 0u);
    EXPECT_EQ(input->getActiveScopeIndex(), 255);
    delete game;
    EXPECT_EQ(minimalApplication, nullptr);
    minimalGameQuit(nullptr); // nothing left to quit
    // Still 1 because the second quit found no running game.
    EXPECT_EQ(scheduler.nStop, 1);
}
