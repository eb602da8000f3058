/*
 * Checks which shape pairs may collide: by the group table, by the groups mask equation and by the
 * collision flag of an actor. Some tests ask the scene directly through shapesCollide, others drop
 * balls on a floor and read where they end after stepping. The falling tests also change a filter
 * once a ball is at rest, so that contact pairs made earlier must be filtered again. Filter
 * settings belong to the scene.
 */
#include "physxfixture.h"

using physxtest::PhysXScene;

namespace {

constexpr NxU32 ALL = 0xFFFFFFFF;

// Words left out are zero, so mask(1) sets one bit in the first of four words.
NxGroupsMask mask(NxU32 b0, NxU32 b1 = 0, NxU32 b2 = 0, NxU32 b3 = 0)
{
    return NxGroupsMask{b0, b1, b2, b3};
}

TEST_F(PhysXScene, GroupCollisionTableIsSymmetricAndChecked)
{
    EXPECT_TRUE(scene->getGroupCollisionFlag(3, 17));
    scene->setGroupCollisionFlag(3, 17, false);
    EXPECT_FALSE(scene->getGroupCollisionFlag(3, 17));
    EXPECT_FALSE(scene->getGroupCollisionFlag(17, 3));
    // Turning off 3 against 17 must not touch group 3 against itself.
    EXPECT_TRUE(scene->getGroupCollisionFlag(3, 3));

    // Group 32 is out of range: the write is reported once, and reading such a pair answers false.
    scene->setGroupCollisionFlag(32, 1, false);
    EXPECT_EQ(stream.errors.size(), 1u);
    EXPECT_FALSE(scene->getGroupCollisionFlag(32, 1));
}

TEST_F(PhysXScene, ShapePairsPassTheGroupTableAndTheMaskEquation)
{
    NxActor* a = ball(NxVec3(0.0f, 0.0f, 0.0f), 1);
    NxActor* b = ball(NxVec3(5.0f, 0.0f, 0.0f), 2);
    NxActor* s = floor(-10.0f, 3);
    NxShape& sa = *a->getShapes()[0];
    NxShape& sb = *b->getShapes()[0];
    NxShape& ss = *s->getShapes()[0];

    // Defaults: everything collides (AND of zero constants is 0 == false).
    EXPECT_TRUE(scene->shapesCollide(sa, sb));
    EXPECT_TRUE(scene->shapesCollide(sa, ss));
    EXPECT_FALSE(scene->shapesCollide(sa, sa)); // one actor
    NxActor* s2 = floor(-20.0f, 3);
    EXPECT_FALSE(scene->shapesCollide(ss, *s2->getShapes()[0])); // both static

    // The groups are given in the opposite order to the shapes, since the table has to work both
    // ways. The pair is turned on again below so that the mask cases depend on the masks alone.
    scene->setGroupCollisionFlag(2, 1, false);
    EXPECT_FALSE(scene->shapesCollide(sa, sb));
    scene->setGroupCollisionFlag(1, 2, true);

    // The engine's set-up: ((G0 & ~0) & (G1 & ~0)) != 0 must be true.
    scene->setFilterOps(NX_FILTEROP_AND, NX_FILTEROP_AND, NX_FILTEROP_AND);
    scene->setFilterConstant0(mask(ALL, ALL, ALL, ALL));
    scene->setFilterConstant1(mask(ALL, ALL, ALL, ALL));
    scene->setFilterBool(true);
    struct tCase {
        NxFilterOp op2;
        NxGroupsMask m0, m1;
        bool collide;
    };
    const tCase cases[] = {
        {NX_FILTEROP_AND, mask(1), mask(1), true},        // a common bit
        {NX_FILTEROP_AND, mask(1), mask(2), false},       // none in common
        {NX_FILTEROP_AND, mask(0, 0, 0, 8), mask(0, 0, 0, 8), true}, // the last word counts too
        {NX_FILTEROP_OR, mask(0), mask(0), false},        // both empty
        {NX_FILTEROP_OR, mask(0), mask(4), true},
        {NX_FILTEROP_XOR, mask(5), mask(5), false},       // equal masks cancel
        {NX_FILTEROP_NAND, mask(ALL, ALL, ALL, ALL), mask(ALL, ALL, ALL, ALL), false},
        {NX_FILTEROP_NOR, mask(0), mask(0), true},
        {NX_FILTEROP_NXOR, mask(5), mask(5), true},
        {NX_FILTEROP_SWAP_AND, mask(1), mask(0, 0, 1), true}, // word 0 meets word 2
        {NX_FILTEROP_SWAP_AND, mask(1), mask(1), false},
    };
    for (const tCase& c : cases) {
        // The first two operations and the constants of all ones pass both masks through
        // unchanged, so op2 decides the result. For example, 1 AND 2 is 0, which is not the
        // required true.
        scene->setFilterOps(NX_FILTEROP_AND, NX_FILTEROP_AND, c.op2);
        sa.setGroupsMask(c.m0);
        sb.setGroupsMask(c.m1);
        EXPECT_EQ(scene->shapesCollide(sa, sb), c.collide) << "op " << c.op2 << " " << c.m0.bits0 << "/" << c.m1.bits0;
    }

    NxFilterOp o0, o1, o2;
    // One invalid operation refuses the whole call, so the two valid ORs are not stored either.
    // The value expected below is the op2 of the last table row; reordering the rows changes it.
    scene->setFilterOps(NxFilterOp(9), NX_FILTEROP_OR, NX_FILTEROP_OR);
    scene->getFilterOps(o0, o1, o2);
    EXPECT_EQ(o2, NX_FILTEROP_SWAP_AND); // refused, unchanged
    EXPECT_EQ(stream.errors.size(), 1u);
}

TEST_F(PhysXScene, TheGroupTableDecidesWhetherABallLandsAndAChangeTakesEffectAtOnce)
{
    floor(0.0f, 3);
    NxActor* lands = ball(NxVec3(-2.0f, 1.0f, 0.0f), 5);
    NxActor* passes = ball(NxVec3(2.0f, 1.0f, 0.0f), 6);
    // Affects the ball in group 6; the one in group 5 keeps its contact and rests at its radius,
    // 0.4.
    scene->setGroupCollisionFlag(6, 3, false);
    step(100);
    EXPECT_NEAR(lands->getGlobalPosition().y, 0.4f, 0.02f);
    EXPECT_LT(passes->getGlobalPosition().y, -5.0f);

    // The resting ball already has its contact pair with the floor; turning
    // the pair off must drop it rather than wait for a new overlap.
    scene->setGroupCollisionFlag(5, 3, false);
    // A ball at rest may be asleep and would then stay where it is even without a floor contact.
    lands->wakeUp();
    step(50);
    EXPECT_LT(lands->getGlobalPosition().y, -1.0f);
}

TEST_F(PhysXScene, AShapeGroupOrMaskChangeRefiltersItsPairs)
{
    floor(0.0f, 3);
    NxActor* b = ball(NxVec3(0.0f, 1.0f, 0.0f), 5);
    scene->setFilterConstant0(mask(ALL, ALL, ALL, ALL));
    scene->setFilterConstant1(mask(ALL, ALL, ALL, ALL));
    scene->setFilterBool(true);
    // The floor was created first, so it is actor 0. Both shapes need a common bit, because with
    // the filter result required to be true, masks that share nothing do not collide.
    for (NxActor* a : {b, scene->getActors()[0]}) a->getShapes()[0]->setGroupsMask(mask(1));
    step(100);
    EXPECT_NEAR(b->getGlobalPosition().y, 0.4f, 0.02f);

    // 2 against the floor's 1 has no common bit, so the existing contact must end.
    b->getShapes()[0]->setGroupsMask(mask(2));
    b->wakeUp();
    step(50);
    EXPECT_LT(b->getGlobalPosition().y, -1.0f);
}

TEST_F(PhysXScene, AnActorWithCollisionDisabledFallsThroughFromRest)
{
    floor(0.0f);
    NxActor* b = ball(NxVec3(0.0f, 1.0f, 0.0f));
    step(100);
    EXPECT_NEAR(b->getGlobalPosition().y, 0.4f, 0.02f);
    // Here the whole actor is taken out of collision while groups and masks stay as they were.
    b->raiseActorFlag(NX_AF_DISABLE_COLLISION);
    b->wakeUp();
    step(50);
    EXPECT_LT(b->getGlobalPosition().y, -1.0f);
}

TEST_F(PhysXScene, ActorGroupPairFlagsAndDominancePairsAreStoredBothWays)
{
    scene->setActorGroupPairFlags(2, 9, NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_TOUCH);
    EXPECT_EQ(scene->getActorGroupPairFlags(9, 2), NxU32(NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_TOUCH));
    EXPECT_EQ(scene->getActorGroupPairFlags(2, 8), 0u);

    // Dominance follows the order of the groups: stored as 0, 1 for groups 1 and 2, it reads as 1,
    // 0 for 2 and 1. The notify flags above have no such order and read the same.
    scene->setDominanceGroupPair(1, 2, NxConstraintDominance(0.0f, 1.0f));
    NxConstraintDominance d = scene->getDominanceGroupPair(2, 1);
    EXPECT_EQ(d.dominance0, 1.0f);
    EXPECT_EQ(d.dominance1, 0.0f);
}

} // namespace

namespace {

TEST_F(PhysXScene, EachShapeOfAnActorIsFilteredOnItsOwn)
{
    floor(0.0f, 3);
    scene->setGroupCollisionFlag(6, 3, false);
    // Upper sphere in group 5 at the actor frame, lower one in group 6 a metre
    // below it: only the upper may touch the floor.
    NxSphereShapeDesc upper, lower;
    upper.radius = lower.radius = 0.4f;
    upper.group = 5;
    lower.group = 6;
    lower.localPose.t = NxVec3(0.0f, -1.0f, 0.0f);
    NxBodyDesc body;
    body.mass = 10.0f;
    NxActorDesc desc;
    desc.shapes = {&upper, &lower};
    desc.body = &body;
    desc.globalPose.t = NxVec3(0.0f, 3.0f, 0.0f);
    NxActor* actor = scene->createActor(desc);
    ASSERT_NE(actor, nullptr);
    step(200);
    // The upper sphere rests at its radius, leaving the lower centre at 0.4 - 1 = -0.6, under the
    // floor. If the lower sphere collided too, the actor would stop near 1.4.
    EXPECT_NEAR(actor->getGlobalPosition().y, 0.4f, 0.03f);
    EXPECT_NEAR(actor->getShapes()[1]->getGlobalPose().t.y, -0.6f, 0.03f);
}

} // namespace
