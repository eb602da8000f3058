#pragma once
#include "game/tarmol2/menu/tarmol2menupage.h"
#include "implementation/script/iscript.h"
#include "platform/math/vectormath.h"

class ILevel;
class IObject;
class IRenderTarget;
class IView;
class ITarmol2Profile;
struct cTarmol2MenuMapPageScriptNativeStruct;

constexpr uint32_t NUM_TARMOL2_MAP_MAGIC_POWDERS = 15;

struct cTarmol2MenuTerritoryButtonScriptNativeStruct {
    ILevel* level;
    IView* view;
    IRenderTarget* mainRenderTarget;
    ITarmol2Profile* profile;
    IScript::tArray fadeInRenderComponents;
    float fadeInTimer;
    float territoryAreaMin[2];
    float territoryAreaMax[2];
    Vector4* territoryBoundaryPoints;
    uint32_t nTerritoryBoundaryPoint;
    IObject* magicPowderObjects[NUM_TARMOL2_MAP_MAGIC_POWDERS];
    float magicPowderFpsValues[NUM_TARMOL2_MAP_MAGIC_POWDERS];
    float magicPowderAnimationTimers[NUM_TARMOL2_MAP_MAGIC_POWDERS];
    uint8_t magicPowderActiveFrameIds[NUM_TARMOL2_MAP_MAGIC_POWDERS];
    uint8_t territoryId;
    void* mapData;
    IObject* glowObject;
    float glowTimer;
    bool justConquered;
    uint8_t showConqueringAnimation;
    char padding[2];
};

class cTarmol2MenuTerritoryButtonScriptNativeStructDescription : public INativeStruct {
public:
    cTarmol2MenuTerritoryButtonScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cTarmol2MenuTerritoryButtonScriptNativeStruct); }
};

// A territory of the campaign map (or the tutorial): knows whether it is
// unlocked, shows its state, takes the mouse inside its outline, glows while
// selected, moves the selection by keys and plays the conquering animation.
class cTarmol2MenuTerritoryButtonScript : public cTarmol2Script {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2MenuTerritoryButtonScript";
    static constexpr const char* RECORD_NAME = "cTarmol2MenuTerritoryButtonScriptNativeStruct";
    static constexpr uint8_t CLASSICS = 253; // neighbour target: the classics button
    static constexpr uint8_t STAY = 255;

    cTarmol2MenuTerritoryButtonScript() : cTarmol2Script("cTarmol2MenuTerritoryButtonScript", RECORD_NAME, 0) {}
    IScriptEnvironment* createEnvironment() override;
    void destroyEnvironment(IScriptEnvironment* environment) override;
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* name, const char* text) override;

    // The unlock rule of the map, for the active player's difficulty.
    static bool isTerritoryUnlocked(ITarmol2Profile* profile, uint32_t territoryId);
    // Where a direction (0 up, 1 left, 2 right, 3 down) leads from a territory.
    static uint8_t neighbour(uint8_t territoryId, int32_t direction);
    // Reads the territory's outline ring; false (and no outline) for a
    // missing graph or one that is not a single closed ring.
    static bool getPointsFromGraph(cTarmol2MenuTerritoryButtonScriptNativeStruct* stmp);
    static bool isInsideTerritory(cTarmol2MenuTerritoryButtonScriptNativeStruct* stmp, float x, float y);
    static void alignMouseToTerritory(cTarmol2MenuTerritoryButtonScriptNativeStruct* stmp, uint8_t id);
    static int32_t handleKeyEvent(cTarmol2MenuTerritoryButtonScriptNativeStruct* stmp, const char* text);
    static void updateTerritoryObjects(cTarmol2MenuTerritoryButtonScriptNativeStruct* stmp);
    static void stepGlow(cTarmol2MenuTerritoryButtonScriptNativeStruct* stmp, float dt);
    static void stepFadeIn(cTarmol2MenuTerritoryButtonScriptNativeStruct* stmp, float dt);
    static void stepMagicPowder(cTarmol2MenuTerritoryButtonScriptNativeStruct* stmp, float dt);
};
