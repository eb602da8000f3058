#pragma once
#include "game/tarmol2/menu/tarmol2menupage.h"

class ILevel;
class IObject;

constexpr uint32_t NUM_HAMSTERS = 3;

struct cTarmol2MenuOptionsHamsterScriptNativeStruct {
    ILevel* level;
    IObject* object;
    void* optionsData;
    float timer;
    float position[3];
    float translation[3];
    uint8_t state;
    uint8_t hamsterId;
    bool buttonWasPressed;
    char padding[1];

    enum : uint8_t { HIDDEN, COMING_UP, STANDING, GOING_DOWN };
};

class cTarmol2MenuOptionsHamsterScriptNativeStructDescription : public INativeStruct {
public:
    cTarmol2MenuOptionsHamsterScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cTarmol2MenuOptionsHamsterScriptNativeStruct); }
};

// The options page's hidden game: three hamsters pop up and sink again; one
// clicked goes down at once and counts as hidden until it comes up again.
class cTarmol2MenuOptionsHamsterScript : public cTarmol2Script {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2MenuOptionsHamsterScript";
    static constexpr const char* RECORD_NAME = "cTarmol2MenuOptionsHamsterScriptNativeStruct";
    static constexpr float RISE_TIME = 0.4f;

    cTarmol2MenuOptionsHamsterScript() : cTarmol2Script("cTarmol2MenuOptionsHamsterScript", RECORD_NAME, 0) {}
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* name, const char* text) override;

    static void resetTimer(cTarmol2MenuOptionsHamsterScriptNativeStruct* stmp);
    // The height factor of the pop-up for the current state and timer.
    static float popUpCurve(const cTarmol2MenuOptionsHamsterScriptNativeStruct* stmp);
    static void stepHamster(cTarmol2MenuOptionsHamsterScriptNativeStruct* stmp, float dt);
    static void mouseClick(cTarmol2MenuOptionsHamsterScriptNativeStruct* stmp);
    static void hide(cTarmol2MenuOptionsHamsterScriptNativeStruct* stmp);
};
