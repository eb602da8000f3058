#pragma once
#include <cstdint>

#include "game/common/tarmol2script.h"

class IScriptComponent;
class ITarmol2Profile;

// What one capture took, and the captures of the running level; the all-time
// statistics live in the active player's profile.
struct cTarmol2AchievementScriptNativeStruct {
    IScriptComponent* levelScriptComponent; // null outside a level
    IScriptEnvironment* menuScriptEnvironment;
    ITarmol2Profile* profile;
    int32_t numCaptures;
    float areaPercentage;
    uint8_t numCapturedUnActivatedCatapults;
    uint8_t numCapturedActivatedCatapults;
    uint8_t numCapturedPowerups;
    uint8_t numCapturedGreenDragons;
    uint8_t numCapturedBoneDragons;
    uint8_t numCapturedBlackDragons;
    uint8_t numCapturedRedDragons;
    uint8_t numCapturedBloodBats;
    uint8_t numCapturedBallistas;
    uint8_t numCapturedOgres;
    uint8_t numCapturedTowers;
    uint8_t numCapturedOrcTowers;
    uint16_t numCapturedZombies;
    uint8_t numCapturedLomrats;
    uint8_t nSunflowersCollected;
    int32_t powerupMask;
};

class cTarmol2AchievementScriptNativeStructDescription : public INativeStruct {
public:
    static constexpr const char* RECORD_NAME = "cTarmol2AchievementScriptNativeStruct";
    cTarmol2AchievementScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cTarmol2AchievementScriptNativeStruct); }
};

// "tarmol2AchievementScript": decides when the player earns an achievement,
// from the calls of the level rules, the level objects and the player, and
// keeps the statistics some achievements count over all games.
class cTarmol2AchievementScript : public cTarmol2Script {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2AchievementScript";
    static constexpr const char* RECORD_NAME = "cTarmol2AchievementScriptNativeStruct";
    static constexpr uint8_t NUM_ACHIEVEMENTS = 26;
    static constexpr int32_t ZOO_MASTER_MASK = 63;
    static constexpr int32_t POWERUP_MASK = 1022;
    static constexpr int32_t MAX_ORC_TOWERS = 20;
    static constexpr int32_t MAX_SUNFLOWERS = 50;
    // Profile statistics.
    enum : uint8_t {
        STAT_TOWERS = 0,
        STAT_DRAGONS = 1,
        STAT_POWERUPS = 2,
        STAT_ZOO_MASK = 3,
        STAT_CAPTURES = 4,
        STAT_LEVELS_FINISHED = 5,
        STAT_POWERUP_MASK = 6,
        STAT_ORC_TOWERS = 7,
        STAT_MONSTERS = 8,
        STAT_SUNFLOWERS = 9,
        STAT_DISTANCE = 0, // the float statistic
    };

    cTarmol2AchievementScript() : cTarmol2Script("cTarmol2AchievementScript", RECORD_NAME) {}

    void init(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* function, const char* text) override;
};

using cTarmol2AchievementScriptResource = tTarmol2ScriptResource<cTarmol2AchievementScript>;
