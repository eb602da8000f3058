#pragma once
#include <cstdint>

#include "game/common/tarmol2script.h"
#include "platform/math/vectormath.h"

class ICaptureArea;
class IGraphNode;
class ILevel;
class IObject;

// One patrol's state.
struct cTarmol2PatrolScriptNativeStruct {
    IScriptEnvironment* gameScriptEnvironment;
    IScriptEnvironment* playerScriptEnvironment;
    ILevel* level;
    IObject* object;
    IObject* deathAnimationObj;
    IGraphNode* currWaypoint;
    IGraphNode* nextWaypoint;
    float speed;
    float radius;
    float objectPos[3];
    float initPosition[3];
    float initRotation[9];
    float patrolDistanceSquare;
    int8_t active;
    int8_t lastActive;
    int8_t difficulty;
    int8_t isMovingForwardInGraph;
    uint8_t canBeKilledByPowerup;
    bool wasDeathAnimationFinished;
    char padding[2];
};

class cTarmol2PatrolScriptNativeStructDescription : public INativeStruct {
public:
    cTarmol2PatrolScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cTarmol2PatrolScriptNativeStruct); }
};

// "tarmol2PatrolScript": a guard walking the route graph of its number from
// node to linked node, turning back at the ends and before the level edge;
// it only hurts a player who is out drawing a line.
class cTarmol2PatrolScript : public cTarmol2Script {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2PatrolScript";
    static constexpr const char* RECORD_NAME = "cTarmol2PatrolScriptNativeStruct";
    static constexpr float PATROL_Z = 55.0f;

    cTarmol2PatrolScript() : cTarmol2Script("cTarmol2PatrolScript", RECORD_NAME) {}

    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* function, const char* text) override;

    // The route graph's name for a patrol object's name ("graph.path.%04u");
    // false when the name carries no number.
    static bool routeNameOf(const char* objectName, bool zombieMode, char* out, size_t outSize);
    // Parts of a step, public for the tests.
    static void chooseNextWaypoint(cTarmol2PatrolScriptNativeStruct* stmp);
    static void walk(cTarmol2PatrolScriptNativeStruct* stmp, ICaptureArea* area, float dt);
};

using cTarmol2PatrolScriptResource = tTarmol2ScriptResource<cTarmol2PatrolScript>;
