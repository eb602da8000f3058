/*
 * Declares the record and the script class for a tower whose ball steers towards the player while
 * it flies. The state of one tower lives in the record, and the description class reports that
 * record's size. The script class adds no data members: its per-frame parts are static and take a
 * record and the elapsed time, so the record passed in decides which tower they work on.
 */
#pragma once
#include <cstdint>

#include "game/common/tarmol2script.h"

class ILevel;
class IObject;
class ISoundInstance;

// A dark tower: fires one homing cannonball at a time at a capturing player.
struct cTarmol2TowerDarkScriptNativeStruct {
    IScriptEnvironment* playerScriptEnvironment;
    ILevel* level;
    IObject* object;
    IObject* ruinsObject;
    IObject* flashObject;
    IObject* bulletObject;
    ISoundInstance* firingSound;
    float radius;
    float initPosition[3];
    float shootingTimer;
    float fadeTimer;
    float fadeTimeDuration;
    float bulletSpeed;
    float bulletRadius;
    float bulletPosX;
    float bulletPosY;
    float bulletRot;
    float bulletScale;
    float bulletTotalRotation;
    uint8_t shootingEnabled;
    uint8_t width;
    uint8_t height;
    int8_t bulletActive;
    int8_t difficulty;
    int8_t active;
    int8_t lastActive;
    int8_t canBeTargeted;
    bool flashAnimationFinished;
    // The nine one-byte fields above and these three bytes make twelve, which ends the run on a
    // four-byte boundary.
    char padding[3];
};

class cTarmol2TowerDarkScriptNativeStructDescription : public INativeStruct {
public:
    cTarmol2TowerDarkScriptNativeStructDescription();
    void print() override {}
    // Counts the explicit padding and any alignment added after it, so the result changes with the
    // pointer size.
    uint32_t getStructSize() override { return sizeof(cTarmol2TowerDarkScriptNativeStruct); }
};

// "tarmol2TowerDarkScript".
class cTarmol2TowerDarkScript : public cTarmol2Script {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2TowerDarkScript";
    static constexpr const char* RECORD_NAME = "cTarmol2TowerDarkScriptNativeStruct";
    static constexpr float TOWER_Z = 40.0f;
    // Radians the cannonball turns per second towards the player.
    static constexpr float TURN_RATE = 2.618f;

    cTarmol2TowerDarkScript() : cTarmol2Script("cTarmol2TowerDarkScript", RECORD_NAME) {}

    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* function, const char* text) override;

    // Seconds to the next shot from a runtime random value 0-32767.
    static float shootingInterval(int32_t difficulty, int32_t randomValue);
    static float shortestInterval(int32_t difficulty);
    static void stepCannonball(cTarmol2TowerDarkScriptNativeStruct* stmp, float dt);
    static void stepShooting(cTarmol2TowerDarkScriptNativeStruct* stmp, float dt);
    static void testCollisions(cTarmol2TowerDarkScriptNativeStruct* stmp);
};

using cTarmol2TowerDarkScriptResource = tTarmol2ScriptResource<cTarmol2TowerDarkScript>;
