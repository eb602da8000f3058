#pragma once
#include <cstdint>

#include "game/common/gamescript.h"
#include "implementation/script/inativestruct.h"
#include "implementation/script/iscript.h"

class ILevel;
class IRenderTarget;
class IScriptEnvironment;
class ISoundInstance;
class cBrevoldTrackSummaryScreenScriptInputComponent;
struct cBrevoldTrackHudScriptNativeStruct;

// The race summary: up to five result lines shown one after another, then
// each car's score counted into its time, the score bonus, the re-sorted
// order and the winner, then CONTINUE or RESTART. After a tutorial race it
// shows a short congratulation instead.
struct cBrevoldTrackSummaryScreenScriptNativeStruct {
    static constexpr uint32_t MAX_ENTRIES = 8;
    int32_t lastNPlayerEntry;
    int32_t nPlayerEntry;
    float times[MAX_ENTRIES]; // the largest float: did not finish
    float scores[MAX_ENTRIES];
    const char* playerNames[MAX_ENTRIES];
    int32_t playerIDs[MAX_ENTRIES]; // 0 is the player
    float scoreScales[MAX_ENTRIES];
    void* carControlScripts[MAX_ENTRIES];
    int32_t calculateFinalTimeState; // 0 lines appearing, 1 counting, 2 final
    int32_t showNextLineIdx;
    float showNextLineTime;
    IScriptEnvironment* loopScriptEnvironment;
    IScriptEnvironment* hudScriptEnvironment;
    int32_t inputComponentIndex;
    cBrevoldTrackSummaryScreenScriptInputComponent* inputComponent;
    IRenderTarget* renderTarget;
    int32_t upKeyPressed;
    int32_t downKeyPressed;
    int32_t returnKeyPressed;
    int32_t changeCameraKeyPressed;
    int32_t escapeKeyPressed;
    int32_t visible;
    int32_t lastVisible;
    int32_t continueSelected;
    float summaryScoreDecreasePerMin;
    float summaryOneSecTimePriceInScores;
    int32_t tutorialSummaryScreen;
    int32_t tutorialID;
    int32_t active;
    int32_t nPlayer;
    ISoundInstance* scoreSound;
    ILevel* level;
    int32_t restartDisabled;
    float mousePosX;
    float mousePosY;
    float mouseButton0;
    float prevMousePosX;
    float prevMousePosY;
    float prevMouseButton0;
    float continueButtonNormals[12];
    float restartButtonNormals[12];
    float continueButtonNormalDotPoints[4];
    float restartButtonNormalDotPoints[4];
    int32_t timeBonusAdded;
    void* leaderboardData;
};

class cBrevoldTrackSummaryScreenScriptNativeStructDescription : public INativeStruct {
public:
    static constexpr const char* STRUCT_NAME = "cBrevoldTrackSummaryScreenScriptNativeStruct";
    cBrevoldTrackSummaryScreenScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cBrevoldTrackSummaryScreenScriptNativeStruct); }
};

class cBrevoldTrackSummaryScreenScript : public cGameScript {
public:
    cBrevoldTrackSummaryScreenScript() : cGameScript("cBrevoldTrackSummaryScreenScript", {}, {}) {}
    static constexpr const char* RECORD_NAME = cBrevoldTrackSummaryScreenScriptNativeStructDescription::STRUCT_NAME;
    static constexpr float NOT_FINISHED = 3.4028235e38f;
    static constexpr float LINE_SECONDS = 0.5f;

    IScriptEnvironment* createEnvironment() override;
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;

    static cBrevoldTrackSummaryScreenScriptNativeStruct* getRecord(IScriptEnvironment* environment);
    // Stable insertion sort by time over the filled entries, all arrays together.
    static void sortEntries(cBrevoldTrackSummaryScreenScriptNativeStruct* summary);
    // "mm:ss:hh"; a negative time shows as zero, an unfinished one as "--:--:--".
    static void formatTime(float seconds, char* out, uint32_t size);
    // Takes `amount` points off every score, each second of them off its
    // time; true when anything changed. A second worth no points takes
    // nothing off the time.
    static bool countScores(cBrevoldTrackSummaryScreenScriptNativeStruct* summary, float amount);
    static void showLine(cBrevoldTrackSummaryScreenScriptNativeStruct* summary, cBrevoldTrackHudScriptNativeStruct* hud,
                         int32_t line);
    static void showWinner(cBrevoldTrackSummaryScreenScriptNativeStruct* summary,
                           cBrevoldTrackHudScriptNativeStruct* hud);

protected:
    // The entry's bonus (a fraction of its car's score) and that score; none
    // until the scoring record joins the build.
    virtual bool entryBonus(cBrevoldTrackSummaryScreenScriptNativeStruct*, int32_t, float* score, float* bonus)
    {
        *score = *bonus = 0.0f;
        return false;
    }

private:
    void stepRace(IScriptEnvironment* environment, cBrevoldTrackSummaryScreenScriptNativeStruct* summary,
                  cBrevoldTrackHudScriptNativeStruct* hud, float dt);
    void stepTutorial(cBrevoldTrackSummaryScreenScriptNativeStruct* summary, cBrevoldTrackHudScriptNativeStruct* hud,
                      float dt);
    void finishCounting(cBrevoldTrackSummaryScreenScriptNativeStruct* summary, cBrevoldTrackHudScriptNativeStruct* hud);
};

class cBrevoldTrackSummaryScreenScriptResource : public tOwnedScriptResource<cBrevoldTrackSummaryScreenScript> {};
