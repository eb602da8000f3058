#pragma once
#include <cstdint>

#include "game/common/tarmol2script.h"
#include "game/tarmol3/tarmol3gamescript.h"

class ILevel;
class IObject;

struct cTarmol3GiantScriptNativeStruct {
    ILevel* level;
    IScriptEnvironment* levelScriptEnvironment;
    IObject* object;
    cUvData* uvData;
    char** animationNames;
    char iniFileName[64];
    uint8_t* animationFramesX;
    uint8_t* animationFramesY;
    uint8_t* animationFps;
    uint16_t* animationTop;
    uint16_t* animationLeft;
    float animationTimer;
    float attackTimer;
    float objPos[3];
    float radius;
    float rot;
    float speed;
    float initPosition[3];
    float initRotation[9];
    float walkTimer;
    float dirChangeTimeMin;
    float dirChangeTimeMax;
    float attackTimeIntervalMin;
    float attackTimeIntervalMax;
    uint16_t height;
    uint16_t width;
    uint16_t textureHeight;
    uint16_t textureWidth;
    uint8_t nAnimations;
    uint8_t activeAnimationId;
    uint8_t activeFrameId;
    uint8_t direction;
    int8_t active;
    int8_t lastActive;
    int8_t stopped;
    int8_t isAttacking;
};

class cTarmol3GiantScriptNativeStructDescription : public INativeStruct {
public:
    cTarmol3GiantScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cTarmol3GiantScriptNativeStruct); }
};

// "tarmol3GiantScript": wanders over the uncaptured field, turning at random
// and bouncing off the edge, stops now and then for an attack, and stands
// still once a capture encloses it.
class cTarmol3GiantScript : public cTarmol2Script {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol3GiantScript";
    static constexpr const char* RECORD_NAME = "cTarmol3GiantScriptNativeStruct";
    static constexpr const char* INI_FILE = "ini/monster/giant.ini";

    cTarmol3GiantScript() : cTarmol2Script("cTarmol3GiantScript", RECORD_NAME) {}

    IScriptEnvironment* createEnvironment() override;
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* function, const char* text) override;

    // Parts of a pass, public for the tests.
    static void readIni(cTarmol3GiantScriptNativeStruct* stmp);
    static void attack(cTarmol3GiantScriptNativeStruct* stmp, float dt);
    static void walk(cTarmol3GiantScriptNativeStruct* stmp, float dt);
    static void animate(cTarmol3GiantScriptNativeStruct* stmp, float dt);
    static void updateDirection(cTarmol3GiantScriptNativeStruct* stmp);
};

using cTarmol3GiantScriptResource = tTarmol2ScriptResource<cTarmol3GiantScript>;
