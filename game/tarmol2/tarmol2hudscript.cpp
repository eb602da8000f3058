/*
 * Runs the HUD of a level: its texts, its dialogs and the keys that answer them. The rest of the
 * game asks for a dialog by setting visible and dialogType in the record, and step compares that
 * wish with shownDialog to open, swap or close dialogs. While a dialog is up, input goes to the
 * HUD's own component, otherwise to the player's. Answers that leave, retry or continue go out
 * through one callback, while pausing and descriptions are settled in the record itself. init must
 * run before step, and exit undoes it.
 */
#include "game/tarmol2/tarmol2hudscript.h"

#include <initializer_list>

#include "game/common/optionalfield.h"
#include "game/tarmol2/tarmol2.h"
#include "game/tarmol2/tarmol2gamescript.h"
#include "game/tarmol2/tarmol2hudlabels.h"
#include "game/tarmol2/tarmol2gamewindowinputcomponent.h"
#include "game/tarmol2/tarmol2playercontrolscript.h"
#include "implementation/base/icursor.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/iobject.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"

namespace {
using tRecord = cTarmol2HudScriptNativeStruct;

// Shared by the whole program and not part of the record, so it outlives init and exit. While it
// is null, answers are dropped.
void (*answerCallback)(cTarmol2HudScript::eAnswer) = nullptr;

template <typename Record>
Record* recordIn(IScriptEnvironment* environment, const char* name)
{
    return optionalField<Record>(environment, name);
}

void showDialog(tRecord* stmp, uint8_t dialog, bool shown)
{
    // Dialog 0 has no object name, so hiding or showing "no dialog" does nothing and step can call
    // this without testing for it.
    if (!stmp->hudLevel || dialog >= tRecord::NUM_DIALOGS || !cTarmol2HudScript::DIALOG_OBJECTS[dialog]) return;
    IObject* object = stmp->hudLevel->getInstanceByName(cTarmol2HudScript::DIALOG_OBJECTS[dialog]);
    if (!object) return;
    if (shown)
        stmp->hudLevel->showObject(object, 1);
    else
        stmp->hudLevel->hideObject(object, 1);
}

IInput* input() { return kernelService<IInput>(ClassID::INPUT); }

void clearKeys(tRecord* stmp)
{
    // The mouse position is left alone, since it is a state and not a key press.
    for (float* key : {&stmp->keyUp, &stmp->keyDown, &stmp->keyLeft, &stmp->keyRight, &stmp->keyReturn,
                       &stmp->keyEsc, &stmp->keyStart})
        *key = 0.0f;
}

// The dialogs' keys, on the HUD's own input component.
void bindKeys(cTarmol2GameWindowInputComponent* component, tRecord* stmp)
{
    // Several codes feed one field, so any of them counts as that key. Unused places in a row are
    // 0 and are skipped when binding. The component is given addresses inside the record, so it
    // must be gone before the record is.
    const struct {
        float* field;
        uint16_t codes[7];
    } binds[] = {
        {&stmp->keyUp, {200, 17, 450, 480, 457}},
        {&stmp->keyDown, {208, 31, 453, 482, 455}},
        {&stmp->keyLeft, {203, 30, 452, 483, 454}},
        {&stmp->keyRight, {205, 32, 451, 481, 456}},
        {&stmp->keyReturn, {28, 156, 400, 488, 478, 463, 461}},
        {&stmp->keyEsc, {1, 401, 487, 464}},
        {&stmp->keyStart, {479, 458}},
    };
    for (const auto& b : binds)
        for (uint16_t code : b.codes)
            if (code) component->bindKeymapValue(code, b.field);
    component->bindKeymapValue(240, &stmp->mousePosX);
    component->bindKeymapValue(241, &stmp->mousePosY);
}

// While a dialog is up its keys go to the HUD, else to the player.
void routeInput(tRecord* stmp, cTarmol2PlayerControlScriptNativeStruct* player, bool toDialog)
{
    IInput* in = input();
    if (!in) return;
    if (toDialog) {
        // 255 means that no component was registered. Input then stays with whichever component
        // had it.
        if (stmp->inputComponentIndex != 255) in->setActiveInputComponent(0, stmp->inputComponentIndex);
    } else if (player && player->inputComponentIndex < 255) {
        in->setActiveInputComponent(0, uint8_t(player->inputComponentIndex));
    }
}

void answer(cTarmol2HudScript::eAnswer choice)
{
    if (answerCallback) answerCallback(choice);
}

} // namespace

// Indexed by dialog type, so the order must match the DIALOG_ constants.
const char* const cTarmol2HudScript::DIALOG_OBJECTS[cTarmol2HudScriptNativeStruct::NUM_DIALOGS] = {
    nullptr, "pause.dialog", "player_win.dialog", "player_lose.dialog", "confirm.dialog", "monster_description.dialog"};

void cTarmol2HudScript::setAnswerCallback(void (*callback)(eAnswer answer)) { answerCallback = callback; }

cTarmol2HudScriptNativeStructDescription::cTarmol2HudScriptNativeStructDescription()
{
#define M(field, type) NATIVE_STRUCT_MEMBER(cTarmol2HudScriptNativeStruct, field, type)
    M(gameScriptEnvironment, "IScriptEnvironment*");
    M(playerControlScriptEnvironment, "IScriptEnvironment*");
    M(renderTarget, "IRenderTarget*");
    M(inputComponent, "IInputComponent*");
    M(cursor, "ICursor*");
    M(view, "IView *");
    M(level, "ILevel*");
    M(hudLevel, "ILevel*");
    M(hudTexts, "IText*[NUM_HUD_TEXTS]");
    M(scoreTextOriginalRotation, "float[9]");
    M(stats, "uint32[NUM_STAT_TYPES]");
    M(monsterType, "int32");
    M(keyUp, "float");
    M(keyDown, "float");
    M(keyLeft, "float");
    M(keyRight, "float");
    M(keyReturn, "float");
    M(keyEsc, "float");
    M(keyStart, "float");
    M(mousePosX, "float");
    M(mousePosY, "float");
    M(lastMousePosX, "float");
    M(lastMousePosY, "float");
    M(inputComponentIndex, "uint8");
    M(dialogType, "uint8");
    M(visible, "int8");
    M(lastVisible, "int8");
    M(shownDialog, "uint8");
    M(allowStars, "bool");
    M(dialogAnswered, "int8");
#undef M
    addTailPadding(sizeof(cTarmol2HudScriptNativeStruct));
}

void cTarmol2HudScript::init(IScriptEnvironment* environment)
{
    static const char* method = "cTarmol2HudScript::init";
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, method, stmp != NULL)) return;
    KASSERT(MODULE_GAME, method, stmp->renderTarget != NULL);
    // Set before registering, so the index still says "none" when there is no input service.
    stmp->inputComponentIndex = 255;
    clearKeys(stmp);
    auto* component = new cTarmol2GameWindowInputComponent();
    bindKeys(component, stmp);
    stmp->inputComponent = component;
    if (IInput* in = input()) stmp->inputComponentIndex = uint8_t(in->registerInputComponent(component, 0));
    // Hides the dialogs whatever state the level was loaded in, so that shownDialog = 0 below is
    // true from the start.
    for (uint8_t d = 1; d < tRecord::NUM_DIALOGS; ++d) showDialog(stmp, d, false);
    stmp->shownDialog = 0;
    tarmol2hud::createTexts(stmp, cTarmol2::isZombieMode());
}

void cTarmol2HudScript::exit(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp) return;
    if (stmp->inputComponent) {
        // Unregister comes before delete, or the input service would be left with a pointer to a
        // freed component.
        if (IInput* in = input()) in->unregisterInputComponent(stmp->inputComponent, 0);
        delete stmp->inputComponent;
        stmp->inputComponent = nullptr;
    }
    stmp->inputComponentIndex = 255;
    stmp->shownDialog = 0;
    tarmol2hud::destroyTexts(stmp);
}

void cTarmol2HudScript::step(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, "cTarmol2HudScript::step", stmp != NULL)) return;
    // Looked up anew on each pass instead of being kept. Either may be null, which is tested
    // before anything is written to them below.
    auto* rules = recordIn<cTarmol2GameScriptNativeStruct>(stmp->gameScriptEnvironment, cTarmol2GameScript::RECORD_NAME);
    auto* player = recordIn<cTarmol2PlayerControlScriptNativeStruct>(stmp->playerControlScriptEnvironment,
                                                                    cTarmol2PlayerControlScript::RECORD_NAME);
    // Comes before the dialog logic, whose early returns would otherwise freeze the texts.
    tarmol2hud::updateTexts(stmp, rules, player, cTarmol2::isZombieMode());
    // An invisible HUD dialog or a type out of range counts as no dialog.
    const uint8_t wanted = stmp->visible && stmp->dialogType < tRecord::NUM_DIALOGS ? stmp->dialogType : 0;
    // A change takes a whole pass: the old dialog is hidden, the new one shown, and keys are
    // looked at from the next pass on.
    if (wanted != stmp->shownDialog || stmp->lastVisible != stmp->visible) {
        showDialog(stmp, stmp->shownDialog, false);
        showDialog(stmp, wanted, true);
        stmp->shownDialog = wanted;
        stmp->lastVisible = stmp->visible;
        // A new dialog may be answered again, even if the one before it already was.
        stmp->dialogAnswered = 0;
        if (wanted) KLOG_MSG(MODULE_GAME, "cTarmol2HudScript::step", "Dialog %u opens", unsigned(wanted));
        if (stmp->cursor) stmp->cursor->setCursorState(wanted ? 1 : 0);
        // The key that opened the dialog does not answer it.
        clearKeys(stmp);
        // The player's Enter and Esc are dropped on opening and on closing, so a press left over
        // in that record does not act after the switch.
        if (player) player->keyEnter = player->keyEsc = 0.0f;
        routeInput(stmp, player, wanted != 0);
        return;
    }
    // Once answered, a dialog stays on screen but takes no more keys, so holding Enter cannot send
    // the answer twice.
    if (!wanted || stmp->dialogAnswered) return;
    const bool enter = stmp->keyReturn != 0.0f;
    const bool escape = stmp->keyEsc != 0.0f;
    // The keys are copied first and then cleared, so one press is used for one decision. With both
    // pressed, Enter wins where the two differ.
    clearKeys(stmp);
    if (!enter && !escape) return;

    // Changes just the wish. shownDialog still names the open dialog, so the next pass sees the
    // difference, hides it and gives the input back to the player. Clearing paused lets the rules
    // run on.
    auto close = [stmp, rules]() {
        stmp->visible = 0;
        stmp->dialogType = tRecord::DIALOG_NONE;
        if (rules) rules->paused = 0;
    };
    switch (wanted) {
    // Enter resumes the game. Esc asks for confirmation, where Enter leaves and Esc comes back
    // here, so leaving a running level takes two steps.
    case tRecord::DIALOG_PAUSE:
        if (enter) {
            close();
        } else {
            stmp->dialogType = tRecord::DIALOG_CONFIRM;
        }
        break;
    case tRecord::DIALOG_CONFIRM:
        if (enter) {
            // Marked before the callback runs, and the record is not touched after it, so a
            // callback that takes the HUD down leaves nothing here to write to.
            stmp->dialogAnswered = 1;
            answer(ANSWER_LEAVE);
        } else {
            stmp->dialogType = tRecord::DIALOG_PAUSE;
        }
        break;
    // Either key continues.
    case tRecord::DIALOG_WIN:
        stmp->dialogAnswered = 1;
        answer(ANSWER_CONTINUE);
        break;
    case tRecord::DIALOG_LOSE:
        stmp->dialogAnswered = 1;
        // A lost level is left at once, without the confirmation.
        answer(enter ? ANSWER_RETRY : ANSWER_LEAVE);
        break;
    // Either key closes the description and resumes the game, and no answer is sent.
    case tRecord::DIALOG_MONSTER_DESCRIPTION:
        close();
        break;
    default:
        break;
    }
}
