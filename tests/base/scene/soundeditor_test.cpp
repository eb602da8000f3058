/*
 * Steps the sound editor by hand with a kernel timer of fixed frame time to check its fade, then
 * its empty lists, and checks that the timer service behaves as a node that is valid at all times.
 */
#include "base/scene/soundeditor.h"
#include "kernel/kerneltimer.h"
#include "scenetestsupport.h"

namespace {

class cSteppedKernelTimer : public cWin32KernelTimer {
public:
    // Three frames give 0.9; a fourth would give 1.2, which the editor caps at 1.
    float getDeltaSeconds() override { return 0.3f; }
};

using SoundEditor = SceneFixture;

} // namespace

TEST_F(SoundEditor, FadeRisesWithFrameTimeToOne)
{
    cSoundEditor editor;
    editor.resolve();
    EXPECT_FLOAT_EQ(editor.getFade(), 0.0f) << "no kernel timer, no time";

    setKernelService(ClassID::KERNEL_TIMER, new cSteppedKernelTimer());
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(editor.resolve());
    EXPECT_NEAR(editor.getFade(), 0.9f, 1e-5f);
    editor.resolve();
    EXPECT_FLOAT_EQ(editor.getFade(), 1.0f);
    EXPECT_TRUE(editor.isValid());
    // The fixture's shutdown rows do not include this class, so the test removes the timer itself.
    unregisterKernelClass(ClassID::KERNEL_TIMER);

    EXPECT_FLOAT_EQ(editor.getColor(5)[0], 0.5f);
    EXPECT_EQ(editor.getItemWord(0), 0) << "no items: nothing is read";
    editor.appendValue(12);
    EXPECT_EQ(editor.getValueCount(), 1);
    EXPECT_EQ(editor.getValue(0), 12);
    cRecordingGraph graph;
    editor.insert(&graph, 1);
    EXPECT_TRUE(graph.links.empty());
}

TEST_F(SoundEditor, TimerNodeIsAlwaysValid)
{
    IDependencyNode* timer = timerNode();
    ASSERT_NE(timer, nullptr);
    EXPECT_STREQ(timer->getName(), "timer");
    timer->invalidate();
    EXPECT_TRUE(timer->resolve());
    EXPECT_TRUE(timer->isValid());
}
