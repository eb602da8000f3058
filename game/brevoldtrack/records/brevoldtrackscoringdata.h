/*
 * Lays out two plain records, one for a car's scoring and one for a LAN race, and pairs each with
 * a description object that reports a name and a byte size. The records hold data only, so any
 * code with a pointer to one reads and writes its fields directly. The descriptions hold no race
 * data: brevoldtrackscriptdata.cpp makes one of each and enters it in the native-struct container
 * under its `STRUCT_NAME`. A field added to a record changes the reported size by itself, since
 * the size comes from `sizeof`.
 */
#pragma once
#include <cstdint>

#include "implementation/script/inativestruct.h"

// Only pointers to these classes appear below, so declarations are enough and the header needs
// none of their includes.
class IConfigResource;
class ILevel;
class IObject;
class IScriptEnvironment;
class cBrevoldTrackLoopScript;
class cBrevoldTrackPause;

// The record of one car's scoring script. Fields named like the keys of
// "ini\score.ini" are filled from them by the script configuration resource;
// the lists (`itemNames`, the encouragement thresholds) are heap blocks that
// resource makes and the scoring script frees.
struct tBrevoldTrackScoringRecord {
    float scoringSpeed;
    float scoringDrift;
    float scoringDraft;
    float speedStart;
    float speedScore;
    float driftScore;
    float draftingScore;
    float draftingDistance;
    float collisionScore;
    float timeToGetScore;
    float score;
    int32_t tmpScore;
    int32_t movingScore;
    int32_t raceMode;
    float accumulatedDriftingScore;
    float accumulatedDraftingScore;
    float accumulatedItemScore;
    // The first field of pointer size. The 17 four-byte fields before it end at byte 68, so a
    // build with 8-byte pointers places it at 72 and one with 4-byte pointers at 68. Offsets
    // therefore have to come from the compiler, not from adding up field sizes.
    void* contactObjects;
    int32_t nContactObjects;
    void* hudEnvironmnet;
    int32_t carCollidedWithWall;
    float encourageTextTime;
    float encourageTextShowTime;
    // Three groups of the same shape start here, for drift, draft and item: a count, then two
    // `int32_t` blocks. A plain copy of the record copies only the pointers, so both copies would
    // share the blocks, which may be freed just once.
    int32_t nEncourageDriftText;
    int32_t* encourageDriftScores;
    int32_t* encourageDriftTextIDs;
    int32_t nEncourageDraftText;
    int32_t* encourageDraftScores;
    int32_t* encourageDraftTextIDs;
    int32_t nEncourageItemText;
    int32_t* encourageItemScores;
    int32_t* encourageItemTextIDs;
    int32_t currEncourageTextIdx;
    int32_t prevEncourageTextIdx;
    int32_t nItem;
    char** itemNames;
    int32_t* itemScores;
    int32_t* nItemInstances;
    // One pointer level deeper than the blocks above: the first index picks an item, the second
    // one of its instances, and the result is an object pointer. `itemTouched` has the same two
    // indexes but ends in a `bool`.
    IObject*** itemInstances;
    bool** itemTouched;
    int32_t pointsNeededToChargeNitro;
    int32_t nitroPrice;
    void* carEffectScriptData;
    IConfigResource* configResource;
    float totalScoreFlashTime;
    float scoreTime;
    float knockoutScoreTime;
    float collisionTime;
    float tmpDriftScores;
    float tmpDraftScore;
    float tmpMinusDraftScore;
    float tmpItemScores;
    float tmpKnockoutScore;
    float tmpCollisionScores;
    int32_t environmentLoaded;
    int32_t paused;
    int32_t flyingStart;
    float nitroDecreaseFactor;
    int32_t canUseNitro;
    float prevNitroKey;
    int32_t isSpeedScoreEnabled;
    int32_t isDriftScoreEnabled;
    int32_t isDraftScoreEnabled;
    int32_t isItemScoreEnabled;
    int32_t isDynamicItemsDecreaseScore;
    int32_t wallCollisionPenaltyDisabled;
    float scoreFlashTime;
    // Nine separate floats make three colours, each in red, green, blue order. They are not an
    // array, so a colour is read by naming its three fields.
    float scoreColor_below1000_r;
    float scoreColor_below1000_g;
    float scoreColor_below1000_b;
    float scoreColor_1000to2000_r;
    float scoreColor_1000to2000_g;
    float scoreColor_1000to2000_b;
    float scoreColor_above2000_r;
    float scoreColor_above2000_g;
    float scoreColor_above2000_b;
    int32_t nitroUsed;
    uint32_t nitroKeyCode;
    int32_t scoreModificationEnabled;
    int32_t chanceToGetScoreInPercentage;
    float scoreMultiplier;
    int32_t collisionScoreEnabled;
    float minusPointsForReplace;
    int32_t carReplaced;
    int32_t finished;
    ILevel* level;
    float nitroBonus;
    float itemBonus;
    float driftBonus;
    float draftBonus;
    float speedBonus;
    float runOutScroreDecreaseModifier;
    float knockoutLapScoreModifier;
    float nitroUseBonus;
    float timeBonus;
    float bonusScore;
    // This field and the next are floats although their names read like flags, unlike the
    // `int32_t` switches above.
    float speedScoreBonusDisabled;
    float nitroScoreBonusDisabled;
};

// The record of a LAN race, kept equal on all machines field by field: the
// per-player groups are numbered 0 to 4 in their names.
struct tBrevoldTrackLanGameRecord {
    // Each group repeats one field for five players. As the fields are not arrays, code that has a
    // player number must map it to a field name, and a sixth player would need a new field in
    // every group.
    int32_t player0Human;
    int32_t player1Human;
    int32_t player2Human;
    int32_t player3Human;
    int32_t player4Human;
    int32_t player0StartPoint;
    int32_t player1StartPoint;
    int32_t player2StartPoint;
    int32_t player3StartPoint;
    int32_t player4StartPoint;
    int32_t player0LoadFinished;
    int32_t player1LoadFinished;
    int32_t player2LoadFinished;
    int32_t player3LoadFinished;
    int32_t player4LoadFinished;
    int32_t player0LoadFinishedConfirmed;
    int32_t player1LoadFinishedConfirmed;
    int32_t player2LoadFinishedConfirmed;
    int32_t player3LoadFinishedConfirmed;
    int32_t player4LoadFinishedConfirmed;
    int32_t player0Position;
    int32_t player1Position;
    int32_t player2Position;
    int32_t player3Position;
    int32_t player4Position;
    int32_t player0Score;
    int32_t player1Score;
    int32_t player2Score;
    int32_t player3Score;
    int32_t player4Score;
    int32_t player0Finished;
    int32_t player1Finished;
    int32_t player2Finished;
    int32_t player3Finished;
    int32_t player4Finished;
    int32_t player0Laps;
    int32_t player1Laps;
    int32_t player2Laps;
    int32_t player3Laps;
    int32_t player4Laps;
    float player0UseNitro;
    float player1UseNitro;
    float player2UseNitro;
    float player3UseNitro;
    float player4UseNitro;
    float player0Time;
    float player1Time;
    float player2Time;
    float player3Time;
    float player4Time;
    // Room for 31 characters and the terminating zero, stored inside the record, so the text has
    // no separate block to free.
    char player0Name[32];
    char player1Name[32];
    char player2Name[32];
    char player3Name[32];
    char player4Name[32];
    float player0Reset;
    float player1Reset;
    float player2Reset;
    float player3Reset;
    float player4Reset;
    float countdown;
    float startCountdown;
    float prevCountdown;
    float prevStartCountdown;
    float startCountdownNotChangedTime;
    // Five one-byte ids and three filler bytes make 8, which keeps the next `int32_t` on a
    // four-byte boundary: the ids start at byte 400 and `nPlayer` at 408.
    uint8_t playerUserIDs[5];
    char padding[3];
    int32_t nPlayer;
    int32_t nAiPlayer;
    int32_t startRace;
    int32_t running;
    int32_t summaryCanCountdown;
    // The pointers from here to `cutsceneData` are addresses in one process and mean nothing on
    // another machine, unlike the plain numbers around them.
    cBrevoldTrackPause* pause;
    IScriptEnvironment* loopEnvironment;
    void* loopData;
    cBrevoldTrackLoopScript* loopScript;
    void* cutsceneData;
    int32_t summaryNeverShown;
    int32_t restartRace;
    int32_t raceMode;
    float timeToSwitchCamera;
    float nitroDecreaseFactor0;
    float nitroDecreaseFactor1;
    float nitroDecreaseFactor2;
    float nitroDecreaseFactor3;
    float nitroDecreaseFactor4;
    int32_t readyPressed;
    int32_t numSummaryLines;
    float summaryScore0;
    float summaryScore1;
    float summaryScore2;
    float summaryScore3;
    float summaryScore4;
    float summaryTime0;
    float summaryTime1;
    float summaryTime2;
    float summaryTime3;
    float summaryTime4;
    int32_t summaryUserId0;
    int32_t summaryUserId1;
    int32_t summaryUserId2;
    int32_t summaryUserId3;
    int32_t summaryUserId4;
    // These hold 10 characters and the terminating zero, against 31 in `player0Name`, so a longer
    // player name has to be cut to fit.
    char summaryName0[11];
    char summaryName1[11];
    char summaryName2[11];
    char summaryName3[11];
    char summaryName4[11];
    // The five names take 5 * 11 = 55 bytes; this one makes 56, a multiple of four, so
    // `nTimeoutUsers` follows with no hidden gap.
    char padding2[1];
    int32_t nTimeoutUsers;
    int32_t timeoutUser0;
    int32_t timeoutUser1;
    int32_t timeoutUser2;
    int32_t timeoutUser3;
    int32_t timeoutUser4;
    int32_t nDisconnectedUsers;
    int32_t disconnectedUser0;
    int32_t disconnectedUser1;
    int32_t disconnectedUser2;
    int32_t disconnectedUser3;
    int32_t disconnectedUser4;
    int32_t userID;
    int32_t continueRaceAsked;
    int32_t serverLost;
    int32_t cameraChangedByUser;
    void* currentCamera;
    int32_t quitRace;
    int32_t panicButton;
    int32_t restartApp;
    int32_t summaryTimeFinished;
    float countdownTime;
};

class cBrevoldTrackScoringScriptNativeStructDescription : public INativeStruct {
public:
    // `row()` copies this pointer into the script data table, and the container is searched by it
    // both when registering and when removing. It must differ from the other names there, or the
    // later row would be skipped.
    static constexpr const char* STRUCT_NAME = "cBrevoldTrackScoringScriptNativeStruct";
    cBrevoldTrackScoringScriptNativeStructDescription();
    void print() override {}
    void echo() override {}
    uint32_t getStructSize() override { return sizeof(tBrevoldTrackScoringRecord); }
};

class cBrevoldTrackLanGameScriptNativeStructDescription : public INativeStruct {
public:
    static constexpr const char* STRUCT_NAME = "cBrevoldTrackLanGameScriptNativeStruct";
    // Takes no arguments because `makeDescription()` creates every description with `new T()`.
    cBrevoldTrackLanGameScriptNativeStructDescription();
    void print() override {}
    void echo() override {}
    uint32_t getStructSize() override { return sizeof(tBrevoldTrackLanGameRecord); }
};

// A new LAN race record's values: zero, but no reset or countdown yet.
void initBrevoldTrackLanGameRecord(tBrevoldTrackLanGameRecord* record);
