#pragma once
#include <cstdint>

#include "game/common/tarmol2script.h"

class ILevel;
class IObject;
class ISoundInstance;

// The player's catapult: once its trigger is captured it shoots the nearest
// enemy tower, ballista or magic orb.
struct cTarmol2CatapultScriptNativeStruct {
    enum : int8_t { STATE_WAITING = 0, STATE_AIMING = 1, STATE_FLYING = 2, STATE_DONE = 3 };

    ILevel* level;
    IObject* object;
    float initPosition[3];
    float initRotation[9];
    float objRot;
    float rotationSpeed;
    IObject* bullet;
    float bulletPos[3];
    IScriptEnvironment* targetEnvironment;
    IScriptEnvironment* gameScriptEnvironment;
    IObject* triggerObj;
    float triggerPosition[2];
    ISoundInstance* turningSound;
    float flareFlashTime;
    uint8_t flareFlashCounter;
    int8_t state;
    int8_t markerCounter;
    uint8_t numMarkerAnimations;
    IObject* markerObject;
    float markerAniamtionTimer;
    float markerFadeDuration;
    float markerRotationDuration;
    float markerRotationSpeed;
    float markerRotationTimer;
    float markerStartTime;
    float markerZoomDuration;
    float markerZoomFactor;
    float fadeDuration;
};

class cTarmol2CatapultScriptNativeStructDescription : public INativeStruct {
public:
    cTarmol2CatapultScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cTarmol2CatapultScriptNativeStruct); }
};

// "tarmol2CatapultScript".
class cTarmol2CatapultScript : public cTarmol2Script {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2CatapultScript";
    static constexpr const char* RECORD_NAME = "cTarmol2CatapultScriptNativeStruct";
    static constexpr float CATAPULT_Z = 70.0f;
    static constexpr float TRIGGER_RADIUS = 5.0f;
    static constexpr float STONE_SPEED = 200.0f;
    // The scripts whose objects a catapult may shoot, in the order searched.
    static const char* const TARGET_SCRIPTS[4];

    cTarmol2CatapultScript() : cTarmol2Script("cTarmol2CatapultScript", RECORD_NAME) {}

    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* function, const char* text) override;

    // Chooses the nearest target that may still be shot; false without one.
    static bool findTarget(cTarmol2CatapultScriptNativeStruct* stmp);
    static void stepMarker(cTarmol2CatapultScriptNativeStruct* stmp, float dt);
    // The flare's pulse value 0-1 for the pulse time.
    static float pulseOf(float flareFlashTime);
};

using cTarmol2CatapultScriptResource = tTarmol2ScriptResource<cTarmol2CatapultScript>;
