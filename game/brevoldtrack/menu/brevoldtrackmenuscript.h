#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/brevoldtrack/menu/brevoldtrackmenucar.h"
#include "game/brevoldtrack/menu/brevoldtrackmenucarworld.h"
#include "game/brevoldtrack/menu/brevoldtrackmenucredits.h"
#include "game/brevoldtrack/lan/brevoldtracklobby.h"
#include "game/brevoldtrack/menu/brevoldtrackmenudescription.h"
#include "game/brevoldtrack/menu/brevoldtrackmenulevel.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuloading.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuoptions.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuraceboxes.h"
#include "game/brevoldtrack/menu/brevoldtrackmenupages.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuscene.h"
#include "game/brevoldtrack/menu/brevoldtrackmenurules.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuunlocks.h"
#include "game/brevoldtrack/menu/brevoldtrackmenusequencer.h"
#include "game/brevoldtrack/records/brevoldtrackmenuscriptdata.h"
#include "game/common/gamescript.h"

class IRenderTarget;
struct cBrevoldTrackMenuScriptNativeStruct;
class cBrevoldTrackMenuScriptInputComponent;
class cDependencyGraph;
class cWin32VideoPlayer;

// What the game's start-up hands the menu: the sequence to run first and,
// for a join from the command line, the server or lobby.
struct tMenuStartChoice {
    std::string sequence; // empty: the menu's default sequence
    bool connectToServer = false;
    uint32_t serverIP = 0xFFFFFFFFu;
    uint32_t serverPort = 0;
    bool connectToLobby = false;
    uint64_t lobby = 0;
};

// The first load sequence of the menu from the profile's options-changed
// flag, the command line and the option to skip the menu's intro.
tMenuStartChoice chooseMenuStartSequence(bool optionsChanged, const char* commandLine, bool menuSkip);

// The page rules' view of the racing profiles (the active one).
class cBrevoldTrackMenuProfile : public IBrevoldTrackMenuProfile {
public:
    uint8_t getNumUnlockedPaints(uint8_t car) override;
    void markRaceAndCarUsed(uint8_t race, uint8_t car) override;
    void setSelection(uint8_t car, uint8_t paint) override;
    uint8_t getSelectedCar() override;
    void setVolumes(uint8_t sound, uint8_t music) override;
    bool isRaceTypeTutorialShown(uint8_t type) override;
    void setRaceTypeTutorialShown(uint8_t type) override;
};

// The racing game's front end: one script instance that keeps the whole
// state of the menu (its description, pages, load sequences) and drives it
// from its step, its input component and the game's calls.
class cBrevoldTrackMenuScript : public cGameScript,
                                public IBrevoldTrackMenuSequenceHost,
                                public IBrevoldTrackMenuScene {
public:
    static constexpr const char* RECORD_NAME = cBrevoldTrackMenuScriptNativeStructDescription::STRUCT_NAME;

    cBrevoldTrackMenuScript();
    ~cBrevoldTrackMenuScript() override;

    IScriptEnvironment* createEnvironment() override;
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;

    static cBrevoldTrackMenuScriptNativeStruct* getRecord(IScriptEnvironment* environment);

    // The game's calls.
    void setRenderTargetList(IRenderTarget* const* list);
    void setMenuGroupNames(const char* const* names);
    bool load(cDependencyGraph* graph);
    bool runLoadSequence(const char* name) { return sequencer.runLoadSequence(name); }
    // A message for the player once the running load sequence has brought
    // the menu's page back (a race that could not start, a lost save).
    void showMessageBoxWhenIdle(const std::string& line0, const std::string& line1)
    {
        pendingMessage = {line0, line1};
        messagePending = true;
    }
    void unloadMenu(cBrevoldTrackMenuScriptNativeStruct* record);
    void handleKeyEvent(int32_t code, float value, bool fromMouse) { pages.handleKeyEvent(code, value, fromMouse); }
    // The cursor in window pixels; the menu's view is the first render target.
    void handleMouseMove(int32_t x, int32_t y) { pages.handleMouseMove(x, y, mouseView()); }
    void handleMouseButton(int32_t x, int32_t y, uint32_t button) { pages.handleMouseButton(x, y, button, mouseView()); }

    cBrevoldTrackMenuDescription& getDescription() { return description; }
    cBrevoldTrackMenuSequencer& getSequencer() { return sequencer; }
    cBrevoldTrackMenuOptionPages& getPages() { return pages; }
    cBrevoldTrackLobby& getLobby() { return lobby; }
    cBrevoldTrackMenuCarPage& getCarPage() { return carPage; }
    cBrevoldTrackMenuRaceBoxes& getRaceBoxes() { return raceBoxes; }
    cBrevoldTrackMenuTransforms& getTransforms() { return transforms; }
    bool isMenuLoaded() const { return menuLoaded; }
    const cBrevoldTrackMenuScreens& getScreens() const { return screens; }
    const std::vector<std::string>& getMenuGroupNames() const { return menuGroupNames; }

    // Load sequence commands.
    void loadImage(const char* name) override;
    void deleteImage() override;
    bool loadPage(const char* page, float frameTime) override;
    void killMenu() override;
    void exitProgram() override;
    void restartProgram() override;
    void restartInLowGraphics() override;
    void playVideo(const char* file, bool canSkip) override;
    void playMusic(const char* name) override;
    void playRaceMusic() override;
    void pauseRace(bool pause) override;
    void setRace(const char* index) override;
    void loadingScreen(int32_t eventType, const char* text) override;
    void animateLoadingScreen(float frameTime) override;
    void fadeLoadingScreen(float factor) override { screens.fadeLoadingScreen(factor); }
    void setFadeFactor(float factor) override;
    // The sound keeps its volume over the fades: a race started after a
    // fade-out would otherwise begin silent.
    bool setGlobalVolume(float) override { return false; }
    void fadeMainMenuBackplanes(float value) override { pages.fadeMainPageBackplanes(value); }
    void updateTimer() override;
    void returnToPreviousPage() override { pages.returnToPreviousPage(); }
    const char* getActivePageName() override;
    bool getPerformanceTestDone() override;
    void setPerformanceTestDone() override;

    // The menu level.
    void setGroupVisible(const char* group, bool visible) override { menuLevel.setGroupVisible(group, visible); }
    void fadeGroup(const char* group, float value) override { menuLevel.fadeGroup(group, value); }
    void setObjectVisible(const char* name, bool visible) override { menuLevel.setObjectVisible(name, visible); }
    void setObjectColour(const char* name, const float* colour) override { menuLevel.setObjectColour(name, colour); }
    void setObjectFade(const char* name, float value) override { menuLevel.setObjectFade(name, value); }
    void setCameraTarget(const char* name) override { menuLevel.setCameraTarget(name); }
    void queueCameras(const char* const* names, uint32_t count) override { menuLevel.queueCameras(names, count); }
    void hideAchievementIcons() override { menuLevel.hideAchievementIcons(); }
    void showAchievementIcon(uint32_t id, const char* anchorName) override
    {
        menuLevel.showAchievementIcon(id, anchorName);
    }
    void setPictureOffset(const char* name, float u, float v) override { menuLevel.setPictureOffset(name, u, v); }
    void placeArrow(int32_t arrow, const char* name) override { menuLevel.placeArrow(arrow, name); }
    void buildLabel(tMenuLabel& label, const char* text) override { menuLevel.buildLabel(label, text); }
    cBrevoldTrackMenuLevel& getMenuLevel() { return menuLevel; }
    // The first point with that id on every page of that name can be selected again, or no more.
    void setPointEnabled(const char* page, const char* pointId, bool enabled)
    {
        setMenuPointEnabled(description.getPages(), page, pointId, enabled);
    }
    void playSound(const char* cue) override;
    tMenuControlKeys getControlKeys() override;
    // Nothing to show or paint before the chosen car has been built.
    void setMenuCarVisible(bool visible) override
    {
        if (carPage.getMenuCar()) carPage.setMenuCarVisible(visible);
    }
    void applyPaint() override { carPage.applyPaint(); }

private:
    // The pictures draw into the view's target, their objects join the graph.
    void bindScreens();
    // The credits start over each time their page opens and roll while it is shown.
    void stepCredits(tMenuPage* page, float frameTime);
    // The race info box's card flip on the campaign map, with its content change at the edge-on point.
    void stepRaceInfoFlip(float frameTime);
    // The car and race labels that call for attention blink.
    void blinkPageLabels(tMenuPage& page);
    cBrevoldTrackMenuOptionPages::tMouseView mouseView();
    void stepLobbyPages(IScriptEnvironment* environment, float frameTime);
    static void runLobbyCommand(const tMenuAction& action, void* context);

    std::pair<std::string, std::string> pendingMessage;
    bool messagePending = false;
    cBrevoldTrackMenuDescription description;
    cBrevoldTrackMenuSequencer sequencer{description, *this};
    cBrevoldTrackMenuOptionPages pages{description, sequencer, *this};
    cBrevoldTrackMenuProfile menuProfile;
    cBrevoldTrackMenuCarPage carPage{description, pages, *this};
    cBrevoldTrackMenuLevelCarWorld carWorld;
    cBrevoldTrackMenuCarProfileFile carProfile;
    cBrevoldTrackMenuRaceBoxes raceBoxes{pages, *this};
    cBrevoldTrackMenuRaceProfileFile raceProfile;
    cBrevoldTrackMenuScreens screens;
    cBrevoldTrackMenuCredits credits;
    cBrevoldTrackMenuTransforms transforms;
    cBrevoldTrackMenuLevel menuLevel{description};
    const tMenuPage* creditsPage = nullptr; // the credits page while it is shown
    cBrevoldTrackMenuProfilePlayers players;
    cBrevoldTrackProfileUnlockState unlockState{nullptr};
    cBrevoldTrackMenuScriptNativeStruct* record = nullptr;
    IScriptEnvironment* stepEnvironment = nullptr; // the one the script system steps the menu with
    cBrevoldTrackMenuScriptInputComponent* inputComponent = nullptr;
    uint8_t inputComponentIndex = 0xFF;
    cDependencyGraph* dependencyGraph = nullptr;
    cWin32VideoPlayer* videoPlayer = nullptr; // made at the first video
    std::vector<IRenderTarget*> renderTargetList;
    std::vector<std::string> menuGroupNames;
    bool menuLoaded = false;
    cBrevoldTrackLobby lobby;
    std::unique_ptr<IBrevoldTrackLobbyMenu> lobbyMenu;
    std::string lastPage;
    bool serverListShown = false;
    bool serverMarksShown = false;
    std::string loggedServers[6]; // the server list's rows as last logged
};

class cBrevoldTrackMenuScriptResource : public tOwnedScriptResource<cBrevoldTrackMenuScript> {};

extern cBrevoldTrackMenuScript* currentMenuScript;
