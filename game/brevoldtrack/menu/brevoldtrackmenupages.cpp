/*
 * Runs the menu's pages: switches the visible page, moves the selection between its points, fills
 * its labels from the record and turns keys into actions. A key enters through handleKeyEvent, is
 * resolved to an action of the active page, passes runPageRules and ends in runCommand, which
 * changes the page or point or starts a load sequence. The step methods carry the timed part
 * forward: the fade of the page just left, the return from an arrow highlight and the rebuild of
 * changed labels. They share activePage, previousPage, fadingPage and the record; the active page
 * and the record may be null and are tested before use.
 */
#include "game/brevoldtrack/menu/brevoldtrackmenupages.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "base/config/lockit.h"
#include "game/brevoldtrack/race/brevoldtrackracetype.h"
#include "game/brevoldtrack/text/brevoldtracklocformat.h"
#include "game/brevoldtrack/records/brevoldtrackmenuscriptdata.h"
#include "game/brevoldtrack/menu/brevoldtrackmenusequencer.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"

#include "network/gameserver.h"

#define KLOG_TRG(module, method, ...) KLOG(trigger, module, method, __VA_ARGS__)

namespace {

constexpr uint32_t KEY_UP = 200, KEY_DOWN = 208, KEY_LEFT = 203, KEY_RIGHT = 205;
// baseOfPointId cuts these words off a point id and arrowHighlight appends them, so the spelling
// here and there must match. The order counts too, since the cut tries them one after the other.
const char* const DIRECTION_WORDS[] = {"Left", "Right", "Up", "Down"};

// Falls back to the key itself when there is no kit or no translation, and to "" for a null key,
// so the result is never null. It may be the argument's own pointer and then lives no longer than
// the argument.
const char* localised(const char* key)
{
    auto* locKit = kernelService<cLocKit>(ClassID::LOC_KIT);
    const char* text = locKit && key ? locKit->getLocText(key) : nullptr;
    return text ? text : (key ? key : "");
}

void copyBounded(char* out, size_t size, const char* text)
{
    // A buffer of no size has no room even for the terminator. In other cases snprintf cuts the
    // text to fit and ends it.
    if (size == 0) return;
    std::snprintf(out, size, "%s", text ? text : "");
}

// The id cut before the first of "Left", "Right", "Up", "Down" it holds.
std::string baseOfPointId(const std::string& id)
{
    // Words are tried in array order, not by their place in the id: "lapsUpLeft" is cut at "Left"
    // and gives "lapsUp". An id without any of them comes back whole.
    for (const char* word : DIRECTION_WORDS) {
        const size_t at = id.find(word);
        if (at != std::string::npos) return id.substr(0, at);
    }
    return id;
}

// Bridge from the plain hook pointer to the method; the context must be the pages object that
// handleKeyEvent puts into the hooks.
bool skippedLabel(const tMenuLabel& label, void* context)
{
    return static_cast<const cBrevoldTrackMenuPages*>(context)->isLabelSkipped(label);
}

} // namespace

// The table is built on the first call and not changed afterwards, so a returned pointer stays
// valid for later calls. Names must match exactly, including case.
const tMenuRecordMember* findMenuRecordMember(const char* name)
{
    static const std::map<std::string, tMenuRecordMember> members = [] {
        // Static so that any type text the entries point to inside it outlives this lambda.
        static cBrevoldTrackMenuScriptNativeStructDescription description;
        std::map<std::string, tMenuRecordMember> table;
        for (uint32_t m = 0; m < description.getNMember(); ++m)
            table[description.getMemberName(m)] = {description.getMemberOffset(m), description.getMemberSize(m),
                                                   description.getMemberType(m)};
        return table;
    }();
    if (!name) return nullptr;
    const auto found = members.find(name);
    return found == members.end() ? nullptr : &found->second;
}

// Picks the arrow by the letter after an underscore, either at the very end ("laps_l" gives 0) or
// in front of a four-character suffix: in "lobby_r.003" the underscore is sixth from the end, so
// 'r' gives 1. The suffix itself is not examined. Names that fit neither form give -1, which marks
// nothing.
int32_t cBrevoldTrackMenuPages::arrowOfObjectName(const char* objectName)
{
    if (!objectName) return -1;
    // This name fits neither letter form and would give -1; it is the one way to arrow 2.
    if (std::strcmp(objectName, "audio_11a") == 0) return 2;
    const size_t length = std::strlen(objectName);
    char letter = 0;
    if (length >= 2 && objectName[length - 2] == '_')
        letter = objectName[length - 1];
    else if (length >= 6 && objectName[length - 6] == '_')
        letter = objectName[length - 5];
    switch (letter) {
    case 'l': return 0;
    case 'r': return 1;
    case 'u': return 3;
    case 'd': return 4;
    default: return -1;
    }
}

// The text comes from one of three places: the label's own value, a text member of the record, or
// a number member put through the label's format. The first and last are looked up for
// translation, the text member is copied as it stands. On false, out holds an empty string if it
// has any room.
bool cBrevoldTrackMenuPages::getLabelText(const tMenuLabel& label, char* out, size_t size) const
{
    static const char* method = "cBrevoldTrackMenuScript::stepPageLabels";
    if (!out || size == 0) return false;
    out[0] = '\0';
    // Without a record reference the value is itself the text key.
    if (!label.hasRefValue) {
        copyBounded(out, size, localised(label.value.c_str()));
        return true;
    }
    const tMenuRecordMember* member = findMenuRecordMember(label.value.c_str());
    if (!member || !record) {
        KLOG_WRN(MODULE_GAME, method, "There is no refValue with name <%s>!", label.value.c_str());
        return false;
    }
    const char* bytes = reinterpret_cast<const char*>(record) + member->offset;
    if (!label.hasFormat) {
        // Only a text member can be shown as a text; it may fill its array without an end.
        if (std::strncmp(member->type, "char[", 5) != 0) {
            KLOG_WRN(MODULE_GAME, method, "refValue <%s> of label <%s> is not a text", label.value.c_str(),
                     label.name.c_str());
            return false;
        }
        // strnlen stops at the member's size, so a text that fills its array is not read past its
        // end. The copy leaves one byte for the terminator: 20 characters into a 16-byte buffer
        // keep 15.
        const size_t length = strnlen(bytes, member->size);
        const size_t kept = length < size - 1 ? length : size - 1;
        std::memcpy(out, bytes, kept);
        out[kept] = '\0';
        return true;
    }
    // The format is data: it is used only with the one conversion the member's type fits.
    char letters[8];
    // The size test guards the four-byte copy below, whatever the type text says.
    const bool integer = member->size == 4 && (std::strcmp(member->type, "int32") == 0 ||
                                               std::strcmp(member->type, "uint32") == 0);
    const bool real = std::strcmp(member->type, "float") == 0;
    const bool parsed = brevoldtrackformat::conversions(label.format.c_str(), letters, sizeof(letters));
    // Exactly one value is passed to snprintf, so exactly one conversion is accepted; "%d of %d"
    // would read an argument that is not there and is shown unformatted instead.
    const bool fitsInteger = integer && parsed && std::strlen(letters) == 1 && std::strchr("diuxXoc", letters[0]);
    const bool fitsReal = real && parsed && std::strlen(letters) == 1 && std::strchr("feEgG", letters[0]);
    char formatted[MENU_LABEL_TEXT_SIZE];
    if (fitsInteger) {
        int32_t value = 0;
        // A uint32 member takes this path as well: the copy keeps its bits, and an unsigned
        // conversion prints them as unsigned.
        std::memcpy(&value, bytes, sizeof(value));
        std::snprintf(formatted, sizeof(formatted), label.format.c_str(), value);
    } else if (fitsReal) {
        float value = 0.0f;
        std::memcpy(&value, bytes, sizeof(value));
        std::snprintf(formatted, sizeof(formatted), label.format.c_str(), double(value));
    } else {
        KLOG_WRN(MODULE_GAME, method, "Format <%s> of label <%s> does not fit refValue <%s>; shown as it is",
                 label.format.c_str(), label.name.c_str(), label.value.c_str());
        copyBounded(formatted, sizeof(formatted), label.format.c_str());
    }
    // The finished text is looked up once more, so a format can build a key: "LAP_%d" with 2 asks
    // for "LAP_2", and "LAP_2" is shown if there is no translation.
    copyBounded(out, size, localised(formatted));
    return true;
}

// The label's own flag wins over its content. A formatted label counts as showing something
// without a look at its member, and so does one whose member is unknown or not a text; only an
// empty value or a text member starting with a zero byte is passed over.
bool cBrevoldTrackMenuPages::isLabelSkipped(const tMenuLabel& label) const
{
    if (label.skipOnNavigation) return true;
    if (label.hasFormat) return false;
    if (!label.hasRefValue) return label.value.empty();
    const tMenuRecordMember* member = findMenuRecordMember(label.value.c_str());
    if (!member || !record || std::strncmp(member->type, "char[", 5) != 0) return false;
    return reinterpret_cast<const char*>(record)[member->offset] == '\0';
}

// Retires the old page, shows the new one, selects its initial point and then applies the record
// changes that belong to the page's name. False means nothing was switched. True does not promise
// an active page, because the page may be parked under the map fade at the end, so callers must
// test activePage again.
bool cBrevoldTrackMenuPages::setActivePage(const char* name)
{
    static const char* method = "cBrevoldTrackMenuScript::setActivePage";
    if (!KCHECK(MODULE_GAME, method, name != NULL)) return false;
    tMenuPage* page = description.findPage(name);
    if (!page) {
        KLOG_WRN(MODULE_GAME, method, "No page <%s>", name);
        return false;
    }
    if (activePage) {
        // Tested before any state changes, so a refused start leaves FreePlay active and its
        // selection untouched. The load sequence is cancelled along with it.
        if (std::strcmp(name, "CarSelect") == 0 && activePage->name == "FreePlay" && record &&
            record->freePlayLaps == 0) {
            KLOG_TRG(MODULE_GAME, method, "A free race of no laps does not start");
            sequencer.cancelLoadSequence();
            return false;
        }
        // Only one page can fade at a time. One still fading is hidden at once, because its
        // pointer is given up here and stepFadingPage would no longer hide it; the timer restarts
        // for the next.
        if (fadingPage) {
            scene.setGroupVisible(fadingPage->groupName.c_str(), false);
            fadingPageTimer = 0.0f;
            fadingPage = nullptr;
        }
        // The campaign stays visible under the question box.
        if (!(activePage->name == "Campaign" && std::strcmp(name, "AreYouSureBox") == 0)) fadingPage = activePage;
    }
    previousPage = activePage;
    activePage = page;
    KLOG_TRG(MODULE_GAME, method, "Active page: %s", name);
    // Campaign replaces both values further down, so this general reset has to come first.
    if (record) record->raceInfoBoxAnimTimer = record->campaignBoxAnimTimer = 1.0f;
    scene.setGroupVisible(page->groupName.c_str(), true);
    // Without the flag stepPageLabels would pass over labels whose text is the same as on the last
    // visit.
    for (tMenuLabel& label : page->labels) label.needsRefresh = 1;
    // Needs activePage set already, since the point is looked up on it. A page without an initial
    // point keeps the one selected on its last visit.
    if (!page->initialPoint.empty()) setActivePagePoint(page->initialPoint.c_str());

    if (record) {
        if (page->name == "MainMenu") {
            scene.setMenuCarVisible(true);
        } else if (page->name == "Campaign") {
            record->gameType = GAME_TYPE_CAMPAIGN;
            record->raceInfoBoxAnimTimer = record->campaignBoxAnimTimer = MENU_LARGEST_FLOAT;
        } else if (page->name == "FreePlay") {
            record->gameType = GAME_TYPE_FREE_PLAY;
        } else if (page->name == "Multiplayer") {
            record->serverListScrollPosition = 0;
            record->currMultiplayerServerID = -1;
            scene.setMenuCarVisible(true);
        } else if (page->name == "MultiplayerCreateGame") {
            record->gameType = GAME_TYPE_LAN;
            record->selectedLevelID = record->selectedRaceID = 0;
        } else if (page->name == "MultiplayerLobby") {
            record->gameType = GAME_TYPE_LAN;
            record->lobbyPlayerFlashTime = 0.0f;
            // Shown once this machine hosts: a player coming here to host
            // sees them when his game is made, a joining one never.
            auto* server = kernelService<cGameServer>(ClassID::GAME_SERVER);
            showLobbyArrows(server && server->isHosting());
        } else if (page->name == "Audio") {
            record->musicTrackListStartIdx = record->selectedMusicTrackID = 0;
        } else if (page->name == "TrophyRoom") {
            record->trophyListStartIdx = 3;
        } else if (page->name == "Achivements") {
            record->achievementListStartIdx = 0;
        }
    }
    // Derived classes are called once the page is active and its initial point chosen, but before
    // the page may be parked below.
    onPageShown(*page);

    // While the map fade stands at its first step the page is fully prepared, then hidden and kept
    // in previousPage with no page active. returnToPreviousPage can bring it up from there.
    const tLoadSequence* running = sequencer.getActiveLoadSequence();
    if (running && running->hasName && running->name == "mapFadeSeq" && sequencer.getLoadSequenceStep() == 0) {
        // The page waits under the fade, and so does the car.
        scene.setGroupVisible(page->groupName.c_str(), false);
        scene.setMenuCarVisible(false);
        previousPage = page;
        activePage = nullptr;
    }
    return true;
}

// Refuses unknown and disabled points and leaves the selection as it was. selectPoint makes no
// such test, so a caller that hands it a pointer directly must check the disabled flag itself.
bool cBrevoldTrackMenuPages::setActivePagePoint(const char* id)
{
    static const char* method = "cBrevoldTrackMenuScript::setActivePagePoint";
    if (!KCHECK(MODULE_GAME, method, activePage != NULL) || !KCHECK(MODULE_GAME, method, id != NULL)) return false;
    tMenuPoint* point = activePage->findPoint(id);
    if (!point || point->disabled) return false;
    selectPoint(point);
    return true;
}

void cBrevoldTrackMenuPages::selectPoint(tMenuPoint* point)
{
    static const char* method = "cBrevoldTrackMenuScript::setActivePagePoint";
    if (!KCHECK(MODULE_GAME, method, activePage != NULL) || !KCHECK(MODULE_GAME, method, point != NULL)) return;
    // Selecting the same point again keeps previousPoint, so the way back is not lost;
    // handleKeyEvent hands it to the action lookup.
    if (point != activePage->activePoint) previousPoint = activePage->activePoint;
    KLOG_TRG(MODULE_GAME, method, "Active page point: %s", point->id.c_str());
    if (!point->moveCameraTarget.empty()) scene.setCameraTarget(point->moveCameraTarget.c_str());
    // The captions the previous point coloured take their own colours again.
    if (tMenuPoint* previous = activePage->activePoint; previous && previous != point)
        for (const tMenuMaterialChange& change : previous->materialChanges)
            if (change.kind == MENU_MATERIAL_LABEL)
                for (tMenuLabel& label : activePage->labels)
                    if (label.name == change.targetName) {
                        std::memcpy(label.colour, label.baseColour, sizeof(label.colour));
                        label.needsRefresh = 1;
                    }
    for (const tMenuMaterialChange& change : point->materialChanges) {
        if (change.kind == MENU_MATERIAL_LABEL) {
            for (tMenuLabel& label : activePage->labels)
                if (label.name == change.targetName) {
                    std::memcpy(label.colour, change.colour, sizeof(label.colour));
                    label.needsRefresh = 1;
                }
        } else {
            scene.setObjectColour(change.targetName.c_str(), change.colour);
        }
    }
    auto* lanServer = kernelService<cGameServer>(ClassID::GAME_SERVER);
    // Without a server object, or with the user id 255, the player does not count as a client and
    // arrows are placed as usual.
    const bool lobbyClient =
        activePage->name == "MultiplayerLobby" && lanServer && !lanServer->isHosting() && lanServer->getUserId() != 255;
    // A player in the lobby sees no arrows: only the host changes what they mark.
    scene.placeArrow(lobbyClient ? -1 : arrowOfObjectName(point->objectName.c_str()), point->objectName.c_str());
    for (const tMenuVisibilityChange& change : point->visibilityChanges)
        scene.setObjectVisible(change.objectName.c_str(), change.visible != 0);
    // The visibility changes just applied may have shown the marks again, so a client hides them
    // after that loop.
    if (lobbyClient) showLobbyArrows(false);
    // The main page comes up with the menu's load: its backplanes wait for
    // the fade-in. Only a sequence that fades in later brings them back (the
    // map fade back from the campaign has none), so only then do they go.
    if (point->id == "main_campaign" && fadeInAhead()) fadeMainPageBackplanes(0.0f);
    if (activePage->name == "MultiplayerLobby") {
        // Only the host changes the race settings with the mouse ("aiNumber" is
        // this menu's name for the number of AI players).
        static const char* const SETTINGS[] = {"mapSelect", "raceSelect",   "raceType",    "laps",
                                               "aiPlayers", "aiDifficulty", "environment", "aiNumber"};
        auto* server = kernelService<cGameServer>(ClassID::GAME_SERVER);
        const uint8_t host = server && server->isHosting() ? 1 : 0;
        // An action is matched by the start of its point id, so "lapsLeft" falls under "laps". The
        // flag is written again at each selection in the lobby, which lets it follow a change of
        // host.
        for (tMenuAction& action : activePage->actions)
            for (const char* prefix : SETTINGS)
                if (action.pointId.rfind(prefix, 0) == 0) action.mouse = host;
    }
    // Set this late because the restoring loop above still needs the old point.
    activePage->activePoint = point;
    // Drops any pending return from an arrow highlight, which would otherwise act on the point
    // just chosen.
    pointChangeDelay = 0.0f;
}

// Looks from the current step onwards, that step included; a fade-in already passed does not
// count.
bool cBrevoldTrackMenuPages::fadeInAhead() const
{
    const tLoadSequence* running = sequencer.getActiveLoadSequence();
    if (!running) return false;
    for (size_t i = sequencer.getLoadSequenceStep(); i < running->commands.size(); ++i)
        if (running->commands[i].type == EVENT_FADEIN) return true;
    return false;
}

void cBrevoldTrackMenuPages::fadeMainPageBackplanes(float value)
{
    scene.setObjectFade("menubackplane.066", value);
    scene.setObjectFade("menubackplane.065", value);
    // Values between 0 and 1 keep the last state, so a gradual fade from 0 logs only when it
    // reaches 1. The objects themselves get every value.
    const int8_t shown = value >= 1.0f ? 1 : value <= 0.0f ? 0 : mainBackplanesShown;
    if (shown == mainBackplanesShown) return;
    mainBackplanesShown = shown;
    KLOG_TRG(MODULE_GAME, "cBrevoldTrackMenuScript::setActivePagePoint", "Main page backplanes %s",
             shown ? "faded in" : "faded out");
}

void cBrevoldTrackMenuPages::showLobbyArrows(bool shown)
{
    for (unsigned row = 1; row <= 7; ++row) {
        char name[16];
        std::snprintf(name, sizeof(name), "lobby_l.%03u", row);
        scene.setObjectVisible(name, shown);
        std::snprintf(name, sizeof(name), "lobby_r.%03u", row);
        scene.setObjectVisible(name, shown);
    }
    // The objects are set before this test on purpose: a point's visibility changes may have
    // altered them since. Only the log line is held back.
    if (int8_t(shown) == lobbyArrowsShown) return;
    lobbyArrowsShown = int8_t(shown);
    KLOG_TRG(MODULE_GAME, "cBrevoldTrackMenuScript::setActivePage", "Lobby setting arrows %s",
             shown ? "shown" : "hidden");
}

void cBrevoldTrackMenuPages::stepPageObjects()
{
    static const char* method = "cBrevoldTrackMenuScript::step";
    // An empty name covers both no page and no record, so the branches below may use the record
    // without testing it.
    const std::string page = activePage && record ? activePage->name : std::string();
    // Each visit logs what the page showed.
    if (page != "CarSelect") carBackplaneShown = -1;
    if (page != "Multiplayer") serverScrollShown = -1;
    if (page == "CarSelect") {
        const int8_t shown = record->carSelectFromLobbyScreen == 0 ? 1 : 0;
        scene.setObjectVisible("menubackplane.082", shown != 0);
        if (shown != carBackplaneShown)
            KLOG_TRG(MODULE_GAME, method, "Car page backplane %s", shown ? "shown" : "hidden");
        carBackplaneShown = shown;
    } else if (page == "Multiplayer") {
        // The rows without a server have no mark; the list scrolls only past its six rows.
        for (int32_t row = 0; row < 6; ++row) {
            char name[16];
            std::snprintf(name, sizeof(name), "multichbox.%03d", int(row));
            // Rows are only ever hidden here: with two servers, rows 2 to 5 lose their mark while
            // 0 and 1 keep what they show.
            if (row >= record->nMultiplayerServer) scene.setObjectVisible(name, false);
        }
        const int8_t shown = record->nMultiplayerServer > 6 ? 1 : 0;
        scene.setObjectVisible("multiplayer_up", shown != 0);
        scene.setObjectVisible("multiplayer_down", shown != 0);
        if (shown != serverScrollShown)
            KLOG_TRG(MODULE_GAME, method, "Server list scroll arrows %s", shown ? "shown" : "hidden");
        serverScrollShown = shown;
    }
}

// The page and its point's id are taken first, because setActivePage overwrites previousPage and
// selects the initial point. The remembered point is therefore chosen afterwards, and only if a
// page is still active.
void cBrevoldTrackMenuPages::returnToPreviousPage()
{
    if (!previousPage) return;
    tMenuPage* page = previousPage;
    tMenuPoint* point = page->activePoint;
    const std::string id = point ? point->id : std::string();
    setActivePage(page->name.c_str());
    if (!id.empty() && activePage) setActivePagePoint(id.c_str());
}

// The value falls by two a second: 0.5 after a quarter of a second, 0 after half, and below zero
// until the group is hidden once the timer passes one second.
void cBrevoldTrackMenuPages::stepFadingPage(float frameTime)
{
    if (!fadingPage) return;
    fadingPageTimer += frameTime;
    if (fadingPageTimer <= 1.0f) {
        scene.fadeGroup(fadingPage->groupName.c_str(), 1.0f - 2.0f * fadingPageTimer);
        return;
    }
    scene.setGroupVisible(fadingPage->groupName.c_str(), false);
    fadingPage = nullptr;
    fadingPageTimer = 0.0f;
}

// Ends an arrow highlight: when the time is up, "lapsLeft" gives way to "laps". Zero means nothing
// is pending. If the page has no point with the short id, the selection stays.
void cBrevoldTrackMenuPages::stepPointChangeDelay(float frameTime)
{
    if (pointChangeDelay <= 0.0f) return;
    pointChangeDelay -= frameTime;
    if (pointChangeDelay > 0.0f) return;
    pointChangeDelay = 0.0f;
    if (activePage && activePage->activePoint)
        setActivePagePoint(baseOfPointId(activePage->activePoint->id).c_str());
}

void cBrevoldTrackMenuPages::stepPageLabels(tMenuPage& page)
{
    for (tMenuLabel& label : page.labels) {
        char text[MENU_LABEL_TEXT_SIZE];
        // A label without a usable text keeps its present letters and its refresh flag, so it is
        // tried again on the next pass.
        if (!getLabelText(label, text, sizeof(text))) continue;
        // Laying out letters is left out when the text is unchanged; dynamic labels are rebuilt on
        // each pass regardless.
        if (!label.dynamic && !label.needsRefresh && std::strcmp(text, label.shownText) == 0) continue;
        scene.buildLabel(label, text);
        copyBounded(label.shownText, sizeof(label.shownText), text);
        label.needsRefresh = 0;
    }
}

void cBrevoldTrackMenuPages::arrowHighlight(uint32_t key)
{
    if (!activePage || !activePage->activePoint) return;
    // Any other key counts as "Down", so the caller must pass arrow keys only.
    const char* word = key == KEY_UP ? "Up" : key == KEY_LEFT ? "Left" : key == KEY_RIGHT ? "Right" : "Down";
    // The old word is cut off first: Right pressed on "lapsLeft" gives "lapsRight", not
    // "lapsLeftRight".
    std::string id = baseOfPointId(activePage->activePoint->id) + word;
    if (id.size() > 63) return;
    // The delay is set after the selection because selectPoint resets it to zero.
    if (activePage->findPoint(id.c_str()) && setActivePagePoint(id.c_str())) pointChangeDelay = POINT_CHANGE_DELAY;
}

// A missing argument stops a point or page change, but is handed to the sequencer as null. Other
// commands have no effect here and are left to runPageRules or an override.
void cBrevoldTrackMenuPages::runCommand(tMenuAction& action)
{
    const char* argument = action.hasArgument ? action.argument.c_str() : nullptr;
    switch (action.command) {
    case MENU_ACTION_NEXT_POINT:
        if (argument) setActivePagePoint(argument);
        break;
    case MENU_ACTION_NEXT_PAGE:
        if (argument) setActivePage(argument);
        break;
    case MENU_ACTION_NEXT_LOAD_SEQUENCE: sequencer.runLoadSequence(argument); break;
    default: break;
    }
}

void cBrevoldTrackMenuPages::handleKeyEvent(int32_t code, float value, bool fromMouse)
{
    // The low twelve bits name the key: 0x10C8 becomes 0x0C8, which is 200, the up key.
    const uint32_t key = uint32_t(code) & 0xFFFu;
    // While a load sequence runs, input reaches no page; it only leaves a mark in the record.
    if (sequencer.getActiveLoadSequence()) {
        if (record) record->keyPressed = 1;
        return;
    }
    if (!activePage) return;

    tMenuNavigationHooks hooks;
    hooks.skipped = skippedLabel;
    hooks.context = this;
    // On the campaign map with the race box closed, going back to the map leaves the page.
    hooks.replace = [](tMenuPage& page, tMenuAction* action, void* context) -> tMenuAction* {
        auto* pages = static_cast<cBrevoldTrackMenuPages*>(context);
        // Returning the page's own MainMenu action, rather than altering this one, brings that
        // action's sound and groups with it. Anything else passes through unchanged.
        if (action->command != MENU_ACTION_NEXT_POINT || page.name != "Campaign" || action->argument != "mapSelect" ||
            (pages->record && pages->record->isRaceInfoBoxVisible))
            return action;
        for (tMenuAction& other : page.actions)
            if (other.command == MENU_ACTION_NEXT_PAGE && other.argument == "MainMenu") return &other;
        return nullptr;
    };
    tMenuAction* action =
        resolveMenuAction(*activePage, key, value, fromMouse, scene.getControlKeys(), hooks, &previousPoint);
    if (!action) return;

    if (!action->hideGroup.empty()) scene.setGroupVisible(action->hideGroup.c_str(), false);
    if (!action->showGroup.empty()) scene.setGroupVisible(action->showGroup.c_str(), true);
    const bool arrowKey = key == KEY_UP || key == KEY_DOWN || key == KEY_LEFT || key == KEY_RIGHT;
    // The highlight is for actions that stay on the point, such as value steps. Moves to a point,
    // page or load sequence change the selection themselves.
    if (arrowKey && action->command != MENU_ACTION_NEXT_POINT && action->command != MENU_ACTION_NEXT_PAGE &&
        action->command != MENU_ACTION_NEXT_LOAD_SEQUENCE)
        arrowHighlight(key);
    // A false here holds back both sound and command, but the group changes and the highlight
    // above have already happened.
    if (!runPageRules(*action, key)) return;
    if (!action->sound.empty()) scene.playSound(action->sound.c_str());
    runCommand(*action);
}
