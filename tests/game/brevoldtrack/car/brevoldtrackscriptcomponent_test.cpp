/*
 * Checks two calls of the car script: updateRubberBand, which writes the drive modifier into the
 * car record, and routeResetPoint, which hands out a place on the route. Both work on plain
 * records, so a test fills a zeroed car, attaches a player car or route nodes and calls the
 * function directly, with no game running. The route is a straight line along +x, so the expected
 * points can be read from x alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "base/scene/graph.h"
#include "game/brevoldtrack/records/brevoldtrackcarcontrolscriptdata.h"
#include "game/brevoldtrack/car/brevoldtrackscriptcomponent.h"
#include "implementation/base/igraph.h"
#include "platform/math/vectormath.h"

namespace {

using tCar = cBrevoldTrackCarControlScriptNativeStruct::tStruct;
using tAi = cBrevoldTrackAiControlScriptNativeStruct::tStruct;
constexpr float NOT_SET = cBrevoldTrackCarControlScriptNativeStruct::NOT_SET;

// The zero fill also leaves the map points null, which the last part of the reset test relies on.
// The two assignments then give a car with no override and a neutral modifier, whatever zero would
// mean in those fields.
tCar blankCar()
{
    tCar car;
    std::memset(static_cast<void*>(&car), 0, sizeof(car));
    car.newDriveModifier = NOT_SET;
    car.drivemodifier = 1.0f;
    return car;
}

// Route points every 10 units along +x, linked in the race direction the way
// the race-order service walks them (each node's linked node is the next).
std::unique_ptr<cGraph> straightRoute(uint32_t n)
{
    auto graph = std::make_unique<cGraph>();
    for (uint32_t i = 0; i < n; ++i) graph->addNode(Vector4(10.0f * float(i), 0.0f, 0.0f, 0.0f));
    // Written as i + 1 < n because n - 1 would wrap round for an empty route. The last node gets
    // no onward link, so the route is open, not a loop.
    for (uint32_t i = 0; i + 1 < n; ++i) graph->linkNodes(i + 1, i);
    return graph;
}

} // namespace

TEST(BrevoldTrackScriptComponent, RubberBandByDistanceToThePlayer)
{
    // Desired 200 ahead and -100 behind: normal driving between 100 ahead and 200 behind.
    const struct {
        const char* what;
        float distance;
        float newDriveModifier;
        bool playerNitro;
        // The values ahead of the player fit 2 - (distance - 100) / 200, held at 0: 100 gives 2,
        // 200 gives 1.5, and 1000 would give -2.5 and so 0.
        float expected;
    } cases[] = {
        {"level with the player", 0.0f, NOT_SET, false, 1.0f},
        {"exactly at the front edge takes the formula", 100.0f, NOT_SET, false, 2.0f},
        {"100 past the edge, max 200", 200.0f, NOT_SET, false, 1.5f},
        {"far ahead waits", 1000.0f, NOT_SET, false, 0.0f},
        {"far behind hurries", -1000.0f, NOT_SET, false, 2.0f},
        {"an override wins", 0.0f, 1.3f, false, 1.3f},
        // With the player on nitro the behind band is the nitro one (desired 0, so the edge is -100).
        {"behind a nitro player", -150.0f, NOT_SET, true, 2.0f},
    };
    for (const auto& c : cases) {
        tCar car = blankCar(), player = blankCar();
        tAi ai{};
        ai.playerCarData = &player;
        // The row at -150 depends on this: without nitro it would lie inside the normal band,
        // which reaches back to -200, and the modifier would be 1.
        player.nitroLevel = c.playerNitro ? 1.0f : 0.0f;
        car.desiredDistanceFromPlayerCar = 200.0f;
        car.desiredDistanceFromPlayerBackward = -100.0f;
        car.desiredDistanceFromPlayerBackwardNitro = 0.0f;
        car.maxDistanceFromPlayerCar = 200.0f;
        car.maxDistanceFromPlayerCarBackward = 200.0f;
        car.maxDistanceFromPlayerCarBackwardNitro = 400.0f;
        car.distanceFromPlayerCar = c.distance;
        car.newDriveModifier = c.newDriveModifier;
        cBrevoldTrackScriptComponent::updateRubberBand(&car, &ai);
        EXPECT_FLOAT_EQ(car.drivemodifier, c.expected) << c.what;
    }
}

TEST(BrevoldTrackScriptComponent, ResetPutsTheCarOnItsRouteSegment)
{
    auto graph = straightRoute(40);
    IGraphNode** nodes = graph->getNodes();
    const struct {
        const char* what;
        uint32_t current;
        Vector3 position;
        bool farBehind;
        // x is held to the segment from 20 to 30, so 24 stays, 15 becomes 20 and 38 becomes 30. z
        // falls to the route's 0, and y comes out 1 above the route whatever the car's height.
        Vector3 expected;
        uint32_t newCurrent;
    } cases[] = {
        {"beside the segment", 2, Vector3(24.0f, 0.3f, 5.0f), false, Vector3(24.0f, 1.0f, 0.0f), 2},
        {"before the segment start", 2, Vector3(15.0f, 0.0f, 3.0f), false, Vector3(20.0f, 1.0f, 0.0f), 2},
        {"beyond the segment end", 2, Vector3(38.0f, 0.0f, -3.0f), false, Vector3(30.0f, 1.0f, 0.0f), 2},
        // 500 behind the player and going the wrong way: 300 further up the route first.
        {"far behind the player", 0, Vector3(0.0f, 0.0f, 0.0f), true, Vector3(300.0f, 1.0f, 0.0f), 30},
    };
    for (const auto& c : cases) {
        tCar car = blankCar();
        car.currentMapPoint = nodes[c.current];
        car.nextMapPoint = nodes[c.current + 1];
        car.worldPosition[0] = c.position.x, car.worldPosition[1] = c.position.y, car.worldPosition[2] = c.position.z;
        // 300 units at 10 a node are 30 nodes, so the car goes from node 0 to node 30; the route
        // of 40 leaves room for that and for node 31 as the next one.
        if (c.farBehind) car.aiControl = 1, car.wrongWayTime = 3.0f, car.distanceFromPlayerCar = -500.0f;
        Vector3 p, dir;
        IGraphNode* current = nullptr;
        IGraphNode* next = nullptr;
        ASSERT_TRUE(cBrevoldTrackScriptComponent::routeResetPoint(&car, &p, &dir, &current, &next)) << c.what;
        EXPECT_NEAR(p.x, c.expected.x, 1e-4f) << c.what;
        EXPECT_NEAR(p.y, c.expected.y, 1e-4f) << c.what;
        EXPECT_NEAR(p.z, c.expected.z, 1e-4f) << c.what;
        EXPECT_NEAR(dir.x, 1.0f, 1e-5f) << c.what;
        EXPECT_EQ(current, nodes[c.newCurrent]) << c.what;
        EXPECT_EQ(next, nodes[c.newCurrent + 1]) << c.what;
    }
    // No route points, or an online car: the physics car's own reset is used instead.
    tCar car = blankCar();
    Vector3 p, dir;
    IGraphNode *current, *next;
    EXPECT_FALSE(cBrevoldTrackScriptComponent::routeResetPoint(&car, &p, &dir, &current, &next));
    // Both points are now valid, so onlineCar alone causes the refusal.
    car.currentMapPoint = nodes[0], car.nextMapPoint = nodes[1], car.onlineCar = 1;
    EXPECT_FALSE(cBrevoldTrackScriptComponent::routeResetPoint(&car, &p, &dir, &current, &next));
}
