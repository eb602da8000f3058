/*
 * Drives capsule character controllers through small built worlds and compares where they stop
 * with hand-computed positions. The fixture adds a controller manager to the physics scene; tests
 * place floors and boxes, create a capsule through the manager and move it in hundredths of a
 * second. Controllers move through their own move calls, so these tests do not step the scene.
 * Tests that loop over cases rebuild scene and manager between cases, which invalidates earlier
 * controller and actor pointers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/physx/nxcontroller.h"
#include "tests/platform/physx/physxfixture.h"

namespace {

using physxtest::PhysXScene;

class ControllerTest : public PhysXScene {
protected:
    void SetUp() override
    {
        PhysXScene::SetUp();
        manager = NxCreateControllerManager(nullptr);
    }
    // The manager goes first, because its controllers own actors that live in the scene the base
    // class then takes down.
    void TearDown() override
    {
        NxReleaseControllerManager(manager);
        PhysXScene::TearDown();
    }

    // Builds the standard character: 0.4 radius plus 0.1 skin keeps its centre 0.5 from a wall.
    // The manager keeps the controller, so callers do not release it, and the result can be null
    // when the descriptor is refused.
    NxController* capsule(NxExtendedVec3 position, NxReal stepOffset = 0.5f)
    {
        NxCapsuleControllerDesc desc;
        desc.position = position;
        desc.radius = 0.4f;
        desc.height = 0.2f;
        desc.skinWidth = 0.1f;
        desc.stepOffset = stepOffset;
        // Zero acts as no limit: the slope test below climbs its 30 degree ramp with this value.
        desc.slopeLimit = 0.0f;
        desc.climbingMode = CLIMB_CONSTRAINED;
        return manager->createController(scene, desc);
    }

    // No body is attached to the descriptor, so the box is static. The sizes are half extents: a
    // half height of 2 centred at y = 2 stands on the ground and is 4 high.
    NxActor* box(NxVec3 centre, NxVec3 halfExtents)
    {
        NxBoxShapeDesc shape;
        shape.dimensions = halfExtents;
        NxActorDesc desc;
        desc.shapes.push_back(&shape);
        desc.globalPose.t = centre;
        return scene->createActor(desc);
    }

    // Walks at velocity under gravity, 0.01 s per move, as a character does.
    NxU32 walk(NxController* controller, NxVec3 velocity, int moves)
    {
        NxU32 flags = 0;
        for (int i = 0; i < moves; ++i) {
            NxVec3 v = velocity;
            // Gravity enters as a constant fall speed and does not accumulate, so a move drops at
            // most 0.0981 m. The caller's velocity stays unchanged because the loop works on a
            // copy.
            v.y -= 9.81f;
            controller->move(v * 0.01f, 0xFFFF, 0.001f, flags);
        }
        // What comes back is the state after the last move, so a contact seen earlier in the walk
        // need not show here. With zero moves it is 0.
        return flags;
    }

    NxControllerManager* manager = nullptr;
};

// Resting centre above the ground: half the height, the radius and the skin.
constexpr double REST = 0.1 + 0.4 + 0.1;

TEST_F(ControllerTest, FallsToRestAtItsHeightAboveTheFloor)
{
    floor(0.0f);
    NxController* controller = capsule({0.0, 3.0, 0.0});
    ASSERT_NE(controller, nullptr);
    // 300 moves could fall 29.4 m, far more than the 2.4 m to the resting height, so the last move
    // still presses on the floor and reports contact below.
    NxU32 flags = walk(controller, NxVec3(), 300);
    EXPECT_NEAR(controller->getPosition().y, REST, 0.01);
    EXPECT_TRUE(flags & NXCC_COLLISION_DOWN);
    // The actor must follow the controller, or other bodies would meet the character at its old
    // place.
    NxVec3 actor = controller->getActor()->getGlobalPosition();
    EXPECT_NEAR(actor.y, REST, 0.01);
}

TEST_F(ControllerTest, WalkingIntoAWallStopsAtIt)
{
    floor(0.0f);
    // The near face lies at x = 2.5 - 0.5 = 2; radius and skin then stop the centre at 1.5. The
    // 100 moves would otherwise cover 5 m.
    box(NxVec3(2.5f, 2.0f, 0.0f), NxVec3(0.5f, 2.0f, 5.0f));
    NxController* controller = capsule({0.0, REST, 0.0});
    NxU32 flags = walk(controller, NxVec3(5.0f, 0.0f, 0.0f), 100);
    EXPECT_NEAR(controller->getPosition().x, 2.0 - 0.5, 0.01);
    EXPECT_NEAR(controller->getPosition().y, REST, 0.01);
    EXPECT_TRUE(flags & NXCC_COLLISION_SIDES);
    // Against a wall at an angle it slides along instead.
    NxController* sliding = capsule({0.0, REST, -3.0});
    // x needs 30 moves of 0.05 to reach 1.5. The z part of the motion must survive the contact:
    // unobstructed, 50 moves take z from -3 to -0.5.
    walk(sliding, NxVec3(5.0f, 0.0f, 5.0f), 50);
    EXPECT_NEAR(sliding->getPosition().x, 1.5, 0.01);
    EXPECT_GT(sliding->getPosition().z, -1.0);
}

TEST_F(ControllerTest, ClimbsStepsUpToTheStepOffset)
{
    struct tCase {
        NxReal stepHeight;
        bool climbs;
    };
    const tCase cases[] = {{0.2f, true}, {0.45f, true}, {0.6f, false}, {1.0f, false}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.stepHeight);
        // Replaces the world of the previous case. The pairing stays balanced, since the
        // framework's own SetUp precedes the first pass and its TearDown follows the last.
        TearDown();
        SetUp();
        floor(0.0f);
        // Half the step height serves as centre and half extent, which puts the base at y = 0 and
        // the top at stepHeight. The front face is at x = 1 and the top runs to x = 5, beyond the
        // 3 m walked.
        box(NxVec3(3.0f, c.stepHeight * 0.5f, 0.0f), NxVec3(2.0f, c.stepHeight * 0.5f, 5.0f));
        NxController* controller = capsule({0.0, REST, 0.0}, 0.5f);
        walk(controller, NxVec3(2.0f, 0.0f, 0.0f), 150);
        if (c.climbs) {
            EXPECT_GT(controller->getPosition().x, 2.0);
            EXPECT_NEAR(controller->getPosition().y, c.stepHeight + REST, 0.01);
        } else {
            EXPECT_NEAR(controller->getPosition().x, 1.0 - 0.5, 0.01);
            EXPECT_NEAR(controller->getPosition().y, REST, 0.01);
        }
    }
}

TEST_F(ControllerTest, WalksUpSlopesOnlyWithinTheSlopeLimit)
{
    struct tCase {
        NxReal slopeLimit;
        bool climbs;
    };
    // A 30 degree ramp rising along +x from x = 1.
    const tCase cases[] = {{0.0f, true}, {0.8f, true}, {0.95f, false}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.slopeLimit);
        TearDown();
        SetUp();
        floor(0.0f);
        const NxReal angle = 0.5235988f, half = 5.0f;
        NxBoxShapeDesc shape;
        shape.dimensions = NxVec3(half, 0.5f, 5.0f);
        NxActorDesc desc;
        desc.shapes.push_back(&shape);
        // The first two columns are the ramp's own axes in the world: along the slope, and out of
        // its top face.
        desc.globalPose.M.setColumn(0, NxVec3(std::cos(angle), std::sin(angle), 0.0f));
        desc.globalPose.M.setColumn(1, NxVec3(-std::sin(angle), std::cos(angle), 0.0f));
        // The top face's low edge at (1, 0).
        desc.globalPose.t = NxVec3(1.0f, 0.0f, 0.0f) + desc.globalPose.M.getColumn(0) * half -
                            desc.globalPose.M.getColumn(1) * 0.5f;
        ASSERT_NE(scene->createActor(desc), nullptr);
        NxCapsuleControllerDesc capsuleDesc;
        capsuleDesc.position = {0.0, REST, 0.0};
        capsuleDesc.radius = 0.4f;
        capsuleDesc.height = 0.2f;
        // Lower than the helper's 0.5, so the climb depends less on stepping.
        capsuleDesc.stepOffset = 0.1f;
        capsuleDesc.slopeLimit = c.slopeLimit;
        NxController* controller = manager->createController(scene, capsuleDesc);
        ASSERT_NE(controller, nullptr);
        walk(controller, NxVec3(2.0f, 0.0f, 0.0f), 150);
        if (c.climbs)
            EXPECT_GT(controller->getPosition().y, REST + 1.0);
        else
            EXPECT_LT(controller->getPosition().x, 1.0);
    }
}

TEST_F(ControllerTest, OnlyActiveGroupsBlock)
{
    floor(0.0f, 3);
    NxController* controller = capsule({0.0, 2.0, 0.0});
    NxU32 flags = 0;
    // Clears bit 3, leaving 0xFFF7, so the floor in group 3 is ignored. The full 5 m move then
    // goes from y = 2 to -3 and no contact is flagged.
    controller->move(NxVec3(0.0f, -5.0f, 0.0f), 0xFFFF & ~(1u << 3), 0.001f, flags);
    EXPECT_NEAR(controller->getPosition().y, -3.0, 1e-4);
    EXPECT_EQ(flags, 0u);
}

TEST_F(ControllerTest, MovesAreDeterministic)
{
    // Rebuilds the same world from nothing, so that no state of the first run can reach the
    // second.
    auto run = [&]() {
        TearDown();
        SetUp();
        floor(0.0f);
        box(NxVec3(3.0f, 0.15f, 0.0f), NxVec3(2.0f, 0.15f, 0.5f));
        box(NxVec3(2.0f, 2.0f, 3.0f), NxVec3(0.3f, 2.0f, 0.3f));
        NxController* controller = capsule({0.0, 2.0, 0.0});
        std::vector<double> track;
        for (int i = 0; i < 200; ++i) {
            // One move per call lets the position be recorded after it. The sideways speed flips
            // halfway, taking the path over the low box in both directions.
            walk(controller, NxVec3(3.0f, 0.0f, i < 100 ? 1.5f : -1.0f), 1);
            track.push_back(controller->getPosition().x);
            track.push_back(controller->getPosition().y);
            track.push_back(controller->getPosition().z);
        }
        return track;
    };
    std::vector<double> first = run();
    // Compares 600 doubles exactly; a tolerance would hide small differences between runs.
    EXPECT_EQ(first, run());
}

TEST_F(ControllerTest, ProbesPassThroughTheCharacterAndPurgeReleasesIt)
{
    NxController* controller = capsule({0.0, 1.0, 0.0});
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(scene->getNbActors(), 1u);
    NxRaycastHit hit;
    // The ray runs along y = 1 straight through the capsule's centre, yet must report nothing
    // although the actor is counted in the scene.
    EXPECT_EQ(scene->raycastClosestShape(NxRay(NxVec3(-5.0f, 1.0f, 0.0f), NxVec3(1.0f, 0.0f, 0.0f)), NX_ALL_SHAPES,
                                         hit, 0xFFFFFFFF, 100.0f, 0xFFFFFFFF, nullptr, nullptr),
              nullptr);
    EXPECT_TRUE(controller->setPosition({10.0, 20.0, 30.0}));
    EXPECT_NEAR(controller->getActor()->getGlobalPosition().z, 30.0f, 1e-5f);
    EXPECT_EQ(manager->getNbControllers(), 1u);
    // Purging must take the actors out of the scene as well as empty the manager.
    manager->purgeControllers();
    EXPECT_EQ(manager->getNbControllers(), 0u);
    EXPECT_EQ(scene->getNbActors(), 0u);
}

TEST_F(ControllerTest, RefusesInvalidDescriptors)
{
    NxCapsuleControllerDesc desc;
    desc.radius = 0.0f;
    desc.height = 0.2f;
    EXPECT_EQ(manager->createController(scene, desc), nullptr);
    // Repairs the radius first, so the negative step offset is the fault that causes the second
    // refusal.
    desc.radius = 0.4f;
    desc.stepOffset = -1.0f;
    EXPECT_EQ(manager->createController(scene, desc), nullptr);
    EXPECT_FALSE(stream.errors.empty());
    EXPECT_EQ(manager->getNbControllers(), 0u);
    EXPECT_EQ(scene->getNbActors(), 0u);
}

} // namespace
