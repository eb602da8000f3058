#pragma once
#include <cstdint>

class cBrevoldTrackMenuOptionPages;
class IBrevoldTrackMenuScene;
class IBrevoldTrackUnlockState;
struct cBrevoldTrackMenuScriptNativeStruct;
struct tBrevoldTrackUnlockTables;

// What the campaign map shows of the active player's races.
class IBrevoldTrackMenuRaceProfile {
public:
    virtual ~IBrevoldTrackMenuRaceProfile() = default;
    virtual bool isRaceUsed(uint8_t race) = 0;
    virtual uint8_t getBestPosition(uint8_t race) = 0;
    virtual uint8_t getTrophy(uint8_t race) = 0;
    virtual float getBestTime(uint8_t race) = 0;
    virtual uint8_t getCampaignMapPage() = 0;
    virtual void setCampaignMapPage(uint8_t map) = 0;
};

// The campaign map's five race boxes (names, track pictures, type icons,
// medals, lock and new marks, what a race unlocks), the race info page a
// box turns into, and the choice of the race to show after a race.
class cBrevoldTrackMenuRaceBoxes {
public:
    static constexpr uint32_t NUM_BOXES = 5;
    static constexpr uint32_t RACE_TEXT_SIZE = 252;

    cBrevoldTrackMenuRaceBoxes(cBrevoldTrackMenuOptionPages& pages, IBrevoldTrackMenuScene& scene)
        : pages(pages), scene(scene)
    {
    }
    void setRecord(cBrevoldTrackMenuScriptNativeStruct* newRecord) { record = newRecord; }
    void setProfile(IBrevoldTrackMenuRaceProfile* newProfile) { profile = newProfile; }
    void setUnlocks(const tBrevoldTrackUnlockTables* tables, IBrevoldTrackUnlockState* state)
    {
        unlockTables = tables;
        unlockState = state;
    }

    bool isRaceUnlocked(int32_t race);
    void refreshCampaignMap();
    void showRaceBox();
    void showRaceInfoBox();
    void updateRaceInfoBox();
    void findNextCampaignRace();
    int32_t countTracksUnlockedBy(int32_t race);
    // The uncompleted races a race waits for, after the localised lead ("Price: ", "To unlock win: ").
    void buildRacePrice(int32_t race, const char* lead);
    // The carousel of the boxes after a race change: the selected box in the middle.
    void turnCarousel(int32_t slot);
    // What a race unlocks, as its box tells it; empty for a race won first.
    void buildAwardText(int32_t race, char* out, uint32_t size);

    uint8_t getCarouselPosition(uint32_t box) const { return box < NUM_BOXES ? carouselOrder[box] : 0; }
    const float* getTrackShotOffset(uint32_t box) const { return box < NUM_BOXES ? trackShotOffsets[box] : nullptr; }

private:
    bool dependenciesDone(int32_t race);
    const char* raceName(int32_t race);
    const char* raceTypeKey(int32_t race);
    char* boxName(uint32_t box);
    char* boxAward(uint32_t box);
    void showTypeIcon(uint32_t box, int32_t race);
    // The selected race's box (the first when none is), with its back, shot
    // and award shown or hidden.
    uint32_t showSelectedBoxParts(bool shown);

    cBrevoldTrackMenuOptionPages& pages;
    IBrevoldTrackMenuScene& scene;
    cBrevoldTrackMenuScriptNativeStruct* record = nullptr;
    IBrevoldTrackMenuRaceProfile* profile = nullptr;
    const tBrevoldTrackUnlockTables* unlockTables = nullptr;
    IBrevoldTrackUnlockState* unlockState = nullptr;
    uint8_t carouselOrder[NUM_BOXES] = {0, 1, 2, 3, 4};
    float trackShotOffsets[NUM_BOXES][2] = {};
};

// The race type's localisation key (0 "RACE", 1 "KNOCKOUT", 2 "RUN OUT", 10
// "TUTORIAL", 11 "SUDDEN DEATH"); null for another type.
const char* menuRaceTypeKey(int32_t type);
// A race time as "%02d:%02d:%02d" (minutes, seconds, hundredths), "--:--:--" for none.
void formatMenuRaceTime(float seconds, char* out, uint32_t size);

// The campaign results of the profile file's active player.
class cBrevoldTrackMenuRaceProfileFile : public IBrevoldTrackMenuRaceProfile {
public:
    bool isRaceUsed(uint8_t race) override;
    uint8_t getBestPosition(uint8_t race) override;
    uint8_t getTrophy(uint8_t race) override;
    float getBestTime(uint8_t race) override;
    uint8_t getCampaignMapPage() override;
    void setCampaignMapPage(uint8_t map) override;
};
