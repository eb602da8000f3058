// Dominance groups: a contact between a group of dominance 0 and one of a
// higher dominance leaves the first group's actor as it was, whichever actor
// the solver sees first; other pairs collide both ways.

#include "physxfixture.h"

using physxtest::PhysXScene;

namespace {

class PhysXDominance : public PhysXScene {
protected:
    // Ball `still` stands; ball `moving` of the same mass rolls into it at 5 m/s.
    void collide(NxDominanceGroup stillGroup, NxDominanceGroup movingGroup)
    {
        scene->setGravity(NxVec3(0.0f, 0.0f, 0.0f));
        still = ball(NxVec3(0.0f, 0.0f, 0.0f));
        moving = ball(NxVec3(-2.0f, 0.0f, 0.0f));
        ASSERT_NE(still, nullptr);
        ASSERT_NE(moving, nullptr);
        still->setDominanceGroup(stillGroup);
        moving->setDominanceGroup(movingGroup);
        moving->setLinearVelocity(NxVec3(5.0f, 0.0f, 0.0f));
        step(100);
    }
    NxActor* still = nullptr;
    NxActor* moving = nullptr;
};

TEST_F(PhysXDominance, TheDominantCarIsNotShovedByTheOther)
{
    const struct {
        const char* label;
        NxDominanceGroup pair[2];
        NxConstraintDominance dominance; // of pair[0], pair[1]
        NxDominanceGroup still, moving;
        bool stillMoves;
    } cases[] = {
        // The racing game's table: the player's car (2) gives way to nobody of group 3.
        {"player stands, AI car pushes", {2, 3}, {0.0f, 1.0f}, 2, 3, false},
        // The same pair set the other way round.
        {"pair given in the other order", {3, 2}, {1.0f, 0.0f}, 2, 3, false},
        // The AI car that stands is pushed by the player's.
        {"AI car stands, player pushes", {2, 3}, {0.0f, 1.0f}, 3, 2, true},
        {"ordinary two-way contact", {2, 3}, {1.0f, 1.0f}, 2, 3, true},
        {"no pair set", {4, 5}, {0.0f, 1.0f}, 2, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TearDown();
        SetUp();
        scene->setDominanceGroupPair(c.pair[0], c.pair[1], c.dominance);
        collide(c.still, c.moving);
        const NxVec3 position = still->getGlobalPosition();
        if (c.stillMoves) {
            EXPECT_GT(position.x, 0.5f);
        } else {
            EXPECT_NEAR(position.x, 0.0f, 0.05f);
            EXPECT_NEAR(still->getLinearVelocity().magnitude(), 0.0f, 0.05f);
            // The other gives way: it ends behind the standing one, not through it.
            EXPECT_LT(moving->getGlobalPosition().x, -0.7f);
        }
        EXPECT_TRUE(stream.errors.empty());
    }
}

} // namespace
