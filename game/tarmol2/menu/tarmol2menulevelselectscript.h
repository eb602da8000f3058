#pragma once
#include "base/config/xmlprocessor.h"
#include "game/tarmol2/menu/tarmol2menupage.h"
#include "platform/math/vectormath.h"

class ILevel;
class IObject;
class IRenderTarget;
class IScriptComponent;
class IView;
class ITarmol2Profile;

struct cTarmol2MenuLevelSelectPageScriptNativeStruct {
    ILevel* level;
    ITarmol2Profile* profile;
    IScriptComponent* menuScriptComponent;
};

struct cTarmol2MenuLevelSelectButtonScriptNativeStruct {
    ILevel* level;
    IXmlProcessor::IXmlNode* node;
    IView* view;
    IRenderTarget* mainRenderTarget;
    ITarmol2Profile* profile;
    IObject* glowObject;
    float glowTimer;
    uint8_t territoryId;
    char padding[3];
};

class cTarmol2MenuLevelSelectPageScriptNativeStructDescription : public INativeStruct {
public:
    cTarmol2MenuLevelSelectPageScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cTarmol2MenuLevelSelectPageScriptNativeStruct); }
};

class cTarmol2MenuLevelSelectButtonScriptNativeStructDescription : public INativeStruct {
public:
    cTarmol2MenuLevelSelectButtonScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cTarmol2MenuLevelSelectButtonScriptNativeStruct); }
};

// The classic levels' page: starts the chosen level and steers the cursor to
// the next one worth playing.
class cTarmol2MenuLevelSelectPageScript : public cTarmol2Script {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2MenuLevelSelectPageScript";
    static constexpr const char* RECORD_NAME = "cTarmol2MenuLevelSelectPageScriptNativeStruct";
    cTarmol2MenuLevelSelectPageScript() : cTarmol2Script("cTarmol2MenuLevelSelectPageScript", RECORD_NAME, 0) {}
    void init(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* name, const char* text) override;
    static void alignMouseToNextClassic(cTarmol2MenuLevelSelectPageScriptNativeStruct* stmp);
};

// A classic level's button: its state on the page (conquered, next to play,
// perfect, stars), its glow while selected and the arrow keys of the grid.
class cTarmol2MenuLevelSelectButtonScript : public cTarmol2Script {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2MenuLevelSelectButtonScript";
    static constexpr const char* RECORD_NAME = "cTarmol2MenuLevelSelectButtonScriptNativeStruct";
    static constexpr uint8_t BACK = 254, STAY = 255, NONE = 255;
    static uint8_t selectedClassicTerritory;

    cTarmol2MenuLevelSelectButtonScript() : cTarmol2Script("cTarmol2MenuLevelSelectButtonScript", RECORD_NAME, 0) {}
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* name, const char* text) override;

    static bool isUnlocked(ITarmol2Profile* profile, uint32_t territoryId);
    // Stars (0-3) that a best score earns on a classic level at a difficulty.
    static uint32_t starCount(uint8_t territoryId, uint32_t bestScore, uint8_t difficulty);
    // Where a direction (0 up, 1 left, 2 right, 3 down) leads from a level.
    static uint8_t neighbour(uint8_t territoryId, int32_t direction);
    static int32_t onLevelSelectKey(cTarmol2MenuLevelSelectButtonScriptNativeStruct* stmp, const char* text);
};
