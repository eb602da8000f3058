#pragma once
#include "game/common/tarmol2script.h"

class cScriptSystem;
class cNativeStructContainer;
class IObject;
class ILevel;
class IScriptComponent;

// The record of one menu bird; zero-filled when its environment is made.
struct cTarmol2MenuBirdScriptNativeStruct {
    ILevel* level;
    IObject* object;
    IObject* noteObject;
    IScriptComponent* achievementScriptComponent;
    float scaleTimer;
    float noteScale;
    float notePosition[3];
    float actionTimer;
    uint32_t actionCounter;
};

class cTarmol2MenuBirdScriptNativeStructDescription : public INativeStruct {
public:
    cTarmol2MenuBirdScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cTarmol2MenuBirdScriptNativeStruct); }
};

// The bird in the menu scenery: hovering shows its note; hovering very often
// in a short time toggles zombie mode.
class cTarmol2MenuBirdScript : public cTarmol2Script {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2MenuBirdScript";
    static constexpr const char* RECORD_NAME = "cTarmol2MenuBirdScriptNativeStruct";
    static constexpr float NOTE_FADE_TIME = 0.25f;
    static constexpr float COUNTING_WINDOW = 4.0f;
    static constexpr float HOVERS_PER_MINUTE = 300.0f;

    cTarmol2MenuBirdScript() : cTarmol2Script("cTarmol2MenuBirdScript", RECORD_NAME, 0) {}

    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* name, const char* text) override;

    static void mouseEnter(cTarmol2MenuBirdScriptNativeStruct* stmp);
    static void mouseLeave(cTarmol2MenuBirdScriptNativeStruct* stmp);
    static void checkZombieSwitch(cTarmol2MenuBirdScriptNativeStruct* stmp, float dt);
};

using cTarmol2MenuBirdScriptResource = tTarmol2ScriptResource<cTarmol2MenuBirdScript>;

// Registers the bird's struct description and script resource under their
// names; the containers own them afterwards. The game class calls this when
// it is constructed. Returns false when a container is missing or a name is
// already taken.
bool registerTarmol2MenuBirdScript(cScriptSystem* scripts, cNativeStructContainer* structs);
