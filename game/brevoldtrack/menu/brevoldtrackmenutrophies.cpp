// The trophy and achievement lists of the menu: six campaign races at a
// time with their results, and five achievements around the selected one.
#include <cstdio>
#include <cstring>

#include "base/config/lockit.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuoptions.h"
#include "game/brevoldtrack/records/brevoldtrackmenuscriptdata.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuunlocks.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"

namespace {

constexpr int32_t FIRST_LISTED_RACE = 3; // races 0-2 are the tutorials
// Matches the record's six numbered fields per column, so the pointer tables in
// refreshTrophyScreen have to grow or shrink with it.
constexpr int32_t TROPHY_ROWS = 6;
constexpr int32_t NUM_ACHIEVEMENTS = 30;

// Never returns null: a key without a text, or a missing service, comes back as the key itself,
// and a null key as an empty string. Callers can therefore walk or print the result unchecked.
const char* localised(const char* key)
{
    auto* locKit = kernelService<cLocKit>(ClassID::LOC_KIT);
    const char* text = locKit && key ? locKit->getLocText(key) : nullptr;
    return text ? text : (key ? key : "");
}

// A localised text used as a format with one number: only a format with
// exactly one integer conversion is filled, anything else is shown as it is.
void formatCount(char* out, size_t size, const char* key, int32_t count)
{
    const char* format = localised(key);
    int conversions = 0;
    bool integer = true;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        // "%%" prints a percent sign and takes no argument, so both characters are passed over
        // without counting as a conversion.
        if (p[1] == '%') {
            ++p;
            continue;
        }
        ++conversions;
        const char* q = p + 1;
        while (*q && std::strchr("0123456789-+ #", *q)) ++q;
        // strchr also finds the terminating zero, hence the test of *q first: a text ending in a
        // bare '%' is no integer conversion. "%d" and "%03d" pass, while "%s", "%ld" and "%.2d" do
        // not, since only a plain int is handed to snprintf.
        integer = integer && *q && std::strchr("di", *q);
    }
    // Any other text goes out as an argument of "%s", so its conversions are never interpreted
    // against arguments that were not passed.
    if (conversions == 1 && integer)
        std::snprintf(out, size, format, int(count));
    else
        std::snprintf(out, size, "%s", format);
}

} // namespace

// The pointer returned belongs to the record or to raceNames, so use it before either changes.
// refreshTrophyScreen treats it as a key and looks up its localised text.
const char* cBrevoldTrackMenuOptionPages::trophyRaceName(int32_t race) const
{
    // The menu file names each campaign race on its own; the race file's name,
    // which several campaign races play, stands in only where it names none.
    if (record && record->raceNames && race >= 0 && race < record->nRaceProperty) {
        const char* own = record->raceNames[race];
        // A null entry, an empty one and the literal word NULL all count as unnamed and fall
        // through to the race file's name.
        if (own && own[0] && std::strcmp(own, "NULL") != 0) return own;
    }
    return race >= 0 && size_t(race) < raceNames.size() ? raceNames[size_t(race)].c_str() : "";
}

// Rebuilds the whole page from trophyListStartIdx, so it has to run again after the list scrolls
// or a result changes.
void cBrevoldTrackMenuOptionPages::refreshTrophyScreen()
{
    static const char* method = "cBrevoldTrackMenuScript::refreshTrophyScreen";
    if (!record || !players) return;
    if (record->trophyListStartIdx < FIRST_LISTED_RACE) record->trophyListStartIdx = FIRST_LISTED_RACE;
    // The last rows stay empty past the end of the race list.
    const int32_t nRace = int32_t(NUM_CAMPAIGN_RACES);
    // This only logs; the start index is not pulled back. With a start of nRace - 4 the first four
    // rows are filled and the loop below blanks the last two.
    if (record->trophyListStartIdx + TROPHY_ROWS - 1 >= nRace) {
        KLOG_ERR(MODULE_GAME, method, "ASSERT %s %s:%d", "stmp->trophyListStartIdx + 5 < stmp->nRaceProperty",
                 __FILE__, __LINE__);
    }
    // These tables point into the record, so writing through them fills the page's texts. sizeof
    // on an element would give the size of a pointer, which is why the calls below measure field
    // 0; the six fields of a column must therefore share one size.
    char* const names[TROPHY_ROWS] = {record->trophyRaceName0, record->trophyRaceName1, record->trophyRaceName2,
                                      record->trophyRaceName3, record->trophyRaceName4, record->trophyRaceName5};
    char* const times[TROPHY_ROWS] = {record->trophyBestTime0, record->trophyBestTime1, record->trophyBestTime2,
                                      record->trophyBestTime3, record->trophyBestTime4, record->trophyBestTime5};
    char* const positions[TROPHY_ROWS] = {record->trophyPos0, record->trophyPos1, record->trophyPos2,
                                          record->trophyPos3, record->trophyPos4, record->trophyPos5};
    char* const trophies[TROPHY_ROWS] = {record->trophyTrophy0, record->trophyTrophy1, record->trophyTrophy2,
                                         record->trophyTrophy3, record->trophyTrophy4, record->trophyTrophy5};
    for (int32_t row = 0; row < TROPHY_ROWS; ++row) {
        const int32_t race = record->trophyListStartIdx + row;
        const bool listed = race < nRace;
        // 0 is no trophy, 1 bronze, 2 silver and 3 gold. A row past the end takes 0 without asking
        // the profile.
        const uint8_t trophy = listed ? players->getRaceTrophy(uint8_t(race)) : 0;
        // Each row has three icons, suffixed a to c, of which the one matching the trophy is
        // shown: gold in the first row shows trophy_icon_01c. This runs before the unlisted rows
        // are skipped, so that their icons are hidden too.
        for (int32_t k = 1; k <= 3; ++k) {
            char icon[24];
            std::snprintf(icon, sizeof(icon), "trophy_icon_%02d%c", int(row + 1), char('a' + k - 1));
            scene.setObjectVisible(icon, k == trophy);
        }
        if (!listed) {
            // Clears whatever an earlier refresh left in this row.
            names[row][0] = times[row][0] = positions[row][0] = trophies[row][0] = '\0';
            continue;
        }
        std::snprintf(names[row], sizeof(record->trophyRaceName0), "%s", localised(trophyRaceName(race)));
        const float best = players->getRaceBestTime(uint8_t(race));
        // Zero or less stands for a race without a recorded time.
        if (best <= 0.0f) {
            std::snprintf(times[row], sizeof(record->trophyBestTime0), "--:--:--");
        } else {
            // Hundredths are cut off, not rounded: 83.456 seconds gives whole 83 and hundredths
            // 45, shown as 01:23:45. Minutes wrap at 100 to stay within two digits.
            const int32_t whole = int32_t(best);
            const int32_t hundredths = int32_t((best - float(whole)) * 100.0f);
            std::snprintf(times[row], sizeof(record->trophyBestTime0), "%02d:%02d:%02d", int(whole / 60 % 100),
                          int(whole % 60), int(hundredths));
        }
        const uint8_t position = players->getRaceBestPosition(uint8_t(race));
        // One character fits: positions above 9 show their last digit's place as '+'.
        if (position == 0)
            std::snprintf(positions[row], sizeof(record->trophyPos0), "-");
        else
            std::snprintf(positions[row], sizeof(record->trophyPos0), "%c", position < 10 ? char('0' + position) : '+');
        static const char* const MEDALS[] = {"BRONZE", "SILVER", "GOLD"};
        if (trophy == 0)
            trophies[row][0] = '\0';
        else if (trophy <= 3)
            std::snprintf(trophies[row], sizeof(record->trophyTrophy0), "%s", localised(MEDALS[trophy - 1]));
    }
    // The totals run over the whole campaign, including the tutorials that the rows leave out.
    int32_t firsts = 0, golds = 0;
    for (int32_t race = 0; race < nRace; ++race) {
        firsts += players->getRaceBestPosition(uint8_t(race)) == 1 ? 1 : 0;
        golds += players->getRaceTrophy(uint8_t(race)) == 3 ? 1 : 0;
    }
    // The key is itself a usable format: without a translation localised returns it unchanged and
    // the number is still filled in, as in "7 GOLD".
    formatCount(record->trophyNumFirstPos, sizeof(record->trophyNumFirstPos), "%d FIRST POS.", firsts);
    formatCount(record->trophyNumGoldTrophy, sizeof(record->trophyNumGoldTrophy), "%d GOLD", golds);
    KLOG(trigger, MODULE_GAME, method, "Trophies from race %d: <%s> <%s> <%s> <%s> <%s> <%s>; first row %s %s; %s, %s",
         int(record->trophyListStartIdx), record->trophyRaceName0, record->trophyRaceName1, record->trophyRaceName2,
         record->trophyRaceName3, record->trophyRaceName4, record->trophyRaceName5, record->trophyBestTime0,
         record->trophyTrophy0, record->trophyNumFirstPos, record->trophyNumGoldTrophy);
}

// Shows the selected achievement in the middle of five rows, with its name and three description
// lines below. Run it again whenever the selection or an achievement's status changes.
void cBrevoldTrackMenuOptionPages::refreshAchievementScreen()
{
    if (!record || !players) return;
    // A reference, so the clamping to 0-29 is written back to the record and the selection cannot
    // run off the list.
    int32_t& selected = record->achievementListStartIdx;
    if (selected < 0) selected = 0;
    if (selected >= NUM_ACHIEVEMENTS) selected = NUM_ACHIEVEMENTS - 1;
    int32_t earned = 0;
    // A status of -1 means earned; the comparison adds 1 or 0.
    for (int32_t id = 0; id < NUM_ACHIEVEMENTS; ++id) earned += players->getAchievementStatus(uint8_t(id)) == -1;
    // The total is written out in the format and has to follow NUM_ACHIEVEMENTS.
    std::snprintf(record->achievementCompleted, sizeof(record->achievementCompleted), "%d/30", int(earned));
    // Must come before the loop, which shows the icons of the current rows but hides none.
    scene.hideAchievementIcons();
    for (int32_t k = 0; k < 5; ++k) {
        // The third row, k = 2, holds the selection. With achievement 0 selected the ids are -2,
        // -1, 0, 1 and 2, so the first two rows stay empty.
        const int32_t id = selected - 2 + k;
        char mark[24];
        std::snprintf(mark, sizeof(mark), "achi_i_%02dch", int(k + 1));
        const bool inList = id >= 0 && id < NUM_ACHIEVEMENTS;
        // Set before rows outside the list are skipped, so that their earned marks disappear as
        // well.
        scene.setObjectVisible(mark, inList && players->getAchievementStatus(uint8_t(id)) == -1);
        if (!inList) continue;
        // The row's icon stands on the row's anchor.
        char anchor[24];
        std::snprintf(anchor, sizeof(anchor), "achi_i_%02d", int(k + 1));
        scene.showAchievementIcon(uint32_t(id), anchor);
    }
    char key[48];
    std::snprintf(key, sizeof(key), "achievementName%d", int(selected));
    // The precision cuts the text to 63 characters plus the terminator. A missing text shows its
    // key, such as achievementName7.
    std::snprintf(record->achievementName, sizeof(record->achievementName), "%.63s", localised(key));
    char* const lines[3] = {record->achievementDescLine0, record->achievementDescLine1, record->achievementDescLine2};
    for (int32_t line = 0; line < 3; ++line) {
        std::snprintf(key, sizeof(key), "achievementDesc%dLine%d", int(selected), int(line));
        std::snprintf(lines[line], sizeof(record->achievementDescLine0), "%.63s", localised(key));
    }
    KLOG(trigger, MODULE_GAME, "cBrevoldTrackMenuScript::refreshAchievementScreen",
         "Achievements page: %s earned, selected <%s>", record->achievementCompleted, record->achievementName);
}
