/*
 * Turns menu events into changes on the two achievement pages. callFunction takes an event by name
 * and passes its text to the code that redraws a page, describes an icon or moves the selection.
 * Key events run through readKey to a direction, and from there along a fixed table to another
 * icon, a page button or the back button. The record carries the state between calls: the page,
 * the framed achievement (-1 for none) and the three texts. init looks up the frame and the back
 * button, and the other methods cope with either being null.
 */
#include "game/tarmol2/menu/tarmol2menuachievementspagescript.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/tarmol2/profile/itarmol2profile.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/iobject.h"
#include "implementation/script/iscriptenvironment.h"

namespace {

using tRecord = cTarmol2MenuAchievementsPageScriptNativeStruct;
using cPage = cTarmol2MenuAchievementsPageScript;
constexpr uint8_t NUM = ITarmol2Profile::NUM_TARMOL2_ACHIEVEMENTS;

// Achievements missing from this list belong to page 0, so a new one for page 1 must be added here
// as well as to the neighbour table.
const uint8_t PAGE_ONE[] = {1, 11, 13, 14, 18, 20, 21, 22, 23, 24, 25};

// Left, down, right, up.
const uint8_t NEIGHBOURS[NUM][4] = {
    {17, 8, 2, 4},    {14, 23, 11, 23}, {0, 240, 5, 10},  {16, 7, 9, 5},    {12, 0, 10, 8},    {2, 3, 6, 7},
    {5, 9, 17, 15},   {242, 5, 15, 3},  {19, 4, 16, 0},   {3, 15, 19, 6},   {4, 2, 241, 16},   {1, 18, 13, 18},
    {15, 17, 4, 19},  {11, 20, 24, 240}, {24, 22, 1, 22}, {7, 6, 12, 9},    {8, 10, 3, 240},   {6, 19, 0, 12},
    {23, 11, 20, 11}, {9, 12, 8, 17},   {18, 240, 241, 13}, {242, 25, 22, 24}, {21, 14, 23, 14}, {22, 1, 18, 1},
    {13, 21, 14, 25}, {25, 24, 25, 21}};

// The menu item has the same id as the icon's level instance, with two digits: 7 becomes
// "achi_07".
void itemEnabled(uint8_t achievement, bool enabled)
{
    char id[16];
    std::snprintf(id, sizeof(id), "achi_%02d", int(achievement));
    tarmol2CallMenuItem(id, "setEnabled", enabled ? "true" : "false");
}

void setActive(const char* id) { tarmol2MenuCommand("setActiveItem", id); }

// Gives false for text that cannot be read and for key events whose state is not 1, and leaves
// control untouched then. On success control uses the direction codes of neighbour.
bool readKey(const char* text, int32_t* control, const char* method)
{
    uint32_t key = 0, state = 0;
    if (!tarmol2ReadKey(text, &key, &state, method) || state != 1) return false;
    *control = tarmol2KeyControl(key);
    return true;
}

void backMove(tRecord* stmp, const char* text);

// Leads back to the icons whose table entry points at the back button: 2 and 20 by down, 16 and 13
// by up. Up and down therefore run in a ring through the button, and a changed table needs the
// same change here.
int32_t onBackKey(tRecord* stmp, const char* text)
{
    int32_t control = 0;
    if (!readKey(text, &control, "cTarmol2MenuAchievementsPageScript::onBackKey")) return -1;
    switch (control) {
    case 0: setActive(stmp->pageId == 0 ? "achi_02" : "achi_20"); return 1;
    case 1: setActive("achievements_prevPage"); return 1;
    case 2: setActive("achievements_nextPage"); return 1;
    case 3: setActive(stmp->pageId == 0 ? "achi_16" : "achi_13"); return 1;
    default: return -1;
    }
}

// Without a back button in the level the key acts as if the button already had the focus, so the
// move passes over it to the icon or page button beyond.
void backMove(tRecord* stmp, const char* text)
{
    if (stmp->backButtonObj)
        setActive("achievements_back");
    else
        onBackKey(stmp, text);
}

} // namespace

cTarmol2MenuAchievementsPageScriptNativeStructDescription::cTarmol2MenuAchievementsPageScriptNativeStructDescription()
{
#define MEMBER(field, type) NATIVE_STRUCT_MEMBER(cTarmol2MenuAchievementsPageScriptNativeStruct, field, type)
    MEMBER(level, "ILevel*");
    MEMBER(profile, "ITarmol2Profile*");
    MEMBER(highlightObject, "IObject*");
    MEMBER(backButtonObj, "IObject*");
    MEMBER(achievementId, "int8");
    MEMBER(pageId, "uint8");
    MEMBER(padding, "char[2]");
    MEMBER(achiName, "char[128]");
    MEMBER(achiDesc0, "char[128]");
    MEMBER(achiDesc1, "char[128]");
#undef MEMBER
    // With 8-byte pointers the fields end at byte 420 and the struct at 424; the four bytes
    // between are described here so that the description matches getStructSize.
    addTailPadding(sizeof(cTarmol2MenuAchievementsPageScriptNativeStruct));
}

uint8_t cPage::pageOf(uint8_t achievement)
{
    for (uint8_t a : PAGE_ONE)
        if (a == achievement) return 1;
    return 0;
}

// Returns the input itself for an achievement or direction out of range, so a bad key leaves the
// selection where it is. The result may also be one of the button codes, which callers must sort
// out before using it as an achievement.
uint8_t cPage::neighbour(uint8_t achievement, int32_t direction)
{
    // The table stores left, down, right, up while directions count up, left, right, down.
    // Direction 3 from achievement 2 reads column 1 and finds 240, the back button.
    static const int32_t COLUMN[4] = {3, 0, 2, 1}; // up, left, right, down
    if (achievement >= NUM || direction < 0 || direction > 3) return achievement;
    const uint8_t target = NEIGHBOURS[achievement][COLUMN[direction]];
    // From 21, down finds 25 in the table and is sent on to 24; from 24, up finds 25 and is sent
    // to 21.
    if (target != 25) return target;
    // The last achievement is skipped: up goes on to 21, down to 24.
    return direction == 0 ? 21 : direction == 3 ? 24 : 25;
}

IScriptEnvironment* cPage::createEnvironment()
{
    IScriptEnvironment* environment = cTarmol2Script::createEnvironment();
    // Zero would mean that achievement 0 is selected, so the empty selection has to be set
    // explicitly.
    if (auto* stmp = static_cast<tRecord*>(getRecord(environment))) stmp->achievementId = -1;
    return environment;
}

void cPage::init(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp || !stmp->level) return;
    stmp->highlightObject = stmp->level->getInstanceByName("achi_hlight");
    stmp->backButtonObj = stmp->level->getInstanceByName("achievements_backButton");
}

// Brings the level and the menu in line with pageId. It must run after each change of that field,
// since nothing else here switches the icons and their menu items.
void cPage::refreshPage(tRecord* stmp)
{
    ILevel* level = stmp->level;
    // The frame may still surround an icon of the page being left, so it is hidden first.
    tarmol2ShowObject(level, stmp->highlightObject, false);
    for (uint32_t i = 0; i < 2; ++i) {
        char name[40];
        std::snprintf(name, sizeof(name), "achievement_notearned%02u", i);
        tarmol2ShowInstance(level, name, i == stmp->pageId);
    }
    for (uint8_t i = 0; i < NUM; ++i) {
        char name[24];
        std::snprintf(name, sizeof(name), "achi_%02d", int(i));
        IObject* object = level ? level->getInstanceByName(name) : nullptr;
        if (!object) continue;
        const bool here = pageOf(i) == stmp->pageId;
        // An unearned icon stays hidden, but its item is still enabled below, so it can be
        // selected and described. Without a profile no icon counts as earned.
        tarmol2ShowObject(level, object, here && stmp->profile && stmp->profile->getAchievementCompleted(i));
        if (i == 25) tarmol2ShowInstance(level, "achi_25_locked", false);
        itemEnabled(i, here);
    }
}

// Selects an achievement for both the mouse and the keys: stores it, moves the frame onto its icon
// and fills the three texts. The text must be a decimal number and not null.
void cPage::showAchievementInfo(tRecord* stmp, const char* text)
{
    const long id = std::strtol(text, nullptr, 10);
    stmp->achievementId = int8_t(id);
    char name[24];
    std::snprintf(name, sizeof(name), "achi_%02u", unsigned(id & 0xFF));
    IObject* icon = stmp->level ? stmp->level->getInstanceByName(name) : nullptr;
    float at[3];
    if (stmp->highlightObject && icon && tarmol2ObjectPosition(icon, at)) {
        tarmol2ShowObject(stmp->level, stmp->highlightObject, true);
        tarmol2MoveObject(stmp->highlightObject, at[0], at[1], 7.0f);
    }
    // The range is tested before the profile is asked, because the number comes from outside as
    // text.
    const bool earned = id >= 0 && id < NUM && stmp->profile && stmp->profile->getAchievementCompleted(uint8_t(id));
    // Achievements 18 and 20 stay secret until earned: the name reads "?" and both description
    // lines are cleared, so nothing of the previous selection remains.
    if ((id == 18 || id == 20) && !earned) {
        std::snprintf(stmp->achiName, sizeof(stmp->achiName), "?");
        stmp->achiDesc0[0] = stmp->achiDesc1[0] = '\0';
        return;
    }
    char key[64];
    // The key is built from the text as given, not from the parsed number: "7" looks up achiName7,
    // "07" would look up achiName07. The limit of 40 characters keeps the longest key, with its
    // suffix, inside the buffer.
    std::snprintf(key, sizeof(key), "achiName%.40s", text);
    std::snprintf(stmp->achiName, sizeof(stmp->achiName), "%s", tarmol2LocText(key));
    std::snprintf(key, sizeof(key), "achiDesc%.40s_0", text);
    std::snprintf(stmp->achiDesc0, sizeof(stmp->achiDesc0), "%s", tarmol2LocText(key));
    std::snprintf(key, sizeof(key), "achiDesc%.40s_1", text);
    std::snprintf(stmp->achiDesc1, sizeof(stmp->achiDesc1), "%s", tarmol2LocText(key));
}

// Moves the selection one step. A move to another icon goes straight to showAchievementInfo
// without changing the menu's active item; only moves to a button do that. Returns -1 when nothing
// is selected or the key is no direction.
int32_t cPage::onAchievementKey(tRecord* stmp, const char* text)
{
    if (stmp->achievementId == -1) return -1;
    int32_t control = 0;
    if (!readKey(text, &control, "cTarmol2MenuAchievementsPageScript::onAchievementKey")) return -1;
    if (control < 0 || control > 3) return -1;
    const uint8_t target = neighbour(uint8_t(stmp->achievementId), control);
    if (target == BACK) {
        backMove(stmp, text);
    } else if (target == NEXT_PAGE) {
        setActive("achievements_nextPage");
    } else if (target == PREVIOUS_PAGE) {
        setActive("achievements_prevPage");
    } else {
        char id[8];
        // Written without a leading zero, since this text also becomes part of the localisation
        // keys.
        std::snprintf(id, sizeof(id), "%u", unsigned(target));
        showAchievementInfo(stmp, id);
    }
    return 1;
}

void cPage::changePage(tRecord* stmp, const char* text)
{
    const long d = text ? std::strtol(text, nullptr, 10) : 0;
    KASSERT(MODULE_GAME, "cTarmol2MenuAchievementsPageScript::changePage", d == -1 || d == 1);
    // Calculated in a signed type, so going back from page 0 gives -1 and is refused by the range
    // test instead of wrapping to 255. There is no wrap from the last page to the first either.
    const long page = long(stmp->pageId) + d;
    if (page != 0 && page != 1) return;
    stmp->pageId = uint8_t(page);
    refreshPage(stmp);
}

// Answers 1 for an event it handled, -1 for one it knows but could not use, and 0 for a name it
// does not know.
int32_t cPage::callFunction(IScriptEnvironment* environment, const char* name, const char* text)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp || !name) return 0;
    if (std::strcmp(name, "onShow") == 0) {
        refreshPage(stmp);
        // The page opens on its first icon, framed and named, so that the
        // arrow keys walk the icons at once; a player who never touches the
        // mouse would otherwise start on the back button, whose Left and
        // Right lead to the page buttons and show nothing.
        setActive(stmp->pageId == 0 ? "achi_00" : "achi_01");
        return 1;
    }
    if (std::strcmp(name, "onAchievementEnter") == 0) {
        if (!text || !*text) return -1;
        showAchievementInfo(stmp, text);
        return 1;
    }
    if (std::strcmp(name, "onAchievementLeave") == 0) {
        tarmol2ShowObject(stmp->level, stmp->highlightObject, false);
        stmp->achiName[0] = stmp->achiDesc0[0] = stmp->achiDesc1[0] = '\0';
        // With the selection empty, later achievement keys are turned down until another icon is
        // entered.
        stmp->achievementId = -1;
        return 1;
    }
    if (std::strcmp(name, "onAchievementKey") == 0) return onAchievementKey(stmp, text);
    if (std::strcmp(name, "onBackKey") == 0) return onBackKey(stmp, text);
    if (std::strcmp(name, "onPrevPageKey") == 0 || std::strcmp(name, "onNextPageKey") == 0) {
        // The third letter tells the two names apart: 'P' in onPrevPageKey, 'N' in onNextPageKey.
        const bool previous = name[2] == 'P';
        int32_t control = 0;
        if (!readKey(text, &control, "cTarmol2MenuAchievementsPageScript::onPageKey")) return -1;
        if (control == 0 || control == 3) {
            backMove(stmp, text);
            return 1;
        }
        if (control == 1) {
            // Left and right form a ring through both buttons and the icon row. The icons named
            // here are those whose table entry points back at the button: 10 and 20 to the next
            // page, 7 and 21 to the previous one.
            setActive(previous ? "achievements_nextPage" : (stmp->pageId == 0 ? "achi_10" : "achi_20"));
            return 1;
        }
        if (control == 2) {
            setActive(previous ? (stmp->pageId == 0 ? "achi_07" : "achi_21") : "achievements_prevPage");
            return 1;
        }
        return -1;
    }
    if (std::strcmp(name, "changePage") == 0) {
        changePage(stmp, text);
        return 1;
    }
    return 0;
}
