/*
 * Tests the ship at three depths: the bare body's force and torque arithmetic, the ship script
 * stepped by hand against a planet, and the whole game ticked by the scheduler. The script test
 * builds a minimal kernel context with just the factories and services it needs, while the game
 * test starts the real subsystems in order. In both, the script's named parameters, such as pos,
 * are the window through which movement is observed.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "base/baseinit.h"
#include "base/object/boxdisplay.h"
#include "game/zentar/zentar.h"
#include "game/zentar/zentaranubisscript.h"
#include "game/zentar/zentarscripts.h"
#include "implementation/base/iobject.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/objecttracking.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/kernelinit.h"
#include "kernel/kerneltimer.h"
#include "kernel/scheduler.h"
#include "main/gameapplication.h"
#include "render/renderinit.h"
#include "script/scriptcomponent.h"
#include "script/scriptenvironment.h"
#include "script/scriptinit.h"
#include "script/scriptsystem.h"
#include "support/logcapture.h"
#include "window/windowinit.h"

namespace {

// Replaces the clock with settable values, so a script step covers exactly 0.1 seconds whatever
// the machine's speed.
class cStepTimer : public cWin32KernelTimer {
public:
    float getDeltaSeconds() override { return step; }
    float getTimeSeconds() override { return now; }
    float step = 0.1f, now = 0.0f;
};

} // namespace

TEST(ZentarShipBody, ThrustFromBehindPushesStraightAndLongFramesAreSkipped)
{
    tZentarShipBody body;
    body.applyForce(Vector4(0, 0, 50000, 0), Vector4(0, 0, -1, 0));
    EXPECT_FLOAT_EQ(body.force.z, 50000.0f); // straight through the centre: no turn
    EXPECT_FLOAT_EQ(body.torque.x, 0.0f);
    body.integrate(0.01f);
    // The expected move is force times the step squared: 50000 * 0.01 * 0.01 = 5. Force and
    // velocity are then zero, so each step needs its thrust applied anew.
    EXPECT_NEAR(body.position.z, 50000.0f * 0.01f * 0.01f, 1e-3f);
    EXPECT_FLOAT_EQ(body.force.z, 0.0f); // nothing carries over
    EXPECT_FLOAT_EQ(body.velocity.z, 0.0f);

    const Vector4 before = body.position;
    body.applyForce(Vector4(0, 0, 50000, 0), Vector4(0, 0, -1, 0));
    // A step of 1.5 seconds is skipped whole: the position stays and the pending force is not
    // consumed.
    body.integrate(1.5f);
    EXPECT_FLOAT_EQ(body.position.z, before.z);
    EXPECT_FLOAT_EQ(body.force.z, 50000.0f); // left as it was

    // A side force at the top turns the ship instead of pushing it.
    tZentarShipBody turning;
    // The force is at right angles to the arm from the centre, so it becomes torque alone.
    turning.applyForce(Vector4(40000, 0, 0, 0), Vector4(0, 1, 0, 0));
    EXPECT_FLOAT_EQ(turning.force.x, 0.0f);
    EXPECT_NE(turning.torque.z, 0.0f);
}

TEST(ZentarShipScript, TheDistanceSwitchSkipsThePassOfAFlip)
{
    // The context must exist before anything is registered, and the script factories before the
    // component is created below.
    createKernelContext();
    setKernelFactory(ClassID::SCRIPT_ENVIRONMENT, createScriptEnvironment);
    setKernelFactory(ClassID::SCRIPT_COMPONENT, createScriptComponent);
    auto* scripts = new cScriptSystem();
    setKernelService(ClassID::SCRIPT_SYSTEM, scripts);
    cStepTimer timer;
    setKernelService(ClassID::KERNEL_TIMER, &timer);

    cZentarAnubisScript ship;
    IScriptEnvironment* env = ship.createEnvironment();
    ship.init(env);
    tZentarScriptResource<cZentarPlanetScript> planetResource(cZentarAnubisScript::TARGET_RESOURCE_TYPE);
    auto* planet = createKernelObject<cScriptComponent>(ClassID::SCRIPT_COMPONENT);
    planet->setResource(&planetResource);
    scripts->addScriptComponent(planet);
    planetResource.getScript()->step(planet->getEnvironment()); // the planet stands at (-5000, 0, 0)

    auto* pos = static_cast<float*>(env->getParameter("pos"));
    auto* state = static_cast<int32_t*>(env->getParameter("state"));
    ASSERT_EQ(*state, 1);
    ship.step(env); // near: state 1 with d < 20000 steers
    // With the timer's step of 0.1 the factor is 0.1 * 0.1 = 0.01, so the ship moves about 500.
    EXPECT_NEAR(pos[2], 50000.0f * 0.01f, 1.0f);
    pos[2] = 30000.0f;
    // The body holds its own position beside the script parameter, so both are moved to keep them
    // in agreement.
    ship.getBody()->position.z = 30000.0f;
    // 30000 along one axis already exceeds the 20000 limit, so this pass changes state from 1 to 0
    // and spends itself on that.
    ship.step(env); // far: the flip pass does not move
    EXPECT_EQ(*state, 0);
    EXPECT_FLOAT_EQ(pos[2], 30000.0f);
    ship.step(env); // state 0 far away steers again
    EXPECT_GT(pos[2], 30000.0f);

    releaseKernelObject(planet);
    ship.destroyEnvironment(env);
    // The timer is a local object, so its slot is emptied before the context is destroyed.
    setKernelService(ClassID::KERNEL_TIMER, nullptr);
    setKernelService(ClassID::SCRIPT_SYSTEM, nullptr);
    delete scripts;
    destroyKernelContext();
}

TEST(ZentarGame, BuildsItsSceneFliesAndTearsDownCleanly)
{
    // Capturing starts before any subsystem does, so assertions raised during start-up are seen as
    // well.
    LogScope log;
    initObjectTracking();
    initKernel();
    initScript();
    initBase();
    initWindow();
    initRender();
    {
        cGameApplication application(0);
        application.initDisplay();
        auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
        ASSERT_NE(timer, nullptr);
        // A fixed rate makes the five ticks below cover the same game time on any machine.
        timer->setFixedFrameRate(100.0f);
        cZentar game;
        game.init("", application.getPerspective(), application.getView());
        ASSERT_NE(game.getShip(), nullptr);
        IObject* ship = game.getShip()->getObject();
        EXPECT_STREQ(ship->getObjectName(), "anubis Object");
        EXPECT_NE(game.getCamera(), nullptr);

        auto* scheduler = kernelService<cScheduler>(ClassID::SCHEDULER);
        std::atomic<uint8_t> running{1};
        for (int pass = 0; pass < 5; ++pass) scheduler->tick(&running);
        const auto* pos = static_cast<const float*>(game.getShipScript()->getEnvironment()->getParameter("pos"));
        EXPECT_GT(pos[2], 0.0f); // thrust along axis 2

        // The game is shut down while the display it was built on still exists.
        game.shutdown();
        application.shutdownDisplay();
    }
    // Checked after the block closes, so failures raised by the game's and application's
    // destructors count too.
    EXPECT_FALSE(log->contains("ASSERT FAILED")) << log->all();
    // Object tracking, started first, ends last, after the kernel.
    shutdownWindow();
    shutdownRender();
    shutdownBase();
    shutdownScript();
    shutdownKernel();
    shutdownObjectTracking();
}
