#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/brevoldtrack/profile/brevoldtrackprofile.h"

constexpr uint32_t NUM_MENU_CARS = NUM_BREVOLDTRACK_CARS;
constexpr uint32_t NUM_CAMPAIGN_MAPS = 8;
constexpr uint32_t NUM_CAMPAIGN_SLOTS = 5;
constexpr int32_t NO_PAINT_UNLOCK = 255;

struct tRaceUnlock {
    std::string name = "NULL";
    int16_t laps = 0;
    int16_t nAiOpponent = 0;
    std::vector<int32_t> dependencies; // campaign race indices
    int32_t nDependentCars = 0;        // cars that need this race
};

struct tCarUnlock {
    std::vector<int32_t> dependencies; // campaign race indices
};

// What the unlock rules ask of the active profile.
class IBrevoldTrackUnlockState {
public:
    virtual ~IBrevoldTrackUnlockState() = default;
    virtual bool isRaceCompleted(uint8_t race) = 0;
    virtual bool isRaceUnlockedByProfile(uint8_t race) = 0;
    virtual bool isCarUnlockedByProfile(uint8_t car) = 0;
};

// The profile's answers; a missing profile has completed and unlocked nothing.
class cBrevoldTrackProfileUnlockState : public IBrevoldTrackUnlockState {
public:
    explicit cBrevoldTrackProfileUnlockState(cBrevoldTrackProfile* profile) : profile(profile) {}
    bool isRaceCompleted(uint8_t race) override;
    bool isRaceUnlockedByProfile(uint8_t race) override;
    bool isCarUnlockedByProfile(uint8_t car) override;

private:
    cBrevoldTrackProfile* profile;
};

// The campaign's unlock tables from "ini\unlock.ini" (and the laps and
// opponents of each race's own ini file), one per program.
struct tBrevoldTrackUnlockTables {
    tRaceUnlock races[NUM_CAMPAIGN_RACES];
    tCarUnlock cars[NUM_MENU_CARS];
    // Per campaign race, the car whose next paint a win, bronze, silver or gold unlocks.
    int32_t paintUnlockRaceWin[NUM_CAMPAIGN_RACES];
    int32_t paintUnlockRaceBronze[NUM_CAMPAIGN_RACES];
    int32_t paintUnlockRaceSilver[NUM_CAMPAIGN_RACES];
    int32_t paintUnlockRaceGold[NUM_CAMPAIGN_RACES];

    tBrevoldTrackUnlockTables();
    // A missing file leaves the defaults; dependencies that name no campaign
    // race are logged and dropped.
    void read(const char* fileName);

    bool isRaceUnlocked(uint8_t race, IBrevoldTrackUnlockState& state) const;
    bool isCarUnlocked(uint8_t car, IBrevoldTrackUnlockState& state) const;
};

extern tBrevoldTrackUnlockTables globalBrevoldTrackUnlockTables;

// Which unlocks the player has been told about (the profile's message flags).
class IBrevoldTrackUnlockMessages {
public:
    virtual ~IBrevoldTrackUnlockMessages() = default;
    virtual bool isCarMessageShown(uint8_t car) = 0;
    virtual void setCarMessageShown(uint8_t car) = 0;
    virtual bool isRaceMessageShown(uint8_t race) = 0;
    virtual void setRaceMessageShown(uint8_t race) = 0;
};

// The profile file's active player; nothing is shown or stored without one.
class cBrevoldTrackProfileUnlockMessages : public IBrevoldTrackUnlockMessages {
public:
    explicit cBrevoldTrackProfileUnlockMessages(cBrevoldTrackProfile* profile) : profile(profile) {}
    bool isCarMessageShown(uint8_t car) override;
    void setCarMessageShown(uint8_t car) override;
    bool isRaceMessageShown(uint8_t race) override;
    void setRaceMessageShown(uint8_t race) override;

private:
    cBrevoldTrackProfile* profile;
};

constexpr uint8_t NUM_SHOWN_UNLOCKS = 4;
constexpr uint8_t NO_UNLOCK = 255;

// The cars and campaign races that became open since the player was last
// told: each is marked as told, the first four of each kind are listed
// (255 fills the rest). A car opened outright by the profile is never
// announced; a race opened outright is. The counters go on from the values given.
void collectNewUnlocks(const tBrevoldTrackUnlockTables& tables, IBrevoldTrackUnlockState& state,
                       IBrevoldTrackUnlockMessages& messages, uint8_t cars[NUM_SHOWN_UNLOCKS],
                       uint8_t tracks[NUM_SHOWN_UNLOCKS], uint8_t& nCars, uint8_t& nTracks);

// The race of a campaign map's slot; -1 outside the table.
int32_t campaignSlotRace(uint32_t map, uint32_t slot);
