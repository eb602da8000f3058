/*
 * Runs the menu map of territories 17 to 31: which are open, which is selected, how the cursor
 * travels between them and what each shows. The page script handles page-wide commands and reaches
 * the buttons by item name, while each button script answers for one territory. The two meet in
 * alignMouseToTerritory, which moves the cursor, sets the shared selection and makes the item
 * active. Each button's step then reads that selection to pulse its glow. A button's init must
 * have read its id and glow object before the other calls give useful results.
 */
#include "game/tarmol2/menu/tarmol2menulevelselectscript.h"
#include "kernel/kerneltimer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/tarmol2/profile/itarmol2profile.h"
#include "game/tarmol2/tarmol2.h"
#include "game/tarmol2/menu/tarmol2menuscript.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/iobject.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"

namespace {

using tPage = cTarmol2MenuLevelSelectPageScriptNativeStruct;
using tButton = cTarmol2MenuLevelSelectButtonScriptNativeStruct;
using cButton = cTarmol2MenuLevelSelectButtonScript;
constexpr uint8_t FIRST = 17, LAST = 31;
// Both values lie above LAST, so a grid entry can hold either a territory id or one of these
// markers without confusion.
constexpr uint8_t BACK = cButton::BACK, STAY = cButton::STAY;
// Seconds for one full pulse, half of it rising and half falling.
constexpr float GLOW_PERIOD = 2.5f;

// Scores for one, two and three stars, with row 0 for territory 17. Each row must rise from left
// to right, because starCount tests from the last entry down and stops at the first one reached.
const uint32_t THRESHOLDS[15][3] = {
    {8500, 17000, 24000},  {9000, 21000, 31000},  {9000, 20000, 29000},  {10500, 21500, 30500}, {10500, 22500, 32500},
    {11000, 23000, 33000}, {13000, 24000, 33000}, {11000, 22500, 32000}, {13000, 24500, 34000}, {11500, 22500, 31500},
    {11000, 23000, 33000}, {10000, 22000, 32000}, {16000, 26500, 35500}, {15000, 26500, 36500}, {47000, 58500, 85200}};
// Indexed by difficulty and multiplied into the thresholds: 17000 points for two stars become
// 25500 at difficulty 1.
const float DIFFICULTY_FACTORS[4] = {1.0f, 1.5f, 2.0f, 3.0f};

// Up, left, right, down for 17-31.
const uint8_t GRID[15][4] = {{27, BACK, 18, 26}, {28, 17, 19, 25}, {29, 18, 20, 24}, {30, 19, 21, 23}, {31, 20, 22, 22},
                             {21, 23, 21, 31},   {20, 24, 22, 30}, {19, 25, 23, 29}, {18, 26, 24, 28}, {17, 27, 25, 27},
                             {26, 26, 28, 17},   {25, 27, 29, 18}, {24, 28, 30, 19}, {23, 29, 31, 20}, {22, 30, STAY, 21}};

// Asks about the profile's active difficulty, so the answer can differ between difficulties.
// Without a profile nothing counts as completed.
bool completed(ITarmol2Profile* profile, uint8_t t)
{
    return profile && profile->getTerritoryCompleted(t, ITarmol2Profile::ACTIVE_DIFFICULTY);
}

void buttonName(char* out, size_t size, uint32_t t) { std::snprintf(out, size, "territory%u", t); }

// Reaches the menu script's record through the page's component. The result is null when the
// component or its environment is missing, so callers must test it before use.
cTarmol2MenuScriptNativeStruct* flowOf(tPage* stmp)
{
    IScriptEnvironment* environment = stmp->menuScriptComponent ? stmp->menuScriptComponent->getEnvironment() : nullptr;
    return environment ? static_cast<cTarmol2MenuScriptNativeStruct*>(environment->getParameter(cTarmol2MenuScript::RECORD_NAME))
                       : nullptr;
}

// Puts the cursor on a named instance of the level's layout. A null level or an unknown name only
// logs a warning and leaves the cursor where it was.
void moveCursorToInstance(ILevel* level, const char* name)
{
    Vector4 at;
    Matrix3 rotation;
    if (level && level->getInstancePlacement(name, &at, &rotation))
        tarmol2MoveCursorToLayout(at.x, at.y);
    else
        KLOG_WRN(MODULE_GAME, "cTarmol2MenuLevelSelectButtonScript::alignMouseToTerritory",
                 "Could not find empty instance: %s", name);
}

} // namespace

// One value shared by all buttons, so at most one territory is selected and choosing another drops
// the former without telling it.
uint8_t cTarmol2MenuLevelSelectButtonScript::selectedClassicTerritory = cTarmol2MenuLevelSelectButtonScript::NONE;

cTarmol2MenuLevelSelectPageScriptNativeStructDescription::cTarmol2MenuLevelSelectPageScriptNativeStructDescription()
{
    NATIVE_STRUCT_MEMBER(cTarmol2MenuLevelSelectPageScriptNativeStruct, level, "ILevel*");
    NATIVE_STRUCT_MEMBER(cTarmol2MenuLevelSelectPageScriptNativeStruct, profile, "ITarmol2Profile*");
    NATIVE_STRUCT_MEMBER(cTarmol2MenuLevelSelectPageScriptNativeStruct, menuScriptComponent, "IScriptComponent*");
    addTailPadding(sizeof(cTarmol2MenuLevelSelectPageScriptNativeStruct));
}

// Describes the button record field by field for the script system. The type names are strings
// kept by hand, so a change to the struct must be repeated here.
cTarmol2MenuLevelSelectButtonScriptNativeStructDescription::cTarmol2MenuLevelSelectButtonScriptNativeStructDescription()
{
#define MEMBER(field, type) NATIVE_STRUCT_MEMBER(cTarmol2MenuLevelSelectButtonScriptNativeStruct, field, type)
    MEMBER(level, "ILevel*");
    MEMBER(node, "IXmlProcessor::IXmlNode*");
    MEMBER(view, "IView*");
    MEMBER(mainRenderTarget, "IRenderTarget*");
    MEMBER(profile, "ITarmol2Profile*");
    MEMBER(glowObject, "IObject*");
    MEMBER(glowTimer, "float");
    MEMBER(territoryId, "uint8");
    // One byte of id and these three fill up four bytes after the float, so the gap behind the id
    // is a named member.
    MEMBER(padding, "char[3]");
#undef MEMBER
    addTailPadding(sizeof(cTarmol2MenuLevelSelectButtonScriptNativeStruct));
}

// Territories open in a chain: 17 is open even without a profile, and 18 to 31 need the one before
// completed. The id comes in as 32 bits and is range-checked before it is narrowed, so 273 is
// refused and does not wrap round to 17.
bool cButton::isUnlocked(ITarmol2Profile* profile, uint32_t territoryId)
{
    if (territoryId == FIRST) return true;
    if (territoryId > FIRST && territoryId <= LAST) return completed(profile, uint8_t(territoryId - 1));
    return false;
}

// Returns 0 to 3 stars. For territory 17 at difficulty 1 the limits are 12750, 25500 and 36000, so
// a best score of 26000 misses the third and returns 2. At difficulty 0 the same score passes
// 24000 and returns 3.
uint32_t cButton::starCount(uint8_t territoryId, uint32_t bestScore, uint8_t difficulty)
{
    // Ids outside 17 to 31 have no row in the table and fall back to the general limits below.
    const uint32_t* row = territoryId >= FIRST && territoryId <= LAST ? THRESHOLDS[territoryId - FIRST] : nullptr;
    static const uint32_t MAP_ROW[3] = {5000, 10000, 15000};
    if (!row) row = MAP_ROW;
    // The mask keeps the index inside the four factors; a difficulty of 4 would read entry 0.
    const float factor = DIFFICULTY_FACTORS[difficulty & 3];
    // Goes from three stars down, so the first limit met is the highest one earned. The comparison
    // uses double because large 32-bit scores are not exact in a float.
    for (uint32_t n = 3; n > 0; --n)
        if (double(bestScore) >= double(factor) * double(row[n - 1])) return n;
    return 0;
}

// Looks up the grid, which winds like a snake: 17 to 21 run rightwards, 22 to 26 come back
// leftwards beneath them, and 27 to 31 run rightwards again. Hence down from 17 is 26, and down
// from 27 wraps to 17. Locks are not considered here; the caller checks them.
uint8_t cButton::neighbour(uint8_t territoryId, int32_t direction)
{
    if (territoryId < FIRST || territoryId > LAST || direction < 0 || direction > 3) return STAY;
    return GRID[territoryId - FIRST][direction];
}

void cTarmol2MenuLevelSelectPageScript::init(IScriptEnvironment*) { tarmol2CallMenuItem("previousMap", "setVisible", "false"); }

// Takes the first territory that is open but not completed. With 17 and 18 completed this is 19;
// when all are completed the cursor goes to 31.
void cTarmol2MenuLevelSelectPageScript::alignMouseToNextClassic(tPage* stmp)
{
    uint8_t chosen = LAST;
    for (uint8_t t = FIRST; t <= LAST; ++t) {
        char id[32];
        std::snprintf(id, sizeof(id), "territory%02u", unsigned(t));
        char text[8];
        std::snprintf(text, sizeof(text), "%u", unsigned(t));
        // The button answers 1 for open and -1 for locked, so the result must be compared with 1
        // and not merely tested for non-zero.
        if (tarmol2CallMenuItem(id, "isTerritoryUnlocked", text) == 1 && !completed(stmp->profile, t)) {
            chosen = t;
            break;
        }
    }
    char id[32], text[8];
    buttonName(id, sizeof(id), chosen);
    std::snprintf(text, sizeof(text), "%u", unsigned(chosen));
    tarmol2CallMenuItem(id, "alignMouseToTerritory", text);
}

// Dispatches by name. An unknown name, a missing record or a null name returns 0, which keeps them
// apart from the 1 and -1 of the handled calls.
int32_t cTarmol2MenuLevelSelectPageScript::callFunction(IScriptEnvironment* environment, const char* name,
                                                        const char* text)
{
    auto* stmp = static_cast<tPage*>(getRecord(environment));
    if (!stmp || !name) return 0;
    if (std::strcmp(name, "alignMouseToNextChallangingTerritory") == 0) {
        alignMouseToNextClassic(stmp);
        return 1;
    }
    if (std::strcmp(name, "backButtonOnKey") == 0) {
        // Here the text is a bare key number, without the state that the other key handlers read.
        // Any of the four directions leaves the back button for the next territory to play.
        const int32_t control = tarmol2KeyControl(text ? uint32_t(std::strtoul(text, nullptr, 10)) : 0);
        if (control < 0 || control > 3) return -1;
        alignMouseToNextClassic(stmp);
        return 1;
    }
    if (std::strcmp(name, "onShow") == 0) {
        tarmol2CallMenuItem("previousMap", "setVisible", "false");
        if (stmp->profile) stmp->profile->setMapPage(1);
        cTarmol2::submitLeaderboardScores();
        alignMouseToNextClassic(stmp);
        KLOG_MSG(MODULE_GAME, "cTarmol2MenuLevelSelectPageScript::onShow", "Map of the classic levels shown");
        return 1;
    }
    // Passes the hide on to all fifteen buttons. A missing one is logged and skipped, so the rest
    // are still hidden.
    if (std::strcmp(name, "onHide") == 0) {
        for (uint32_t t = FIRST; t <= LAST; ++t) {
            char id[32];
            buttonName(id, sizeof(id), t);
            if (!tarmol2MenuComponent(id))
                KLOG_WRN(MODULE_GAME, "cTarmol2MenuLevelSelectPageScript::onHide", "Territory not found: %s", id);
            else
                tarmol2CallMenuItem(id, "onHide", "");
        }
        return 1;
    }
    if (std::strcmp(name, "onLevelSelectKey") == 0) return 1;
    if (std::strcmp(name, "previousMapOnKey") == 0) {
        uint32_t key = 0, state = 0;
        if (!tarmol2ReadKey(text, &key, &state, "cTarmol2MenuLevelSelectPageScript::previousMapOnKey")) return -1;
        // Only state 1 acts; other states are answered with 1 and move nothing.
        if (state != 1) return 1;
        const int32_t control = tarmol2KeyControl(key);
        // Right leads from this item to territory 17.
        if (control == 2) tarmol2CallMenuItem("territory17", "alignMouseToTerritory", "17");
        return control == 2 || control == 4 ? -1 : 1;
    }
    if (std::strcmp(name, "startLevel") == 0) {
        tarmol2PlayCue("menu_select");
        // The territory is stored before the start sequence is requested. Without a menu record
        // the sequence is still requested, but no choice is written; a null text selects 17.
        if (cTarmol2MenuScriptNativeStruct* flow = flowOf(stmp)) {
            flow->territoryId = uint8_t(text ? std::strtoul(text, nullptr, 10) : FIRST);
            flow->castleId = 0;
        }
        tarmol2MenuCommand("runSequence", "startTerritory");
        return 1;
    }
    if (std::strcmp(name, "stopGlow") == 0) {
        // The selection is shared, so asking any one button clears it for all; territory 17 merely
        // serves as the address.
        if (!tarmol2MenuComponent("territory17")) {
            KLOG_WRN(MODULE_GAME, "cTarmol2MenuLevelSelectPageScript::stopGlow", "Could not found scriptComponent: territory17");
            return -1;
        }
        return tarmol2CallMenuItem("territory17", "stopGlow", "");
    }
    if (std::strcmp(name, "showMapPackFinished") == 0) {
        cTarmol2MenuScriptNativeStruct* flow = flowOf(stmp);
        // Goes on only after a first conquest of territory 31 outside zombie mode. Replaying 31
        // once it was conquered therefore does not bring the page up again.
        if (cTarmol2::isZombieMode() || !flow || flow->territoryId != LAST || flow->wasPreviouslyConquered ||
            !flow->justConquered)
            return 1;
        bool all = true;
        // Conquering the last territory is not enough by itself: all fifteen must be completed at
        // the active difficulty.
        for (uint8_t t = FIRST; t <= LAST; ++t) all = all && completed(stmp->profile, t);
        if (all) tarmol2MenuCommand("setPage", "'map1Finished', false");
        return 1;
    }
    if (std::strcmp(name, "showClassicsUnlockedIfNeeded") == 0) {
        // The flag lives in the profile and is set below once the page has been requested, so each
        // profile gets the announcement once.
        if (!stmp->profile || stmp->profile->getClassicsUnlockedShown()) return 1;
        tarmol2MoveCursorToViewFraction(0.5f, 0.575f);
        tarmol2MenuCommand("setPage", "'classicsUnlocked', false");
        stmp->profile->setClassicsUnlockedShown();
        KLOG_MSG(MODULE_GAME, "cTarmol2MenuLevelSelectPageScript::callFunction", "Classic levels announced");
        return 1;
    }
    return 0;
}

void cButton::init(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tButton*>(getRecord(environment));
    if (!stmp) return;
    const char* id = stmp->node ? stmp->node->getPropertyString("id") : nullptr;
    unsigned t = 0;
    // The button learns its territory from its node id, such as "territory20". If that fails, init
    // stops before setting the id or the glow object.
    if (!id || std::sscanf(id, "territory%u", &t) != 1) {
        KLOG_WRN(MODULE_GAME, "cTarmol2MenuLevelSelectButtonScript::init", "Could not read territory id from node id: %s",
                 id ? id : "");
        return;
    }
    stmp->territoryId = uint8_t(t);
    char glow[48];
    // Scene objects count from zero: territory 20 uses glow 03.
    std::snprintf(glow, sizeof(glow), "mapClassics_territoryGlow_%02u", unsigned(t - FIRST));
    stmp->glowObject = stmp->level ? stmp->level->getInstanceByName(glow) : nullptr;
    tarmol2SetObjectAlpha(stmp->glowObject, 0.0f);
}

void cButton::step(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tButton*>(getRecord(environment));
    if (!stmp || !stmp->glowObject || !isUnlocked(stmp->profile, stmp->territoryId)) return;
    const bool chosen = selectedClassicTerritory == stmp->territoryId;
    // A deselected button keeps running until its timer reaches zero, so the glow fades out and
    // does not break off.
    if (!chosen && stmp->glowTimer <= 0.0f) return;
    stmp->glowTimer -= cWin32KernelTimer::frameSeconds();
    // The timer counts down. A selected button adds a whole period to the remainder, which keeps
    // the overshoot of the last frame; any other stops at zero.
    if (stmp->glowTimer <= 0.0f) stmp->glowTimer = chosen ? stmp->glowTimer + GLOW_PERIOD : 0.0f;
    // Alpha follows a triangle over the period: 2.0 seconds left gives 0.5, the middle is the
    // peak, and 0.5 seconds left gives 0.5 again.
    tarmol2SetObjectAlpha(stmp->glowObject,
                          stmp->glowTimer < GLOW_PERIOD * 0.5f ? stmp->glowTimer : GLOW_PERIOD - stmp->glowTimer);
}

// Controls 0 to 3 move through the grid, 4 starts this territory and 5 leaves for the menu. Keys
// it does not use, and states other than 1, return -1.
int32_t cButton::onLevelSelectKey(tButton* stmp, const char* text)
{
    uint32_t key = 0, state = 0;
    if (!tarmol2ReadKey(text, &key, &state, "cTarmol2MenuLevelSelectButtonScript::onLevelSelectKey")) return -1;
    if (state != 1) return -1;
    const int32_t control = tarmol2KeyControl(key);
    if (control >= 0 && control <= 3) {
        const uint8_t target = neighbour(stmp->territoryId, control);
        if (target == BACK) {
            moveCursorToInstance(stmp->level, "mapClassics_button_artalom");
            return -1;
        }
        // A locked neighbour leaves cursor and selection alone and plays no cue, yet the key still
        // counts as handled. From 17, up reaches 27 only once 26 is completed.
        if (target != STAY && target != stmp->territoryId && isUnlocked(stmp->profile, target)) {
            char id[32], arg[8];
            buttonName(id, sizeof(id), target);
            std::snprintf(arg, sizeof(arg), "%u", unsigned(target));
            tarmol2CallMenuItem(id, "alignMouseToTerritory", arg);
            tarmol2PlayCue("menu_move");
        }
        return 1;
    }
    if (control == 4) {
        char arg[8];
        std::snprintf(arg, sizeof(arg), "%u", unsigned(stmp->territoryId));
        tarmol2MenuCommand("startLevel", arg);
        return 1;
    }
    if (control == 5) {
        tarmol2MenuCommand("runSequence", "backToMenu");
        return 1;
    }
    return -1;
}

int32_t cButton::callFunction(IScriptEnvironment* environment, const char* name, const char* text)
{
    auto* stmp = static_cast<tButton*>(getRecord(environment));
    if (!stmp || !name) return 0;
    const uint8_t t = stmp->territoryId;
    // Zero-based number used in the names of the scene objects, so territory 17 gives 00.
    const unsigned k = unsigned(t >= FIRST ? t - FIRST : 0);
    char object[48];
    if (std::strcmp(name, "alignMouseToTerritory") == 0) {
        // Works with the id in the text, or the button's own when there is none. It does not test
        // the lock, so callers choose an open territory first.
        const unsigned id = text ? unsigned(std::strtoul(text, nullptr, 10)) : t;
        std::snprintf(object, sizeof(object), "mapClassics_counter_%02u", id >= FIRST ? id - FIRST : 0u);
        moveCursorToInstance(stmp->level, object);
        selectedClassicTerritory = uint8_t(id);
        char item[32];
        buttonName(item, sizeof(item), id);
        tarmol2MenuCommand("setActiveItem", item);
        return 1;
    }
    if (std::strcmp(name, "isTerritoryUnlocked") == 0) {
        // A null text becomes -1, which stands for the button's own territory.
        const long id = text ? std::strtol(text, nullptr, 10) : -1;
        KASSERT(MODULE_GAME, "cTarmol2MenuLevelSelectButtonScript::isTerritoryUnlocked", id <= 31);
        return isUnlocked(stmp->profile, id == -1 ? t : uint32_t(id)) ? 1 : -1;
    }
    if (std::strcmp(name, "onLevelSelectKey") == 0) return onLevelSelectKey(stmp, text);
    if (std::strcmp(name, "onMouseEnter") == 0) {
        // A locked territory cannot become the selection through the mouse.
        if (!isUnlocked(stmp->profile, t)) return -1;
        selectedClassicTerritory = t;
        return 1;
    }
    if (std::strcmp(name, "onMouseClick") == 0) return isUnlocked(stmp->profile, t) ? 1 : -1;
    if (std::strcmp(name, "stopGlow") == 0) {
        // Only the selection is cleared; step lets the running pulse end by itself.
        selectedClassicTerritory = NONE;
        return 1;
    }
    if (std::strcmp(name, "onShow") == 0) {
        const bool done = completed(stmp->profile, t), open = isUnlocked(stmp->profile, t);
        std::snprintf(object, sizeof(object), "mapClassics_territory_%02u", k);
        tarmol2ShowInstance(stmp->level, object, done);
        std::snprintf(object, sizeof(object), "sword_%02u", k);
        // The sword marks a territory that is open but not yet completed, so it disappears once
        // the conquered picture is shown.
        tarmol2CallMenuItem(object, "setVisible", open && !done ? "true" : "false");
        std::snprintf(object, sizeof(object), "crownPerfect_%02u", k);
        tarmol2CallMenuItem(object, "setVisible", stmp->profile && stmp->profile->getLevelPerfect(t, 0) ? "true" : "false");
        tarmol2ShowObject(stmp->level, stmp->glowObject, open);
        const uint8_t difficulty = stmp->profile ? stmp->profile->getDifficulty() : 0;
        const uint32_t best = stmp->profile ? stmp->profile->getLevelBestScore(t, 0, ITarmol2Profile::ACTIVE_DIFFICULTY) : 0;
        const uint32_t stars = starCount(t, best, difficulty);
        for (uint32_t j = 0; j < 3; ++j) {
            std::snprintf(object, sizeof(object), "mapClassics_star_%02u_%u", k, j);
            // Two stars show images 0 and 1 and hide 2. In zombie mode all three stay hidden.
            tarmol2ShowInstance(stmp->level, object, j < stars && !cTarmol2::isZombieMode());
        }
        // A tiny positive rest makes step run for an unselected open button too, which brings its
        // glow to alpha zero.
        stmp->glowTimer = 0.01f;
        return 1;
    }
    if (std::strcmp(name, "onHide") == 0) {
        // Clears the selection only if it is this button's own, so hiding one button does not
        // deselect another.
        if (selectedClassicTerritory == t) selectedClassicTerritory = NONE;
        std::snprintf(object, sizeof(object), "mapClassics_territory_%02u", k);
        tarmol2ShowInstance(stmp->level, object, false);
        std::snprintf(object, sizeof(object), "sword_%02u", k);
        tarmol2CallMenuItem(object, "setEnabled", "false");
        std::snprintf(object, sizeof(object), "crownPerfect_%02u", k);
        tarmol2CallMenuItem(object, "setEnabled", "false");
        tarmol2ShowObject(stmp->level, stmp->glowObject, false);
        for (uint32_t j = 0; j < 3; ++j) {
            std::snprintf(object, sizeof(object), "mapClassics_star_%02u_%u", k, j);
            tarmol2ShowInstance(stmp->level, object, false);
        }
        return 1;
    }
    return 0;
}
