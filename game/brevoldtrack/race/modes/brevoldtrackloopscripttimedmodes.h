#pragma once
#include <cstdint>

#include "game/brevoldtrack/race/brevoldtrackloopscript.h"
#include "game/brevoldtrack/records/brevoldtrackloopscriptmodedata.h"
#include "game/common/optionalfield.h"
#include "implementation/script/iscriptenvironment.h"

// The race modes that act on the cars' control and on timers rather than on
// a finishing order. They take control away from cars that are done (which
// ends the race for them) and feed the HUD; only the marathon ends a race
// itself. Each keeps its record next to the race state in the loop
// environment, created by `createGameModeNativeStruct` and filled by the game.

// Time trial (race type 4): every lap must be driven within a limit that
// shrinks by a percentage from lap to lap.
class cBrevoldTrackLoopScriptTimeTrial : public cBrevoldTrackLoopScript {
public:
    cBrevoldTrackLoopScriptTimeTrial();
    void createGameModeNativeStruct(IScriptEnvironment* environment) override;
    void stepGameMode(IScriptEnvironment* environment) override;
    void initGameMode(IScriptEnvironment* environment) override;
    void restartGameMode(IScriptEnvironment* environment) override;

    int32_t getLastLap(uint32_t car) const { return car < NUM_LOOP_MODE_CARS_WIDE ? lastLap[car] : -1; }
    float getLapTime(uint32_t car) const { return car < NUM_LOOP_MODE_CARS_WIDE ? lapTime[car] : 0.0f; }
    float getLapTimeLimit(uint32_t car) const { return car < NUM_LOOP_MODE_CARS_WIDE ? lapTimeLimit[car] : 0.0f; }

private:
    void reset(IScriptEnvironment* environment);
    int32_t lastLap[NUM_LOOP_MODE_CARS_WIDE];
    float lapTime[NUM_LOOP_MODE_CARS_WIDE];
    float lapTimeLimit[NUM_LOOP_MODE_CARS_WIDE];
};

// Never give up (race type 5): cars behind the leader get more drive, and
// every car drives until it has done the laps to win.
class cBrevoldTrackLoopScriptNeverGiveUp : public cBrevoldTrackLoopScript {
public:
    void createGameModeNativeStruct(IScriptEnvironment* environment) override;
    void stepGameMode(IScriptEnvironment* environment) override;
};

// Marathon (race type 6): after each lap the leading player may go on (the
// marathon window asks); a player not in the lead is out.
class cBrevoldTrackLoopScriptMarathon : public cBrevoldTrackLoopScript {
public:
    void createGameModeNativeStruct(IScriptEnvironment* environment) override;
    void stepGameMode(IScriptEnvironment* environment) override;
    void initGameMode(IScriptEnvironment* environment) override;
    void restartGameMode(IScriptEnvironment* environment) override;
};

// Time window (race type 7): the player's time drains while driving slower
// than 60 and stands still above.
class cBrevoldTrackLoopScriptTimeWindow : public cBrevoldTrackLoopScript {
public:
    void createGameModeNativeStruct(IScriptEnvironment* environment) override;
    void stepGameMode(IScriptEnvironment* environment) override;
    void initGameMode(IScriptEnvironment* environment) override;
    void restartGameMode(IScriptEnvironment* environment) override;
};

// Delivery (race type 8): each car carries a package with its own script; a
// car whose package has done more than one lap is done.
class cBrevoldTrackLoopScriptDelivery : public cBrevoldTrackLoopScript {
public:
    void createGameModeNativeStruct(IScriptEnvironment* environment) override;
    void stepGameMode(IScriptEnvironment* environment) override;
    void killGameMode(IScriptEnvironment* environment) override;
    void restartGameMode(IScriptEnvironment* environment) override;
};

// Hit the poles (race type 9): cars count the poles they touch first within
// their first lap.
class cBrevoldTrackLoopScriptHitThePoles : public cBrevoldTrackLoopScript {
public:
    void createGameModeNativeStruct(IScriptEnvironment* environment) override;
    void stepGameMode(IScriptEnvironment* environment) override;
    void initGameMode(IScriptEnvironment* environment) override;
    void killGameMode(IScriptEnvironment* environment) override;
    void startGameMode(IScriptEnvironment* environment) override;
    void restartGameMode(IScriptEnvironment* environment) override;
};

cBrevoldTrackLoopScript* makeBrevoldTrackLoopScriptTimeTrial();
cBrevoldTrackLoopScript* makeBrevoldTrackLoopScriptNeverGiveUp();
cBrevoldTrackLoopScript* makeBrevoldTrackLoopScriptMarathon();
cBrevoldTrackLoopScript* makeBrevoldTrackLoopScriptTimeWindow();
cBrevoldTrackLoopScript* makeBrevoldTrackLoopScriptDelivery();
cBrevoldTrackLoopScript* makeBrevoldTrackLoopScriptHitThePoles();

// What the modes share: a mode record in the loop environment by its struct
// name, and the HUD's race clock.
namespace brevoldmodes {
// Adds the record to the environment, zeroed; null when it could not be made.
void* createModeRecord(IScriptEnvironment* environment, const char* structName, uint32_t size);
template <typename R>
R* modeRecord(IScriptEnvironment* environment, const char* structName)
{
    return optionalField<R>(environment, structName);
}
// "%02d:%02d:%02d": minutes, seconds, hundredths (a negative time shows 0).
void formatRaceTime(char* out, uint32_t size, float seconds);
// Writes a text field of the HUD, given as its environment or as its record.
void setHudText(void* hud, bool isRecord, const char* field, const char* text);
float frameTime();
} // namespace brevoldmodes
