/*
 * Declares the script behind the campaign map page, the record that holds its state and the
 * description that reports the record's size. The state sits in
 * cTarmol2MenuMapPageScriptNativeStruct: the static page functions take a pointer to that record
 * or to the profile, and the script class itself adds no data beyond shared constants and one
 * static table. init, step and callFunction override the base class and each receive the
 * environment to work on.
 */
#pragma once
#include "game/tarmol2/menu/tarmol2menupage.h"

class ILevel;
class IObject;
class IScriptComponent;
class IScriptEnvironment;
class ITarmol2Profile;

#include "game/tarmol2/rules/tarmol2gamescript.h"

struct cTarmol2MenuMapPageScriptNativeStruct {
    ILevel* level;
    IScriptEnvironment* menuScriptEnvironment;
    IScriptComponent* achievementScriptComponent;
    ITarmol2Profile* profile;
    IObject* powerupTitle;
    IObject* powerupBackground;
    IObject* powerupClose;
    // One object for each unlockable power-up, so an index must stay below
    // TARMOL2_NUM_UNLOCKABLE_POWERUPS.
    IObject* powerupDescriptions[TARMOL2_NUM_UNLOCKABLE_POWERUPS];
    int32_t territoryFlashMask;
    uint8_t territoryId;
    uint8_t castleId;
    uint8_t active;
    uint8_t powerupFadeState;
    uint8_t powerupId;
    char padding[2];
    float powerupFadeTimer;

    // FADE_HIDDEN is 0, so a record filled with zero bytes starts with the window hidden.
    enum : uint8_t { FADE_HIDDEN, FADE_IN, FADE_SHOWN, FADE_OUT };
    // The 18 low bits, 0 to 17, are set.
    static constexpr int32_t ALL_LIT = 0x3FFFF;
};

class cTarmol2MenuMapPageScriptNativeStructDescription : public INativeStruct {
public:
    cTarmol2MenuMapPageScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cTarmol2MenuMapPageScriptNativeStruct); }
};

// The campaign map page: sends the player into a territory, announces the
// power-up a fresh conquest unlocks and steers the cursor to the next
// territory worth playing.
class cTarmol2MenuMapPageScript : public cTarmol2Script {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2MapPageScript";
    static constexpr const char* RECORD_NAME = "cTarmol2MenuMapPageScriptNativeStruct";
    // Indices 0 to 16 are valid, so even the 16 that nextTerritory gives when no territory is left
    // stays inside the table.
    static const uint8_t unlockedPowerupByTerritory[17];

    cTarmol2MenuMapPageScript() : cTarmol2Script("cTarmol2MenuMapPageScript", RECORD_NAME, 0) {}
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* name, const char* text) override;

    static void onShow(cTarmol2MenuMapPageScriptNativeStruct* stmp);
    static void onHide(cTarmol2MenuMapPageScriptNativeStruct* stmp);
    // The first unlocked territory not yet completed (16 when none is).
    static uint8_t nextTerritory(ITarmol2Profile* profile);
    static void alignMouseToNextTerritory(cTarmol2MenuMapPageScriptNativeStruct* stmp);
    static int32_t onNextMapKey(cTarmol2MenuMapPageScriptNativeStruct* stmp, const char* text);
    static void selectCastleIfNecessary(cTarmol2MenuMapPageScriptNativeStruct* stmp);
    static void startConqueringAnimation(cTarmol2MenuMapPageScriptNativeStruct* stmp);
    static void stepPowerupWindow(cTarmol2MenuMapPageScriptNativeStruct* stmp, float dt);
};
