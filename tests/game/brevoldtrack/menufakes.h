#pragma once
// The menu's scene and sequence host with nothing behind them: tests derive
// from the scene to record what they look at.
#include <cstdint>

#include "game/brevoldtrack/brevoldtrackmenupages.h"
#include "game/brevoldtrack/brevoldtrackmenusequencer.h"

namespace menufakes {

struct tQuietScene : IBrevoldTrackMenuScene {
    void setGroupVisible(const char*, bool) override {}
    void fadeGroup(const char*, float) override {}
    void setObjectVisible(const char*, bool) override {}
    void setObjectColour(const char*, const float*) override {}
    void setCameraTarget(const char*) override {}
    void placeArrow(int32_t, const char*) override {}
    void buildLabel(tMenuLabel&, const char*) override {}
    void playSound(const char*) override {}
    tMenuControlKeys getControlKeys() override { return {}; }
};

struct tNoHost : IBrevoldTrackMenuSequenceHost {
    void loadImage(const char*) override {}
    void deleteImage() override {}
    bool loadPage(const char*, float) override { return true; }
    void killMenu() override {}
    void exitProgram() override {}
    void restartProgram() override {}
    void restartInLowGraphics() override {}
    void playVideo(const char*, bool) override {}
    void playMusic(const char*) override {}
    void playRaceMusic() override {}
    void pauseRace(bool) override {}
    void setRace(const char*) override {}
    void loadingScreen(int32_t, const char*) override {}
    void animateLoadingScreen(float) override {}
    void fadeLoadingScreen(float) override {}
    void setFadeFactor(float) override {}
    bool setGlobalVolume(float) override { return true; }
    void fadeMainMenuBackplanes(float) override {}
    void updateTimer() override {}
    void returnToPreviousPage() override {}
    const char* getActivePageName() override { return nullptr; }
    bool getPerformanceTestDone() override { return true; }
    void setPerformanceTestDone() override {}
};

} // namespace menufakes
