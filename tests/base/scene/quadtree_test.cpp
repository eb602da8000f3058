// The quadtree visibility manager: trees, leaf states over passes, camera pairs and bounds.
#include <memory>

#include "base/resource/geometry.h"
#include "base/resource/loddata.h"
#include "base/resource/material.h"
#include "base/scene/quadtreeperobjectfrustumtesterspacepartitionmanager.h"
#include "base/scene/spacepartitionmanager.h"
#include "spacetestsupport.h"
#include "support/logcapture.h"

namespace {

// Lets a test choose the LOD data of an object. The levels in that data decide which of the
// manager's two trees takes the object.
class cLodRenderComponent : public cFakeRenderComponent {
public:
    ILodData* getLodData() override { return lod; }
    ILodData* lod = nullptr;
};

class QuadTree : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        createDefaultNearData();
        // The default level brings an object into getTree(false) and the shadow level into
        // getTree(true), so these three sets cover both trees, the first alone and the second
        // alone.
        both.setLevel(LOD_KEY_DEFAULT, &geometry, &material);
        both.setLevel(LOD_KEY_SHADOW, &geometry, &material);
        drawnOnly.setLevel(LOD_KEY_DEFAULT, &geometry, &material);
        shadowOnly.setLevel(LOD_KEY_SHADOW, &geometry, &material);
        manager = std::make_unique<cQuadTreePerObjectTesterSpacepartitionManager>();
    }
    void TearDown() override
    {
        // The manager goes first, while the components it was given still exist. The objects
        // follow, and the near data and the base fixture come last, in the reverse order of SetUp.
        manager.reset();
        for (cObject* o : objects) releaseKernelObject(o);
        destroyDefaultNearData();
        SceneFixture::TearDown();
    }

    // Plain pointers for the test to use; the object is released in TearDown through the objects
    // list.
    struct tPlaced {
        cObject* object;
        cSpacePartitionComponent* space;
        cLodRenderComponent* render;
    };
    // A box of half extent 1 at the position; its shadow box the same, in world space.
    tPlaced place(Vector4 position, bool dynamic = false, ILodData* lod = nullptr)
    {
        cObject* object = newObject();
        objects.push_back(object);
        auto* space = new cSpacePartitionComponent();
        space->setLocalBox(Vector4(-1, -1, -1, 0), Vector4(1, 1, 1, 0));
        space->setShadowBox(position - Vector4(1, 1, 1, 0), position + Vector4(1, 1, 1, 0));
        auto* render = new cLodRenderComponent();
        render->lod = lod ? lod : &both;
        object->setComponent(OBJECT_RENDER_COMPONENT, render);
        object->setComponent(OBJECT_SPACE_PARTITION_COMPONENT, space);
        object->getTransform()->setPosition(position);
        manager->addSpacePartitionComponent(space, dynamic);
        return {object, space, render};
    }
    // One resolve is one pass. Passes alternate between testing visible and invisible components,
    // so a change may need more than one before it shows.
    void passes(int n)
    {
        for (int i = 0; i < n; ++i) manager->resolve();
    }
    static int childCount(const cQuadTreeLeaf* leaf)
    {
        int n = 0;
        for (const cQuadTreeLeaf* child : leaf->children) n += child ? 1 : 0;
        return n;
    }
    // Adds the leaf's own list to those of its children. An empty child slot is a null pointer and
    // counts as 0, so the recursion needs no check at the call.
    static uint32_t countObjects(const cQuadTreeLeaf* leaf)
    {
        if (!leaf) return 0;
        uint32_t n = leaf->objects.count;
        for (const cQuadTreeLeaf* child : leaf->children) n += countObjects(child);
        return n;
    }

    cGeometry geometry;
    cMaterial material;
    cLodData both, drawnOnly, shadowOnly;
    std::unique_ptr<cQuadTreePerObjectTesterSpacepartitionManager> manager;
    std::vector<cObject*> objects;
};

TEST_F(QuadTree, PlacedBoxesAgainstTheFrustum)
{
    // Spread over the level so that the tree splits into leaves on both sides of the camera.
    tPlaced ahead = place(Vector4(0, 0, 10, 0));
    tPlaced farAhead = place(Vector4(-30, 0, 300, 0));
    tPlaced behind = place(Vector4(0, 0, -40, 0));
    tPlaced behindLeft = place(Vector4(-300, 0, -300, 0));
    tPlaced right = place(Vector4(300, 0, 20, 0));
    tPlaced beyond = place(Vector4(0, 0, 1200, 0)); // past the far plane
    tPlaced edge = place(Vector4(10.5f, 0, 10, 0)); // straddles the right side
    cFakeCamera camera;
    cFakeRenderTarget target;
    manager->addCamera(&camera, &target);
    // Pairing shows components before any frustum test has run, so even those behind the camera or
    // far to its side start at 1; the passes below then hide them.
    for (tPlaced* p : {&ahead, &behind, &right}) EXPECT_EQ(target.visibility(p->render), 1) << "shown on pairing";

    passes(6);
    // Seven static objects are more than one leaf keeps, so the results below also depend on the
    // walk through child leaves.
    EXPECT_GT(childCount(manager->getTree(false).root), 0);
    EXPECT_EQ(target.visibility(ahead.render), 1);
    EXPECT_EQ(target.visibility(farAhead.render), 1);
    // The box covers x 9.5 to 11.5, and being partly inside is enough to be shown.
    EXPECT_EQ(target.visibility(edge.render), 1);
    EXPECT_EQ(target.visibility(behind.render), 0);
    EXPECT_EQ(target.visibility(behindLeft.render), 0);
    EXPECT_EQ(target.visibility(right.render), 0);
    EXPECT_EQ(target.visibility(beyond.render), 0);

    // Turning round swaps the halves.
    camera.setYaw(3.1415927f);
    passes(6);
    EXPECT_EQ(target.visibility(ahead.render), 0);
    EXPECT_EQ(target.visibility(behind.render), 1);
    EXPECT_EQ(target.visibility(behindLeft.render), 1);

    // A reset hides everything, and the next passes decide afresh.
    manager->setAllComponentVisible();
    EXPECT_EQ(target.visibility(behind.render), 0);
    passes(4);
    EXPECT_EQ(target.visibility(behind.render), 1);
    EXPECT_EQ(target.visibility(ahead.render), 0);
}

TEST_F(QuadTree, SixObjectsSplitALeafFiveDoNot)
{
    for (int i = 0; i < 5; ++i) place(Vector4(float(i * 20), 0, float(i * 10), 0));
    manager->resolve();
    const cQuadTreeLeaf* root = manager->getTree(false).root;
    for (const cQuadTreeLeaf* child : root->children) EXPECT_EQ(child, nullptr);
    EXPECT_EQ(root->objects.count, 5u);

    place(Vector4(-100, 0, -100, 0));
    manager->resolve();
    // The root is fetched again because the tree may be rebuilt after an addition, and the earlier
    // pointer need not survive that.
    root = manager->getTree(false).root;
    int nChild = 0;
    for (const cQuadTreeLeaf* child : root->children) {
        if (!child) continue;
        ++nChild;
        EXPECT_EQ(child->depth, 1u);
        EXPECT_GT(child->objects.count, 0u); // empty children are not kept
    }
    EXPECT_GT(nChild, 0);
    EXPECT_EQ(countObjects(root), 6u); // a late addition keeps every object reachable
}

TEST_F(QuadTree, TreesKeepOnlyWhatTheirPassDraws)
{
    tPlaced plain = place(Vector4(0, 0, 10, 0), false, &drawnOnly);
    tPlaced caster = place(Vector4(5, 0, 10, 0), false, &shadowOnly);
    tPlaced full = place(Vector4(-5, 0, 10, 0), false, &both);
    manager->resolve();
    // Three objects do not split a leaf, so the root's own list holds everything and find can be
    // asked there directly. It returns an index, or a negative value when the component is absent.
    const cQuadTreeLeaf* a = manager->getTree(false).root;
    const cQuadTreeLeaf* b = manager->getTree(true).root;
    EXPECT_EQ(countObjects(a), 2u);
    EXPECT_GE(a->objects.find(plain.space), 0);
    EXPECT_LT(a->objects.find(caster.space), 0);
    EXPECT_EQ(countObjects(b), 2u);
    EXPECT_GE(b->objects.find(caster.space), 0);
    EXPECT_LT(b->objects.find(plain.space), 0);
    EXPECT_GE(b->objects.find(full.space), 0);
}

TEST_F(QuadTree, DynamicComponentsLeaveAndEnterOnAlternatePasses)
{
    tPlaced mover = place(Vector4(0, 0, 10, 0), true);
    cFakeCamera camera;
    cFakeRenderTarget target;
    manager->addCamera(&camera, &target);
    EXPECT_EQ(target.visibility(mover.render), 1);
    // The first pass tests visible components, the next one invisible ones, and so on in turn. The
    // steps below depend on this order, so an extra resolve here would shift their expected
    // values.
    manager->resolve(); // visible pass
    EXPECT_EQ(target.visibility(mover.render), 1);

    mover.object->getTransform()->setPosition(Vector4(0, 0, -50, 0));
    manager->resolve(); // invisible pass: visible components are not looked at
    EXPECT_EQ(target.visibility(mover.render), 1);
    manager->resolve(); // visible pass: leaving, it is hidden
    EXPECT_EQ(target.visibility(mover.render), 0);

    // Entering, it is shown by the next pass, which tests the invisible ones.
    mover.object->getTransform()->setPosition(Vector4(0, 0, 50, 0));
    manager->resolve();
    EXPECT_EQ(target.visibility(mover.render), 1);
    EXPECT_FLOAT_EQ(target.calls.back().distance, 100.0f);

    manager->removeSpacePartitionComponent(mover.space);
    target.calls.clear();
    // Two passes are one of each kind, so neither may still report the removed component.
    passes(2);
    EXPECT_TRUE(target.calls.empty());
}

TEST_F(QuadTree, CameraPairsByTargetKind)
{
    tPlaced ahead = place(Vector4(0, 0, 10, 0));
    tPlaced mover = place(Vector4(0, 0, 20, 0), true);
    cFakeCamera camera;
    // With the same camera, 4 and 5 end up sharing one pair, while 0 gets its own.
    cFakeRenderTarget shadowA(4), shadowB(5), plain(0);
    manager->addCamera(&camera, &shadowA);
    passes(4);
    // The second target joins after the pair has settled and no pass follows, so its state has to
    // be handed over by addCamera itself.
    manager->addCamera(&camera, &shadowB); // joins the shadow pair
    EXPECT_EQ(manager->getPairCount(), 1);
    EXPECT_EQ(manager->getPairRenderTargetCount(0), 2);
    EXPECT_EQ(shadowB.visibility(ahead.render), 1); // told what the pair shows
    EXPECT_EQ(shadowB.visibility(mover.render), 1);
    manager->addCamera(&camera, &plain); // a pair of its own, on the other tree
    EXPECT_EQ(manager->getPairCount(), 2);

    LogScope log;
    cFakeRenderTarget stranger;
    // This target was never paired, so the call is refused with a logged assert and both pairs
    // stay.
    manager->removeCamera(&camera, &stranger);
    EXPECT_TRUE(log->contains("pair != NULL"));
    EXPECT_EQ(manager->getPairCount(), 2);

    manager->removeCamera(&camera, &shadowA);
    // A pair lasts until its last target leaves: after shadowA is gone shadowB still holds it, and
    // this call brings the count from 2 to 1. Leaving also hides the components on the departing
    // target.
    manager->removeCamera(&camera, &shadowB);
    EXPECT_EQ(shadowB.visibility(mover.render), 0);
    EXPECT_EQ(manager->getPairCount(), 1);
    // The plain pair moved to index 0 and still decides for its target.
    passes(6);
    EXPECT_EQ(plain.visibility(ahead.render), 1);
}

TEST_F(QuadTree, BoundsOfWhatAFrustumSees)
{
    place(Vector4(0, 0, 10, 0));
    place(Vector4(4, 2, 20, 0));
    place(Vector4(0, 0, -40, 0)); // behind
    manager->resolve();
    cFakeCamera camera;
    tBoxPlanes frustum;
    buildCameraFrustum(&camera, false, &frustum);
    Vector4 centre, half;
    // The boxes at (0, 0, 10) and (4, 2, 20) reach 1 unit each way, so together they span x -1 to
    // 5 and z 9 to 21. Including the one behind would pull the lower z to -41.
    manager->getVisibleBounds(frustum.corners, &centre, &half, true, 0);
    EXPECT_NEAR(centre.x - half.x, -1.0f, 1e-3f);
    EXPECT_NEAR(centre.x + half.x, 5.0f, 1e-3f);
    EXPECT_NEAR(centre.z - half.z, 9.0f, 1e-3f);
    EXPECT_NEAR(centre.z + half.z, 21.0f, 1e-3f);

    manager->getShadowCasterBounds(&camera, &centre, &half, 0);
    // The far end is 20 + 1 = 21 and the top is 2 + 1 = 3; the near end is not checked for
    // casters.
    EXPECT_NEAR(centre.z + half.z, 21.0f, 1e-3f);
    EXPECT_NEAR(centre.y + half.y, 3.0f, 1e-3f);

    manager->clear();
    manager->getShadowCasterBounds(&camera, &centre, &half, 0);
    // With no caster left the result is an inverted box: a negative half extent around centre 0. A
    // caller must not take it for a size, whereas getVisibleBounds below reports 0.
    EXPECT_FLOAT_EQ(half.x, -100000.0f);
    EXPECT_FLOAT_EQ(centre.x, 0.0f);
    manager->getVisibleBounds(frustum.corners, &centre, &half, false, 0);
    EXPECT_FLOAT_EQ(half.z, 0.0f);
}

TEST_F(QuadTree, LightsReachTheSharedNearData)
{
    cFakeLightComponent sun, lamp;
    cNearData* shared = getDefaultNearData();
    // This component is not given to the manager; it is here for setNumLights, called before the
    // two light slots are used.
    cSpacePartitionComponent sizer;
    sizer.setNumLights(2);
    manager->addLightComponent(&sun);
    // If the repeat were stored, it would take slot 1 and lamp would not be found there.
    manager->addLightComponent(&sun); // once only
    manager->addLightComponent(&lamp);
    EXPECT_EQ(shared->lights[0], &sun);
    EXPECT_EQ(shared->lights[1], &lamp);
    manager->removeLightComponent(&sun);
    // Removal closes the gap: lamp moves from slot 1 to slot 0 and the freed slot becomes null.
    EXPECT_EQ(shared->lights[0], &lamp);
    EXPECT_EQ(shared->lights[1], nullptr);

    LogScope log;
    manager->addPointLightComponent(&lamp);
    place(Vector4(0, 0, 0, 0));
    EXPECT_TRUE(log->contains("ASSERT FAILED"));
}

} // namespace
