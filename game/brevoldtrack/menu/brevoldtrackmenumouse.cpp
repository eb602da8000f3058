// The mouse on the menu's pages: the point under the cursor is selected and
// a left click is Enter on it.
#include <cstring>
#include <string>

#include "game/brevoldtrack/menu/brevoldtrackmenuoptions.h"
#include "game/brevoldtrack/records/brevoldtrackmenuscriptdata.h"
#include "game/brevoldtrack/menu/brevoldtrackmenusequencer.h"

namespace {

constexpr uint32_t MOUSE_LEFT = 243;
constexpr int32_t KEY_ESC = 1, KEY_ENTER = 28;

// The row is the selected race and its own box comes first in it, so where boxes overlap on screen
// the selected race wins: row 2 starts with mapSelect03.
const char* const CAMPAIGN_BOXES[5][5] = {
    {"mapSelect01", "mapSelect05", "mapSelect02", "mapSelect04", "mapSelect03"},
    {"mapSelect02", "mapSelect01", "mapSelect03", "mapSelect05", "mapSelect04"},
    {"mapSelect03", "mapSelect02", "mapSelect04", "mapSelect01", "mapSelect05"},
    {"mapSelect04", "mapSelect03", "mapSelect05", "mapSelect02", "mapSelect01"},
    {"mapSelect05", "mapSelect04", "mapSelect01", "mapSelect03", "mapSelect02"}};
const char* const LOBBY_POINTS[] = {"mapSelect", "raceSelect", "laps",  "aiPlayers", "aiDifficulty", "environment",
                                    "raceType",  "carselect",  "ready", "start",     "back"};

} // namespace

// Each cross product tells on which side of one edge the position lies. A zero, which means on the
// line of an edge, counts as outside, so a quad collapsed to a point or a line contains nothing.
bool menuPointContains(const tMenuPoint& point, float u, float v)
{
    // Inside a convex quad the position lies on the same side of all four
    // edges, whichever way round the corners go.
    int32_t side = 0;
    for (int32_t i = 0; i < 4; ++i) {
        const float* a = point.screenQuad[i];
        const float* b = point.screenQuad[(i + 1) % 4];
        const float cross = (b[0] - a[0]) * (v - a[1]) - (b[1] - a[1]) * (u - a[0]);
        const int32_t s = cross > 0.0f ? 1 : cross < 0.0f ? -1 : 0;
        if (s == 0 || (side != 0 && s != side)) return false;
        side = s;
    }
    return true;
}

// The first enabled point that contains the position wins, so the order of trying settles
// overlaps. The answer is true even when that point was already active, which tells
// handleMouseMove not to apply its arrow fallback.
bool cBrevoldTrackMenuOptionPages::selectPointUnderCursor(float u, float v)
{
    tMenuPage* page = getActivePage();
    auto trySelect = [&](const char* id) {
        tMenuPoint* point = page->findPoint(id);
        if (!point || point->disabled || !menuPointContains(*point, u, v)) return false;
        if (point != page->activePoint) selectPoint(point);
        return true;
    };
    if (page->name == "Campaign" && record) {
        const uint32_t race = record->selectedRaceID < 5 ? uint32_t(record->selectedRaceID) : 0;
        for (const char* id : CAMPAIGN_BOXES[race])
            if (trySelect(id)) return true;
    } else if (page->name == "MultiplayerLobby") {
        for (const char* id : LOBBY_POINTS)
            if (trySelect(id)) {
                // The blinking '|' is part of the text itself, so it has to come off while
                // activeInputField still says which text that is.
                if (activeInputField)
                    if (char* text = fieldText(*activeInputField)) hideCursor(text);
                activeInputField = nullptr;
                return true;
            }
    }
    for (tMenuPoint& point : page->points)
        if (trySelect(point.id.c_str())) return true;
    return false;
}

void cBrevoldTrackMenuOptionPages::handleMouseMove(int32_t x, int32_t y, const tMouseView& view)
{
    tMenuPage* page = getActivePage();
    if (sequencer.getActiveLoadSequence() || !page) return;
    // The position is kept before the areas are tested, so raceInfoBoxAtRest can replay it later
    // even if this move could not be matched to a point.
    if (record) {
        record->cursorPosX = x;
        record->cursorPosY = y;
    }
    pointAreasValid = pointAreas && pointAreas->computePointScreenAreas(*page);
    if (!pointAreasValid || view.width <= 0 || view.height <= 0) return;
    // The view's edge is taken as a signed 16-bit number: a left of 65528 becomes -8, so x = 392
    // in a view 800 wide gives 400 / 800 = 0.5.
    const float u = float(x - int16_t(view.left)) / float(view.width);
    const float v = float(y - int16_t(view.top)) / float(view.height);
    if (selectPointUnderCursor(u, v) || !page->activePoint) return;
    // Off every point an arrow highlight falls back to its base point.
    const std::string& name = page->activePoint->objectName;
    const std::string& id = page->activePoint->id;
    if (name.empty()) return;
    const bool audioArrow = name == "audio_11a";
    if (!audioArrow && (name.size() < 2 || name[name.size() - 2] != '_')) return;
    const char* word = nullptr;
    switch (name.back()) {
    case 'l': word = "Left"; break;
    case 'r': word = "Right"; break;
    case 'u': word = "Up"; break;
    case 'd': word = "Down"; break;
    default: break;
    }
    if (audioArrow && !word) {
        // The ending 'a' names no direction, so here the id just loses its last character.
        if (!id.empty()) setActivePagePoint(id.substr(0, id.size() - 1).c_str());
        return;
    }
    if (!word) return;
    const size_t at = id.find(word);
    // The id is cut where the direction word starts: with an object ending in "_l", an id
    // "lapsLeft" falls back to "laps".
    if (at != std::string::npos) setActivePagePoint(id.substr(0, at).c_str());
}

void cBrevoldTrackMenuOptionPages::handleMouseButton(int32_t x, int32_t y, uint32_t button, const tMouseView& view)
{
    tMenuPage* page = getActivePage();
    if (sequencer.getActiveLoadSequence() || !page) return;
    // An open field takes the click as Escape. On the lobby page the same click then goes on to
    // the point under it; on other pages it is used up.
    if (activeInputField) {
        inputFieldHandleKeyEvent(KEY_ESC);
        if (page->name != "MultiplayerLobby") return;
    }
    handleMouseMove(x, y, view);
    page = getActivePage();
    if (!pointAreasValid || !page || !page->activePoint) return;
    const float u = float(x - int16_t(view.left)) / float(view.width);
    const float v = float(y - int16_t(view.top)) / float(view.height);
    // The active point stays active when the cursor leaves it, so the position is tested again;
    // otherwise a click on empty space would press Enter.
    if (button == MOUSE_LEFT && !page->activePoint->disabled && menuPointContains(*page->activePoint, u, v))
        handleKeyEvent(KEY_ENTER, MENU_KEY_PRESS, true);
}

// Replays the last stored cursor position to refresh the hover, then puts the selection on the
// info box or the map, whatever the cursor hit.
void cBrevoldTrackMenuOptionPages::raceInfoBoxAtRest(const tMouseView& view)
{
    if (!record || !getActivePage()) return;
    handleMouseMove(record->cursorPosX, record->cursorPosY, view);
    setActivePagePoint(record->isRaceInfoBoxShowing ? "raceInfo" : "mapSelect");
}
