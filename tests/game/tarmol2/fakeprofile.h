/*
 * Stands in for the stored player profile by keeping a few values in public fields. Tests preset
 * or read the fields directly, while the code under test goes through the interface. Player, level
 * and difficulty arguments are mostly ignored, so one value answers for all of them. Methods
 * without a field behind them do nothing or return a fixed answer.
 */
#pragma once
#include <cstdint>
#include <vector>

#include "game/tarmol2/profile/itarmol2profile.h"

// A profile in memory for the castle game's rules: one player whose
// progress, achievements and statistics the tests set and read directly.
class cFakeProfile : public ITarmol2Profile {
public:
    uint8_t getDifficulty() override { return difficulty; }
    uint32_t getTotalScore(uint8_t) override { return totalScore; }
    uint32_t getLevelBestScore(uint8_t, uint8_t, uint8_t) override { return bestScore; }
    // A territory of 32 or more reads as not completed, while the setter folds it into the array:
    // 33 marks entry 1.
    bool getTerritoryCompleted(uint8_t territory, uint8_t) override { return territory < 32 && completed[territory]; }
    void setTerritoryCompleted(uint8_t territory) override { completed[territory % 32] = true; }
    uint8_t getNumTerritoryCastles(uint8_t) override { return 3; }
    // Counts the calls and nothing more; getLevelPerfect answers from allPerfect, which a test
    // sets by itself.
    void setLevelPerfect(uint8_t, uint8_t) override { ++perfectCalls; }
    // The last write wins, with no comparison to the earlier score, and totalScore does not follow
    // it.
    void setLevelBestScore(uint32_t score, uint8_t, uint8_t) override { bestScore = score; }
    // The field is unsigned, so -1 is stored as 4294967295 and comes back as -1 through getLives.
    void setLives(int32_t value) override { lives = uint32_t(value); }
    bool getAchievementCompleted(uint8_t id) override { return id < 32 && achievements[id]; }

    void createProfile(const char*, uint8_t) override {}
    void deleteProfile(uint32_t) override {}
    const char* getName(int32_t) override { return "test"; }
    uint8_t getGender() override { return 0; }
    uint32_t getNumPlayers() override { return 1; }
    uint8_t getTutorialState() override { return 0; }
    void setTutorialState(uint8_t) override {}
    uint8_t getMapPage() override { return 0; }
    void setMapPage(uint8_t) override {}
    void setDifficulty(uint8_t value) override { difficulty = value; }
    bool getLevelPerfect(uint8_t, uint8_t) override { return allPerfect; }
    int32_t getLives() override { return int32_t(lives); }
    uint8_t getClassicsUnlockedShown() override { return 0; }
    void setClassicsUnlockedShown() override {}
    void setAchievementCompleted(uint8_t id) override { achievements[id % 32] = true; }
    // Reports are kept in call order and do not complete the achievement, whatever the progress.
    void indicateAchievementProgress(uint8_t id, uint32_t progress, uint32_t maximum) override
    {
        progressReports.push_back({id, progress, maximum});
    }
    // Reading an id from 10 on gives 0, while writes are folded modulo 10, so id 12 changes slot
    // 2.
    int32_t getStatInt32Value(uint8_t id) override { return id < 10 ? stats[id] : 0; }
    void setStatInt32Value(uint8_t id, int32_t value) override { stats[id % 10] = value; }
    void addStatInt32Value(uint8_t id, int32_t delta) override { stats[id % 10] += delta; }
    // One distance serves all float statistics, whatever the id.
    float getStatFloatValue(uint8_t) override { return distance; }
    void setStatFloatValue(uint8_t, float value) override { distance = value; }
    void addStatFloatValue(uint8_t, float delta) override { distance += delta; }
    uint8_t getMusicVolume() override { return 0; }
    void setMusicVolume(uint8_t) override {}
    uint8_t getSoundVolume() override { return 0; }
    void setSoundVolume(uint8_t) override {}
    uint8_t getFullScreen() override { return 0; }
    void setFullScreen(uint8_t) override {}
    uint32_t getActiveProfile() override { return 0; }
    void setActiveProfile(uint32_t) override {}
    uint8_t getAvatarId() override { return 0; }
    void setAvatarId(uint8_t) override {}
    void load(const char*) override {}
    uint8_t buildHighScores() override { return 0; }
    // The count behind the pointer is left untouched, so a caller must go by the null result.
    const char* getHighScoreEntry(uint8_t, uint32_t*) override { return nullptr; }
    uint32_t getBestTotalScore() override { return 0; }
    void deleteProgress(uint8_t) override {}
    void noOperation() override {}

    uint8_t difficulty = 0;
    uint32_t totalScore = 0, bestScore = 0, lives = 0;
    int perfectCalls = 0;
    bool completed[32] = {};
    bool allPerfect = false;
    bool achievements[32] = {};
    int32_t stats[10] = {};
    float distance = 0.0f;
    struct tProgress {
        uint8_t id;
        uint32_t progress, maximum;
    };
    std::vector<tProgress> progressReports;
};

