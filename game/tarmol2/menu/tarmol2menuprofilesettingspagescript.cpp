/*
 * Drives the page that shows a player's progress and statistics, its four difficulty buttons and
 * the question asked before progress is deleted. The three scripts hold their state in named
 * parameters and reach each other through menu item ids and menu commands. When the page is shown,
 * it fills its fields from the profile and tells each button whether it is selected. A chosen
 * button writes its difficulty to the profile, then updates all four buttons. Deleting takes two
 * steps: the page stores the difficulty in the box's parameters and opens the box, and only the
 * box touches the profile.
 */
#include "game/tarmol2/menu/tarmol2menuprofilesettingspagescript.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/text/text.h"
#include "game/tarmol2/profile/itarmol2profile.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/iobject.h"
#include "implementation/kernel/keycodes.h"
#include "implementation/script/iscriptenvironment.h"

namespace {

constexpr int32_t P = SCRIPT_PARAMETER_POINTER_11, I = SCRIPT_PARAMETER_INT32, F = SCRIPT_PARAMETER_FLOAT,
                  T = SCRIPT_PARAMETER_TEXT;

// The code finds these by name, and onShow builds progress0 to progress3 from the difficulty
// number, so renaming one here without its lookup makes the write silently do nothing.
const tTarmol2Parameter PAGE_PARAMETERS[] = {
    {I, "isPageActive", 0}, {T, "gender", 0},    {T, "playername", 0}, {P, "level", 0},
    {P, "profile", 0},      {I, "progress0", 0}, {I, "progress1", 0},  {I, "progress2", 0},
    {I, "progress3", 0},    {I, "isComingFromFinalWin", 0}, {I, "towers", 0}, {I, "monsters", 0},
    {I, "powerups", 0},     {F, "captures", 0},  {F, "distance", 0},
};

const tTarmol2Parameter BUTTON_PARAMETERS[] = {
    {I, "difficulty", 0}, {I, "isSelected", 0}, {P, "level", 0},     {P, "object", 0},      {P, "profile", 0},
    {P, "text", 0},       {P, "highlightObject", 0}, {P, "leafObject", 0}, {F, "leafX", 0},
};

// The page's deleteProgress call fills in difficulty before the box opens.
const tTarmol2Parameter BOX_PARAMETERS[] = {{I, "difficulty", 0}, {P, "profile", 0}};

// Indexed by difficulty. onShow sends a button its state only if the matching object exists in the
// level.
const char* const DIFFICULTY_MARKERS[4] = {"profileSettings_difficultyEasy", "profileSettings_difficultyNormal",
                                            "profileSettings_difficultyHard", "profileSettings_difficultyImpossible"};
// Indexed by difficulty, as red, green, blue and alpha. The last row is opaque black, which is why
// select and unselect also recolour the label of difficulty 3.
const float HIGHLIGHT_COLOURS[4][4] = {
    {0.564706f, 0.768627f, 0.0f, 1.0f}, {1.0f, 0.611765f, 0.0f, 1.0f}, {1.0f, 0.301961f, 0.0f, 1.0f}, {0, 0, 0, 1}};

// Builds the button's menu id from its number: 2 gives profileSettings_difficulty2. The longest
// int still fits, with 26 letters, 11 characters and the terminator making 38 of 40 bytes.
void sendToButton(int32_t difficulty, const char* function)
{
    char id[40];
    std::snprintf(id, sizeof(id), "profileSettings_difficulty%d", int(difficulty));
    tarmol2CallMenuItem(id, function, "");
}

} // namespace

cTarmol2MenuProfileSettingsPageScript::cTarmol2MenuProfileSettingsPageScript()
    : cTarmol2MenuParameterScript("cTarmol2MenuProfileSettingsPageScript", PAGE_PARAMETERS,
                                  uint32_t(sizeof(PAGE_PARAMETERS) / sizeof(PAGE_PARAMETERS[0])))
{
}

// Starts with the flag down, so step opens nothing until something sets it to 1.
void cTarmol2MenuProfileSettingsPageScript::init(IScriptEnvironment* environment)
{
    if (int32_t* flag = tarmol2Int(environment, "isComingFromFinalWin")) *flag = 0;
}

// Opens the box once per raised flag. A flag raised while the page is hidden stays up until the
// page is active, and clearing it here keeps the box from opening again on the next step.
void cTarmol2MenuProfileSettingsPageScript::step(IScriptEnvironment* environment)
{
    const int32_t* active = tarmol2Int(environment, "isPageActive");
    int32_t* fromFinalWin = tarmol2Int(environment, "isComingFromFinalWin");
    if (!active || !*active || !fromFinalWin || *fromFinalWin != 1) return;
    tarmol2MenuCommand("setPage", "'msgBoxTryOtherDifficulty', false");
    *fromFinalWin = 0;
}

// Weighs each territory by its castles, and a territory counts in full or not at all. With
// territories of 10, 6 and 4 castles and only the first completed, the result is 10 * 100 / 20 =
// 50. The division rounds down, so 1 of 3 gives 33, and having no castles gives 0 instead of a
// division by zero.
uint32_t cTarmol2MenuProfileSettingsPageScript::progressPercent(ITarmol2Profile* profile, uint8_t difficulty)
{
    if (!profile) return 0;
    uint32_t total = 0, done = 0;
    for (uint8_t t = 0; t < ITarmol2Profile::NUM_TARMOL2_TERRITORIES; ++t) {
        const uint32_t castles = profile->getNumTerritoryCastles(t);
        total += castles;
        if (profile->getTerritoryCompleted(t, difficulty)) done += castles;
    }
    return total > 0 ? done * 100u / total : 0u;
}

// Refreshes everything from the profile each time the page appears. Without a profile it returns
// early and leaves the fields and isPageActive as they were.
void cTarmol2MenuProfileSettingsPageScript::onShow(IScriptEnvironment* environment)
{
    auto* profile = tarmol2Pointer<ITarmol2Profile>(environment, "profile");
    auto* level = tarmol2Pointer<ILevel>(environment, "level");
    if (!profile) return;
    const uint8_t current = profile->getDifficulty();
    for (uint8_t u = 0; u < ITarmol2Profile::NUM_DIFFICULTIES; ++u) {
        if (level && level->getInstanceByName(DIFFICULTY_MARKERS[u])) sendToButton(u, u == current ? "select" : "unselect");
        const uint32_t progress = progressPercent(profile, u);
        char name[16], item[48];
        std::snprintf(name, sizeof(name), "progress%u", unsigned(u));
        if (int32_t* value = tarmol2Int(environment, name)) *value = int32_t(progress);
        std::snprintf(item, sizeof(item), "profileSettings_deleteProgress%u", unsigned(u));
        // Progress of 0 both hides and disables the delete item, so it can be neither seen nor
        // used.
        tarmol2CallMenuItem(item, "setVisible", progress > 0 ? "true" : "false");
        tarmol2CallMenuItem(item, "setEnabled", progress > 0 ? "true" : "false");
    }
    tarmol2SetText(environment, "playername", profile->getName(-1));
    tarmol2SetText(environment, "gender", tarmol2LocText(profile->getGender() != 0 ? "Lady" : "Sir"));
    if (int32_t* v = tarmol2Int(environment, "towers")) *v = profile->getStatInt32Value(0);
    if (int32_t* v = tarmol2Int(environment, "monsters")) *v = profile->getStatInt32Value(8);
    if (int32_t* v = tarmol2Int(environment, "powerups")) *v = profile->getStatInt32Value(2);
    if (float* v = tarmol2Float(environment, "distance")) *v = profile->getStatFloatValue(0);
    // Captures is a fraction, not a percentage: 3 successes in 4 tries give 0.75. The test for
    // zero tries avoids dividing by zero on a new profile.
    const int32_t tries = profile->getStatInt32Value(5);
    if (float* v = tarmol2Float(environment, "captures"))
        *v = tries != 0 ? float(profile->getStatInt32Value(4)) / float(tries) : 0.0f;
    // Comes last, so the fields are filled before step is allowed to act on the page.
    if (int32_t* active = tarmol2Int(environment, "isPageActive")) *active = 1;
}

int32_t cTarmol2MenuProfileSettingsPageScript::callFunction(IScriptEnvironment* environment, const char* name,
                                                            const char* text)
{
    if (!name) return 0;
    if (std::strcmp(name, "onShow") == 0) {
        onShow(environment);
        return 1;
    }
    if (std::strcmp(name, "onHide") == 0) {
        if (int32_t* active = tarmol2Int(environment, "isPageActive")) *active = 0;
        return 1;
    }
    if (std::strcmp(name, "deleteProgress") == 0) {
        tarmol2PlayCue("menu_select");
        int difficulty = 0;
        // Anything but one parsed number is refused: sscanf gives 0 for text without digits and
        // EOF for empty text, and missing text counts as 0.
        const int result = text ? std::sscanf(text, "%d", &difficulty) : 0;
        if (result != 1) {
            KASSERT(MODULE_GAME, "cTarmol2MenuProfileSettingsPageScript::deleteProgress", result == 1);
            return -1;
        }
        // Must be written before the box opens, because the box has no other source for the
        // difficulty it deletes.
        if (int32_t* box = tarmol2Int(tarmol2MenuEnvironment("messageBoxDeleteProgress"), "difficulty"))
            *box = difficulty;
        tarmol2MenuCommand("setPage", "'messageBoxDeleteProgress', false");
        return 1;
    }
    return 0;
}

// ---- a difficulty button ----

cTarmol2MenuDifficultyButtonScript::cTarmol2MenuDifficultyButtonScript()
    : cTarmol2MenuParameterScript("cTarmol2MenuDifficultyButtonScript", BUTTON_PARAMETERS,
                                  uint32_t(sizeof(BUTTON_PARAMETERS) / sizeof(BUTTON_PARAMETERS[0])))
{
}

// Looks up the scene objects once and keeps them as parameters for the later calls. The calls that
// use the highlight test it for null, so a button without one still keeps its selected state.
void cTarmol2MenuDifficultyButtonScript::init(IScriptEnvironment* environment)
{
    static const char* method = "cTarmol2MenuDifficultyButtonScript::init";
    auto* level = tarmol2Pointer<ILevel>(environment, "level");
    const int32_t* difficulty = tarmol2Int(environment, "difficulty");
    char name[48];
    std::snprintf(name, sizeof(name), "profileSettings_difficulty%uHighlight", difficulty ? unsigned(*difficulty) : 0u);
    IObject* highlight = level ? level->getInstanceByName(name) : nullptr;
    KASSERT(MODULE_GAME, method, highlight != NULL);
    tarmol2SetPointer(environment, "highlightObject", highlight);
    IObject* leaf = level ? level->getInstanceByName("profileSettings_leaf") : nullptr;
    if (!KCHECK(MODULE_GAME, method, leaf != NULL)) return;
    tarmol2SetPointer(environment, "leafObject", leaf);
    float at[3];
    // Remembers the leaf's starting x, because select moves the leaf up or down to a button's
    // height but keeps it in this column.
    if (tarmol2ObjectPosition(leaf, at))
        if (float* x = tarmol2Float(environment, "leafX")) *x = at[0];
}

// A button has a lasting selected state and a passing highlight. While isSelected is set,
// highlight and unhighlight change nothing, so the selected look survives them.
int32_t cTarmol2MenuDifficultyButtonScript::callFunction(IScriptEnvironment* environment, const char* name,
                                                         const char* text)
{
    if (!name) return 0;
    auto* level = tarmol2Pointer<ILevel>(environment, "level");
    auto* object = tarmol2Pointer<IObject>(environment, "object");
    auto* highlight = tarmol2Pointer<IObject>(environment, "highlightObject");
    auto* label = tarmol2Pointer<cText>(environment, "text");
    int32_t* selected = tarmol2Int(environment, "isSelected");
    const int32_t* own = tarmol2Int(environment, "difficulty");
    const int32_t difficulty = own ? *own : 0;
    if (std::strcmp(name, "onSelectDifficulty") == 0) {
        const long a = text ? std::strtol(text, nullptr, 10) : 0;
        // Text without digits parses as 0 and so picks difficulty 0. A number outside 0 to 3
        // changes neither the profile nor any button.
        if (!KCHECK(MODULE_GAME, "cTarmol2MenuDifficultyButtonScript::onSelectDifficulty", a >= 0 && a < 4)) return 1;
        if (auto* profile = tarmol2Pointer<ITarmol2Profile>(environment, "profile")) profile->setDifficulty(uint8_t(a));
        tarmol2PlayCue("menu_select");
        // Goes to all four buttons, this one included, so exactly one ends up selected whatever
        // the state before.
        for (int32_t i = 0; i < 4; ++i) sendToButton(i, i == a ? "select" : "unselect");
        return 1;
    }
    if (std::strcmp(name, "select") == 0) {
        if (selected) *selected = 1;
        tarmol2SetFrame(object, 1);
        if (highlight) {
            tarmol2ShowObject(level, highlight, true);
            float at[3] = {};
            tarmol2ObjectPosition(highlight, at);
            const float* leafX = tarmol2Float(environment, "leafX");
            // The leaf is shared by the four buttons, so selecting one takes it away from the
            // last. It gets its own x, the highlight's y and a fixed depth of 15.
            tarmol2MoveObject(tarmol2Pointer<IObject>(environment, "leafObject"), leafX ? *leafX : 0.0f, at[1], 15.0f);
            // The mask keeps the index within the four rows.
            tarmol2SetObjectColor(highlight, HIGHLIGHT_COLOURS[difficulty & 3]);
            if (difficulty == 3) tarmol2SetTextColor(label, TARMOL2_GOLD);
        }
        return 1;
    }
    if (std::strcmp(name, "unselect") == 0) {
        if (selected) *selected = 0;
        tarmol2SetFrame(object, 0);
        if (highlight) {
            tarmol2ShowObject(level, highlight, false);
            if (difficulty == 3) tarmol2SetTextColor(label, TARMOL2_DARK);
        }
        return 1;
    }
    if (std::strcmp(name, "highlight") == 0) {
        // Without this test the gold below would replace the selected button's difficulty colour.
        if (selected && *selected) return 1;
        tarmol2SetFrame(object, 1);
        if (highlight) {
            tarmol2ShowObject(level, highlight, true);
            tarmol2SetObjectColor(highlight, TARMOL2_GOLD);
        }
        return 1;
    }
    if (std::strcmp(name, "unhighlight") == 0) {
        if ((selected && *selected) || !highlight) return 1;
        tarmol2SetFrame(object, 0);
        tarmol2ShowObject(level, highlight, false);
        return 1;
    }
    if (std::strcmp(name, "checkSpecialKeys") == 0) {
        uint32_t key = 0, state = 0;
        if (!tarmol2ReadKey(text, &key, &state, "cTarmol2MenuDifficultyButtonScript::checkSpecialKeys")) return -1;
        // Only state 1 of these two keys is handled; other events return -1.
        if (state != 1 || (key != KEY_DELETE && key != KEY_UNNAMED_486)) return -1;
        char own[8];
        std::snprintf(own, sizeof(own), "%d", int(difficulty));
        // Selects this difficulty before asking, so using the key on button 2 makes 2 the
        // profile's difficulty even if the question is then declined.
        callFunction(environment, "onSelectDifficulty", own);
        tarmol2MenuCommand("deleteProgress", own);
        return 1;
    }
    return 0;
}

// ---- the delete-progress question ----

cTarmol2MenuMsgBoxDeleteProgressScript::cTarmol2MenuMsgBoxDeleteProgressScript()
    : cTarmol2MenuParameterScript("cTarmol2MenuMsgBoxDeleteProgressScript", BOX_PARAMETERS, 2)
{
}

// Runs the deletion once the question is confirmed, for the difficulty the page left in the
// parameters.
int32_t cTarmol2MenuMsgBoxDeleteProgressScript::callFunction(IScriptEnvironment* environment, const char* name,
                                                             const char*)
{
    if (!name) return 0;
    if (std::strcmp(name, "deleteProgress") == 0) {
        const int32_t* difficulty = tarmol2Int(environment, "difficulty");
        auto* profile = tarmol2Pointer<ITarmol2Profile>(environment, "profile");
        // The page stores the parsed number without a range check, so it is checked here before
        // narrowing: 256 cast to uint8_t would become 0 and delete the wrong progress.
        if (profile && difficulty && *difficulty >= 0 && *difficulty < 4) profile->deleteProgress(uint8_t(*difficulty));
        return 1;
    }
    if (std::strcmp(name, "onShow") == 0) {
        // Makes the "no" item active each time the box opens, so confirming at once does not
        // delete anything.
        tarmol2MenuCommand("setActiveItem", "deleteProgress_no");
        return 1;
    }
    return 0;
}
