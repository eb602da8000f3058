// The space partition component's boxes and the plain visibility manager.
#include <cmath>

#include "base/baseinit.h"
#include "base/scene/cameracontainer.h"
#include "base/scene/quadtreeperobjectfrustumtesterspacepartitionmanager.h"
#include "base/scene/spacepartitioncomponent.h"
#include "base/scene/spacepartitionmanager.h"
#include "spacetestsupport.h"
#include "implementation/kernel/objecttracking.h"
#include "support/logcapture.h"

namespace {

// Reports a draw mode the test can choose. With mode left at 0 it is treated as an ordinary
// component; the cube map test sets another value to have it skipped.
class cModeRenderComponent : public cFakeRenderComponent {
public:
    int32_t getDrawMode() override { return mode; }
    int32_t mode = 0;
};

// Adds the default near data and a list of placed objects to the scene fixture. Objects made
// through place() are released in TearDown, so tests must not delete them.
class SpacePartition : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // Comes before the first cSpacePartitionComponent, as a new component starts out on this
        // shared record. TearDown keeps the reverse order: objects first, then the record, then
        // the kernel.
        createDefaultNearData();
    }
    void TearDown() override
    {
        for (cObject* o : objects) releaseKernelObject(o);
        destroyDefaultNearData();
        SceneFixture::TearDown();
    }

    // Handles to one placed object. The object is released by the fixture, and the two component
    // pointers are for use during the test.
    struct tPlaced {
        cObject* object;
        cSpacePartitionComponent* space;
        cFakeRenderComponent* render;
    };
    // A unit box (half extent 1) at the position, drawn by a fake render component.
    tPlaced place(Vector4 position, cFakeRenderComponent* render = nullptr)
    {
        cObject* object = newObject();
        objects.push_back(object);
        auto* space = new cSpacePartitionComponent();
        space->setLocalBox(Vector4(-1, -1, -1, 0), Vector4(1, 1, 1, 0));
        if (!render) render = new cFakeRenderComponent();
        object->setComponent(OBJECT_RENDER_COMPONENT, render);
        object->setComponent(OBJECT_SPACE_PARTITION_COMPONENT, space);
        // Set after the local box and the components, because a move is what makes the stored
        // bounds stale. Setting the box later would have no effect until the object moves again.
        object->getTransform()->setPosition(position);
        return {object, space, render};
    }

    std::vector<cObject*> objects;
};

// Compares x, y and z and leaves w out; a test that cares about w checks it separately.
void expectVector(const Vector4& v, float x, float y, float z, const char* what)
{
    EXPECT_NEAR(v.x, x, 1e-3f) << what;
    EXPECT_NEAR(v.y, y, 1e-3f) << what;
    EXPECT_NEAR(v.z, z, 1e-3f) << what;
}

TEST_F(SpacePartition, UnitBoxUnderIdentityHasItsCornersAndFaces)
{
    tPlaced p = place(Vector4(0, 0, 0, 0));
    Vector4 half, centre;
    p.space->getBounds(&half, &centre);
    expectVector(half, 1, 1, 1, "half extents");
    expectVector(centre, 0, 0, 0, "centre");
    const tBoxPlanes& box = p.space->getBox();
    // The index is made of three bits, x lowest, then y, then z, with a set bit meaning the upper
    // side. So 5 = 101 in binary is high x, low y, high z: (1, -1, 1).
    expectVector(box.corners[0], -1, -1, -1, "corner 0");
    expectVector(box.corners[7], 1, 1, 1, "corner 7");
    expectVector(box.corners[5], 1, -1, 1, "corner 5");
    // -z, +z, +y, -y, +x, -x: every normal points out, every plane one unit away.
    const float normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}};
    for (int f = 0; f < 6; ++f) {
        expectVector(box.normals[f], normals[f][0], normals[f][1], normals[f][2], "normal");
        // A tolerance of 0 asks for exactly 0 in w.
        EXPECT_NEAR(box.normals[f].w, 0.0f, 0.0f);
        EXPECT_NEAR(box.distances[f], 1.0f, 1e-3f) << "face " << f;
    }
}

TEST_F(SpacePartition, BoundsFollowTheTransformNotTheLocalBoxAlone)
{
    tPlaced p = place(Vector4(5, 0, 0, 0));
    p.space->setLocalBox(Vector4(-2, -1, -1, 0), Vector4(2, 1, 1, 0));
    // The box is 2 along its own x. Turned a quarter about y it reaches 2 along world z, so the
    // half extents go from (2, 1, 1) to (1, 1, 2), while the centre stays at the object's x = 5.
    p.object->getTransform()->setRotationAngles(Vector3(0, 1.5707964f, 0));
    Vector4 half, centre;
    p.space->getBounds(&half, &centre);
    // A quarter turn about y swaps the x and z extents.
    expectVector(half, 1, 1, 2, "turned half extents");
    expectVector(centre, 5, 0, 0, "turned centre");
    // Index 12 is the x of the translation in a column-by-column matrix.
    EXPECT_NEAR(p.space->getObjectTranform()[12], 5.0f, 1e-5f);

    // The local box alone does not make the stored bounds stale...
    p.space->setLocalBox(Vector4(-3, -3, -3, 0), Vector4(3, 3, 3, 0));
    p.space->getBounds(&half, &centre);
    expectVector(half, 1, 1, 2, "unchanged");
    // ...the next move does.
    p.object->getTransform()->setPosition(Vector4(0, 0, 7, 0));
    p.space->getBounds(&half, &centre);
    // The quarter turn is still in force, but a cube's extents come out the same after it, so 3 is
    // seen on all axes.
    expectVector(half, 3, 3, 3, "after the move");
    expectVector(centre, 0, 0, 7, "after the move");
}

TEST_F(SpacePartition, ShadowBoxStaysInWorldSpace)
{
    tPlaced p = place(Vector4(50, 0, 0, 0));
    // Given as world-space corners: half extents (4, 2, 6) / 2 = (2, 1, 3), and the same numbers
    // for the centre because the lower corner is the origin. Had the object's x = 50 been added,
    // the centre would be at 52.
    p.space->setShadowBox(Vector4(0, 0, 0, 0), Vector4(4, 2, 6, 0));
    Vector4 half, centre;
    p.space->getBounds(&half, &centre);
    p.space->getShadowBounds(&half, &centre);
    expectVector(half, 2, 1, 3, "shadow half extents");
    expectVector(centre, 2, 1, 3, "shadow centre");
    expectVector(p.space->getShadowBox().corners[7], 4, 2, 6, "shadow corner 7");
}

TEST_F(SpacePartition, ComponentFollowsAndLeavesItsTransform)
{
    cObject* object = newObject();
    uint32_t before = transformOf(object)->getUpdatePointerCount();
    auto* space = new cSpacePartitionComponent();
    object->setComponent(OBJECT_SPACE_PARTITION_COMPONENT, space);
    // Two more update pointers than before; both must be gone once the component is detached and
    // deleted, or the transform would go on writing into freed memory.
    EXPECT_EQ(transformOf(object)->getUpdatePointerCount(), before + 2);
    // Detaching hands the component back, so the test has to delete it itself.
    EXPECT_EQ(object->detachComponent(OBJECT_SPACE_PARTITION_COMPONENT), space);
    delete space;
    EXPECT_EQ(transformOf(object)->getUpdatePointerCount(), before);
    releaseKernelObject(object);
}

TEST_F(SpacePartition, NearDataArrays)
{
    cSpacePartitionComponent a, b;
    // Before a record of its own, a component resizes the shared default.
    a.setNumLights(2);
    EXPECT_EQ(b.getNearData()->nLight, 2);

    auto* own = new cNearData();
    a.setNearData(own);
    a.setNumLights(3);
    // The array's address is kept to show that asking for fewer lights neither shrinks nor
    // reallocates it.
    ILightComponent** lights = own->lights;
    a.setNumLights(1); // never shrinks
    EXPECT_EQ(own->nLight, 3);
    EXPECT_EQ(own->lights, lights);
    a.setNumPointLights(2);
    EXPECT_EQ(own->nPointLight, 2);
    EXPECT_EQ(own->pointLights[1], nullptr);
    // Unlike the light array, this one does go down: a count of 0 drops the array and leaves null.
    a.setNumPointLights(0);
    EXPECT_EQ(own->pointLights, nullptr);
    EXPECT_EQ(own->nPointLight, 0);

    LogScope log;
    // The null is logged and stored all the same, so the component no longer refers to the record
    // and the test can free it.
    a.setNearData(nullptr);
    EXPECT_EQ(a.getNearData(), nullptr);
    EXPECT_TRUE(log->contains("nearData != NULL"));
    // Neither component was put on an object, so asking for the owner's matrix logs the missing
    // object.
    a.getObjectTranform();
    EXPECT_TRUE(log->contains("object != NULL"));
    freeNearData(own); // a no longer holds it
}

// The manager is a member of the fixture, so it is built before SetUp makes the kernel context and
// destroyed after TearDown has released the placed objects. Its constructor and destructor must
// manage without either.
class PlainManager : public SpacePartition {
protected:
    cSpacePartitionManager manager;
};

TEST_F(PlainManager, TwoTargetsOfOneCameraGetTheSameDecisions)
{
    tPlaced ahead = place(Vector4(0, 0, 10, 0));
    tPlaced behind = place(Vector4(0, 0, -10, 0));
    tPlaced aside = place(Vector4(100, 0, 10, 0));
    // Half extent 1 around x = 10.5 makes the box span 9.5 to 11.5. A box that is partly inside
    // counts as visible.
    tPlaced edge = place(Vector4(10.5f, 0, 10, 0)); // straddles the right plane
    for (tPlaced* p : {&ahead, &behind, &aside, &edge}) manager.addSpacePartitionComponent(p->space, false);
    cFakeCamera camera;
    cFakeRenderTarget first, second;
    manager.addCamera(&camera, &first);
    // The same camera with another target makes a second pair, and both targets must receive their
    // own four decisions.
    manager.addCamera(&camera, &second);
    EXPECT_EQ(manager.getPairCount(), 2);

    EXPECT_TRUE(manager.resolve());
    for (cFakeRenderTarget* target : {&first, &second}) {
        EXPECT_EQ(target->visibility(ahead.render), 1);
        EXPECT_EQ(target->visibility(behind.render), 0);
        EXPECT_EQ(target->visibility(aside.render), 0);
        EXPECT_EQ(target->visibility(edge.render), 1);
        ASSERT_EQ(target->calls.size(), 4u);
        EXPECT_NEAR(target->calls[0].distance, 10.0f, 1e-4f); // from the order camera
    }
    // The plane that rejected a box is remembered; a visible box clears it.
    EXPECT_EQ(ahead.space->lastRejectingPlane, 255);
    EXPECT_LT(behind.space->lastRejectingPlane, 6);
    uint8_t behindPlane = behind.space->lastRejectingPlane;
    // The second pass starts with the remembered plane and must reach the same rejection, leaving
    // the index as it was.
    EXPECT_TRUE(manager.resolve());
    EXPECT_EQ(behind.space->lastRejectingPlane, behindPlane);
    EXPECT_EQ(first.visibility(behind.render), 0);
}

TEST_F(PlainManager, SeenByAnEarlierPairIsVisibleToEveryLaterPair)
{
    tPlaced ahead = place(Vector4(0, 0, 10, 0));
    tPlaced behind = place(Vector4(0, 0, -10, 0));
    manager.addSpacePartitionComponent(ahead.space, false);
    manager.addSpacePartitionComponent(behind.space, true);
    cFakeCamera forward, backward;
    // Half a turn, so this camera looks along -z, towards the box the forward camera cannot see.
    backward.setYaw(3.1415927f);
    cFakeRenderTarget forwardTarget, backwardTarget;
    // The order of these two calls matters: what the first pair has seen is passed to the second,
    // but not the other way round. So the box at z = -10, seen by the backward pair, stays 0 for
    // the forward target.
    manager.addCamera(&forward, &forwardTarget);
    manager.addCamera(&backward, &backwardTarget);
    manager.resolve();
    EXPECT_EQ(forwardTarget.visibility(ahead.render), 1);
    EXPECT_EQ(forwardTarget.visibility(behind.render), 0);
    EXPECT_EQ(backwardTarget.visibility(ahead.render), 1); // seen by the forward pair
    EXPECT_EQ(backwardTarget.visibility(behind.render), 1);
}

TEST_F(PlainManager, CubeMapTargetsSeeEverythingAndDrawModesAreSkipped)
{
    tPlaced behind = place(Vector4(0, 0, -20, 0));
    auto* special = new cModeRenderComponent();
    special->mode = 3;
    tPlaced custom = place(Vector4(0, 0, 10, 0), special);
    manager.addSpacePartitionComponent(behind.space, false);
    manager.addSpacePartitionComponent(custom.space, false);
    cFakeCamera camera;
    cFakeRenderTarget cube(7);
    manager.addCamera(&camera, &cube);
    manager.resolve();
    EXPECT_EQ(cube.visibility(behind.render), 1);
    // Distance from the camera at the origin to z = -20. The at() throws if no decision came in,
    // where an index operator would read out of bounds.
    EXPECT_NEAR(cube.calls.at(0).distance, 20.0f, 1e-4f);
    // Neither 0 nor 1: the component with its own draw mode got no decision, even though it stands
    // in front of the camera.
    EXPECT_EQ(cube.visibility(custom.render), -1);
}

TEST_F(PlainManager, NearestPointLightsAndLightsFillTheNearData)
{
    tPlaced p = place(Vector4(0, 0, 0, 0));
    manager.addSpacePartitionComponent(p.space, false);
    cFakeLightComponent sun, far, near, middle, farthest;
    // x positions in the order of the points array. The box is at the origin, so these are also
    // the distances, deliberately out of order: near 2, middle 5, far 30, farthest 50.
    const float at[4] = {30, 2, 5, 50};
    cFakeLightComponent* points[4] = {&far, &near, &middle, &farthest};
    for (int i = 0; i < 4; ++i) {
        points[i]->world[12] = at[i];
        manager.addPointLightComponent(points[i]);
    }
    manager.addLightComponent(&sun);
    auto* own = new cNearData();
    // The component gets its own record before the counts are set; otherwise the two calls below
    // would resize the default record that other components share.
    p.space->setNearData(own);
    p.space->setNumLights(2);
    p.space->setNumPointLights(2);
    cFakeCamera camera;
    cFakeRenderTarget target;
    manager.addCamera(&camera, &target);
    manager.resolve();
    EXPECT_EQ(own->lights[0], &sun);
    EXPECT_EQ(own->lights[1], nullptr); // the manager has one light
    EXPECT_EQ(own->pointLights[0], &near);
    EXPECT_EQ(own->pointLights[1], &middle);

    // Asking for four: three are chosen, the fourth gets none.
    p.space->setNumPointLights(4);
    LogScope log;
    manager.resolve();
    EXPECT_TRUE(log->contains("ntmp->nPointLight < 4"));
    EXPECT_EQ(own->pointLights[2], &far);
    EXPECT_EQ(own->pointLights[3], nullptr);
}

TEST_F(PlainManager, InsertLinksCamerasBeforeAndComponentsAfterIt)
{
    tPlaced p = place(Vector4(0, 0, 5, 0));
    manager.addSpacePartitionComponent(p.space, false);
    cFakeCamera camera;
    cFakeRenderTarget target;
    manager.addCamera(&camera, &target);
    cRecordingGraph graph;
    manager.insert(&graph, 0);
    // A repeated insert adds nothing: the graph still holds two links and the camera was inserted
    // once.
    manager.insert(&graph, 0); // once only
    EXPECT_TRUE(graph.has(&camera, &manager));
    EXPECT_TRUE(graph.has(&manager, p.space));
    EXPECT_EQ(graph.links.size(), 2u);
    EXPECT_EQ(camera.nInsert, 1);
}

TEST_F(PlainManager, UnsupportedAndMissingThingsOnlyLog)
{
    tPlaced p = place(Vector4(0, 0, 5, 0));
    cFakeCamera camera;
    cFakeRenderTarget a, b, never;
    cFakeLightComponent light, stranger;
    LogScope log;
    EXPECT_TRUE(manager.resolve()); // no pair yet: nothing to decide
    manager.addSpacePartitionComponent(p.space, false);
    manager.removeSpacePartitionComponent(p.space);
    manager.setAllComponentVisible();
    EXPECT_EQ(log->count("ASSERT FAILED"), 2u);
    // Removing a component is logged and has no effect, so the count is still 1. The box is
    // therefore still there to be decided on further down.
    EXPECT_EQ(manager.getComponentCount(), 1u);

    manager.addCamera(&camera, &a);
    manager.addCamera(&camera, &b);
    // A pair is found by camera and target together. The camera is known but this target was not
    // added, so the call logs and both pairs stay.
    manager.removeCamera(&camera, &never);
    EXPECT_TRUE(log->contains("i != nPair"));
    EXPECT_EQ(manager.getPairCount(), 2);
    // Takes away the pair with target a and leaves the one with b, although both use the same
    // camera.
    manager.removeCamera(&camera, &a);
    EXPECT_EQ(manager.getPairCount(), 1);
    manager.resolve();
    EXPECT_TRUE(a.calls.empty());
    EXPECT_EQ(b.visibility(p.render), 1);

    manager.addLightComponent(&light);
    manager.addPointLightComponent(&light);
    // The light is in both lists, so it takes two calls to empty them, and neither logs. A light
    // found in no list does log.
    manager.removeLightComponent(&light);
    manager.removeLightComponent(&light);
    EXPECT_EQ(manager.getLightCount() + manager.getPointLightCount(), 0u);
    EXPECT_FALSE(log->contains("LightComponent not found - remove failed!"));
    manager.removeLightComponent(&stranger);
    EXPECT_TRUE(log->contains("LightComponent not found - remove failed!"));
}

// Uses no fixture, because initBase has to do the registration that SceneFixture otherwise does by
// hand. The start-up order is object tracking, kernel context, base classes, and the end of the
// test undoes it in reverse.
TEST(SpacePartitionRegistration, BaseStartUpMakesTheVisibilityClasses)
{
    initObjectTracking();
    createKernelContext();
    initBase();
    auto* manager = getKernelService(ClassID::SPACE_PARTITION_MANAGER);
    EXPECT_NE(dynamic_cast<cQuadTreePerObjectTesterSpacepartitionManager*>(manager), nullptr);
    // The service must sit on a 16-byte boundary, and the plain address check shows that its
    // factory allocated it that way.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(manager) % 16, 0u);
    auto* component = createKernelObject<cSpacePartitionComponent>(ClassID::SPACE_PARTITION_COMPONENT);
    ASSERT_NE(component, nullptr);
    // A new component starts on the shared default record and not on one of its own.
    EXPECT_EQ(component->getNearData(), getDefaultNearData());
    EXPECT_EQ(getDefaultNearData()->visibility, 1.0f);
    releaseKernelObject(component);
    cBase* container = getKernelObject(ClassID::CAMERA_CONTAINER);
    EXPECT_NE(dynamic_cast<cCameraContainer*>(container), nullptr);
    releaseKernelObject(container);
    EXPECT_NE(getKernelFactory(ClassID::POINT_LIGHT), nullptr);
    shutdownBase();
    // Asked after shutdownBase but before the context is destroyed, since the service lookup below
    // still needs the context.
    EXPECT_EQ(getDefaultNearData(), nullptr);
    EXPECT_EQ(getKernelService(ClassID::SPACE_PARTITION_MANAGER), nullptr);
    destroyKernelContext();
    shutdownObjectTracking();
}

} // namespace
