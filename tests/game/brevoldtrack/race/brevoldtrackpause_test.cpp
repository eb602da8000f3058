/*
 * Checks the node that pauses a race: a request is only stored, and the node's next pass hands a
 * changed state to the registered environments and cameras, physics, history, the countdown and
 * the mini map flag. Counting fakes stand in for the kernel services and keep a list of the calls
 * they got, so a test sees both the values and how often they were sent. The graph test checks the
 * node's place between the timer and the loop node.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "game/brevoldtrack/race/brevoldtrackcountdown.h"
#include "game/brevoldtrack/race/brevoldtrackpause.h"
#include "game/brevoldtrack/racefakes.h"
#include "base/scene/transform.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "kernel/dependencygraph.h"
#include "kernel/loopdependencynode.h"
#include "render/camera/cameraattached.h"
#include "script/nativestructcontainer.h"
#include "support/logcapture.h"

using namespace racetest;

namespace {

// Notes the links in call order, blocker first, and does not pass them on to the base graph, so
// the tests see exactly what a node asked for.
class cLinkRecordingGraph : public cDependencyGraph {
public:
    std::vector<std::pair<IDependencyNode*, IDependencyNode*>> added, removed;
    void addLink(IDependencyNode* blocker, IDependencyNode* dependent, uint8_t, int32_t) override
    {
        added.emplace_back(blocker, dependent);
    }
    void removeLink(IDependencyNode* blocker, IDependencyNode* dependent) override
    {
        removed.emplace_back(blocker, dependent);
    }
};

// Notes the value and still calls the base, so the camera behaves as a real one while its calls
// are counted.
class cRecordingAttachedCamera : public cCameraAttached {
public:
    std::vector<bool> disabled;
    void setDisabled(bool on) override
    {
        disabled.push_back(on);
        cCameraAttached::setDisabled(on);
    }
};

class BrevoldTrackPause : public testing::Test {
protected:
    BrevoldTrackPause()
    {
        createKernelContext();
        setKernelService(ClassID::PHYSICS, &physics);
        setKernelService(ClassID::HISTORY_MANAGER, &history);
        setKernelService(ClassID::RENDER, &render);
    }
    ~BrevoldTrackPause() override
    {
        // Runs before the members are destroyed, so the fakes outlive the context that holds their
        // addresses.
        destroyKernelContext();
    }

    LogScope log;
    cCountingPhysics physics;
    cCountingHistory history;
    cFadeRender render;
    cBrevoldTrackPause pause;
};

} // namespace

TEST_F(BrevoldTrackPause, AppliesAChangedRequestOnceOnTheNextPass)
{
    std::unique_ptr<cScriptEnvironment> race(intEnvironment({"paused"}));
    // Here "paused" comes after another name, so the value has to be found by its name; writing to
    // the first field would miss it.
    std::unique_ptr<cScriptEnvironment> lights(intEnvironment({"other", "paused"}));
    cBrevoldTrackCountdown countdown;
    countdown.setPaused(0);
    uint8_t miniMapPaused = 0;
    cBrevoldTrackPause::registerBase(race.get(), &pause);
    cBrevoldTrackPause::registerBase(lights.get(), &pause);
    cBrevoldTrackPause::registerBase(race.get(), &pause); // never listed twice
    EXPECT_EQ(pause.getNumEnvironments(), 2u);
    pause.setCountdown(&countdown);
    pause.setMiniMapCameraPauseFlag(&miniMapPaused);

    // The repeated request and the repeated pass must have no effect of their own: physics and
    // history get a single true below, not two.
    pause.setRequest(1);
    pause.setRequest(1);
    EXPECT_EQ(readInt(race.get(), "paused"), 0); // nothing before the node's pass
    EXPECT_TRUE(pause.resolve());
    EXPECT_TRUE(pause.resolve());
    EXPECT_EQ(readInt(race.get(), "paused"), 1);
    EXPECT_EQ(readInt(lights.get(), "paused"), 1);
    EXPECT_EQ(physics.pauses, std::vector<bool>{true});
    EXPECT_EQ(history.frozen, std::vector<bool>{true});
    EXPECT_TRUE(render.frozen.empty()); // the loop script freezes the renderer itself
    EXPECT_EQ(countdown.isPaused(), 1);
    EXPECT_EQ(miniMapPaused, 1);
    EXPECT_EQ(pause.getAppliedState(), 1);

    pause.setRequest(0);
    pause.resolve();
    EXPECT_EQ(readInt(race.get(), "paused"), 0);
    EXPECT_EQ(physics.pauses, (std::vector<bool>{true, false}));
    // The renderer hears from this node on resume alone: the list was empty after the pause and
    // now holds one false.
    EXPECT_EQ(render.frozen, std::vector<bool>{false});
    EXPECT_EQ(countdown.isPaused(), 0);
    EXPECT_EQ(miniMapPaused, 0);
    EXPECT_TRUE(pause.isValid());
    EXPECT_FALSE(log->contains("ASSERT"));
}

TEST_F(BrevoldTrackPause, PauseAndResumeInOnePassCancelOut)
{
    // The pass compares the last request with the applied state. Both are 0 here, so the 1 in
    // between is never sent to physics or history.
    pause.setRequest(1);
    pause.setRequest(0);
    pause.resolve();
    EXPECT_TRUE(physics.pauses.empty());
    EXPECT_TRUE(history.frozen.empty());
}

TEST_F(BrevoldTrackPause, OtherClassesAndRecordsWithoutPausedAreLogged)
{
    // Any registrable class that is neither an environment nor an attached camera will do; it is
    // logged by its class id and joins neither list.
    cBrevoldTrackCountdown notAnEnvironment;
    cBrevoldTrackPause::registerBase(&notAnEnvironment, &pause);
    EXPECT_TRUE(log->contains("cBrevoldTrackPause - Unsupported classId 193"));
    EXPECT_EQ(pause.getNumEnvironments(), 0u);
    EXPECT_EQ(pause.getNumAttachedCameras(), 0u);

    std::unique_ptr<cScriptEnvironment> noPaused(intEnvironment({"running"}));
    cBrevoldTrackPause::registerBase(noPaused.get(), &pause);
    pause.setRequest(1);
    pause.resolve();
    EXPECT_TRUE(log->contains("no parameter <paused>"));
    // A record without the field does not stop the pass: its other value stays 0 and the applied
    // state still becomes 1.
    EXPECT_EQ(readInt(noPaused.get(), "running"), 0);
    EXPECT_EQ(pause.getAppliedState(), 1);
}

TEST_F(BrevoldTrackPause, RunsAfterTheTimerAndBeforeTheLoopNode)
{
    cPausableKernelTimerNode timer;
    cLoopDependencyNode loop;
    setKernelService(ClassID::TIMER, &timer);
    setKernelService(ClassID::LOOPDEPENDENCYNODE, &loop);
    cLinkRecordingGraph graph;
    pause.insert(&graph, 1);
    ASSERT_EQ(graph.added.size(), 2u);
    // In each pair the first node must run before the second, so a pause takes effect after the
    // clock has advanced and before the race loop runs in the same pass.
    EXPECT_EQ(graph.added[0], (std::pair<IDependencyNode*, IDependencyNode*>(&timer, &pause)));
    EXPECT_EQ(graph.added[1], (std::pair<IDependencyNode*, IDependencyNode*>(&pause, &loop)));
    pause.remove(&graph);
    EXPECT_EQ(graph.removed, graph.added);
    // Both nodes are locals and die before the fixture's destructor, so the kernel must let go of
    // them here.
    setKernelService(ClassID::TIMER, nullptr);
    setKernelService(ClassID::LOOPDEPENDENCYNODE, nullptr);
}

TEST_F(BrevoldTrackPause, AttachedCamerasFreezeWithTheRace)
{
    cNativeStructContainer structs;
    setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, &structs);
    setKernelFactory(ClassID::SCRIPT_ENVIRONMENT, createScriptEnvironment);
    setKernelFactory(ClassID::TRANSFORM, createTransform);
    registerBrevoldTrackScriptData();
    {
        cRecordingAttachedCamera camera;
        cBrevoldTrackPause::registerBase(&camera, &pause);
        // Were the camera listed twice, the calls below would read true, true, false, false.
        cBrevoldTrackPause::registerBase(&camera, &pause);
        EXPECT_EQ(pause.getNumAttachedCameras(), 1u);
        pause.setRequest(1);
        pause.resolve();
        pause.setRequest(0);
        pause.resolve();
        EXPECT_EQ(camera.disabled, (std::vector<bool>{true, false}));
    }
    unregisterBrevoldTrackScriptData();
    setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, nullptr);
}
