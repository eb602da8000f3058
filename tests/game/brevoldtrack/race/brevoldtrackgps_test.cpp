/*
 * Runs the race-order service on small hand-made routes where each distance can be worked out by
 * hand. The fixture describes its own car, scoring, loop and AI records to the struct container,
 * and the service finds their fields by name through script environments. A test builds a ring in
 * graph, passes it to gps.setMap(), adds cars, moves them by writing worldPosition and calls
 * gps.update(). Results come back in the car records, in the service's own fields and in the data
 * attached to the graph nodes. Cars are numbered in the order they are added, and car 0 is the
 * player's.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "base/scene/graph.h"
#include "game/brevoldtrack/race/brevoldtrackgps.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/script/inativestruct.h"
#include "kernel/kerneltimer.h"
#include "script/nativestructcontainer.h"
#include "script/scriptenvironment.h"
#include "support/logcapture.h"

namespace {

// The car control fields the race-order service reads and writes, laid out as
// this test's own record (the service finds them by name only).
struct tCar {
    // Pointers are held as void * so the record needs none of the types behind them; the tests
    // cast or compare them.
    void* currentMapPoint;
    void* nextMapPoint;
    float worldPosition[3];
    float worldRotation[9];
    int32_t laps, playerPos, currentCheckpointId, resetGPS, haveControl;
    float distanceFromPlayerCar;
    // Index of the car that distanceFromPlayerCar is measured from.
    uint32_t targetCarID;
    float raceCompletedInPercentage, wrongWayTime;
    int32_t finished;
    void* scoringEnvironment;
    float velocity, brakePedal, draftingActive, draftingVelocity, draftingCarBrake, drafting, draftingDistance,
        draftDistance;
    float wheelFrontLeftBrakeForce, draftingCarFrontLeftBreakForce, wheelRearRightTorque, draftingCarRearRightTorque;
    int32_t canUseSpeedMatch;
    void* draftingCar;
    int32_t predictedPosition;
    // One entry per car, indexed like the service's five-car tables.
    float opponentDistances[5];
    int32_t printPredictedPosition;
};

#define MEMBER(R, f, t) NATIVE_STRUCT_MEMBER(R, f, t)
class cCarDescription : public INativeStruct {
public:
    cCarDescription()
    {
        MEMBER(tCar, currentMapPoint, "void *");
        MEMBER(tCar, nextMapPoint, "void *");
        MEMBER(tCar, worldPosition, "float[3]");
        MEMBER(tCar, worldRotation, "float[9]");
        MEMBER(tCar, laps, "int32");
        MEMBER(tCar, playerPos, "int32");
        MEMBER(tCar, currentCheckpointId, "int32");
        MEMBER(tCar, resetGPS, "int32");
        MEMBER(tCar, haveControl, "int32");
        MEMBER(tCar, distanceFromPlayerCar, "float");
        MEMBER(tCar, targetCarID, "uint32");
        MEMBER(tCar, raceCompletedInPercentage, "float");
        MEMBER(tCar, wrongWayTime, "float");
        MEMBER(tCar, finished, "int32");
        MEMBER(tCar, scoringEnvironment, "IScriptEnvironment *");
        MEMBER(tCar, velocity, "float");
        MEMBER(tCar, brakePedal, "float");
        MEMBER(tCar, draftingActive, "float");
        MEMBER(tCar, draftingVelocity, "float");
        MEMBER(tCar, draftingCarBrake, "float");
        MEMBER(tCar, drafting, "float");
        MEMBER(tCar, draftingDistance, "float");
        MEMBER(tCar, draftDistance, "float");
        MEMBER(tCar, wheelFrontLeftBrakeForce, "float");
        MEMBER(tCar, draftingCarFrontLeftBreakForce, "float");
        MEMBER(tCar, wheelRearRightTorque, "float");
        MEMBER(tCar, draftingCarRearRightTorque, "float");
        MEMBER(tCar, canUseSpeedMatch, "int32");
        MEMBER(tCar, draftingCar, "void *");
        MEMBER(tCar, predictedPosition, "int32");
        MEMBER(tCar, opponentDistances, "float[5]");
        MEMBER(tCar, printPredictedPosition, "int32");
        // The described size must match sizeof. With 8-byte pointers the last member ends at byte
        // 204 while alignment rounds the record up to 208, so four bytes are added.
        addTailPadding(sizeof(tCar));
    }
    void print() override {}
    void echo() override {}
    // Has to agree with the described members, since they are located inside a block of this size.
    uint32_t getStructSize() override { return sizeof(tCar); }
};

struct tScoring {
    float score, scoringDraft, draftingDistance;
};
class cScoringDescription : public INativeStruct {
public:
    cScoringDescription()
    {
        MEMBER(tScoring, score, "float");
        MEMBER(tScoring, scoringDraft, "float");
        // Three floats leave no gap at the end, so no tail padding is needed, unlike in the car
        // and AI records.
        MEMBER(tScoring, draftingDistance, "float");
    }
    void print() override {}
    void echo() override {}
    uint32_t getStructSize() override { return sizeof(tScoring); }
};

struct tLoop {
    int32_t raceMode;
};
class cLoopDescription : public INativeStruct {
public:
    cLoopDescription() { MEMBER(tLoop, raceMode, "int32"); }
    void print() override {}
    void echo() override {}
    uint32_t getStructSize() override { return sizeof(tLoop); }
};

struct tAi {
    float carPosition[3];
    uint8_t needToSlowDown;
};
class cAiDescription : public INativeStruct {
public:
    cAiDescription()
    {
        MEMBER(tAi, carPosition, "float[3]");
        MEMBER(tAi, needToSlowDown, "uint8");
        // Three floats and a byte end at 13, and float alignment makes the record 16 bytes long.
        addTailPadding(sizeof(tAi));
    }
    void print() override {}
    void echo() override {}
    uint32_t getStructSize() override { return sizeof(tAi); }
};

// A clock the test moves by hand.
class cStepTimer : public cWin32KernelTimer {
public:
    float now = 100.0f;
    // Independent of now: each update counts as half a second even when now stays the same.
    // Wrong-way time builds up from delta, while leave times and the prediction interval use now.
    float delta = 0.5f;
    float getTimeSeconds() override { return now; }
    float getDeltaSeconds() override { return delta; }
};

class BrevoldTrackGPS : public testing::Test {
protected:
    BrevoldTrackGPS()
    {
        createKernelContext();
        // The descriptions are registered under the names that newEnvironment() later passes to
        // addParameter(), so a spelling that differs would leave an environment without its
        // record.
        container->registerStruct(new cCarDescription(), "cBrevoldTrackCarControlScriptNativeStruct");
        container->registerStruct(new cScoringDescription(), "cBrevoldTrackScoringScriptNativeStruct");
        container->registerStruct(new cLoopDescription(), "cBrevoldTrackLoopScriptStruct");
        container->registerStruct(new cAiDescription(), "cBrevoldTrackAiControlScriptNativeStruct");
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, container);
        setKernelService(ClassID::KERNEL_TIMER, &timer);
        // Runs after the container and the timer are set as services, so both can be found from
        // here on.
        gps.init();
    }
    ~BrevoldTrackGPS() override
    {
        // The service is shut down while the container and timer are still reachable. The
        // container is deleted only after the kernel has dropped its address, and the context goes
        // last because setKernelService() works on it.
        gps.destroy();
        setKernelService(ClassID::KERNEL_TIMER, nullptr);
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, nullptr);
        delete container;
        destroyKernelContext();
    }

    // A square ring 10 on a side: start (0,0,0) -> (10,0,0) -> (10,0,10) -> (0,0,10).
    // A node's successor is a node that links to it.
    void makeRing(cGraph& graph, const std::vector<Vector3>& points)
    {
        for (const Vector3& p : points) graph.addNode(Vector4(p, 0.0f));
        uint32_t n = uint32_t(points.size());
        // The link goes from the later node to the earlier one: for four points the calls are (1,
        // 0), (2, 1), (3, 2) and (0, 3). Swapping the arguments would turn the direction of travel
        // around.
        for (uint32_t i = 0; i < n; ++i) graph.linkNodes((i + 1) % n, i);
    }
    void makeSquare() { makeRing(graph, {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}); }

    IScriptEnvironment* newEnvironment(const char* structName)
    {
        // envs owns the environments, and since it holds them by pointer, the raw addresses given
        // out stay valid when the vector grows.
        envs.emplace_back(new cScriptEnvironment());
        envs.back()->addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, structName);
        return envs.back().get();
    }
    static tCar& car(IScriptEnvironment* env)
    {
        // A reference into the environment's own record, so the tests write exactly what the
        // service reads.
        return *static_cast<tCar*>(env->getParameter("cBrevoldTrackCarControlScriptNativeStruct"));
    }
    static tScoring& scoring(IScriptEnvironment* env)
    {
        return *static_cast<tScoring*>(env->getParameter("cBrevoldTrackScoringScriptNativeStruct"));
    }
    // A car facing +x, with a scoring environment.
    IScriptEnvironment* addCar(const Vector3& position)
    {
        IScriptEnvironment* env = newEnvironment("cBrevoldTrackCarControlScriptNativeStruct");
        IScriptEnvironment* score = newEnvironment("cBrevoldTrackScoringScriptNativeStruct");
        // The range within which this car drafts; the draft score falls from 1 to 0 across it. The
        // car record's field of the same name is the measured gap instead.
        scoring(score).draftingDistance = 10.0f;
        car(env).scoringEnvironment = score;
        car(env).worldRotation[0] = 1.0f;
        car(env).worldRotation[4] = 1.0f;
        car(env).worldRotation[8] = 1.0f;
        // The position is written before addCar(), so the service never sees the car without one.
        moveCar(env, position);
        gps.addCar(env, nullptr);
        return env;
    }
    static void moveCar(IScriptEnvironment* env, const Vector3& p)
    {
        car(env).worldPosition[0] = p.x;
        car(env).worldPosition[1] = p.y;
        car(env).worldPosition[2] = p.z;
    }
    static cBrevoldTrackGPS::tMapPointData* data(IGraphNode* node)
    {
        // Null for a node that is not on the tracked route, so check before reading through it.
        return static_cast<cBrevoldTrackGPS::tMapPointData*>(node->getUserData());
    }

    LogScope log;
    cNativeStructContainer* container = new cNativeStructContainer();
    cStepTimer timer;
    cGraph graph;
    cBrevoldTrackGPS gps;
    std::vector<std::unique_ptr<cScriptEnvironment>> envs;
};

} // namespace

TEST_F(BrevoldTrackGPS, BuildsTheRingFromTheNodeNearestTheStart)
{
    makeSquare();
    // (9, 0, 1) is about 1.4 from node 1 and about 9 from nodes 0 and 2, so numbering begins at
    // node 1 and runs 1, 2, 3, 0.
    gps.setMap(&graph, Vector3(9, 0, 1), Vector3(10, 0, 5)); // node 1 is nearest; midpoint between nodes 1 and 2
    ASSERT_EQ(gps.firstNode, graph.getNodes()[1]);
    EXPECT_FLOAT_EQ(gps.trackLength, 40.0f);
    // Indexed by graph node, not by route order: node 0 is the last on the route, with id 3 and 3
    // x 10 = 30 from the start.
    const int32_t ids[4] = {3, 0, 1, 2};
    const float fromStart[4] = {30, 0, 10, 20};
    for (uint32_t n = 0; n < 4; ++n) {
        cBrevoldTrackGPS::tMapPointData* d = data(graph.getNodes()[n]);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->id, ids[n]);
        EXPECT_FLOAT_EQ(d->distanceFromStart, fromStart[n]);
        EXPECT_EQ(d->raceMidpoint, n == 1 ? 1 : 0);
    }
    // Each node carries a plane whose normal points to its successor. Node 1 leads to node 2 along
    // +z and lies at z = 0, so the offset is 0 as well.
    EXPECT_NEAR(data(graph.getNodes()[1])->direction[2], 1.0f, 2e-3f);
    EXPECT_NEAR(data(graph.getNodes()[1])->planeOffset, 0.0f, 1e-2f);
    EXPECT_FALSE(log->contains("ASSERT"));
}

TEST_F(BrevoldTrackGPS, RingsOfAThousandNodesOrMore)
{
    // The limit itself and one above it, so that a comparison off by one is caught.
    for (uint32_t n : {1000u, 1001u}) {
        cGraph ring;
        std::vector<Vector3> points;
        for (uint32_t i = 0; i < n; ++i) points.push_back(Vector3(float(i), 0, 0));
        makeRing(ring, points);
        // Messages of the previous round must not count for this one.
        log->clear();
        gps.setMap(&ring, Vector3(0, 0, 0), Vector3(-5, 0, 0));
        if (n == 1000) {
            // A ring of exactly the limit is kept whole.
            EXPECT_FALSE(log->contains("more than 1000 points")) << n;
            EXPECT_NE(data(ring.getNodes()[999]), nullptr);
            EXPECT_EQ(gps.map, &ring);
        } else {
            // One more and the route is not tracked: no node is read without its record.
            EXPECT_TRUE(log->contains("The route has more than 1000 points")) << n;
            EXPECT_EQ(ring.getNodes()[1000]->getUserData(), nullptr);
            EXPECT_EQ(gps.map, nullptr);
            EXPECT_FLOAT_EQ(gps.trackLength, 0.0f);
            gps.update(); // nothing to track, nothing read
        }
        // The service keeps the graph's address, and ring is destroyed at the end of this round,
        // so the map is detached first.
        gps.setMap(nullptr, Vector3(0, 0, 0), Vector3(0, 0, 0));
    }
}

TEST_F(BrevoldTrackGPS, LapsAndCompletionAroundTheStartNode)
{
    // The start in the middle of a straight: S(0,0,0) -> (10,0,0) -> (10,0,10) -> (-10,0,10) -> A(-10,0,0) -> S.
    makeRing(graph, {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {-10, 0, 10}, {-10, 0, 0}});
    gps.setMap(&graph, Vector3(0, 0, 0), Vector3(50, 0, 50));
    // 10 + 10 + 20 + 10 + 10 = 60; with three laps the full race is 180.
    ASSERT_FLOAT_EQ(gps.trackLength, 60.0f);
    gps.laps = 3;
    IScriptEnvironment* loop = newEnvironment("cBrevoldTrackLoopScriptStruct");
    *static_cast<int32_t*>(loop->getParameter("raceMode")) = 2;
    gps.loopScriptEnvironment = loop;
    // Added first, so this is car 0, which the distance of b is measured from.
    IScriptEnvironment* a = addCar(Vector3(-1, 0, 0));
    IScriptEnvironment* b = addCar(Vector3(2, 0, 0));
    IGraphNode** nodes = graph.getNodes();

    // The first update only picks the nearest node. Car a is 1 from the start node and 9 from node
    // 4, so it lands on the start although it is still behind it.
    gps.update(); // located: both cars on the start node
    EXPECT_EQ(car(a).currentMapPoint, nodes[0]);
    EXPECT_EQ(car(a).nextMapPoint, nodes[1]);
    gps.update(); // car a is behind the start node's plane: it steps back
    EXPECT_EQ(car(a).currentMapPoint, nodes[4]);
    EXPECT_EQ(car(a).nextMapPoint, nodes[0]);
    EXPECT_EQ(car(a).laps, 0);
    // Node 4 is 50 from the start and the car is 9 beyond it: 50 + 9 = 59. Completion counts from
    // one full lap, 60, so it stays at 0 until the line is crossed.
    EXPECT_NEAR(gps.distances[0], 59.0f, 1e-2f); // just under one lap
    EXPECT_FLOAT_EQ(car(a).raceCompletedInPercentage, 0.0f);
    EXPECT_EQ(car(a).haveControl, 0);

    moveCar(a, Vector3(1, 0, 0)); // crossing the start: the race starts
    gps.update();
    // The first crossing gives lap 1, not a completed lap, and it releases all cars: b has control
    // although its own lap count is still 0.
    EXPECT_EQ(car(a).laps, 1);
    EXPECT_EQ(car(a).haveControl, 1);
    EXPECT_EQ(car(b).haveControl, 1);
    EXPECT_TRUE(log->contains("RACE STARTED ! ! !"));
    // Laps count as whole track lengths: 1 x 60 + 1 = 61.
    EXPECT_NEAR(gps.distances[0], 61.0f, 1e-2f);
    // The 60 before the first crossing is taken off again: (61 - 60) / 180 of the race, about 0.56
    // percent.
    EXPECT_NEAR(car(a).raceCompletedInPercentage, 100.0f / 180.0f, 1e-3f);
    EXPECT_NEAR(car(b).distanceFromPlayerCar, 2.0f - 61.0f, 1e-2f);

    moveCar(a, Vector3(-1, 0, 0)); // backwards over the start: one lap less
    moveCar(b, Vector3(-1, 0, 0)); // b has no lap to lose
    gps.update();
    // Crossing backwards takes a lap away from a, but the count does not go below 0 for b,
    // although b also moves to the node before the start.
    EXPECT_EQ(car(a).laps, 0);
    EXPECT_EQ(car(b).laps, 0);
    EXPECT_EQ(car(b).currentMapPoint, nodes[4]);
    moveCar(a, Vector3(1, 0, 0));
    gps.update();
    EXPECT_EQ(car(a).laps, 1);

    // A reset skips the walk from node to node and takes the nearest one. At z = 9 that is node 2,
    // 1 away, although the car is still on the stretch that begins at node 1. The service clears
    // the request itself.
    car(a).resetGPS = 1; // located afresh
    moveCar(a, Vector3(10, 0, 9));
    gps.update();
    EXPECT_EQ(car(a).resetGPS, 0);
    EXPECT_EQ(car(a).currentMapPoint, nodes[2]);
    EXPECT_FALSE(log->contains("ASSERT"));
}

TEST_F(BrevoldTrackGPS, RaceOrder)
{
    makeSquare();
    gps.setMap(&graph, Vector3(0, 0, 0), Vector3(10, 0, 5));
    struct {
        float x;
        int32_t finished;
        int32_t expected;
    } cases[] = {
        {4, 0, 2},   // behind the leader
        {6, 0, 1},   // leader
        {4, 0, 2},   // same distance: same position
        {8, 100, 5}, // finished-100 cars leave the ranking from the bottom
        {9, 100, 4},
    };
    IScriptEnvironment* env[5];
    for (int i = 0; i < 5; ++i) {
        env[i] = addCar(Vector3(cases[i].x, 0, 0));
        // The value 100 takes a car out of the ranking by distance: the last two are furthest
        // ahead, yet get places 5 and 4.
        car(env[i]).finished = cases[i].finished;
    }
    gps.update();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(car(env[i]).playerPos, cases[i].expected) << i;

    log->clear();
    addCar(Vector3(1, 0, 0)); // a sixth car does not fit the five-car tables
    // The extra car is refused and logged, and the count stays at 5, so loops over the tables stay
    // within bounds.
    EXPECT_EQ(gps.nCar, 5);
    EXPECT_TRUE(log->contains("ASSERT"));
}

TEST_F(BrevoldTrackGPS, WrongWayTime)
{
    makeSquare();
    gps.setMap(&graph, Vector3(0, 0, 0), Vector3(10, 0, 5));
    IScriptEnvironment* a = addCar(Vector3(5, 0, 0));
    car(a).targetCarID = 7; // out of range: no distance from a car that does not exist
    gps.update();
    // The direction of travel comes from the change since the last update, so the first one has
    // nothing to compare.
    EXPECT_FLOAT_EQ(car(a).wrongWayTime, 0.0f); // no last position yet
    EXPECT_FLOAT_EQ(car(a).distanceFromPlayerCar, 0.0f);
    for (int i = 0; i < 20; ++i) {
        // Moves against the route in steps of 0.2 while worldRotation still faces along it; the
        // movement is what counts, not the heading.
        moveCar(a, Vector3(5.0f - 0.2f * float(i + 1), 0, 0));
        gps.update();
    }
    EXPECT_FLOAT_EQ(car(a).wrongWayTime, 7.0f); // 20 x 0.5, clamped
    gps.update();                                // standing still loses time even facing backwards
    EXPECT_FLOAT_EQ(car(a).wrongWayTime, 6.5f);
    moveCar(a, Vector3(3, 0, 0));
    gps.update();
    // Driving forward takes off one delta per update, just like standing still: 6.5 - 0.5 = 6.
    EXPECT_FLOAT_EQ(car(a).wrongWayTime, 6.0f);
}

TEST_F(BrevoldTrackGPS, CheckpointsStayAfterTheSegment)
{
    makeSquare();
    gps.setMap(&graph, Vector3(0, 0, 0), Vector3(10, 0, 5));
    // Four floats for each checkpoint, with the position in the first three: (10, 0, 5) and (5, 0,
    // 10).
    const float checkpoints[8] = {10, 0, 5, 0, 5, 0, 10, 0};
    gps.setCheckpoints(checkpoints, 2);
    // A checkpoint is stored on the node that begins its stretch. Ids start at 1, because 0 marks
    // a node without one.
    EXPECT_EQ(data(graph.getNodes()[1])->checkpointId, 1);
    EXPECT_EQ(data(graph.getNodes()[2])->checkpointId, 2);
    EXPECT_EQ(data(graph.getNodes()[0])->checkpointId, 0);
    IScriptEnvironment* a = addCar(Vector3(10, 0, 1));
    gps.update();
    EXPECT_EQ(car(a).currentCheckpointId, 1);
    // x = 9 is past the plane of node 2, which faces -x, while z = 11 is not yet past that of node
    // 3, which faces -z. The car therefore comes to rest on node 2.
    moveCar(a, Vector3(9, 0, 11));
    gps.update();
    EXPECT_EQ(car(a).currentMapPoint, graph.getNodes()[2]);
    EXPECT_EQ(car(a).currentCheckpointId, 2);
    moveCar(a, Vector3(1, 0, 9));
    gps.update();
    EXPECT_EQ(car(a).currentMapPoint, graph.getNodes()[3]);
    EXPECT_EQ(car(a).currentCheckpointId, 2); // the last checkpoint segment entered stays

    // A service without a map has no first node, so the call ends in a logged message instead of a
    // walk along the route.
    cBrevoldTrackGPS empty;
    empty.init();
    empty.setCheckpoints(checkpoints, 2);
    EXPECT_TRUE(log->contains("firstNode != NULL"));
    empty.destroy();
}

TEST_F(BrevoldTrackGPS, DraftingBehindAnotherCar)
{
    makeSquare();
    gps.setMap(&graph, Vector3(0, 0, 0), Vector3(10, 0, 5));
    IScriptEnvironment* player = addCar(Vector3(2, 0, 0)); // behind car 1, both facing +x
    // The gap of 4 is inside the range of 10 that addCar() sets.
    IScriptEnvironment* ahead = addCar(Vector3(6, 0, 0));
    // Four different values, so that a field copied from the wrong source would be noticed in the
    // player's record.
    car(ahead).velocity = 33.0f;
    car(ahead).brakePedal = 0.25f;
    car(ahead).wheelFrontLeftBrakeForce = 7.0f;
    car(ahead).wheelRearRightTorque = 9.0f;
    gps.update();

    auto* score = static_cast<IScriptEnvironment*>(car(player).scoringEnvironment);
    EXPECT_NEAR(scoring(score).scoringDraft, 0.6f, 1e-3f); // 1 - 4 / 10
    EXPECT_FLOAT_EQ(car(player).draftDistance, 4.0f);
    EXPECT_EQ(car(player).draftingCar, &car(ahead));
    EXPECT_EQ(car(player).canUseSpeedMatch, 1);
    EXPECT_FLOAT_EQ(car(player).draftingDistance, 4.0f);
    EXPECT_FLOAT_EQ(car(player).draftingVelocity, 33.0f);
    EXPECT_FLOAT_EQ(car(player).draftingCarBrake, 0.25f);
    EXPECT_FLOAT_EQ(car(player).draftingCarFrontLeftBreakForce, 7.0f);
    EXPECT_FLOAT_EQ(car(player).draftingCarRearRightTorque, 9.0f);
    EXPECT_FLOAT_EQ(car(ahead).draftingActive, 0.5f); // the leading car's flag
    EXPECT_FLOAT_EQ(car(player).draftingActive, 0.0f);
    // With nobody ahead, the distance is the largest float and the car pointer is null; test the
    // pointer before using the copied values.
    EXPECT_FLOAT_EQ(car(ahead).draftDistance, FLT_MAX);
    EXPECT_EQ(car(ahead).draftingCar, nullptr);

    // Now 14 behind, so both the score and the flag on the car ahead must be cleared, not left
    // from the last update.
    moveCar(player, Vector3(-8, 0, 0)); // beyond the drafting distance
    gps.update();
    EXPECT_FLOAT_EQ(scoring(score).scoringDraft, 0.0f);
    EXPECT_FLOAT_EQ(car(ahead).draftingActive, 0.0f);
}

TEST_F(BrevoldTrackGPS, PredictionSignalAtTheMidpointEveryTwentySeconds)
{
    makeSquare();
    // The car stands on the stretch with the midpoint for the whole test, so only the clock
    // decides when the signal comes.
    gps.setMap(&graph, Vector3(0, 0, 0), Vector3(5, 0, 0)); // midpoint on the start segment
    IScriptEnvironment* a = addCar(Vector3(1, 0, 0));
    gps.update();
    EXPECT_EQ(car(a).printPredictedPosition, 1);
    EXPECT_FLOAT_EQ(gps.lastPredictionSoundTime, 100.0f);
    // The service raises the signal but the reader takes it down, so the test clears it to see the
    // next one.
    car(a).printPredictedPosition = 0;
    // 15 seconds after the last signal is too early; at 121, 21 have passed and it is raised
    // again.
    timer.now = 115.0f;
    gps.update();
    EXPECT_EQ(car(a).printPredictedPosition, 0);
    timer.now = 121.0f;
    gps.update();
    EXPECT_EQ(car(a).printPredictedPosition, 1);
    EXPECT_EQ(car(a).predictedPosition, 1);
}

TEST_F(BrevoldTrackGPS, PredictedPositionFromTheGapAndTheScore)
{
    makeRing(graph, {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {-10, 0, 10}, {-10, 0, 0}});
    gps.setMap(&graph, Vector3(0, 0, 0), Vector3(50, 0, 50));
    // x = 5 is equally far from nodes 0 and 1, and the tie goes to the start node.
    IScriptEnvironment* player = addCar(Vector3(5, 0, 0));
    IScriptEnvironment* other = addCar(Vector3(1, 0, 0));
    auto* playerScore = static_cast<IScriptEnvironment*>(car(player).scoringEnvironment);
    gps.update(); // both located on the start node
    // Half a unit past the plane of node 1, which faces +z, so the car leaves node 0 and the time
    // is stored there under its index.
    moveCar(player, Vector3(10, 0, 0.5f));
    gps.update(); // the player moves on from the start node at 100
    EXPECT_FLOAT_EQ(data(graph.getNodes()[0])->leaveTime[0], 100.0f);
    moveCar(player, Vector3(10, 0, 2));
    moveCar(other, Vector3(10, 0, 0.5f));
    timer.now = 103.0f;
    scoring(playerScore).score = -5000.0f; // five seconds' worth of score behind
    gps.update();                          // the other car moves on three seconds later
    EXPECT_EQ(car(player).playerPos, 1);
    // The gap is the difference of the times at which both cars left the same node: 100 - 103 =
    // -3, negative when this car was earlier.
    EXPECT_FLOAT_EQ(car(player).opponentDistances[1], -3.0f);
    // 1000 points count as one second, so -5000 adds 5 to the gap: -3 + 5 = 2. The player leads on
    // the road but is predicted to finish behind.
    EXPECT_EQ(car(player).predictedPosition, 2);
    EXPECT_FLOAT_EQ(data(graph.getNodes()[0])->leaveTime[1], 103.0f);
}

TEST_F(BrevoldTrackGPS, OpenRouteAndNodesOffTheRing)
{
    // A route that never closes: 0 -> 1 -> 2 and a dead end; node 3 is off the route.
    for (const Vector3& p : {Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(20, 0, 0), Vector3(0, 0, 50)})
        graph.addNode(Vector4(p, 0.0f));
    graph.linkNodes(1, 0);
    graph.linkNodes(2, 1);
    graph.linkNodes(3, 2); // node 2's successor is node 3, which has none
    gps.setMap(&graph, Vector3(0, 0, 0), Vector3(50, 0, 50));
    EXPECT_TRUE(log->contains("nLink == 1"));
    // The walk stops at node 2, so the node after it gets no data, although node 2 names it as its
    // successor.
    EXPECT_EQ(graph.getNodes()[3]->getUserData(), nullptr);

    // Nearest to node 2, the last one with a record, so the updates start right at the end of the
    // route.
    IScriptEnvironment* a = addCar(Vector3(19, 0, 0));
    // The last position goes back to 5, so the car also has to cope with a return from beyond the
    // end.
    for (float x : {19.0f, 25.0f, 40.0f, 5.0f}) { // onto and beyond the last node: no record, no crash
        moveCar(a, Vector3(x, 0, 0));
        gps.update();
    }
    EXPECT_NE(car(a).currentMapPoint, nullptr);
}
