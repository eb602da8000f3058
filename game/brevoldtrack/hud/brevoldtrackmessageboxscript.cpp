/*
 * Runs a modal message box on top of the HUD, driven by the visible flag in its record. When the
 * flag rises, step copies the message lines into HUD labels, takes over the input and pauses the
 * race. Return then clears the flag and gives the input back, and the following step sees the
 * change, hides the box's objects and resumes the race. The record's level and environments must
 * be filled and the HUD's labels loaded before init, which looks the labels up by name.
 */
#include "game/brevoldtrack/hud/brevoldtrackmessageboxscript.h"

#include <cstdio>
#include <cstring>

#include "game/brevoldtrack/hud/brevoldtrackgamewindowscriptinputcomponent.h"
#include "game/brevoldtrack/hud/brevoldtrackhudscript.h"
#include "game/brevoldtrack/text/brevoldtracklocformat.h"
#include "game/brevoldtrack/race/brevoldtrackloopscript.h"
#include "game/brevoldtrack/race/brevoldtrackpause.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "game/common/optionalfield.h"
#include "implementation/base/ilevel.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/keycodes.h"
#include "implementation/kernel/log.h"
#include "implementation/render/irender.h"
#include "implementation/script/iscriptenvironment.h"

namespace {

using tBox = cBrevoldTrackMessageBoxScriptNativeStruct;

// Shows or hides each object of the named group. A missing level or a group the level does not
// have is ignored, so a HUD without the box's artwork still works.
void forGroup(ILevel* level, const char* name, bool shown)
{
    const uint8_t group = level ? level->getActiveGroupIndex(name) : ILevel::NO_GROUP;
    if (group == ILevel::NO_GROUP) return;
    for (uint32_t i = 0; i < level->getNObjectInGroup(group); ++i)
        if (IObject* object = level->getObjectFromGroup(group, i)) {
            if (shown)
                level->showObject(object, 0);
            else
                level->hideObject(object, 0);
        }
}

// Freezes the motion blur together with the race, and releases both together. Either half is
// skipped when its service or the race state is absent.
void setRacePaused(tBox* box, bool paused)
{
    if (auto* render = kernelService<IRender>(ClassID::RENDER)) render->setMotionBlurFrozen(paused);
    cBrevoldTrackLoopScriptStruct* race = cBrevoldTrackLoopScript::getRaceState(box->loopScriptEnvironment);
    if (race && race->pauseNode) race->pauseNode->setRequest(paused ? 1 : 0);
}

} // namespace

cBrevoldTrackMessageBoxScriptNativeStructDescription::cBrevoldTrackMessageBoxScriptNativeStructDescription()
{
#define BOX_MEMBER(field, type) NATIVE_STRUCT_MEMBER(cBrevoldTrackMessageBoxScriptNativeStruct, field, type)
    BOX_MEMBER(level, "ILevel*");
    BOX_MEMBER(inputComponent, "cBrevoldTrackGameWindowScriptInputComponent*");
    BOX_MEMBER(hudScriptEnvironment, "IScriptEnvironment*");
    BOX_MEMBER(loopScriptEnvironment, "IScriptEnvironment*");
    BOX_MEMBER(keyReturn, "float");
    BOX_MEMBER(showNextLineTime, "float");
    BOX_MEMBER(messageText, "char[NUM_MESSAGEBOX_LINES][128]");
    BOX_MEMBER(tutorial_text_0, "void*");
    BOX_MEMBER(tutorial_text_1, "void*");
    BOX_MEMBER(tutorial_text_2, "void*");
    BOX_MEMBER(tutorial_text_3, "void*");
    BOX_MEMBER(tutorial_text_4, "void*");
    BOX_MEMBER(tutorial_text_5, "void*");
    BOX_MEMBER(tutorial_text_6, "void*");
    BOX_MEMBER(inputComponentIndex, "uint8");
    BOX_MEMBER(visible, "uint8");
    BOX_MEMBER(lastVisible, "uint8");
#undef BOX_MEMBER
    // The record ends in single-byte fields, so the struct is larger than the sum of its members;
    // this makes the described size agree with sizeof.
    addTailPadding(sizeof(cBrevoldTrackMessageBoxScriptNativeStruct));
}

tBox* cBrevoldTrackMessageBoxScript::getRecord(IScriptEnvironment* environment)
{
    return optionalField<tBox>(environment, RECORD_NAME);
}

// Gives the address of the record's field rather than the label, so init can store through it and
// step can read it. An index past the last line yields null; the loops here stay below that limit
// and dereference without a check.
cBrevoldTrackHudLoader::tLabel** cBrevoldTrackMessageBoxScript::lineLabel(tBox* box, uint32_t line)
{
    cBrevoldTrackHudLoader::tLabel** labels[NUM_MESSAGEBOX_LINES] = {
        &box->tutorial_text_0, &box->tutorial_text_1, &box->tutorial_text_2, &box->tutorial_text_3,
        &box->tutorial_text_4, &box->tutorial_text_5, &box->tutorial_text_6};
    return line < NUM_MESSAGEBOX_LINES ? labels[line] : nullptr;
}

IScriptEnvironment* cBrevoldTrackMessageBoxScript::createEnvironment()
{
    auto* environment = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackMessageBoxScript::createEnvironment", environment != NULL)) return nullptr;
    environment->addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, RECORD_NAME);
    // Zeroing makes visible equal to lastVisible, so the first step sees no change and a new box
    // stays closed.
    if (tBox* box = getRecord(environment)) std::memset(static_cast<void*>(box), 0, sizeof(*box));
    return environment;
}

void cBrevoldTrackMessageBoxScript::init(IScriptEnvironment* environment)
{
    static const char* method = "cBrevoldTrackMessageBoxScript::init";
    tBox* box = getRecord(environment);
    if (!KCHECK(MODULE_GAME, method, box != NULL)) return;
    // Both Return and the numpad's Enter report into the same float. The component keeps that
    // address, so the record must stay in place until exit deletes the component.
    auto* component = new cBrevoldTrackGameWindowScriptInputComponent({{KEY_RETURN, KEY_NUMPADENTER, &box->keyReturn}});
    box->inputComponent = component;
    if (auto* input = kernelService<IInput>(ClassID::INPUT))
        box->inputComponentIndex = input->registerInputComponent(component, 0);
    forGroup(box->level, "tutorial_finished", false);
    cBrevoldTrackHudScriptNativeStruct* hud = cBrevoldTrackHudScript::getRecord(box->hudScriptEnvironment);
    for (uint32_t line = 0; line < NUM_MESSAGEBOX_LINES; ++line) {
        char name[32];
        std::snprintf(name, sizeof(name), "tutorial_text.%03u", line + 1);
        const int32_t index = cBrevoldTrackHudScript::findLabel(hud, name);
        cBrevoldTrackHudLoader::tLabel* label = index >= 0 ? &hud->labels[index] : nullptr;
        KASSERT(MODULE_GAME, method, label != NULL);
        *lineLabel(box, line) = label;
        // A line whose label was not found stays null in the record, and step passes over it.
        if (!label) continue;
        label->visible = 0;
        // step writes the message into the label's own value, which would not be displayed if the
        // label took its text from an environment field.
        KASSERT(MODULE_GAME, method, label->refValueFromEnvironment == false);
    }
}

void cBrevoldTrackMessageBoxScript::step(IScriptEnvironment* environment)
{
    tBox* box = getRecord(environment);
    if (!box) return;
    cBrevoldTrackHudScriptNativeStruct* hud = cBrevoldTrackHudScript::getRecord(box->hudScriptEnvironment);
    auto* input = kernelService<IInput>(ClassID::INPUT);
    // Work is done only when the flag changes, not on each step the box is open.
    if (box->visible != box->lastVisible) {
        const bool open = box->visible != 0;
        forGroup(box->level, "tutorial_finished", open);
        if (hud) hud->tutSumscrPressAnyKey[0] = '\0';
        if (open) {
            if (input) {
                input->setActiveInputComponent(0, box->inputComponentIndex);
                input->captureMouse();
            }
            // Drops a key press left from before, which would otherwise close the box in the very
            // step that opens it.
            box->keyReturn = 0.0f;
            for (uint32_t line = 0; line < NUM_MESSAGEBOX_LINES; ++line)
                if (cBrevoldTrackHudLoader::tLabel* label = *lineLabel(box, line)) {
                    // The length is bounded by the line's buffer, so a message that fills it
                    // without a terminator is not read past its end.
                    label->value.assign(box->messageText[line],
                                        strnlen(box->messageText[line], sizeof(box->messageText[line])));
                    label->visible = 1;
                    label->dirty = 1;
                }
            box->showNextLineTime = 2.0f;
            setRacePaused(box, true);
            if (hud) {
                // The key's name comes from the input layer, with "ENTER" standing in when it has
                // none.
                const char* key = IInput::getKeyName(KEY_RETURN);
                std::snprintf(hud->tutSumscrPressAnyKey, sizeof(hud->tutSumscrPressAnyKey),
                              brevoldtrackformat::checked("Press %s to continue", "s"), key ? key : "ENTER");
            }
        } else {
            if (hud) hud->tutSumscrFinished[0] = '\0';
            setRacePaused(box, false);
        }
        box->lastVisible = box->visible;
    }
    // Past this point the box is open and Return has been pressed.
    if (!box->visible || box->keyReturn == 0.0f) return;
    box->keyReturn = 0.0f;
    // lastVisible is left alone on purpose: the difference makes the next step run the closing
    // branch above, which hides the group and lifts the pause. The labels are emptied already in
    // this step.
    box->visible = 0;
    KLOG(trigger, MODULE_GAME, "cBrevoldTrackMessageBoxScript", "Message box closed");
    for (uint32_t line = 0; line < NUM_MESSAGEBOX_LINES; ++line)
        if (cBrevoldTrackHudLoader::tLabel* label = *lineLabel(box, line)) {
            label->value.clear();
            label->visible = 0;
        }
    cBrevoldTrackLoopScriptStruct* race = cBrevoldTrackLoopScript::getRaceState(box->loopScriptEnvironment);
    // Input returns to the player's component only when the race state is there to name it.
    if (input && race) {
        input->setActiveInputComponent(0, uint8_t(race->playerInputComponentIndex));
        input->releaseMouse();
    }
}

void cBrevoldTrackMessageBoxScript::exit(IScriptEnvironment* environment)
{
    tBox* box = getRecord(environment);
    if (!box || !box->inputComponent) return;
    // The input service must forget the component before it is deleted. Resetting the pointer
    // afterwards makes a second exit do nothing.
    if (auto* input = kernelService<IInput>(ClassID::INPUT)) input->unregisterInputComponent(box->inputComponent, 0);
    delete box->inputComponent;
    box->inputComponent = nullptr;
}
