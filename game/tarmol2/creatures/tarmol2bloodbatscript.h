#pragma once
#include <cstdint>

#include "game/common/tarmol2script.h"
#include "platform/math/vectormath.h"

class ILevel;
class IObject;

// One blood bat's state; a bat cave writes the seeking fields of the bats it
// releases before their init.
struct cTarmol2BloodBatScriptNativeStruct {
    IScriptEnvironment* gameScriptEnvironment;
    IScriptEnvironment* playerScriptEnvironment;
    ILevel* level;
    IObject* object;
    IObject* deathAnimationObj;
    float speed;
    float radius;
    float objectPos[3];
    float initPosition[3];
    float nearestLinePos[2];
    float startPos[2];
    float moveDirVec[2];
    float distSquareToCover;
    float scale;
    float maxStepDistance;
    uint16_t currLevelEdgePoint;
    int8_t active;
    int8_t lastActive;
    int8_t difficulty;
    int8_t flyingDirection;
    uint8_t isSeakingLevelEdge;
    uint8_t canBeKilledByPowerup;
    bool wasDeathAnimationFinished;
    char padding[3];
};

class cTarmol2BloodBatScriptNativeStructDescription : public INativeStruct {
public:
    cTarmol2BloodBatScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cTarmol2BloodBatScriptNativeStruct); }
};

// "tarmol2BloodBatScript": a bat that flies along the level edge from corner
// to corner, kills the player by touching the player or the stretch just
// walked, and survives a capture while it still lies on the new edge.
class cTarmol2BloodBatScript : public cTarmol2Script {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2BloodBatScript";
    static constexpr const char* RECORD_NAME = "cTarmol2BloodBatScriptNativeStruct";
    static constexpr float BAT_Z = 50.0f;

    cTarmol2BloodBatScript() : cTarmol2Script("cTarmol2BloodBatScript", RECORD_NAME) {}

    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* function, const char* text) override;

    // Parts of a step on the given level edge, public for the tests.
    static void findNearestPosition(cTarmol2BloodBatScriptNativeStruct* stmp, const Vector4* edge, uint32_t nEdge);
    static void seekEdge(cTarmol2BloodBatScriptNativeStruct* stmp, const Vector4* edge, uint32_t nEdge, float dt);
    static void followEdge(cTarmol2BloodBatScriptNativeStruct* stmp, const Vector4* edge, uint32_t nEdge, float dt);
    static bool touches(cTarmol2BloodBatScriptNativeStruct* stmp, const Vector4& at);
    static void updateOrientation(cTarmol2BloodBatScriptNativeStruct* stmp);
    // The index after `index` in the flying direction over m distinct points.
    static uint32_t nextIndex(uint32_t index, int32_t direction, uint32_t m);
};

using cTarmol2BloodBatScriptResource = tTarmol2ScriptResource<cTarmol2BloodBatScript>;
