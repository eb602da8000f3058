/*
 * Runs the profile page of the castle menu: listing the profiles, typing a name for a new one,
 * choosing its gender, and showing each profile's difficulty. The page script owns the shared
 * state, above all selectedProfile and hasActiveInput; the items read these through pointers bound
 * in their init, so the page must be reachable under the menu id "profiles" by then. Control
 * passes between page and items as function names with text arguments, answered by 1 for handled,
 * 0 for an unknown name and mostly -1 for declined. onShow fills the fields and selects the active
 * profile, and selecting the slot after the last player starts name entry, which ends in
 * inputFieldConfirm or inputFieldCanceled.
 */
#include "game/tarmol2/menu/tarmol2menuprofilepagescript.h"
#include "implementation/kernel/keycodes.h"
#include "kernel/kerneltimer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/config/xmlprocessor.h"
#include "base/text/text.h"
#include "game/tarmol2/profile/itarmol2profile.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/iobject.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"

namespace {

constexpr int32_t P = SCRIPT_PARAMETER_POINTER_11, I = SCRIPT_PARAMETER_INT32, F = SCRIPT_PARAMETER_FLOAT,
                  T = SCRIPT_PARAMETER_TEXT;
// Subtracted from the field's y to place the gender row: a field at y 100 puts the boxes and their
// labels at 66.5.
constexpr float GENDER_BELOW_FIELD = 33.5f;
// Goes through tarmol2LocText before it is shown, so this is the lookup name of the text and must
// match its entry there.
const char* const NEW_PROFILE = "(create a new profile)";

// The names are lookup keys: a lookup that misses gives null, and most callers then skip their
// work silently, so a renamed entry must be changed at each use too. The -1 in selectedProfile
// means that nothing is selected. There is one profileName text per field, so raising
// TARMOL2_MAX_PROFILES above seven needs further entries here. The level pointer has to be filled
// in before init, which finds the gender objects through it.
const tTarmol2Parameter PAGE_PARAMETERS[] = {
    {I, "selectedProfile", -1}, {I, "gender", 0},        {I, "nLabel", 0},       {I, "hasActiveInput", 0},
    {F, "cursorTimer", 0},      {F, "repeatTimer", 0},   {F, "delayTimer", 0},   {P, "profile", 0},
    {P, "level", 0},            {P, "labelNodes", 0},    {P, "labelTexts", 0},   {P, "genderSirSC", 0},
    {P, "genderLadySC", 0},     {P, "genderSirObj", 0},  {P, "genderLadyObj", 0}, {T, "profileName0", 0},
    {T, "profileName1", 0},     {T, "profileName2", 0},  {T, "profileName3", 0}, {T, "profileName4", 0},
    {T, "profileName5", 0},     {T, "profileName6", 0},  {F, "profileTextSirPosX", 0},
    {F, "profileTextLadyPosX", 0}, {F, "genderSirPosX", 0}, {F, "genderLadyPosX", 0},
};

// Each field keeps its own copy of the difficulty, written by the page's onShow and
// startInputField, so that "select" can pass it on without touching the active profile.
// hasActiveInputPtr points into the page's environment.
const tTarmol2Parameter FIELD_PARAMETERS[] = {
    {I, "profileIndex", -1}, {I, "isSelected", 0}, {I, "difficulty", 0}, {P, "hasActiveInputPtr", 0},
    {P, "level", 0},         {P, "object", 0},     {P, "leafObject", 0}, {P, "profile", 0},
    {P, "text", 0},          {F, "leafPosX", 0},
};

// The difficulty here doubles as the frame number of the marker, and "unhighlight" returns to it.
const tTarmol2Parameter DETAILS_PARAMETERS[] = {
    {I, "difficulty", 0}, {P, "selectedProfilePtr", 0}, {P, "level", 0}, {P, "object", 0}, {F, "posX", 0},
};

const tTarmol2Parameter GENDER_PARAMETERS[] = {{I, "enabled", 0}, {I, "selected", 0}, {P, "object", 0}};

// Takes the array by reference so that N is deduced from its type; a plain pointer would not
// compile, which keeps the count passed to the base class in step with the table.
template <size_t N>
constexpr uint32_t countOf(const tTarmol2Parameter (&)[N])
{
    return uint32_t(N);
}

// The same string is both the menu id of the field and the name of its instance in the level, as
// sendToField and fieldObject show; field 3 is "profile_field_3" in both.
void fieldId(char* out, size_t size, int32_t field) { std::snprintf(out, size, "profile_field_%d", int(field)); }

// Returns the page's own buffer, not a copy, so writing to it changes the field's text. A field
// number without a matching profileName entry gives null.
char* fieldText(IScriptEnvironment* page, int32_t field)
{
    char name[32];
    std::snprintf(name, sizeof(name), "profileName%d", int(field));
    return tarmol2Text(page, name);
}

void sendToField(int32_t field, const char* function, const char* text = "")
{
    char id[32];
    fieldId(id, sizeof(id), field);
    tarmol2CallMenuItem(id, function, text);
}

IObject* fieldObject(IScriptEnvironment* page, int32_t field)
{
    auto* level = tarmol2Pointer<ILevel>(page, "level");
    char id[32];
    fieldId(id, sizeof(id), field);
    return level ? level->getInstanceByName(id) : nullptr;
}

// Callers dereference selectedProfile right after this returns true, which is allowed because a
// missing parameter already makes it false. A selection of -1 also fails, and the assertion
// reports either case under the caller's method name.
bool validSelection(IScriptEnvironment* page, const char* method)
{
    const int32_t* selected = tarmol2Int(page, "selectedProfile");
    const bool valid = selected && *selected != -1 && *selected < TARMOL2_MAX_PROFILES;
    KASSERT(MODULE_GAME, method, valid);
    return valid;
}

// The page label whose node id is `id`, or null.
cText* labelText(IScriptEnvironment* page, const char* id)
{
    const int32_t* n = tarmol2Int(page, "nLabel");
    auto** nodes = tarmol2Pointer<IXmlProcessor::IXmlNode*>(page, "labelNodes");
    auto** texts = tarmol2Pointer<cText*>(page, "labelTexts");
    // labelNodes and labelTexts are parallel arrays of nLabel entries: the node at i carries the
    // id and the text at i is what gets drawn. If one of the three parameters is missing, the loop
    // does not run and the result is null.
    for (int32_t i = 0; n && nodes && texts && i < *n; ++i) {
        const char* own = nodes[i] ? nodes[i]->getPropertyString("id") : nullptr;
        if (own && std::strcmp(own, id) == 0) return texts[i];
    }
    return nullptr;
}

// Does not unselect the field chosen before; the caller has to do that first, or two fields keep
// the selected look.
void setFieldSelected(IScriptEnvironment* page, int32_t field)
{
    sendToField(field, "select");
    if (int32_t* selected = tarmol2Int(page, "selectedProfile")) *selected = field;
}

ITarmol2Profile* profileOf(IScriptEnvironment* environment)
{
    return tarmol2Pointer<ITarmol2Profile>(environment, "profile");
}

} // namespace

// ---- typing ----

char tTarmol2NameEntry::characterOf(uint32_t key, uint32_t modifiers)
{
    // The order follows the key codes, where 0 comes after 9, so KEY_1 gives index 0 and '1', and
    // KEY_0 gives index 9 and '0'. PAD lists the numpad keys in the same order, so both share this
    // string.
    static const char DIGITS[] = "1234567890";
    static const uint16_t PAD[10] = {KEY_NUMPAD1, KEY_NUMPAD2, KEY_NUMPAD3, KEY_NUMPAD4, KEY_NUMPAD5,
                                     KEY_NUMPAD6, KEY_NUMPAD7, KEY_NUMPAD8, KEY_NUMPAD9, KEY_NUMPAD0};
    static const char* const ROWS[3] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const uint16_t ROW_START[3] = {KEY_Q, KEY_A, KEY_Z};
    if (key >= KEY_1 && key <= KEY_0) return DIGITS[key - KEY_1];
    for (int i = 0; i < 10; ++i)
        if (key == PAD[i]) return DIGITS[i];
    if (key == KEY_SPACE) return ' ';
    // Relies on the key codes running on without gaps within a letter row. KEY_Q + 2, for example,
    // is the third key of the first row and gives 'e', or 'E' when the modifier bit of value 4 is
    // set.
    for (int r = 0; r < 3; ++r) {
        const uint32_t n = uint32_t(std::strlen(ROWS[r]));
        if (key >= ROW_START[r] && key < ROW_START[r] + n) {
            const char c = ROWS[r][key - ROW_START[r]];
            return (modifiers & 4u) ? char(c - 'a' + 'A') : c;
        }
    }
    // Zero means that the key has no character here; handleKey turns it into NOT_HANDLED.
    return 0;
}

tTarmol2NameEntry::eOutcome tTarmol2NameEntry::handleKey(char* text, uint32_t key, uint32_t state, uint32_t modifiers,
                                                         float* repeatTimer, float* delayTimer)
{
    // State 2 is a held key. It is swallowed until it has been held for REPEAT_DELAY and
    // REPEAT_RATE has passed since the last character. The two timers advance in different places:
    // delayTimer here, on each swallowed call, and repeatTimer in the page's step. State 4 clears
    // both, so the next held key waits for the full delay again.
    if (state == 2) {
        if (*repeatTimer < REPEAT_RATE || *delayTimer < REPEAT_DELAY) {
            *delayTimer += cWin32KernelTimer::frameSeconds();
            return CONSUMED;
        }
    } else if (state == 4) {
        *delayTimer = 0.0f;
        *repeatTimer = 0.0f;
        return CONSUMED;
    }
    // Tested before the text is touched, so the caller can still abandon the entry with the buffer
    // as it was.
    if (key == KEY_ESCAPE) return ESCAPE;
    const size_t length = std::strlen(text);
    if (key == KEY_BACK) {
        // The last character is the cursor cell and not part of the name. Erasing copies the
        // cursor over the letter before it, so "ab_" becomes "a_". A text of length 1 holds only
        // the cursor and stays as it is, though the key still counts as ERASED.
        if (length > 1) {
            text[length - 2] = text[length - 1];
            text[length - 1] = '\0';
        }
        *repeatTimer = 0.0f;
        return ERASED;
    }
    // There is no cursor movement inside the name, so the arrows are reported as handled without
    // any effect while a name is being typed.
    if (key == KEY_UPARROW || key == KEY_LEFTARROW || key == KEY_RIGHTARROW || key == KEY_DOWNARROW) return CONSUMED;
    const char c = characterOf(key, modifiers);
    if (!c) return NOT_HANDLED;
    // The length includes the cursor cell. The new character replaces that cell and a fresh one
    // follows: "a_" plus 'b' becomes "ab ". At MAX_TEXT the text stays unchanged, but the key is
    // still reported as TYPED.
    if (length < MAX_TEXT) {
        const size_t at = length ? length - 1 : 0;
        text[at] = c;
        text[at + 1] = ' ';
        text[at + 2] = '\0';
    }
    *repeatTimer = 0.0f;
    return TYPED;
}

// Overwrites the last character, so it may only run on a text that still has its cursor cell; on a
// finished name it would destroy the last letter. The page's step ensures this by returning early
// unless hasActiveInput is set.
void tTarmol2NameEntry::blink(char* text, float* cursorTimer, float dt)
{
    *cursorTimer += dt;
    // Wraps to zero at the end of each period. In the first half of BLINK the cell shows '_', in
    // the second half a space.
    if (*cursorTimer > BLINK) *cursorTimer = 0.0f;
    const size_t length = std::strlen(text);
    if (length) text[length - 1] = *cursorTimer < BLINK * 0.5f ? '_' : ' ';
}

// Cuts off the cursor cell, turning "ab_" into "ab". A length below 2 means that no character has
// been typed; then it returns false and leaves the text alone, so the entry can go on or be
// cancelled.
bool tTarmol2NameEntry::finish(char* text)
{
    const size_t length = std::strlen(text);
    if (length < 2) return false;
    text[length - 1] = '\0';
    return true;
}

// ---- the page ----

cTarmol2MenuProfilePageScript::cTarmol2MenuProfilePageScript()
    : cTarmol2MenuParameterScript("cTarmol2MenuProfilePageScript", PAGE_PARAMETERS, countOf(PAGE_PARAMETERS))
{
}

// Caches the gender boxes' components and level objects, and remembers only the x of boxes and
// labels. startInputField later combines these with the y of the field being edited. An x that
// cannot be read keeps its initial 0.
void cTarmol2MenuProfilePageScript::init(IScriptEnvironment* environment)
{
    if (int32_t* selected = tarmol2Int(environment, "selectedProfile")) *selected = -1;
    auto* level = tarmol2Pointer<ILevel>(environment, "level");
    struct {
        const char *item, *component, *object, *objectName, *posX;
    } genders[] = {{"profiles_sir", "genderSirSC", "genderSirObj", "genderSir", "genderSirPosX"},
                   {"profiles_lady", "genderLadySC", "genderLadyObj", "genderLady", "genderLadyPosX"}};
    for (auto& g : genders) {
        tarmol2SetPointer(environment, g.component, tarmol2MenuComponent(g.item));
        IObject* object = level ? level->getInstanceByName(g.objectName) : nullptr;
        tarmol2SetPointer(environment, g.object, object);
        float at[3];
        if (object && tarmol2ObjectPosition(object, at))
            if (float* x = tarmol2Float(environment, g.posX)) *x = at[0];
    }
    const char* textNames[2][2] = {{"profile_text_sir", "profileTextSirPosX"}, {"profile_text_lady", "profileTextLadyPosX"}};
    for (auto& t : textNames) {
        Vector4 position;
        Matrix3 rotation;
        if (level && level->getInstancePlacement(t[0], &position, &rotation))
            if (float* x = tarmol2Float(environment, t[1])) *x = position.x;
    }
}

// Works only during name entry: it advances the repeat timer that handleKey compares with
// REPEAT_RATE, and it blinks the cursor. The selection is checked against the field range before
// it is used to find a text.
void cTarmol2MenuProfilePageScript::step(IScriptEnvironment* environment)
{
    const int32_t* active = tarmol2Int(environment, "hasActiveInput");
    if (!active || !*active) return;
    const float dt = cWin32KernelTimer::frameSeconds();
    if (float* repeat = tarmol2Float(environment, "repeatTimer")) *repeat += dt;
    const int32_t* selected = tarmol2Int(environment, "selectedProfile");
    char* text = selected && *selected >= 0 && *selected < TARMOL2_MAX_PROFILES ? fieldText(environment, *selected) : nullptr;
    float* cursor = tarmol2Float(environment, "cursorTimer");
    if (text && cursor) tTarmol2NameEntry::blink(text, cursor, dt);
}

// Rebuilds the whole page from the profile store each time the page is shown. It first clears all
// selection, then selects the active profile by the same route as a user's choice, so the leaf and
// the difficulty marker are placed too.
void cTarmol2MenuProfilePageScript::onShow(IScriptEnvironment* environment)
{
    ITarmol2Profile* profile = profileOf(environment);
    const int32_t n = profile ? int32_t(profile->getNumPlayers()) : 0;
    for (int32_t i = 0; i < TARMOL2_MAX_PROFILES; ++i) {
        // With two players, fields 0 and 1 show their names, field 2 offers a new profile, and the
        // rest are blank. When the players fill all fields, no field offers creation.
        const char* name = i < n ? profile->getName(i) : i == n ? tarmol2LocText(NEW_PROFILE) : "";
        if (char* text = fieldText(environment, i)) std::snprintf(text, SCRIPT_TEXT_LENGTH, "%s", name ? name : "");
    }
    if (profile) {
        // getDifficulty answers for the active profile, so each one is made active in turn to read
        // its value. The previous index has to be saved before the loop and restored after it, or
        // the last profile visited would stay active.
        const uint32_t previous = profile->getActiveProfile();
        for (int32_t e = 0; e < n && e < TARMOL2_MAX_PROFILES; ++e) {
            char id[32];
            fieldId(id, sizeof(id), e);
            IScriptEnvironment* field = tarmol2MenuEnvironment(id);
            if (!field) continue;
            profile->setActiveProfile(uint32_t(e));
            if (int32_t* difficulty = tarmol2Int(field, "difficulty")) *difficulty = profile->getDifficulty();
        }
        profile->setActiveProfile(previous);
    }
    auto* level = tarmol2Pointer<ILevel>(environment, "level");
    for (int32_t k = n + 1; k < TARMOL2_MAX_PROFILES; ++k) tarmol2ShowObject(level, fieldObject(environment, k), false);
    hideGenderChoice(environment);
    for (int32_t i = 0; i < TARMOL2_MAX_PROFILES; ++i) sendToField(i, "unselect");
    // Every field has just been unselected, so the old index is dropped; otherwise selectProfile
    // would send it "unselect" again.
    if (int32_t* selected = tarmol2Int(environment, "selectedProfile")) *selected = -1;
    char active[16];
    std::snprintf(active, sizeof(active), "%u", profile ? unsigned(profile->getActiveProfile()) : 0u);
    selectProfile(environment, active);
    // "select" leaves the field in its highlighted look. As the menu's active item becomes
    // profiles_back, the field is put back to the plain selected look.
    if (const int32_t* selected = tarmol2Int(environment, "selectedProfile"); selected && *selected >= 0)
        sendToField(*selected, "unhighlight");
    tarmol2MenuCommand("setActiveItem", "profiles_back");
}

// Handles the choice of a field, given as a decimal number in text; text that is no number reads
// as 0. What happens depends on whether a name is being typed.
void cTarmol2MenuProfilePageScript::selectProfile(IScriptEnvironment* environment, const char* text)
{
    ITarmol2Profile* profile = profileOf(environment);
    int32_t* selected = tarmol2Int(environment, "selectedProfile");
    const int32_t* active = tarmol2Int(environment, "hasActiveInput");
    if (!profile || !selected || !active || !text) return;
    const int32_t b = int32_t(std::strtol(text, nullptr, 10));
    const int32_t n = int32_t(profile->getNumPlayers());
    // The slot after the last player can be chosen as long as there is room: two players allow 0
    // to 2, where 2 creates a profile. With all fields taken, the limit is the last field, and b
    // can no longer equal n. Numbers outside the range are ignored.
    const int32_t last = n < TARMOL2_MAX_PROFILES - 1 ? n : TARMOL2_MAX_PROFILES - 1;
    if (b > last || b < 0) return;
    if (!*active) {
        if (*selected != -1 && *selected != b) sendToField(*selected, "unselect");
        if (b == n) startInputField(environment, b);
    } else if (b == *selected) {
        // Choosing the field that is being typed into counts as confirming the name, while
        // choosing another one asks to abandon the entry.
        inputFieldConfirm(environment);
    } else {
        inputFieldCanceled(environment, b);
    }
    setFieldSelected(environment, b);
    profile->setActiveProfile(uint32_t(b));
}

// Opens name entry on a field: shows the gender choice, takes away the delete and back items, and
// resets text, gender and difficulty. hasActiveInput is 0 during the setup and becomes 1 only at
// the end, once the text has its cursor cell.
void cTarmol2MenuProfilePageScript::startInputField(IScriptEnvironment* environment, int32_t field)
{
    auto* level = tarmol2Pointer<ILevel>(environment, "level");
    tarmol2ShowObject(level, tarmol2Pointer<IObject>(environment, "genderSirObj"), true);
    tarmol2ShowObject(level, tarmol2Pointer<IObject>(environment, "genderLadyObj"), true);
    // Has to come before setGender below, which changes nothing while the "profiles_sir" box is
    // disabled.
    tarmol2CallComponent(tarmol2Pointer<IScriptComponent>(environment, "genderSirSC"), "enable", "");
    tarmol2CallComponent(tarmol2Pointer<IScriptComponent>(environment, "genderLadySC"), "enable", "");
    for (const char* item : {"profiles_delete", "profiles_back"}) {
        tarmol2CallMenuItem(item, "setVisible", "false");
        tarmol2CallMenuItem(item, "setEnabled", "false");
    }
    if (int32_t* active = tarmol2Int(environment, "hasActiveInput")) *active = 0;
    setGender(environment, "0");
    // A single space is the empty entry: just the cursor cell that handleKey and blink expect.
    if (char* text = fieldText(environment, field)) std::snprintf(text, SCRIPT_TEXT_LENGTH, " ");
    float y = 0.0f;
    if (IObject* object = fieldObject(environment, field)) {
        float at[3] = {};
        if (tarmol2ObjectPosition(object, at)) y = at[1];
        char id[32];
        fieldId(id, sizeof(id), field);
        // A new profile starts at difficulty 0. selectProfile sends "select" after this method,
        // and the field then passes this value on to the difficulty marker.
        if (int32_t* difficulty = tarmol2Int(tarmol2MenuEnvironment(id), "difficulty")) *difficulty = 0;
    }
    y -= GENDER_BELOW_FIELD;
    struct {
        const char *label, *labelX, *object, *objectX;
    } rows[] = {{"profile_text_sir", "profileTextSirPosX", "genderSirObj", "genderSirPosX"},
                {"profile_text_lady", "profileTextLadyPosX", "genderLadyObj", "genderLadyPosX"}};
    // Each row moves a label and its box to the x remembered in init and to the common y below the
    // field, so the choice follows whichever field is being edited.
    for (auto& r : rows) {
        const float* labelX = tarmol2Float(environment, r.labelX);
        const float* objectX = tarmol2Float(environment, r.objectX);
        if (cText* text = labelText(environment, r.label)) {
            text->setAlpha(1.0f);
            text->setPosition(Vector3(labelX ? *labelX : 0.0f, y, 10.0f));
        }
        tarmol2MoveObject(tarmol2Pointer<IObject>(environment, r.object), objectX ? *objectX : 0.0f, y, 10.0f);
    }
    if (int32_t* active = tarmol2Int(environment, "hasActiveInput")) *active = 1;
}

// The counterpart of startInputField's display changes: gender boxes and labels go, delete and
// back return. It leaves hasActiveInput alone, so callers that end an entry clear it themselves.
void cTarmol2MenuProfilePageScript::hideGenderChoice(IScriptEnvironment* environment)
{
    for (const char* label : {"profile_text_sir", "profile_text_lady"})
        if (cText* text = labelText(environment, label)) text->setAlpha(0.0f);
    tarmol2CallComponent(tarmol2Pointer<IScriptComponent>(environment, "genderSirSC"), "disable", "");
    tarmol2CallComponent(tarmol2Pointer<IScriptComponent>(environment, "genderLadySC"), "disable", "");
    for (const char* item : {"profiles_delete", "profiles_back"}) {
        tarmol2CallMenuItem(item, "setVisible", "true");
        tarmol2CallMenuItem(item, "setEnabled", "true");
    }
    auto* level = tarmol2Pointer<ILevel>(environment, "level");
    tarmol2ShowObject(level, tarmol2Pointer<IObject>(environment, "genderSirObj"), false);
    tarmol2ShowObject(level, tarmol2Pointer<IObject>(environment, "genderLadyObj"), false);
}

// Keeps the two boxes exclusive by selecting one and unselecting the other: "0" stands for
// profiles_sir and "1" for profiles_lady. Other text gives -1. While the first box is disabled it
// returns 1 without changing anything.
int32_t cTarmol2MenuProfilePageScript::setGender(IScriptEnvironment* environment, const char* text)
{
    if (!text || !*text) return -1;
    if (IScriptEnvironment* sir = tarmol2MenuEnvironment("profiles_sir"))
        if (const int32_t* enabled = tarmol2Int(sir, "enabled"); enabled && *enabled == 0) return 1;
    int32_t* gender = tarmol2Int(environment, "gender");
    if (std::strcmp(text, "0") == 0) {
        if (gender) *gender = 0;
        tarmol2CallMenuItem("profiles_sir", "select", "");
        tarmol2CallMenuItem("profiles_lady", "unselect", "");
        return 1;
    }
    if (std::strcmp(text, "1") == 0) {
        if (gender) *gender = 1;
        tarmol2CallMenuItem("profiles_sir", "unselect", "");
        tarmol2CallMenuItem("profiles_lady", "select", "");
        return 1;
    }
    return -1;
}

// Creates the profile from the typed name. False means that nothing was created, either for want
// of a valid selection or because no character was typed; the key and OK handlers answer that by
// cancelling.
bool cTarmol2MenuProfilePageScript::inputFieldConfirm(IScriptEnvironment* environment)
{
    static const char* method = "cTarmol2MenuProfilePageScript::inputFieldConfirm";
    if (!validSelection(environment, method)) return false;
    const int32_t selected = *tarmol2Int(environment, "selectedProfile");
    char* text = fieldText(environment, selected);
    if (!text || !tTarmol2NameEntry::finish(text)) return false;
    const int32_t* gender = tarmol2Int(environment, "gender");
    if (ITarmol2Profile* profile = profileOf(environment))
        profile->createProfile(text, gender && *gender == 1 ? ITarmol2Profile::GENDER_FEMALE : ITarmol2Profile::GENDER_MALE);
    KLOG_MSG(MODULE_GAME, method, "Profile created: %s", text);
    // The slot after the new profile becomes the one that offers creation: confirming in field 2
    // labels and shows field 3. After the last field there is nothing to open.
    if (selected + 1 < TARMOL2_MAX_PROFILES) {
        if (char* next = fieldText(environment, selected + 1))
            std::snprintf(next, SCRIPT_TEXT_LENGTH, "%s", tarmol2LocText(NEW_PROFILE));
        tarmol2ShowObject(tarmol2Pointer<ILevel>(environment, "level"), fieldObject(environment, selected + 1), true);
    }
    hideGenderChoice(environment);
    if (int32_t* active = tarmol2Int(environment, "hasActiveInput")) *active = 0;
    return true;
}

// Abandons the entry and selects the field next instead. The old field gets its creation text
// back, which also removes the typed name and the cursor cell.
void cTarmol2MenuProfilePageScript::inputFieldCanceled(IScriptEnvironment* environment, int32_t next)
{
    static const char* method = "cTarmol2MenuProfilePageScript::inputFieldCanceled";
    int32_t* active = tarmol2Int(environment, "hasActiveInput");
    if (!active || !*active) return;
    if (!validSelection(environment, method)) return;
    const int32_t selected = *tarmol2Int(environment, "selectedProfile");
    // The first profile cannot be abandoned: the entry stays open.
    if (selected == 0) return;
    sendToField(selected, "unselect");
    if (char* text = fieldText(environment, selected))
        std::snprintf(text, SCRIPT_TEXT_LENGTH, "%s", tarmol2LocText(NEW_PROFILE));
    hideGenderChoice(environment);
    setFieldSelected(environment, next);
    if (ITarmol2Profile* profile = profileOf(environment)) profile->setActiveProfile(uint32_t(next));
    char id[32];
    std::snprintf(id, sizeof(id), "profile_field_%d", int(next));
    tarmol2MenuCommand("setActiveItem", id);
    *active = 0;
}

// Takes "key, state, modifiers" as three numbers and declines with -1 when no name is being typed,
// leaving the event unused.
int32_t cTarmol2MenuProfilePageScript::handleKeyEvent(IScriptEnvironment* environment, const char* text)
{
    static const char* method = "cTarmol2MenuProfilePageScript::handleKeyEvent";
    const int32_t* active = tarmol2Int(environment, "hasActiveInput");
    if (!active || !*active) return -1;
    unsigned key = 0, state = 0, modifiers = 0;
    const int result = text ? std::sscanf(text, "%u, %u, %u", &key, &state, &modifiers) : 0;
    if (result != 3) {
        KASSERT(MODULE_GAME, method, result == 3);
        return -1;
    }
    if (key == KEY_RETURN || key == KEY_NUMPADENTER) {
        // Only state 1 acts, so holding or releasing the key cannot confirm a second time, yet
        // these states are still reported as handled. If the name is empty, the key cancels
        // instead and goes to profile 0.
        if (state == 1 && !inputFieldConfirm(environment)) inputFieldCanceled(environment, 0);
        return 1;
    }
    if (!validSelection(environment, method)) return -1;
    char* name = fieldText(environment, *tarmol2Int(environment, "selectedProfile"));
    float* repeat = tarmol2Float(environment, "repeatTimer");
    float* delay = tarmol2Float(environment, "delayTimer");
    if (!name || !repeat || !delay) return -1;
    switch (tTarmol2NameEntry::handleKey(name, key, state, modifiers, repeat, delay)) {
    case tTarmol2NameEntry::NOT_HANDLED: return -1;
    case tTarmol2NameEntry::ESCAPE: inputFieldCanceled(environment, 0); return 1;
    default: return 1;
    }
}

int32_t cTarmol2MenuProfilePageScript::callFunction(IScriptEnvironment* environment, const char* name, const char* text)
{
    if (!name) return 0;
    if (std::strcmp(name, "onShow") == 0) {
        onShow(environment);
        return 1;
    }
    if (std::strcmp(name, "selectProfile") == 0) {
        selectProfile(environment, text);
        return 1;
    }
    if (std::strcmp(name, "setGender") == 0) return setGender(environment, text);
    if (std::strcmp(name, "deleteSelectedProfile") == 0) {
        ITarmol2Profile* profile = profileOf(environment);
        const int32_t* selected = tarmol2Int(environment, "selectedProfile");
        // The creation slot can be selected too, but its index equals the number of players, so
        // this check keeps it from being deleted. The sign is tested before the cast, because -1
        // would turn into a huge unsigned number.
        if (profile && selected && *selected >= 0 && uint32_t(*selected) < profile->getNumPlayers())
            profile->deleteProfile(uint32_t(*selected));
        return 1;
    }
    if (std::strcmp(name, "onProfilesOK") == 0) {
        const int32_t* active = tarmol2Int(environment, "hasActiveInput");
        // Moves on at once when no name is being typed. Otherwise the name must be confirmed
        // first, and an empty one cancels the entry and stays on this page.
        if (!active || !*active || inputFieldConfirm(environment))
            tarmol2MenuCommand("setPage", "'profile_settings'");
        else
            inputFieldCanceled(environment, 0);
        return 1;
    }
    if (std::strcmp(name, "handleKeyEvent") == 0) return handleKeyEvent(environment, text);
    return 0;
}

// ---- a name field ----

namespace {

// Frame 2 is the highlighted look, 1 selected and 0 plain. The text colour changes only for a
// selected field, dark on the highlight and gold without it, so "unselect" has to set the dark
// colour itself.
void fieldLook(IScriptEnvironment* environment, bool highlight)
{
    const int32_t* selected = tarmol2Int(environment, "isSelected");
    const bool isSelected = selected && *selected;
    auto* object = tarmol2Pointer<IObject>(environment, "object");
    auto* text = tarmol2Pointer<cText>(environment, "text");
    if (highlight) {
        if (isSelected) tarmol2SetTextColor(text, TARMOL2_DARK);
        tarmol2SetFrame(object, 2);
    } else {
        tarmol2SetFrame(object, isSelected ? 1 : 0);
        if (isSelected) tarmol2SetTextColor(text, TARMOL2_GOLD);
    }
}

// Binds the address of the page's parameter into the item's pointer parameter.
void bindPageField(IScriptEnvironment* environment, const char* pointerName, const char* pageField, const char* method)
{
    IScriptEnvironment* page = tarmol2MenuEnvironment("profiles");
    if (!page) {
        KLOG_ERR(MODULE_GAME, method, "Profiles page script component not found!");
        KASSERT_FAILED(MODULE_GAME, method);
        return;
    }
    // The item keeps an address inside the page's environment and so sees each later change
    // without a call. It must not outlive that environment, and because of tarmol2Int it suits
    // int32 parameters only.
    tarmol2SetPointer(environment, pointerName, tarmol2Int(page, pageField));
}

} // namespace

cTarmol2MenuProfileFieldScript::cTarmol2MenuProfileFieldScript()
    : cTarmol2MenuParameterScript("cTarmol2MenuProfileFieldScript", FIELD_PARAMETERS, countOf(FIELD_PARAMETERS))
{
}

void cTarmol2MenuProfileFieldScript::init(IScriptEnvironment* environment)
{
    static const char* method = "cTarmol2MenuProfileFieldScript::init";
    bindPageField(environment, "hasActiveInputPtr", "hasActiveInput", method);
    auto* level = tarmol2Pointer<ILevel>(environment, "level");
    const int32_t* index = tarmol2Int(environment, "profileIndex");
    // An index of -1 means that no field was assigned; the object pointer then stays null.
    if (index && *index != -1) {
        char id[32];
        fieldId(id, sizeof(id), *index);
        IObject* button = level ? level->getInstanceByName(id) : nullptr;
        KASSERT(MODULE_GAME, method, button != NULL);
        tarmol2SetPointer(environment, "object", button);
    }
    // One leaf object serves all fields: "select" moves it to the chosen field's height, using the
    // x remembered here.
    IObject* leaf = level ? level->getInstanceByName("profile_leaf") : nullptr;
    tarmol2SetPointer(environment, "leafObject", leaf);
    float at[3];
    if (leaf && tarmol2ObjectPosition(leaf, at))
        if (float* x = tarmol2Float(environment, "leafPosX")) *x = at[0];
}

int32_t cTarmol2MenuProfileFieldScript::callFunction(IScriptEnvironment* environment, const char* name, const char* text)
{
    static const char* method = "cTarmol2MenuProfileFieldScript::handleKeyEvent";
    if (!name) return 0;
    int32_t* isSelected = tarmol2Int(environment, "isSelected");
    if (std::strcmp(name, "select") == 0) {
        if (isSelected) *isSelected = 1;
        auto* object = tarmol2Pointer<IObject>(environment, "object");
        float at[3] = {};
        tarmol2ObjectPosition(object, at);
        const float* leafX = tarmol2Float(environment, "leafPosX");
        tarmol2MoveObject(tarmol2Pointer<IObject>(environment, "leafObject"), leafX ? *leafX : 0.0f, at[1], 15.0f);
        const int32_t* difficulty = tarmol2Int(environment, "difficulty");
        char details[48];
        // Has to match the "%f, %d" that "updatePositionAndColor" reads: a field at y 120 with
        // difficulty 2 sends "120.000000, 2".
        std::snprintf(details, sizeof(details), "%f, %d", double(at[1]), difficulty ? int(*difficulty) : 0);
        if (!tarmol2MenuComponent("profile_details"))
            KLOG_ERR(MODULE_GAME, "cTarmol2MenuProfileFieldScript::select", "profile_details not found!");
        else
            tarmol2CallMenuItem("profile_details", "updatePositionAndColor", details);
        fieldLook(environment, true);
        return 1;
    }
    if (std::strcmp(name, "unselect") == 0) {
        // Cleared before fieldLook runs, which would otherwise choose the selected frame and the
        // gold text.
        if (isSelected) *isSelected = 0;
        tarmol2SetTextColor(tarmol2Pointer<cText>(environment, "text"), TARMOL2_DARK);
        fieldLook(environment, false);
        return 1;
    }
    if (std::strcmp(name, "highlight") == 0 || std::strcmp(name, "unhighlight") == 0) {
        fieldLook(environment, name[0] == 'h');
        return 1;
    }
    if (std::strcmp(name, "onMouseEnter") == 0) {
        ITarmol2Profile* profile = profileOf(environment);
        const int32_t* index = tarmol2Int(environment, "profileIndex");
        // Declines fields beyond the creation slot: with two players, fields 0 to 2 answer 1 and
        // field 3 answers -1.
        return profile && index && *index > int32_t(profile->getNumPlayers()) ? -1 : 1;
    }
    if (std::strcmp(name, "handleKeyEvent") == 0) {
        if (!environment || !environment->hasParameter("hasActiveInputPtr")) return 0;
        const int32_t* active = tarmol2Pointer<int32_t>(environment, "hasActiveInputPtr");
        // While a name is being typed the field does not act on keys, so they cannot move the menu
        // to the difficulty marker in the middle of an entry.
        if (!active || *active) return 0;
        uint32_t key = 0, state = 0;
        if (!tarmol2ReadKey(text, &key, &state, method)) return -1;
        if (state != 1) return -1;
        if (tarmol2KeyControl(key) == 2) {
            tarmol2MenuCommand("setActiveItem", "profile_details");
            return 1;
        }
        return 0;
    }
    return 0;
}

// ---- the difficulty marker ----

cTarmol2MenuProfileDetailsButtonScript::cTarmol2MenuProfileDetailsButtonScript()
    : cTarmol2MenuParameterScript("cTarmol2MenuProfileDetailsButtonScript", DETAILS_PARAMETERS,
                                  countOf(DETAILS_PARAMETERS))
{
}

// Remembers the marker's x, since later updates bring only a height, and binds the page's
// selection so that key handling can return to the chosen field.
void cTarmol2MenuProfileDetailsButtonScript::init(IScriptEnvironment* environment)
{
    static const char* method = "cTarmol2MenuProfileDetailsButtonScript::init";
    auto* level = tarmol2Pointer<ILevel>(environment, "level");
    IObject* button = level ? level->getInstanceByName("profile_details") : nullptr;
    KASSERT(MODULE_GAME, method, button != NULL);
    tarmol2SetPointer(environment, "object", button);
    float at[3];
    if (button && tarmol2ObjectPosition(button, at))
        if (float* x = tarmol2Float(environment, "posX")) *x = at[0];
    bindPageField(environment, "selectedProfilePtr", "selectedProfile", method);
}

int32_t cTarmol2MenuProfileDetailsButtonScript::callFunction(IScriptEnvironment* environment, const char* name,
                                                             const char* text)
{
    static const char* method = "cTarmol2MenuProfileDetailsButtonScript::handleKeyEvent";
    if (!name) return 0;
    auto* object = tarmol2Pointer<IObject>(environment, "object");
    int32_t* difficulty = tarmol2Int(environment, "difficulty");
    if (std::strcmp(name, "updatePositionAndColor") == 0) {
        float y = 0.0f;
        int d = 0;
        // Both numbers must be read before anything changes; otherwise the marker keeps its place
        // and frame.
        if (!text || std::sscanf(text, "%f, %d", &y, &d) != 2) return -1;
        if (difficulty) *difficulty = d;
        const float* x = tarmol2Float(environment, "posX");
        tarmol2MoveObject(object, x ? *x : 0.0f, y, 15.0f);
        tarmol2SetFrame(object, uint16_t(d));
        return 1;
    }
    if (std::strcmp(name, "highlight") == 0) {
        tarmol2PlayCue("menu_move");
        // Frame 4 is the highlighted look; the difficulty itself is used as the frame in the
        // normal look.
        tarmol2SetFrame(object, 4);
        return 1;
    }
    if (std::strcmp(name, "unhighlight") == 0) {
        tarmol2SetFrame(object, uint16_t(difficulty ? *difficulty : 0));
        return 1;
    }
    if (std::strcmp(name, "handleKeyEvent") == 0) {
        uint32_t key = 0, state = 0;
        if (!tarmol2ReadKey(text, &key, &state, method)) return -1;
        if (state != 1) return -1;
        const int32_t control = tarmol2KeyControl(key);
        const int32_t* selected = tarmol2Pointer<int32_t>(environment, "selectedProfilePtr");
        // Controls 0 to 3 lead back to the selected field, so a selection of 2 activates
        // "profile_field_2". Without a selection there is no field to return to, and the key goes
        // on to the page below.
        if (control >= 0 && control <= 3 && selected && *selected != -1) {
            char id[32];
            std::snprintf(id, sizeof(id), "profile_field_%d", int(*selected));
            tarmol2MenuCommand("setActiveItem", id);
            return 1;
        }
        if (control == 4) return -1;
        // Passes on the original text, because the page needs the third number, the modifiers,
        // which tarmol2ReadKey does not return. The page in turn declines it unless a name is
        // being typed.
        return tarmol2CallMenuItem("profiles", "handleKeyEvent", text);
    }
    return 0;
}

// ---- the gender boxes ----

cTarmol2MenuGenderCheckboxScript::cTarmol2MenuGenderCheckboxScript()
    : cTarmol2MenuParameterScript("cTarmol2MenuGenderCheckboxScript", GENDER_PARAMETERS, countOf(GENDER_PARAMETERS))
{
}

// Frames are 0 for plain, 1 for highlighted and 2 for selected. The box does not unselect its
// partner; the page's setGender sends both their state, and reads this script's enabled flag to
// decide whether a change is allowed.
int32_t cTarmol2MenuGenderCheckboxScript::callFunction(IScriptEnvironment* environment, const char* name, const char*)
{
    int32_t* enabled = tarmol2Int(environment, "enabled");
    int32_t* selected = tarmol2Int(environment, "selected");
    auto* object = tarmol2Pointer<IObject>(environment, "object");
    if (!name || !enabled || !selected) return 0;
    // A disabled box refuses the mouse, so it cannot be entered while the gender choice is hidden.
    if (std::strcmp(name, "onMouseEnter") == 0) return *enabled ? 1 : -1;
    if (std::strcmp(name, "enable") == 0 || std::strcmp(name, "disable") == 0) {
        *enabled = name[0] == 'e' ? 1 : 0;
        return 1;
    }
    if (std::strcmp(name, "highlight") == 0) {
        // A selected box keeps frame 2 whether or not it is highlighted, and makes no sound;
        // "unhighlight" leaves it alone for the same reason.
        if (!*selected) {
            tarmol2SetFrame(object, 1);
            tarmol2PlayCue("menu_move");
        }
        return 1;
    }
    if (std::strcmp(name, "unhighlight") == 0) {
        if (!*selected) tarmol2SetFrame(object, 0);
        return 1;
    }
    if (std::strcmp(name, "select") == 0 || std::strcmp(name, "unselect") == 0) {
        *selected = name[0] == 's' ? 1 : 0;
        tarmol2SetFrame(object, *selected ? 2 : 0);
        return 1;
    }
    return 0;
}

// Serves the box that asks before a profile is deleted. It holds no state: the page decides which
// profile is meant from its own selection, and showing the box activates "deleteProfile_no", so
// confirming at once does not pick the deletion.
int32_t cTarmol2MenuMsgBoxDeleteProfileScript::callFunction(IScriptEnvironment*, const char* name, const char*)
{
    if (!name) return 0;
    if (std::strcmp(name, "deleteProfile") == 0) {
        tarmol2CallMenuItem("profiles", "deleteSelectedProfile", "");
        return 1;
    }
    if (std::strcmp(name, "onShow") == 0) {
        tarmol2MenuCommand("setActiveItem", "deleteProfile_no");
        return 1;
    }
    return 0;
}
