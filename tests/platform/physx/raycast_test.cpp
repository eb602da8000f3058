/*
 * Casts rays at a floor and balls and checks which shape comes back, with what impact point,
 * distance and normal. No test steps the simulation, so a ball stays at its starting height and
 * the expected impact is its centre plus its radius. Each test creates the floor first, which is
 * why getActors()[0] stands for it.
 */
#include "physxfixture.h"

using physxtest::PhysXScene;

namespace {

TEST_F(PhysXScene, RaycastFindsTheClosestShapeOfTheAskedGroups)
{
    floor(0.0f, 3);
    // The tops lie at 5 + 1 = 6 and 2 + 0.5 = 2.5, so the ray meets near, then far, then the floor
    // at 0; leaving a group out uncovers the next shape.
    NxActor* near = ball(NxVec3(0.0f, 5.0f, 0.0f), 7, 1.0f);
    NxActor* far = ball(NxVec3(0.0f, 2.0f, 0.0f), 8, 0.5f);
    NxRay down(NxVec3(0.0f, 10.0f, 0.0f), NxVec3(0.0f, -1.0f, 0.0f));
    NxRaycastHit hit;

    struct tCase {
        NxU32 groups;
        NxShapesType types;
        NxShape* expected;
        NxReal impactY;
    };
    const tCase cases[] = {
        {0xFFFFFFFF, NX_ALL_SHAPES, near->getShapes()[0], 6.0f},
        {~(1u << 7), NX_ALL_SHAPES, far->getShapes()[0], 2.5f},      // group 7 left out
        {1u << 3, NX_ALL_SHAPES, scene->getActors()[0]->getShapes()[0], 0.0f},
        {0xFFFFFFFF, NX_STATIC_SHAPES, scene->getActors()[0]->getShapes()[0], 0.0f},
        {1u << 4, NX_ALL_SHAPES, nullptr, 0.0f},                     // nobody in group 4
        {1u << 3, NX_DYNAMIC_SHAPES, nullptr, 0.0f},
    };
    for (const tCase& c : cases) {
        NxShape* shape = scene->raycastClosestShape(down, c.types, hit, c.groups);
        EXPECT_EQ(shape, c.expected) << std::hex << c.groups;
        // Compared on a miss too: hit is shared by the cases, so a shape left over from an earlier
        // one would show here.
        EXPECT_EQ(hit.shape, c.expected);
        if (!c.expected) continue;
        EXPECT_NEAR(hit.worldImpact.y, c.impactY, 1e-3f);
        EXPECT_NEAR(hit.distance, 10.0f - c.impactY, 1e-3f);
        EXPECT_NEAR(hit.worldNormal.y, 1.0f, 1e-3f);
    }
}

TEST_F(PhysXScene, RaycastMissesAwayFromTheSceneAndBeyondItsReach)
{
    floor(0.0f);
    NxRaycastHit hit;
    EXPECT_EQ(scene->raycastClosestShape(NxRay(NxVec3(0.0f, 10.0f, 0.0f), NxVec3(0.0f, 1.0f, 0.0f)),
                                         NX_ALL_SHAPES, hit),
              nullptr);
    // The floor is 10 below the origin: a reach of 9 stops short, the 10.5 of the next cast gets
    // there.
    EXPECT_EQ(scene->raycastClosestShape(NxRay(NxVec3(0.0f, 10.0f, 0.0f), NxVec3(0.0f, -1.0f, 0.0f)),
                                         NX_ALL_SHAPES, hit, 0xFFFFFFFF, 9.0f),
              nullptr);
    EXPECT_NE(scene->raycastClosestShape(NxRay(NxVec3(0.0f, 10.0f, 0.0f), NxVec3(0.0f, -1.0f, 0.0f)),
                                         NX_ALL_SHAPES, hit, 0xFFFFFFFF, 10.5f),
              nullptr);
    // A zero direction hits nothing.
    EXPECT_EQ(scene->raycastClosestShape(NxRay(NxVec3(0.0f, 10.0f, 0.0f), NxVec3()), NX_ALL_SHAPES, hit), nullptr);
}

TEST_F(PhysXScene, RaycastFromFarOutsideTheSceneKeepsItsPrecision)
{
    floor(0.0f, 0, NxVec3(1.0f, 1.0f, 1.0f));
    NxRaycastHit hit;
    NxShape* shape = scene->raycastClosestShape(NxRay(NxVec3(0.5f, 5000.0f, 0.25f), NxVec3(0.0f, -1.0f, 0.0f)),
                                                NX_ALL_SHAPES, hit);
    ASSERT_NE(shape, nullptr);
    EXPECT_NEAR(hit.worldImpact.y, 0.0f, 1e-3f);
    EXPECT_NEAR(hit.worldImpact.x, 0.5f, 1e-4f);
    // Floats near 5000 are about 0.0005 apart, hence the wider tolerance.
    EXPECT_NEAR(hit.distance, 5000.0f, 1e-2f);
}

TEST_F(PhysXScene, ShapesThatRefuseRaycastsAreSkipped)
{
    floor(0.0f);
    NxActor* b = ball(NxVec3(0.0f, 5.0f, 0.0f));
    // Without the flag the ball's top at 5.4 would be hit before the floor.
    b->getShapes()[0]->setFlag(NX_SF_DISABLE_RAYCASTING, true);
    NxRaycastHit hit;
    NxShape* shape = scene->raycastClosestShape(NxRay(NxVec3(0.0f, 10.0f, 0.0f), NxVec3(0.0f, -1.0f, 0.0f)),
                                                NX_ALL_SHAPES, hit);
    EXPECT_EQ(shape, scene->getActors()[0]->getShapes()[0]);
}

} // namespace
