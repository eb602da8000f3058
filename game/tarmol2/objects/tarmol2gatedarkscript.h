#pragma once
#include <cstdint>

#include "game/common/tarmol2script.h"
#include "platform/math/vectormath.h"

class ILevel;
class IObject;

// The colour names of gates 0-7; a gate's instance name holds its colour.
extern const char* const tarmol2GateColors[8];
// Where an orc gate's two flags sit, by upright or lying gate, screen third
// and flag: index 18 v + 6 (2 - row) + 2 col + k (see gateFlagOffsetIndex).
extern const Vector4 GATE_FLAG_OFFSETS[36];
uint32_t gateFlagOffsetIndex(bool upright, float x, float y, uint32_t flag);

// A dark gate: kills the avatar that runs into it and opens by its key.
struct cTarmol2GateDarkScriptNativeStruct {
    IScriptEnvironment* gameScriptEnvironment;
    ILevel* level;
    IObject* object;
    IObject* triggerObj;
    IObject* flashObject;
    float initPosition[3];
    float initRotation[9];
    float triggerPosition[2];
    uint8_t isGateClosed;
    uint8_t gateId;
    uint8_t doOpen;
    char padding[1];
    Vector4* gateBoundaries;
};

class cTarmol2GateDarkScriptNativeStructDescription : public INativeStruct {
public:
    cTarmol2GateDarkScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cTarmol2GateDarkScriptNativeStruct); }
};

// "tarmol2GateDarkScript".
class cTarmol2GateDarkScript : public cTarmol2Script {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2GateDarkScript";
    static constexpr const char* RECORD_NAME = "cTarmol2GateDarkScriptNativeStruct";
    static constexpr float GATE_Z = 87.0f;
    static constexpr float KEY_Z = 71.0f;
    static constexpr float KEY_RADIUS = 2.0f;

    cTarmol2GateDarkScript() : cTarmol2Script("cTarmol2GateDarkScript", RECORD_NAME) {}

    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* function, const char* text) override;

    // The gate's quarter turn 0-4 from its heading.
    static uint8_t quarterTurn(float angle);
    // Binds the key named after the gate's number; answers the number.
    static uint8_t findKey(cTarmol2GateDarkScriptNativeStruct* stmp);
    // 1 when the closed gate blocks the move the text describes, else -1.
    static int32_t isGateInTheWay(const cTarmol2GateDarkScriptNativeStruct* stmp, const char* text);
};

using cTarmol2GateDarkScriptResource = tTarmol2ScriptResource<cTarmol2GateDarkScript>;
