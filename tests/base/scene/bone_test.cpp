#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/scene/bone.h"
#include "base/scene/skinanim.h"
#include "implementation/render/drawdata.h"
#include "kernel/kerneltimer.h"
#include "support/logcapture.h"
#include "scenetestsupport.h"

namespace {

constexpr float PI = 3.14159265f;

class cSteppedKernelTimer : public cWin32KernelTimer {
public:
    explicit cSteppedKernelTimer(float step) : step(step) {}
    float getDeltaSeconds() override { return step; }
    float step;
};

// Keeps the skin record it is handed, as the renderer's component does.
class cSkinRenderComponent : public cFakeRenderComponent {
public:
    void setSkinData(ISkinData* data) override { skin = data; }
    ISkinData* skin = nullptr;
};

class Bones : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        setKernelFactory(ClassID::BONE, createBone);
        setKernelFactory(ClassID::SKINANIM_COMPONENT, createSkinAnimComponent);
        clock = new cSteppedKernelTimer(0.0f);
        setKernelService(ClassID::KERNEL_TIMER, clock);
    }
    void TearDown() override
    {
        unregisterKernelClass(ClassID::KERNEL_TIMER);
        unregisterKernelClass(ClassID::SKINANIM_COMPONENT);
        unregisterKernelClass(ClassID::BONE);
        SceneFixture::TearDown();
    }
    cBone* newBone(int32_t index)
    {
        auto* bone = createKernelObject<cBone>(ClassID::BONE);
        bone->setBoneIndex(index);
        return bone;
    }
    // Hangs the child under the parent through the parent's object tree component.
    void attach(cBone* parent, cBone* child)
    {
        if (!parent->getComponent(OBJECT_TREE_COMPONENT))
            parent->setComponent(OBJECT_TREE_COMPONENT, createKernelObject<IComponent>(ClassID::OBJECT_TREE_COMPONENT));
        static_cast<cObjectTreeComponent*>(parent->getComponent(OBJECT_TREE_COMPONENT))->addChild(child);
    }
    // A skin object whose render component keeps the skin record.
    cObject* newSkin()
    {
        cObject* skin = newObject();
        renderComponent = new cSkinRenderComponent();
        skin->setComponent(OBJECT_RENDER_COMPONENT, renderComponent);
        return skin;
    }

    cSteppedKernelTimer* clock = nullptr;
    cSkinRenderComponent* renderComponent = nullptr;
};

Vector4 translationOf(const Matrix4& m)
{
    return m.getTranslation();
}

} // namespace

TEST(BoneChannel, EvaluatesKeysByTheSegmentRule)
{
    using K = cBone::tKey;
    const K one[] = {{2.0f, 7.0f, 0.0f}};
    const K ramp[] = {{0.0f, 0.0f, 0.0f}, {1.0f, 10.0f, 0.0f}, {2.0f, 20.0f, 0.0f}, {3.0f, 0.0f, 0.0f}};
    struct {
        const char* what;
        const K* keys;
        uint32_t n;
        float t, start, end, expected;
    } cases[] = {
        {"empty channel", nullptr, 0, 1.0f, 0.0f, 3.0f, 0.0f},
        {"one key, before it", one, 1, 0.0f, 0.0f, 3.0f, 7.0f},
        {"one key, after it", one, 1, 5.0f, 0.0f, 3.0f, 7.0f},
        // The segment test is "after the previous key, at or before the next".
        {"exactly the first key's time gives the last key", ramp, 4, 0.0f, 0.0f, 3.0f, 0.0f},
        {"after the last key", ramp, 4, 4.0f, 0.0f, 3.0f, 0.0f},
        {"on a key: the segment's end", ramp, 4, 1.0f, 0.0f, 3.0f, 10.0f},
        // Neighbours at the range ends do not take part: p0 = p1, p3 = p2.
        {"neighbours outside the range", ramp, 4, 1.5f, 0.0f, 3.0f, 15.0f},
        // Both neighbours inside: the full Catmull-Rom of 0, 10, 20, 0.
        {"neighbours inside the range", ramp, 4, 1.5f, -1.0f, 4.0f, 16.875f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(cBone::evaluate(c.keys, c.n, c.t, c.start, c.end), c.expected, 1e-4f) << c.what;
}

TEST_F(Bones, ClockRunsAtFourTimesRealTimeAndStartsOverAfterTen)
{
    cBone* bone = newBone(0);
    clock->step = 0.75f;
    std::vector<float> times;
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(bone->resolve());
        times.push_back(bone->getTime());
    }
    EXPECT_EQ(times, (std::vector<float>{3.0f, 6.0f, 9.0f, 0.0f, 3.0f}));
    releaseKernelObject(bone);
}

TEST_F(Bones, SkinMatrixIsTheAnimatedWorldTimesTheInverseRestWorld)
{
    cBone* root = newBone(1);
    cBone* child = newBone(0);
    attach(root, child);
    // The root rests at x = 1 and animates to x = 3, turning a quarter about z;
    // the child rests (and stays) one unit along x from it.
    root->addKey(0, 0.0f, 1.0f);
    root->addKey(0, 1.0f, 3.0f);
    root->addKey(5, 0.0f, 0.0f);
    root->addKey(5, 1.0f, PI / 2);
    child->addKey(0, 0.0f, 1.0f);

    cObject* skin = newSkin();
    auto* anim = createKernelObject<cSkinAnimComponent>(ClassID::SKINANIM_COMPONENT);
    anim->setSkinObject(skin, root);
    ASSERT_NE(renderComponent->skin, nullptr);
    EXPECT_EQ(renderComponent->skin->nMatrix, 2u);
    EXPECT_EQ(renderComponent->skin->matrices, anim->getMatrices());

    clock->step = 0.5f; // bone time 2: past the last keys
    root->resolve();
    child->resolve();
    const Matrix4* table = anim->getMatrices();

    // Table slots follow the bone numbers: the root's is slot 1.
    const Vector4 rootRest(1, 0, 0, 1), childRest(2, 0, 0, 1);
    const Vector4 movedRoot = table[1] * rootRest, movedChild = table[0] * childRest;
    EXPECT_NEAR(movedRoot.x, 3.0f, 1e-5f);
    EXPECT_NEAR(movedRoot.y, 0.0f, 1e-5f);
    // The child follows its turned parent: one unit along y from x = 3.
    EXPECT_NEAR(movedChild.x, 3.0f, 1e-5f);
    EXPECT_NEAR(movedChild.y, 1.0f, 1e-5f);
    EXPECT_NEAR(translationOf(child->getBindWorld()).x, 2.0f, 1e-5f);

    releaseKernelObject(anim);
    releaseKernelObject(skin);
    // The table is gone: the bones must no longer write into it.
    root->resolve();
    releaseKernelObject(root);
}

TEST_F(Bones, BonesAreCollectedDepthFirstAndCheckedAgainstTheTable)
{
    cBone* root = newBone(0);
    cBone* a = newBone(1);
    cBone* a1 = newBone(2);
    cBone* b = newBone(7); // beyond the four-entry table
    attach(root, a);
    attach(a, a1);
    attach(root, b);

    cObject* skin = newSkin();
    auto* anim = createKernelObject<cSkinAnimComponent>(ClassID::SKINANIM_COMPONENT);
    LogScope log;
    anim->setSkinObject(skin, root);
    EXPECT_TRUE(log->contains("Bone index 7 out of range 0..3")) << log->all();
    ASSERT_EQ(anim->getNumBones(), 4u);
    EXPECT_EQ(anim->getBone(0), root);
    EXPECT_EQ(anim->getBone(1), a);
    EXPECT_EQ(anim->getBone(2), a1);
    EXPECT_EQ(anim->getBone(3), b);
    EXPECT_EQ(anim->getBone(4), nullptr);
    EXPECT_TRUE(log->contains("idx < nBones"));
    b->resolve(); // writes nowhere

    // A skin object without a render component still gets its table.
    cObject* bare = newObject();
    log->clear();
    anim->setSkinObject(bare, root);
    EXPECT_TRUE(log->contains("renderComponent != NULL"));
    EXPECT_EQ(renderComponent->skin, nullptr) << "the old render component lets go of the old table";
    anim->setObject(bare);
    EXPECT_TRUE(log->contains("object != skin"));

    releaseKernelObject(anim);
    releaseKernelObject(bare);
    releaseKernelObject(skin);
    releaseKernelObject(root);
}

TEST_F(Bones, PlayingLoopsClampsAndQueues)
{
    cBone* root = newBone(0);
    cObject* skin = newSkin();
    auto* anim = createKernelObject<cSkinAnimComponent>(ClassID::SKINANIM_COMPONENT);
    anim->setSkinObject(skin, root);
    anim->addAnimation("walk", 1.0f, 2.0f);
    anim->addAnimation("jump", 3.0f, 3.5f);
    uint8_t atEnd = 9;
    EXPECT_EQ(anim->getActiveAnimation(&atEnd), nullptr);

    // A queue value with nothing active starts at once.
    anim->playAnimation("walk", 1.0f, 1);
    EXPECT_STREQ(anim->getActiveAnimation(&atEnd), "walk");
    EXPECT_FLOAT_EQ(anim->getTime(), 1.0f);
    EXPECT_FLOAT_EQ(root->getTime(), 1.0f);
    EXPECT_FLOAT_EQ(root->getRangeStart(), 1.0f);
    EXPECT_FLOAT_EQ(root->getRangeEnd(), 2.0f);

    clock->step = 0.25f;
    anim->resolve();
    // The looping animation already active is not restarted...
    anim->playAnimation("walk", 0.0f, 1);
    EXPECT_FLOAT_EQ(anim->getTime(), 1.25f);
    // ...but played again without the loop flag it is.
    anim->playAnimation("walk", 0.0f, 0);
    EXPECT_FLOAT_EQ(anim->getTime(), 1.0f);

    // Not looping: it stays at its end and says so.
    clock->step = 0.75f;
    anim->resolve();
    anim->resolve();
    EXPECT_STREQ(anim->getActiveAnimation(&atEnd), "walk");
    EXPECT_EQ(atEnd, 1);
    EXPECT_FLOAT_EQ(anim->getTime(), 2.0f);

    // The same name with the loop flag counts as already playing, even at its end.
    anim->playAnimation("walk", 0.0f, 1);
    EXPECT_FLOAT_EQ(anim->getTime(), 2.0f);

    // Looping: it goes back to its start.
    anim->playAnimation("jump", 0.0f, 0);
    anim->playAnimation("walk", 0.0f, 1);
    anim->resolve();
    anim->resolve();
    EXPECT_FLOAT_EQ(anim->getTime(), 1.0f);
    EXPECT_STREQ(anim->getActiveAnimation(&atEnd), "walk");
    EXPECT_EQ(atEnd, 0);

    // A queued animation waits for the active one to pass its end.
    anim->playAnimation("jump", 1.0f, 0);
    EXPECT_STREQ(anim->getActiveAnimation(&atEnd), "walk");
    anim->resolve();
    EXPECT_STREQ(anim->getActiveAnimation(&atEnd), "walk");
    anim->resolve();
    EXPECT_STREQ(anim->getActiveAnimation(&atEnd), "jump");
    EXPECT_FLOAT_EQ(anim->getTime(), 3.0f);
    EXPECT_FLOAT_EQ(root->getRangeEnd(), 3.5f);

    // An unknown name changes nothing that is playing.
    anim->playAnimation("swim", 0.0f, 0);
    EXPECT_STREQ(anim->getActiveAnimation(&atEnd), "jump");
    EXPECT_FLOAT_EQ(anim->getTime(), 3.0f);

    releaseKernelObject(anim);
    releaseKernelObject(skin);
    releaseKernelObject(root);
}

TEST_F(Bones, RootMotionTurnsHorizontalKeysIntoDifferencesWithSlopes)
{
    cBone* root = newBone(0);
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 4; ++i) root->addKey(uint8_t(c), float(i), 2.0f * float(i));
    cObject* skin = newSkin();
    auto* anim = createKernelObject<cSkinAnimComponent>(ClassID::SKINANIM_COMPONENT);
    anim->setSkinObject(skin, root);

    anim->addAnimation("walk", 1.0f, 2.0f);
    // Keys 0 .. 3 take part (one beyond the range on each side); key 3 has no successor.
    for (uint8_t c : {uint8_t(0), uint8_t(2)}) {
        const cBone::tKey* k = root->getKeys(c);
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(k[i].value, -2.0f) << "channel " << int(c) << " key " << i;
            EXPECT_FLOAT_EQ(k[i].slope, -2.0f) << "channel " << int(c) << " key " << i;
        }
        EXPECT_FLOAT_EQ(k[3].value, 6.0f);
    }
    EXPECT_FLOAT_EQ(root->getKeys(1)[0].value, 0.0f) << "the vertical channel is left alone";
    EXPECT_FLOAT_EQ(root->getKeys(1)[2].value, 4.0f);

    anim->playAnimation("walk", 0.0f, 1);
    clock->step = 0.5f;
    anim->resolve(); // time 1.5: the segment ending at key 2
    EXPECT_FLOAT_EQ(anim->getRootVelocity(0), -2.0f);
    EXPECT_FLOAT_EQ(anim->getRootVelocity(4), 0.0f) << "no slopes on the rotation channels";

    // The same name again converts the keys again.
    anim->addAnimation("walk", 1.0f, 2.0f);
    EXPECT_EQ(anim->getNumAnimations(), 1);
    EXPECT_FLOAT_EQ(root->getKeys(0)[0].value, 0.0f);
    EXPECT_FLOAT_EQ(root->getKeys(0)[2].value, -8.0f);

    releaseKernelObject(anim);
    releaseKernelObject(skin);
    releaseKernelObject(root);
}

TEST_F(Bones, AnimationListHoldsAtMost255)
{
    cSkinAnimComponent anim;
    static char names[256][8];
    for (int i = 0; i < 256; ++i) std::snprintf(names[i], sizeof(names[i]), "a%d", i);
    for (int i = 0; i < 255; ++i) anim.addAnimation(names[i], float(i), float(i + 1));
    LogScope log;
    anim.addAnimation(names[255], 0.0f, 1.0f);
    EXPECT_EQ(anim.getNumAnimations(), 255);
    EXPECT_TRUE(log->contains("Animation a255 not added"));
}

// Every bone is linked before its child bones, so the whole skeleton poses
// each pass, parents first.
TEST_F(Bones, InsertLinksTimerComponentRootAndChildBonesOnceAndRemoveUndoesIt)
{
    cBone* root = newBone(0);
    cBone* child = newBone(1);
    attach(root, child);
    cObject* skin = newSkin();
    auto* anim = createKernelObject<cSkinAnimComponent>(ClassID::SKINANIM_COMPONENT);
    anim->setSkinObject(skin, root);

    cRecordingGraph graph;
    anim->insert(&graph, 1);
    anim->insert(&graph, 1);
    EXPECT_EQ(graph.links.size(), 3u);
    EXPECT_TRUE(graph.has(timerNode(), anim));
    EXPECT_TRUE(graph.has(anim, root));
    EXPECT_TRUE(graph.has(root, child));
    EXPECT_EQ(graph.flags, (std::vector<uint8_t>{1, 1, 1}));
    EXPECT_TRUE(root->isInserted());
    EXPECT_TRUE(child->isInserted());

    anim->remove(&graph);
    EXPECT_TRUE(graph.links.empty());
    EXPECT_EQ(graph.nUnknownRemove, 0);
    root->remove(&graph);
    child->remove(&graph);
    EXPECT_FALSE(root->isInserted());

    // Inserted through a stand-in that passed the links on, the component is
    // taken out of the graph that holds them.
    cRecordingGraph standIn, kernel;
    anim->insert(&standIn, 1);
    kernel.links = standIn.links;
    kernel.flags = standIn.flags;
    anim->remove(&kernel);
    EXPECT_TRUE(kernel.links.empty());
    EXPECT_EQ(kernel.nUnknownRemove, 0);
    root->remove(&standIn);
    child->remove(&standIn);

    releaseKernelObject(anim);
    releaseKernelObject(skin);
    releaseKernelObject(root);
}

TEST_F(Bones, BoneIsAnObjectWithItsOwnTransforms)
{
    cBone* bone = newBone(0);
    EXPECT_EQ(bone->classId, ClassID::BONE);
    EXPECT_EQ(std::string(bone->getName()).find("# Bone"), std::string(bone->getName()).size() - 6);
    EXPECT_EQ(bone->getUserValue(), -1);
    EXPECT_EQ(bone->getSecondTransform(), bone->getBindTransform());

    LogScope log;
    ITransform* own = bone->getTransform();
    bone->setTransform(nullptr);
    EXPECT_TRUE(log->contains("ASSERT FAILED"));
    EXPECT_EQ(bone->getTransform(), own);
    bone->setObjectName("spine");
    EXPECT_STREQ(bone->getObjectName(), "spine");
    bone->setObjectName(nullptr);
    EXPECT_TRUE(log->contains("name != NULL"));
    EXPECT_EQ(bone->getObjectName(), nullptr);

    // A render component in slot 1 follows the animated transform.
    auto* render = new cFakeRenderComponent();
    bone->setComponent(OBJECT_RENDER_COMPONENT, render);
    bone->addKey(1, 0.0f, 5.0f);
    bone->resolve();
    EXPECT_FLOAT_EQ(render->world[13], 5.0f);
    EXPECT_EQ(bone->detachComponent(OBJECT_RENDER_COMPONENT), render);
    bone->addKey(1, 1.0f, 6.0f);
    clock->step = 1.0f;
    bone->resolve();
    EXPECT_FLOAT_EQ(render->world[13], 5.0f) << "a detached component is no longer written";
    delete render;

    // Destroying a bone releases its child bones and its components.
    cBone* child = newBone(1);
    attach(bone, child);
    sceneEvents().clear();
    bone->setComponent(OBJECT_RENDER_COMPONENT, new cFakeRenderComponent("bone render"));
    releaseKernelObject(bone);
    EXPECT_EQ(sceneEvents(), std::vector<std::string>{"delete bone render"});
}
