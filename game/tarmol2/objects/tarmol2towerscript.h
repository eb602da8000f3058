#pragma once
#include <cstdint>

class ICaptureArea;

// Difficulty 0 Easy .. 3 Impossible; values above 3 count as Impossible.
float tarmol2TowerSpeedFactor(uint32_t difficulty);
float tarmol2TowerShortestInterval(uint32_t difficulty);

// Seconds to a tower's next shot from a runtime random value 0-32767: the
// shortest interval of the difficulty plus whole tenths, never above 5.9 s.
float tarmol2TowerShootingInterval(uint32_t difficulty, int32_t randomValue);

// Which of the nine tower drawings, three by three over the field, this
// position shows.
int32_t tarmol2TowerFrame(float x, float y);

// Whether the last capture took a tower at (x, y): the captured polygon holds
// it or passes within its radius.
bool tarmol2TowerCaptured(ICaptureArea* captureArea, float x, float y, float radius);

#include "game/common/tarmol2script.h"

class ILevel;
class IObject;
class ISoundInstance;

// One tower's state, shared by member name with the level rules and the
// catapult, which aims at towers.
struct cTarmol2TowerScriptNativeStruct {
    IScriptEnvironment* gameScriptEnvironment;
    IScriptEnvironment* playerScriptEnvironment;
    ILevel* level;
    IObject* object;
    IObject* ruinsObject;
    IObject* bulletObject;
    IObject* turretExplosionObject;
    ISoundInstance* firingSound;
    ISoundInstance* turretExplosionSound;
    float radius;
    float initPosition[3];
    float shootingTimer;
    float bulletScale;
    float bulletPosX;
    float bulletPosY;
    float bulletRot;
    float bulletRadius;
    float bulletSpeed;
    int8_t bulletActive;
    int8_t difficulty;
    int8_t active;
    int8_t lastActive;
    int8_t canBeTargeted;
    uint8_t shootingEnabled;
    bool isOrcTower;
    bool wasAnimationFinished;
};

class cTarmol2TowerScriptNativeStructDescription : public INativeStruct {
public:
    cTarmol2TowerScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cTarmol2TowerScriptNativeStruct); }
};

// "tarmol2TowerScript": a tower on the free ground that fires cannonballs at
// the player while a line is drawn, and falls into ruins when captured.
class cTarmol2TowerScript : public cTarmol2Script {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2TowerScript";
    static constexpr const char* RECORD_NAME = "cTarmol2TowerScriptNativeStruct";
    static constexpr float TOWER_Z = 40.0f;

    cTarmol2TowerScript() : cTarmol2Script("cTarmol2TowerScript", RECORD_NAME) {}

    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* function, const char* text) override;

    // Parts of a step, public for the tests.
    static void moveBullet(cTarmol2TowerScriptNativeStruct* stmp, float dt);
    static void stepShooting(cTarmol2TowerScriptNativeStruct* stmp, float dt);
    static void testHit(cTarmol2TowerScriptNativeStruct* stmp);
};

using cTarmol2TowerScriptResource = tTarmol2ScriptResource<cTarmol2TowerScript>;
