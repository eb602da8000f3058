#pragma once
#include <cstdint>

#include "game/common/tarmol2script.h"
#include "platform/math/vectormath.h"

class ICaptureArea;
class ILevel;
class IObject;
struct cTarmol2GameScriptNativeStruct;

// One zombie's state.
struct cTarmol2ZombieScriptNativeStruct {
    IScriptEnvironment* levelScriptEnvironment;
    IScriptEnvironment* playerScriptEnvironment;
    ILevel* level;
    IObject* object;
    IObject* deathAnimationObj;
    float speed;
    float radius;
    float objectPos[3];
    float initPosition[3];
    float initRotation[9];
    float rotation;
    float rotationSpeed;
    uint8_t canBeKilledByPowerup;
    uint8_t difficulty;
    uint8_t active;
    uint8_t lastActive;
    bool wasDeathAnimationFinished;
    char padding[3];
};

class cTarmol2ZombieScriptNativeStructDescription : public INativeStruct {
public:
    cTarmol2ZombieScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cTarmol2ZombieScriptNativeStruct); }
};

// "tarmol2ZombieScript": shambles on a heading, turns toward a player out
// drawing a line, slows in water and swamps, turns away at random from walls,
// closed gates and the level edge, and hurts the player on any touch.
class cTarmol2ZombieScript : public cTarmol2Script {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2ZombieScript";
    static constexpr const char* RECORD_NAME = "cTarmol2ZombieScriptNativeStruct";
    static constexpr float ZOMBIE_Z = 56.0f;

    cTarmol2ZombieScript() : cTarmol2Script("cTarmol2ZombieScript", RECORD_NAME) {}

    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* function, const char* text) override;

    // Parts of a step, public for the tests.
    static void walk(cTarmol2ZombieScriptNativeStruct* stmp, cTarmol2GameScriptNativeStruct* rules, float dt);
    // The ground's speed factor at the point: 0.5 in a swamp, else 0.7 in water, else 1.
    static float terrainFactor(const cTarmol2GameScriptNativeStruct* rules, const Vector4& at);
    static bool wallInTheWay(const cTarmol2GameScriptNativeStruct* rules, const Vector4& from, const Vector4& to,
                             const Vector4& ahead, float radius);
    static bool gateInTheWay(ILevel* level, const Vector4& from, const Vector4& to, const Vector4& ahead, float radius);
};

using cTarmol2ZombieScriptResource = tTarmol2ScriptResource<cTarmol2ZombieScript>;
