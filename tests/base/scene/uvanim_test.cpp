/*
 * Steps a UV animation component with a fixed clock and checks which frame's offsets it shows.
 * Frames form one list with rising times, and an animation is a named run of them that lasts its
 * frame count times its first interval. playAnimation puts the time on a frame, each resolve adds
 * the clock's step scaled by the speed, and the latest frame reached fills the record that
 * getUvData returns. Other tests cover the animation list and its errors, the hand-over of the
 * record to the render component, and the link to the timer.
 */
#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <vector>

#include "base/scene/uvanim.h"
#include "implementation/kernel/helpers.h"
#include "implementation/render/drawdata.h"
#include "kernel/kerneltimer.h"
#include "support/logcapture.h"
#include "scenetestsupport.h"

namespace {

// A frame clock that advances by exactly one step per pass.
class cSteppedKernelTimer : public cWin32KernelTimer {
public:
    explicit cSteppedKernelTimer(float step) : step(step) {}
    // Gives the same step however often it is asked, so the time after n passes can be worked out
    // by hand.
    float getDeltaSeconds() override { return step; }
    // Tests change this between passes to move the animation faster or further.
    float step;
};

// Keeps what it is handed, as the renderer's component does.
class cUvRenderComponent : public cFakeRenderComponent {
public:
    void setUvData(IUvData* data) override
    {
        // Only the pointer is kept, so a test reads later changes through it, and null means the
        // record was withdrawn.
        uv = data;
        ++nSet;
    }
    IUvData* uv = nullptr;
    int nSet = 0;
};

class UvAnim : public SceneFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first here and last in TearDown, so the entries added below exist
        // only while its setup does.
        SceneFixture::SetUp();
        setKernelFactory(ClassID::UV_ANIM_COMPONENT, createUvAnimComponent);
        clock = new cSteppedKernelTimer(0.25f);
        setKernelService(ClassID::KERNEL_TIMER, clock);
    }
    void TearDown() override
    {
        // The two entries go in the reverse order of their registration, before the base fixture
        // is taken down.
        unregisterKernelClass(ClassID::KERNEL_TIMER);
        unregisterKernelClass(ClassID::UV_ANIM_COMPONENT);
        SceneFixture::TearDown();
    }
    // Frames one second apart at u = 0.1 x index, v = -u.
    static void addFrames(cUvAnimComponent& anim, int count)
    {
        // The opposite signs of u and v make swapped offsets show up.
        for (int i = 0; i < count; ++i) anim.addFrame(float(i), 0.1f * float(i), -0.1f * float(i));
    }
    // The u offset after each of `passes` passes.
    static std::vector<float> runU(cUvAnimComponent& anim, int passes)
    {
        std::vector<float> shown;
        for (int i = 0; i < passes; ++i) {
            anim.resolve();
            // The float is copied because the record is live and the next pass overwrites it.
            shown.push_back(anim.getUvData()->offset[0]);
        }
        return shown;
    }

    cSteppedKernelTimer* clock = nullptr;
};

void expectU(const std::vector<float>& actual, const std::vector<float>& expected)
{
    // A difference in length ends the helper here, before the loop could index past the shorter
    // list.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "pass " << i;
}

} // namespace

TEST_F(UvAnim, DefaultAnimationLoopsThroughAllFramesAtTheFirstInterval)
{
    cUvAnimComponent anim;
    // Later intervals differ: only the first sets the period.
    anim.addFrame(0.0f, 0.0f, 0.0f);
    anim.addFrame(1.0f, 0.1f, 0.5f);
    anim.addFrame(3.0f, 0.2f, 0.6f);
    ASSERT_EQ(anim.addAnimation("(default)", 0, 3), 0);
    EXPECT_FLOAT_EQ(anim.getAnimationDuration(0), 3.0f);
    // The second argument selects looping (1) or a single run (0), the third a random start (1) or
    // the first frame (0).
    anim.playAnimation("(default)", 1, 0);
    EXPECT_FALSE(anim.isFinished());

    clock->step = 0.5f;
    // Times 0.5 .. 4.0: the run lasts 3 x 1 s, so it wraps back to 0 at 3.0
    // before the third frame (at 3.0) is ever reached.
    expectU(runU(anim, 8), {0.0f, 0.1f, 0.1f, 0.1f, 0.1f, 0.0f, 0.0f, 0.1f});
    // Eight passes of 0.5 s make 4.0 s. Less one period of 3 s that leaves 1.0 s, the time of the
    // second frame, whose v is 0.5.
    EXPECT_NEAR(anim.getTime(), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(anim.getUvData()->offset[1], 0.5f);
    EXPECT_FLOAT_EQ(anim.getUvData()->offset[2], 0.0f);
    EXPECT_FALSE(anim.isFinished());
}

TEST_F(UvAnim, LongFrameWrapsOnceAndZeroLengthLoopHolds)
{
    cUvAnimComponent anim;
    addFrames(anim, 4);
    anim.addAnimation("all", 0, 4);
    anim.playAnimation("all", 1, 0);
    clock->step = 9.5f; // two and a bit periods in one pass
    anim.resolve();
    // Whole periods are taken off together: 9.5 less 2 x 4 is 1.5, which lies in frame 1. Taking
    // off a single period would leave 5.5, beyond the end of the animation.
    EXPECT_NEAR(anim.getTime(), 1.5f, 1e-5f);
    EXPECT_NEAR(anim.getUvData()->offset[0], 0.1f, 1e-5f);

    // One frame starting at the last: no interval, so no time passes in it.
    LogScope log;
    EXPECT_EQ(anim.addAnimation("last", 3, 1), 1);
    EXPECT_FLOAT_EQ(anim.getAnimationDuration(1), 0.0f);
    anim.playAnimation("last", 1, 0);
    expectU(runU(anim, 3), {0.3f, 0.3f, 0.3f});
    // The step is still 9.5 s, so the unchanged time shows that a period of zero lets no time in,
    // while the animation keeps playing.
    EXPECT_FLOAT_EQ(anim.getTime(), 3.0f);
    EXPECT_TRUE(anim.isPlaying());
}

TEST_F(UvAnim, OnceStopsOnItsLastFrameAndKeepsIt)
{
    cUvAnimComponent anim;
    addFrames(anim, 6);
    ASSERT_EQ(anim.addAnimation("middle", 2, 3), 0);
    anim.playAnimation("middle", 0, 0);
    // The time runs on the shared frame list, so an animation that begins at frame 2 starts at 2.0
    // and not at zero.
    EXPECT_NEAR(anim.getTime(), 2.0f, 1e-6f);

    clock->step = 1.0f;
    // Frames 2, 3, 4 lie at times 2 .. 4; the run ends at 5.
    expectU(runU(anim, 2), {0.3f, 0.4f});
    EXPECT_FALSE(anim.isFinished());
    // The third pass brings the time to 5, which is the start at 2 plus three intervals of 1 s,
    // and that ends the run.
    anim.resolve();
    EXPECT_TRUE(anim.isFinished()) << "stopped in this pass";
    EXPECT_NEAR(anim.getUvData()->offset[0], 0.4f, 1e-6f) << "still shows the frame it reached";
    EXPECT_EQ(anim.getActiveAnimation(), cUvAnimComponent::NO_ANIMATION);

    // Once the run is over, resolve reports no change, but the record stays valid and keeps the
    // last offsets.
    EXPECT_FALSE(anim.resolve()) << "idle: nothing changes";
    EXPECT_TRUE(anim.isValid());
    EXPECT_NEAR(anim.getUvData()->offset[0], 0.4f, 1e-6f);
}

// The time moves by step times speed: 4 s at 0.25 s per pass takes 16 passes, and 8 at double
// speed. Speed 0 keeps the animation playing forever on its first frame.
TEST_F(UvAnim, SpeedScalesTheClock)
{
    struct tCase {
        float speed;
        int passesToFinish; // 0: never
    };
    // Four frames, a 4 s animation, a quarter-second step.
    for (const tCase& c : {tCase{1.0f, 16}, tCase{2.0f, 8}, tCase{0.0f, 0}}) {
        cUvAnimComponent anim;
        addFrames(anim, 4);
        anim.addAnimation("a", 0, 4);
        // The speed is set before the animation starts, so this also shows that playAnimation does
        // not reset it.
        anim.setSpeed(c.speed);
        anim.playAnimation("a", 0, 0);
        int finishedAfter = 0;
        // The limit of 40 passes ends the case that never finishes, where finishedAfter stays 0 as
        // its entry expects.
        for (int pass = 1; pass <= 40 && !finishedAfter; ++pass) {
            anim.resolve();
            if (anim.isFinished()) finishedAfter = pass;
        }
        EXPECT_EQ(finishedAfter, c.passesToFinish) << "speed " << c.speed;
        if (c.speed == 0.0f) {
            EXPECT_TRUE(anim.isPlaying());
            EXPECT_FLOAT_EQ(anim.getTime(), 0.0f);
        }
    }
}

TEST_F(UvAnim, PauseKeepsTheClockAndNeedsAnActiveAnimation)
{
    cUvAnimComponent anim;
    addFrames(anim, 4);
    anim.addAnimation("a", 0, 4);
    anim.pauseAnimation(0);
    EXPECT_FALSE(anim.isPlaying()) << "nothing active: unpausing starts nothing";

    anim.playAnimation("a", 1, 0);
    anim.resolve();
    anim.pauseAnimation(1);
    // A paused component reports no change, and the time spent paused is not made up: the next
    // running pass goes from 0.25 to 0.5.
    EXPECT_FALSE(anim.resolve());
    EXPECT_NEAR(anim.getTime(), 0.25f, 1e-6f);
    anim.pauseAnimation(0);
    anim.resolve();
    EXPECT_NEAR(anim.getTime(), 0.5f, 1e-6f);

    // Stopping counts as finished even for a looping animation, which would never finish by
    // itself.
    EXPECT_FALSE(anim.stopAnimation());
    EXPECT_TRUE(anim.isFinished());
    EXPECT_FALSE(anim.isPlaying());
}

TEST_F(UvAnim, RandomStartPicksAFrameInsideTheAnimation)
{
    cUvAnimComponent anim;
    addFrames(anim, 10);
    anim.addAnimation("tail", 4, 5);
    // A fixed seed makes the sequence of starts the same on each run.
    krvSrand(7);
    std::vector<int> starts;
    for (int i = 0; i < 40; ++i) {
        anim.playAnimation("tail", 1, 1);
        float t = anim.getTime();
        // The animation covers frames 4 to 8, which lie at the same times in seconds, so both ends
        // are allowed starts.
        EXPECT_GE(t, 4.0f);
        EXPECT_LE(t, 8.0f);
        EXPECT_FLOAT_EQ(t, float(int(t))) << "the clock starts at a frame's time";
        starts.push_back(int(t));
    }
    // At least two different starts have to turn up in 40 tries, or the start was not random at
    // all.
    EXPECT_NE(*std::min_element(starts.begin(), starts.end()), *std::max_element(starts.begin(), starts.end()));

    // Started on the last frame, the first pass past its interval wraps.
    while (anim.getTime() != 8.0f) anim.playAnimation("tail", 1, 1);
    clock->step = 1.0f;
    // From 8.0 the step of 1 s reaches 9.0, the end of five intervals counted from 4.0, so the
    // loop returns to frame 4.
    anim.resolve();
    EXPECT_NEAR(anim.getTime(), 4.0f, 1e-5f);
    EXPECT_NEAR(anim.getUvData()->offset[0], 0.4f, 1e-5f);
}

TEST_F(UvAnim, AnimationListAndItsErrors)
{
    LogScope log;
    cUvAnimComponent anim;
    addFrames(anim, 4);
    EXPECT_EQ(anim.getAnimationId("walk"), cUvAnimComponent::NO_ANIMATION) << "empty list";

    struct tCase {
        const char* name;
        uint16_t first, count;
        uint8_t id;
        // The text that must be logged, where null means the log has to stay empty.
        const char* logged;
    };
    // The entries run in order on one component, so the ids depend on the ones before. The second
    // "walk" gets the first one's id back, and "over" asks for frames 3 and 4 when only 0 to 3
    // exist.
    const tCase cases[] = {
        {"walk", 0, 2, 0, nullptr},
        {"run", 2, 2, 1, nullptr},
        {"walk", 1, 3, 0, "Animation already added with name: walk"},
        {"over", 3, 2, 255, "Invalid animation parameters!"},
        {nullptr, 0, 1, 255, "name != NULL"},
        {"empty", 0, 0, 255, "length > 0"},
    };
    for (const tCase& c : cases) {
        log->clear();
        EXPECT_EQ(anim.addAnimation(c.name, c.first, c.count), c.id) << (c.name ? c.name : "(null)");
        if (c.logged) EXPECT_TRUE(log->contains(c.logged)) << log->all();
        else EXPECT_TRUE(log->lines().empty()) << log->all();
    }
    EXPECT_EQ(anim.getNumAnimations(), 2);
    EXPECT_STREQ(anim.getAnimationName(1), "run");
    EXPECT_EQ(anim.getAnimationStartingFrame(1), 2);
    EXPECT_EQ(anim.getAnimationLength(1), 2);
    // Still two frames of 1 s: the repeated "walk" with three frames did not overwrite the first.
    EXPECT_FLOAT_EQ(anim.getAnimationDuration(0), 2.0f);
    EXPECT_EQ(anim.getAnimationId("run"), 1);
    EXPECT_EQ(anim.getAnimationId("Run"), 255) << "names compare exactly";

    log->clear();
    // An id outside the list is logged and answered with null or 0, so each of these two calls
    // adds one log entry.
    EXPECT_EQ(anim.getAnimationName(2), nullptr);
    EXPECT_EQ(anim.getAnimationLength(9), 0);
    EXPECT_EQ(log->count("animationId < nAnimations"), 2u);

    log->clear();
    // "run" is started first so that the check below shows the failed request ending it.
    anim.playAnimation("run", 1, 0);
    anim.playAnimation("swim", 1, 0);
    EXPECT_TRUE(log->contains("Animation not found: swim"));
    EXPECT_EQ(anim.getActiveAnimation(), cUvAnimComponent::NO_ANIMATION);
}

// Ids are 8 bits wide and 255 stands for no animation, which leaves 0 to 254 for real ones.
TEST_F(UvAnim, NoMoreThan255Animations)
{
    LogScope log;
    cUvAnimComponent anim;
    addFrames(anim, 1);
    char name[8];
    for (int i = 0; i < 255; ++i) {
        std::snprintf(name, sizeof name, "a%d", i);
        ASSERT_EQ(anim.addAnimation(name, 0, 1), uint8_t(i));
    }
    EXPECT_EQ(anim.addAnimation("one more", 0, 1), 255);
    EXPECT_EQ(anim.getNumAnimations(), 255);
    // The name is looked up before the limit is applied, so adding a listed name works even when
    // the list is full.
    EXPECT_EQ(anim.addAnimation("a254", 0, 1), 254) << "a listed name is still found";
    EXPECT_TRUE(log->contains("Too many animations"));
}

TEST_F(UvAnim, SetActiveFrameShowsItWithoutChangingTheAnimation)
{
    LogScope log;
    cUvAnimComponent anim;
    anim.setActiveFrame(0);
    EXPECT_TRUE(log->contains("Invalid frame id: 0")) << "no frames: nothing to show";
    EXPECT_FLOAT_EQ(anim.getUvData()->offset[0], 0.0f);

    addFrames(anim, 3);
    anim.addAnimation("a", 0, 3);
    anim.playAnimation("a", 1, 0);
    anim.setActiveFrame(1);
    // Showing a frame also moves the time to that frame, so a running animation carries on from
    // there.
    EXPECT_FLOAT_EQ(anim.getTime(), 1.0f);
    EXPECT_FLOAT_EQ(anim.getUvData()->offset[0], 0.1f);
    EXPECT_FLOAT_EQ(anim.getUvData()->offset[1], -0.1f);
    EXPECT_EQ(anim.getActiveAnimation(), 0);

    log->clear();
    // An index past the end is logged and replaced by the last of the three frames, index 2, whose
    // u is 0.2.
    anim.setActiveFrame(7);
    EXPECT_TRUE(log->contains("Invalid frame id: 7"));
    EXPECT_FLOAT_EQ(anim.getUvData()->offset[0], 0.2f) << "the last frame instead";
}

TEST_F(UvAnim, RecordReachesTheRenderComponentAndIsWithdrawn)
{
    cObject* object = newObject();
    auto* render = new cUvRenderComponent();
    // The render component is in place before the animation component joins, so the record can be
    // handed over on joining.
    object->setComponent(OBJECT_RENDER_COMPONENT, render);
    auto* anim = createKernelObject<cUvAnimComponent>(ClassID::UV_ANIM_COMPONENT);
    ASSERT_NE(anim, nullptr);
    addFrames(*anim, 2);
    object->setComponent(OBJECT_UVANIM_COMPONENT, anim);
    ASSERT_EQ(render->uv, anim->getUvData());

    anim->addAnimation("(default)", 0, 2);
    anim->playAnimation("(default)", 1, 0);
    clock->step = 1.0f;
    anim->resolve();
    // Nothing is handed over again after the pass: the render component holds the record's address
    // and sees the new offset there.
    EXPECT_FLOAT_EQ(render->uv->offset[0], 0.1f) << "the renderer reads the live record";

    // Released while the render component stays: it must forget the record.
    object->detachComponent(OBJECT_UVANIM_COMPONENT);
    releaseKernelObject(anim);
    // The record belongs to the released component, so a pointer kept here would dangle.
    EXPECT_EQ(render->uv, nullptr);
    releaseKernelObject(object);
}

// A repeated insert adds no second link and a repeated remove asks for no unknown one, so callers
// need not keep track.
TEST_F(UvAnim, InsertLinksTheTimerOnce)
{
    cUvAnimComponent anim;
    cRecordingGraph graph;
    anim.insert(&graph, 3);
    anim.insert(&graph, 3);
    ASSERT_EQ(graph.links.size(), 1u);
    EXPECT_TRUE(graph.has(timerNode(), &anim));
    EXPECT_EQ(graph.flags[0], 3);
    anim.remove(&graph);
    anim.remove(&graph);
    EXPECT_TRUE(graph.links.empty());
    EXPECT_EQ(graph.nUnknownRemove, 0);
}
