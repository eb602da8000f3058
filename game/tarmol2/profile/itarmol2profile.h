#pragma once
#include <cstdint>

// The castle game's players as the menus, the level rules and the achievement
// code see them. Every operation on the active player does nothing (or answers
// its default) while no valid player is active. A difficulty argument of
// ACTIVE_DIFFICULTY means the active player's own. Changes that are kept are
// written to disk by the operation that makes them.
class ITarmol2Profile {
public:
    static constexpr uint8_t NUM_DIFFICULTIES = 4; // 0 Easy, 1 Normal, 2 Hard, 3 Impossible
    static constexpr uint8_t ACTIVE_DIFFICULTY = 4;
    static constexpr uint8_t NUM_TARMOL2_TERRITORIES = 32;
    static constexpr uint8_t MAX_TARMOL2_TERRITORY_ID = 31;
    static constexpr uint8_t TARMOL2_CLASSICS_START = 17; // 0-16 the campaign map, 17-31 the classic levels
    static constexpr uint8_t NUM_TARMOL2_ACHIEVEMENTS = 26;
    static constexpr uint8_t NUM_TARMOL2_INT32_STATS = 10;
    static constexpr uint8_t NUM_TARMOL2_FLOAT_STATS = 1;
    static constexpr uint8_t GENDER_MALE = 0;
    static constexpr uint8_t GENDER_FEMALE = 1;

    enum ePlayerAvatarId : int32_t { NUM_AVATAR_TYPES = 5 };

    virtual ~ITarmol2Profile() = default;

    virtual void createProfile(const char* name, uint8_t gender) = 0;
    virtual void deleteProfile(uint32_t profileId) = 0;
    // -1: the active player.
    virtual const char* getName(int32_t profileId) = 0;
    virtual uint8_t getGender() = 0;
    virtual uint32_t getTotalScore(uint8_t difficulty) = 0;
    virtual uint32_t getNumPlayers() = 0;
    virtual uint8_t getTutorialState() = 0;
    virtual void setTutorialState(uint8_t value) = 0;
    // 0 the campaign map, 1 the classic level select.
    virtual uint8_t getMapPage() = 0;
    virtual void setMapPage(uint8_t value) = 0;
    virtual uint8_t getDifficulty() = 0;
    virtual void setDifficulty(uint8_t difficulty) = 0;
    virtual bool getTerritoryCompleted(uint8_t territoryId, uint8_t difficulty) = 0;
    virtual void setTerritoryCompleted(uint8_t territoryId) = 0;
    virtual bool getLevelPerfect(uint8_t territoryId, uint8_t castleId) = 0;
    virtual void setLevelPerfect(uint8_t territoryId, uint8_t castleId) = 0;
    virtual uint32_t getLevelBestScore(uint8_t territoryId, uint8_t castleId, uint8_t difficulty) = 0;
    // Stores the score as given (the caller compares) and recomputes the total.
    virtual void setLevelBestScore(uint32_t score, uint8_t territoryId, uint8_t castleId) = 0;
    virtual int32_t getLives() = 0;
    virtual void setLives(int32_t lives) = 0;
    virtual uint8_t getClassicsUnlockedShown() = 0;
    virtual void setClassicsUnlockedShown() = 0;
    virtual bool getAchievementCompleted(uint8_t achievementId) = 0;
    virtual void setAchievementCompleted(uint8_t achievementId) = 0;
    virtual void indicateAchievementProgress(uint8_t achievementId, uint32_t progress, uint32_t maxProgress) = 0;
    virtual int32_t getStatInt32Value(uint8_t statId) = 0;
    virtual void setStatInt32Value(uint8_t statId, int32_t value) = 0;
    virtual void addStatInt32Value(uint8_t statId, int32_t delta) = 0;
    virtual float getStatFloatValue(uint8_t statId) = 0;
    virtual void setStatFloatValue(uint8_t statId, float value) = 0;
    virtual void addStatFloatValue(uint8_t statId, float delta) = 0;
    virtual uint8_t getMusicVolume() = 0;
    virtual void setMusicVolume(uint8_t volume) = 0;
    virtual uint8_t getSoundVolume() = 0;
    virtual void setSoundVolume(uint8_t volume) = 0;
    virtual uint8_t getFullScreen() = 0;
    virtual void setFullScreen(uint8_t flag) = 0;
    virtual uint32_t getActiveProfile() = 0;
    virtual void setActiveProfile(uint32_t profileId) = 0;
    virtual uint8_t getAvatarId() = 0;
    virtual void setAvatarId(uint8_t avatarId) = 0;
    virtual void load(const char* fileName) = 0;
    // Rebuilds the table from every player's totals; answers its entry count.
    virtual uint8_t buildHighScores() = 0;
    virtual const char* getHighScoreEntry(uint8_t entryId, uint32_t* score) = 0;
    virtual uint32_t getBestTotalScore() = 0;
    virtual uint8_t getNumTerritoryCastles(uint8_t territoryId) = 0;
    virtual void deleteProgress(uint8_t difficulty) = 0;
    virtual void noOperation() = 0;
};
