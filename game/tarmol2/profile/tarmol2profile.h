#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/tarmol2/profile/itarmol2profile.h"

// One player's progress at one difficulty. The layout is the file's: the
// members are written and read one by one at these offsets.
struct tTarmol2ProgressSlot {
    uint32_t totalScore;
    int32_t lives;
    uint8_t classicsUnlockedShown;
    uint8_t perfect[17];          // map territories 0-16: bit = castle
    uint8_t padding[2];
    uint32_t completed;           // map territories: bit = territory id
    int32_t bestScores[17][3];    // map territory, castle
    uint32_t classicPerfect;      // bit = territory id - 17
    uint32_t classicCompleted;    // bit = territory id - 17
    int32_t classicBestScores[15];
};

// One player, in the file's record layout.
struct tTarmol2ProfileRecord {
    uint8_t reserved[8];
    char name[11];                // at most 10 characters, always terminated
    uint8_t gender;
    int32_t difficulty;
    tTarmol2ProgressSlot progress[ITarmol2Profile::NUM_DIFFICULTIES];
    uint8_t achievements[ITarmol2Profile::NUM_TARMOL2_ACHIEVEMENTS];
    uint8_t tutorialState;
    uint8_t avatarId;
    uint8_t mapPage;
    uint8_t padding[3];
    int32_t stats[ITarmol2Profile::NUM_TARMOL2_INT32_STATS];
    float floatStat;
    uint8_t padding2[4];
};

struct tTarmol2HighScoreEntry {
    char name[12];
    uint32_t score;
};

static_assert(sizeof(tTarmol2ProgressSlot) == 304 && offsetof(tTarmol2ProgressSlot, completed) == 28 &&
                  offsetof(tTarmol2ProgressSlot, bestScores) == 32 &&
                  offsetof(tTarmol2ProgressSlot, classicPerfect) == 236 &&
                  offsetof(tTarmol2ProgressSlot, classicBestScores) == 244,
              "progress slot layout");
static_assert(sizeof(tTarmol2ProfileRecord) == 1320 && offsetof(tTarmol2ProfileRecord, name) == 8 &&
                  offsetof(tTarmol2ProfileRecord, progress) == 24 &&
                  offsetof(tTarmol2ProfileRecord, achievements) == 1240 &&
                  offsetof(tTarmol2ProfileRecord, tutorialState) == 1266 &&
                  offsetof(tTarmol2ProfileRecord, stats) == 1272 &&
                  offsetof(tTarmol2ProfileRecord, floatStat) == 1312,
              "player record layout");

// Every player of the castle game and the machine-wide settings stored with
// them, in "profiles.dat", and the zombie-mode progress in "profiles.dat2".
// A plain object made with new by the game class, not an engine object.
class cTarmol2Profile : public ITarmol2Profile {
public:
    // The zombie-mode table has one row a player, so this is the most players there can be.
    static constexpr uint32_t MAX_TARMOL2_PLAYERS = 7;
    static constexpr int32_t RECORD_SIZE = 1320;
    static constexpr int32_t RECORD_SIZE_1312 = 1312;
    static constexpr int32_t RECORD_SIZE_1032 = 1032;
    static constexpr int32_t SLOT_SIZE = 304;
    static constexpr int32_t ZOMBIE_BLOCK_SIZE_932 = 932;

    cTarmol2Profile();
    ~cTarmol2Profile() override;

    void createProfile(const char* name, uint8_t gender) override;
    void deleteProfile(uint32_t profileId) override;
    const char* getName(int32_t profileId) override;
    uint8_t getGender() override;
    uint32_t getTotalScore(uint8_t difficulty) override;
    uint32_t getNumPlayers() override { return nPlayers; }
    uint8_t getTutorialState() override;
    void setTutorialState(uint8_t value) override;
    uint8_t getMapPage() override;
    void setMapPage(uint8_t value) override;
    uint8_t getDifficulty() override;
    void setDifficulty(uint8_t difficulty) override;
    bool getTerritoryCompleted(uint8_t territoryId, uint8_t difficulty) override;
    void setTerritoryCompleted(uint8_t territoryId) override;
    bool getLevelPerfect(uint8_t territoryId, uint8_t castleId) override;
    void setLevelPerfect(uint8_t territoryId, uint8_t castleId) override;
    uint32_t getLevelBestScore(uint8_t territoryId, uint8_t castleId, uint8_t difficulty) override;
    void setLevelBestScore(uint32_t score, uint8_t territoryId, uint8_t castleId) override;
    int32_t getLives() override;
    void setLives(int32_t lives) override;
    uint8_t getClassicsUnlockedShown() override;
    void setClassicsUnlockedShown() override;
    bool getAchievementCompleted(uint8_t achievementId) override;
    void setAchievementCompleted(uint8_t achievementId) override;
    void indicateAchievementProgress(uint8_t achievementId, uint32_t progress, uint32_t maxProgress) override;
    int32_t getStatInt32Value(uint8_t statId) override;
    void setStatInt32Value(uint8_t statId, int32_t value) override;
    void addStatInt32Value(uint8_t statId, int32_t delta) override;
    float getStatFloatValue(uint8_t statId) override;
    void setStatFloatValue(uint8_t statId, float value) override;
    void addStatFloatValue(uint8_t statId, float delta) override;
    uint8_t getMusicVolume() override { return musicVolume; }
    void setMusicVolume(uint8_t volume) override;
    uint8_t getSoundVolume() override { return soundVolume; }
    void setSoundVolume(uint8_t volume) override;
    uint8_t getFullScreen() override { return fullScreen; }
    void setFullScreen(uint8_t flag) override;
    uint32_t getActiveProfile() override { return activePlayerId; }
    void setActiveProfile(uint32_t profileId) override;
    uint8_t getAvatarId() override;
    void setAvatarId(uint8_t avatarId) override;
    void load(const char* fileName) override;
    uint8_t buildHighScores() override;
    const char* getHighScoreEntry(uint8_t entryId, uint32_t* score) override;
    uint32_t getBestTotalScore() override;
    uint8_t getNumTerritoryCastles(uint8_t territoryId) override;
    void deleteProgress(uint8_t difficulty) override;
    void noOperation() override {}

    // Whether the game plays zombie mode; the game class hands in its own
    // query. Without one the profile never is in zombie mode.
    void setZombieModeQuery(bool (*query)()) { zombieModeQuery = query; }

    void saveProfiles();
    void saveZombieModeProgress();
    // Logs the file and the system's reason for the failed write, and tells
    // the save-failed hook once until a save succeeds again.
    void reportSaveFailure(const char* method, const std::string& path);
    using tSaveFailedHook = std::function<void(const std::string& file, const std::string& error)>;
    void setSaveFailedHook(tSaveFailedHook hook) { saveFailedHook = std::move(hook); }

    // The file parsers, on a whole file in memory. False when the file was
    // damaged or not understood (logged); what could be read is kept either way.
    bool readProfiles(const uint8_t* data, size_t size, const char* source);
    bool readZombieModeProgress(const uint8_t* data, size_t size, const char* source);
    // The files' bytes as the savers write them.
    std::vector<uint8_t> encodeProfiles() const;
    std::vector<uint8_t> encodeZombieModeProgress() const;

    // The paths the two files open under (a plain name lies in the user
    // folder); "" before load.
    std::string mainFilePath() const;
    std::string zombieFilePath() const;

    const tTarmol2ProfileRecord* getRecord(uint32_t profileId) const
    {
        return profileId < nPlayers ? &players[profileId] : nullptr;
    }
    const tTarmol2ProgressSlot& getZombieModeSlot(uint32_t row, uint8_t difficulty) const
    {
        return zombieModeProgress[row % MAX_TARMOL2_PLAYERS][difficulty % NUM_DIFFICULTIES];
    }

private:
    bool isZombieMode() const { return zombieModeQuery && zombieModeQuery(); }
    tTarmol2ProfileRecord* activeRecord();
    // The active player's slot at the difficulty (ACTIVE_DIFFICULTY: its own),
    // from the zombie-mode table in zombie mode; null without an active player.
    tTarmol2ProgressSlot* progressSlot(uint8_t difficulty);
    void saveProgress();
    void applyVolumes();

    tTarmol2ProgressSlot zombieModeProgress[MAX_TARMOL2_PLAYERS][NUM_DIFFICULTIES];
    tTarmol2ProfileRecord* players = nullptr;
    uint32_t nPlayers = 0;
    uint32_t activePlayerId = 0;
    char* dataFileName = nullptr;
    std::string mainPath; // dataFileName in the user folder
    tTarmol2HighScoreEntry* highScoreEntries = nullptr;
    uint8_t nHighScoreEntries = 0;
    uint8_t soundVolume = 100;
    uint8_t musicVolume = 60;
    uint8_t fullScreen = 0;
    bool (*zombieModeQuery)() = nullptr;
    tSaveFailedHook saveFailedHook;
    bool saveFailing = false;
};
