#pragma once
#include <cstdint>

#include "game/common/gamescript.h"
#include "implementation/script/inativestruct.h"

class ILevel;
class IObject;
class IScriptEnvironment;
class cBrevoldTrackProfile;

constexpr uint32_t NUM_ACHIEVEMENT_SHOW_SLOTS = 4;
constexpr uint32_t MAX_ACHIEVEMENT_TOUCHED_CARS = 5;

// The achievement script's data, registered as "cBrevoldTrackAchievementScriptNativeStruct".
struct tBrevoldTrackAchievementScriptRecord {
    int32_t* aquiredAchievementQueue; // achievement numbers in grant order
    uint32_t nAquiredAchievementInQueue;
    uint32_t preallocatedAquiredAchievementQueueBufferSize; // bytes
    uint32_t achivementQueuePos;
    cBrevoldTrackProfile* profile;
    void* playerCarData; // the player car's cBrevoldTrackCarControlScriptNativeStruct
    IScriptEnvironment* hudScriptEnvironment;
    IScriptEnvironment* loopScriptEnvironment;
    int32_t carID;
    int32_t raceID;
    int32_t raceType;
    int32_t gameType; // 0 campaign, 1 free play, 2 multiplayer
    int32_t nPlayer;
    int32_t nLobbyHumanPlayer;
    int32_t oneTimeAchievementsCheckedAtRaceStart;
    int32_t stopCheckingAchievements;
    int32_t carHaveWallContact;
    int32_t carHitTheWall;
    int32_t carHitOtherCar;
    IObject* carHitOtherCarObj[MAX_ACHIEVEMENT_TOUCHED_CARS];
    int32_t carHitObject;
    int32_t carFinishedStateSaved;
    int32_t carFinishedReverse;
    int32_t carFinishedDrifting;
    int32_t carFinishedNitroUsed;
    float carFinishedScore;
    int32_t nDriftKingInARow;
    int32_t nDemolitionManInARow;
    int32_t playerUsingNitro;
    int32_t lapsBeforeNitro;
    void* mapPointBeforeNitro;
    float raceGoldTime;
    float raceSilverTime;
    float raceBronzeTime;
    float playerBestTime;
    ILevel* level;
    int32_t showAwardsScreen;
    int32_t awardsScreenIsVisible;
    uint8_t carsToShow[NUM_ACHIEVEMENT_SHOW_SLOTS];
    uint8_t tracksToShow[NUM_ACHIEVEMENT_SHOW_SLOTS];
    float achievementShowTime;
};

class cBrevoldTrackAchievementScriptNativeStructDescription : public INativeStruct {
public:
    static constexpr const char* STRUCT_NAME = "cBrevoldTrackAchievementScriptNativeStruct";
    cBrevoldTrackAchievementScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(tBrevoldTrackAchievementScriptRecord); }
};

// Watches one race of the player and grants the racing game's thirty
// achievements; progress that spans races lives in the profile. Granted
// numbers join the queue that the award screens show after the race.
class cBrevoldTrackAchievementScript : public cGameScript {
public:
    static constexpr const char* STRUCT_NAME = cBrevoldTrackAchievementScriptNativeStructDescription::STRUCT_NAME;
    static constexpr uint32_t INITIAL_QUEUE_BYTES = 40;

    cBrevoldTrackAchievementScript();
    IScriptEnvironment* createEnvironment() override;
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;

    static tBrevoldTrackAchievementScriptRecord* getRecord(IScriptEnvironment* environment);
    // The only way an achievement is earned during a race.
    static void grant(tBrevoldTrackAchievementScriptRecord* s, uint32_t number);
};

class cBrevoldTrackAchievementScriptResource : public tOwnedScriptResource<cBrevoldTrackAchievementScript> {};
