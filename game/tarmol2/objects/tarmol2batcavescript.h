/*
 * Declares a script whose working state sits in a plain record, while the script class itself adds
 * constants, the four overridden entry points and static helpers. The helpers take the record or
 * plain numbers as arguments, so they need no script instance.
 */
#pragma once
#include <cstdint>

#include "game/common/tarmol2script.h"

class ILevel;
class IObject;

// A bat cave: once captured it lets its blood bats out one at a time.
struct cTarmol2BatcaveScriptNativeStruct {
    // The values go into the one-byte state field, which is why the enum is based on uint8_t too.
    enum : uint8_t { STATE_CLOSED = 0, STATE_RELEASING = 1, STATE_EMPTY = 2 };

    IScriptEnvironment* gameScriptEnvironment;
    ILevel* level;
    IObject* object;
    IObject* eyes;
    float initPosition[3];
    float initRotation[9];
    float releaseTimer;
    float releaseTime;
    float radius;
    float blinkTimer;
    uint8_t state;
    uint8_t nBats;
    uint8_t isBlinking;
    uint8_t directionId;
};

class cTarmol2BatcaveScriptNativeStructDescription : public INativeStruct {
public:
    cTarmol2BatcaveScriptNativeStructDescription();
    void print() override {}
    // sizeof counts tail padding as well. With 8-byte pointers the fields take 32 + 64 + 4 = 100
    // bytes and the struct 104.
    uint32_t getStructSize() override { return sizeof(cTarmol2BatcaveScriptNativeStruct); }
};

// "tarmol2BatcaveScript".
class cTarmol2BatcaveScript : public cTarmol2Script {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2BatcaveScript";
    static constexpr const char* RECORD_NAME = "cTarmol2BatcaveScriptNativeStruct";
    static constexpr const char* BAT_MODEL = "/characters/bat/bloodBat.kmf";
    static constexpr float CAVE_Z = 86.5f;

    cTarmol2BatcaveScript() : cTarmol2Script("cTarmol2BatcaveScript", RECORD_NAME) {}

    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* function, const char* text) override;

    // Seconds until the eyes blink, from a runtime random value 0-32767.
    static float blinkInterval(int32_t randomValue);
    // The result is a small index, not an angle, so it fits a byte.
    static uint8_t directionOf(float angle);
    // Lets the next bat out.
    static void releaseBat(cTarmol2BatcaveScriptNativeStruct* stmp);
};

using cTarmol2BatcaveScriptResource = tTarmol2ScriptResource<cTarmol2BatcaveScript>;
