#pragma once
#include <cstdint>

#include "game/brevoldtrack/records/brevoldtrackcarcontrolscriptdata.h"
#include "game/brevoldtrack/race/brevoldtrackloopscript.h"
#include "game/brevoldtrack/records/brevoldtrackloopscriptmodedata.h"

// The result of a race as the summary shows it: up to eight rows.
struct tBrevoldTrackRaceResults {
    static constexpr uint8_t MAX_ROWS = 8;
    uint8_t nPlayerEntry = 0;
    float times[MAX_ROWS] = {};
    float scores[MAX_ROWS] = {};
    const char* playerNames[MAX_ROWS] = {};
    int32_t playerIDs[MAX_ROWS] = {};
    void* carControlScripts[MAX_ROWS] = {};

    // The row that names this car, -1 when none does.
    int32_t find(const char* playerName) const;
    // False when the table is full.
    bool append(float score, float time, const char* playerName, int32_t id, void* car);
    bool insertFront(float score, float time, const char* playerName, int32_t id, void* car);
    void clear() { *this = tBrevoldTrackRaceResults(); }
};

// What every lap race shares: lap counting from the race order's laps, the
// finish, the wrong-way reset, lap and race times, and the race end for the
// player. The four lap modes differ in their lap rule, their elimination and
// how they fill in the cars that did not finish.
class cBrevoldTrackLoopScriptLapMode : public cBrevoldTrackLoopScript {
public:
    using tCar = cBrevoldTrackCarControlScriptNativeStruct::tStruct;
    static constexpr float NOT_FINISHED_TIME = 3.4028235e38f;
    static constexpr int32_t KNOCKED_OUT = 100;
    // Below this speed (m/s) an AI-driven car counts as standing.
    static constexpr float STUCK_SPEED = 1.0f;
    // A car under this many units behind the player loses one second per 30.
    static constexpr float UNITS_PER_SECOND_BEHIND = 30.0f;

    void createGameModeNativeStruct(IScriptEnvironment* environment) override;
    void stepGameMode(IScriptEnvironment* environment) override;
    void startGameMode(IScriptEnvironment* environment) override;

    const tBrevoldTrackRaceResults& getResults() const { return results; }
    // The record's fields every lap mode has, wherever its record keeps them.
    struct tLapFields {
        int32_t* lastCarLaps;
        float* currLapTime;
        void** carControlScriptNativeStructs;
        IScriptEnvironment** hudScriptEnvironment;
        int32_t* laps;
        int32_t* raceStarted;
        int32_t* playerFellOut; // null in the plain race
    };
    tLapFields fields(IScriptEnvironment* environment);

protected:
    cBrevoldTrackLoopScriptLapMode(const char* structName, uint32_t structSize) : structName(structName), structSize(structSize) {}
    tCar* carOf(const tLapFields& f, uint32_t slot) const
    {
        return slot < NUM_LOOP_MODE_CARS ? static_cast<tCar*>(f.carControlScriptNativeStructs[slot]) : nullptr;
    }
    // The counters and the result table back to the start of a race.
    void resetCounters(IScriptEnvironment* environment);
    // The car slots of the race state, copied into the mode's record.
    void takeCars(IScriptEnvironment* environment);
    // A lap completed by the car in `slot`; `lapsBefore` is its count before.
    virtual void onLapCompleted(IScriptEnvironment*, uint32_t, int32_t) {}
    // Per-step rules of the mode before the cars are looked at.
    virtual void stepModeRules(IScriptEnvironment*, float) {}
    void finish(IScriptEnvironment* environment, uint32_t slot);
    // The race is over for the player: the summary takes over, or, without
    // one, the result is reported and the race is left with it.
    void endRace(IScriptEnvironment* environment, bool playerFellOut);
    // A car that is out of the race: no control, the largest time, the message.
    void knockOut(IScriptEnvironment* environment, uint32_t slot, bool rowInFront);
    // The car's score: its scoring script's, or the mode's own while the car has none.
    float scoreOf(const tLapFields& f, uint32_t slot) const;
    void setScore(const tLapFields& f, uint32_t slot, float score);
    void setInfoText(IScriptEnvironment* environment, const char* text, bool onlyWhenEmpty);
    const char* nameOf(IScriptEnvironment* environment, uint32_t slot);
    void reportResults(IScriptEnvironment* environment);
    // Outside a campaign race (no menu, so none here) the result goes no further than the summary.
    void updateProfileOnRaceEnd(IScriptEnvironment* environment) override;
    void setCarGroup(tCar* car, uint16_t group);
    void showCar(IScriptEnvironment* environment, uint32_t slot, bool visible);
    // Whether the race file gave the player's car to the AI, taken once, at
    // the first start, before a finish or a flying start hands it over.
    void notePlayerAi(const tLapFields& f);
    // A restart gives the player's car back to the keys, unless the race file
    // gave it to the AI: a race nobody drives would never end.
    void returnPlayerCar(const tLapFields& f);

    tBrevoldTrackRaceResults results;
    float localScores[NUM_LOOP_MODE_CARS] = {};
    // How long each AI-driven car has stood still.
    float stuckTimes[NUM_LOOP_MODE_CARS] = {};
    const char* structName;
    uint32_t structSize;
    bool playerAiDriven = false;
    bool playerAiKnown = false;
};

class cBrevoldTrackLoopScriptRace : public cBrevoldTrackLoopScriptLapMode {
public:
    cBrevoldTrackLoopScriptRace();
    void collectRaceResults(IScriptEnvironment* environment) override;
    void initGameMode(IScriptEnvironment* environment) override;
    void restartGameMode(IScriptEnvironment* environment) override;
};

class cBrevoldTrackLoopScriptKnockout : public cBrevoldTrackLoopScriptLapMode {
public:
    cBrevoldTrackLoopScriptKnockout();
    void collectRaceResults(IScriptEnvironment* environment) override;
    void initGameMode(IScriptEnvironment* environment) override;
    void killGameMode(IScriptEnvironment* environment) override;
    void restartGameMode(IScriptEnvironment* environment) override;

protected:
    void onLapCompleted(IScriptEnvironment* environment, uint32_t slot, int32_t lapsBefore) override;
    void stepModeRules(IScriptEnvironment* environment, float dt) override;
};

// Run out and sudden death: points that a car must keep above 0.
class cBrevoldTrackLoopScriptPointsMode : public cBrevoldTrackLoopScriptLapMode {
public:
    void collectRaceResults(IScriptEnvironment* environment) override;

protected:
    cBrevoldTrackLoopScriptPointsMode(const char* name, uint32_t size) : cBrevoldTrackLoopScriptLapMode(name, size) {}
    virtual float initialScore(IScriptEnvironment* environment) = 0;
    void onLapCompleted(IScriptEnvironment* environment, uint32_t slot, int32_t lapsBefore) override;
    void eliminateEmpty(IScriptEnvironment* environment);
};

class cBrevoldTrackLoopScriptRunOut : public cBrevoldTrackLoopScriptPointsMode {
public:
    cBrevoldTrackLoopScriptRunOut();
    void initGameMode(IScriptEnvironment* environment) override;
    void restartGameMode(IScriptEnvironment* environment) override;
    void startGameMode(IScriptEnvironment* environment) override;

protected:
    float initialScore(IScriptEnvironment* environment) override;
    void stepModeRules(IScriptEnvironment* environment, float dt) override;
    void onLapCompleted(IScriptEnvironment* environment, uint32_t slot, int32_t lapsBefore) override;

private:
    // The widest half gap (m) between the two lines of the flying start.
    static constexpr float MAX_FLYING_START_OFFSET = 6.0f;
    // Half the gap between the grid's two lines, 4 m for a car alone.
    float flyingStartOffset(const tLapFields& f) const;
};

class cBrevoldTrackLoopScriptSuddenDeath : public cBrevoldTrackLoopScriptPointsMode {
public:
    cBrevoldTrackLoopScriptSuddenDeath();
    void initGameMode(IScriptEnvironment* environment) override;
    void restartGameMode(IScriptEnvironment* environment) override;

protected:
    float initialScore(IScriptEnvironment* environment) override;
    void stepModeRules(IScriptEnvironment* environment, float dt) override;
};

cBrevoldTrackLoopScript* makeBrevoldTrackLoopScriptRace();
cBrevoldTrackLoopScript* makeBrevoldTrackLoopScriptKnockout();
cBrevoldTrackLoopScript* makeBrevoldTrackLoopScriptRunOut();
cBrevoldTrackLoopScript* makeBrevoldTrackLoopScriptSuddenDeath();
