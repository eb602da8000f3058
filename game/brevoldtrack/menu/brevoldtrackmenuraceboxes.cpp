// The campaign map's race boxes and race info page, and the race the map
// shows after a race.
#include "game/brevoldtrack/menu/brevoldtrackmenuraceboxes.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/config/lockit.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuoptions.h"
#include "game/brevoldtrack/race/brevoldtrackracetype.h"
#include "game/brevoldtrack/records/brevoldtrackmenuscriptdata.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuunlocks.h"
#include "game/brevoldtrack/profile/brevoldtrackprofile.h"
#include "game/brevoldtrack/hud/brevoldtracksummaryscreenscript.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"

namespace {

constexpr int32_t FIRST_CAMPAIGN_RACE = 3; // races 0-2 are the tutorials
// Track pictures are cells of 487 x 205 texels, four to a row, in a 2048 x 2048 atlas.
constexpr float SHOT_CELL_U = 0.23779297f, SHOT_CELL_V = 0.10009766f;

// Gives the key back when no translation exists, so the result can be printed without a null test.
// The pointer may be the argument itself.
const char* localised(const char* key)
{
    auto* locKit = kernelService<cLocKit>(ClassID::LOC_KIT);
    const char* text = locKit && key ? locKit->getLocText(key) : nullptr;
    return text ? text : (key ? key : "");
}

// Race numbers have to pass this before they index the unlock tables, since -1 serves as "no race"
// in places and would reach outside them.
bool validRace(int32_t race) { return race >= 0 && race < int32_t(NUM_CAMPAIGN_RACES); }

// Counts the conversions of a localised format: only one with exactly the
// integer conversions asked for is filled.
int32_t integerConversions(const char* format)
{
    int32_t n = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        // A doubled percent sign prints one and takes no argument, so both characters are passed
        // over.
        if (p[1] == '%') {
            ++p;
            continue;
        }
        // Flags and width are skipped, so "%02d" counts as one. Anything else before the letter,
        // such as a precision or a length, gives -1, which equals no wanted count. strchr also
        // finds the terminating zero, hence the test of *q before each search.
        const char* q = p + 1;
        while (*q && std::strchr("0123456789-+ #", *q)) ++q;
        if (!*q || !std::strchr("di", *q)) return -1;
        ++n;
        p = q;
    }
    return n;
}

// Indexed by the race's difficulty number, so the order is fixed: 0 is easy, 2 is hard.
const char* const DIFFICULTY_KEYS[3] = {"EASY", "NORMAL", "HARD"};

} // namespace

// Gives null for a number it does not know, which callers must test before they localise or print
// it.
const char* menuRaceTypeKey(int32_t type)
{
    switch (type) {
    case 0: return "RACE";
    case 1: return "KNOCKOUT";
    case 2: return "RUN OUT";
    case 10: return "TUTORIAL";
    case 11: return "SUDDEN DEATH";
    default: return nullptr;
    }
}

// Exactly zero stands for "no time yet", the value getBestTime returns when there is no profile,
// and is shown as dashes.
void formatMenuRaceTime(float seconds, char* out, uint32_t size)
{
    if (seconds == 0.0f) {
        std::snprintf(out, size, "--:--:--");
        return;
    }
    cBrevoldTrackSummaryScreenScript::formatTime(seconds, out, size);
}

// True when nothing speaks against the race: no dependencies, no tables or state loaded, or a
// number out of range. The last differs from isRaceUnlocked, which answers false for it.
bool cBrevoldTrackMenuRaceBoxes::dependenciesDone(int32_t race)
{
    if (!validRace(race) || !unlockTables || !unlockState) return true;
    for (int32_t dependency : unlockTables->races[race].dependencies)
        if (!unlockState->isRaceCompleted(uint8_t(dependency))) return false;
    return true;
}

bool cBrevoldTrackMenuRaceBoxes::isRaceUnlocked(int32_t race)
{
    if (!validRace(race)) return false;
    // Without tables or state no race is locked, so the map stays playable.
    return !unlockTables || !unlockState || unlockTables->isRaceUnlocked(uint8_t(race), *unlockState);
}

// The record's name goes before the unlock table's, provided its array reaches that far. The
// result is never null; an empty string stands for no name.
const char* cBrevoldTrackMenuRaceBoxes::raceName(int32_t race)
{
    if (!validRace(race)) return "";
    if (record && record->raceNames && race < record->nRaceProperty && record->raceNames[race])
        return localised(record->raceNames[race]);
    return unlockTables ? localised(unlockTables->races[race].name.c_str()) : "";
}

// Null covers a missing record or type list, a number out of range and an unknown type alike.
const char* cBrevoldTrackMenuRaceBoxes::raceTypeKey(int32_t race)
{
    if (!record || !record->raceTypes || !validRace(race) || race >= record->nRaceProperty) return nullptr;
    return menuRaceTypeKey(record->raceTypes[race]);
}

// Uses the record without a test, so callers check it first. Boxes count from 0 while these fields
// count from 1: box 0 is raceName1. A box past the last gives null.
char* cBrevoldTrackMenuRaceBoxes::boxName(uint32_t box)
{
    char* const names[NUM_BOXES] = {record->raceName1, record->raceName2, record->raceName3, record->raceName4,
                                    record->raceName5};
    return box < NUM_BOXES ? names[box] : nullptr;
}

// Needs a record, as boxName does, but these fields count from 0 like the boxes.
char* cBrevoldTrackMenuRaceBoxes::boxAward(uint32_t box)
{
    char* const awards[NUM_BOXES] = {record->raceAward0, record->raceAward1, record->raceAward2, record->raceAward3,
                                     record->raceAward4};
    return box < NUM_BOXES ? awards[box] : nullptr;
}

void cBrevoldTrackMenuRaceBoxes::showTypeIcon(uint32_t box, int32_t race)
{
    const int32_t type = record && record->raceTypes && validRace(race) && race < record->nRaceProperty
                             ? record->raceTypes[race]
                             : -1;
    // Icon numbers are one above the type: type 2 in box 1 shows "iii2_3". Types outside 0 to 2,
    // such as tutorials, hide all three.
    for (int32_t icon = 1; icon <= 3; ++icon) {
        char name[16];
        std::snprintf(name, sizeof(name), "iii%u_%d", unsigned(box + 1), int(icon));
        scene.setObjectVisible(name, type >= 0 && type <= 2 && icon == type + 1);
    }
}

// Lists the dependencies still to be completed, as in "To unlock win: A, B". The text stays empty
// for a completed race or when none are missing.
void cBrevoldTrackMenuRaceBoxes::buildRacePrice(int32_t race, const char* lead)
{
    if (!record) return;
    // Cleared before the tests, so that leaving early does not keep another race's text.
    record->racePrice[0] = '\0';
    if (!validRace(race) || !unlockTables || !unlockState || unlockState->isRaceCompleted(uint8_t(race))) return;
    std::string text;
    for (int32_t dependency : unlockTables->races[race].dependencies) {
        if (unlockState->isRaceCompleted(uint8_t(dependency))) continue;
        // The lead goes in front of the first missing race only; later ones get a comma.
        text += text.empty() ? localised(lead) : ", ";
        text += raceName(dependency);
    }
    std::snprintf(record->racePrice, sizeof(record->racePrice), "%.251s", text.c_str());
}

// Counts the races for which a win here would be the last one needed. A race depending on 4 and 5
// counts for 4 only if 5 already has best position 1. Without a profile only races with no other
// dependency count.
int32_t cBrevoldTrackMenuRaceBoxes::countTracksUnlockedBy(int32_t race)
{
    if (!unlockTables || !validRace(race)) return 0;
    int32_t count = 0;
    for (uint32_t r = 0; r < NUM_CAMPAIGN_RACES; ++r) {
        const std::vector<int32_t>& dependencies = unlockTables->races[r].dependencies;
        bool names = false, open = true;
        for (int32_t dependency : dependencies) {
            // This is the win being weighed, so its own best position is not asked for.
            if (dependency == race) {
                names = true;
                continue;
            }
            if (!profile || profile->getBestPosition(uint8_t(dependency)) != 1) {
                open = false;
                break;
            }
        }
        if (names && open) ++count;
    }
    return count;
}

// Leaves the text empty if the race is already won or unlocks nothing. out must have room for at
// least the terminator, which is written before any test.
void cBrevoldTrackMenuRaceBoxes::buildAwardText(int32_t race, char* out, uint32_t size)
{
    out[0] = '\0';
    if (!validRace(race) || !unlockTables || (profile && profile->getBestPosition(uint8_t(race)) == 1)) return;
    const int32_t t = countTracksUnlockedBy(race);
    const int32_t c = unlockTables->races[race].nDependentCars;
    static const char* const TEMPLATES[3][3] = {
        {nullptr, "Unlocks 1 Track", "Unlocks %d Tracks"},
        {"Unlocks 1 Car", "Unlocks 1 Car and 1 Track", "Unlocks 1 Car and %d Tracks"},
        {"Unlocks %d Cars", "Unlocks %d Cars and 1 Track", "Unlocks %d Cars and %d Tracks"}};
    // Rows stand for no, one or several cars, columns for the same of tracks. One car and three
    // tracks take row 1, column 2: "Unlocks 1 Car and %d Tracks".
    const char* key = TEMPLATES[c > 1 ? 2 : c][t > 1 ? 2 : t];
    if (!key) return;
    const char* format = localised(key);
    // The counts that are not spelt out, cars first; a localised text with
    // other conversions is shown as it is.
    int32_t numbers[2], n = 0;
    // Only counts above one appear as numbers: with one car and three tracks, n is 1 and
    // numbers[0] is 3.
    if (c > 1) numbers[n++] = c;
    if (t > 1) numbers[n++] = t;
    // A translation asking for more or other arguments than are passed would make snprintf read
    // what is not there, so such a text is printed through "%s".
    if (integerConversions(format) != n) {
        std::snprintf(out, size, "%s", format);
        return;
    }
    if (n == 0)
        std::snprintf(out, size, "%s", format);
    else if (n == 1)
        std::snprintf(out, size, format, int(numbers[0]));
    else
        std::snprintf(out, size, format, int(numbers[0]), int(numbers[1]));
}

// Closes the info box, then rebuilds the boxes of the selected map from unlock state and profile:
// name, picture, type icon, award, lock, "NEW" and medal. The map number is stored in the profile
// at the end.
void cBrevoldTrackMenuRaceBoxes::refreshCampaignMap()
{
    if (!record) return;
    // A level outside the map range falls back to map 0, which keeps the picture array below in
    // bounds.
    const int32_t map = record->selectedLevelID >= 0 && record->selectedLevelID < int32_t(NUM_CAMPAIGN_MAPS)
                            ? record->selectedLevelID
                            : 0;
    // Has to run before the loop: it shows the selected box even if this map has no such box. With
    // map 0 and box 2 selected, the loop then hides that box's backplane and picture again.
    showRaceBox();
    pages.setActivePagePoint("mapSelect");
    static const char* const MAP_SHOTS[NUM_CAMPAIGN_MAPS] = {"levelshot_02", "levelshot_10", "levelshot_09",
                                                             "levelshot_08", "levelshot_05", "levelshot_06",
                                                             "levelshot_07", "levelshot_03"};
    scene.setObjectVisible(MAP_SHOTS[map], false);
    // Map 0 has a single box, the others use all five.
    const uint32_t count = map == 0 ? 1 : NUM_BOXES;
    record->racePrice[0] = '\0';
    for (uint32_t w = 0; w < NUM_BOXES; ++w) {
        const uint32_t k = w + 1;
        const bool shown = w < count;
        const int32_t race = campaignSlotRace(uint32_t(map), w);
        char name[32];
        std::snprintf(name, sizeof(name), "campaign_back.%03u", unsigned(k));
        scene.setObjectVisible(name, shown);
        std::snprintf(name, sizeof(name), "track_shot.%03u", unsigned(k));
        scene.setObjectVisible(name, shown);
        boxAward(w)[0] = '\0';
        // The objects are hidden above; name and award are text in the record and have to be
        // emptied separately.
        if (!shown) {
            boxName(w)[0] = '\0';
            continue;
        }
        // raceName1's size is used for all five name fields, so they must stay equally long.
        std::snprintf(boxName(w), sizeof(record->raceName1), "%s", raceName(race));
        int32_t shot = record->raceShotIds && race < record->nRaceProperty ? record->raceShotIds[race] : 0;
        // A negative picture number from the race file would reach outside the atlas.
        if (shot < 0) shot = 0;
        // Four pictures lie in a row, so the remainder is the column and the quotient the row:
        // picture 6 is column 2, row 1, with offsets of about 0.476 and 0.100.
        trackShotOffsets[w][0] = float(shot % 4) * SHOT_CELL_U;
        trackShotOffsets[w][1] = float(shot / 4) * SHOT_CELL_V;
        std::snprintf(name, sizeof(name), "track_shot.%03u", unsigned(k));
        scene.setPictureOffset(name, trackShotOffsets[w][0], trackShotOffsets[w][1]);
        showTypeIcon(w, race);

        // A completed race counts as unlocked without a further question and needs no price text;
        // only the others are checked.
        const bool completed = unlockState && unlockState->isRaceCompleted(uint8_t(race));
        uint8_t trophy = 0;
        bool unlocked = true;
        if (completed) {
            trophy = profile ? profile->getTrophy(uint8_t(race)) : 0;
        } else {
            buildRacePrice(race, "To unlock win: ");
            unlocked = isRaceUnlocked(race);
        }
        // "NEW" needs a profile that has not recorded the race as used; without a profile nothing
        // is marked.
        const bool fresh = unlocked && profile && !profile->isRaceUsed(uint8_t(race));
        buildAwardText(race, boxAward(w), sizeof(record->raceAward0));
        std::snprintf(name, sizeof(name), "award.%03u", unsigned(k));
        if (tMenuPage* page = pages.getActivePage())
            if (tMenuLabel* label = page->findLabel(name)) {
                // isLabelSkipped tests this flag first, so key navigation passes over the award of
                // a locked box.
                label->skipOnNavigation = unlocked ? 0 : 1;
                label->needsRefresh = 1;
            }
        std::snprintf(name, sizeof(name), "camp_lock_%u", unsigned(k));
        scene.setObjectVisible(name, !unlocked);
        std::snprintf(name, sizeof(name), "camp_locktext_%u", unsigned(k));
        pages.setLabelText(name, unlocked ? "" : "LOCKED");
        std::snprintf(name, sizeof(name), "header_n.01.%03u", unsigned(k));
        pages.setLabelText(name, fresh ? "NEW" : "");
        // The tutorial map's one box shows its race done without a medal.
        const int32_t medal = map == 0 && w == 0 ? 0 : trophy;
        const bool showMedals = completed;
        std::snprintf(name, sizeof(name), "levsel_done.%02u", unsigned(k));
        scene.setObjectVisible(name, showMedals && medal == 0);
        // Object numbers run against the trophy value: trophy 1 shows "levsel_award_3" and trophy
        // 3 "levsel_award_1", followed by the box number. A completed race with trophy 0 shows
        // only the "levsel_done" object.
        for (int32_t m = 1; m <= 3; ++m) {
            std::snprintf(name, sizeof(name), "levsel_award_%d.%u", int(4 - m), unsigned(k));
            scene.setObjectVisible(name, showMedals && medal == m);
        }
        static const float LOCKED[4] = {0.0f, 0.0f, 0.0f, 1.0f}, OPEN[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        std::snprintf(name, sizeof(name), "track_shot.%03u", unsigned(k));
        // A locked track's picture is coloured black with full alpha; white gives the open one its
        // own colours.
        scene.setObjectColour(name, unlocked ? OPEN : LOCKED);
    }
    // findNextCampaignRace reads this page back after a won race to know where to start looking.
    if (profile) profile->setCampaignMapPage(uint8_t(map));
}

// The counterpart of showRaceInfoBox: hides the page mesh, empties headings and values, and brings
// back the selected box's parts, name and icon. The box comes from selectedRaceID but its content
// from currRaceID, so the two must belong together when this is called.
void cBrevoldTrackMenuRaceBoxes::showRaceBox()
{
    if (!record) return;
    scene.setObjectVisible("flippage_mesh", false);
    for (const char* label : {"envent_type_text.01", "laps_text.01", "best_time_text.01", "opponents_text.01",
                              "difficulty_text.01"})
        pages.setLabelText(label, "");
    record->currRaceType[0] = record->currRaceLaps[0] = record->currRaceBestTime[0] = '\0';
    record->currRaceOpponents[0] = record->currRaceDifficulty[0] = '\0';
    const uint32_t box = showSelectedBoxParts(true);
    const uint32_t k = box + 1;
    char name[32];
    showTypeIcon(box, record->currRaceID);
    std::snprintf(boxName(box), sizeof(record->raceName1), "%s", raceName(record->currRaceID));
    if (validRace(record->currRaceID) && profile && !profile->isRaceUsed(uint8_t(record->currRaceID))) {
        std::snprintf(name, sizeof(name), "header_n.01.%03u", unsigned(k));
        pages.setLabelText(name, "NEW");
    }
    // With this at zero, the "mapSelect" action on the campaign page is replaced by the one that
    // leads to the main menu.
    record->isRaceInfoBoxVisible = 0;
}

// Returns the box counted from 0, while object names count from 1. A selection outside the five
// boxes is treated as box 0. The record must be set.
uint32_t cBrevoldTrackMenuRaceBoxes::showSelectedBoxParts(bool shown)
{
    const uint32_t box = record->selectedRaceID >= 0 && record->selectedRaceID < int32_t(NUM_BOXES)
                             ? uint32_t(record->selectedRaceID)
                             : 0;
    char name[32];
    for (const char* format : {"campaign_back.%03u", "track_shot.%03u", "award.%03u"}) {
        std::snprintf(name, sizeof(name), format, unsigned(box + 1));
        scene.setObjectVisible(name, shown);
    }
    return box;
}

void cBrevoldTrackMenuRaceBoxes::showRaceInfoBox()
{
    if (!record) return;
    // The values are filled in before the headings and the mesh appear.
    updateRaceInfoBox();
    scene.setObjectVisible("flippage_mesh", true);
    pages.setLabelText("envent_type_text.01", "TYPE");
    pages.setLabelText("laps_text.01", "LAPS");
    pages.setLabelText("best_time_text.01", "BEST_TIME");
    pages.setLabelText("opponents_text.01", "OPPONENTS");
    pages.setLabelText("difficulty_text.01", "DIFFICULTY");
    // The info page takes the box's place, so the box's own objects go; showRaceBox shows them
    // again.
    const uint32_t box = showSelectedBoxParts(false);
    const uint32_t k = box + 1;
    char name[32];
    for (int32_t icon = 1; icon <= 5; ++icon) {
        std::snprintf(name, sizeof(name), "iii%u_%d", unsigned(k), int(icon));
        scene.setObjectVisible(name, false);
    }
    // The name is wiped, not hidden, which is why showRaceBox has to write it anew.
    boxName(box)[0] = '\0';
    std::snprintf(name, sizeof(name), "header_n.01.%03u", unsigned(k));
    pages.setLabelText(name, "");
    record->isRaceInfoBoxVisible = 1;
}

// Writes the current race's data into record fields as text. A race with no known type or
// difficulty logs an error and leaves that field blank, while the remaining fields are still
// filled.
void cBrevoldTrackMenuRaceBoxes::updateRaceInfoBox()
{
    static const char* method = "cBrevoldTrackMenuScript::updateRaceInfoBox";
    if (!record) return;
    const int32_t race = record->currRaceID;
    record->currRaceType[0] = record->currRaceDifficulty[0] = '\0';
    if (const char* type = raceTypeKey(race))
        std::snprintf(record->currRaceType, sizeof(record->currRaceType), "%s", localised(type));
    else
        KLOG_ERR(MODULE_GAME, method, "ASSERT FAILED %s:%d", __FILE__, __LINE__);
    const int32_t difficulty = record->raceDifficulties && validRace(race) && race < record->nRaceProperty
                                   ? record->raceDifficulties[race]
                                   : -1;
    if (difficulty >= 0 && difficulty < 3)
        std::snprintf(record->currRaceDifficulty, sizeof(record->currRaceDifficulty), "%s",
                      localised(DIFFICULTY_KEYS[difficulty]));
    else
        KLOG_ERR(MODULE_GAME, method, "ASSERT FAILED %s:%d", __FILE__, __LINE__);
    const bool tutorial = record->raceTypes && validRace(race) && race < record->nRaceProperty &&
                          record->raceTypes[race] == RACE_TYPE_TUTORIAL;
    // Null without tables or for a number out of range; laps and opponents then read 0.
    const tRaceUnlock* table = unlockTables && validRace(race) ? &unlockTables->races[race] : nullptr;
    // A tutorial shows a dash for its laps. For other races the remainder keeps the number to
    // three digits, so 1005 would read 5.
    if (tutorial)
        std::snprintf(record->currRaceLaps, sizeof(record->currRaceLaps), "-");
    else
        std::snprintf(record->currRaceLaps, sizeof(record->currRaceLaps), "%u",
                      unsigned(table ? uint16_t(table->laps) % 1000u : 0u));
    std::snprintf(record->currRaceOpponents, sizeof(record->currRaceOpponents), "%u",
                  unsigned(table ? uint16_t(table->nAiOpponent) % 1000u : 0u));
    // A missing profile gives 0, which the formatter turns into dashes.
    formatMenuRaceTime(profile && validRace(race) ? profile->getBestTime(uint8_t(race)) : 0.0f,
                       record->currRaceBestTime, sizeof(record->currRaceBestTime));
}

// Chooses the race the map shows after a race. A loss keeps the present one. After a win it looks
// for an unused, open race on the stored map, then over all maps, and settles for the map's first
// slot if none is found.
void cBrevoldTrackMenuRaceBoxes::findNextCampaignRace()
{
    static const char* method = "cBrevoldTrackMenuScript::findNextCampaignRace";
    if (!record) return;
    auto clampMap = [](int32_t map) { return map >= 0 && map < int32_t(NUM_CAMPAIGN_MAPS) ? map : 0; };
    if (!record->lastRaceWon) {
        const int32_t race =
            campaignSlotRace(uint32_t(clampMap(record->selectedLevelID)), uint32_t(record->selectedRaceID));
        // A slot without a race gives a negative number; the map's first race is taken instead.
        record->currRaceID = race >= 0 ? race : campaignSlotRace(uint32_t(clampMap(record->selectedLevelID)), 0);
        return;
    }
    auto completed = [&](int32_t race) { return unlockState && unlockState->isRaceCompleted(uint8_t(race)); };
    auto used = [&](int32_t race) { return profile && profile->isRaceUsed(uint8_t(race)); };
    // Open by its dependencies or the profile, the completed term left out.
    auto open = [&](int32_t race) {
        // Without unlock tables dependenciesDone is true, so every race counts as open here.
        return dependenciesDone(race) || (unlockState && unlockState->isRaceUnlockedByProfile(uint8_t(race)));
    };
    // The profile's stored page goes before the record's level, and either is forced into range.
    const int32_t map = clampMap(profile ? profile->getCampaignMapPage() : record->selectedLevelID);
    // The first pass wants races not yet completed. The second also takes a completed one if its
    // best position is not 1. Both ask for an unused, open race, and the lowest slot wins.
    for (int32_t pass = 0; pass < 2; ++pass)
        for (uint32_t slot = 0; slot < NUM_CAMPAIGN_SLOTS; ++slot) {
            const int32_t race = campaignSlotRace(uint32_t(map), slot);
            const bool wanted = pass == 0 ? !completed(race)
                                          : !(profile && profile->getBestPosition(uint8_t(race)) == 1);
            if (!used(race) && open(race) && wanted) {
                record->selectedLevelID = map;
                record->selectedRaceID = int32_t(slot);
                record->currRaceID = race;
                return;
            }
        }
    // Starts behind the tutorials, so they are not offered here.
    for (int32_t race = FIRST_CAMPAIGN_RACE; race < int32_t(NUM_CAMPAIGN_RACES); ++race) {
        if (used(race) || !open(race) || completed(race)) continue;
        // The tables lead from map and slot to race, so finding the place of a race means trying
        // them all.
        for (uint32_t m = 0; m < NUM_CAMPAIGN_MAPS; ++m)
            for (uint32_t slot = 0; slot < NUM_CAMPAIGN_SLOTS; ++slot)
                if (campaignSlotRace(m, slot) == race) {
                    record->selectedLevelID = int32_t(m);
                    record->selectedRaceID = int32_t(slot);
                    record->currRaceID = race;
                    return;
                }
        // Reached when an eligible race stands on no map; the search goes on with the next one.
        KLOG_ERR(MODULE_GAME, method, "ASSERT %s %s:%d", "raceFound", __FILE__, __LINE__);
    }
    // Nothing new is left, so the selection returns to the first slot of the same map.
    record->selectedLevelID = map;
    record->selectedRaceID = 0;
    record->currRaceID = campaignSlotRace(uint32_t(map), 0);
}

void cBrevoldTrackMenuRaceBoxes::turnCarousel(int32_t slot)
{
    for (int32_t i = 0; i < int32_t(NUM_BOXES); ++i) {
        // Gives the chosen slot order 2, the middle of five. For slot 0, boxes 3, 4, 0, 1, 2 get
        // orders 0 to 4. A remainder of a negative number is negative in C++, so five is added and
        // the remainder taken again: -2 becomes 3.
        const int32_t box = ((slot + i - 2) % int32_t(NUM_BOXES) + int32_t(NUM_BOXES)) % int32_t(NUM_BOXES);
        carouselOrder[box] = uint8_t(i);
    }
    if (record) record->campaignBoxAnimTimer = 0.0f;
}

// ---- Profile ----

extern cBrevoldTrackProfile* globalBrevoldTrackProfile;

// Like the other methods of this class, asks the global profile at the moment of the call, so a
// profile set or dropped later is noticed. Without one, no race counts as used.
bool cBrevoldTrackMenuRaceProfileFile::isRaceUsed(uint8_t race)
{
    return globalBrevoldTrackProfile && globalBrevoldTrackProfile->getCampaignRaceUsed(race);
}

// Zero without a profile; as a win is position 1, the race then counts as not won.
uint8_t cBrevoldTrackMenuRaceProfileFile::getBestPosition(uint8_t race)
{
    return globalBrevoldTrackProfile ? globalBrevoldTrackProfile->getCampaignRaceBestPosition(race) : 0;
}

// Zero means no medal.
uint8_t cBrevoldTrackMenuRaceProfileFile::getTrophy(uint8_t race)
{
    return globalBrevoldTrackProfile ? globalBrevoldTrackProfile->getCampaignRaceTrophy(race) : 0;
}

float cBrevoldTrackMenuRaceProfileFile::getBestTime(uint8_t race)
{
    return globalBrevoldTrackProfile ? globalBrevoldTrackProfile->getCampaignRaceBestTime(race) : 0.0f;
}

uint8_t cBrevoldTrackMenuRaceProfileFile::getCampaignMapPage()
{
    return globalBrevoldTrackProfile ? globalBrevoldTrackProfile->getCampaignMapPage() : 0;
}

// Without a profile the page is not kept, and getCampaignMapPage goes on answering 0.
void cBrevoldTrackMenuRaceProfileFile::setCampaignMapPage(uint8_t map)
{
    if (globalBrevoldTrackProfile) globalBrevoldTrackProfile->setCampaignMapPage(map);
}
