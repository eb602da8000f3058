/*
 * Runs the two screens of the race control: the name entry and the daily ranking. Each script
 * keeps its state in a zeroed record inside its script environment; init() binds keys to fields of
 * that record, and step() reads those fields and clears the key pulses it has used. Both screens
 * compare their visible flag with the previous one and do the work of opening or closing once, on
 * the step that sees the change. Text and colours go into the HUD script's record, while names and
 * rankings pass through the remote client. The environment must be created, given its level and
 * render target, and only then initialised.
 */
#include "game/brevoldtrack/hud/brevoldtrackracecontrolscreens.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/config/lockit.h"
#include "game/brevoldtrack/hud/brevoldtrackgamewindowscript.h"
#include "game/brevoldtrack/hud/brevoldtrackhudscript.h"
#include "game/brevoldtrack/hud/brevoldtrackleaderboardscript.h"
#include "game/brevoldtrack/race/brevoldtrackloopscript.h"
#include "game/brevoldtrack/hud/brevoldtracknameenterscript.h"
#include "game/brevoldtrack/profile/brevoldtrackprofile.h"
#include "game/brevoldtrack/hud/brevoldtrackscreeninputcomponents.h"
#include "game/brevoldtrack/brevoldtrack.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "game/common/optionalfield.h"
#include "implementation/base/icursor.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/keycodes.h"
#include "implementation/kernel/log.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/kerneltimer.h"
#include "network/vyrantremoteclient.h"

namespace {

using tNameEnter = cBrevoldTrackNameEnterScriptNativeStruct;
using tLeaderboard = cBrevoldTrackLeaderboardScriptNativeStruct;
using tHud = cBrevoldTrackHudScriptNativeStruct;
using tCore = cBrevoldTrackNameEnterScript;

// Seconds between two pulses of the same slider, so one held off its rest position acts about two
// and a half times a second.
constexpr float SLIDER_PAUSE = 0.4f;
// The profile's change-camera key, by its id.
constexpr uint8_t KEY_CHANGE_CAMERA = 7;

float now()
{
    // Without a timer the time stays 0, so the pause between slider pulses never elapses and the
    // sliders do nothing.
    auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    return timer ? timer->getTimeSeconds() : 0.0f;
}

float frameTime()
{
    auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    return timer ? timer->getDeltaSeconds() : 0.0f;
}

const char* loc(const char* reference)
{
    auto* kit = kernelService<cLocKit>(ClassID::LOC_KIT);
    const char* text = kit ? kit->getLocText(reference) : nullptr;
    // An untranslated reference is shown as it stands, so a caption does not end up empty: "Pos"
    // remains "Pos".
    return text ? text : reference;
}

void colourKey(ILevel* level, uint32_t key, float r, float g, float b)
{
    char name[16];
    // Key 7 becomes "key.007". A key the level does not contain is skipped.
    std::snprintf(name, sizeof(name), "key.%03u", key);
    IObject* object = level ? level->getInstanceByName(name) : nullptr;
    auto* render = object ? dynamic_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
    if (render) render->setColor(r, g, b, 1.0f);
}

void activate(uint8_t index)
{
    if (auto* input = kernelService<IInput>(ClassID::INPUT)) input->setActiveInputComponent(0, index);
}

cVyrantRemoteClient* raceControl()
{
    return kernelService<cVyrantRemoteClient>(ClassIDs::REMOTE_CLIENT);
}

template <typename tRecord>
tRecord* recordOf(IScriptEnvironment* environment, const char* name)
{
    return optionalField<tRecord>(environment, name);
}

template <typename tRecord>
IScriptEnvironment* makeEnvironment(const char* name)
{
    auto* environment = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
    if (!KCHECK(MODULE_GAME, "createEnvironment", environment != NULL)) return nullptr;
    // The parameter has to be added first, because recordOf() finds the record by this name.
    // Zeroing it makes the current and previous visible flags equal, so a new screen starts closed
    // and its first step does not take it for a change.
    environment->addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, name);
    if (auto* record = recordOf<tRecord>(environment, name))
        std::memset(static_cast<void*>(record), 0, sizeof(tRecord));
    return environment;
}

template <typename tComponent>
void unregister(tComponent*& component)
{
    if (!component) return;
    // The input service must drop the component before it is deleted. The pointer is passed by
    // reference and nulled, so a second exit() does nothing.
    if (auto* input = kernelService<IInput>(ClassID::INPUT)) input->unregisterInputComponent(component, 0);
    delete component;
    component = nullptr;
}

} // namespace

cBrevoldTrackNameEnterScriptNativeStructDescription::cBrevoldTrackNameEnterScriptNativeStructDescription()
{
// Describes the record field by field with the type as text, so a field added, removed or retyped
// in the struct needs the same change here.
#define NAME_MEMBER(field, type) NATIVE_STRUCT_MEMBER(cBrevoldTrackNameEnterScriptNativeStruct, field, type)
    NAME_MEMBER(level, "ILevel*");
    NAME_MEMBER(renderTarget, "IRenderTarget*");
    NAME_MEMBER(inputComponent, "cBrevoldTrackNameEnterScriptInputComponent*");
    NAME_MEMBER(inputComponentIndex, "uint8");
    NAME_MEMBER(visible, "bool");
    NAME_MEMBER(nameEntered, "bool");
    NAME_MEMBER(prevVisible, "bool");
    NAME_MEMBER(hudData, "cBrevoldTrackHudScriptNativeStruct::tStruct*");
    NAME_MEMBER(upKeyPressed, "int32");
    NAME_MEMBER(downKeyPressed, "int32");
    NAME_MEMBER(leftKeyPressed, "int32");
    NAME_MEMBER(rightKeyPressed, "int32");
    NAME_MEMBER(enterKeyPressed, "int32");
    NAME_MEMBER(joyLeftKeyPressed, "int32");
    NAME_MEMBER(joyRightKeyPressed, "int32");
    NAME_MEMBER(joyLeftEnterKeyPressed, "int32");
    NAME_MEMBER(joyRightEnterKeyPressed, "int32");
    NAME_MEMBER(slider0AxisPosition, "float");
    NAME_MEMBER(slider1AxisPosition, "float");
    NAME_MEMBER(prevSlider0AxisPosition, "float");
    NAME_MEMBER(prevSlider1AxisPosition, "float");
    NAME_MEMBER(selectedCharacter, "uint32");
    NAME_MEMBER(inputCharacter, "int32");
    NAME_MEMBER(inputCharacterFlashTime, "float");
#undef NAME_MEMBER
    addTailPadding(sizeof(cBrevoldTrackNameEnterScriptNativeStruct));
}

cBrevoldTrackLeaderboardScriptNativeStructDescription::cBrevoldTrackLeaderboardScriptNativeStructDescription()
{
// The same scheme as for the name entry; array fields carry their length in the text, as in
// "float[12]", and must match the struct.
#define BOARD_MEMBER(field, type) NATIVE_STRUCT_MEMBER(cBrevoldTrackLeaderboardScriptNativeStruct, field, type)
    BOARD_MEMBER(lastNPlayerEntry, "int32");
    BOARD_MEMBER(nPlayerEntry, "int32");
    BOARD_MEMBER(loopScriptEnvironment, "IScriptEnvironment*");
    BOARD_MEMBER(hudScriptEnvironment, "IScriptEnvironment*");
    BOARD_MEMBER(inputComponentIndex, "int32");
    BOARD_MEMBER(inputComponent, "cBrevoldTrackLeaderboardScriptInputComponent*");
    BOARD_MEMBER(renderTarget, "IRenderTarget*");
    BOARD_MEMBER(upKeyPressed, "int32");
    BOARD_MEMBER(downKeyPressed, "int32");
    BOARD_MEMBER(returnKeyPressed, "int32");
    BOARD_MEMBER(changeCameraKeyPressed, "int32");
    BOARD_MEMBER(escapeKeyPressed, "int32");
    BOARD_MEMBER(visible, "int32");
    BOARD_MEMBER(lastVisible, "int32");
    BOARD_MEMBER(continueSelected, "int32");
    BOARD_MEMBER(nPlayer, "int32");
    BOARD_MEMBER(level, "ILevel*");
    BOARD_MEMBER(mousePosX, "float");
    BOARD_MEMBER(mousePosY, "float");
    BOARD_MEMBER(mouseButton0, "float");
    BOARD_MEMBER(prevMousePosX, "float");
    BOARD_MEMBER(prevMousePosY, "float");
    BOARD_MEMBER(prevMouseButton0, "float");
    BOARD_MEMBER(continueButtonNormals, "float[12]");
    BOARD_MEMBER(continueButtonNormalDotPoints, "float[4]");
#undef BOARD_MEMBER
    addTailPadding(sizeof(cBrevoldTrackLeaderboardScriptNativeStruct));
}

tNameEnter* cBrevoldTrackNameEnterScreenScript::getRecord(IScriptEnvironment* environment)
{
    return recordOf<tNameEnter>(environment, RECORD_NAME);
}

IScriptEnvironment* cBrevoldTrackNameEnterScreenScript::createEnvironment()
{
    return makeEnvironment<tNameEnter>(RECORD_NAME);
}

// Expects level and renderTarget to be in the record already, since the key group is hidden here.
// The record must also outlive the input component, which holds the addresses of its fields.
void cBrevoldTrackNameEnterScreenScript::init(IScriptEnvironment* environment)
{
    tNameEnter* n = getRecord(environment);
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackNameEnterScript::init", n != NULL)) return;
    // The component pulses the keys itself: on the press, then repeating while held.
    n->inputComponent = new cBrevoldTrackNameEnterScriptInputComponent();
    // The targets are untyped: keys go to int32 fields and sliders to float ones, so a field's
    // type cannot be changed on its own.
    const struct {
        uint16_t code;
        void* target;
    } bindings[] = {
        {KEY_UPARROW, &n->upKeyPressed},       {KEY_DOWNARROW, &n->downKeyPressed}, {KEY_LEFTARROW, &n->leftKeyPressed},
        {KEY_RIGHTARROW, &n->rightKeyPressed}, {KEY_RETURN, &n->enterKeyPressed},   {406, &n->joyLeftEnterKeyPressed},
        {407, &n->joyRightEnterKeyPressed},    {306, &n->slider0AxisPosition},      {307, &n->slider1AxisPosition},
        {405, &n->joyLeftKeyPressed},          {404, &n->joyRightKeyPressed}};
    for (const auto& binding : bindings) n->inputComponent->setKeyCallback(binding.code, binding.target);
    if (auto* input = kernelService<IInput>(ClassID::INPUT))
        n->inputComponentIndex = input->registerInputComponent(n->inputComponent, 0);
    // Slider 0 rests in the middle; slider 1 erases anywhere below its top,
    // so it rests there: without a pad a name typed on the keys would
    // otherwise be erased again every 0.4 s.
    n->slider0AxisPosition = 0.5f;
    n->slider1AxisPosition = 1.0f;
    setGroupDrawn(n->level, n->renderTarget, "nameenter", false);
    // Despite their names these two hold the time of each slider's last pulse, not a position.
    // Starting from now keeps the sliders quiet for the first 0.4 s.
    n->prevSlider0AxisPosition = n->prevSlider1AxisPosition = now();
}

void cBrevoldTrackNameEnterScreenScript::step(IScriptEnvironment* environment)
{
    tNameEnter* n = getRecord(environment);
    if (!n || !n->renderTarget) return;
    tHud* hud = n->hudData;
    const float t = now();
    // Runs once on opening and once on closing: the key group and the captions follow the flag,
    // and the edit state is reset both times.
    if (n->visible != n->prevVisible) {
        setGroupDrawn(n->level, n->renderTarget, "nameenter", n->visible);
        for (int32_t i = 0; hud && i < hud->nLabel; ++i) {
            cBrevoldTrackHudLoader::tLabel& label = hud->labels[i];
            // The label's name may have something in front of "keyc.", hence the search. The
            // number after it indexes the alphabet: "keyc.10" is shown as A. Closing empties the
            // captions.
            const char* at = std::strstr(label.name.c_str(), "keyc.");
            unsigned key = 0;
            if (!at || std::sscanf(at, "keyc.%u", &key) != 1) continue;
            label.value = n->visible && key < tCore::NUM_KEYS ? std::string(1, tCore::KEY_ALPHABET[key]) : "";
            label.dirty = 1;
        }
        // Also clears the key that was still red when the screen last closed.
        if (n->visible)
            for (uint32_t key = 0; key < tCore::NUM_KEYS; ++key) colourKey(n->level, key, 0, 0, 0);
        if (hud) {
            std::snprintf(hud->nameEnterHeader, sizeof(hud->nameEnterHeader), "%s",
                          n->visible ? loc("Enter your name:") : "");
        }
        // The editing core works on its own small state, so the fields are copied in and the
        // changed ones copied back. On the step after a confirmation the reset empties
        // enteredName, so the name has to be passed on before that. The reset leaves nameEntered
        // alone.
        tCore::tEditState state{n->selectedCharacter, n->inputCharacter, n->inputCharacterFlashTime, n->nameEntered,
                                n->visible};
        tCore::reset(state, hud ? hud->enteredName : nullptr);
        n->selectedCharacter = state.selectedCharacter;
        n->inputCharacter = state.inputCharacter;
        n->inputCharacterFlashTime = state.inputCharacterFlashTime;
        n->prevVisible = n->visible;
        if (n->visible) KLOG(trigger, MODULE_GAME, "cBrevoldTrackNameEnterScript::step", "Name entry open");
    }
    if (!n->visible || !hud) return;

    // Repeated on every step while the screen is open, so the keys keep coming here even if
    // another screen has activated its own component in between.
    activate(n->inputComponentIndex);
    // The old key is blackened before the edit and the new one reddened after it, so two calls are
    // enough however the highlight moves. highlightedKey() reads just the first field, so the rest
    // can be zero.
    colourKey(n->level, tCore::highlightedKey({n->selectedCharacter, 0, 0, false, false}), 0, 0, 0);
    // In the order accept, erase, left, right, confirm: Up accepts a character, Down erases one
    // and Enter finishes the name.
    tCore::tPulses p{n->upKeyPressed != 0, n->downKeyPressed != 0, n->leftKeyPressed || n->joyLeftKeyPressed,
                     n->rightKeyPressed || n->joyRightKeyPressed,
                     n->enterKeyPressed || n->joyLeftEnterKeyPressed || n->joyRightEnterKeyPressed};
    // The slider has a dead zone of 0.07 on either side of the middle: 0.40 accepts, 0.60 erases
    // and 0.45 does nothing. The time is stored only when a pulse is given, so the first push
    // after a rest acts at once.
    if (std::fabs(n->slider0AxisPosition - 0.5f) > 0.07f && t - n->prevSlider0AxisPosition > SLIDER_PAUSE) {
        if (n->slider0AxisPosition < 0.5f)
            p.accept = true;
        else
            p.erase = true;
        n->prevSlider0AxisPosition = t;
    }
    // Rests at 1.0, so 0.90 erases and 0.95 does not. It keeps a time of its own; if both sliders
    // erase in one step, that still counts as a single erase.
    if (n->slider1AxisPosition < 0.93f && t - n->prevSlider1AxisPosition > SLIDER_PAUSE) {
        p.erase = true;
        n->prevSlider1AxisPosition = t;
    }
    tCore::tEditState state{n->selectedCharacter, n->inputCharacter, n->inputCharacterFlashTime, n->nameEntered,
                            n->visible};
    const bool confirmed = tCore::stepOpen(state, p, frameTime(), hud->enteredName);
    // A pulse counts once, whether or not the next held event comes before the next step.
    for (int32_t* pulse : {&n->upKeyPressed, &n->downKeyPressed, &n->leftKeyPressed, &n->rightKeyPressed,
                           &n->enterKeyPressed, &n->joyLeftKeyPressed, &n->joyRightKeyPressed,
                           &n->joyLeftEnterKeyPressed, &n->joyRightEnterKeyPressed})
        *pulse = 0;
    n->selectedCharacter = state.selectedCharacter;
    n->inputCharacter = state.inputCharacter;
    n->inputCharacterFlashTime = state.inputCharacterFlashTime;
    // The core set these flags in its copy only, so they are set in the record here. prevVisible
    // is still true, and the next step therefore notices the change and hides the keys.
    if (confirmed) {
        n->nameEntered = true;
        n->visible = false;
        KLOG(trigger, MODULE_GAME, "cBrevoldTrackNameEnterScript::step", "Name entered: <%s>", hud->enteredName);
        if (cVyrantRemoteClient* client = raceControl()) client->setPlayerName(hud->enteredName);
    }
    colourKey(n->level, tCore::highlightedKey(state), 1, 0, 0);
}

void cBrevoldTrackNameEnterScreenScript::exit(IScriptEnvironment* environment)
{
    // Reads the record from the environment, so it has to run before the environment is released.
    if (tNameEnter* n = getRecord(environment)) unregister(n->inputComponent);
}

tLeaderboard* cBrevoldTrackLeaderboardScreenScript::getRecord(IScriptEnvironment* environment)
{
    return recordOf<tLeaderboard>(environment, RECORD_NAME);
}

IScriptEnvironment* cBrevoldTrackLeaderboardScreenScript::createEnvironment()
{
    return makeEnvironment<tLeaderboard>(RECORD_NAME);
}

// As in the name entry, level and renderTarget must be set beforehand, and the component writes
// into the record through the addresses bound here.
void cBrevoldTrackLeaderboardScreenScript::init(IScriptEnvironment* environment)
{
    tLeaderboard* b = getRecord(environment);
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackLeaderboardScript::init", b != NULL)) return;
    b->inputComponent = new cBrevoldTrackLeaderboardScriptInputComponent();
    const uint16_t changeCamera = globalBrevoldTrackProfile ? globalBrevoldTrackProfile->getControlKey(KEY_CHANGE_CAMERA) : 0;
    const struct {
        uint16_t code;
        void* target;
    } bindings[] = {{200, &b->upKeyPressed}, {208, &b->downKeyPressed},  {28, &b->returnKeyPressed},
                    {1, &b->escapeKeyPressed}, {240, &b->mousePosX}, {241, &b->mousePosY}, {243, &b->mouseButton0}};
    for (const auto& binding : bindings) b->inputComponent->setKeyCallback(binding.code, binding.target);
    // Bound last: with no profile its code is 0, which no other entry has.
    b->inputComponent->setKeyCallback(changeCamera, &b->changeCameraKeyPressed);
    if (auto* input = kernelService<IInput>(ClassID::INPUT))
        b->inputComponentIndex = input->registerInputComponent(b->inputComponent, 0);
    setGroupDrawn(b->level, b->renderTarget, "leaderboard", false);
}

void cBrevoldTrackLeaderboardScreenScript::step(IScriptEnvironment* environment)
{
    static const char* method = "cBrevoldTrackLeaderboardScript::step";
    tLeaderboard* b = getRecord(environment);
    tHud* hud = b ? cBrevoldTrackHudScript::getRecord(b->hudScriptEnvironment) : nullptr;
    if (!b || !hud) return;
    cBrevoldTrackLoopScriptStruct* race = cBrevoldTrackLoopScript::getRaceState(b->loopScriptEnvironment);
    // The HUD record has a separate field for each row; these tables make them reachable by row
    // number. They have nine places, so NUM_ROWS must not be larger than that.
    char* positions[9] = {hud->lboardPos0, hud->lboardPos1, hud->lboardPos2, hud->lboardPos3, hud->lboardPos4,
                          hud->lboardPos5, hud->lboardPos6, hud->lboardPos7, hud->lboardPos8};
    char* names[9] = {hud->lboardName0, hud->lboardName1, hud->lboardName2, hud->lboardName3, hud->lboardName4,
                      hud->lboardName5, hud->lboardName6, hud->lboardName7, hud->lboardName8};
    char* times[9] = {hud->lboardTime0, hud->lboardTime1, hud->lboardTime2, hud->lboardTime3, hud->lboardTime4,
                      hud->lboardTime5, hud->lboardTime6, hud->lboardTime7, hud->lboardTime8};
    // Done once per change. Opening fills in the captions and takes over the input; closing
    // empties the captions and rows. Either way the pause window is hidden.
    if (b->visible != b->lastVisible) {
        KASSERT(MODULE_GAME, method, b->renderTarget != NULL);
        const bool open = b->visible != 0;
        setGroupDrawn(b->level, b->renderTarget, "leaderboard", open);
        if (open) {
            std::snprintf(hud->lboardTitle, sizeof(hud->lboardTitle), "%s", loc("DAILY RANKING"));
            std::snprintf(hud->lboardPosText, sizeof(hud->lboardPosText), "%s", loc("Pos"));
            std::snprintf(hud->lboardNameText, sizeof(hud->lboardNameText), "%s", loc("Name"));
            std::snprintf(hud->lboardTimeText, sizeof(hud->lboardTimeText), "%s", loc("Time"));
            std::snprintf(hud->lboardContinue, sizeof(hud->lboardContinue), "%s", loc("simulator_continue"));
            KLOG(trigger, MODULE_GAME, "cBrevoldTrackLeaderboardScript::step", "Leaderboard shown: <%s>",
                 hud->lboardTitle);
            activate(uint8_t(b->inputComponentIndex));
            if (auto* input = kernelService<IInput>(ClassID::INPUT)) input->releaseMouse();
            // Drops presses from before the board opened, so an earlier Return does not close it
            // at once.
            b->upKeyPressed = b->downKeyPressed = b->returnKeyPressed = 0;
            b->mousePosX = b->mousePosY = b->mouseButton0 = b->prevMouseButton0 = 0.0f;
            // No match for the zeroed position, so the first step after opening is sure to run the
            // mouse test below.
            b->prevMousePosX = b->prevMousePosY = -1.0f;
        } else {
            char* captions[] = {hud->lboardTitle, hud->lboardPosText, hud->lboardNameText, hud->lboardTimeText,
                                hud->lboardContinue};
            for (char* caption : captions) caption[0] = '\0';
            for (int i = 0; i < 9; ++i) positions[i][0] = names[i][0] = times[i][0] = '\0';
        }
        b->lastVisible = b->visible;
        if (race && race->pauseWindowScriptComponent)
            if (auto* pause =
                    cBrevoldTrackGameWindowScript::getRecord(race->pauseWindowScriptComponent->getEnvironment()))
                pause->visible = 0;
    }
    if (!b->visible) return;

    cVyrantRemoteClient* client = raceControl();
    cBrevoldTrackLeaderboardScript::tEntry entries[cBrevoldTrackLeaderboardScript::NUM_ROWS] = {};
    // The count comes from the client and is cut to the number of rows, because it bounds the
    // writes into entries. With no client the board has no entries but still opens.
    int32_t nEntry = client ? client->getLeaderboardCount() : 0;
    if (nEntry > int32_t(cBrevoldTrackLeaderboardScript::NUM_ROWS)) nEntry = cBrevoldTrackLeaderboardScript::NUM_ROWS;
    for (int32_t i = 0; i < nEntry; ++i)
        entries[i] = {client->getLeaderboardName(uint8_t(i)), client->getLeaderboardPosition(uint8_t(i)),
                      client->getLeaderboardTime(uint8_t(i))};
    cBrevoldTrackLeaderboardScript::tRow rows[cBrevoldTrackLeaderboardScript::NUM_ROWS];
    // Refilled on every step, so rankings that arrive while the board is open show up without
    // reopening it. With no client the player's row is passed as -1.
    cBrevoldTrackLeaderboardScript::fillRows(entries, nEntry, client ? client->getPlayerRow() : -1, rows);
    for (uint32_t i = 0; i < cBrevoldTrackLeaderboardScript::NUM_ROWS; ++i) {
        // The targets are plain char pointers, so sizeof would give the size of a pointer and the
        // lengths are written out. They have to match the HUD record's fields: "%.7s" plus the
        // terminator makes 8 bytes.
        std::snprintf(positions[i], 8, "%.7s", rows[i].pos);
        std::snprintf(names[i], 32, "%.31s", rows[i].name);
        std::snprintf(times[i], 12, "%.11s", rows[i].time);
        const float* colour = rows[i].highlighted ? hud->yellowColor : hud->defaultColor;
        // Each entry is a format that takes the row: row 2 gives "lboard_pos.002",
        // "lboard_name.002" and "lboard_time.002". The whole row is coloured this way, and a label
        // the HUD lacks is skipped.
        for (const char* prefix : {"lboard_pos.%03u", "lboard_name.%03u", "lboard_time.%03u"}) {
            char name[32];
            std::snprintf(name, sizeof(name), prefix, i);
            const int32_t index = cBrevoldTrackHudScript::findLabel(hud, name);
            if (index < 0) continue;
            cBrevoldTrackHudLoader::tLabel& label = hud->labels[index];
            // This runs every step, so a label is marked dirty only when its colour really
            // changes.
            if (std::memcmp(label.color, colour, sizeof(label.color)) == 0) continue;
            std::memcpy(label.color, colour, sizeof(label.color));
            label.dirty = 1;
        }
    }
    if (race && race->cursor) race->cursor->setCursorState(1);

    // The area is worked out again on each step from the label and the HUD camera. If that fails,
    // the last good area stays in the record. Four edges of three floats fill the twelve floats of
    // continueButtonNormals, with one constant per edge.
    float normals[4][3], constants[4];
    if (computeLabelHitArea(b->hudScriptEnvironment, cBrevoldTrackHudScript::findLabel(hud, "lboard_pressakey"),
                            hud->hudCamera, normals, constants)) {
        std::memcpy(b->continueButtonNormals, normals, sizeof(normals));
        std::memcpy(b->continueButtonNormalDotPoints, constants, sizeof(constants));
    }
    // The hit test runs when the mouse has moved or its button has changed; a mouse lying still
    // leaves the keys pressed in this step untouched.
    if (b->mousePosX != b->prevMousePosX || b->mousePosY != b->prevMousePosY ||
        b->mouseButton0 != b->prevMouseButton0) {
        b->continueSelected = 0;
        float u = 0.0f, v = 0.0f;
        mousePointOnTarget(b->renderTarget, b->mousePosX, b->mousePosY, &u, &v);
        if (isInsideHitArea(b->continueButtonNormals, b->continueButtonNormalDotPoints, u, v)) {
            b->continueSelected = 1;
            // Over the button the mouse takes precedence and key presses from the same step are
            // dropped.
            b->upKeyPressed = b->downKeyPressed = b->returnKeyPressed = 0;
            // Only the step from 0 to 1 counts as a click and acts like Return. While the button
            // is held, the previous value is 1 as well, so it does not fire again.
            if (b->mouseButton0 == 1.0f && b->prevMouseButton0 == 0.0f) b->returnKeyPressed = 1;
        }
        b->prevMousePosX = b->mousePosX;
        b->prevMousePosY = b->mousePosY;
        b->prevMouseButton0 = b->mouseButton0;
    }
    // Up and Down are merely used up here, while Return leaves the board. Clearing visible does
    // not hide anything yet: the next step sees the difference from lastVisible and does the
    // closing work.
    if (b->upKeyPressed || b->downKeyPressed || b->returnKeyPressed) {
        if (b->returnKeyPressed) {
            if (race) race->showAfterSummaryScreen = 2;
            b->visible = 0;
        }
        b->upKeyPressed = b->downKeyPressed = b->returnKeyPressed = 0;
    }
    b->continueSelected = 1;
}

void cBrevoldTrackLeaderboardScreenScript::exit(IScriptEnvironment* environment)
{
    // Ends the bindings into the record, so this too must come before the environment is released.
    if (tLeaderboard* b = getRecord(environment)) unregister(b->inputComponent);
}
