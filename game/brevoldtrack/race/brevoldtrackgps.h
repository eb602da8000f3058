#pragma once
#include <cstdint>

#include "platform/math/vectormath.h"

class IGraph;
class IGraphNode;
class IIntermediateLineObject;
class IIntermediateRender;
class IScriptEnvironment;

// The race's positioning service: the level's AI route as a closed ring of
// map points, each car's place, laps and distance on it, the race order, the
// wrong-way timer, checkpoints, completion, drafting between cars, the
// player's predicted position and the optional AI pairing. The results go into
// the cars' control records by field name. Made with new by the game, set up
// with init and updated once per pass by the loop script.
class cBrevoldTrackGPS {
public:
    static constexpr uint8_t MAX_CARS = 5;
    static constexpr int32_t MAX_RING_NODES = 1000;

    // Each ring node owns one of these (zero-filled, freed with the node).
    struct tMapPointData {
        int32_t id;
        float distanceFromStart;
        float direction[3];
        float position[3];
        float planeOffset;
        float leaveTime[MAX_CARS];
        uint8_t raceMidpoint;
        uint8_t checkpointId;
    };

    void init();
    void setMap(IGraph* graph, const Vector3& startPosition, const Vector3& raceMidpointPosition);
    // Positions of four floats each, in checkpoint order.
    void setCheckpoints(const float* positions, uint8_t count);
    // The car control environment and the car's AI control environment (may be null).
    void addCar(IScriptEnvironment* carEnvironment, IScriptEnvironment* aiEnvironment);
    void addObject(IScriptEnvironment* environment);
    void update();
    void destroy();

    // Tracks one object along the ring; current, next and laps are in-out.
    // Returns the distance along the race.
    float refreshObjectGraphNodes(IGraphNode*& currentNode, IGraphNode*& nextNode, const Vector3& position,
                                  int32_t& objectLaps);

    IGraph* map = nullptr;
    IGraphNode* firstNode = nullptr;
    float trackLength = 0.0f;
    IScriptEnvironment* loopScriptEnvironment = nullptr;
    IScriptEnvironment** aiEnvironments = nullptr;
    IScriptEnvironment** carEnvironments = nullptr;
    IScriptEnvironment** objectEnvironments = nullptr;
    float** lastPositions = nullptr;
    IGraphNode** lastMapPoints = nullptr;
    float* distances = nullptr;
    IIntermediateRender* debugRender = nullptr;
    IIntermediateLineObject* debugLines = nullptr;
    uint8_t nCar = 0;
    uint8_t nObject = 0;
    uint8_t laps = 0;
    uint8_t pairAiCars = 0;
    float lastPredictionSoundTime = 0.0f;

private:
    void trackObjects();
    void trackCars(float dt);
    void rank();
    void drafting(float dt);
    void checkpointNumbers();
    void prediction();
    void pairAi();
    void debugLine(const Vector3& from, const Vector3& to);
    void debugLinesTo(IGraphNode* current, IGraphNode* next, const Vector3& position);
};
