#pragma once
#include <cstdint>

#include "game/common/tarmol2script.h"
#include "game/tarmol3/tarmol3gamescript.h"

class ILevel;
class IObject;

struct cTarmol3CatapultScriptNativeStruct {
    enum : int8_t { WAITING = 0, AIMING = 1, BULLET_FLYING = 2, DONE = 3 };

    IScriptEnvironment* levelScriptEnvironment;
    IScriptEnvironment* targetEnvironment;
    IObject* object;
    IObject* bulletObject;
    ILevel* level;
    cUvData* uvData;
    float objRot;
    float initPosition[3];
    float initRotation[9];
    float bulletPos[3];
    float bulletRot;
    int8_t state;
    int8_t padding[3];
};

class cTarmol3CatapultScriptNativeStructDescription : public INativeStruct {
public:
    cTarmol3CatapultScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cTarmol3CatapultScriptNativeStruct); }
};

// "tarmol3CatapultScript": waits until a capture encloses it, then turns to
// the nearest tower no other catapult has picked, fires once and puts that
// tower out of action when the bullet arrives.
class cTarmol3CatapultScript : public cTarmol2Script {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol3CatapultScript";
    static constexpr const char* RECORD_NAME = "cTarmol3CatapultScriptNativeStruct";

    cTarmol3CatapultScript() : cTarmol2Script("cTarmol3CatapultScript", RECORD_NAME) {}

    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* function, const char* text) override;

    static void stepCatapult(cTarmol3CatapultScriptNativeStruct* stmp, float dt);
    // Picks the nearest free tower of the level as the target.
    static bool pickTarget(cTarmol3CatapultScriptNativeStruct* stmp);
};

using cTarmol3CatapultScriptResource = tTarmol2ScriptResource<cTarmol3CatapultScript>;
