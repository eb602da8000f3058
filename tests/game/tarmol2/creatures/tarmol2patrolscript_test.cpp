/*
 * Checks how a patrol finds its route by name and how it walks the route's graph. The fixture
 * builds a three-node chain and puts a patrol at its start; the tests then call walk with chosen
 * times and read position, waypoints and direction from the record. A walk is cut into slices, and
 * a slice that ends in a turn does not move the patrol. Hits on the player and the capture run on
 * the same record, the capture through the script's own entry points.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "base/scene/graph.h"
#include "game/tarmol2/creatures/tarmol2patrolscript.h"
#include "implementation/base/igraph.h"
#include "game/tarmol2/tarmol2defenderfixture.h"

namespace {

using tPatrol = cTarmol2PatrolScriptNativeStruct;

TEST(Tarmol2PatrolRoute, TheObjectNumberNamesTheRouteGraph)
{
    struct tCase {
        const char* name;
        bool zombieMode;
        const char* route; // null: none
    };
    const tCase cases[] = {
        {"patrol.7", false, "graph.path.0007"},
        {"patrolZombie.7", true, "graph.path.0007"},
        {"patrol.7", true, nullptr}, // zombie mode wants its own names
        {"patrol.12345", false, "graph.path.12345"},
        {"patrol", false, nullptr},
        {nullptr, false, nullptr},
    };
    for (const tCase& c : cases) {
        // The number is padded to four digits, so 7 gives 0007, while 12345 keeps its five. The
        // return value tells whether there is a route, and the buffer is read just when there is
        // one.
        char out[32] = "";
        EXPECT_EQ(cTarmol2PatrolScript::routeNameOf(c.name, c.zombieMode, out, sizeof(out)), c.route != nullptr)
            << (c.name ? c.name : "null");
        if (c.route) {
            EXPECT_STREQ(out, c.route);
        }
    }
}

class Tarmol2Patrol : public Tarmol2DefenderTest {
protected:
    Tarmol2Patrol()
    {
        // A one-way chain along y 400: 200 -> 400 -> 600.
        for (float x : {200.0f, 400.0f, 600.0f}) graph.addNode(at(x, 400, 55));
        // Links have a direction: walking forward follows them from 0 to 2, and walking back takes
        // them in reverse.
        graph.linkNodes(0, 1);
        graph.linkNodes(1, 2);
        patrol = make<tPatrol>(script, cTarmol2PatrolScript::RECORD_NAME, "patrol.1", 200, 400);
        patrol->gameScriptEnvironment = rulesEnvironment;
        patrol->playerScriptEnvironment = playerEnvironment;
        patrol->speed = 100.0f;
        patrol->radius = 14.0f;
        // The level would start it on the route's first node.
        patrol->nextWaypoint = graph.getNodes()[0];
        // chooseNextWaypoint turns the next waypoint into the current one and then picks its
        // follower, so nextWaypoint and the direction must be set before the call. Here node 0
        // becomes current and node 1 next.
        patrol->isMovingForwardInGraph = 1;
        cTarmol2PatrolScript::chooseNextWaypoint(patrol);
    }
    // The record holds plain pointers to this graph's nodes, so the graph must live as long as the
    // patrol walks.
    cGraph graph;
    cTarmol2PatrolScript script;
    tPatrol* patrol = nullptr;
};

TEST_F(Tarmol2Patrol, ItWalksTheChainInSlicesAndTurnsBackAtItsEnd)
{
    EXPECT_EQ(patrol->currWaypoint, graph.getNodes()[0]);
    EXPECT_EQ(patrol->nextWaypoint, graph.getNodes()[1]);
    EXPECT_FLOAT_EQ(patrol->patrolDistanceSquare, 200.0f * 200.0f);
    // 0.25 s: slices of 0.2 and 0.05, 25 units.
    cTarmol2PatrolScript::walk(patrol, &area, 0.25f);
    EXPECT_NEAR(patrol->objectPos[0], 225.0f, 0.05f);
    // Past node 1 the next leg starts without a move; at node 2 no link goes on.
    cTarmol2PatrolScript::walk(patrol, &area, 2.0f);
    // Node 1 was 175 units ahead at x 225, and 2.0 s are enough for that even with one slice spent
    // on the change of leg.
    EXPECT_EQ(patrol->currWaypoint, graph.getNodes()[1]);
    cTarmol2PatrolScript::walk(patrol, &area, 2.2f);
    EXPECT_EQ(patrol->currWaypoint, graph.getNodes()[2]);
    EXPECT_EQ(patrol->isMovingForwardInGraph, 0);
    EXPECT_EQ(patrol->nextWaypoint, graph.getNodes()[1]);
}

TEST_F(Tarmol2Patrol, ItTurnsBackBeforeTheLevelEdgeInTheMiddleOfALeg)
{
    cTarmol2PatrolScript::walk(patrol, &area, 0.5f);
    const float x = patrol->objectPos[0];
    // The edge moves in to 20 units ahead of it.
    area.edge = {at(28, 96), at(x + 20, 96), at(x + 20, 772), at(28, 772), at(28, 96)};
    cTarmol2PatrolScript::walk(patrol, &area, 0.2f);
    EXPECT_FLOAT_EQ(patrol->objectPos[0], x); // the slice spent turning does not move it
    EXPECT_EQ(patrol->isMovingForwardInGraph, 0);
    // Turning in mid-leg heads for the node it came from, not for one further along the chain.
    EXPECT_EQ(patrol->nextWaypoint, graph.getNodes()[0]);
}

TEST_F(Tarmol2Patrol, OnlyAPlayerDrawingALineIsHurt)
{
    player->objectPos[0] = 225.0f;
    player->objectPos[1] = 400.0f;
    player->isCapturing = 0;
    // This ends at x 220, 5 units from the player, so closeness alone does no harm while no line
    // is drawn.
    cTarmol2PatrolScript::walk(patrol, &area, 0.2f);
    EXPECT_EQ(player->collidedWithEnemy, 0);
    drawLine({at(300, 96), at(300, 500), at(230, 500)}); // a line crossing its path at x 300
    // At 100 units a second, 0.8 s cover the 80 units from x 220 to the line.
    cTarmol2PatrolScript::walk(patrol, &area, 0.8f);     // on to x 300
    EXPECT_EQ(player->collidedWithEnemy, 1);
}

TEST_F(Tarmol2Patrol, ACaptureKillsItAndTheDeathShowsOnTheNextStep)
{
    area.captured = {at(150, 350), at(250, 350), at(250, 450), at(150, 450), at(150, 350)};
    IScriptEnvironment* environment = environmentOf(patrol);
    EXPECT_EQ(script.callFunction(environment, "handlePlayerCapture", nullptr), 1);
    EXPECT_EQ(patrol->active, 0);
    // The capture clears active alone; lastActive still differs, and that difference is what the
    // next step reacts to.
    EXPECT_EQ(patrol->lastActive, 1);
    script.step(environment);
    EXPECT_EQ(patrol->lastActive, 0);
    const float x = patrol->objectPos[0];
    script.step(environment);
    EXPECT_FLOAT_EQ(patrol->objectPos[0], x);
}

} // namespace
