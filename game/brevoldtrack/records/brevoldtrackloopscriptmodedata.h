#pragma once
#include <cstdint>

#include "implementation/script/inativestruct.h"

class IObject;
class IScriptComponent;
class IScriptEnvironment;
class ISoundInstance;

// The records the race modes keep next to the race state in the loop
// script's environment, one per mode (the plain loop race has none). Fields
// named like race ini keys are filled by the race configuration through
// those names. Per-car arrays hold 5 entries for the lap modes and the
// tutorial, 8 for the others.
constexpr uint32_t NUM_LOOP_MODE_CARS = 5;
constexpr uint32_t NUM_LOOP_MODE_CARS_WIDE = 8;

// Race (race type 0).
struct tBrevoldTrackLoopScriptRaceRecord {
    int32_t lastCarLaps[NUM_LOOP_MODE_CARS];
    float currLapTime[NUM_LOOP_MODE_CARS];
    void* carControlScriptNativeStructs[NUM_LOOP_MODE_CARS];
    IScriptEnvironment* hudScriptEnvironment;
    int32_t laps;
    int32_t raceStarted;
    float timeToModifyPositions;
    int32_t chanceToWinAi;
    int32_t chanceToWinPlayer; // no race ini key sets it: the mode's own
};

// Knockout (race type 1).
struct tBrevoldTrackLoopScriptKnockoutRecord {
    int32_t lastCarLaps[NUM_LOOP_MODE_CARS];
    float currLapTime[NUM_LOOP_MODE_CARS];
    void* carControlScriptNativeStructs[NUM_LOOP_MODE_CARS];
    IScriptEnvironment* hudScriptEnvironment;
    int32_t laps;
    int32_t raceStarted;
    int32_t playerFellOut;
    float pointsForCompleOneLap1;
    float pointsForCompleOneLap2;
    float pointsForCompleOneLap3;
    float pointsForCompleOneLap4;
    float pointsForCompleOneLap5;
    float knockoutSoundTimer;
    ISoundInstance* knockoutSound;
};

// Run out (race type 2).
struct tBrevoldTrackLoopScriptRunOutRecord {
    int32_t lastCarLaps[NUM_LOOP_MODE_CARS];
    float currLapTime[NUM_LOOP_MODE_CARS];
    float currScoreDecrease[NUM_LOOP_MODE_CARS];
    void* carControlScriptNativeStructs[NUM_LOOP_MODE_CARS];
    IScriptEnvironment* hudScriptEnvironment;
    IScriptEnvironment* aiEnvironment[NUM_LOOP_MODE_CARS];
    float runOutScoreDecreasePercentage;
    float initialScore;
    int32_t laps;
    int32_t raceStarted;
    int32_t playerFellOut;
};

// Time trial (race type 4). The HUD pointers of the wide records are untyped:
// some modes keep the HUD's environment there, others the HUD's own record.
struct tBrevoldTrackLoopScriptTimeTrialRecord {
    float maxLapTimeLimit;
    int32_t timeDecreasePercentage;
    void* carControlScriptNativeStructs[NUM_LOOP_MODE_CARS_WIDE];
    void* hudScriptEnvironment;
};

// Never give up (race type 5).
struct tBrevoldTrackLoopScriptNeverGiveUpRecord {
    float neverGiveUpMaxDistanceFromFirst;
    int32_t neverGiveUpLapsToWin;
    void* carControlScriptNativeStructs[NUM_LOOP_MODE_CARS_WIDE];
    void* hudScriptEnvironment; // the HUD's record
};

// Marathon (race type 6).
struct tBrevoldTrackLoopScriptMarathonRecord {
    int32_t lastCarLaps[NUM_LOOP_MODE_CARS_WIDE];
    float currLapTime[NUM_LOOP_MODE_CARS_WIDE];
    void* carControlScriptNativeStructs[NUM_LOOP_MODE_CARS_WIDE];
    void* hudScriptEnvironment;
    void* gameWindowScriptComponent;
    void* gameWindowScriptEnvironment;
};

// Time window (race type 7).
struct tBrevoldTrackLoopScriptTimeWindowRecord {
    float timeWindowTime;
    float timeWindowTimeDecreaseFactor;
    int32_t timeWindowLapsToWin;
    void* hudScriptEnvironment; // the HUD's record
    float timeWindowPlayerTime[NUM_LOOP_MODE_CARS_WIDE];
    int32_t currentLap[NUM_LOOP_MODE_CARS_WIDE];
    void* carControlScriptEnvironments[NUM_LOOP_MODE_CARS_WIDE];
};

// Delivery (race type 8).
struct tBrevoldTrackLoopScriptDeliveryRecord {
    void* packageObjects[NUM_LOOP_MODE_CARS_WIDE];
    void* packageControlScriptComponent[NUM_LOOP_MODE_CARS_WIDE];
    void* packageControlScriptEnvironments[NUM_LOOP_MODE_CARS_WIDE];
    void* carControlScriptNativeStructs[NUM_LOOP_MODE_CARS_WIDE];
    void* hudScriptEnvironment;
};

// Hit the poles (race type 9).
struct tBrevoldTrackLoopScriptHitThePolesRecord {
    void* carControlScriptEnvironments[NUM_LOOP_MODE_CARS_WIDE];
    void* hudScriptEnvironment; // the HUD's record
    int32_t numPoles;
    int32_t hitPoles[NUM_LOOP_MODE_CARS_WIDE];
    IObject** poles;     // numPoles entries, heap block of the mode
    uint8_t* poleIsHit;  // numPoles bytes, heap block of the mode
};

// Tutorial (race type 10).
struct tBrevoldTrackLoopScriptTutorialRecord {
    void* carControlScriptNativeStructs[NUM_LOOP_MODE_CARS];
    IScriptEnvironment* hudScriptEnvironment;
    IScriptComponent* messageBoxScriptComponent;
    float idleTimer;
    float messageTimer;
    uint8_t tutorialID;
    uint8_t raceStarted;
    uint8_t waitingForMessage;
    uint8_t lastPlayerCarCheckpointId; // cleared when a tutorial race ends
};

// Sudden death (race type 11).
struct tBrevoldTrackLoopScriptSuddenDeathRecord {
    int32_t lastCarLaps[NUM_LOOP_MODE_CARS];
    float currLapTime[NUM_LOOP_MODE_CARS];
    void* carControlScriptNativeStructs[NUM_LOOP_MODE_CARS];
    IScriptEnvironment* hudScriptEnvironment;
    int32_t laps;
    int32_t raceStarted;
    float initialScore;
    int32_t playerFellOut;
};

#define BREVOLDTRACK_LOOP_MODE_DESCRIPTION(Name, Record, structName)         \
    class Name : public INativeStruct {                                       \
    public:                                                                   \
        static constexpr const char* STRUCT_NAME = structName;               \
        using tRecord = Record;                                               \
        Name();                                                               \
        void print() override {}                                              \
        uint32_t getStructSize() override { return sizeof(Record); }          \
    }

BREVOLDTRACK_LOOP_MODE_DESCRIPTION(cBrevoldTrackLoopScriptRaceNativeStructDescription,
                                   tBrevoldTrackLoopScriptRaceRecord, "cBrevoldTrackLoopScriptRaceNativeStruct");
BREVOLDTRACK_LOOP_MODE_DESCRIPTION(cBrevoldTrackLoopScriptKnockoutNativeStructDescription,
                                   tBrevoldTrackLoopScriptKnockoutRecord,
                                   "cBrevoldTrackLoopScriptKnockoutNativeStruct");
BREVOLDTRACK_LOOP_MODE_DESCRIPTION(cBrevoldTrackLoopScriptRunOutNativeStructDescription,
                                   tBrevoldTrackLoopScriptRunOutRecord, "cBrevoldTrackLoopScriptRunOutNativeStruct");
BREVOLDTRACK_LOOP_MODE_DESCRIPTION(cBrevoldTrackLoopScriptTimeTrialNativeStructDescription,
                                   tBrevoldTrackLoopScriptTimeTrialRecord,
                                   "cBrevoldTrackLoopScriptTimeTrialNativeStruct");
BREVOLDTRACK_LOOP_MODE_DESCRIPTION(cBrevoldTrackLoopScriptNeverGiveUpNativeStructDescription,
                                   tBrevoldTrackLoopScriptNeverGiveUpRecord,
                                   "cBrevoldTrackLoopScriptNeverGiveUpNativeStruct");
BREVOLDTRACK_LOOP_MODE_DESCRIPTION(cBrevoldTrackLoopScriptMarathonNativeStructDescription,
                                   tBrevoldTrackLoopScriptMarathonRecord,
                                   "cBrevoldTrackLoopScriptMarathonNativeStruct");
BREVOLDTRACK_LOOP_MODE_DESCRIPTION(cBrevoldTrackLoopScriptTimeWindowNativeStructDescription,
                                   tBrevoldTrackLoopScriptTimeWindowRecord,
                                   "cBrevoldTrackLoopScriptTimeWindowNativeStruct");
BREVOLDTRACK_LOOP_MODE_DESCRIPTION(cBrevoldTrackLoopScriptDeliveryNativeStructDescription,
                                   tBrevoldTrackLoopScriptDeliveryRecord,
                                   "cBrevoldTrackLoopScriptDeliveryNativeStruct");
BREVOLDTRACK_LOOP_MODE_DESCRIPTION(cBrevoldTrackLoopScriptHitThePolesNativeStructDescription,
                                   tBrevoldTrackLoopScriptHitThePolesRecord,
                                   "cBrevoldTrackLoopScriptHitThePolesNativeStruct");
BREVOLDTRACK_LOOP_MODE_DESCRIPTION(cBrevoldTrackLoopScriptTutorialNativeStructDescription,
                                   tBrevoldTrackLoopScriptTutorialRecord,
                                   "cBrevoldTrackLoopScriptTutorialNativeStruct");
BREVOLDTRACK_LOOP_MODE_DESCRIPTION(cBrevoldTrackLoopScriptSuddenDeathNativeStructDescription,
                                   tBrevoldTrackLoopScriptSuddenDeathRecord,
                                   "cBrevoldTrackLoopScriptSuddenDeathNativeStruct");

#undef BREVOLDTRACK_LOOP_MODE_DESCRIPTION
