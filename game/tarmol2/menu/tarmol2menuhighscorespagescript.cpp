/*
 * Fills the high score page and runs the box in which a player types a name. The page copies the
 * profile's entries into numbered text and score parameters and remembers whether it was reached
 * from the final win, which decides where Back leads. The box shares one flag, hasActiveInput,
 * between its key handling, its frame step and the name field, which holds a pointer to it. The
 * flag separates typing from menu navigation, so code that starts or ends an entry must keep it
 * right.
 */
#include "game/tarmol2/menu/tarmol2menuhighscorespagescript.h"
#include "implementation/kernel/keycodes.h"
#include "kernel/kerneltimer.h"

#include <cstdio>
#include <cstring>

#include "game/tarmol2/profile/itarmol2profile.h"
#include "base/text/text.h"
#include "game/tarmol2/menu/tarmol2menuprofilepagescript.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/iobject.h"
#include "implementation/script/iscriptenvironment.h"

namespace {

constexpr int32_t P = SCRIPT_PARAMETER_POINTER_11, I = SCRIPT_PARAMETER_INT32, T = SCRIPT_PARAMETER_TEXT;

// The row names must follow the pattern highScore, row number, Name or Score, because onShow
// builds them with snprintf.
const tTarmol2Parameter PARAMETERS[] = {
    {P, "level", 0},           {P, "profile", 0},         {I, "isComingFromFinalWin", 0},
    {T, "highScore0Name", 0},  {I, "highScore0Score", 0}, {T, "highScore1Name", 0},  {I, "highScore1Score", 0},
    {T, "highScore2Name", 0},  {I, "highScore2Score", 0}, {T, "highScore3Name", 0},  {I, "highScore3Score", 0},
    {T, "highScore4Name", 0},  {I, "highScore4Score", 0}, {T, "highScore5Name", 0},  {I, "highScore5Score", 0},
    {T, "highScore6Name", 0},  {I, "highScore6Score", 0}, {T, "highScore7Name", 0},  {I, "highScore7Score", 0},
};

} // namespace

cTarmol2MenuHighScoresPageScript::cTarmol2MenuHighScoresPageScript()
    : cTarmol2MenuParameterScript("cTarmol2MenuHighScoresPageScript", PARAMETERS,
                                  uint32_t(sizeof(PARAMETERS) / sizeof(PARAMETERS[0])))
{
}

void cTarmol2MenuHighScoresPageScript::init(IScriptEnvironment* environment)
{
    // A fresh page leads back to the main menu until comingFromFinalWin is called.
    if (int32_t* flag = tarmol2Int(environment, "isComingFromFinalWin")) *flag = 0;
}

// Copies the ranking into the page's parameters. With three entries, rows 0 to 2 come from the
// profile and the rows after them show the localized "Anonymous" with a score of 0.
void cTarmol2MenuHighScoresPageScript::onShow(IScriptEnvironment* environment)
{
    auto* profile = tarmol2Pointer<ITarmol2Profile>(environment, "profile");
    const uint8_t n = profile ? profile->buildHighScores() : 0;
    for (uint32_t i = 0; i < NUM_ROWS; ++i) {
        uint32_t score = 0;
        // Without a profile n is 0, so the null pointer is never used here.
        const char* name = i < n ? profile->getHighScoreEntry(uint8_t(i), &score) : tarmol2LocText("Anonymous");
        char key[24];
        std::snprintf(key, sizeof(key), "highScore%uName", i);
        tarmol2SetText(environment, key, name ? name : "");
        std::snprintf(key, sizeof(key), "highScore%uScore", i);
        if (int32_t* value = tarmol2Int(environment, key)) *value = int32_t(score);
    }
}

int32_t cTarmol2MenuHighScoresPageScript::callFunction(IScriptEnvironment* environment, const char* name, const char*)
{
    if (!name) return 0;
    int32_t* flag = tarmol2Int(environment, "isComingFromFinalWin");
    if (std::strcmp(name, "onShow") == 0) {
        onShow(environment);
        return 1;
    }
    if (std::strcmp(name, "comingFromFinalWin") == 0) {
        if (flag) *flag = 1;
        // The profile settings page has a flag of its own under the same name, and both are set
        // together.
        if (int32_t* settings = tarmol2Int(tarmol2MenuEnvironment("profile_settings"), "isComingFromFinalWin"))
            *settings = 1;
        return 1;
    }
    if (std::strcmp(name, "onClickBack") == 0) {
        // The flag works once: it is cleared as Back leads to the profile settings, and the next
        // Back goes to the main menu.
        if (flag && *flag == 1) {
            *flag = 0;
            tarmol2MenuCommand("setPage", "profile_settings");
        } else {
            tarmol2MenuCommand("setPage", "main_menu");
        }
        return 1;
    }
    return 0;
}

// ---- the submit-score box ----

namespace {

constexpr int32_t BI = SCRIPT_PARAMETER_INT32, BF = SCRIPT_PARAMETER_FLOAT, BP = SCRIPT_PARAMETER_POINTER_11,
                  BT = SCRIPT_PARAMETER_TEXT;

// Scores are texts here, unlike the integers of the page above, so that an empty row can show "-".
// The parameter visible is also a frame counter: onShow sets it to 1 and step counts it up.
const tTarmol2Parameter BOX_PARAMETERS[] = {
    {BI, "nLabel", 0},          {BI, "hasActiveInput", 0},  {BI, "visible", 0},          {BI, "nameEntered", 0},
    {BF, "cursorTimer", 0},     {BF, "repeatTimer", 0},     {BF, "delayTimer", 0},       {BP, "profile", 0},
    {BP, "level", 0},           {BP, "labelNodes", 0},      {BP, "labelTexts", 0},       {BT, "name", 0},
    {BT, "highScore0Name", 0},  {BT, "highScore1Name", 0},  {BT, "highScore2Name", 0},   {BT, "highScore3Name", 0},
    {BT, "highScore4Name", 0},  {BT, "highScore5Name", 0},  {BT, "highScore6Name", 0},   {BT, "highScore7Name", 0},
    {BT, "highScore0Score", 0}, {BT, "highScore1Score", 0}, {BT, "highScore2Score", 0},  {BT, "highScore3Score", 0},
    {BT, "highScore4Score", 0}, {BT, "highScore5Score", 0}, {BT, "highScore6Score", 0},  {BT, "highScore7Score", 0},
};

// hasActiveInputPtr points at the box's flag and is not a copy, so the field sees at once when
// typing starts or ends.
const tTarmol2Parameter NAME_FIELD_PARAMETERS[] = {{BI, "isSelected", 0}, {BP, "hasActiveInputPtr", 0}, {BP, "level", 0},
                                                   {BP, "object", 0},     {BP, "profile", 0},           {BP, "text", 0}};

// A missing parameter counts as no entry in progress.
bool inEntry(IScriptEnvironment* environment)
{
    const int32_t* active = tarmol2Int(environment, "hasActiveInput");
    return active && *active;
}

void setEntry(IScriptEnvironment* environment, int32_t value)
{
    if (int32_t* active = tarmol2Int(environment, "hasActiveInput")) *active = value;
}

} // namespace

cTarmol2MenuSubmitScoreMessageBoxScript::cTarmol2MenuSubmitScoreMessageBoxScript()
    : cTarmol2MenuParameterScript("cTarmol2MenuSubmitScoreMessageBoxScript", BOX_PARAMETERS,
                                  uint32_t(sizeof(BOX_PARAMETERS) / sizeof(BOX_PARAMETERS[0])))
{
}

IScriptEnvironment* cTarmol2MenuSubmitScoreMessageBoxScript::createEnvironment()
{
    IScriptEnvironment* environment = cTarmol2MenuParameterScript::createEnvironment();
    // The box's texts start as the engine's own defaults.
    tarmol2SetText(environment, "name", "enter your name!");
    for (uint32_t i = 0; i < 8; ++i) {
        char key[24];
        std::snprintf(key, sizeof(key), "highScore%uName", i);
        tarmol2SetText(environment, key, "-");
        std::snprintf(key, sizeof(key), "highScore%uScore", i);
        tarmol2SetText(environment, key, "-");
    }
    return environment;
}

// Replaces the prompt with a single space and then raises the flag, which makes step run the
// cursor and handleKeyEvent accept keys.
void cTarmol2MenuSubmitScoreMessageBoxScript::startEntry(IScriptEnvironment* environment)
{
    tarmol2SetText(environment, "name", " ");
    setEntry(environment, 1);
}

// Ends the entry only if the typed name is accepted by finish. On false the flag stays set, and
// the caller decides whether to cancel.
bool cTarmol2MenuSubmitScoreMessageBoxScript::confirmEntry(IScriptEnvironment* environment)
{
    char* name = tarmol2Text(environment, "name");
    if (!name || !tTarmol2NameEntry::finish(name)) return false;
    setEntry(environment, 0);
    return true;
}

// Puts the prompt back and drops what was typed. Without an entry in progress it does nothing, so
// a name that was already confirmed is kept.
void cTarmol2MenuSubmitScoreMessageBoxScript::cancelEntry(IScriptEnvironment* environment)
{
    if (!inEntry(environment)) return;
    tarmol2SetText(environment, "name", tarmol2LocText("(enter your name)"));
    tarmol2MenuCommand("setActiveItem", "submit_name");
    // Lowered last, so code run by the menu command above still finds the entry active.
    setEntry(environment, 0);
}

void cTarmol2MenuSubmitScoreMessageBoxScript::toggleEntry(IScriptEnvironment* environment)
{
    if (inEntry(environment))
        cancelEntry(environment);
    else
        startEntry(environment);
    // Sent in both directions, after the flag has its new value.
    tarmol2CallMenuItem("submit_name", "select", "");
}

int32_t cTarmol2MenuSubmitScoreMessageBoxScript::handleKeyEvent(IScriptEnvironment* environment, const char* text)
{
    static const char* method = "cTarmol2MenuSubmitScoreMessageBoxScript::handleKeyEvent";
    // Outside an entry keys are refused, which leaves them to the menu.
    if (!inEntry(environment)) return -1;
    int key = 0, state = 0, modifiers = 0;
    // The text must hold three numbers separated by commas: "65, 1, 0" is accepted, while "65, 1"
    // gives only 2 and is refused, as is a null text.
    const int result = text ? std::sscanf(text, "%d, %d, %d", &key, &state, &modifiers) : 0;
    if (result != 3) {
        KASSERT(MODULE_GAME, method, result == 3);
        return -1;
    }
    // Enter only ends the text entry of the input service; the box keeps typing.
    if (key == KEY_RETURN || key == KEY_NUMPADENTER) return 1;
    char* name = tarmol2Text(environment, "name");
    float* repeat = tarmol2Float(environment, "repeatTimer");
    float* delay = tarmol2Float(environment, "delayTimer");
    if (!name || !repeat || !delay) return -1;
    // The repeat and delay timers live in the environment because key repeat spans several events;
    // step adds the frame time to the repeat timer in between.
    switch (tTarmol2NameEntry::handleKey(name, uint32_t(key), uint32_t(state), uint32_t(modifiers), repeat, delay)) {
    case tTarmol2NameEntry::NOT_HANDLED: return -1;
    case tTarmol2NameEntry::ESCAPE: cancelEntry(environment); return 1;
    default: return 1;
    }
}

// Works in two modes. During an entry it advances the key repeat timer and blinks the cursor in
// the name; otherwise it counts frames until the entry opens by itself.
void cTarmol2MenuSubmitScoreMessageBoxScript::step(IScriptEnvironment* environment)
{
    if (inEntry(environment)) {
        const float dt = cWin32KernelTimer::frameSeconds();
        if (float* repeat = tarmol2Float(environment, "repeatTimer")) *repeat += dt;
        char* name = tarmol2Text(environment, "name");
        float* cursor = tarmol2Float(environment, "cursorTimer");
        if (name && cursor) tTarmol2NameEntry::blink(name, cursor, dt);
        return;
    }
    const int32_t* entered = tarmol2Int(environment, "nameEntered");
    int32_t* visible = tarmol2Int(environment, "visible");
    // No counting while the box is not shown or once nameEntered is set.
    if (!entered || *entered || !visible || *visible == 0) return;
    // onShow sets the counter to 1, so the tenth step brings it to 11 and opens the entry. The
    // delay is in frames, not seconds.
    if (++*visible > 10) {
        toggleEntry(environment);
        tarmol2MenuCommand("setActiveItem", "submit_name");
    }
}

int32_t cTarmol2MenuSubmitScoreMessageBoxScript::callFunction(IScriptEnvironment* environment, const char* name,
                                                              const char* text)
{
    if (!name) return 0;
    if (std::strcmp(name, "onShow") == 0) {
        auto* profile = tarmol2Pointer<ITarmol2Profile>(environment, "profile");
        if (profile) {
            // getDifficulty is read after making each player's profile active in turn, so the
            // profile that was active before is remembered here and restored after the loop.
            const uint32_t previous = profile->getActiveProfile();
            for (uint32_t e = 0; e < profile->getNumPlayers(); ++e) {
                char id[32];
                std::snprintf(id, sizeof(id), "profile_field_%u", e);
                IScriptEnvironment* field = tarmol2MenuEnvironment(id);
                // Players without a field in the menu are skipped before the active profile is
                // changed.
                if (!field) continue;
                profile->setActiveProfile(e);
                if (int32_t* difficulty = tarmol2Int(field, "difficulty")) *difficulty = profile->getDifficulty();
            }
            profile->setActiveProfile(previous);
        }
        tarmol2CallMenuItem("submit_name", "unhighlight", "");
        tarmol2MenuCommand("setActiveItem", "profiles_back");
        // Starts the frame count in step that opens the name entry.
        if (int32_t* visible = tarmol2Int(environment, "visible")) *visible = 1;
        return 1;
    }
    if (std::strcmp(name, "enterName") == 0) {
        const int32_t* entered = tarmol2Int(environment, "nameEntered");
        // Typing can be switched on or off only while nameEntered is 0.
        if (!entered || !*entered) toggleEntry(environment);
        return 1;
    }
    if (std::strcmp(name, "onProfilesOK") == 0) {
        // Leaves the page if nothing is being typed or the name is accepted. A refused name
        // cancels the entry instead, and the page stays.
        if (!inEntry(environment) || confirmEntry(environment))
            tarmol2MenuCommand("setPage", "'profile_settings'");
        else
            cancelEntry(environment);
        return 1;
    }
    if (std::strcmp(name, "onSubmit") == 0) return 1;
    if (std::strcmp(name, "handleKeyEvent") == 0) return handleKeyEvent(environment, text);
    return 0;
}

cTarmol2MenuScoreSubmitNameFieldScript::cTarmol2MenuScoreSubmitNameFieldScript()
    : cTarmol2MenuParameterScript("cTarmol2MenuScoreSubmitNameFieldScript", NAME_FIELD_PARAMETERS, 6)
{
}

// Connects the field to the box, whose environment must already exist and must outlive this one,
// because the pointer leads into it.
void cTarmol2MenuScoreSubmitNameFieldScript::init(IScriptEnvironment* environment)
{
    static const char* method = "cTarmol2MenuScoreSubmitNameFieldScript::init";
    IScriptEnvironment* box = tarmol2MenuEnvironment("messageBoxSubmitScore");
    if (!box) {
        KLOG_ERR(MODULE_GAME, method, "Profiles page script component not found!");
        KASSERT_FAILED(MODULE_GAME, method);
    } else {
        // If the box is missing this pointer stays null, and handleKeyEvent then returns 0 for
        // every key.
        tarmol2SetPointer(environment, "hasActiveInputPtr", tarmol2Int(box, "hasActiveInput"));
    }
    auto* level = tarmol2Pointer<ILevel>(environment, "level");
    tarmol2SetPointer(environment, "object", level ? level->getInstanceByName("profile_field.000") : nullptr);
}

int32_t cTarmol2MenuScoreSubmitNameFieldScript::callFunction(IScriptEnvironment* environment, const char* name,
                                                             const char* text)
{
    if (!name) return 0;
    int32_t* selected = tarmol2Int(environment, "isSelected");
    auto* object = tarmol2Pointer<IObject>(environment, "object");
    auto* label = tarmol2Pointer<cText>(environment, "text");
    // Sets the frame and text colour from two states. Highlighted gives frame 2 whether selected
    // or not; otherwise a selected field has frame 1 and an unselected one frame 0. The colour
    // changes only for a selected field: dark when highlighted, gold when not.
    auto look = [&](bool highlight) {
        const bool on = selected && *selected;
        if (highlight) {
            if (on) tarmol2SetTextColor(label, TARMOL2_DARK);
            tarmol2SetFrame(object, 2);
        } else {
            tarmol2SetFrame(object, on ? 1 : 0);
            if (on) tarmol2SetTextColor(label, TARMOL2_GOLD);
        }
    };
    if (std::strcmp(name, "select") == 0) {
        // Set before look, which reads it to choose the colour.
        if (selected) *selected = 1;
        look(true);
        return 1;
    }
    if (std::strcmp(name, "unselect") == 0) {
        if (selected) *selected = 0;
        // Needed here because look leaves the colour of an unselected field alone, and the text
        // would stay gold.
        tarmol2SetTextColor(label, TARMOL2_DARK);
        look(false);
        return 1;
    }
    if (std::strcmp(name, "highlight") == 0 || std::strcmp(name, "unhighlight") == 0) {
        // The first letter is enough to tell highlight from unhighlight.
        look(name[0] == 'h');
        return 1;
    }
    if (std::strcmp(name, "handleKeyEvent") == 0) {
        const int32_t* active = tarmol2Pointer<int32_t>(environment, "hasActiveInputPtr");
        // While the box is taking text, the field leaves keys alone so that typing doesn't move
        // the selection.
        if (!active || *active) return 0;
        uint32_t key = 0, state = 0;
        if (!tarmol2ReadKey(text, &key, &state, "cTarmol2MenuScoreSubmitNameFieldScript::handleKeyEvent")) return -1;
        if (state != 1) return -1;
        // Only this control is used, to move on to the profile details; other keys return 0.
        if (tarmol2KeyControl(key) == 2) {
            tarmol2MenuCommand("setActiveItem", "profile_details");
            return 1;
        }
        return 0;
    }
    return 0;
}
