#pragma once
#include <cstdint>

#include "game/common/tarmol2script.h"
#include "platform/math/vectormath.h"

class ILevel;
class IObject;

// The key's flight from the field to its gate, run on the opening object
// that the gate makes; the gate writes the fields it shares before init.
struct cTarmol2GateOpeningScriptNativeStruct {
    enum : uint8_t { IDLE = 0, KEY_CAPTURED = 1, KEY_FLYING = 2, PAUSING = 3, KEY_TURNING = 4, DONE = 5 };

    ILevel* level;
    IObject* object;
    IObject* keyObject;
    IObject* triggerObj;
    float keyTimer;
    float gatePos[2];
    uint8_t* doOpenPtr;
    uint8_t state;
    uint8_t orientation;
    uint8_t gateId;
    bool wasAnimationFinished;
};

class cTarmol2GateOpeningScriptNativeStructDescription : public INativeStruct {
public:
    cTarmol2GateOpeningScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cTarmol2GateOpeningScriptNativeStruct); }
};

// "tarmol2GateOpeningScript": once the gate's key is captured, the key grows
// off the field and onto the gate, the gate opens, and the key turns and fades.
class cTarmol2GateOpeningScript : public cTarmol2Script {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2GateOpeningScript";
    static constexpr const char* RECORD_NAME = "cTarmol2GateOpeningScriptNativeStruct";

    cTarmol2GateOpeningScript() : cTarmol2Script("cTarmol2GateOpeningScript", RECORD_NAME) {}

    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;

    // The phases of the flight after the capture: `phaseLength(frames)` gives
    // a phase's seconds.
    static void stepPhases(cTarmol2GateOpeningScriptNativeStruct* stmp, float dt, float secondsPerFrame);
    // The easing of a phase: 1 - (1 - x)^2 over x clamped to 0..1; NaN gives 1.
    static float ease(float x);
};

using cTarmol2GateOpeningScriptResource = tTarmol2ScriptResource<cTarmol2GateOpeningScript>;
