#pragma once
#include <cstdint>
#include <ctime>

#include "implementation/script/iscript.h"
#include "kernel/scheduler.h"

class IAnimatedCamera;
class ICamera;
class IObject;
class IScriptComponent;
class IScriptEnvironment;
class cCameraContainer;
class cDependencyGraph;
struct cBrevoldTrackLoopScriptStruct;

// The floating driver name above a car: one duplicated glyph per character.
struct tCarNameLabel {
    uint32_t* glyphInstances;
    float* widths;
    float* heights;
    float* offsets;
    char* name;
    uint8_t nGlyph;
};

// What the loop script needs of the game that owns the race. The game fills
// it after making the resource; a missing entry skips that action.
struct tBrevoldTrackLoopScriptGameLinks {
    void* game = nullptr;
    // Scheduled once, with `game`, when the race is left.
    cScheduler::tCallback killRaceCB = nullptr;
    // The game's race reset, run when the fade-out of a restart has completed.
    void (*restartRace)(void* game) = nullptr;
    // Makes the named camera of the race's container the active one.
    void (*switchCamera)(void* game, const char* name) = nullptr;
    // Runs when the race ends with its result to keep (`quitRace` 2 or a final summary).
    void (*updateProfileOnRaceEnd)(void* game, IScriptEnvironment* environment) = nullptr;
    // The object the intro camera follows.
    IObject* playerCarObject = nullptr;
};

// One race from its built level until it is left: pause and resume, the cut
// scene and intro camera, the race-type banner, the restart with its fade,
// quitting and the hand-back to the game. The race types differ only in the
// seven race-mode hooks; this class without overrides is the free drive.
// Other scripts never call it: they set request flags in the race state and
// the next step acts on them.
class cBrevoldTrackLoopScript : public IScript {
public:
    static constexpr uint16_t NO_SOUND_VARIABLE = 0xFFFF;
    static constexpr uint32_t NUM_REVERB_PARAMETERS = 4;
    static constexpr uint32_t COLLISION_ARRAY_CAPACITY = 500;
    static constexpr float FADE_SECONDS = 2.0f;
    static constexpr float RACE_TYPE_BANNER_SECONDS = 8.0f;
    // The cut scene's flash below which the HUD shows over the intro.
    static constexpr float INTRO_HUD_FLASH = 0.8f;
    static constexpr uint32_t NO_HIDDEN_CAR = UINT32_MAX;
    // Reverb change per second, and the collision groups (bit g for group g)
    // whose shapes above the listener count as cover.
    static constexpr float REVERB_RATE = 3.3f;
    static constexpr uint32_t REVERB_RAY_GROUPS = 16;

    cBrevoldTrackLoopScript();
    ~cBrevoldTrackLoopScript() override;
    cBrevoldTrackLoopScript(const cBrevoldTrackLoopScript&) = delete;
    cBrevoldTrackLoopScript& operator=(const cBrevoldTrackLoopScript&) = delete;

    void print() override {}
    uint32_t getNumBlockers() override { return nBlocker; }
    uint32_t getNumDependents() override { return nDependent; }
    int32_t getBlocker(uint32_t index) override;
    int32_t getDependent(uint32_t index) override;
    IScriptEnvironment* createEnvironment() override;
    void destroyEnvironment(IScriptEnvironment* environment) override;
    bool isDisabled() override { return false; }
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment*, const char*, const char*) override { return 0; }

    // The race-mode hooks.
    virtual void collectRaceResults(IScriptEnvironment*) {}
    virtual void createGameModeNativeStruct(IScriptEnvironment*) {}
    virtual void stepGameMode(IScriptEnvironment*) {}
    virtual void initGameMode(IScriptEnvironment*) {}
    virtual void killGameMode(IScriptEnvironment*) {}
    virtual void startGameMode(IScriptEnvironment*) {}
    virtual void restartGameMode(IScriptEnvironment*) {}

    // Binds the race's camera container and lists its TV cameras.
    void collectTvCameras(cCameraContainer* container);
    void setDependencyGraph(cDependencyGraph* graph) { dependencyGraph = graph; }
    void setGameLinks(const tBrevoldTrackLoopScriptGameLinks& links) { gameLinks = links; }
    // The player's car exists only after the loop script: it is linked later.
    void setPlayerCarObject(IObject* object) { gameLinks.playerCarObject = object; }

    static cBrevoldTrackLoopScriptStruct* getRaceState(IScriptEnvironment* environment);
    // The active camera stops writing its matrix into the race state (before the cameras go).
    static void forgetActiveCamera(cBrevoldTrackLoopScriptStruct* race);
    // "replay_<race>-<date>-<hour>-<minute>.dat", the date as the C library's
    // short date text with "/" turned into ".".
    static void buildReplayFileName(char* out, uint32_t size, const char* raceName, const struct tm& localTime);

    // Used by the window callbacks too; they act once the summary and
    // achievement records join the build.
    static void setSummaryScreenVisible(cBrevoldTrackLoopScriptStruct* race, int32_t visible);
    static void setShowAwardsScreen(cBrevoldTrackLoopScriptStruct* race, int32_t request);

    // The next of the player's driving cameras (no name), or the first one
    // after the active camera whose name holds `name`; the choice is kept in
    // the profile.
    void switchPlayerCamera(IScriptEnvironment* environment, const char* name);

    // The driver names over the cars of a network race (brevoldtrackcarnamelabels.cpp):
    // built once the cars exist, placed each step for every car (no car) or one.
    void createCarNameLabels(IScriptEnvironment* environment);
    void updateCarNameLabels(cBrevoldTrackLoopScriptStruct* race, const void* carData);
    uint8_t getNumCarNameLabels() const { return nCarNameLabel; }
    const tCarNameLabel* getCarNameLabel(uint8_t i) const { return i < nCarNameLabel ? carNameLabels[i] : nullptr; }

    uint32_t getNumTvCameras() const { return nTvCamera; }
    uint16_t getReverbVariableIndex(uint32_t i) const { return reverbVariables[i]; }
    float getReverbLevel() const { return reverbLevel; }

    // Shows or hides car `index` (0-4): the render components of its body's
    // and wheels' parts and, when asked, its minimap cursor. A hidden car that
    // has finished stops its effects.
    void setCarVisible(IScriptEnvironment* environment, uint32_t index, bool visible, bool withMinimapCursor);
    // The car a bumper camera is mounted on: the number after "<" in its
    // name, 0 without one.
    static uint32_t bumperCameraCar(const char* cameraName);
    // The reverb after one step: it climbs while the listener is under cover
    // and falls in the open, within 0 and reverbMax; forceReverb 1 holds it
    // at 1, any other non-zero value at 0.
    static float nextReverbLevel(float level, float reverbMax, int32_t forceReverb, bool covered, float frameTime);

protected:
    // Stages whose rules live with the race camera, sound, upkeep and minimap
    // code; they do nothing until that code joins the class.
    virtual void setHudVisible(IScriptEnvironment* environment, int32_t visible);
    virtual void updateCameraAndSound(IScriptEnvironment* environment);
    virtual void updateFakePostEffect(IScriptEnvironment* environment);
    virtual void switchToProfileCamera(IScriptEnvironment* environment);
    virtual void stepMiniMap(IScriptEnvironment* environment);
    // The speed-match and drafter hints in the HUD's info text.
    virtual void updateHints(IScriptEnvironment* environment);
    // A car flashing after its reset drives through the others until none is near.
    virtual void updateCarCollisions(IScriptEnvironment* environment);
    virtual void updateAiDistanceByScore(IScriptEnvironment* environment);
    // The reset hint for a player car standing against a barrier.
    virtual void checkPlayerCarStucked(IScriptEnvironment* environment);
    // The player car's place and speed for the pushed props (brevoldtrackraceeffects.cpp).
    virtual void updateDynamicObjects(IScriptEnvironment* environment);
    // Knocked props vanish a while after the hit and come back once no car is near their place.
    void updateKnockedObjects(cBrevoldTrackLoopScriptStruct* race);
    virtual void updateCarNameLabels(IScriptEnvironment* environment);
    virtual void updateRaceOrder(IScriptEnvironment* environment);
    virtual void hideKnockedOutCars(IScriptEnvironment* environment);
    virtual void resetAiDistances(IScriptEnvironment* environment);
    // The HUD's nitro gauge and the bonus for a lap without touching a wall.
    virtual void updatePerfectLapAndNitroGauge(IScriptEnvironment* environment);
    // The player's key fields, so no key pressed before a pause stays held.
    virtual void clearPlayerKeys(IScriptEnvironment* environment);
    // The front-end screens' records (help, cut scene, name entry, summary,
    // leaderboard, LAN race, tutorial message box) are read here once they exist.
    virtual void stepFrontEndScreens(IScriptEnvironment* environment);
    virtual void startCutScene(IScriptEnvironment* environment);
    // The HUD comes back over the intro once the cut scene's flash has faded.
    virtual void stepIntroCameraFade(IScriptEnvironment* environment);
    // At the intro's end no car counts as driving the wrong way yet, and the
    // player's camera blends in from where the intro camera stands.
    virtual void endIntroCamera(IScriptEnvironment* environment);
    virtual void killMessageBoxScript(IScriptEnvironment* environment);
    void initMessageBoxScript(IScriptEnvironment* environment);
    // The pause, yes/no and after-summary windows over the HUD.
    void initGameWindows(IScriptEnvironment* environment);
    // The five status lines of the HUD and their backgrounds, hidden at first.
    void initStatusLabels(IScriptEnvironment* environment);
    // A network race joined as a client (the LAN race script answers it).
    virtual bool isLanClient(cBrevoldTrackLoopScriptStruct*) { return false; }
    virtual void setLanQuitRace(cBrevoldTrackLoopScriptStruct*) {}
    virtual bool isSummaryScreenVisible(cBrevoldTrackLoopScriptStruct* race);
    virtual bool hasLeaderboardData(cBrevoldTrackLoopScriptStruct* race);
    virtual int32_t getFinalTimeState(cBrevoldTrackLoopScriptStruct* race);
    // -1 outside a LAN race, else the host's panic button.
    virtual int32_t getLanPanicButton(cBrevoldTrackLoopScriptStruct* race);
    virtual void updateProfileOnRaceEnd(IScriptEnvironment* environment);

    tBrevoldTrackLoopScriptGameLinks gameLinks;

private:
    void handlePauseRequest(IScriptEnvironment* environment, cBrevoldTrackLoopScriptStruct* race);
    void handleResumeRequest(IScriptEnvironment* environment, cBrevoldTrackLoopScriptStruct* race);
    IAnimatedCamera* findIntroCamera();
    void startIntroCamera(IScriptEnvironment* environment, cBrevoldTrackLoopScriptStruct* race);
    void stepIntroCamera(IScriptEnvironment* environment, cBrevoldTrackLoopScriptStruct* race);
    void showRaceTypeBanner(cBrevoldTrackLoopScriptStruct* race, float frameTime);
    void stepRestart(IScriptEnvironment* environment, cBrevoldTrackLoopScriptStruct* race, float frameTime);
    void quit(IScriptEnvironment* environment, cBrevoldTrackLoopScriptStruct* race);
    void activatePlayerInput(cBrevoldTrackLoopScriptStruct* race);
    void freeWindow(IScriptComponent*& component);
    void buildNameGlyphs(cBrevoldTrackLoopScriptStruct* race, tCarNameLabel* label, const char* name);
    void releaseCarNameLabels(cBrevoldTrackLoopScriptStruct* race);

    tCarNameLabel** carNameLabels = nullptr;
    uint8_t nCarNameLabel = 0;
    cDependencyGraph* dependencyGraph = nullptr;
    cCameraContainer* cameraContainer = nullptr;
    uint32_t nTvCamera = 0;
    const char** tvCameraNames = nullptr;
    ICamera** tvCameras = nullptr;
    uint32_t nBlocker = 0;
    uint32_t nDependent = 0;
    float reverbLevel = 0.0f;
    uint16_t reverbVariables[NUM_REVERB_PARAMETERS] = {NO_SOUND_VARIABLE, NO_SOUND_VARIABLE, NO_SOUND_VARIABLE,
                                                        NO_SOUND_VARIABLE};
    int32_t* blockers = nullptr;
    int32_t* dependents = nullptr;
};

// Owns the loop script of one race, of the class the race type asks for.
class cBrevoldTrackLoopScriptResource : public IScriptResource {
public:
    // The loop script of the race type's mode (race/modes/brevoldtrackracemodes.h).
    explicit cBrevoldTrackLoopScriptResource(int32_t raceType);
    using tMaker = cBrevoldTrackLoopScript* (*)();
    // The loop script `maker` makes, for a mode the race-mode table does not hold.
    explicit cBrevoldTrackLoopScriptResource(tMaker maker);
    ~cBrevoldTrackLoopScriptResource() override;
    cBrevoldTrackLoopScriptResource(const cBrevoldTrackLoopScriptResource&) = delete;
    cBrevoldTrackLoopScriptResource& operator=(const cBrevoldTrackLoopScriptResource&) = delete;

    void print() override {}
    void reservedResourceOp() override {}
    IScript* getScript() override { return script; }
    int32_t getResourceType() override { return 0; }
    cBrevoldTrackLoopScript* getLoopScript() const { return script; }

private:
    cBrevoldTrackLoopScript* script = nullptr;
};

// The callbacks of the in-race windows' buttons; `param` is the loop script's environment.
void onPauseWindowResume(void* param);
void onPauseWindowRestartRace(void* param);
void onPauseWindowQuit(void* param);
void showPauseWindow(void* param);
void onRestartRace(void* param);
void onQuitRace(void* param);
void onContinueAfterSummary(void* param);
void onTutorialFinish(void* param);
void onReturnToSummary(void* param);
void onReturnToAwardsScreen(void* param);
