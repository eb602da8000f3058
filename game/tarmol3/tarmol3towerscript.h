#pragma once
#include <cstdint>

#include "game/common/tarmol2script.h"
#include "game/tarmol3/tarmol3gamescript.h"

class ILevel;
class IObject;

// The bullet model the towers and catapults shoot, loaded with the level.
constexpr const char* TARMOL3_BULLET_MODEL = "/game/bullet.kmf";

struct cTarmol3TowerScriptNativeStruct {
    ILevel* level;
    IScriptEnvironment* levelScriptEnvironment;
    IObject* object;
    IObject* bulletObject;
    char iniFileName[64];
    float shootingTimer;
    float radius;
    float initPosition[3];
    float bulletPos[3];
    float bulletRot;
    int8_t active;
    int8_t lastActive;
    int8_t isTargeted;
    int8_t padding[1];
};

class cTarmol3TowerScriptNativeStructDescription : public INativeStruct {
public:
    cTarmol3TowerScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cTarmol3TowerScriptNativeStruct); }
};

// "tarmol3TowerScript": shoots at the player every few seconds while a
// capture line is drawn; a capture that encloses it, or a catapult's shot,
// puts it out of action and hides it.
class cTarmol3TowerScript : public cTarmol2Script {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol3TowerScript";
    static constexpr const char* RECORD_NAME = "cTarmol3TowerScriptNativeStruct";
    static constexpr const char* INI_FILE = "ini/monster/tower.ini";
    static constexpr float BULLET_SPEED = 200.0f;

    cTarmol3TowerScript() : cTarmol2Script("cTarmol3TowerScript", RECORD_NAME) {}

    IScriptEnvironment* createEnvironment() override;
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* function, const char* text) override;

    static void stepTower(cTarmol3TowerScriptNativeStruct* stmp, float dt);
    // Seconds to the next shot, uniform in [0, 6].
    static float drawShootingTime();
};

using cTarmol3TowerScriptResource = tTarmol2ScriptResource<cTarmol3TowerScript>;
