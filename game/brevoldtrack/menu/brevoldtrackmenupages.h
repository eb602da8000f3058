#pragma once
#include <cstddef>
#include <cstdint>

#include "game/brevoldtrack/menu/brevoldtrackmenudescription.h"
#include "game/brevoldtrack/menu/brevoldtrackmenukeys.h"

struct cBrevoldTrackMenuScriptNativeStruct;
class cBrevoldTrackMenuSequencer;

// What showing pages and selecting points do to the menu level: its object
// groups and objects, the menu camera, the arrow icons, the 3D letters and
// the sounds. The menu script answers with its level; a fake in tests.
class IBrevoldTrackMenuScene {
public:
    virtual ~IBrevoldTrackMenuScene() = default;
    virtual void setGroupVisible(const char* group, bool visible) = 0;
    virtual void fadeGroup(const char* group, float value) = 0;
    virtual void setObjectVisible(const char* name, bool visible) = 0;
    virtual void setObjectColour(const char* name, const float colour[4]) = 0;
    virtual void setCameraTarget(const char* cameraName) = 0;
    // Hides the five arrows, then (arrow 0-4) marks the object with one.
    virtual void placeArrow(int32_t arrow, const char* objectName) = 0;
    // Lays the label's letters out for the text (empty: none shown).
    virtual void buildLabel(tMenuLabel& label, const char* text) = 0;
    virtual void playSound(const char* cue) = 0;
    // The menu camera stops where it is and travels through the named fixed cameras in turn.
    virtual void queueCameras(const char* const* names, uint32_t count)
    {
        (void)names;
        (void)count;
    }
    // The thirty achievement icons: all hidden, or one (0-29) shown on an anchor object.
    virtual void hideAchievementIcons() {}
    virtual void showAchievementIcon(uint32_t id, const char* anchorName)
    {
        (void)id;
        (void)anchorName;
    }
    // The texture offset of a picture that shows one cell of an atlas (a track shot).
    virtual void setPictureOffset(const char* name, float u, float v)
    {
        (void)name;
        (void)u;
        (void)v;
    }
    // The chosen car standing in the menu level: shown or hidden, and given the record's paint.
    virtual void setMenuCarVisible(bool visible) { (void)visible; }
    // An object's fade: 1 shows it fully, 0 hides it.
    virtual void setObjectFade(const char* name, float value)
    {
        (void)name;
        (void)value;
    }
    virtual void applyPaint() {}
    // The player's control keys of the current set.
    virtual tMenuControlKeys getControlKeys() = 0;
};

// The pages of the menu description at run time: which page is shown, which
// point is selected on it, the labels' texts from the menu record, and the
// keys that fire the page's actions.
class cBrevoldTrackMenuPages {
public:
    static constexpr float POINT_CHANGE_DELAY = 0.2f;

    cBrevoldTrackMenuPages(cBrevoldTrackMenuDescription& description, cBrevoldTrackMenuSequencer& sequencer,
                           IBrevoldTrackMenuScene& scene)
        : description(description), sequencer(sequencer), scene(scene)
    {
    }
    virtual ~cBrevoldTrackMenuPages() = default;

    void setRecord(cBrevoldTrackMenuScriptNativeStruct* newRecord) { record = newRecord; }
    bool setActivePage(const char* name);
    bool setActivePagePoint(const char* id);
    void selectPoint(tMenuPoint* point);
    void returnToPreviousPage();
    void stepFadingPage(float frameTime);
    void stepPointChangeDelay(float frameTime);
    void stepPageLabels(tMenuPage& page);
    virtual void handleKeyEvent(int32_t code, float value, bool fromMouse);

    // The text a label shows now, at most 127 characters. False (logged) when
    // its record member is missing or does not fit the label.
    bool getLabelText(const tMenuLabel& label, char* out, size_t size) const;
    // Whether key navigation passes over the label: it never shows a text.
    bool isLabelSkipped(const tMenuLabel& label) const;
    static int32_t arrowOfObjectName(const char* objectName);

    tMenuPage* getActivePage() const { return activePage; }
    tMenuPage* getPreviousPage() const { return previousPage; }
    tMenuPage* getFadingPage() const { return fadingPage; }
    tMenuPoint* getPreviousPoint() const { return previousPoint; }
    float getPointChangeDelay() const { return pointChangeDelay; }

    // The main page's two backplanes at one fade value (0 hidden, 1 full).
    void fadeMainPageBackplanes(float value);
    // The lobby's left and right marks of the race settings, which only the host steps.
    void showLobbyArrows(bool shown);
    // The objects the active page shows by the record each pass: the car
    // page's backplane, the server list's choice marks and scroll arrows.
    void stepPageObjects();

protected:
    // The commands whose effect belongs to particular pages (car, race and
    // value steps, profiles, options, lobby, boxes). False stops the event.
    virtual bool runPageRules(tMenuAction& action, uint32_t key)
    {
        (void)action;
        (void)key;
        return true;
    }
    virtual void runCommand(tMenuAction& action);
    virtual void onPageShown(tMenuPage& page) { (void)page; }

    cBrevoldTrackMenuDescription& description;
    cBrevoldTrackMenuSequencer& sequencer;
    IBrevoldTrackMenuScene& scene;
    cBrevoldTrackMenuScriptNativeStruct* record = nullptr;

private:
    void arrowHighlight(uint32_t key);
    // Whether the running load sequence still has a fade-in to come.
    bool fadeInAhead() const;

    tMenuPage* activePage = nullptr;
    tMenuPage* previousPage = nullptr;
    tMenuPage* fadingPage = nullptr;
    float fadingPageTimer = 0.0f;
    tMenuPoint* previousPoint = nullptr;
    float pointChangeDelay = 0.0f;
    // What the rules last showed (-1 not yet), so that a change is logged once.
    int8_t mainBackplanesShown = -1;
    int8_t lobbyArrowsShown = -1;
    int8_t carBackplaneShown = -1;
    int8_t serverScrollShown = -1;
};

// A member of the menu record by name: where it lies, how big it is and its
// type text; null when the record has no such member.
struct tMenuRecordMember {
    size_t offset;
    size_t size;
    const char* type;
};
const tMenuRecordMember* findMenuRecordMember(const char* name);
