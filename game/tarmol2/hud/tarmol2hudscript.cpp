/*
 * Runs the castle HUD from start to end on one native record, which the tarmol2hud functions
 * share. init hides the dialogs, binds the input to the record's key fields and makes the texts
 * and the description line; exit takes these down again. In between, step refreshes the labels
 * first, then the capture indicator, and runs the mouse and dialog rules only while visible is 1.
 * The last* fields carry state from one pass to the next, so a change such as a dialog opening
 * shows as a difference between the two.
 */
#include "game/tarmol2/hud/tarmol2hudscript.h"

#include <initializer_list>

#include "game/common/optionalfield.h"
#include "game/tarmol2/tarmol2.h"
#include "game/tarmol2/rules/tarmol2gamescript.h"
#include "game/tarmol2/hud/tarmol2gamewindowinputcomponent.h"
#include "game/tarmol2/hud/tarmol2huddialogs.h"
#include "game/tarmol2/hud/tarmol2hudlabels.h"
#include "game/tarmol2/player/tarmol2playercontrolscript.h"
#include "game/common/tarmol2script.h"
#include "implementation/base/igeometry.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/keycodes.h"
#include "implementation/render/irender.h"
#include "kernel/kerneltimer.h"

namespace {
using tRecord = cTarmol2HudScriptNativeStruct;

// One callback for the whole program, not one per HUD record. While it is null, answers are
// dropped.
void (*answerCallback)(cTarmol2HudScript::eAnswer) = nullptr;

IInput* input() { return kernelService<IInput>(ClassID::INPUT); }

// The dialogs' keys, pad and mouse, on the HUD's own input component.
void bindKeys(cTarmol2GameWindowInputComponent* component, tRecord* stmp)
{
    // Each row ties several key codes to one float of the record, so the dialogs read a single
    // value whichever device it came from. The component is given addresses inside the record,
    // which therefore has to stay in place as long as the component is in use.
    const struct {
        float* field;
        std::initializer_list<uint16_t> codes;
    } binds[] = {
        {&stmp->keyUp, {KEY_UPARROW, KEY_W, KeyCode::JOY_POV_NORTH, 480, 457}},
        {&stmp->keyDown, {KEY_DOWNARROW, KEY_S, KeyCode::JOY_POV_SOUTH, 482, 455}},
        {&stmp->keyLeft, {KEY_LEFTARROW, KEY_A, KeyCode::JOY_POV_WEST, 483, 454}},
        {&stmp->keyRight, {KEY_RIGHTARROW, KEY_D, KeyCode::JOY_POV_EAST, 481, 456}},
        {&stmp->keyReturn, {KEY_RETURN, KEY_NUMPADENTER, 400, 488, 478, 463, 461}},
        {&stmp->keyEsc, {KEY_ESCAPE, 401, 487, 464}},
        {&stmp->keyStart, {479, 458}},
        {&stmp->mousePosX, {KeyCode::MOUSE_X}},
        {&stmp->mousePosY, {KeyCode::MOUSE_Y}},
        {&stmp->mouseButton0, {KeyCode::MOUSE_LEFT}},
    };
    for (const auto& b : binds)
        for (uint16_t code : b.codes) component->bindKeymapValue(code, b.field);
}

void createDescriptionLine(tRecord* stmp)
{
    stmp->monstDescCapturingLineGeometry = static_cast<ILineGeometry*>(getKernelObject(ClassID::LINE_GEOMETRY));
    // Without a geometry no line object is made either, and the rest of init goes on.
    if (!stmp->monstDescCapturingLineGeometry) return;
    stmp->monstDescCapturingLineGeometry->setLineWidth(1.0f);
    stmp->monstDescCapturingLineGeometry->setLineNormal(Vector4(0, 0, 1, 0));
    stmp->monstDescCapturingLineObject =
        createTarmol2DrawnObject(stmp->renderTarget, "line", stmp->monstDescCapturingLineGeometry, 2.5f);
}

// Writes b to red, green and blue alike, so the indicator is a shade of grey. A null object or one
// without a render component is passed over.
void setIndicatorColour(IObject* object, float b, float a)
{
    if (auto* render = object ? static_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr)
        render->setColor(b, b, b, a);
}

} // namespace

// Replaces the callback set before; null turns the answers off.
void cTarmol2HudScript::setAnswerCallback(void (*callback)(eAnswer answer)) { answerCallback = callback; }

void cTarmol2HudScript::answer(eAnswer choice)
{
    if (answerCallback) answerCallback(choice);
}

cTarmol2HudScriptNativeStructDescription::cTarmol2HudScriptNativeStructDescription()
{
// The field's type is passed as text, which the compiler does not compare with the struct, so a
// type changed there has to be changed here by hand.
#define M(field, type) NATIVE_STRUCT_MEMBER(cTarmol2HudScriptNativeStruct, field, type)
    M(gameScriptEnvironment, "IScriptEnvironment*");
    M(playerControlScriptEnvironment, "IScriptEnvironment*");
    M(renderTarget, "IRenderTarget*");
    M(inputComponent, "IInputComponent*");
    M(cursor, "ICursor*");
    M(view, "IView *");
    M(inputComponentIndex, "uint8");
    M(dialogType, "uint8");
    M(visible, "int8");
    M(lastVisible, "int8");
    M(scoreTextOriginalRotation, "float[9]");
    M(confirmQuestion, "IText*[NUM_CONFIRM_QUESTIONS]");
    M(hudTexts, "IText*[NUM_HUD_TEXTS]");
    M(statTexts, "IText*[NUM_STAT_TYPES][2]");
    M(statAnimTimers, "float[NUM_STAT_TYPES]");
    M(starsAnimTimer, "float");
    M(statTextDefaultRotations, "Matrix3 *");
    M(buttons, "IObject*[MAX_TARMOL_DIALOG_BUTTONS]");
    M(highlightedButtons, "IObject*[MAX_TARMOL_DIALOG_BUTTONS]");
    M(monster, "IObject*");
    M(buttonBoundingBoxes, "float[MAX_TARMOL_DIALOG_BUTTONS][4]");
    M(nButtons, "uint8");
    M(activeButtonIndex, "int8");
    M(lastActiveButtonIndex, "int8");
    M(lastActivePauseButtonIndex, "int8");
    M(stats, "uint32[NUM_STAT_TYPES]");
    M(showNextStatTime, "float");
    M(monsterType, "eTarmol2MonsterTypes");
    M(monstDescCapturingLineObject, "IObject*");
    M(monstDescCapturingLineGeometry, "ILineGeometry*");
    M(monsterDescriptionBallistaAnimationRestartTimer, "float");
    M(keyUp, "float");
    M(keyDown, "float");
    M(keyLeft, "float");
    M(keyRight, "float");
    M(keyReturn, "float");
    M(keyEsc, "float");
    M(keyStart, "float");
    M(mousePosX, "float");
    M(mousePosY, "float");
    M(mouseButton0, "float");
    M(lastMousePosX, "float");
    M(lastMousePosY, "float");
    M(lastMouseButton0, "float");
    M(level, "ILevel *");
    M(hudLevel, "ILevel *");
    M(captureIndicatorObj, "IObject*");
    M(playerCaptureIndicatorTimer, "float");
    M(blinkObject, "IObject*");
    M(blinkTimer, "float");
    M(isBlinking, "uint8");
    M(winScreenDisplayState, "int8");
    M(allowStars, "bool");
    M(padding, "char[1]");
#undef M
    addTailPadding(sizeof(cTarmol2HudScriptNativeStruct));
}

void cTarmol2HudScript::init(IScriptEnvironment* environment)
{
    static const char* method = "cTarmol2HudScript::init";
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, method, stmp != NULL)) return;
    KASSERT(MODULE_GAME, method, stmp->renderTarget != NULL);
    for (const char* group : {"pause", "player_win", "player_lose", "monster_description", "confirm"})
        tarmol2hud::setGroupObjectsVisible(group, stmp, false);
    // 255 stands for no registered component. It stays when there is no input service, and exit
    // puts it back.
    stmp->inputComponentIndex = 255;
    auto* component = new cTarmol2GameWindowInputComponent();
    // The keys are bound before the component is registered, so the input service receives it
    // complete.
    bindKeys(component, stmp);
    // The record owns the component from here on; exit unregisters and deletes it.
    stmp->inputComponent = component;
    if (IInput* in = input()) stmp->inputComponentIndex = uint8_t(in->registerInputComponent(component, 0));
    tarmol2hud::createTexts(stmp, cTarmol2::isZombieMode());
    createDescriptionLine(stmp);
    // -1 means no highlighted button. Both fields start equal, so no change of button is pending.
    stmp->activeButtonIndex = stmp->lastActiveButtonIndex = -1;
    stmp->playerCaptureIndicatorTimer = -1.5f;
    stmp->captureIndicatorObj = stmp->hudLevel ? stmp->hudLevel->getInstanceByName("captureIndicator") : nullptr;
    // Alpha 0 keeps the indicator transparent until step first colours it with alpha 1.
    setIndicatorColour(stmp->captureIndicatorObj, 0.0f, 0.0f);
}

void cTarmol2HudScript::exit(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp) return;
    // The renderer forgets the line's buffers before they go.
    if (stmp->monstDescCapturingLineGeometry)
        if (auto* render = kernelService<IRender>(ClassID::RENDER)) render->unbindGeometry(stmp->monstDescCapturingLineGeometry);
    // The drawn object was made with the geometry, so it is released first and the geometry after
    // it.
    releaseTarmol2DrawnObject(stmp->renderTarget, stmp->monstDescCapturingLineObject);
    stmp->monstDescCapturingLineObject = nullptr;
    releaseKernelObject(stmp->monstDescCapturingLineGeometry);
    stmp->monstDescCapturingLineGeometry = nullptr;
    tarmol2hud::releaseMonster(stmp);
    tarmol2hud::destroyTexts(stmp);
    if (stmp->inputComponent) {
        // The input service has to let go of the component before the delete, or it would be left
        // with a dangling pointer.
        if (IInput* in = input()) in->unregisterInputComponent(stmp->inputComponent, 0);
        delete stmp->inputComponent;
        stmp->inputComponent = nullptr;
    }
    // With the count at 0 the button slots, which point to objects of the HUD level, no longer
    // count as filled.
    stmp->nButtons = 0;
    stmp->inputComponentIndex = 255;
}

void cTarmol2HudScript::step(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, "cTarmol2HudScript::step", stmp != NULL)) return;
    const float dt = cWin32KernelTimer::frameSeconds();
    // Read before the dialogs run, so that the value kept for the next pass is the one this pass
    // began with.
    const float mouseButton = stmp->mouseButton0;
    // Both records can be null here; updateTexts and the pulsing test below check for that.
    auto* rules = optionalField<cTarmol2GameScriptNativeStruct>(stmp->gameScriptEnvironment,
                                                               cTarmol2GameScript::RECORD_NAME);
    auto* player = optionalField<cTarmol2PlayerControlScriptNativeStruct>(stmp->playerControlScriptEnvironment,
                                                                         cTarmol2PlayerControlScript::RECORD_NAME);
    tarmol2hud::updateTexts(stmp, rules, player, cTarmol2::isZombieMode());

    if (stmp->captureIndicatorObj) {
        // The indicator pulses only during a capture with the game running and no dialog chosen.
        // Its clock is stepped in either case, with this flag telling which.
        const bool pulsing = rules && !rules->paused && player && player->isCapturing && stmp->dialogType == 0;
        stmp->playerCaptureIndicatorTimer = tarmol2hud::stepCaptureIndicatorTimer(stmp->playerCaptureIndicatorTimer,
                                                                                  pulsing, dt);
        setIndicatorColour(stmp->captureIndicatorObj,
                           tarmol2hud::captureIndicatorBrightness(stmp->playerCaptureIndicatorTimer), 1.0f);
    }

    bool setUp = false;
    if (stmp->visible == 1) {
        const uint8_t before = stmp->dialogType;
        // Equal values mean the dialog was set up in an earlier pass. On its first pass the mouse
        // is skipped, because stepDialog has yet to run for it and the buttons may not be its own.
        const bool wasSetUp = stmp->lastVisible == stmp->visible;
        if (wasSetUp) tarmol2hud::stepDialogMouse(stmp);
        tarmol2hud::stepDialog(stmp, dt);
        // True when a dialog was set up during this pass: either it has just opened, with
        // lastVisible 0 before stepDialog and 1 after it, or one dialog gave way to another and
        // dialogType changed while visible stayed 1. A dialog that closed leaves it false.
        setUp = stmp->visible == 1 && stmp->lastVisible == stmp->visible && (!wasSetUp || stmp->dialogType != before);
        if (setUp) KLOG_MSG(MODULE_GAME, "cTarmol2HudScript::step", "Dialog %u opens", unsigned(stmp->dialogType));
        // Logs the type read before stepDialog, since closing may have changed dialogType.
        if (stmp->visible != 1) KLOG_MSG(MODULE_GAME, "cTarmol2HudScript::step", "Dialog %u closes", unsigned(before));
    }
    // A dialog set up this pass counts a held button as pressed already.
    if (!setUp) stmp->lastMouseButton0 = mouseButton;
}
