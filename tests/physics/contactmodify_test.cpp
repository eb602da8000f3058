/*
 * Checks how contacts are altered, dropped or turned into pushes for components registered with
 * flags at the service's contact modifier. Most cases place cubes apart with cubeAt(), register
 * one of them and call the modifier directly through constrain(), so that a single constraint with
 * a known error can be judged. A push shows only as velocity after the next pass(), while changes
 * to the contact are read from the callback data at once. The final case lets the scene make the
 * calls itself.
 */
#include <memory>
#include <vector>

#include "base/resource/geometry.h"
#include "physics/physx/ngeometryphysicscomponent.h"
#include "physics/physx/nphysicscontactmodify.h"
#include "physicsfixture.h"
#include "support/logcapture.h"

using physicstest::cFakeComponent;
using physicstest::PhysicsService;

namespace {

void addCube(cGeometry& g, float h)
{
    // The bits of the index choose the signs: bit 0 for x, bit 1 for y, bit 2 for z. Vertex 5 is
    // therefore (h, -h, h).
    for (int i = 0; i < 8; ++i)
        g.addVertex(Vector4((i & 1) ? h : -h, (i & 2) ? h : -h, (i & 4) ? h : -h, 1.0f));
    // Each row lists one side's corners in order around it, so that the two triangles share the
    // diagonal f[0] to f[2]. All rows wind alike: by the right-hand rule 0, 1, 3 on the side z =
    // -h points to +z, into the cube.
    const uint32_t faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& f : faces) {
        g.addTriangle(f[0], f[1], f[2]);
        g.addTriangle(f[0], f[2], f[3]);
    }
}

class ContactModify : public PhysicsService {
protected:
    void SetUp() override
    {
        PhysicsService::SetUp();
        setKernelService(ClassID::PHYSICS, physics.get());
        modify = static_cast<cNPhysicsContactModify*>(physics->getContactModify());
        addCube(cube, 0.5f);
    }
    void TearDown() override
    {
        // The components go before the service they were created from and added to.
        components.clear();
        setKernelService(ClassID::PHYSICS, nullptr);
        PhysicsService::TearDown();
    }
    // A weightless dynamic cube of mass 100, awake, at that place.
    cNGeometryPysicsComponent* cubeAt(NxVec3 position)
    {
        components.push_back(std::make_unique<cNGeometryPysicsComponent>());
        cNGeometryPysicsComponent* c = components.back().get();
        // Geometry and the dynamic flag are set before create(). The cube is shared by pointer
        // among the components, so it is declared before them and outlives them.
        c->addGeometry(&cube);
        c->setDynamic(true);
        c->create(physics.get(), 1);
        physics->addComponent(c);
        c->setPosition(Vector4(position.x, position.y, position.z, 1.0f));
        c->resolve();
        // Without gravity a cube stays at rest, so whatever velocity a test reads afterwards comes
        // from a push.
        c->getActor()->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
        c->getActor()->wakeUp();
        return c;
    }
    NxShape* shapeOf(cNGeometryPysicsComponent* c) { return c->getActor()->getShapes()[0]; }
    // One constraint between the two cubes with a penetration of that length.
    bool constrain(cNGeometryPysicsComponent* a, cNGeometryPysicsComponent* b, float error, NxU32& changes,
                   NxContactCallbackData& data)
    {
        data.error = NxVec3(0.0f, error, 0.0f);
        // The change bits start from zero in each call, whereas the other fields of data keep what
        // the caller or an earlier call left there.
        changes = 0;
        // The call goes through the base interface, as the scene's own call does. A false result
        // means that the contact is dropped.
        return static_cast<NxUserContactModify*>(modify)->onContactConstraint(changes, shapeOf(a), shapeOf(b), 0, 0,
                                                                             data);
    }

    cNPhysicsContactModify* modify = nullptr;
    cGeometry cube;
    std::vector<std::unique_ptr<cNGeometryPysicsComponent>> components;
};

// 0x08 pushes the other actor and is used up by the first contact; 0x10 stays behind.
TEST_F(ContactModify, PushTheOtherOnceDropsTheContactOnceAndLeavesTheOnceFlag)
{
    cNGeometryPysicsComponent* own = cubeAt(NxVec3(0.0f, 5.0f, 0.0f));
    cNGeometryPysicsComponent* other = cubeAt(NxVec3(3.0f, 5.0f, 4.0f));
    modify->addPhysicsComponent(0x08 | 0x10, own);
    EXPECT_EQ(modify->getFlags(shapeOf(own)), 0x18u);

    NxU32 changes;
    NxContactCallbackData data;
    // An error of 0.4 is held to 0.15: 0.15 * 550000 against the direction
    // from the other actor to this one, over one step on 100 kg.
    EXPECT_FALSE(constrain(own, other, 0.4f, changes, data));
    EXPECT_EQ(modify->getFlags(shapeOf(own)), 0x10u);
    pass(0.011f);
    NxVec3 v = other->getActor()->getLinearVelocity();
    // The offset (3, 0, 4) has length 5, hence the shares 0.6 and 0.8. In x that is 49500 N on 100
    // kg for 0.01 s, or 4.95 m/s; in z it is 6.6 m/s.
    EXPECT_NEAR(v.x, 82500.0f * 0.6f / 100.0f * 0.01f, 0.01f);
    EXPECT_NEAR(v.z, 82500.0f * 0.8f / 100.0f * 0.01f, 0.01f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(own->getActor()->getLinearVelocity().x, 0.0f);

    // The next contact reaches the solver unchanged.
    EXPECT_TRUE(constrain(own, other, 0.4f, changes, data));
    EXPECT_EQ(changes, 0u);
}

TEST_F(ContactModify, PushSelfActsOnlyAgainstDominanceGroupTwoAndKeepsTheContact)
{
    cNGeometryPysicsComponent* own = cubeAt(NxVec3(0.0f, 5.0f, 0.0f));
    cNGeometryPysicsComponent* other = cubeAt(NxVec3(-2.0f, 5.0f, 0.0f));
    modify->addPhysicsComponent(0x04, own);
    NxU32 changes;
    NxContactCallbackData data;
    EXPECT_TRUE(constrain(own, other, 0.4f, changes, data));
    // The step has to run before the check, since a force that had been applied would not show in
    // the velocity until then.
    pass(0.011f);
    EXPECT_EQ(own->getActor()->getLinearVelocity().x, 0.0f);

    // The same pair with the same error is now pushed, so the dominance group of the other actor
    // alone decides.
    other->setDominanceGroup(2);
    EXPECT_TRUE(constrain(own, other, 0.4f, changes, data));
    pass(0.011f);
    // Own lies on the +x side of the other cube and is driven further that way: 825000 N on 100 kg
    // for 0.01 s gives 82.5 m/s, ten times the force of the push on the other actor.
    EXPECT_NEAR(own->getActor()->getLinearVelocity().x, 825000.0f / 100.0f * 0.01f, 0.1f);
}

TEST_F(ContactModify, ActorsStackedUpAreNotPushedButTheContactIsDropped)
{
    cNGeometryPysicsComponent* own = cubeAt(NxVec3(0.0f, 5.0f, 0.0f));
    cNGeometryPysicsComponent* other = cubeAt(NxVec3(0.0f, 9.0f, 0.0f));
    // The upper cube carries the flag, so the body that a push would move is the lower one, own.
    // That is why own's velocity is checked below.
    modify->addPhysicsComponent(0x08, other);
    NxU32 changes;
    NxContactCallbackData data;
    // The flagged shape is the second of the pair here.
    EXPECT_FALSE(constrain(own, other, 0.4f, changes, data));
    pass(0.011f);
    EXPECT_EQ(own->getActor()->getLinearVelocity(), NxVec3());
}

TEST_F(ContactModify, LiftAndTargetChangeTheFlaggedSideOnly)
{
    cNGeometryPysicsComponent* own = cubeAt(NxVec3(0.0f, 5.0f, 0.0f));
    cNGeometryPysicsComponent* other = cubeAt(NxVec3(2.0f, 5.0f, 0.0f));
    // Tilted so that its local z axis rises: row 1, column 2 of its orientation is 0.6.
    const Vector4 rows[3] = {Vector4(1, 0, 0, 0), Vector4(0, 0.8f, -0.6f, 0), Vector4(0, 0.6f, 0.8f, 0)};
    other->setOrientation(rows);
    modify->addPhysicsComponent(0x01 | 0x02, other);
    NxU32 changes;
    NxContactCallbackData data;
    data.localpos1 = NxVec3(0.0f, 0.3f, -0.2f);
    data.localpos0 = NxVec3(0.0f, 0.3f, -0.2f);
    data.target = NxVec3(1.0f, 2.0f, 3.0f);
    // The error is zero, so this call is only about the contact data and not about a push.
    EXPECT_TRUE(constrain(own, other, 0.0f, changes, data));
    EXPECT_EQ(changes, NxU32(NX_CCC_LOCALPOS1 | NX_CCC_TARGET));
    // The height becomes 1.4 times the 0.6 by which the z axis rises, 0.84, and the 0.3 set above
    // plays no part in it. The first shape is not registered, so localpos0 keeps its value.
    EXPECT_NEAR(data.localpos1.y, 1.4f * 0.6f, 1e-5f);
    EXPECT_EQ(data.localpos0.y, 0.3f);
    // Only the vertical part of the target is cleared.
    EXPECT_EQ(data.target, NxVec3(1.0f, 0.0f, 3.0f));
}

// A car's chassis on the road or against a barrier keeps its contact as the
// solver made it: lifting or flattening is for contacts with other cars.
TEST_F(ContactModify, LiftAndTargetLeaveContactsWithTheStaticWorldAlone)
{
    cNGeometryPysicsComponent* own = cubeAt(NxVec3(0.0f, 5.0f, 0.0f));
    // Built by hand because cubeAt() makes dynamic bodies; without setDynamic() the actor is
    // static, which the ASSERT below confirms before anything else is judged.
    components.push_back(std::make_unique<cNGeometryPysicsComponent>());
    cNGeometryPysicsComponent* ground = components.back().get();
    ground->addGeometry(&cube);
    ground->create(physics.get(), 1);
    physics->addComponent(ground);
    ground->resolve();
    ASSERT_FALSE(ground->getActor()->isDynamic());
    modify->addPhysicsComponent(0x01 | 0x02, own);
    NxU32 changes;
    NxContactCallbackData data;
    data.localpos0 = NxVec3(0.0f, 0.3f, -0.2f);
    data.target = NxVec3(1.0f, 2.0f, 3.0f);
    EXPECT_TRUE(constrain(own, ground, 0.0f, changes, data));
    EXPECT_EQ(changes, NxU32(0));
    EXPECT_EQ(data.localpos0.y, 0.3f);
    EXPECT_EQ(data.target, NxVec3(1.0f, 2.0f, 3.0f));
}

TEST_F(ContactModify, RegistrationAddsRemovesAndRefusesOtherClasses)
{
    cNGeometryPysicsComponent* a = cubeAt(NxVec3(0.0f, 5.0f, 0.0f));
    cNGeometryPysicsComponent* b = cubeAt(NxVec3(5.0f, 5.0f, 0.0f));
    modify->addPhysicsComponent(0x01, a);
    modify->addPhysicsComponent(0x02, b);
    // Registering a component again merges the flags into its entry: 0x01 and 0x08 give 0x09, and
    // the count stays at two.
    modify->addPhysicsComponent(0x08, a);
    EXPECT_EQ(modify->getNEntry(), 2u);
    EXPECT_EQ(modify->getFlags(shapeOf(a)), 0x09u);
    // Removal clears just the flags named. The entry itself goes when its last flag does, which
    // happens with 0x08 two lines on.
    modify->removeComponent(0x01, a);
    EXPECT_EQ(modify->getFlags(shapeOf(a)), 0x08u);
    modify->removeComponent(0x08, a);
    EXPECT_EQ(modify->getNEntry(), 1u);
    EXPECT_EQ(modify->getFlags(shapeOf(b)), 0x02u);

    cFakeComponent stranger;
    LogScope log;
    modify->addPhysicsComponent(0x01, &stranger);
    EXPECT_TRUE(log->contains("ASSERT FAILED"));
    EXPECT_EQ(modify->getNEntry(), 1u);

    // A component leaving the service takes its entries with it.
    physics->removeComponent(b);
    EXPECT_EQ(modify->getNEntry(), 0u);
}

TEST_F(ContactModify, TheSceneAsksForEveryContactOfARegisteredActor)
{
    // A static block of level geometry with a cube dropped onto it.
    components.push_back(std::make_unique<cNGeometryPysicsComponent>());
    cNGeometryPysicsComponent* lower = components.back().get();
    lower->addGeometry(&cube);
    lower->create(physics.get(), 1);
    physics->addComponent(lower);
    lower->setPosition(Vector4(0.0f, 5.0f, 0.0f, 1.0f));
    cNGeometryPysicsComponent* upper = cubeAt(NxVec3(0.0f, 6.2f, 0.0f));
    // cubeAt() switched gravity off; here the cube has to fall the 0.2 m between its underside at
    // 5.7 and the block's top at 5.5.
    upper->getActor()->clearBodyFlag(NX_BF_DISABLE_GRAVITY);
    // The block drops the first contact, pushing nothing (the cube is straight above).
    modify->addPhysicsComponent(0x08 | 0x10, lower);
    for (int i = 0; i < 20; ++i) pass(0.02f);
    EXPECT_EQ(modify->getFlags(shapeOf(lower)), 0x10u);
    // After that the upper cube rests on the lower one.
    EXPECT_NEAR(upper->getActor()->getGlobalPosition().y, 6.0f, 0.05f);
}

} // namespace
