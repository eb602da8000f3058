/*
 * Checks how the physics service turns frame times into fixed steps of 0.01 s. A pass adds its
 * time to the remainder of the pass before, steps while more than one step of backlog is left, and
 * carries the rest on. Components are prepared once per stepping pass and then stepped ahead of
 * the scene, and a script node may run after each step. Fake components and a counting script
 * system record those calls. They live on the stack, so the tests unhook them before they go out
 * of scope.
 */
#include <vector>

#include "physicsfixture.h"
#include "script/scriptsystem.h"
#include "support/logcapture.h"

using physicstest::cFakeComponent;
using physicstest::PhysicsService;

namespace {

TEST_F(PhysicsService, EachPassStepsTheBacklogInWholeStepsAndCarriesTheRest)
{
    struct tPass {
        float delta;
        size_t steps;     // fixed steps this pass
        bool preStep;     // components prepared once before the first step
        float remainder;  // carried to the next pass
    };
    struct tCase {
        const char* what;
        std::vector<tPass> passes;
    };
    // A step needs strictly more than 0.01 s of backlog. Thus 0.025 goes to 0.015 and then 0.005,
    // which is two steps, while exactly 0.01 waits. In the first row 0.004 + 0.007 = 0.011 gives
    // one step and leaves 0.001. In the last row 2.0 is cut to 0.3, which gives thirty steps.
    const tCase cases[] = {
        {"a short pass carries its time", {{0.004f, 0, false, 0.004f}, {0.007f, 1, true, 0.001f}}},
        {"exactly one step of backlog is not stepped", {{0.01f, 0, false, 0.01f}, {0.0f, 0, false, 0.01f}}},
        {"two and a half steps", {{0.025f, 2, true, 0.005f}}},
        {"a long frame is cut to 0.3 s", {{2.0f, 30, true, 0.0f}, {0.004f, 0, false, 0.004f}}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new service for each case, because the remainder would otherwise leak from one case
        // into the next. The timer has to be set again on it.
        physics = std::make_unique<cNPhysics>();
        physics->setTimer(&timer);
        cFakeComponent component(physics->getScene());
        physics->addComponent(&component);
        for (const tPass& p : c.passes) {
            // The counters run on over the passes of a case, so the checks compare differences.
            size_t stepsBefore = component.stepTimes.size();
            int preBefore = component.nPreStep;
            NxU32 sceneBefore = physics->getScene()->getStepCount();
            EXPECT_TRUE(pass(p.delta));
            EXPECT_EQ(component.stepTimes.size() - stepsBefore, p.steps);
            EXPECT_EQ(physics->getScene()->getStepCount() - sceneBefore, p.steps);
            EXPECT_EQ(component.nPreStep - preBefore, p.preStep ? 1 : 0);
            EXPECT_NEAR(physics->getRemainder(), p.remainder, 1e-6f);
            // Simulated time covers this pass alone and is 0 when nothing was stepped.
            EXPECT_NEAR(physics->getSimulatedTime(), 0.01f * float(p.steps), 1e-5f);
            EXPECT_TRUE(physics->isValid());
        }
        for (size_t i = 0; i < component.stepTimes.size(); ++i) {
            EXPECT_EQ(component.stepTimes[i], 0.01f);
            // Components step before the scene takes the step.
            EXPECT_EQ(component.sceneStepsAtStep[i], NxU32(i));
        }
        // The component dies at the end of this iteration while the service lives on, so it has to
        // be taken out first.
        physics->removeComponent(&component);
    }
}

TEST_F(PhysicsService, ALongFrameLosesItsExcessButKeepsASliverOfTheCap)
{
    pass(2.0f);
    // 0.3 stepped down by 0.01 thirty times in single precision.
    EXPECT_GT(physics->getRemainder(), 0.0f);
    EXPECT_LT(physics->getRemainder(), 1e-6f);
    // The thirtieth step runs only because slightly more than 0.01 is left after twenty-nine, and
    // that surplus is the sliver checked above.
    EXPECT_NEAR(physics->getSimulatedTime(), 0.3f, 1e-5f);
}

TEST_F(PhysicsService, APausedPassDropsItsTimeAndKeepsTheLastSimulatedTime)
{
    cFakeComponent component;
    physics->addComponent(&component);
    pass(0.05f);
    float simulated = physics->getSimulatedTime();
    float remainder = physics->getRemainder();
    // Four steps and not five: about 0.01 is left after the fourth, which is not more than a step.
    EXPECT_EQ(component.stepTimes.size(), 4u);

    physics->setPaused(true);
    // Invalidated so that the pass has something to resolve. Although paused and returning false,
    // it must leave the service valid again.
    physics->invalidate();
    EXPECT_FALSE(pass(1.0f));
    EXPECT_TRUE(physics->isValid());
    EXPECT_EQ(component.stepTimes.size(), 4u);
    EXPECT_EQ(component.nPreStep, 1);
    EXPECT_EQ(physics->getSimulatedTime(), simulated);
    EXPECT_EQ(physics->getRemainder(), remainder);

    physics->setPaused(false);
    pass(0.005f);
    // The carried 0.01 plus 0.005 gives one step. Had the paused second been kept, there would be
    // many more.
    EXPECT_EQ(component.stepTimes.size(), 5u);
    physics->removeComponent(&component);
}

TEST_F(PhysicsService, ResolvingWithoutATimerIsAnAssertionAndStepsNothing)
{
    physics->setTimer(nullptr);
    LogScope log;
    // Called directly rather than through pass, as there is no timer to advance. It still reports
    // success.
    EXPECT_TRUE(physics->resolve());
    EXPECT_TRUE(log->contains("ASSERT timer != NULL"));
    EXPECT_EQ(physics->getScene()->getStepCount(), 0u);
}

// Records the components it is asked to execute instead of running any script.
class cCountingScriptSystem : public cScriptSystem {
public:
    void execute(IScriptComponent* component) override { executed.push_back(component); }
    std::vector<IScriptComponent*> executed;
};

TEST_F(PhysicsService, TheStepNodeRunsAfterEveryStep)
{
    cCountingScriptSystem scripts;
    setKernelService(ClassID::SCRIPT_SYSTEM, &scripts);
    int marker = 0;
    // Only the address matters: it is compared and never followed, so a plain int can stand for
    // the component.
    auto* node = reinterpret_cast<IScriptComponent*>(&marker);
    physics->setStepNode(node);
    pass(0.035f);
    // 0.035 gives three steps and leaves 0.005.
    EXPECT_EQ(scripts.executed, std::vector<IScriptComponent*>(3, node));
    // A null node switches the call off. The next pass has 0.005 + 0.02 of backlog and steps
    // twice, yet the list does not grow.
    physics->setStepNode(nullptr);
    pass(0.02f);
    EXPECT_EQ(scripts.executed.size(), 3u);
    setKernelService(ClassID::SCRIPT_SYSTEM, nullptr);
}

} // namespace
