#pragma once
#include <cstdint>
#include <string>

#include "game/brevoldtrack/menu/brevoldtrackmenupages.h"

class IBrevoldTrackUnlockState;
class cBrevoldTrackMenuRaceBoxes;
struct tBrevoldTrackUnlockTables;

// What the page rules keep of the player: the selected car and paint, what
// was used, and how many paints of a car are open.
class IBrevoldTrackMenuProfile {
public:
    virtual ~IBrevoldTrackMenuProfile() = default;
    virtual uint8_t getNumUnlockedPaints(uint8_t car) = 0;
    virtual void markRaceAndCarUsed(uint8_t race, uint8_t car) = 0;
    virtual void setSelection(uint8_t car, uint8_t paint) = 0;
    virtual uint8_t getSelectedCar() = 0;
    virtual void setVolumes(uint8_t sound, uint8_t music) = 0;
    // A race type's first-race tutorial, shown once per player.
    virtual bool isRaceTypeTutorialShown(uint8_t type)
    {
        (void)type;
        return true;
    }
    virtual void setRaceTypeTutorialShown(uint8_t type) { (void)type; }
};

// The menu's rules by page on top of the key handling: starting a race,
// the page changes that set up the race, the car steps and the value steps.
class cBrevoldTrackMenuRules : public cBrevoldTrackMenuPages {
public:
    // The race file name the game will load for the chosen race.
    using tSetRaceName = void (*)(const char* name, void* context);

    cBrevoldTrackMenuRules(cBrevoldTrackMenuDescription& description, cBrevoldTrackMenuSequencer& sequencer,
                           IBrevoldTrackMenuScene& scene)
        : cBrevoldTrackMenuPages(description, sequencer, scene)
    {
    }
    void setProfile(IBrevoldTrackMenuProfile* newProfile) { profile = newProfile; }
    void setUnlocks(const tBrevoldTrackUnlockTables* tables, IBrevoldTrackUnlockState* state)
    {
        unlockTables = tables;
        unlockState = state;
    }
    // The campaign map's race boxes follow the map and race changes.
    void setRaceBoxes(cBrevoldTrackMenuRaceBoxes* boxes) { raceBoxes = boxes; }
    void setRaceNameSink(tSetRaceName sink, void* context)
    {
        setRaceName = sink;
        raceNameContext = context;
    }
    // One pass of the whole menu at once: a key that starts the map fade has the menu step
    // twice before the event ends, so the fade begins in the same frame.
    using tStepMenu = void (*)(void* context);
    void setMenuStepSink(tStepMenu sink, void* context)
    {
        stepMenu = sink;
        stepMenuContext = context;
    }
    void handleKeyEvent(int32_t code, float value, bool fromMouse) override;
    // The lobby's commands (ready, chat, kick) go to the lobby.
    using tLobbyCommand = void (*)(const tMenuAction& action, void* context);
    void setLobbyCommandSink(tLobbyCommand sink, void* context)
    {
        lobbyCommand = sink;
        lobbyCommandContext = context;
    }

    // The car of a type (0-2) and model (0-4) on the car page.
    static int32_t carOfGrid(int32_t type, int32_t model) { return type * 5 + model; }
    // One value step of an int32 record member; false (logged) when it is missing.
    bool stepValue(const tMenuAction& action);
    // The campaign map ("prev", "next", a map number) and the race slot on it
    // ("prev", "next", "race01" ... "race05").
    void changeMap(const char* command);
    void changeRace(const char* command);
    // Once the race info box has come to rest: the race change, then the map
    // change, that came while it turned.
    void replayDeferredSelection();
    // The selected race's marker on the campaign world blinks from the marker colour to the
    // blink colour and back over two seconds.
    void stepMarkerBlink(float frameTime);
    void setMarkerColours(const float marker[4], const float blink[4]);
    static const char* raceMarkerName(int32_t map, int32_t slot);
    // Whether a change from page `from` (none: null) to page `to` runs the map fade.
    static bool isMapFadeChange(const char* from, const char* to);

protected:
    bool runPageRules(tMenuAction& action, uint32_t key) override;
    void runCommand(tMenuAction& action) override;
    void onPageShown(tMenuPage& page) override;
    // The points' screen areas are measured again before the mouse next picks one.
    virtual void invalidatePointAreas() {}
    // Hands a lobby command to the lobby, as a page action would.
    void sendLobbyCommand(int32_t command, const char* argument = nullptr);

private:
    bool startRaceRules(tMenuAction& action);
    bool runFirstRaceTutorial(const tMenuAction& action);
    bool pageChangeRules(tMenuAction& action);
    // The car page opened from the lobby starts no race and leaves to no other
    // page: its start and its way back return to the lobby. True when it did.
    bool returnToLobbyFromCarPage(const tMenuAction& action);
    // The fade between two map pages; false when the change stops there.
    bool mapFade(const tMenuPage& page, const std::string& target);
    // The race info box opens on "raceInfo" and closes on "mapSelect"; false while it turns.
    bool campaignPointRules(const tMenuAction& action);
    void stepCar(const tMenuAction& action);
    void chooseRace();
    bool isCurrentCarUnlocked();

    IBrevoldTrackMenuProfile* profile = nullptr;
    cBrevoldTrackMenuRaceBoxes* raceBoxes = nullptr;
    const tBrevoldTrackUnlockTables* unlockTables = nullptr;
    IBrevoldTrackUnlockState* unlockState = nullptr;
    tSetRaceName setRaceName = nullptr;
    void* raceNameContext = nullptr;
    tLobbyCommand lobbyCommand = nullptr;
    void* lobbyCommandContext = nullptr;
    tStepMenu stepMenu = nullptr;
    void* stepMenuContext = nullptr;
    bool mapFadeStarted = false; // by the key event being handled
    void showSlotMarker(bool shown);
    float markerBlinkTimer = 0.0f;
    float markerColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float markerBlinkColour[4] = {1.0f, 0.62f, 0.1f, 1.0f};
    // The commands the record's deferred map and race point to.
    std::string deferredMap, deferredRace;
};
