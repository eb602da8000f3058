/*
 * Turns input events into values in the screen records. The constructors build the keymap,
 * setKeyCallback then gives entries their target fields, and from there the handlers find the
 * entry by binding number and write to its target. A binding is twice the entry's index, plus one
 * for the alternative code, so the order of the add calls fixes the numbering. Mouse events for
 * ordinary keys and pad pushes are passed on to the virtual handleKeyevent, so a derived screen's
 * key rule applies to them too.
 */
#include "game/brevoldtrack/hud/brevoldtrackscreeninputcomponents.h"

#include <cmath>
#include <initializer_list>

#include "game/brevoldtrack/brevoldtrack.h"
#include "game/brevoldtrack/profile/brevoldtrackprofile.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/keycodes.h"
#include "implementation/kernel/log.h"
#include "kernel/dependencygraph.h"
#include "kernel/kerneltimer.h"

namespace {

// The states are compared for equality and not as bit masks, so a combined value such as 3 matches
// no branch and leaves the flag as it was.
constexpr uint8_t STATE_PRESSED = 1;
constexpr uint8_t STATE_HELD = 2;
constexpr uint8_t STATE_RELEASED = 4;
constexpr uint16_t NO_CODE = 0xFFFF;
constexpr float AXIS_INTERVAL = 0.1f;

// The profile's control keys the screens use, by their id.
constexpr uint8_t KEY_ACCELERATE = 0, KEY_BRAKE = 1, KEY_NITRO = 5, KEY_CHANGE_CAMERA = 7;
constexpr uint16_t HAT_NORTH = 450, HAT_SOUTH = 453;

uint16_t profileKey(uint8_t id)
{
    // Without a profile the code is 0, which callers still add to the keymap as an entry.
    return globalBrevoldTrackProfile ? globalBrevoldTrackProfile->getControlKey(id) : 0;
}

} // namespace

float cBrevoldTrackScreenInputComponent::now()
{
    auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    // Without a timer the clock stands at 0. An entry's first axis event then passes, as its last
    // time is still -1, and later ones are held back because 0 - 0 is below the interval.
    return timer ? timer->getTimeSeconds() : 0.0f;
}

void cBrevoldTrackScreenInputComponent::insert(cDependencyGraph* graph, int32_t value)
{
    auto* input = kernelService<IInput>(ClassID::INPUT);
    if (graph && input) graph->addLink(input, this, uint8_t(value), 0);
}

void cBrevoldTrackScreenInputComponent::remove(cDependencyGraph* graph)
{
    auto* input = kernelService<IInput>(ClassID::INPUT);
    if (graph && input) graph->removeLink(input, this);
}

cBrevoldTrackScreenInputComponent::tEntry* cBrevoldTrackScreenInputComponent::entryOf(uint16_t binding)
{
    // Bindings 4 and 5 both give entry 2, so either code of an entry reaches the same target.
    const size_t entry = binding / 2;
    return entry < entries.size() ? &entries[entry] : nullptr;
}

uint16_t cBrevoldTrackScreenInputComponent::getKeymapCode(uint16_t binding)
{
    const uint16_t nKeymap = getNKeymap();
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackScreenInputComponent::getKeymapCode", binding < nKeymap)) return NO_CODE;
    const tEntry& entry = entries[binding / 2];
    // Odd bindings ask for the alternative code. An entry without one reports NO_CODE, so its
    // stored 0 is not handed out as a key code.
    if (binding % 2) return entry.alternativeCode ? entry.alternativeCode : NO_CODE;
    return entry.code;
}

uint8_t cBrevoldTrackScreenInputComponent::getControlState(uint16_t binding)
{
    const uint16_t nKeymap = getNKeymap();
    KCHECK(MODULE_GAME, "cBrevoldTrackScreenInputComponent::getControlState", binding < nKeymap);
    return 0;
}

void cBrevoldTrackScreenInputComponent::handleKeyevent(uint16_t binding, uint8_t keyState)
{
    tEntry* entry = entryOf(binding);
    // Mouse entries are left out because their target is a float, and an integer 1 written there
    // would be read as a different number.
    if (!entry || !entry->target || isMouseCode(entry->code)) return;
    auto* flag = static_cast<int32_t*>(entry->target);
    // A hold clears the flag just as a release does, so one press counts once however long the key
    // stays down.
    if (keyState == STATE_PRESSED)
        *flag = 1;
    else if (keyState == STATE_HELD || keyState == STATE_RELEASED)
        *flag = 0;
}

void cBrevoldTrackScreenInputComponent::handleMouseevent(uint16_t binding, float value)
{
    tEntry* entry = entryOf(binding);
    if (!entry || !entry->target) return;
    // The entry's main code decides the type written: a float for the mouse codes, otherwise a key
    // flag, with any nonzero value taken as a press.
    if (isMouseCode(entry->code))
        *static_cast<float*>(entry->target) = value;
    else
        handleKeyevent(binding, value != 0.0f ? STATE_PRESSED : STATE_RELEASED);
}

bool cBrevoldTrackScreenInputComponent::axisPushes(float x) const
{
    // Around the centre of 0.5 nothing happens, so 0.45 is no push while 0.3 and 0.7 are. Values
    // at or beyond 0.1 and 0.9 don't count either.
    return std::fabs(x - 0.5f) > 0.1f && x > 0.1f && x < 0.9f;
}

void cBrevoldTrackScreenInputComponent::handleAxisevent(uint16_t binding, float value)
{
    tEntry* entry = entryOf(binding);
    if (!entry) return;
    const float t = now();
    // One push a tenth of a second, however fast the pad reports.
    if (entry->lastAxisTime >= 0.0f && t - entry->lastAxisTime < AXIS_INTERVAL) return;
    // The time is stored before the value is judged, so a centred report starts the interval as
    // well. Only presses are sent from here, no release.
    entry->lastAxisTime = t;
    if (axisPushes(value)) handleKeyevent(binding, STATE_PRESSED);
}

void cBrevoldTrackScreenInputComponent::setKeyCallback(uint16_t code, void* target)
{
    // Several entries may share one target, as with a pad button whose alternative is Enter.
    // Entries added after this call have no target until it is called again, and the target must
    // outlive its use here.
    for (tEntry& entry : entries)
        if (entry.code == code || (entry.alternativeCode && entry.alternativeCode == code)) entry.target = target;
}

void cBrevoldTrackScreenInputComponent::addKeymapEntry(uint16_t code, uint16_t alternativeCode)
{
    add(code, alternativeCode);
}

void cBrevoldTrackScreenInputComponent::addProfileKeys()
{
    // A profile key that is the screen key itself, or a hat direction the
    // keymap has already, adds nothing.
    const struct {
        uint8_t id;
        uint16_t screenKey;
    } keys[] = {{KEY_ACCELERATE, 200}, {KEY_BRAKE, 208}, {KEY_NITRO, 28}};
    for (const auto& key : keys) {
        const uint16_t code = profileKey(key.id);
        if (code == key.screenKey || code == HAT_NORTH || code == HAT_SOUTH) continue;
        // With accelerate on code 17, for example, this adds 17 with alternative 200, so
        // setKeyCallback(200, ...) reaches this entry and the plain up entry alike.
        add(code, key.screenKey);
    }
}

cBrevoldTrackSummaryScreenScriptInputComponent::cBrevoldTrackSummaryScreenScriptInputComponent()
{
    for (uint16_t code : {KEY_UPARROW, KEY_DOWNARROW, KEY_RETURN}) add(code);
    // This entry has no alternative, so setKeyCallback finds it only by the profile's own code.
    // The profile is read once, here in the constructor; a later change of keys needs a new
    // component.
    add(profileKey(KEY_CHANGE_CAMERA));
    for (uint16_t code : std::initializer_list<uint16_t>{KEY_ESCAPE, 457, 455, 463, 464}) add(code);
    add(HAT_NORTH, KEY_UPARROW);
    add(HAT_SOUTH, KEY_UPARROW);
    addProfileKeys();
    add(KeyCode::JOY_BUTTON_FIRST, KEY_RETURN);
    for (uint16_t code : {KeyCode::MOUSE_X, KeyCode::MOUSE_Y, KeyCode::MOUSE_LEFT}) add(code);
}

cBrevoldTrackLeaderboardScriptInputComponent::cBrevoldTrackLeaderboardScriptInputComponent()
{
    for (uint16_t code : {KEY_UPARROW, KEY_DOWNARROW, KEY_RETURN}) add(code);
    add(profileKey(KEY_CHANGE_CAMERA));
    add(1);
    add(HAT_NORTH, KEY_UPARROW);
    add(HAT_SOUTH, KEY_UPARROW);
    addProfileKeys();
    add(405, 28);
    add(KeyCode::JOY_BUTTON_FIRST, KEY_RETURN);
    for (uint16_t code : {KeyCode::MOUSE_X, KeyCode::MOUSE_Y, KeyCode::MOUSE_LEFT}) add(code);
}

bool cBrevoldTrackLeaderboardScriptInputComponent::axisPushes(float x) const
{
    // Exactly 0 and 1 are let in as well, while values just short of them, such as 0.05 or 0.95,
    // still don't push.
    return std::fabs(x - 0.5f) > 0.1f && (x > 0.1f || x == 0.0f) && (x < 0.9f || x == 1.0f);
}

cBrevoldTrackNameEnterScriptInputComponent::cBrevoldTrackNameEnterScriptInputComponent()
{
    // The element type is spelled out so that named key constants and plain numbers can share one
    // list.
    for (uint16_t code : std::initializer_list<uint16_t>{KEY_UPARROW, KEY_DOWNARROW, KEY_LEFTARROW, KEY_RIGHTARROW,
                                                         KEY_RETURN, 406, 407, 306, 307, 405, 404})
        add(code);
}

void cBrevoldTrackNameEnterScriptInputComponent::handleKeyevent(uint16_t binding, uint8_t keyState)
{
    tEntry* entry = entryOf(binding);
    if (!entry || !entry->target) return;
    auto* flag = static_cast<int32_t*>(entry->target);
    // The axis time stands for the key's repeat time here.
    const float t = now();
    if (keyState == STATE_PRESSED) {
        *flag = 1;
        // Setting the time ahead makes the first repeat wait longer than the rest. A press at
        // 10.00 stores 10.15, so a hold at 10.20 clears the flag and one at 10.26 sets it again;
        // the next repeat comes after 10.36.
        entry->lastAxisTime = t + 0.15f;
    } else if (keyState == STATE_HELD) {
        // Between repeats the flag goes back to 0, so each repeat shows up as a fresh press.
        if (t - entry->lastAxisTime > 0.1f) {
            *flag = 1;
            entry->lastAxisTime = t;
        } else {
            *flag = 0;
        }
    } else if (keyState == STATE_RELEASED) {
        *flag = 0;
    }
}

void cBrevoldTrackNameEnterScriptInputComponent::handleAxisevent(uint16_t binding, float value)
{
    tEntry* entry = entryOf(binding);
    // No interval applies and lastAxisTime stays untouched, so the record gets each reported
    // value. The target must be a float here, whereas handleKeyevent writes an int32_t, so one
    // entry can't serve both kinds of event.
    if (entry && entry->target) *static_cast<float*>(entry->target) = value;
}
