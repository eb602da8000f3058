#pragma once
#include <cstdint>

#include "implementation/script/inativestruct.h"
#include "platform/math/vectormath.h"

class IObject;
class ILevel;
class ISoundInstance;
class IScriptEnvironment;
class ICaptureArea;

// A gate's state, shared by struct and member name with the movers that ask
// whether it stands in their way.
struct cTarmol2GateScriptNativeStruct {
    IScriptEnvironment* gameScriptEnvironment;
    ILevel* level;
    IObject* object;
    IObject* flashObject;
    IObject* triggerObj;
    IObject* flagObjects[2];
    Vector4* gateBoundaries;
    ISoundInstance* openingSound;
    float initPosition[3];
    float initRotation[9];
    float triggerPosition[2];
    uint8_t isGateClosed;
    uint8_t isOrcGate;
    uint8_t doOpen;
    uint8_t gatePerspectiveId;
};

class cTarmol2GateScriptNativeStructDescription : public INativeStruct {
public:
    cTarmol2GateScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cTarmol2GateScriptNativeStruct); }
};

inline constexpr uint32_t TARMOL2_GATE_BOUNDARY_POINTS = 4;

// The blocking rectangle of a gate at (x, y) whose model measures width x
// height: counter-clockwise from the lower left, corners on whole units, z 87.
void computeTarmol2GateBoundaries(Vector4 out[TARMOL2_GATE_BOUNDARY_POINTS], float x, float y, float width,
                                  float height, bool horizontal, bool orc);

// Which of the nine drawings, laid three by three over the field, shows a
// gate at this position.
uint8_t tarmol2GatePerspectiveId(float x, float y);

// The answer to "isGateInTheWay": 1 when a closed gate blocks the move the text
// describes, -1 when it does not or the gate is open.
int32_t tarmol2GateIsInTheWay(const cTarmol2GateScriptNativeStruct* stmp, const char* text);

// Whether the last capture took the gate's key: the captured polygon holds it
// or passes within 2 units of it.
bool tarmol2GateKeyCaptured(const cTarmol2GateScriptNativeStruct* stmp, ICaptureArea* captureArea);

#include "game/common/tarmol2script.h"

// "tarmol2GateScript": a gate that blocks the player's line and the creatures
// until the key of its number is captured; it then hands the key's flight to
// its opening object and opens when that says so.
class cTarmol2GateScript : public cTarmol2Script {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2GateScript";
    static constexpr const char* RECORD_NAME = "cTarmol2GateScriptNativeStruct";
    static constexpr float GATE_Z = 87.0f;
    static constexpr float KEY_Z = 71.0f;

    cTarmol2GateScript() : cTarmol2Script("cTarmol2GateScript", RECORD_NAME) {}

    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* function, const char* text) override;

    // The key number of a gate's object name: three digits after its first
    // "."; false when the name has none.
    static bool readKeyNumber(const char* objectName, uint32_t* number);
    // The colour word of an orc gate's flags for a key number (0-7).
    static const char* flagColourName(uint32_t keyNumber);
    // Where flag k (0 or 1) of an orc gate stands, by the gate's orientation,
    // row and column; sw and sh are the blocking rectangle's scales.
    static void flagOffset(bool vertical, float x, float y, uint32_t k, float sw, float sh, float* ox, float* oy);
};

using cTarmol2GateScriptResource = tTarmol2ScriptResource<cTarmol2GateScript>;
