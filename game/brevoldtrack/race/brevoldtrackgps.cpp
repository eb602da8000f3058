/*
 * Follows cars and other objects along a ring of route nodes and derives the race order, drafting,
 * checkpoints and a predicted finishing place from that. setMap walks the graph and hangs a record
 * on the nodes; update() then runs its passes in a fixed order, first moving the tracked
 * environments from node to node and then working from the distances just found. Car state lives
 * in the script environments and is reached by field name. The tables kept here run parallel, one
 * slot per car in the order of addCar, and slot 0 is treated as the player.
 */
#include "game/brevoldtrack/race/brevoldtrackgps.h"
#include "game/brevoldtrack/records/brevoldtrackcarcontrolscriptdata.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "implementation/base/igraph.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/iintermediaterender.h"
#include "implementation/script/iscriptenvironment.h"
#include "implementation/sound/isound.h"
#include "kernel/kerneltimer.h"

namespace {

constexpr const char* CAR_STRUCT_NAME = cBrevoldTrackCarControlScriptNativeStruct::STRUCT_NAME;
// Slack on both sides of a node's plane, so that an object standing on it does not flip between
// two nodes. At 0.05 past the next plane it stays, at 0.15 it moves on, and it steps back only
// when more than 0.1 behind.
constexpr float PLANE_TOLERANCE = 0.1f;
constexpr float MAX_WRONG_WAY_TIME = 7.0f;
constexpr float PREDICTION_SOUND_INTERVAL = 20.0f;

// A parameter that is missing is skipped quietly; one of another type or size
// is refused by the checked accessors with a logged error.
template <typename T>
bool readField(IScriptEnvironment* env, const char* name, T* out)
{
    // A null environment counts as a missing field, so callers may pass one unchecked. *out then
    // keeps what it held, which is why the getters below start from zero or null.
    return env && env->hasParameter(name) && env->readField(name, out);
}

template <typename T>
bool writeField(IScriptEnvironment* env, const char* name, const T& value)
{
    return env && env->hasParameter(name) && env->writeField(name, value);
}

float getFloat(IScriptEnvironment* env, const char* name)
{
    float v = 0.0f;
    readField(env, name, &v);
    return v;
}
void setFloat(IScriptEnvironment* env, const char* name, float v) { writeField(env, name, v); }

int32_t getInt(IScriptEnvironment* env, const char* name)
{
    int32_t v = 0;
    readField(env, name, &v);
    return v;
}
void setInt(IScriptEnvironment* env, const char* name, int32_t v) { writeField(env, name, v); }

template <typename T>
T* getPointerField(IScriptEnvironment* env, const char* name)
{
    T* v = nullptr;
    readField(env, name, &v);
    return v;
}
template <typename T>
void setPointerField(IScriptEnvironment* env, const char* name, T* v)
{
    writeField(env, name, v);
}

Vector3 getVector(IScriptEnvironment* env, const char* name)
{
    float v[3] = {0.0f, 0.0f, 0.0f};
    // &v points to the whole array, so the field is read as three floats at once and not as a
    // single one.
    readField(env, name, &v);
    return Vector3(v[0], v[1], v[2]);
}

// The first row of a rotation (3 x 3 floats): the way the car faces.
Vector3 getFirstRow(IScriptEnvironment* env, const char* name)
{
    float m[9] = {};
    // A zero vector makes every dot product 0, so a car without a rotation passes neither angle
    // test in drafting().
    if (!readField(env, name, &m)) return Vector3(0.0f, 0.0f, 0.0f);
    return Vector3(m[0], m[1], m[2]);
}

Vector3 toVector(const float* v) { return Vector3(v[0], v[1], v[2]); }

Vector3 nodePosition(IGraphNode* node)
{
    Vector4 p;
    node->getPosition(p);
    return Vector3(p.x, p.y, p.z);
}

// Null for a null node and for one without user data, such as a node off the ring. The cast is
// unchecked, so the user data of route nodes must be the records that setMap attaches.
cBrevoldTrackGPS::tMapPointData* record(IGraphNode* node)
{
    return node ? static_cast<cBrevoldTrackGPS::tMapPointData*>(node->getUserData()) : nullptr;
}

// Follows the first outgoing link only; null marks the end of an open route.
IGraphNode* successor(IGraphNode* node)
{
    return node && node->getNLinkedNodes() > 0 ? node->getLinkedNodes()[0] : nullptr;
}

// Whether the point lies between a and b, seen from it under more than 120 degrees.
bool between(const Vector3& point, const Vector3& a, const Vector3& b)
{
    // The limit -0.5 is the cosine of 120 degrees. On a leg 10 long, a point halfway and 2 to the
    // side gives (-25 + 4) / 29, about -0.72, and counts; at 5 to the side the dot product is 0
    // and it does not.
    return dot(normalizeApprox(point - a), normalizeApprox(point - b)) < -0.5f;
}

IScriptEnvironment* scoringOf(IScriptEnvironment* car) { return getPointerField<IScriptEnvironment>(car, "scoringEnvironment"); }

float kernelSeconds()
{
    auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    return timer ? timer->getTimeSeconds() : 0.0f;
}

template <typename T>
bool growArray(T*& array, uint32_t count)
{
    // On failure realloc leaves the old block valid, so array is changed only after success. A
    // null array is fine too: realloc then allocates afresh.
    auto* grown = static_cast<T*>(std::realloc(array, count * sizeof(T)));
    if (!grown) return false;
    array = grown;
    return true;
}

} // namespace

// Resets all state without freeing anything, so it belongs on a new object or after destroy(); on
// a filled one the tables would be lost. The null tables are also what growArray needs for its
// first call.
void cBrevoldTrackGPS::init()
{
    map = nullptr;
    firstNode = nullptr;
    trackLength = 0.0f;
    loopScriptEnvironment = nullptr;
    aiEnvironments = nullptr;
    carEnvironments = nullptr;
    objectEnvironments = nullptr;
    lastPositions = nullptr;
    lastMapPoints = nullptr;
    distances = nullptr;
    debugRender = nullptr;
    debugLines = nullptr;
    nCar = 0;
    nObject = 0;
    laps = 0;
    pairAiCars = 0;
    lastPredictionSoundTime = 0.0f;

    // The line object serves debug drawing only. Without the manager it stays null, the drawing
    // helpers do nothing and tracking works as usual.
    auto* manager = kernelService<IIntermediateRenderManager>(ClassID::INTERMEDIATE_RENDER_MANAGER);
    if (!manager) return;
    debugRender = manager->createIntermediateRender();
    if (!debugRender) return;
    debugRender->setName("BrevoldTrackGPS");
    debugLines = debugRender->getLineObject();
    if (debugLines) debugLines->setColor(0.0f, 0.0f, 1.0f, 1.0f);
}

// Chooses the node nearest to the start as number 0, then follows the links from there and
// attaches a record to each node it leaves. Passing a null graph switches tracking off, as
// update() returns early without a map.
void cBrevoldTrackGPS::setMap(IGraph* graph, const Vector3& startPosition, const Vector3& raceMidpointPosition)
{
    static const char* method = "cBrevoldTrackGPS::setMap";
    map = graph;
    firstNode = nullptr;
    // The cars may still point at nodes of the previous graph. Null makes refreshObjectGraphNodes
    // look for the nearest node again.
    for (uint8_t i = 0; i < nCar; ++i) {
        setPointerField<IGraphNode>(carEnvironments[i], "currentMapPoint", nullptr);
        setPointerField<IGraphNode>(carEnvironments[i], "nextMapPoint", nullptr);
    }
    if (!map) return;

    IGraphNode** nodes = map->getNodes();
    float best = 0.0f;
    for (uint32_t n = 0; n < map->getNNodes(); ++n) {
        float d = length(nodePosition(nodes[n]) - startPosition);
        if (!firstNode || d < best) {
            firstNode = nodes[n];
            best = d;
        }
    }
    if (!firstNode) return;

    IGraphNode* node = firstNode;
    int32_t nodeIdx = 0;
    float running = 0.0f;
    // The test stands at the end because the walk begins on firstNode, where a test at the top
    // would stop it at once.
    do {
        uint32_t nLink = node->getNLinkedNodes();
        KASSERT(MODULE_GAME, method, nLink == 1);
        IGraphNode* next = successor(node);
        if (!next) break; // an open route: the ring ends here
        // Zeroed memory matters: checkpointId 0 means no checkpoint, and a leaveTime of 0 means
        // that car has not left this node yet.
        auto* data = static_cast<tMapPointData*>(std::calloc(1, sizeof(tMapPointData)));
        if (!KCHECK(MODULE_GAME, method, data != NULL)) break;
        Vector3 a = nodePosition(node);
        Vector3 b = nodePosition(next);
        Vector3 dir = normalizeApprox(b - a);
        data->id = nodeIdx;
        data->distanceFromStart = running;
        data->direction[0] = dir.x;
        data->direction[1] = dir.y;
        data->direction[2] = dir.z;
        data->position[0] = a.x;
        data->position[1] = a.y;
        data->position[2] = a.z;
        // The plane through the node, square to its leg. With direction (1, 0, 0) and the node at
        // x = 30 the offset is 30, so a point at x = 32 gives 32 - 30 = 2 past the plane.
        data->planeOffset = dot(dir, a);
        data->raceMidpoint = between(raceMidpointPosition, a, b) ? 1 : 0;
        node->setUserData(data);
        // Added after the record is filled, so a node holds the distance up to itself. Legs of 10,
        // 15 and 15 give the nodes 0, 10 and 25, and the closing leg brings trackLength to 40.
        running += length(b - a);
        ++nodeIdx;
        node = next;
    } while (node != firstNode && nodeIdx != MAX_RING_NODES);
    // Nodes past the limit would carry no record and be read later: such a
    // route is not tracked at all.
    if (nodeIdx == MAX_RING_NODES && node != firstNode && successor(node)) {
        KLOG_ERR(MODULE_GAME, method, "The route has more than %d points; the race order is not kept",
                 int(MAX_RING_NODES));
        map = nullptr;
        firstNode = nullptr;
        trackLength = 0.0f;
        return;
    }
    trackLength = running;
}

// Marks the legs on which checkpoints lie. It needs the records of setMap, so it has to be called
// after it. Old marks are cleared on the way, and null positions clear them without setting new
// ones.
void cBrevoldTrackGPS::setCheckpoints(const float* positions, uint8_t count)
{
    static const char* method = "cBrevoldTrackGPS::setCheckpoints";
    if (!KCHECK(MODULE_GAME, method, firstNode != NULL)) return;
    IGraphNode* node = firstNode;
    int32_t guard = 0;
    do {
        uint32_t nLink = node->getNLinkedNodes();
        KASSERT(MODULE_GAME, method, nLink == 1);
        IGraphNode* next = successor(node);
        tMapPointData* data = record(node);
        if (!next || !data) break;
        data->checkpointId = 0;
        Vector3 a = nodePosition(node);
        Vector3 b = nodePosition(next);
        for (uint8_t i = 0; positions && i < count; ++i) {
            // Positions are four floats apart, of which three are read. The id is the index plus
            // one, since 0 stands for no checkpoint; if two checkpoints lie on one leg, the first
            // in the list wins.
            if (between(toVector(positions + 4 * i), a, b)) {
                data->checkpointId = uint8_t(i + 1);
                break;
            }
        }
        node = next;
    } while (node != firstNode && ++guard < MAX_RING_NODES);
}

// Registers a car in the next slot. The player's car has to come first, because drafting() and
// prediction() take slot 0 for it. The environments are only pointed to, and destroy() does not
// release them.
void cBrevoldTrackGPS::addCar(IScriptEnvironment* carEnvironment, IScriptEnvironment* aiEnvironment)
{
    static const char* method = "cBrevoldTrackGPS::addCar";
    // The per-node leave times and the flag tables hold five cars.
    if (!KCHECK(MODULE_GAME, method, nCar < MAX_CARS)) return;
    // Both map points must be there: the checked writes log one that is not.
    KASSERT(MODULE_GAME, method, carEnvironment != NULL);
    if (carEnvironment) {
        carEnvironment->writeField<void*>("currentMapPoint", nullptr, method);
        carEnvironment->writeField<void*>("nextMapPoint", nullptr, method);
    }

    uint32_t count = nCar + 1u;
    auto* position = static_cast<float*>(std::calloc(3, sizeof(float)));
    if (!KCHECK(MODULE_GAME, method, position != NULL)) return;
    // If a later table cannot grow, the earlier ones merely have a spare slot: nCar is raised only
    // at the end, so the new slot is never read half filled.
    if (!growArray(aiEnvironments, count) || !growArray(carEnvironments, count) ||
        !growArray(lastPositions, count) || !growArray(lastMapPoints, count) || !growArray(distances, count)) {
        KCHECK(MODULE_GAME, method, !"out of memory");
        std::free(position);
        return;
    }
    aiEnvironments[nCar] = aiEnvironment;
    carEnvironments[nCar] = carEnvironment;
    // The zeroed position tells trackCars that there is no previous position to compare with.
    lastPositions[nCar] = position;
    lastMapPoints[nCar] = nullptr;
    distances[nCar] = 0.0f;
    nCar = uint8_t(count);
}

void cBrevoldTrackGPS::addObject(IScriptEnvironment* environment)
{
    static const char* method = "cBrevoldTrackGPS::addObject";
    // trackObjects counts with a uint8_t, so more than 255 objects would keep its loop from
    // ending.
    if (!KCHECK(MODULE_GAME, method, nObject < 255)) return;
    // Both map points must be there: the checked writes log one that is not.
    KASSERT(MODULE_GAME, method, environment != NULL);
    if (environment) {
        environment->writeField<void*>("currentMapPoint", nullptr, method);
        environment->writeField<void*>("nextMapPoint", nullptr, method);
    }
    // Without memory the object is left out and not tracked; the old table stays in use.
    if (!growArray(objectEnvironments, nObject + 1u)) return;
    objectEnvironments[nObject++] = environment;
}

void cBrevoldTrackGPS::destroy()
{
    // Each position is a block of its own and has to be freed while the table that points to it
    // still exists.
    for (uint8_t i = 0; i < nCar; ++i) std::free(lastPositions[i]);
    std::free(aiEnvironments);
    std::free(carEnvironments);
    std::free(objectEnvironments);
    std::free(lastPositions);
    std::free(lastMapPoints);
    std::free(distances);
    aiEnvironments = carEnvironments = objectEnvironments = nullptr;
    lastPositions = nullptr;
    lastMapPoints = nullptr;
    distances = nullptr;
    nCar = 0;
    nObject = 0;
    auto* manager = kernelService<IIntermediateRenderManager>(ClassID::INTERMEDIATE_RENDER_MANAGER);
    if (manager && debugRender) manager->releaseIntermediateRender(debugRender);
    debugRender = nullptr;
    debugLines = nullptr;
}

// Moves one object along the ring by at most one node per call, changes its laps when it passes
// node 0 and returns its total distance including laps. The node pointers and laps are in-out
// values that the callers write back to the environment. A null currentNode asks for a fresh
// search over the whole graph.
float cBrevoldTrackGPS::refreshObjectGraphNodes(IGraphNode*& currentNode, IGraphNode*& nextNode,
                                                const Vector3& position, int32_t& objectLaps)
{
    static const char* method = "cBrevoldTrackGPS::refreshObjectGraphNodes";
    if (!map) return 0.0f;
    if (!currentNode) {
        IGraphNode** nodes = map->getNodes();
        float best = 0.0f;
        for (uint32_t n = 0; n < map->getNNodes(); ++n) {
            // A node without a successor cannot start a leg, so it is no candidate even if it is
            // the nearest.
            if (nodes[n]->getNLinkedNodes() < 1) continue;
            float d = length(nodePosition(nodes[n]) - position);
            if (!currentNode || d < best) {
                currentNode = nodes[n];
                best = d;
            }
        }
        if (!currentNode) {
            nextNode = nullptr;
            return 0.0f;
        }
        logCheck(currentNode->getNLinkedNodes() == 1, MODULE_GAME, method, "currentNode->getNLinkedNodes() == 1",
                 __FILE__, __LINE__);
        nextNode = successor(currentNode);
    } else {
        tMapPointData* c = record(currentNode);
        tMapPointData* n = record(nextNode);
        // Nodes off the ring carry no record: the object stays where it is.
        if (c && n && dot(toVector(n->direction), position) - n->planeOffset > PLANE_TOLERANCE) {
            // The object is past the plane of the next node. An object that jumps over several
            // nodes catches up one node per call.
            currentNode = nextNode;
            logCheck(currentNode->getNLinkedNodes() == 1, MODULE_GAME, method,
                     "currentNode->getNLinkedNodes() == 1", __FILE__, __LINE__);
            nextNode = successor(currentNode);
            tMapPointData* entered = record(currentNode);
            // Node 0 is the start, so entering it forwards completes a lap. The first crossing
            // takes laps from 0 to 1, which is why later sums subtract one track length.
            if (entered && entered->id == 0) {
                // In this mode the cars receive control when something tracked crosses the start
                // with no laps yet; after that objectLaps is no longer 0 for it.
                if (loopScriptEnvironment && objectLaps == 0 && getInt(loopScriptEnvironment, "raceMode") == 2) {
                    for (uint8_t i = 0; i < nCar; ++i) setInt(carEnvironments[i], "haveControl", 1);
                    KLOG_DBG(MODULE_GAME, method, DBG_1, "RACE STARTED ! ! !");
                }
                objectLaps += 1;
            }
        } else if (c && dot(toVector(c->direction), position) - c->planeOffset < -PLANE_TOLERANCE) {
            logCheck(currentNode->getNLinks() == 1, MODULE_GAME, method, "currentNode->getNLink() == 1", __FILE__,
                     __LINE__);
            // getLinks serves as the way back here, while getLinkedNodes leads forwards. Without
            // such a link the object keeps its node.
            if (currentNode->getNLinks() > 0) {
                IGraphNode* old = currentNode;
                currentNode = currentNode->getLinks()[0];
                logCheck(currentNode->getNLinkedNodes() == 1, MODULE_GAME, method,
                         "currentNode->getNLinkedNodes() == 1", __FILE__, __LINE__);
                nextNode = old;
                // Backing over the start takes the lap away again, so rolling to and fro across
                // the line gains nothing. Laps do not go below zero.
                if (c->id == 0 && objectLaps > 0) objectLaps -= 1;
            }
        }
    }
    tMapPointData* r = record(currentNode);
    float lapDistance = float(objectLaps) * trackLength;
    if (!r) return lapDistance;
    // Node distance, plus the way along the leg, plus whole laps: 5 past a node at 200, with one
    // lap of 1000, gives 1205. Sideways offset does not count, and just behind the node the middle
    // term is negative.
    return r->distanceFromStart + dot(position - toVector(r->position), toVector(r->direction)) + lapDistance;
}

// The order of the passes matters. rank() compares the distances that trackCars() stores, and
// prediction() reads the playerPos that rank() writes; checkpointNumbers() and pairAi() use the
// map points moved at the start.
void cBrevoldTrackGPS::update()
{
    float dt = cWin32KernelTimer::frameSeconds();
    if (!map) return;
    if (debugLines) debugLines->clear();
    trackObjects();
    trackCars(dt);
    rank();
    drafting(dt);
    checkpointNumbers();
    prediction();
    if (pairAiCars) pairAi();
}

void cBrevoldTrackGPS::debugLine(const Vector3& from, const Vector3& to)
{
    if (debugLines) debugLines->addLine(Vector4(from, 0.0f), Vector4(to, 0.0f));
}

void cBrevoldTrackGPS::debugLinesTo(IGraphNode* current, IGraphNode* next, const Vector3& position)
{
    if (!debugLines) return;
    Vector3 raised = position + Vector3(0.0f, 1.0f, 0.0f);
    if (current) debugLine(nodePosition(current), raised);
    if (next) debugLine(nodePosition(next), raised);
}

// Objects go through the same node tracking as cars but get no slot in distances, so they do not
// affect the ranking.
void cBrevoldTrackGPS::trackObjects()
{
    for (uint8_t o = 0; o < nObject; ++o) {
        IScriptEnvironment* env = objectEnvironments[o];
        Vector3 position = getVector(env, "worldPosition");
        auto* current = getPointerField<IGraphNode>(env, "currentMapPoint");
        auto* next = getPointerField<IGraphNode>(env, "nextMapPoint");
        int32_t objectLaps = getInt(env, "laps");
        float distance = refreshObjectGraphNodes(current, next, position, objectLaps);
        setPointerField(env, "currentMapPoint", current);
        setPointerField(env, "nextMapPoint", next);
        setInt(env, "laps", objectLaps);
        setFloat(env, "distanceFromStart", distance);
        debugLinesTo(current, next, position);
    }
}

void cBrevoldTrackGPS::trackCars(float dt)
{
    float raceLength = float(laps) * trackLength;
    for (uint8_t i = 0; i < nCar; ++i) {
        IScriptEnvironment* env = carEnvironments[i];
        // A one-time request: the flag is cleared and the null nodes force a new nearest-node
        // search, useful once a car no longer stands near its old node. Its laps are kept.
        if (getInt(env, "resetGPS") == 1) {
            setInt(env, "resetGPS", 0);
            setPointerField<IGraphNode>(env, "currentMapPoint", nullptr);
            setPointerField<IGraphNode>(env, "nextMapPoint", nullptr);
        }
        Vector3 position = getVector(env, "worldPosition");
        auto* current = getPointerField<IGraphNode>(env, "currentMapPoint");
        auto* next = getPointerField<IGraphNode>(env, "nextMapPoint");
        int32_t carLaps = getInt(env, "laps");
        float d = refreshObjectGraphNodes(current, next, position, carLaps);
        setPointerField(env, "currentMapPoint", current);
        setPointerField(env, "nextMapPoint", next);
        setInt(env, "laps", carLaps);
        distances[i] = d;

        // A target outside the registered cars would read past the table.
        uint32_t target = uint32_t(getInt(env, "targetCarID"));
        // Without a valid target the difference is 0; a negative id becomes a huge unsigned number
        // and fails the test as well. A target in a later slot still has its distance from the
        // previous update.
        setFloat(env, "distanceFromPlayerCar", d - (target < nCar ? distances[target] : d));
        // Laps already stand at 1 after the first crossing, hence the subtracted trackLength. For
        // three laps of 1000 and d = 2500, 1500 are driven, so 50 remain and 50 are completed.
        // Before the first crossing the clamp holds progress at 0.
        float remaining = clampFloat(100.0f * (raceLength - (d - trackLength)) / raceLength, 0.0f, 100.0f);
        setFloat(env, "raceCompletedInPercentage", 100.0f - remaining);

        float* last = lastPositions[i];
        // All zeros means no earlier position, so the first update does not take the way from the
        // origin for a movement.
        if (last[0] != 0.0f || last[1] != 0.0f || last[2] != 0.0f) {
            Vector3 move = position - toVector(last);
            float wrongWay = getFloat(env, "wrongWayTime");
            bool backwards = false;
            // Very small moves have no dependable direction, so a standing car counts as not
            // driving backwards.
            if (length(move) > 0.01f && current && next)
                backwards = dot(normalizeApprox(nodePosition(next) - nodePosition(current)), normalizeApprox(move)) < 0.0f;
            // The time runs back down at the same rate: three seconds backwards and two forwards
            // leave one. The upper limit of 7 bounds how long a car needs to get back to 0.
            wrongWay += backwards ? dt : -dt;
            setFloat(env, "wrongWayTime", clampFloat(wrongWay, 0.0f, MAX_WRONG_WAY_TIME));
            debugLinesTo(current, next, position);
        }
        last[0] = position.x;
        last[1] = position.y;
        last[2] = position.z;
    }
}

// A car's place is one more than the number of cars ahead of it, so equal distances share a place.
void cBrevoldTrackGPS::rank()
{
    int32_t outPosition = nCar;
    for (uint8_t i = 0; i < nCar; ++i) {
        IScriptEnvironment* env = carEnvironments[i];
        // Cars with this value fill the places from the back and do not count as ahead of others.
        // Among five cars, if slots 1 and 3 have it, they get 5 and 4 and the rest share out 1 to
        // 3.
        if (getInt(env, "finished") == 100) {
            setInt(env, "playerPos", outPosition--);
            continue;
        }
        int32_t ahead = 0;
        for (uint8_t j = 0; j < nCar; ++j)
            if (getInt(carEnvironments[j], "finished") != 100 && distances[j] > distances[i]) ++ahead;
        setInt(env, "playerPos", 1 + ahead);
    }
}

// Resets the per-update values, compares each ordered pair of cars i and j, then moves
// draftingActive. In a pair, i supplies the heading, and j may be found behind it or ahead of it.
void cBrevoldTrackGPS::drafting(float dt)
{
    // These tables are read with the same index, so all four must keep the same order of wheels.
    static const char* const WHEEL_BRAKES[4] = {"wheelFrontLeftBrakeForce", "wheelFrontRightBrakeForce",
                                                "wheelRearLeftBrakeForce", "wheelRearRightBrakeForce"};
    static const char* const DRAFT_BRAKES[4] = {"draftingCarFrontLeftBreakForce", "draftingCarFrontRightBreakForce",
                                                "draftingCarRearLeftBreakForce", "draftingCarRearRightBreakForce"};
    static const char* const WHEEL_TORQUES[4] = {"wheelFrontLeftTorque", "wheelFrontRightTorque",
                                                 "wheelRearLeftTorque", "wheelRearRightTorque"};
    static const char* const DRAFT_TORQUES[4] = {"draftingCarFrontLeftTorque", "draftingCarFrontRightTorque",
                                                 "draftingCarRearLeftTorque", "draftingCarRearRightTorque"};
    dt = clampFloat(dt, 0.0f, 1.0f);
    // This needs a loop of its own: the pair loop writes to both cars, and a reset inside it would
    // wipe results already stored for a later slot. FLT_MAX lets the first fmin take any real
    // distance.
    for (uint8_t i = 0; i < nCar; ++i) {
        IScriptEnvironment* env = carEnvironments[i];
        setFloat(scoringOf(env), "scoringDraft", 0.0f);
        setFloat(env, "draftingDistance", 0.0f);
        setFloat(env, "draftDistance", FLT_MAX);
        setInt(env, "canUseSpeedMatch", 0);
        setPointerField<void>(env, "draftingCar", nullptr);
    }

    bool flags[MAX_CARS] = {};
    for (uint8_t i = 0; i < nCar; ++i) {
        IScriptEnvironment* ci = carEnvironments[i];
        // Any nonzero value takes a car out of drafting, whereas rank() treats only 100 specially.
        if (getInt(ci, "finished") != 0) continue;
        Vector3 pi = getVector(ci, "worldPosition");
        Vector3 forward = getFirstRow(ci, "worldRotation");
        for (uint8_t j = 0; j < nCar; ++j) {
            IScriptEnvironment* cj = carEnvironments[j];
            IScriptEnvironment* scoring = scoringOf(cj);
            if (j == i || !scoring || getInt(cj, "finished") != 0) continue;
            Vector3 pj = getVector(cj, "worldPosition");
            float d = length(pi - pj);
            // Car i is ahead of j, within about 8 degrees of i's own heading, so j is the one that
            // drafts.
            if (dot(normalizeApprox(pi - pj), forward) >= 0.99f) {
                // The draft falls in a straight line with the gap: with a draftingDistance of 20
                // in the scoring record, a gap of 5 gives 0.75 and from 20 on it is 0.
                float draft = 1.0f - clampFloat(d / getFloat(scoring, "draftingDistance"), 0.0f, 1.0f);
                if (draft < 0.001f) draft = 0.0f;
                setFloat(scoring, "scoringDraft", draft);
                setFloat(cj, "draftDistance", std::fmin(getFloat(cj, "draftDistance"), d));
            }
            // The opposite case with a wider angle of about 21 degrees: j lies ahead of i, so i
            // gets a car to match its speed to. If several qualify, the last slot is kept as
            // draftingCar.
            if (dot(normalizeApprox(pj - pi), forward) >= 0.93f) {
                setFloat(ci, "draftDistance", std::fmin(getFloat(ci, "draftDistance"), d));
                // Only the record's address is kept: the GPS reads cars by field name, so
                // no typed form of the car's record fits here.
                setPointerField(ci, "draftingCar", cj->getParameter(CAR_STRUCT_NAME));
                setInt(ci, "canUseSpeedMatch", 1);
            }
            // Only pairs that include the player mark car i; two other cars drafting each other
            // leave the flag alone.
            if (getFloat(scoring, "scoringDraft") != 0.0f && (i == 0 || j == 0)) flags[i] = true;
            // This field of the car holds the gap to the nearest other car, unlike the field of
            // the same name in the scoring record, which is a reach. Zero means none has been
            // measured yet in this update.
            float nearest = getFloat(cj, "draftingDistance");
            if (nearest == 0.0f || nearest > d) setFloat(cj, "draftingDistance", d);
            setFloat(cj, "drafting",
                     clampFloat(getFloat(ci, "draftingActive") + getFloat(cj, "drafting"), 0.0f, 1.0f));
            if (j == 0) {
                setFloat(cj, "draftingVelocity", getFloat(ci, "velocity"));
                for (int w = 0; w < 4; ++w) {
                    setFloat(cj, DRAFT_BRAKES[w], getFloat(ci, WHEEL_BRAKES[w]));
                    setFloat(cj, DRAFT_TORQUES[w], getFloat(ci, WHEEL_TORQUES[w]));
                }
                setFloat(cj, "draftingCarBrake", getFloat(ci, "brakePedal"));
            }
        }
    }
    for (uint8_t i = 0; i < nCar; ++i) {
        IScriptEnvironment* env = carEnvironments[i];
        // The flag is turned into a gradual value: at 0.02 seconds per frame it takes 50 frames to
        // rise from 0 to 1, and as many to fall back.
        float active = getFloat(env, "draftingActive") + (flags[i] ? dt : -dt);
        setFloat(env, "draftingActive", clampFloat(active, 0.0f, 1.0f));
    }
}

void cBrevoldTrackGPS::checkpointNumbers()
{
    for (uint8_t i = 0; i < nCar; ++i) {
        tMapPointData* r = record(getPointerField<IGraphNode>(carEnvironments[i], "currentMapPoint"));
        // Nodes without a checkpoint are passed over, so a car keeps the number of its last
        // checkpoint until it reaches another.
        if (r && r->checkpointId != 0) setInt(carEnvironments[i], "currentCheckpointId", r->checkpointId);
    }
}

// Estimates the player's final place by weighing time gaps on the track against score differences.
// Gaps come from the leave times stored in the node records, so they are measured in updates where
// a car has just changed its node.
void cBrevoldTrackGPS::prediction()
{
    if (nCar == 0) return;
    IScriptEnvironment* player = carEnvironments[0];
    float now = kernelSeconds();
    IGraphNode* current[MAX_CARS] = {};
    for (uint8_t i = 0; i < nCar; ++i) current[i] = getPointerField<IGraphNode>(carEnvironments[i], "currentMapPoint");

    tMapPointData* playerPoint = record(current[0]);
    // The interval keeps the announcement from repeating in each update while the player is still
    // on the midpoint's leg.
    if (playerPoint && playerPoint->raceMidpoint && now - lastPredictionSoundTime > PREDICTION_SOUND_INTERVAL) {
        setInt(player, "printPredictedPosition", 1);
        lastPredictionSoundTime = now;
        if (auto* sound = kernelService<ISound>(ClassID::SOUND)) sound->playSound("position_prediction");
    }

    int32_t playerPos = getInt(player, "playerPos");
    int32_t predicted = playerPos;
    float opponentDistances[MAX_CARS] = {};
    readField(player, "opponentDistances", &opponentDistances);
    float playerScore = getFloat(scoringOf(player), "score");
    for (uint8_t i = 1; i < nCar; ++i) {
        // A car without a node from an earlier update has nothing to compare and keeps its stored
        // gap.
        if (!lastMapPoints[i]) continue;
        IScriptEnvironment* car = carEnvironments[i];
        float gap = 0.0f;
        if (playerPos < getInt(car, "playerPos")) {
            tMapPointData* left = record(lastMapPoints[i]);
            // The player is ahead: the gap is how long ago the player left the node this car has
            // just left, made negative. If the player left it at 40.0 and it is now 41.5, the gap
            // is -1.5.
            if (lastMapPoints[i] != current[i] && left && left->leaveTime[0] != 0.0f)
                gap = -std::fabs(now - left->leaveTime[0]);
        } else {
            // Otherwise the roles change: the gap is how long ago the other car left the node the
            // player has just left, and it is positive.
            tMapPointData* left = record(lastMapPoints[0]);
            if (lastMapPoints[0] && lastMapPoints[0] != current[0] && left && left->leaveTime[i] != 0.0f)
                gap = std::fabs(now - left->leaveTime[i]);
        }
        // A thousand points of score weigh as much as a second on the track.
        float c = (playerScore - getFloat(scoringOf(car), "score")) * 0.001f;
        // Score matters only when it works against the order on the track. 1.5 seconds behind with
        // 2000 points more gives 1.5 - 2 = -0.5 and one place gained; 1 second ahead with 3000
        // points fewer gives -1 + 3 = 2 and one place lost.
        if ((c > 0.0f && gap > 0.0f) || (c < 0.0f && gap < 0.0f)) {
            if (gap - c < 0.0f) predicted -= 1;
            else if (gap - c > 0.0f) predicted += 1;
        }
        if (predicted > nCar) predicted = nCar;
        opponentDistances[i] = gap;
    }
    setInt(player, "predictedPosition", predicted);
    writeField(player, "opponentDistances", opponentDistances);

    // This has to follow the comparison above, which recognises a change of node by lastMapPoints
    // still holding the previous one. Updated earlier, the two would match and no gap would be
    // found.
    for (uint8_t i = 0; i < nCar; ++i) {
        tMapPointData* left = record(lastMapPoints[i]);
        if (lastMapPoints[i] && lastMapPoints[i] != current[i] && left) left->leaveTime[i] = now;
        lastMapPoints[i] = current[i];
    }
}

// Keeps neighbouring slots side by side by slowing whichever car of a pair is in front. Slot 0
// starts no pair, so five cars give the pairs 1 with 2 and 3 with 4.
void cBrevoldTrackGPS::pairAi()
{
    for (uint8_t i = 1; i < nCar; i += 2) {
        // The modulo keeps the partner's index inside the tables when i is the last slot.
        uint8_t p = uint8_t((i + 1) % nCar);
        tMapPointData* r = record(getPointerField<IGraphNode>(carEnvironments[i], "currentMapPoint"));
        if (!r) continue;
        Vector3 a = getVector(aiEnvironments[i], "carPosition");
        Vector3 b = getVector(aiEnvironments[p], "carPosition");
        float x = dot(normalizeApprox(a - b), toVector(r->direction));
        uint8_t slowI = 0;
        uint8_t slowP = 0;
        // x is the cosine between the line from p to i and the direction of the leg. Below -0.1
        // car p is in front and slows, above 0.1 car i does, and in between they count as level
        // and both flags are cleared.
        if (x < -0.1f) slowP = 1;
        else slowI = x > 0.1f ? 1 : 0;
        writeField(aiEnvironments[i], "needToSlowDown", slowI);
        writeField(aiEnvironments[p], "needToSlowDown", slowP);
    }
}
