#pragma once
#include <cstdint>

#include "game/brevoldtrack/race/brevoldtrackloopscript.h"

struct cBrevoldTrackLoopScriptStruct;

// The tutorial (race type 10): eleven steps on an ordinary track. Each lesson
// shows its message box, switches one scoring kind on, waits for 1000 points
// of it, and brings the roadside objects or an opponent in; the last step
// asks whether to leave.
class cBrevoldTrackLoopScriptTutorial : public cBrevoldTrackLoopScript {
public:
    static constexpr uint8_t NUM_STEPS = 11;
    static constexpr float LESSON_SCORE = 1000.0f;
    static constexpr uint32_t NUM_MESSAGE_LINES = 7;
    static constexpr uint32_t MESSAGE_LINE_LENGTH = 128;

    void createGameModeNativeStruct(IScriptEnvironment* environment) override;
    void stepGameMode(IScriptEnvironment* environment) override;
    void initGameMode(IScriptEnvironment* environment) override;
    void startGameMode(IScriptEnvironment* environment) override;
    void restartGameMode(IScriptEnvironment* environment) override;

    void displayTutorialMessages(IScriptEnvironment* environment);
    void setDynamicGroupVisible(IScriptEnvironment* environment, bool visible);
    void setAIVisible(IScriptEnvironment* environment, bool visible);

private:
    void reset(IScriptEnvironment* environment);
    void lesson(IScriptEnvironment* environment, float dt);
    bool noBoxLogged = false;
    // The hundreds of the running lesson's score last logged.
    int32_t loggedHundreds = 0;
};

cBrevoldTrackLoopScript* makeBrevoldTrackLoopScriptTutorial();

namespace brevoldmodes {
// Puts the knocked objects of the race back: shown again when asked, their
// item flags cleared in every car's scoring, and the race's collision lists
// and those of the dynamic-object upkeep emptied.
void clearCollidedObjects(cBrevoldTrackLoopScriptStruct* race, bool showAgain);
} // namespace brevoldmodes
