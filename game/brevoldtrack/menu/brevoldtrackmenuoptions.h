#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/brevoldtrack/menu/brevoldtrackmenucommands.h"
#include "game/brevoldtrack/menu/brevoldtrackmenurules.h"

class cBrevoldTrackProfile;

// What the profile, options and controls pages keep of the players: the
// five profile slots, the active player's volumes, controls and video
// settings. The profile file answers; a fake in tests.
class IBrevoldTrackMenuPlayers {
public:
    static constexpr uint8_t NUM_VIDEO_SETTINGS = 8;

    virtual ~IBrevoldTrackMenuPlayers() = default;
    // Slot 0-4, or the profile file's ACTIVE_PROFILE for the active player.
    virtual const char* getProfileName(uint8_t slot) = 0;
    virtual int32_t getCompletionPercent(uint8_t slot) = 0;
    virtual void createProfile(uint8_t slot, const char* name) = 0;
    virtual void deleteProfile(uint8_t slot) = 0;
    virtual void setActiveProfile(uint8_t slot) = 0;
    virtual uint8_t getSelectedCar() = 0;
    virtual uint8_t getSelectedPaint() = 0;
    virtual void getVolumes(uint8_t* sound, uint8_t* music) = 0;
    virtual void setVolumes(uint8_t sound, uint8_t music) = 0;
    virtual const char* getControllerName() = 0;
    virtual void setControllerName(const char* name) = 0;
    virtual uint16_t getControlKey(uint8_t control) = 0;
    virtual void setControlKey(uint8_t control, uint16_t code) = 0;
    virtual void save() = 0;
    // The campaign results of the active player.
    virtual float getRaceBestTime(uint8_t race) = 0;
    virtual uint8_t getRaceBestPosition(uint8_t race) = 0;
    virtual uint8_t getRaceTrophy(uint8_t race) = 0;
    virtual int32_t getAchievementStatus(uint8_t achievement) = 0;
    // The video settings in the order of the record's video members.
    virtual uint8_t getVideoSetting(uint8_t index) = 0;
    virtual void setVideoSetting(uint8_t index, uint8_t value) = 0;
    // The next start begins with the options-changed sequence.
    virtual void setOptionsChanged() = 0;
    // The typed commands' grants: every car, every campaign track, five paints
    // on every car; each marked as announced.
    virtual void grantEveryCar() = 0;
    virtual void grantEveryTrack() = 0;
    virtual void grantEveryPaint() = 0;
};

// The profile file as the menu pages see it.
class cBrevoldTrackMenuProfilePlayers : public IBrevoldTrackMenuPlayers {
public:
    explicit cBrevoldTrackMenuProfilePlayers(cBrevoldTrackProfile* const& profile) : profile(profile) {}
    const char* getProfileName(uint8_t slot) override;
    int32_t getCompletionPercent(uint8_t slot) override;
    void createProfile(uint8_t slot, const char* name) override;
    void deleteProfile(uint8_t slot) override;
    void setActiveProfile(uint8_t slot) override;
    uint8_t getSelectedCar() override;
    uint8_t getSelectedPaint() override;
    void getVolumes(uint8_t* sound, uint8_t* music) override;
    void setVolumes(uint8_t sound, uint8_t music) override;
    const char* getControllerName() override;
    void setControllerName(const char* name) override;
    uint16_t getControlKey(uint8_t control) override;
    void setControlKey(uint8_t control, uint16_t code) override;
    void save() override;
    float getRaceBestTime(uint8_t race) override;
    uint8_t getRaceBestPosition(uint8_t race) override;
    uint8_t getRaceTrophy(uint8_t race) override;
    int32_t getAchievementStatus(uint8_t achievement) override;
    uint8_t getVideoSetting(uint8_t index) override;
    void setVideoSetting(uint8_t index, uint8_t value) override;
    void setOptionsChanged() override;
    void grantEveryCar() override;
    void grantEveryTrack() override;
    void grantEveryPaint() override;

private:
    cBrevoldTrackProfile* const& profile;
};

// The screen areas of the active page's points (corners in screen units 0-1,
// x right, y down), from the menu camera and the menu level. False while
// the page's points have no areas (no level, no camera).
class IBrevoldTrackMenuPointAreas {
public:
    virtual ~IBrevoldTrackMenuPointAreas() = default;
    virtual bool computePointScreenAreas(tMenuPage& page) = 0;
};

// Whether the position (screen units) lies inside the point's quad.
bool menuPointContains(const tMenuPoint& point, float u, float v);

// The character a key types into a menu input field (DirectInput scan
// codes, letters upper case); 0 when the key types none.
char menuInputCharacter(uint32_t key, bool shift);

// The menu's pages with their input fields (profile names, the lobby chat,
// the wait for a control's new key) and the operations of the profile,
// audio, video and controls pages.
class cBrevoldTrackMenuOptionPages : public cBrevoldTrackMenuRules {
public:
    static constexpr float CURSOR_PHASE = 0.6f;
    static constexpr uint32_t SHIFT_BIT = 1u << 14;

    cBrevoldTrackMenuOptionPages(cBrevoldTrackMenuDescription& description, cBrevoldTrackMenuSequencer& sequencer,
                                 IBrevoldTrackMenuScene& scene)
        : cBrevoldTrackMenuRules(description, sequencer, scene)
    {
    }
    void setPlayers(IBrevoldTrackMenuPlayers* newPlayers) { players = newPlayers; }
    void setPointAreas(IBrevoldTrackMenuPointAreas* newAreas) { pointAreas = newAreas; }
    // The campaign races' race file names (localised keys): the trophy list's
    // names for races the menu file's race table does not name.
    void setRaceNames(std::vector<std::string> names) { raceNames = std::move(names); }
    // The trophy list's name key of a campaign race.
    const char* trophyRaceName(int32_t race) const;

    // The three words that unlock cars, tracks and paints in the active profile.
    void registerTypedCommands();
    cBrevoldTrackTypedCommands& getTypedCommands() { return typedCommands; }

    void refreshTrophyScreen();
    void refreshAchievementScreen();

    // The mouse: x and y in window pixels, the view's rectangle in the window.
    struct tMouseView {
        int32_t left = 0, top = 0, width = 1, height = 1;
    };
    void handleMouseMove(int32_t x, int32_t y, const tMouseView& view);
    void handleMouseButton(int32_t x, int32_t y, uint32_t button, const tMouseView& view);
    // The campaign's race info box has come to rest: the points are measured again under
    // the last cursor position, then the open info ("raceInfo") or the map ("mapSelect") is selected.
    void raceInfoBoxAtRest(const tMouseView& view);

    // While a field is active every key goes to it; else to the page's actions.
    void handleKeyEvent(int32_t code, float value, bool fromMouse) override;

    bool setActiveInputField(const char* id);
    void stepActiveInputField(float frameTime);
    void hideCursor(char* text);
    void inputFieldHandleKeyEvent(int32_t code);
    const tMenuInputField* getActiveInputField() const { return activeInputField; }
    // The active field closes, its cursor mark removed.
    void closeInputField();
    // The lobby's send label can be reached only while the chat line holds text.
    void updateChatSendLabel();
    bool isCursorShown() const { return inputCursorShown != 0; }

    void refreshProfilePage();
    void profileAction(const char* action);
    void resetOptionsPage(const char* page);
    void startRebindControl(const char* argument);
    // "next" runs keyboard, pad 0 ... pad n - 1, keyboard; "prev" the other way.
    void changeInputDevice(const char* direction);
    void refreshMusicTrackList();
    // "play" plays the selected track; a number selects a row.
    void selectMusicTrack(const char* argument);
    void refreshControlsPage();
    // The record's video members from the profile.
    void readVideoSettings();
    // Stores the video members that differ from the profile's; true when one did.
    bool storeVideoSettings();
    // Set when the video page changed a setting; the restart follows the message box.
    bool isRestartRequested() const { return restartRequested; }
    void clearRestartRequest() { restartRequested = false; }
    // The two lines of the message box page; each cut to 63 characters.
    void showMessageBox(const char* line0, const char* line1);
    // The message box with CANCEL for its button; its lines stay.
    void showCancelBox();
    // Opens the box once and counts the 20 seconds of the wait for the host down from the lobby's timer.
    void showWaitingForHostBox();
    // The yes/no box with the question (cut to 127 characters), and its yes.
    void showAreYouSureBox(const char* question);
    void confirmAreYouSure();
    // The answer of a box that goes back where it was opened ("_PREVPAGE_").
    void returnFromBox(const tMenuAction& action);
    // A label of the active page shows the text from now on.
    void setLabelText(const char* labelName, const char* text);

protected:
    void invalidatePointAreas() override { pointAreasValid = false; }
    bool runPageRules(tMenuAction& action, uint32_t key) override;
    void runCommand(tMenuAction& action) override;
    void onPageShown(tMenuPage& page) override;

private:
    char* fieldText(const tMenuInputField& field);
    size_t fieldSize(const tMenuInputField& field);
    void confirmField(char* text);
    void stepKnockoutLaps(const tMenuAction& action);
    void stepKnockoutOpponents(const tMenuAction& action);
    void rebindKey(uint32_t key);
    void takeProfileSelection();
    char* slotText(uint32_t slot);

    bool selectPointUnderCursor(float u, float v);

    IBrevoldTrackMenuPlayers* players = nullptr;
    IBrevoldTrackMenuPointAreas* pointAreas = nullptr;
    bool pointAreasValid = false;
    tMenuInputField* activeInputField = nullptr;
    uint8_t inputCursorShown = 0;
    float inputCursorTimer = 0.0f;
    bool restartRequested = false;
    std::vector<std::string> raceNames;
    cBrevoldTrackTypedCommands typedCommands;
};
