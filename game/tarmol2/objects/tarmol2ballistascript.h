/*
 * Declares the ballista's record, the description that registers its fields, and the script that
 * works on it. The script's helpers are static and get the record passed in, so the state of a
 * ballista lives in the record and not in the script object.
 */
#pragma once
#include <cstdint>

#include "game/common/tarmol2script.h"

class ILevel;
class IObject;
class ISoundInstance;

// A ballista: turns towards the player and shoots one straight arrow at a time.
struct cTarmol2BallistaScriptNativeStruct {
    IScriptEnvironment* gameScriptEnvironment;
    IScriptEnvironment* playerScriptEnvironment;
    ILevel* level;
    ISoundInstance* firingSound;
    ISoundInstance* turningSound;
    IObject* object;
    IObject* explosionObject;
    IObject* arrowObject;
    float arrowPosX;
    float arrowPosY;
    // Direction of flight in radians, a quarter turn ahead of the rotation the arrow was shot
    // with.
    float arrowRot;
    float arrowSpeed;
    float arrowRadius;
    float radius;
    // Turn of the model about Z; the ballista shoots along this angle plus a quarter turn.
    float rotation;
    float rotationSpeed;
    float initPosition[3];
    float initRotation[9];
    float shootingInterval;
    int8_t difficulty;
    int8_t active;
    // The value of active that step last reacted to; a difference triggers showing or destroying
    // the ballista.
    int8_t lastActive;
    int8_t canBeTargeted;
    uint8_t arrowActive;
    // Fills the five single bytes above up to eight.
    char padding[3];
};

class cTarmol2BallistaScriptNativeStructDescription : public INativeStruct {
public:
    cTarmol2BallistaScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cTarmol2BallistaScriptNativeStruct); }
};

// "tarmol2BallistaScript".
class cTarmol2BallistaScript : public cTarmol2Script {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2BallistaScript";
    static constexpr const char* RECORD_NAME = "cTarmol2BallistaScriptNativeStruct";
    static constexpr float BALLISTA_Z = 70.0f;
    // The arrow's tip lies this far ahead of its position.
    static constexpr float ARROW_LENGTH = 23.0f;

    cTarmol2BallistaScript() : cTarmol2Script("cTarmol2BallistaScript", RECORD_NAME) {}

    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* function, const char* text) override;

    static void stepArrow(cTarmol2BallistaScriptNativeStruct* stmp, float dt);
    static void stepAiming(cTarmol2BallistaScriptNativeStruct* stmp, float dt);
    static void testCollisions(cTarmol2BallistaScriptNativeStruct* stmp);
};

using cTarmol2BallistaScriptResource = tTarmol2ScriptResource<cTarmol2BallistaScript>;
