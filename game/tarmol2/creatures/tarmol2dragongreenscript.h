#pragma once
#include <cstdint>

#include "game/common/tarmol2script.h"
#include "platform/math/vectormath.h"

class ILevel;
class IObject;

// The state of a green (or red) dragon; the bone dragon's record has the same members.
struct cTarmol2DragonGreenScriptNativeStruct {
    IScriptEnvironment* gameScriptEnvironment;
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
    IObject* deathAnimationObj;
    uint8_t canBeKilledByPowerup;
    int8_t active;
    int8_t lastActive;
    int8_t difficulty;
    int8_t isMovingClockwise;
    bool wasDeathAnimationFinished;
    char padding[2];
};

class cTarmol2DragonGreenScriptNativeStructDescription : public INativeStruct {
public:
    cTarmol2DragonGreenScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cTarmol2DragonGreenScriptNativeStruct); }
};

// The circling dragons without fire: the green (or red) one only circles,
// the bone one (a subclass) also turns toward a player out drawing a line.
class cTarmol2DragonGreenScript : public cTarmol2Script {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2DragonGreenScript";
    static constexpr const char* RECORD_NAME = "cTarmol2DragonGreenScriptNativeStruct";

    cTarmol2DragonGreenScript() : cTarmol2DragonGreenScript("cTarmol2DragonGreenScript", RECORD_NAME) {}

    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* function, const char* text) override;

    // The capture notification for a green-dragon object of that name.
    static const char* captureNotificationFor(const char* objectName);

protected:
    cTarmol2DragonGreenScript(const char* className, const char* recordName) : cTarmol2Script(className, recordName) {}
    virtual const char* iniFile() const { return "ini/config/dragon_green.ini"; }
    virtual float huntFactor() const { return 0.0f; }
    virtual const char* captureNotification(IObject* object) const;
};

using cTarmol2DragonGreenScriptResource = tTarmol2ScriptResource<cTarmol2DragonGreenScript>;
