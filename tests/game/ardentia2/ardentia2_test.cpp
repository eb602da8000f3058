#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "base/baseinit.h"
#include "game/ardentia2/ardentia2.h"
#include "game/ardentia2/carcontrolscript.h"
#include "game/ardentia2/carcontrolscriptcomponent.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/objecttracking.h"
#include "implementation/physics/icarphysicscomponent.h"
#include "implementation/render/irendertarget.h"
#include "kernel/kernelinit.h"
#include "kernel/kerneltimer.h"
#include "kernel/scheduler.h"
#include "main/gameapplication.h"
#include "physics/physicsinit.h"
#include "render/renderinit.h"
#include "script/scriptinit.h"
#include "support/demogamefixture.h"
#include "support/logcapture.h"
#include "support/testfiles.h"
#include "window/windowinit.h"

namespace {

class CarGame : public DemoGameFixture {
protected:
    void start(bool physics) { DemoGameFixture::start(3, sampleData(), physics); }
};

} // namespace

TEST_F(CarGame, BuildsTheCarWithItsKeymapActiveAndKeepsItsFactories)
{
    start(true);
    LogScope log;
    {
        cArdentia2 game;
        EXPECT_EQ(game.getCamera(), nullptr);
        game.init("", application->getPerspective(), application->getView());
        ASSERT_NE(game.getCar(), nullptr) << log->all();
        ASSERT_NE(game.getCarScript(), nullptr);
        EXPECT_NE(game.getCamera(), nullptr);
        EXPECT_EQ(game.getCarScript()->getCar(), game.getCar());
        // The arrow keys drive: the car's keymap is the active component of scope 0.
        auto* in = kernelService<IInput>(ClassID::INPUT);
        auto* script = static_cast<cArdentia2CarControlScript*>(game.getCarScript()->getResource()->getScript());
        EXPECT_EQ(in->getActiveComponent(in->getScope(0)), script->getInputComponent());
        // Smoke and skid marks on the driven wheels only; the reflection cube follows the car.
        for (uint32_t w = 0; w < 4; ++w) {
            EXPECT_EQ(game.getSmokeEmitter(w) != nullptr, w % 2 == 0) << "wheel " << w;
            EXPECT_EQ(game.getSkidEmitter(w) != nullptr, w % 2 == 0) << "wheel " << w;
        }
        ASSERT_NE(game.getCubeTarget(), nullptr);
        EXPECT_EQ(game.getCubeTarget()->getType(), int32_t(RENDER_TARGET_CUBE));
        EXPECT_FALSE(log->contains("No sound bank")) << log->all();
        EXPECT_EQ(getKernelFactory(ClassID::CAR_SCRIPT_COMPONENT), createArdentiaCarControlScriptComponent);
        run(20);
        // Standing still, the car stays on its start point, on the road.
        Vector4 at;
        game.getCar()->getPosition(at);
        EXPECT_NEAR(at.x, -6.0f, 0.5f);
        EXPECT_NEAR(at.z, -30.0f, 0.5f);
        game.shutdown();
        // The factories stay replaced for the rest of the process.
        EXPECT_EQ(getKernelFactory(ClassID::CAR_SCRIPT_COMPONENT), createArdentiaCarControlScriptComponent);
    }
    EXPECT_FALSE(log->contains("car != NULL")) << log->all();
}

TEST_F(CarGame, WithoutACarTheSetUpStopsAndTheGameRunsAndTearsDown)
{
    // No physics: the car model loader makes no physics car.
    start(false);
    LogScope log;
    cArdentia2 game;
    game.init("", application->getPerspective(), application->getView());
    EXPECT_TRUE(log->contains("car != NULL")) << log->all();
    EXPECT_EQ(game.getCar(), nullptr);
    EXPECT_EQ(game.getCameraContainer(), nullptr);
    run(5);
    game.shutdown();
    EXPECT_EQ(game.getCamera(), nullptr);
}
