#pragma once
#include <cstdint>

#include "game/brevoldtrack/menu/brevoldtrackmenudescription.h"

struct cBrevoldTrackMenuScriptNativeStruct;

// What the load sequences do to the world outside the sequencer: the menu
// script answers these with its level, pages, loading screens, sound and the
// game's callbacks. A fake answers them in tests.
class IBrevoldTrackMenuSequenceHost {
public:
    virtual ~IBrevoldTrackMenuSequenceHost() = default;
    virtual void loadImage(const char* name) = 0;
    virtual void deleteImage() = 0;
    // False while the menu level still loads: the command stays.
    virtual bool loadPage(const char* page, float frameTime) = 0;
    virtual void killMenu() = 0;
    virtual void exitProgram() = 0;
    virtual void restartProgram() = 0;
    virtual void restartInLowGraphics() = 0;
    virtual void playVideo(const char* file, bool canSkip) = 0;
    virtual void playMusic(const char* name) = 0;
    virtual void playRaceMusic() = 0;
    // Writes "doPause" (true) or "doUnPause" into the running race's loop script.
    virtual void pauseRace(bool pause) = 0;
    virtual void setRace(const char* index) = 0;
    virtual void loadingScreen(int32_t eventType, const char* text) = 0;
    virtual void animateLoadingScreen(float frameTime) = 0;
    virtual void fadeLoadingScreen(float value) = 0;
    virtual void setFadeFactor(float value) = 0;
    // False when there is no sound service.
    virtual bool setGlobalVolume(float volume) = 0;
    // The main menu's two backplanes fade in with the page.
    virtual void fadeMainMenuBackplanes(float value) = 0;
    virtual void updateTimer() = 0;
    virtual void returnToPreviousPage() = 0;
    virtual const char* getActivePageName() = 0;
    // The profile's flag that the frame-rate test ran once.
    virtual bool getPerformanceTestDone() = 0;
    virtual void setPerformanceTestDone() = 0;
};

// Runs the menu's named load sequences one command per pass, and the timed
// event (sleep or fade) that a command starts, on the event members of the
// menu record.
class cBrevoldTrackMenuSequencer {
public:
    static constexpr float SLOW_FRAME_RATE = 30.0f;

    cBrevoldTrackMenuSequencer(cBrevoldTrackMenuDescription& description, IBrevoldTrackMenuSequenceHost& host)
        : description(description), host(host)
    {
    }

    // Null runs the first sequence without a name. An unknown name changes nothing.
    bool runLoadSequence(const char* name);
    void cancelLoadSequence() { activeLoadSequence = nullptr; }
    void stepLoadSequence(cBrevoldTrackMenuScriptNativeStruct* record, float frameTime);
    void stepActiveEvent(cBrevoldTrackMenuScriptNativeStruct* record, float frameTime);

    tLoadSequence* getActiveLoadSequence() const { return activeLoadSequence; }
    uint32_t getLoadSequenceStep() const { return loadSequenceStep; }
    bool isPerformanceTestRunning() const { return performanceTestRunning; }
    bool hasPerformanceTestFailed() const { return performanceTestFailed; }
    float getFrameRateEstimate() const { return frameRateEstimate; }
    static const char* eventName(int32_t type);

private:
    // False when the command stays for another pass.
    bool runCommand(cBrevoldTrackMenuScriptNativeStruct* record, const tLoadSequenceCommand& command, float frameTime);
    void updateEstimate(float frameTime);

    cBrevoldTrackMenuDescription& description;
    IBrevoldTrackMenuSequenceHost& host;
    tLoadSequence* activeLoadSequence = nullptr;
    uint32_t loadSequenceStep = 0;
    bool performanceTestRunning = false;
    bool performanceTestFailed = false;
    float frameRateEstimate = 0.0f;
};
