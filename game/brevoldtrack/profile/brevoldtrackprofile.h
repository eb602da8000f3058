#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

constexpr uint32_t MAX_BREVOLDTRACK_PROFILE = 5;
constexpr uint32_t NUM_CAMPAIGN_RACES = 38;
constexpr uint32_t NUM_BREVOLDTRACK_CARS = 15;
constexpr uint32_t NUM_BREVOLDTRACK_PAINTS_PER_CAR = 5;
constexpr uint32_t NUM_BREVOLDTRACK_ACHIEVEMENT = 30;
constexpr uint32_t NUM_CONTROL_KEY = 10;
constexpr uint32_t NUM_BREVOLDTRACK_RACE_TYPES = 12;
constexpr uint32_t NUM_GLOBAL_SETTINGS = 8;
constexpr uint32_t BREVOLDTRACK_PROFILE_NAME_LENGTH = 11;       // 10 characters and the terminator
constexpr uint32_t BREVOLDTRACK_CONTROLLER_NAME_LENGTH = 128;   // 127 characters and the terminator
// The size of one player record in the file; the file's first word, so also its version.
constexpr int32_t BREVOLDTRACK_PROFILE_RECORD_SIZE = 888;
constexpr uint32_t BREVOLDTRACK_PROFILE_HEADER_SIZE = 20;
// Stored as an achievement status: earned, without telling the online platform.
constexpr uint32_t ACHIEVEMENT_EARNED_UNREPORTED = 0xFFAABB00u;
constexpr int32_t ACHIEVEMENT_EARNED = -1;

// The racing game's player profiles: five player records and eight machine-wide
// video settings in "profiles.dat" (with the previous state in
// "profiles.dat.backup"). Nearly every setter saves at once, so the file is
// always current. Operations without a profile index act on the active record.
class cOptions;

class cBrevoldTrackProfile {
public:
    struct tCampaignRace {
        float bestTime;       // seconds, 0 = none
        uint8_t bestPosition; // 0 = none, 1 = winner
        uint8_t trophy;       // 0 none, 1 bronze, 2 silver, 3 gold
        uint8_t flags;        // RACE_FLAG_*
        uint8_t countdown;    // 255 idle
    };
    struct tCar {
        uint8_t paintFlags[NUM_BREVOLDTRACK_PAINTS_PER_CAR]; // bit 1: paint used
        uint8_t paintMarkers[NUM_BREVOLDTRACK_PAINTS_PER_CAR];
        uint8_t viewed;
        uint8_t flags; // CAR_FLAG_*
        uint8_t nUnlockedPaint;
    };
    // One player. The reserved bytes of the file are not kept: they are zero.
    struct tRecord {
        int32_t achievementStatus[NUM_BREVOLDTRACK_ACHIEVEMENT]; // -1 earned, else a progress counter
        tCampaignRace races[NUM_CAMPAIGN_RACES];
        tCar cars[NUM_BREVOLDTRACK_CARS];
        char name[BREVOLDTRACK_PROFILE_NAME_LENGTH];
        uint16_t keyboardKeys[NUM_CONTROL_KEY];
        uint16_t padKeys[NUM_CONTROL_KEY];
        uint8_t raceTypeTutorialShown[NUM_BREVOLDTRACK_RACE_TYPES];
        uint8_t carUnlocked[NUM_BREVOLDTRACK_CARS];
        uint8_t raceUnlocked[NUM_CAMPAIGN_RACES];
        uint8_t selectedCar;
        uint8_t cameraIndex;
        uint8_t soundVolume;
        uint8_t musicVolume;
        char controllerName[BREVOLDTRACK_CONTROLLER_NAME_LENGTH];
        uint8_t selectedPaint;
        uint8_t campaignEndingShown;
        uint8_t campaignMapPage;
        uint8_t optionsChanged;
        uint8_t speedMatchHintCount;
        uint8_t padDefaultsApplied;
    };

    static constexpr uint8_t RACE_FLAG_UNLOCKED_MESSAGE_SHOWN = 1;
    static constexpr uint8_t RACE_FLAG_USED = 2;
    static constexpr uint8_t RACE_FLAG_COMPLETED = 4;
    static constexpr uint8_t CAR_FLAG_UNLOCKED_MESSAGE_SHOWN = 1;
    static constexpr uint8_t CAR_FLAG_USED = 2;
    static constexpr uint8_t PAINT_FLAG_USED = 2;
    static constexpr uint8_t COUNTDOWN_IDLE = 255;
    static constexpr uint8_t ACTIVE_PROFILE = 255; // getProfileName: the active one

    static const uint16_t DEFAULT_KEYBOARD_KEYS[NUM_CONTROL_KEY];
    static const uint16_t DEFAULT_PAD_KEYS[NUM_CONTROL_KEY];
    static const uint16_t XBOX_360_PAD_KEYS[NUM_CONTROL_KEY];
    // The online platform's names by achievement; null where there is none.
    static const char* const ACHIEVEMENT_NAMES[NUM_BREVOLDTRACK_ACHIEVEMENT];
    static const char* const ACHIEVEMENT_STAT_NAMES[NUM_BREVOLDTRACK_ACHIEVEMENT];
    static const uint32_t ACHIEVEMENT_PROGRESS_MAXIMUM[NUM_BREVOLDTRACK_ACHIEVEMENT];

    cBrevoldTrackProfile();
    ~cBrevoldTrackProfile();
    cBrevoldTrackProfile(const cBrevoldTrackProfile&) = delete;
    cBrevoldTrackProfile& operator=(const cBrevoldTrackProfile&) = delete;

    // Reads "profiles.dat" from the user folder (the backup when it is missing
    // or unreadable; five new records when both are), then applySettings.
    void load();
    // The backup takes the current file, then the whole state is written; both
    // through a temporary file renamed into place. False when writing failed:
    // logged with the file and the error, and told to the save-failed hook
    // once until a save succeeds again.
    bool save();
    using tSaveFailedHook = std::function<void(const std::string& file, const std::string& error)>;
    void setSaveFailedHook(tSaveFailedHook hook) { saveFailedHook = std::move(hook); }
    const char* getFilename() const { return filename; }

    void setProfileDefaults(uint8_t id);
    void createProfile(uint8_t profileId, const char* name);
    void deleteProfile(uint8_t profileId);
    void setActiveProfile(uint8_t profileId);
    void applySettings();
    uint32_t getActiveProfile() const { return activeProfile; }
    uint32_t getNProfile() const { return nProfile; }
    const char* getProfileName(uint8_t profileId);
    int32_t getCompletionPercent(uint8_t profileId);

    bool getCampaignRaceCompleted(uint8_t id);
    void setCampaignRaceCompleted(uint8_t id);
    float getCampaignRaceBestTime(uint8_t id);
    void setCampaignRaceBestTime(uint8_t id, float time, float referenceTime);
    uint8_t getCampaignRaceBestPosition(uint8_t id);
    void setCampaignRaceBestPosition(uint8_t id, uint8_t position);
    uint8_t getCampaignRaceTrophy(uint8_t id);
    void setCampaignRaceTrophy(uint8_t id, uint8_t trophy);
    bool getCampaignRaceUsed(uint8_t id);
    void setCampaignRaceUsed(uint8_t id);
    bool getCampaignRaceUnlockedMessageShown(uint8_t id);
    void setCampaignRaceUnlockedMessageShown(uint8_t id);
    bool getCampaignRaceUnlocked(uint8_t id);
    void setCampaignRaceUnlocked(uint8_t id);
    uint8_t getCampaignRaceCountdown(uint8_t id);

    bool getCarUsed(uint8_t carId);
    void setCarUsed(uint8_t carId);
    bool getCarUnlockedMessageShown(uint8_t carId);
    void setCarUnlockedMessageShown(uint8_t carId);
    bool getCarPaintUsed(uint8_t carId, uint8_t paintId);
    void setCarPaintUsed(uint8_t carId, uint8_t paintId);
    uint8_t getCarNumUnlockedPaint(uint8_t carId);
    void setCarNumUnlockedPaint(uint8_t carId, uint8_t count);
    void increaseCarNumUnlockedPaint(uint8_t carId);
    bool getCarUnlocked(uint8_t carId);
    void setCarUnlocked(uint8_t carId);
    bool getCarViewed(uint8_t carId);
    void setCarViewed(uint8_t carId);
    bool getCarPaintMarker(uint8_t carId, uint8_t paintId);
    void setCarPaintMarker(uint8_t carId, uint8_t paintId);
    uint8_t getSelectedCar();
    uint8_t getSelectedPaint();
    void setSelectedCar(uint8_t paintId, uint8_t carId);

    int32_t getAchievementStatus(uint8_t achiID);
    void setAchievementStatus(uint8_t achiID, int32_t value);

    uint16_t getControlKey(uint8_t key);
    // The set getControlKey does not give: the second player's on a shared screen.
    uint16_t getSecondControlKey(uint8_t key);
    void setControlKey(uint8_t key, uint16_t code);
    const char* getControllerName();
    void setControllerName(const char* name);
    uint8_t getCameraIndex();
    void setCameraIndex(uint8_t index);
    void getVolumes(uint8_t* sound, uint8_t* music);
    void setVolumes(uint8_t sound, uint8_t music);
    bool getRaceTypeTutorialShown(uint8_t type);
    void setRaceTypeTutorialShown(uint8_t type);
    bool getCampaignEndingShown();
    void setCampaignEndingShown();
    uint8_t getCampaignMapPage();
    void setCampaignMapPage(uint8_t page);
    uint8_t takeOptionsChanged();
    void setOptionsChanged();
    uint8_t getSpeedMatchHintCount();
    void increaseSpeedMatchHintCount();

    // The machine-wide video settings.
    uint8_t getResolution() const { return globalSettings[0]; }
    void setResolution(uint8_t value);
    bool getMotionBlur() const { return globalSettings[1] != 0; }
    void setMotionBlur(uint8_t value);
    uint8_t getDepthOfField() const { return globalSettings[2] & 0x0F; }
    void setDepthOfField(uint8_t value);
    uint8_t getPostEffect() const { return globalSettings[2] >> 4; }
    void setPostEffect(uint8_t value);
    uint8_t getShadow() const { return globalSettings[3]; }
    void setShadow(uint8_t value);
    uint8_t getRealReflection() const { return globalSettings[4]; }
    void setRealReflection(uint8_t value);
    uint8_t getParticles() const { return globalSettings[5]; }
    void setParticles(uint8_t value);
    uint8_t getLevelOfDetail() const { return globalSettings[6]; }
    void setLevelOfDetail(uint8_t value);
    bool getPerformanceTestDone() const { return globalSettings[7] != 0; }
    void setPerformanceTestDone();
    const uint8_t* getGlobalSettings() const { return globalSettings; }
    // Hands the video settings to the options; a byte the menu never writes
    // leaves its option as it was.
    void applyGraphicsSettings(cOptions& options) const;

    // The record as it is held, for the award and menu pages; null past the count.
    const tRecord* getRecord(uint8_t profileId) const { return profileId < nProfile ? &records[profileId] : nullptr; }

    // The bytes of a profile file for a state, and the state from the bytes.
    // Decoding checks every length, count and index and fails (logged) on
    // anything a profile file cannot hold; it never half-fills the output.
    struct tFileState {
        int32_t activeProfile = 0;
        uint8_t globalSettings[NUM_GLOBAL_SETTINGS] = {};
        std::vector<tRecord> records;
    };
    static std::vector<uint8_t> encode(const tFileState& state);
    static bool decode(const uint8_t* data, size_t size, tFileState& state, const char* source);

private:
    tRecord& active() { return records[activeProfile]; }
    bool raceOk(uint8_t id);
    bool carOk(uint8_t carId);
    bool paintOk(uint8_t paintId);
    bool achievementOk(uint8_t achiID);
    bool profileOk(uint8_t profileId);
    void setGlobal(uint8_t index, uint8_t value);
    void takeFileState(const tFileState& state);
    void reportStat(const char* statName, int32_t value);

    char* filename = nullptr;
    tRecord* records = nullptr;
    uint32_t nProfile = MAX_BREVOLDTRACK_PROFILE;
    uint8_t globalSettings[NUM_GLOBAL_SETTINGS] = {1, 1, 0x01, 2, 2, 2, 2, 0};
    uint32_t activeProfile = 0;
    tSaveFailedHook saveFailedHook;
    bool saveFailing = false;
};
