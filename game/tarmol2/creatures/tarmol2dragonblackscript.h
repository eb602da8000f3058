/*
 * Lays out the record that holds one black dragon's state and declares the script that runs on it.
 * The script class adds no data members of its own, so what must last from one step to the next
 * belongs in the record. The four overrides are handed an environment, while the static helpers
 * take the record directly and can be run on a bare one.
 */
#pragma once
#include <cstdint>

#include "game/common/tarmol2script.h"
#include "platform/math/vectormath.h"

class ILevel;
class IObject;
class ISoundInstance;
struct cTarmol2GameScriptNativeStruct;
struct cTarmol2PlayerControlScriptNativeStruct;

// Sizes the five fireball arrays of the record. The single-byte members and the padding at its end
// make 9 + 3 = 12 bytes; with four fireballs they would make 13, so the padding has to change with
// this number.
inline constexpr uint32_t TARMOL2_NUM_FIREBALLS = 3;

// One black dragon's state, with its volley of three fireballs.
struct cTarmol2DragonBlackScriptNativeStruct {
    IScriptEnvironment* playerScriptEnvironment;
    ILevel* level;
    IObject* object;
    float speed;
    float radius;
    float objectPos[3];
    float initPosition[3];
    float initRotation[9];
    float rot;
    float rotationSpeed;
    float shootingTimer;
    ISoundInstance* firingSound;
    IObject* deathAnimationObj;
    // Index i means the same fireball in this array and in the four others of this size.
    IObject* fireballObjects[TARMOL2_NUM_FIREBALLS];
    float fireballPosX[TARMOL2_NUM_FIREBALLS];
    float fireballPosY[TARMOL2_NUM_FIREBALLS];
    float fireballRot[TARMOL2_NUM_FIREBALLS];
    uint8_t canBeKilledByPowerup;
    int8_t fireballActive[TARMOL2_NUM_FIREBALLS];
    int8_t active;
    int8_t lastActive;
    int8_t difficulty;
    int8_t isMovingClockwise;
    bool wasDeathAnimationFinished;
    char padding[3];
};

class cTarmol2DragonBlackScriptNativeStructDescription : public INativeStruct {
public:
    cTarmol2DragonBlackScriptNativeStructDescription();
    void print() override {}
    // Taken from the real layout, so it follows the pointer width and any member added to the
    // record.
    uint32_t getStructSize() override { return sizeof(cTarmol2DragonBlackScriptNativeStruct); }
};

// "tarmol2DragonBlackScript": circles, turns fast toward a player out drawing
// a line, and spits volleys of three fireballs every three seconds.
class cTarmol2DragonBlackScript : public cTarmol2Script {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2DragonBlackScript";
    static constexpr const char* RECORD_NAME = "cTarmol2DragonBlackScriptNativeStruct";
    static constexpr float HUNT_FACTOR = 5.25f;
    static constexpr float VOLLEY_INTERVAL = 3.0f;
    static constexpr float FIREBALL_SPEED = 300.0f;
    static constexpr float FIREBALL_RADIUS = 4.0f;
    static constexpr const char* FIREBALL_MODEL = "/characters/black_dragon/fireball/fireball";

    cTarmol2DragonBlackScript() : cTarmol2Script("cTarmol2DragonBlackScript", RECORD_NAME) {}

    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* function, const char* text) override;

    // Parts of a step, public for the tests.
    static void moveFireballs(cTarmol2DragonBlackScriptNativeStruct* stmp, const cTarmol2GameScriptNativeStruct* rules,
                              float dt);
    static void stepVolley(cTarmol2DragonBlackScriptNativeStruct* stmp, float dt);
    static bool fireballHits(cTarmol2DragonBlackScriptNativeStruct* stmp, float x, float y);
};

using cTarmol2DragonBlackScriptResource = tTarmol2ScriptResource<cTarmol2DragonBlackScript>;
