#pragma once
#include <cstdint>

#include "game/common/tarmol2script.h"

class cTarmol2;
class ILevel;
class IObject;
class cText;
class ITarmol2Profile;

// Between the menu and the running level: which level plays next, the lives
// carried into it, and the registered level list.
struct cTarmol2MenuScriptNativeStruct {
    static constexpr uint8_t NO_LEVEL = 255;
    static constexpr uint32_t NUM_ACHIEVEMENT_UNLOCKED_OBJECT = 2;
    static constexpr uint32_t NUM_ACHIEVEMENTS = 26;

    ILevel* level;
    cTarmol2* tarmol2;
    ITarmol2Profile* profile;
    IScriptEnvironment* gameScriptEnvironment;
    IObject* achievementUnlockedObjects[NUM_ACHIEVEMENT_UNLOCKED_OBJECT];
    IObject* achievementUnlockedIcons[NUM_ACHIEVEMENTS];
    cText* achievementUnlockedText;
    IScript::tArray unlockedAchievementQueue;
    float showAchievementTimeLeft;
    uint32_t livesWhenContinuing;
    uint8_t territoryId;
    uint8_t castleId;
    bool continueFlag;
    bool justConquered;
    bool wasPreviouslyConquered;
    int8_t callState;
    int8_t showZombieUnlockedPage;
    uint8_t currentLevel;
    IScript::tArray levels;
};

class cTarmol2MenuScriptNativeStructDescription : public INativeStruct {
public:
    cTarmol2MenuScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cTarmol2MenuScriptNativeStruct); }
};

// "tarmol2MenuScript": the menu's calls that start, pause and end levels.
class cTarmol2MenuScript : public cTarmol2Script {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2MenuScript";
    static constexpr const char* RECORD_NAME = "cTarmol2MenuScriptNativeStruct";
    // Level indices fit the 8-bit current level, whose last value means none.
    static constexpr uint32_t MAX_LEVELS = 255;
    static constexpr uint32_t MAX_LEVEL_TOKEN = 1023;

    cTarmol2MenuScript() : cTarmol2Script("cTarmol2MenuScript", RECORD_NAME, 0) {}

    IScriptEnvironment* createEnvironment() override;
    void destroyEnvironment(IScriptEnvironment* environment) override;
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* function, const char* text) override;

    // The level path the menu would start now; null when the choice names none.
    static const char* chosenLevelPath(const cTarmol2MenuScriptNativeStruct* stmp);
    static bool registerLevel(cTarmol2MenuScriptNativeStruct* stmp, const char* text);
    static void initGame(cTarmol2MenuScriptNativeStruct* stmp, const char* text);
    // On a menu built after a level: the conquering animation of a territory
    // completed for the first time, and the new land that it opened.
    static void markMenuAfterGame(cTarmol2MenuScriptNativeStruct* stmp);
    static void killGame(cTarmol2MenuScriptNativeStruct* stmp);
    // The pop-up of achievements earned while the menu is shown.
    static void initAchievementUnlockedDisplay(cTarmol2MenuScriptNativeStruct* stmp);
    static void killAchievementUnlockedDisplay(cTarmol2MenuScriptNativeStruct* stmp);
    static void stepAchivemetUnlocked(cTarmol2MenuScriptNativeStruct* stmp, float dt);
};

using cTarmol2MenuScriptResource = tTarmol2ScriptResource<cTarmol2MenuScript>;
