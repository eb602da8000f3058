/*
 * Exercises the geometry physics component with small meshes built in code: how triangles are cut
 * into pieces, how meshes become static or dynamic actors, and how poses pass between actor and
 * object. Two plain tests need no service; the others run on a fixture that creates the
 * components, hands them to the service and owns them. A typical path is to fill a geometry,
 * create the component from it, place it, run passes of the service and resolve the component,
 * after which the object's transform can be compared with the actor. Freshly placed actors go to
 * sleep on resolve, so tests that want movement wake them afterwards.
 */
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "base/object/object.h"
#include "base/resource/geometry.h"
#include "base/scene/history.h"
#include "base/scene/transform.h"
#include "physics/physicsinit.h"
#include "physics/physx/ngeometryphysicscomponent.h"
#include "physics/physx/nphysicsmaterial.h"
#include "physics/physx/nxstreams.h"
#include "physicsfixture.h"
#include "support/logcapture.h"

using physicstest::PhysicsService;

namespace {

// A flat square of two triangles at height y, half size h, centred on (cx, cz).
void addQuad(cGeometry& g, float h, float y = 0.0f, float cx = 0.0f, float cz = 0.0f)
{
    // The triangles below use the indices addVertex returns, so several quads can go into one
    // geometry. Each call adds four vertices of its own, which leaves two quads unconnected.
    uint32_t a = g.addVertex(Vector4(cx - h, y, cz - h, 1.0f));
    uint32_t b = g.addVertex(Vector4(cx + h, y, cz - h, 1.0f));
    uint32_t c = g.addVertex(Vector4(cx + h, y, cz + h, 1.0f));
    uint32_t d = g.addVertex(Vector4(cx - h, y, cz + h, 1.0f));
    // The order a, c, b makes the normal point up: (2h, 0, 2h) x (2h, 0, 0) = (0, 4h², 0). The
    // second triangle winds the same way.
    g.addTriangle(a, c, b);
    g.addTriangle(a, d, c);
}

// A cube of half size h around the origin.
void addCube(cGeometry& g, float h)
{
    // The bits of the index choose the signs of x, y and z. Corner 5 is binary 101, which gives
    // (h, -h, h).
    for (int i = 0; i < 8; ++i)
        g.addVertex(Vector4((i & 1) ? h : -h, (i & 2) ? h : -h, (i & 4) ? h : -h, 1.0f));
    // These are absolute vertex numbers, so the geometry must be empty when the cube is added;
    // after other vertices the faces would join the wrong points.
    const uint32_t faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& f : faces) {
        // Both triangles share the diagonal from the face's first corner to its third.
        g.addTriangle(f[0], f[1], f[2]);
        g.addTriangle(f[0], f[2], f[3]);
    }
}

// The service in its kernel-context slot, so that components leave it when
// they are deleted.
class GeometryPhysics : public PhysicsService {
protected:
    void SetUp() override
    {
        // The base creates the kernel context and the service, so it has to run before the slot
        // can be filled.
        PhysicsService::SetUp();
        setKernelService(ClassID::PHYSICS, physics.get());
    }
    void TearDown() override
    {
        // The components go first, while the service still stands in its slot. The slot is then
        // emptied before the base deletes the service it points to.
        components.clear();
        setKernelService(ClassID::PHYSICS, nullptr);
        PhysicsService::TearDown();
    }

    // Creates a component, has it build its actor and adds it to the service. The result is
    // non-null even when no actor could be made, so callers check getActor(). The fixture owns the
    // component, and the pointer stays valid while the vector grows, since only the unique_ptrs
    // move.
    cNGeometryPysicsComponent* make(cGeometry& geometry, bool dynamic, uint16_t group = 1)
    {
        components.push_back(std::make_unique<cNGeometryPysicsComponent>());
        cNGeometryPysicsComponent* c = components.back().get();
        c->addGeometry(&geometry);
        // Set before create, which picks the kind of actor and shape from it.
        c->setDynamic(dynamic);
        c->create(physics.get(), group);
        physics->addComponent(c);
        return c;
    }
    // A dynamic cube of half size 0.5 on an object whose position the test reads.
    cNGeometryPysicsComponent* makeCube(cObject& object, Vector4 position)
    {
        // The shared cube must have been filled with addCube by now, as its shape is built here.
        cNGeometryPysicsComponent* c = make(cube, true);
        // The object is attached before the position is set, so that the placement reaches its
        // transform as well.
        c->setObject(&object);
        c->setPosition(position);
        return c;
    }

    std::vector<std::unique_ptr<cNGeometryPysicsComponent>> components;
    cGeometry cube;
};

TEST(GeometryPhysicsPieces, ConnectedTrianglesFormOnePieceNumberedInMeshOrder)
{
    struct tCase {
        const char* what;
        std::vector<uint32_t> indices;
        std::vector<int32_t> ids;
        uint32_t count;
    };
    // Ids are given per triangle, counted from 0 in order of first appearance. In the merging case
    // triangles 0, 1 and 2 start apart; triangle 3 (2, 6, 9) shares vertex 2 with the first and 6
    // with the third, so these three become piece 0, triangle 1 stays piece 1, and the count is 2.
    const tCase cases[] = {
        {"two sharing one vertex, one apart", {0, 1, 2, 2, 3, 4, 5, 6, 7}, {0, 0, 1}, 2},
        {"first and third joined by the second", {0, 1, 2, 2, 3, 4, 4, 5, 6}, {0, 0, 0}, 1},
        {"a later triangle merges two pieces", {0, 1, 2, 3, 4, 5, 6, 7, 8, 2, 6, 9}, {0, 1, 0, 0}, 2},
        {"no triangles", {}, {}, 0},
        {"a trailing partial triangle is ignored", {0, 1, 2, 7}, {0}, 1},
    };
    for (const tCase& c : cases) {
        std::vector<int32_t> ids;
        EXPECT_EQ(cNGeometryPysicsComponent::cutBySmoothGroup(c.indices.data(), uint32_t(c.indices.size()), ids),
                  c.count)
            << c.what;
        EXPECT_EQ(ids, c.ids) << c.what;
    }
}

TEST(GeometryPhysicsStreams, TheWriteBufferGrowsByTheStoreAndFourKilobytes)
{
    cMemoryWriteBuffer out;
    out.storeByte(7).storeWord(0x1234).storeDword(0xA1B2C3D4u).storeFloat(1.5f).storeDouble(-2.25);
    EXPECT_EQ(out.getSize(), 1u + 2u + 4u + 4u + 8u);
    // The first byte allocates 0 + 1 + 4096 bytes, and the other 18 fit into that without growing
    // again.
    EXPECT_EQ(out.getCapacity(), 1u + 4096u);
    std::vector<uint8_t> big(5000, 0xAB);
    out.storeBuffer(big.data(), uint32_t(big.size()));
    // 19 bytes are stored and 5000 more do not fit into 4097, so the new capacity is 19 + 5000 +
    // 4096 = 9115.
    EXPECT_EQ(out.getCapacity(), 19u + 5000u + 4096u);
    // The write buffer answers reads with zero instead of the stored data.
    EXPECT_EQ(out.readDword(), 0u);
    // Little-endian, field by field.
    EXPECT_EQ(out.getData()[1], 0x34);
    // Offset 3 is 1 byte plus 2 for the word: the fields are packed without padding.
    EXPECT_EQ(out.getData()[3], 0xD4);

    // The data carries no type marks, so the reads must follow the order of the stores.
    cMemoryReadBuffer in(out.getData(), out.getSize());
    EXPECT_EQ(in.readByte(), 7);
    EXPECT_EQ(in.readWord(), 0x1234);
    EXPECT_EQ(in.readDword(), 0xA1B2C3D4u);
    EXPECT_EQ(in.readFloat(), 1.5f);
    EXPECT_EQ(in.readDouble(), -2.25);
    std::vector<uint8_t> back(5000);
    in.readBuffer(back.data(), uint32_t(back.size()));
    EXPECT_EQ(back, big);
    // Reading exactly to the end, 19 + 5000 bytes, does not yet count as an overrun.
    EXPECT_FALSE(in.overran());
    // Past the end: zeros, and never memory beyond the buffer.
    EXPECT_EQ(in.readDword(), 0u);
    EXPECT_TRUE(in.overran());
}

TEST_F(GeometryPhysics, StaticGeometryBecomesOneTriangleMeshOrOnePerPiece)
{
    cGeometry level;
    addQuad(level, 5.0f);
    // The second quad covers x from 19 to 21 and the first ends at x = 5. They share no vertex,
    // which makes them two pieces once splitting is on.
    addQuad(level, 1.0f, 0.0f, 20.0f, 0.0f);

    cNGeometryPysicsComponent* whole = make(level, false, 3);
    NxActor* actor = whole->getActor();
    ASSERT_NE(actor, nullptr);
    EXPECT_FALSE(actor->isDynamic());
    ASSERT_EQ(actor->getNbShapes(), 1u);
    NxShape* shape = actor->getShapes()[0];
    EXPECT_EQ(shape->getType(), NX_SHAPE_MESH);
    EXPECT_EQ(shape->getGroup(), 3);
    EXPECT_TRUE(shape->getFlag(NX_SF_VISUALIZATION));
    EXPECT_EQ(shape->getMaterial(), physics->getMaterial("default")->getMaterialIndex());
    EXPECT_EQ(whole->getMaterial(), physics->getMaterial("default"));
    EXPECT_EQ(whole->getCollisionGroup(), 3);
    EXPECT_EQ(actor->userData, whole);

    // Built without make(), so that it has an actor but is not in the service's component list.
    auto split = std::make_unique<cNGeometryPysicsComponent>();
    split->addGeometry(&level);
    // Like the dynamic flag, this is set before create, which builds the shapes.
    split->setSplitBySmoothGroup(true);
    split->create(physics.get(), 1);
    ASSERT_NE(split->getActor(), nullptr);
    EXPECT_EQ(split->getActor()->getNbShapes(), 2u);
    // Never added to the service, it still takes its actor along when deleted.
    EXPECT_EQ(physics->getNActor(), 2u);
    split.reset();
    EXPECT_EQ(physics->getNActor(), 1u);
}

TEST_F(GeometryPhysics, ADynamicCubeFallsOntoTheLevelMeshAndCarriesItsObject)
{
    cGeometry level;
    addQuad(level, 30.0f);
    make(level, false);
    addCube(cube, 0.5f);
    cObject object;
    object.setTransform(new cTransform);
    alignas(16) Vector4 translation;
    // The transform writes its world translation into this vector, so the test sees where the
    // object is without asking the actor.
    object.getTransform()->registerUpdatePointer(&translation, UPDATE_WORLD_TRANSLATION);

    cNGeometryPysicsComponent* c = makeCube(object, Vector4(-4.0f, 3.0f, 7.0f, 1.0f));
    NxActor* actor = c->getActor();
    ASSERT_NE(actor, nullptr);
    EXPECT_TRUE(actor->isDynamic());
    // No mass was given, so this is the component's default.
    EXPECT_EQ(actor->getMass(), 100.0f);
    // Dynamic geometry becomes a convex hull, where the static level above is a triangle mesh.
    EXPECT_EQ(actor->getShapes()[0]->getType(), NX_SHAPE_CONVEX);

    // Placed, it sleeps from the next resolve until woken.
    c->resolve();
    EXPECT_TRUE(actor->isSleeping());
    pass(0.1f);
    EXPECT_EQ(actor->getGlobalPosition().y, 3.0f);
    actor->wakeUp();
    // 150 passes of 0.02 s make 3 s. The fall of 2.5 from y = 3 to the resting height 0.5 takes
    // about half a second at a gravity of 19.81, which leaves the rest for settling.
    for (int i = 0; i < 150; ++i) {
        pass(0.02f);
        // Resolving after the pass carries the actor's new pose over to the object.
        c->resolve();
    }
    EXPECT_NEAR(actor->getGlobalPosition().y, 0.5f, 0.02f);
    EXPECT_NEAR(translation.y, actor->getGlobalPosition().y, 0.02f);
    EXPECT_NEAR(translation.x, -4.0f, 0.01f);
    EXPECT_NEAR(translation.z, 7.0f, 0.01f);
}

TEST_F(GeometryPhysics, ATeleportedCubeHoldsStillForAStepAndThenSleeps)
{
    addCube(cube, 0.5f);
    cObject object;
    object.setTransform(new cTransform);
    alignas(16) Vector4 translation;
    object.getTransform()->registerUpdatePointer(&translation, UPDATE_WORLD_TRANSLATION);
    cNGeometryPysicsComponent* c = makeCube(object, Vector4(0.0f, 10.0f, 0.0f, 1.0f));
    NxActor* actor = c->getActor();
    c->resolve();
    // The resolve before this put the placed cube to sleep; without the wake it would not fall and
    // the check below would fail.
    actor->wakeUp();
    pass(0.05f);
    ASSERT_LT(actor->getGlobalPosition().y, 10.0f);

    c->setPosition(Vector4(2.0f, 20.0f, 0.0f, 1.0f));
    EXPECT_TRUE(c->isFrozen());
    // The object follows at once, before a pass or a resolve.
    EXPECT_EQ(translation.y, 20.0f);
    // Slightly more than one fixed step of 0.01 s, so the scene does step while the cube is
    // frozen.
    pass(0.011f);
    EXPECT_FLOAT_EQ(actor->getGlobalPosition().y, 20.0f);
    // This resolve ends the freeze and puts the actor to sleep, so the cube stays at the new place
    // until something wakes it.
    c->resolve();
    EXPECT_FALSE(c->isFrozen());
    EXPECT_FALSE(actor->readBodyFlag(NX_BF_FROZEN));
    EXPECT_TRUE(actor->isSleeping());

    // The rows given become the columns of the actor's orientation.
    const Vector4 rows[3] = {Vector4(0, 0, -1, 0), Vector4(0, 1, 0, 0), Vector4(1, 0, 0, 0)};
    // Row 0 is (0, 0, -1), so column 0 has z = -1; row 2 is (1, 0, 0), so column 2 has x = 1.
    c->setOrientation(rows);
    NxMat33 m = actor->getGlobalOrientation();
    EXPECT_NEAR(m.getColumn(0).z, -1.0f, 1e-6f);
    EXPECT_NEAR(m.getColumn(2).x, 1.0f, 1e-6f);
}

TEST_F(GeometryPhysics, MassScaleForcesAndGroupsFollowTheirRules)
{
    // This component has no actor: mass and scale can be set before create.
    cNGeometryPysicsComponent c;
    struct tMass {
        float given, stored;
    };
    // 0.5 is raised to 1, 2e7 is cut to 1e7, NaN becomes 1, and 250 passes unchanged.
    for (tMass m : {tMass{0.5f, 1.0f}, tMass{2e7f, 1e7f}, tMass{NAN, 1.0f}, tMass{250.0f, 250.0f}}) {
        c.setMass(m.given);
        EXPECT_EQ(c.getMass(), m.stored) << m.given;
    }
    // The x scale 0.05 is below the lower limit and is raised to 0.13, while 2.0 is kept.
    c.setScale(Vector4(0.05f, 1.0f, 2.0f, 0.0f));
    EXPECT_EQ(c.getScale().x, 0.13f);
    EXPECT_EQ(c.getScale().z, 2.0f);

    cGeometry level;
    addQuad(level, 5.0f);
    cNGeometryPysicsComponent* ground = make(level, false);
    LogScope log;
    // The component drops a force on a static actor itself, so no complaint from the SDK reaches
    // the log.
    ground->addForce(Vector3(1.0f, 0.0f, 0.0f), Vector3());
    EXPECT_FALSE(log->contains("static"));
    // A torque reaches the SDK, which refuses it for a static actor.
    ground->addTorque(Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_TRUE(log->contains("addTorque: the actor is static"));

    addCube(cube, 0.5f);
    cNGeometryPysicsComponent* box = make(cube, true);
    log->clear();
    box->addForce(Vector3(NAN, 1.0f, 2.0f), Vector3());
    EXPECT_TRUE(log->contains("NAN: nan 1.000000 2.000000"));
    // A force that got through would wake the box, so its sleep shows that the NaN was stopped.
    EXPECT_TRUE(box->getActor()->isSleeping());
    box->setMass(40.0f);
    // A mass set after create is passed on to the existing actor.
    EXPECT_EQ(box->getActor()->getMass(), 40.0f);

    // The new group has to reach both the shapes and the actor, which keep separate group numbers.
    box->setCollisionGroup(6);
    EXPECT_EQ(box->getActor()->getShapes()[0]->getGroup(), 6);
    EXPECT_EQ(box->getActor()->getGroup(), 6);
    // A static component touching dynamic geometry hands on its groups mask.
    ground->setGroupsMask(1, 2, 3, 4);
    ground->onContact(box, 0, Vector3(), Vector3(), 0.0f);
    uint32_t m[4];
    box->getGroupsMask(m[0], m[1], m[2], m[3]);
    EXPECT_EQ(m[3], 4u);
    EXPECT_EQ(box->getActor()->getShapes()[0]->getGroupsMask().bits2, 3u);
    ground->setSpreadGroupsMask(false);
    ground->setGroupsMask(9, 9, 9, 9);
    ground->onContact(box, 0, Vector3(), Vector3(), 0.0f);
    box->getGroupsMask(m[0], m[1], m[2], m[3]);
    // With spreading off the contact leaves the box its earlier mask, so the first word is still 1
    // and not 9.
    EXPECT_EQ(m[0], 1u);
}

TEST_F(GeometryPhysics, DeletingAComponentReleasesItsActor)
{
    cGeometry level;
    addQuad(level, 5.0f);
    make(level, false);
    addCube(cube, 0.5f);
    make(cube, true);
    EXPECT_EQ(physics->getNActor(), 2u);
    // Deletes the cube, the last one made. Its destructor takes it out of the service's lists and
    // its actor out of the scene.
    components.pop_back();
    EXPECT_EQ(physics->getNActor(), 1u);
    EXPECT_EQ(physics->getNComponent(), 1u);
    EXPECT_EQ(physics->getScene()->getNbActors(), 1u);
}

TEST_F(GeometryPhysics, BrokenGeometryIsLoggedAndRefusedWithoutACrash)
{
    cGeometry empty;
    LogScope log;
    cNGeometryPysicsComponent* c = make(empty, true);
    EXPECT_EQ(c->getActor(), nullptr);
    EXPECT_TRUE(log->contains("geometry without vertices or triangles"));
    EXPECT_TRUE(log->contains("actor != NULL"));

    // A triangle naming a vertex that does not exist: cooking refuses it.
    cGeometry broken;
    broken.addVertex(Vector4(0, 0, 0, 1));
    broken.addVertex(Vector4(1, 0, 0, 1));
    broken.addVertex(Vector4(0, 0, 1, 1));
    // The vertices are numbered 0 to 2, so index 7 names none.
    broken.addTriangle(0, 1, 7);
    log->clear();
    make(broken, false);
    EXPECT_TRUE(log->contains("ASSERT b "));
    EXPECT_TRUE(log->contains("an index names no vertex"));
}

TEST_F(GeometryPhysics, ResettingPutsDynamicGeometryBackToItsRecordedPose)
{
    addCube(cube, 0.5f);
    cObject object;
    object.setTransform(new cTransform);
    cNGeometryPysicsComponent* c = makeCube(object, Vector4(0.0f, 5.0f, 0.0f, 1.0f));
    // This object has neither a transform nor a history, so there is no recorded pose to go back
    // to.
    cObject bare;
    cNGeometryPysicsComponent* loose = makeCube(bare, Vector4(9.0f, 5.0f, 0.0f, 1.0f));

    auto* history = new cHistoryComponent;
    object.setComponent(OBJECT_HISTORY_COMPONENT, history);
    history->setObject(&object);
    // Moves the object alone, so that the recorded pose differs from the cube's (0, 5, 0) and the
    // reset has something to restore.
    object.getTransform()->setPosition(Vector4(3.0f, 4.0f, 5.0f, 1.0f));
    history->update();
    ASSERT_NE(history->getRecord(0), nullptr);

    physics->resetDynamicObjects();
    // Both cubes were created in group 1; the reset moves them to 7 whether or not a record
    // exists.
    EXPECT_EQ(c->getCollisionGroup(), 7);
    EXPECT_EQ(loose->getCollisionGroup(), 7);
    EXPECT_EQ(c->getActor()->getGlobalPosition(), NxVec3(3.0f, 4.0f, 5.0f));
    EXPECT_EQ(loose->getActor()->getGlobalPosition(), NxVec3(9.0f, 5.0f, 0.0f));
    // The test owns the history, so it is detached before it is deleted and the object keeps no
    // pointer to it.
    object.detachComponent(OBJECT_HISTORY_COMPONENT);
    delete history;
}

// The engine's determinism check for geometry: the same scene, run twice.
TEST_F(GeometryPhysics, AFixedStepRunOfTumblingCubesIsTheSameEveryRun)
{
    // Filled once, outside the lambda: a second addCube would append vertices its face numbers do
    // not reach.
    addCube(cube, 0.5f);
    auto run = [&]() -> std::vector<NxMat34> {
        cGeometry level;
        addQuad(level, 30.0f);
        make(level, false);
        cObject objects[3];
        std::vector<NxActor*> actors;
        for (int i = 0; i < 3; ++i) {
            // The unit cubes sit 1.1 apart in height, which leaves gaps of 0.1, and 0.3 apart in
            // x, so they land off centre on each other and tumble.
            cNGeometryPysicsComponent* c =
                makeCube(objects[i], Vector4(0.3f * float(i), 1.0f + 1.1f * float(i), 0.0f, 1.0f));
            EXPECT_NE(c->getActor(), nullptr);
            if (!c->getActor()) break;
            // Resolve puts the newly placed cube to sleep, so waking it and turning it have to
            // come after.
            c->resolve();
            c->getActor()->wakeUp();
            c->addTorque(Vector3(10.0f * float(i), 0.0f, 5.0f));
            actors.push_back(c->getActor());
        }
        timer.delta = 1.0f / 60.0f;
        for (int i = 0; i < 120; ++i) physics->resolve();
        std::vector<NxMat34> poses;
        // The poses are copied out here because clearing the components releases the actors.
        for (NxActor* a : actors) poses.push_back(a->getGlobalPose());
        // Cleared inside the run, while the level and the objects the components use still exist.
        components.clear();
        return poses;
    };
    std::vector<NxMat34> first = run();
    setKernelService(ClassID::PHYSICS, nullptr);
    // The new service is constructed before the assignment deletes the old one, so the slot is
    // emptied first and filled again once the pointer has changed.
    physics = std::make_unique<cNPhysics>();
    physics->setTimer(&timer);
    setKernelService(ClassID::PHYSICS, physics.get());
    std::vector<NxMat34> second = run();
    ASSERT_EQ(first.size(), second.size());
    // Compares the bytes, with no tolerance: a difference in the last bit of one float fails.
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(std::memcmp(&first[i], &second[i], sizeof(NxMat34)), 0) << i;
}

TEST_F(GeometryPhysics, ThePhysicsInitMakesGeometryComponents)
{
    // Takes the fixture's service out of the slot, so that initPhysics sets up its own.
    setKernelService(ClassID::PHYSICS, nullptr);
    initPhysics();
    cBase* made = getKernelObject(ClassID::PHYSICS_GEOMETRY_COMPONENT);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->classId, ClassID::PHYSICS_GEOMETRY_COMPONENT);
    // Given back before the shutdown, which removes the factory it came from.
    releaseKernelObject(made);
    EXPECT_NE(getKernelFactory(ClassID::PHYSICS_CAR_COMPONENT), nullptr);
    shutdownPhysics();
    EXPECT_EQ(getKernelFactory(ClassID::PHYSICS_GEOMETRY_COMPONENT), nullptr);
}

} // namespace
