/*
 * Input events arrive as binding numbers and leave as calls to the menu with key codes or cursor
 * positions. A binding is an index into one key list, which getNKeymap and getKeymapCode expose
 * and both event handlers use to get back to the code. The handlers also remember the cursor and
 * the two buttons, so the menu hears only of changes.
 */
#include "game/brevoldtrack/brevoldtrackmenuscriptinputcomponent.h"

#include <algorithm>
#include <vector>

#include "game/brevoldtrack/brevoldtrackmenukeys.h"
#include "game/brevoldtrack/brevoldtrackmenuscript.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/dependencygraph.h"
#include "platform/input/input.h"

namespace {

constexpr uint8_t STATE_PRESSED = 1;
const uint16_t MENU_KEYS[] = {1, 28, 200, 203, 205, 208, 400, 401, 450, 451, 452, 453};
constexpr uint16_t NUM_MENU_KEYS = uint16_t(sizeof(MENU_KEYS) / sizeof(MENU_KEYS[0]));
// Added to the code of a key typed with shift held: 28 becomes 28 + 16384 = 16412. Codes below 256
// cannot collide with it.
constexpr int32_t SHIFT_BIT = 1 << 14;

// The menu keys first, then every other named key: input fields type them and
// the controls page binds them. The mouse has its own events.
const std::vector<uint16_t>& keymap()
{
    // Built once, on the first call, and never changed afterwards, since binding numbers already
    // handed out are positions in it.
    static const std::vector<uint16_t> keys = [] {
        std::vector<uint16_t> all(MENU_KEYS, MENU_KEYS + NUM_MENU_KEYS);
        for (uint16_t code = 1; code < KeyCode::COUNT; ++code) {
            if (code >= KeyCode::MOUSE_X && code <= KeyCode::MOUSE_FOURTH) continue;
            // Codes without a name are left out, and those already listed among the menu keys are
            // not added twice, so one key press maps to one binding.
            if (!IInput::getKeyName(code) || std::find(all.begin(), all.end(), code) != all.end()) continue;
            all.push_back(code);
        }
        for (uint16_t code : {KeyCode::MOUSE_X, KeyCode::MOUSE_Y, KeyCode::MOUSE_LEFT, KeyCode::MOUSE_RIGHT})
            all.push_back(code);
        return all;
    }();
    return keys;
}

bool shiftHeld()
{
    uint8_t keys[256] = {};
    platform::getKeyboardState(keys);
    // Either of the two keys is enough; the top bit of a state byte marks a key that is down.
    return ((keys[42] | keys[54]) & 0x80) != 0;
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

uint16_t cBrevoldTrackMenuScriptInputComponent::getNKeymap()
{
    return uint16_t(keymap().size());
}

uint16_t cBrevoldTrackMenuScriptInputComponent::getKeymapCode(uint16_t binding)
{
    return binding < keymap().size() ? keymap()[binding] : 0xFFFF;
}

void cBrevoldTrackMenuScriptInputComponent::handleKeyevent(uint16_t binding, uint8_t keyState)
{
    if (binding >= keymap().size() || keyState != STATE_PRESSED || !menu) return;
    const uint16_t code = keymap()[binding];
    // Codes from 256 up are passed on without the shift bit, whatever the keyboard's state.
    menu->handleKeyEvent(code < 256 && shiftHeld() ? code | SHIFT_BIT : code, MENU_KEY_PRESS, false);
}

void cBrevoldTrackMenuScriptInputComponent::handleMouseevent(uint16_t binding, float value)
{
    if (binding >= keymap().size() || !menu) return;
    const uint16_t code = keymap()[binding];
    if (code == KeyCode::MOUSE_X || code == KeyCode::MOUSE_Y) {
        const int32_t position = int32_t(value);
        int32_t& kept = code == KeyCode::MOUSE_X ? cursorX : cursorY;
        // Positions are compared after the cut to whole numbers, so a change from 100.2 to 100.7
        // is no move.
        if (position == kept) return;
        kept = position;
        menu->handleMouseMove(cursorX, cursorY);
        return;
    }
    const bool down = value > 0.5f;
    bool& held = code == KeyCode::MOUSE_LEFT ? leftHeld : rightHeld;
    // Only the change from up to down counts: a button reported as down several times in a row
    // gives one press, at the last known cursor position.
    if (down && !held) menu->handleMouseButton(cursorX, cursorY, code);
    held = down;
}
