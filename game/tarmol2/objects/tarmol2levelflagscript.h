#pragma once
#include <cstdint>

#include "game/common/tarmol2script.h"
#include "platform/math/vectormath.h"

class ILevel;
class IObject;

// A flag the player must take to win the level.
struct cTarmol2LevelFlagScriptNativeStruct {
    IScriptEnvironment* gameScriptEnvironment;
    IScriptEnvironment* playerControlScriptEnvironment;
    ILevel* level;
    IObject* object;
    float transformAnimShowTimer;
    float transformAnimationTimer;
    float idleTimer;
    int8_t active;
    char padding[3];
};

class cTarmol2LevelFlagScriptNativeStructDescription : public INativeStruct {
public:
    cTarmol2LevelFlagScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cTarmol2LevelFlagScriptNativeStruct); }
};

// "tarmol2LevelFlagScript": fades in with the level, pops and wobbles while
// the player stands still, and is taken by a capture that holds it or passes
// within 5 units of it.
class cTarmol2LevelFlagScript : public cTarmol2Script {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2LevelFlagScript";
    static constexpr const char* RECORD_NAME = "cTarmol2LevelFlagScriptNativeStruct";
    static constexpr float CAPTURE_RADIUS = 5.0f;

    cTarmol2LevelFlagScript() : cTarmol2Script("cTarmol2LevelFlagScript", RECORD_NAME) {}

    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* function, const char* text) override;

    // Whether the captured polygon takes a flag at the point.
    static bool takesPoint(const Vector4* polygon, uint32_t count, const Vector4& point);
};

using cTarmol2LevelFlagScriptResource = tTarmol2ScriptResource<cTarmol2LevelFlagScript>;
