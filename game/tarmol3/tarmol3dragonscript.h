/*
 * Declares the flying monster's record and the script that works on it. The flight, animation and
 * settings methods are static and take the record, so what must last from one frame to the next
 * lives there and not in the script object. init fills the record before step may use it, and exit
 * lets go of the sprite.
 */
#pragma once
#include <cstdint>

#include "game/common/tarmol2script.h"
#include "game/tarmol3/tarmol3gamescript.h"

class ILevel;
class IObject;

struct cTarmol3DragonScriptNativeStruct {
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
    // Seconds since the current frame was shown, less than one frame's length after each animation
    // step.
    float animationTimer;
    float objPos[3];
    float radius;
    // Radians. The flight direction is this angle plus 90 degrees.
    float rot;
    float speed;
    float initPosition[3];
    float initRotation[9];
    uint16_t height;
    uint16_t width;
    uint16_t textureHeight;
    uint16_t textureWidth;
    uint8_t nAnimations;
    uint8_t activeAnimationId;
    uint8_t activeFrameId;
    int8_t active;
    // Nonzero makes rot grow while circling, zero makes it shrink. Drawn at random at the start
    // and again at each bounce.
    int8_t isMovingClockwise;
    int8_t lastActive;
    // Nonzero ends movement and strikes, but does not by itself halt the animation.
    int8_t stopped;
    int8_t homingEnabled;
};

class cTarmol3DragonScriptNativeStructDescription : public INativeStruct {
public:
    cTarmol3DragonScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cTarmol3DragonScriptNativeStruct); }
};

// "tarmol3DragonScript": circles over the field, bounces off the edge and,
// with homing on, turns towards the player while a capture line is drawn;
// stands still once a capture encloses it.
class cTarmol3DragonScript : public cTarmol2Script {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol3DragonScript";
    static constexpr const char* RECORD_NAME = "cTarmol3DragonScriptNativeStruct";
    static constexpr const char* INI_FILE = "ini/monster/green_dragon.ini";

    cTarmol3DragonScript() : cTarmol2Script("cTarmol3DragonScript", RECORD_NAME) {}

    IScriptEnvironment* createEnvironment() override;
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* function, const char* text) override;

    static void readIni(cTarmol3DragonScriptNativeStruct* stmp);
    static void fly(cTarmol3DragonScriptNativeStruct* stmp, float dt);
    static void animate(cTarmol3DragonScriptNativeStruct* stmp, float dt);
    static void updateDirection(cTarmol3DragonScriptNativeStruct* stmp);
};

using cTarmol3DragonScriptResource = tTarmol2ScriptResource<cTarmol3DragonScript>;
