/*
 * Turns the input service's reports into calls on the menu script, ending in one of three small
 * send methods for keys, cursor moves and button presses. A link in the dependency graph, made by
 * insert and taken out by remove, ties the component to that service. The handlers keep just
 * enough state to repeat a held key, to pass on only real changes of the mouse and to thin out pad
 * axes.
 */
#include "game/brevoldtrack/menu/brevoldtrackmenuscriptinputcomponent.h"

#include <cmath>

#include "game/brevoldtrack/brevoldtrack.h"
#include "game/brevoldtrack/menu/brevoldtrackmenukeys.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuscript.h"
#include "game/brevoldtrack/profile/brevoldtrackprofile.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "kernel/dependencygraph.h"
#include "kernel/kerneltimer.h"

namespace {

// Any other state does nothing in handleKeyevent, so a repeat lasts just as long as held states
// keep coming for the last pressed code.
constexpr uint8_t STATE_PRESSED = 1;
constexpr uint8_t STATE_HELD = 2;
const uint16_t KEYMAP[cBrevoldTrackMenuScriptInputComponent::NUM_KEYMAP] = {
    KeyCode::ANY_KEY, KeyCode::MOUSE_X, KeyCode::MOUSE_Y, KeyCode::MOUSE_LEFT, KeyCode::MOUSE_RIGHT,
    KeyCode::ANY_JOYSTICK};
// The profile's control key ids: left, right, accelerate, brake, nitro, look behind.
const uint8_t PAD_KEY_IDS[] = {3, 4, 0, 1, 5, 6};

// With no timer service the clock stands at 0, and a held key then sends its first press but no
// repeats.
float now()
{
    auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    return timer ? timer->getTimeSeconds() : 0.0f;
}

} // namespace

void cBrevoldTrackMenuScriptInputComponent::insert(cDependencyGraph* graph, int32_t value)
{
    auto* input = kernelService<IInput>(ClassID::INPUT);
    if (graph && input) graph->addLink(input, this, uint8_t(value), 0);
}

void cBrevoldTrackMenuScriptInputComponent::remove(cDependencyGraph* graph)
{
    auto* input = kernelService<IInput>(ClassID::INPUT);
    if (graph && input) graph->removeLink(input, this);
}

uint16_t cBrevoldTrackMenuScriptInputComponent::getKeymapCode(uint16_t binding)
{
    const uint16_t index = binding, nKeymap = NUM_KEYMAP;
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackMenuScriptInputComponent::getKeymapCode", index < nKeymap)) return 0xFFFF;
    return KEYMAP[binding];
}

uint8_t cBrevoldTrackMenuScriptInputComponent::getControlState(uint16_t binding)
{
    const uint16_t index = binding, nKeymap = NUM_KEYMAP;
    KCHECK(MODULE_GAME, "cBrevoldTrackMenuScriptInputComponent::getControlState", index < nKeymap);
    return 0;
}

void cBrevoldTrackMenuScriptInputComponent::sendKey(int32_t code, float value)
{
    if (menu) menu->handleKeyEvent(code, value, false);
}

void cBrevoldTrackMenuScriptInputComponent::sendMouseMove(int32_t x, int32_t y)
{
    if (menu) menu->handleMouseMove(x, y);
}

void cBrevoldTrackMenuScriptInputComponent::sendMouseButton(int32_t x, int32_t y, uint32_t button)
{
    if (menu) menu->handleMouseButton(x, y, button);
}

void cBrevoldTrackMenuScriptInputComponent::handleKeyevent(uint16_t code, uint8_t keyState)
{
    const float t = now();
    if (keyState == STATE_PRESSED) {
        sendKey(code, MENU_KEY_PRESS);
        // The newest key takes over the repeat, so an older one that is still down stops
        // repeating.
        repeatCode = code;
        repeatHeldSeen = false;
    } else if (keyState == STATE_HELD && code == repeatCode && !repeatHeldSeen) {
        // The delay runs from the first pass that still sees the key down: a
        // pass that stalled (a page built, a profile saved) while the key was
        // tapped must not turn the tap into two presses.
        repeatHeldSeen = true;
        // This lies ahead of the clock on purpose: for a key first seen held at 10.00 it is 10.30,
        // and the interval test below lets the next press out just after 10.36.
        repeatTime = t + REPEAT_DELAY;
    } else if (keyState == STATE_HELD && code == repeatCode && t - repeatTime > REPEAT_INTERVAL) {
        sendKey(code, MENU_KEY_PRESS);
        repeatTime = t;
    }
}

void cBrevoldTrackMenuScriptInputComponent::handleMouseevent(uint16_t binding, float value)
{
    if (binding >= NUM_KEYMAP) return;
    const uint16_t code = KEYMAP[binding];
    if (code == KeyCode::MOUSE_X || code == KeyCode::MOUSE_Y) {
        const int32_t position = int32_t(value);
        int32_t& kept = code == KeyCode::MOUSE_X ? cursorX : cursorY;
        // Both coordinates start at -1, so a first report of 0 still counts as a move.
        if (position == kept) return;
        kept = position;
        sendMouseMove(cursorX, cursorY);
        return;
    }
    if (code != KeyCode::MOUSE_LEFT && code != KeyCode::MOUSE_RIGHT) return;
    const bool down = value != 0.0f;
    bool& held = code == KeyCode::MOUSE_LEFT ? leftHeld : rightHeld;
    // Only the change from up to down is sent, with the last known cursor position; a release just
    // clears the flag.
    if (down && !held) sendMouseButton(cursorX, cursorY, code);
    held = down;
}

void cBrevoldTrackMenuScriptInputComponent::handleAxisevent(uint16_t axisCode, float value)
{
    const float t = now();
    for (uint8_t k = 0; k < NUM_PAD_KEYS; ++k) {
        const uint16_t key = globalBrevoldTrackProfile ? globalBrevoldTrackProfile->getControlKey(PAD_KEY_IDS[k]) : 0;
        if (key != axisCode) continue;
        // A negative time means this key has had no event yet, so its first one is not held back.
        if (padKeyTimes[k] >= 0.0f && t - padKeyTimes[k] < AXIS_INTERVAL) return;
        padKeyTimes[k] = t;
    }
    // Two bands get through, 0.1 to 0.4 and 0.6 to 0.9, both without their ends: 0.25 and 0.75 are
    // sent, while 0.5, 0.05 and 0.95 are not.
    if (std::fabs(value - 0.5f) > 0.1f && value > 0.1f && value < 0.9f) sendKey(axisCode, value);
}
