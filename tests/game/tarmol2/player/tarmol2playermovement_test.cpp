#include <gtest/gtest.h>

#include "game/tarmol2/player/tarmol2playermovement.h"

namespace {

using M = tTarmol2PlayerMovement;

Vector4 p(float x, float y) { return Vector4(x, y, 60.0f, 0.0f); }

// The standard field, and one with a step cut into its top right.
const Vector4 FIELD[] = {p(28, 96), p(1252, 96), p(1252, 772), p(28, 772), p(28, 96)};
const Vector4 NOTCHED[] = {p(28, 96), p(640, 96), p(640, 400), p(1252, 400), p(1252, 772), p(28, 772), p(28, 96)};

struct tPlayer : tTarmol2PlayerMovementWithLine {
    explicit tPlayer(const Vector4* e, uint32_t n, Vector4 start)
    {
        edge = e;
        nEdge = n;
        setPlayerPosition(start);
    }
    // Holds the direction for the passes at the frame time.
    void hold(uint8_t direction, int passes, float dt = 1.0f / 60.0f)
    {
        for (int i = 0; i < passes; ++i) {
            movingDir = direction;
            step(dt);
        }
    }
};

} // namespace

TEST(Tarmol2PlayerMovement, MovesInWholeGridStepsAndCarriesTheRemainder)
{
    tPlayer player(FIELD, 5, p(640, 96));
    float lastX = 640.0f;
    int moves = 0;
    for (int pass = 0; pass < 60; ++pass) {
        player.hold(M::RIGHT, 1);
        if (player.alignedPos.x != lastX) {
            EXPECT_FLOAT_EQ(player.alignedPos.x - lastX, 4.0f) << "pass " << pass;
            lastX = player.alignedPos.x;
            ++moves;
        }
        EXPECT_FLOAT_EQ(player.alignedPos.y, 96.0f); // stays on the edge
    }
    // 110 units a second: about one grid step every third pass.
    EXPECT_NEAR(player.posX, 640.0f + 110.0f, 1.0f);
    EXPECT_GE(moves, 26);
    EXPECT_LE(moves, 28);
    EXPECT_EQ(player.isCapturing, 0);

    // A move worth 7 units goes 4; one worth 3 does not move at all.
    tPlayer seven(FIELD, 5, p(640, 96));
    seven.speed = 7.0f;
    seven.hold(M::RIGHT, 1, 1.0f);
    EXPECT_FLOAT_EQ(seven.alignedPos.x, 644.0f);
    tPlayer three(FIELD, 5, p(640, 96));
    three.speed = 3.0f;
    three.hold(M::RIGHT, 1, 1.0f);
    EXPECT_FLOAT_EQ(three.alignedPos.x, 640.0f);
}

TEST(Tarmol2PlayerMovement, OffTheEdgeALineStartsAtOnceFromAStandstillButWaitsAtACorner)
{
    tPlayer still(FIELD, 5, p(640, 96));
    still.hold(M::UP, 1, 0.05f);
    EXPECT_EQ(still.isCapturing, 1);
    EXPECT_EQ(still.lineCount, 1u);
    EXPECT_FLOAT_EQ(still.line[0].y, 96.0f);

    // Walking left along the step's edge into its corner, then on inwards.
    tPlayer walker(NOTCHED, 7, p(660, 400));
    walker.hold(M::LEFT, 5, 0.05f);
    EXPECT_FLOAT_EQ(walker.alignedPos.x, 640.0f);
    EXPECT_EQ(walker.isCapturing, 0);
    walker.hold(M::LEFT, 1, 0.05f); // the corner holds the avatar
    EXPECT_EQ(walker.isCapturing, 0);
    EXPECT_GT(walker.waitAtCornerTimer, 0.0f);
    walker.hold(M::LEFT, 2, 0.05f);
    EXPECT_EQ(walker.isCapturing, 0);
    walker.hold(M::LEFT, 2, 0.05f); // 0.15 s later the line starts
    EXPECT_EQ(walker.isCapturing, 1);

    // While running no line starts.
    tPlayer runner(FIELD, 5, p(640, 96));
    runner.runningModifier = 2.0f;
    runner.hold(M::UP, 3, 0.05f);
    EXPECT_EQ(runner.isCapturing, 0);
    EXPECT_FLOAT_EQ(runner.alignedPos.y, 96.0f);
}

TEST(Tarmol2PlayerMovement, TurnsMakeCornersAndAClosedLineIsACapture)
{
    tPlayer player(FIELD, 5, p(640, 96));
    player.speed = 400.0f;
    player.hold(M::UP, 10, 0.05f); // 20 units a pass: 200 into the field
    ASSERT_EQ(player.isCapturing, 1);
    EXPECT_EQ(player.lineCount, 1u);
    player.hold(M::RIGHT, 5, 0.05f);
    EXPECT_EQ(player.lineCount, 2u); // one corner
    EXPECT_FLOAT_EQ(player.line[1].x, 640.0f);
    EXPECT_FLOAT_EQ(player.line[1].y, player.alignedPos.y);
    player.hold(M::DOWN, 20, 0.05f); // back to the top edge: closed
    EXPECT_EQ(player.isCapturing, 0);
    EXPECT_EQ(player.playerCapturedState, 1);
    EXPECT_FLOAT_EQ(player.alignedPos.y, 96.0f);
    EXPECT_EQ(player.lineCount, 3u);
    EXPECT_FLOAT_EQ(player.line[3].y, 96.0f); // the closing point on the edge
}

TEST(Tarmol2PlayerMovement, ReversingOverTheStartCancelsAndTheLineMayNotCrossItself)
{
    tPlayer back(FIELD, 5, p(640, 96));
    back.speed = 400.0f;
    back.hold(M::UP, 3, 0.05f);
    ASSERT_EQ(back.isCapturing, 1);
    back.hold(M::DOWN, 5, 0.05f);
    EXPECT_EQ(back.isCapturing, 0);
    EXPECT_EQ(back.lineCount, 0u);
    EXPECT_EQ(back.playerCapturedState, 0);
    EXPECT_FLOAT_EQ(back.alignedPos.x, 640.0f);
    EXPECT_FLOAT_EQ(back.alignedPos.y, 96.0f);

    // Up, right, down, then left across the first stretch: refused.
    tPlayer loop(FIELD, 5, p(640, 96));
    loop.speed = 400.0f;
    loop.hold(M::UP, 10, 0.05f);
    loop.hold(M::RIGHT, 5, 0.05f);
    loop.hold(M::DOWN, 5, 0.05f);
    const Vector4 before = loop.alignedPos;
    loop.hold(M::LEFT, 10, 0.05f);
    EXPECT_GT(loop.alignedPos.x, 640.0f); // stopped short of its own line
    EXPECT_EQ(loop.isCapturing, 1);
    EXPECT_EQ(loop.lineCrossings, 1u); // told once for the one grid point
    EXPECT_FLOAT_EQ(loop.alignedPos.y, before.y);

    // Up, then right and up again on one grid point: no corner is left.
    tPlayer twice(FIELD, 5, p(640, 96));
    twice.speed = 400.0f;
    twice.hold(M::UP, 5, 0.05f);
    twice.speed = 1.0f; // turns without a step
    twice.hold(M::RIGHT, 1, 0.05f);
    twice.hold(M::UP, 1, 0.05f);
    EXPECT_EQ(twice.lineCount, 1u);
}

namespace {

// A wall standing on the bottom border of the field, right of the start.
Vector4 WALL_POINTS[] = {p(700, 90), p(760, 90), p(760, 150), p(700, 150), p(700, 90)};
Vector4* WALLS[] = {WALL_POINTS};
const uint32_t N_WALL_POINTS[] = {5};

// Gates stand on x 700..760 above the bottom edge; kind 1 is the dark one.
struct tGates {
    bool present[2] = {false, false};
    static bool inTheWay(void* user, uint8_t kind, const Vector4&, const Vector4& target, bool)
    {
        auto* gates = static_cast<tGates*>(user);
        return gates->present[kind] && target.x >= 700.0f && target.x <= 760.0f && target.y > 96.0f;
    }
};

} // namespace

TEST(Tarmol2PlayerMovement, WallsOnTheBorderAndGatesStopTheAvatarAndADarkGateKills)
{
    struct tCase {
        const char* what;
        Vector4 start;
        uint8_t direction; // held for 2 s
        bool flying;
        float xAfter; // where the avatar ends
        bool blocked, killed;
    };
    const tCase cases[] = {
        // On the border the wall stops the walk at the grid point before it.
        {"edge walk into a wall", p(640, 96), M::RIGHT, false, 696.0f, true, false},
        {"flying over the wall", p(640, 96), M::RIGHT, true, 860.0f, false, false},
    };
    for (const tCase& c : cases) {
        tPlayer player(FIELD, 5, c.start);
        player.walls = WALLS;
        player.nWallPoints = N_WALL_POINTS;
        player.nWalls = 1;
        player.isFlying = c.flying;
        player.hold(c.direction, 120);
        EXPECT_NEAR(player.alignedPos.x, c.xAfter, 4.0f) << c.what;
        EXPECT_EQ(player.wallCollisions > 0, c.blocked) << c.what;
        EXPECT_EQ(player.killedByDarkGate, c.killed) << c.what;
    }

    // A line drawn into the wall stops at it; an inner edge ignores walls.
    tPlayer drawing(FIELD, 5, p(640, 96));
    drawing.walls = WALLS;
    drawing.nWallPoints = N_WALL_POINTS;
    drawing.nWalls = 1;
    drawing.hold(M::UP, 30); // off the edge, to y of about 150
    ASSERT_EQ(drawing.isCapturing, 1);
    drawing.hold(M::RIGHT, 120);
    EXPECT_LT(drawing.alignedPos.x, 700.0f);
    EXPECT_GT(drawing.wallCollisions, 0u);

    // Gates only act off the edge: an ordinary one stops, a dark one kills
    // unless the avatar is invulnerable.
    struct tGateCase {
        bool ordinary, dark, invulnerable, killed;
    };
    const tGateCase gateCases[] = {{true, false, false, false}, {false, true, false, true}, {false, true, true, false}};
    for (const tGateCase& g : gateCases) {
        tGates gates;
        gates.present[0] = g.ordinary;
        gates.present[1] = g.dark;
        tPlayer player(FIELD, 5, p(640, 96));
        player.gateInTheWay = tGates::inTheWay;
        player.gateUser = &gates;
        player.isInvulnerable = g.invulnerable;
        player.hold(M::UP, 30);
        player.hold(M::RIGHT, 120);
        EXPECT_LT(player.alignedPos.x, 700.0f);
        EXPECT_EQ(player.killedByDarkGate, g.killed) << g.dark << g.invulnerable;
    }
}

TEST(Tarmol2PlayerMovement, AMousePathGoesTheShorterWayAlongTheEdgeAndIsWalked)
{
    struct tCase {
        Vector4 target;
        float firstCornerX; // the way it goes round
    };
    const tCase cases[] = {
        {p(1000, 700), 1252.0f}, // nearest edge point (1000, 772): right is shorter
        {p(300, 760), 28.0f},    // left is shorter
        {p(640, 790), 1252.0f},  // equal lengths go forward
    };
    for (const tCase& c : cases) {
        tPlayer player(FIELD, 5, p(640, 96));
        Vector4 pathStorage[M::LINE_CAPACITY];
        player.path = pathStorage;
        ASSERT_TRUE(player.planPathAlongEdge(player.alignedPos, c.target));
        ASSERT_EQ(player.pathCount, 3u);
        EXPECT_FLOAT_EQ(player.path[0].x, c.firstCornerX);
        EXPECT_FLOAT_EQ(player.path[2].y, 772.0f);
        // No key is held: the path alone walks the avatar there, on the edge all the way.
        for (int pass = 0; pass < 60 * 30 && player.isFollowingPath(); ++pass) {
            player.movingDir = M::NONE;
            player.step(1.0f / 60.0f);
            ASSERT_EQ(player.isCapturing, 0);
        }
        EXPECT_FALSE(player.isFollowingPath());
        EXPECT_NEAR(player.alignedPos.x, player.path[2].x, 4.0f);
        EXPECT_FLOAT_EQ(player.alignedPos.y, 772.0f);
    }
    // A start off the edge plans nothing.
    tPlayer inside(FIELD, 5, p(640, 96));
    Vector4 storage[M::LINE_CAPACITY];
    inside.path = storage;
    EXPECT_FALSE(inside.planPathAlongEdge(p(500, 500), p(1000, 700)));
}

// A loaded machine's passes are long, and so are the avatar's steps: the walk
// still ends on the clicked point, not a step short of it.
TEST(Tarmol2PlayerMovement, AWalkInLongPassesEndsOnItsPoint)
{
    for (float dt : {1.0f / 60.0f, 0.25f, 0.4f}) {
        tPlayer player(FIELD, 5, p(640, 96));
        Vector4 storage[M::LINE_CAPACITY];
        player.path = storage;
        ASSERT_TRUE(player.planPathAlongEdge(player.alignedPos, p(1100, 110)));
        for (int pass = 0; pass < 60 * 30 && player.isFollowingPath(); ++pass) {
            player.movingDir = M::NONE;
            player.step(dt);
        }
        EXPECT_FALSE(player.isFollowingPath()) << "pass time " << dt;
        EXPECT_FLOAT_EQ(player.alignedPos.x, 1100.0f) << "pass time " << dt;
        EXPECT_FLOAT_EQ(player.alignedPos.y, 96.0f) << "pass time " << dt;
    }
}
