/*
 * Declares the script behind the achievement pages together with its record and the description of
 * that record's layout. The methods that do the work are static and take the record, so the state
 * lives in the script environment and not in the script object.
 */
#pragma once
#include "game/tarmol2/menu/tarmol2menupage.h"

class ILevel;
class IObject;
class ITarmol2Profile;

// The field list is repeated in the description's constructor, so a field added, moved or retyped
// here must be changed there too.
struct cTarmol2MenuAchievementsPageScriptNativeStruct {
    ILevel* level;
    ITarmol2Profile* profile;
    IObject* highlightObject;
    IObject* backButtonObj;
    // -1 while no achievement is selected.
    int8_t achievementId;
    uint8_t pageId;
    char padding[2];
    char achiName[128];
    char achiDesc0[128];
    char achiDesc1[128];
};

class cTarmol2MenuAchievementsPageScriptNativeStructDescription : public INativeStruct {
public:
    cTarmol2MenuAchievementsPageScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cTarmol2MenuAchievementsPageScriptNativeStruct); }
};

// The achievements on two pages: earned icons, the one under the cursor
// framed and described, moved between by keys along a fixed table.
class cTarmol2MenuAchievementsPageScript : public cTarmol2Script {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2MenuAchievementsPageScript";
    static constexpr const char* RECORD_NAME = "cTarmol2MenuAchievementsPageScriptNativeStruct";
    // These share a uint8_t with achievement numbers in the neighbour table, so they must stay
    // above the highest achievement.
    static constexpr uint8_t BACK = 240, NEXT_PAGE = 241, PREVIOUS_PAGE = 242;

    cTarmol2MenuAchievementsPageScript() : cTarmol2Script("cTarmol2MenuAchievementsPageScript", RECORD_NAME, 0) {}
    IScriptEnvironment* createEnvironment() override;
    void init(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* name, const char* text) override;

    // Returns 0 or 1; a number that is not listed for page 1, even an invalid one, gives 0.
    static uint8_t pageOf(uint8_t achievement);
    // The achievement (or button) a direction (0 up, 1 left, 2 right, 3 down) leads to.
    static uint8_t neighbour(uint8_t achievement, int32_t direction);
    static void refreshPage(cTarmol2MenuAchievementsPageScriptNativeStruct* stmp);
    static void showAchievementInfo(cTarmol2MenuAchievementsPageScriptNativeStruct* stmp, const char* text);
    static int32_t onAchievementKey(cTarmol2MenuAchievementsPageScriptNativeStruct* stmp, const char* text);
    static void changePage(cTarmol2MenuAchievementsPageScriptNativeStruct* stmp, const char* text);
};
