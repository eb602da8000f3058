/*
 * Checks how the menu camera travels between fixed cameras, lends out the projection of its target
 * and drifts while at rest. setNextCamera() starts a blend to one target and addCameraToQueue()
 * extends the trip to a spline through several. resolve() then advances it by the timer's step, so
 * a test picks its cameras, runs some passes and compares the rows of the view matrix or the idle
 * offset with worked-out values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "implementation/kernel/helpers.h"
#include "kernel/kerneltimer.h"
#include "render/camera/camerafixture.h"
#include "render/camera/fixedcamera.h"
#include "render/camera/freecamera.h"
#include "render/camera/menucamera.h"
#include "support/logcapture.h"

using namespace cameratest;

namespace {

class cSteppedTimer : public cWin32KernelTimer {
public:
    float step = 0.0f;
    float getDeltaSeconds() override { return step; }
};

class cLinkRecorder : public cDependencyGraph {
public:
    std::vector<std::pair<IDependencyNode*, IDependencyNode*>> added, removed;
    void addLink(IDependencyNode* a, IDependencyNode* b, uint8_t, int32_t) override { added.push_back({a, b}); }
    void removeLink(IDependencyNode* a, IDependencyNode* b) override { removed.push_back({a, b}); }
};

class cNode : public tNodeState<ITimer> {
public:
    void print() override {}
    void echo() override {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override { return true; }
    void timerHookA(int32_t) override {}
    void timerHookB(int32_t) override {}
};

class MenuCamera : public CameraFixture {
protected:
    void SetUp() override
    {
        CameraFixture::SetUp();
        setKernelService(ClassID::KERNEL_TIMER, &timer);
        menu = std::make_unique<cMenuCamera>();
    }
    void TearDown() override
    {
        // The menu camera refers to the fixed ones, so it is destroyed before them, and the timer
        // service is cleared after both.
        menu.reset();
        fixed.clear();
        setKernelService(ClassID::KERNEL_TIMER, nullptr);
        CameraFixture::TearDown();
    }

    cFixedCamera* makeFixed(const Vector3& position, const Vector3& degrees)
    {
        // The vector holds unique_ptrs, so growing it moves only the pointers, and cameras handed
        // out earlier stay where they are. The angles are in degrees, and (90, 0, 0) means no
        // rotation.
        fixed.push_back(std::make_unique<cFixedCamera>());
        cFixedCamera* camera = fixed.back().get();
        Vector4 at(position, 0.0f);
        camera->setPosition(&at);
        camera->setRotationAngles(&degrees);
        return camera;
    }
    void passes(int n, float dt)
    {
        timer.step = dt;
        for (int i = 0; i < n; ++i) EXPECT_TRUE(menu->resolve());
    }
    Vector3 position() { return row(menu->getViewMatrix(), 3); }
    // The menu camera's frame equals the fixed camera's: position and rotation rows.
    void expectOn(cFixedCamera* target, float tolerance = 1e-4f)
    {
        for (int r = 0; r < 4; ++r) expectVector(row(menu->getViewMatrix(), r), row(target->getViewMatrix(), r), tolerance);
    }

    cSteppedTimer timer;
    std::unique_ptr<cMenuCamera> menu;
    std::vector<std::unique_ptr<cFixedCamera>> fixed;
};

} // namespace

TEST_F(MenuCamera, FirstTargetJumpsAndLendsItsProjection)
{
    cFixedCamera* a = makeFixed(Vector3(1, 2, 3), Vector3(80, 10, 20));
    // With no camera before it there is nothing to blend from, so the placement is there at once,
    // without a resolve().
    menu->setNextCamera(a);
    expectOn(a, 0.0f);
    EXPECT_TRUE(menu->isBlendFinished());
    EXPECT_EQ(menu->getDuration(), 1.0f);
    // The target's projection was primed for 1366/768.
    EXPECT_FLOAT_EQ(a->getAspectRatio(), 1.7786459f);

    const float* m = menu->getProjectionMatrix(2.0f, 1.0f, 0.1f, 4000.0f);
    // Compares addresses: the menu camera hands out its target's own matrix instead of a copy.
    EXPECT_EQ(m, a->getProjectionMatrix(UNSET_FLOAT, UNSET_FLOAT, UNSET_FLOAT, UNSET_FLOAT));
    EXPECT_FLOAT_EQ(a->getAspectRatio(), 2.0f);
    EXPECT_FLOAT_EQ(menu->getAspectRatio(), 2.0f);
    EXPECT_FLOAT_EQ(menu->getFov(), 1.0f);
    // Unset arguments are not recorded.
    menu->getProjectionMatrix(UNSET_FLOAT, UNSET_FLOAT, UNSET_FLOAT, UNSET_FLOAT);
    EXPECT_FLOAT_EQ(menu->getAspectRatio(), 2.0f);
}

TEST_F(MenuCamera, BlendEasesOutAndAnInterruptedBlendReturnsInTheTimeItRan)
{
    cFixedCamera* a = makeFixed(Vector3(0, 0, 0), Vector3(90, 0, 0));
    cFixedCamera* b = makeFixed(Vector3(8, 4, -16), Vector3(60, 30, 10));
    menu->setNextCamera(a);
    menu->setNextCamera(b);
    EXPECT_EQ(menu->getDuration(), 1.0f); // a finished blend takes the full second
    EXPECT_FALSE(menu->isBlendFinished());

    passes(2, 0.25f);
    // k = 1 - (1 - 0.5)^3 = 0.875 of the way, angles alike.
    expectVector(position(), Vector3(7, 3.5f, -14), 1e-5f);
    // 7/8 of each angle difference: 90 - 26.25 = 63.75, then 26.25 and 8.75. The easing is cubic,
    // so half the time already covers that much of the way.
    expectVector(menu->getCurrentAngles(), Vector3(90 - 30 * 0.875f, 30 * 0.875f, 10 * 0.875f), 1e-4f);

    // The same target again changes nothing.
    menu->setNextCamera(b);
    EXPECT_EQ(menu->getElapsed(), 0.5f);

    // Back to a after half of the blend: the way back takes that half.
    menu->setNextCamera(a);
    // The new duration is the 0.5 s the interrupted blend had run, and the elapsed time starts
    // again from 0.
    EXPECT_EQ(menu->getDuration(), 0.5f);
    EXPECT_EQ(menu->getElapsed(), 0.0f);
    passes(1, 0.25f);
    EXPECT_FALSE(menu->isBlendFinished());
    passes(1, 0.25f);
    EXPECT_TRUE(menu->isBlendFinished());
    expectOn(a);
}

TEST_F(MenuCamera, QueueOfTwoIsASplineThatArrivesAtEightTenths)
{
    cFixedCamera* a = makeFixed(Vector3(0, 0, 0), Vector3(90, 0, 0));
    cFixedCamera* b = makeFixed(Vector3(10, 0, 0), Vector3(90, 40, 0));
    cFixedCamera* c = makeFixed(Vector3(10, 0, 10), Vector3(90, 80, 0));
    menu->setNextCamera(a);
    menu->addCameraToQueue(b);
    menu->addCameraToQueue(c);
    // The camera set before the queue counts as its first entry, so two added cameras make three.
    // The queue gets 2 s instead of 1.
    EXPECT_EQ(menu->getQueueCount(), 3);
    EXPECT_EQ(menu->getDuration(), 2.0f);

    // k = 0.5 at 2 * (1 - 0.5^(1/3)) s: the spline passes through b.
    passes(1, 2.0f * (1.0f - std::cbrt(0.5f)));
    expectVector(position(), Vector3(10, 0, 0), 1e-3f);
    expectVector(menu->getCurrentAngles(), Vector3(90, 40, 0), 1e-2f);

    // k = 0.8 at about 0.83 s: not yet at 0.8 s, there at 0.85 s, then resting on c.
    menu = std::make_unique<cMenuCamera>();
    menu->setNextCamera(a);
    menu->addCameraToQueue(b);
    menu->addCameraToQueue(c);
    passes(16, 0.05f);
    // After 0.8 of 2 s, k = 1 - 0.6^3 = 0.784, just short of 0.8; the next pass makes it 0.85 s
    // and k = 1 - 0.575^3 = 0.81.
    EXPECT_GT(std::fabs(position().z - 10.0f), 1e-3f);
    passes(1, 0.05f);
    expectOn(c);
    passes(10, 0.05f);
    expectOn(c);
    // 27 passes are 1.35 s of the 2 s, so the camera rests on c while the blend still counts as
    // running.
    EXPECT_FALSE(menu->isBlendFinished());

    // A new target while a queue runs: a full second.
    menu->setNextCamera(b);
    EXPECT_EQ(menu->getDuration(), 1.0f);
    EXPECT_EQ(menu->getQueueCount(), 0);
}

TEST_F(MenuCamera, RefusesAFifthEntryAndCamerasThatAreNotFixed)
{
    cFixedCamera* a = makeFixed(Vector3(0, 0, 0), Vector3(90, 0, 0));
    cFixedCamera* b = makeFixed(Vector3(1, 0, 0), Vector3(90, 0, 0));
    menu->setNextCamera(a);
    // The camera set first already takes one of the four places, so these three fill the queue.
    // The same camera may appear more than once.
    menu->addCameraToQueue(b);
    menu->addCameraToQueue(a);
    menu->addCameraToQueue(b);
    EXPECT_EQ(menu->getQueueCount(), 4);
    {
        LogScope log;
        menu->addCameraToQueue(a);
        EXPECT_TRUE(log->contains("queue full"));
    }
    EXPECT_EQ(menu->getQueueCount(), 4);

    cFreeCamera other;
    LogScope log;
    menu->setNextCamera(nullptr);
    EXPECT_TRUE(log->contains("camera != NULL"));
    menu->setNextCamera(&other);
    EXPECT_TRUE(log->contains("camera->classId == ClassID::CAMERA_FIXED"));
    menu->addCameraToQueue(&other);
    EXPECT_EQ(menu->getQueueCount(), 4);
    // Refused calls leave the trip as it was: 2 s is the queue's duration, where an accepted new
    // target would have given 1 s.
    EXPECT_EQ(menu->getDuration(), 2.0f);
    // The target is still b: the projection comes from it.
    EXPECT_EQ(menu->getProjectionMatrix(UNSET_FLOAT, UNSET_FLOAT, UNSET_FLOAT, UNSET_FLOAT),
              b->getProjectionMatrix(UNSET_FLOAT, UNSET_FLOAT, UNSET_FLOAT, UNSET_FLOAT));
}

TEST_F(MenuCamera, NoIdleDriftWithoutBothAmplitudes)
{
    cFixedCamera* a = makeFixed(Vector3(3, 4, 5), Vector3(90, 0, 0));
    menu->setNextCamera(a);
    // One zero amplitude switches the drift off on both axes, although the other is 1. The
    // direction then stays at 255, meaning none has been picked.
    menu->setIdleMovement(0.0f, 1.0f, 1.0f);
    passes(20, 0.1f);
    expectOn(a, 0.0f);
    EXPECT_EQ(menu->getLastIdleDirection(), 255);
}

TEST_F(MenuCamera, IdleDriftHeadsForCompassPointsNeverTheSameTwice)
{
    // A fixed seed makes the random choices the same in every run.
    krvSrand(7);
    cFixedCamera* a = makeFixed(Vector3(3, 4, 5), Vector3(90, 0, 0));
    menu->setNextCamera(a);
    menu->setIdleMovement(1.0f, 1.0f, 1.0f);

    // The first resting pass only picks a target; the placement stays.
    passes(1, 0.1f);
    expectOn(a, 0.0f);
    uint8_t last = menu->getLastIdleDirection();
    ASSERT_LT(last, 8);
    int changes = 0;
    Vector3 lastTarget = menu->getIdleTarget();
    for (int i = 0; i < 400; ++i) {
        const Vector3 target = menu->getIdleTarget();
        // A new target always comes with a new direction.
        if (menu->getLastIdleDirection() == last) expectVector(target, lastTarget, 0.0f);
        lastTarget = target;
        for (float v : {target.x, target.y}) {
            // 0, or the amplitude scaled by 0.5 ... 1.45 in steps of 0.05.
            const float scale = std::fabs(v);
            // One component may be zero, since a straight compass point runs along a single axis;
            // the check after this loop rules out both being zero.
            if (scale != 0.0f) {
                EXPECT_GE(scale, 0.5f - 1e-6f);
                EXPECT_LE(scale, 1.45f + 1e-6f);
                // Whole multiples of 0.05 are expected: 0.5 is 10 steps and 1.45 is 29.
                EXPECT_NEAR(scale / 0.05f, std::round(scale / 0.05f), 1e-3f);
            }
        }
        EXPECT_FALSE(target.x == 0.0f && target.y == 0.0f);
        passes(1, 0.1f);
        if (menu->getLastIdleDirection() != last) {
            ++changes;
            last = menu->getLastIdleDirection();
            lastTarget = menu->getIdleTarget();
        } else {
            // Between choices the offset shows at the rested position (no rotation at 90, 0, 0).
            expectVector(position(), Vector3(3, 4, 5) + menu->getIdleOffset(), 1e-5f);
        }
    }
    // Without this, the test would also pass if the drift never chose a second direction in its 40
    // s.
    EXPECT_GT(changes, 10);
}

TEST_F(MenuCamera, IdleStepIsCappedAndScaledAboveTenUnits)
{
    krvSrand(3);
    cFixedCamera* a = makeFixed(Vector3(0, 20, 0), Vector3(90, 0, 0));
    menu->setNextCamera(a);
    menu->setIdleMovement(1.0f, 1.0f, 0.5f);
    passes(1, 0.1f); // picks the first target
    const Vector3 target = menu->getIdleTarget();
    // A pass of 2 s counts as 0.1 s.
    passes(1, 2.0f);
    const Vector3 offset = menu->getIdleOffset();
    // The third idle argument, 0.5, is the speed. With the cap of 0.1 s the pass covers 5% of the
    // target: a target x of 1.0 gives 0.05, where 2 s uncapped would give 1.0.
    expectVector(offset, Vector3(target.x * 0.5f * 0.1f, target.y * 0.5f * 0.1f, 0.0f), 1e-6f);
    // Above y = 10 the offset shows ten times larger.
    expectVector(position(), Vector3(0, 20, 0) + offset * 10.0f, 1e-5f);
}

TEST_F(MenuCamera, InsertLinksTheTimerOnceAndNeedsOne)
{
    cLinkRecorder graph;
    {
        LogScope log;
        menu->insert(&graph, 1);
        EXPECT_TRUE(log->contains("timer != NULL"));
        // Makes sure the camera counts as not inserted, since a repeated insert() adds no links.
        menu->remove(&graph);
    }
    cNode timerNode, spm;
    setKernelService(ClassID::SPACE_PARTITION_MANAGER, &spm);
    graph.added.clear();
    menu->setTimer(&timerNode);
    menu->insert(&graph, 1);
    menu->insert(&graph, 1);
    const std::vector<std::pair<IDependencyNode*, IDependencyNode*>> links = {{&timerNode, menu.get()},
                                                                              {menu.get(), &spm}};
    EXPECT_EQ(graph.added, links);
    graph.removed.clear();
    menu->remove(&graph);
    menu->remove(&graph);
    EXPECT_EQ(graph.removed, links);
    setKernelService(ClassID::SPACE_PARTITION_MANAGER, nullptr);

    LogScope log;
    // No target has been set in this test, so the call must report that and return instead of
    // reading through a null camera.
    menu->getProjectionMatrix(1.0f, 1.0f, 0.1f, 10.0f);
    EXPECT_TRUE(log->contains("targetCamera != NULL"));
}
