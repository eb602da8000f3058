/*
 * Turns keyboard, mouse and pad events into float fields that a window has bound. KEYMAP names the
 * codes, and a code's index there is also its slot in targets and the index the event handlers
 * receive. bindKeymapValue fills the slots, insert and remove link the component to the input
 * service in the dependency graph, and the handlers then write through the stored pointers. A
 * bound field must therefore outlive its binding. Stick events also drive the four POV slots, so a
 * stick can act like direction keys.
 */
#include "game/tarmol2/hud/tarmol2gamewindowinputcomponent.h"

#include <cmath>

#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/keycodes.h"
#include "implementation/kernel/log.h"
#include "kernel/dependencygraph.h"
#include "kernel/kerneltimer.h"

namespace {

// clang-format off
constexpr uint16_t KEYMAP[cTarmol2GameWindowInputComponent::NUM_KEYMAP] = {
    KEY_UPARROW, KEY_DOWNARROW, KEY_LEFTARROW, KEY_RIGHTARROW,
    KEY_RETURN,
    KeyCode::MOUSE_X, KeyCode::MOUSE_Y, KeyCode::MOUSE_LEFT,
    KEY_ESCAPE,
    KEY_W, KEY_S, KEY_A, KEY_D,
    KEY_NUMPADENTER,
    480, 482, 483, 481, 488,      // pad
    457, 455, 454, 456, 463,      // pad
    KeyCode::JOY_POV_NORTH, KeyCode::JOY_POV_SOUTH, KeyCode::JOY_POV_WEST, KeyCode::JOY_POV_EAST,
    300, 301,                     // stick x, y
    400, 401,                     // pad buttons 0 and 1
    490, 491,                     // second stick
    487, 478, 479, 464, 461, 458, // pad
};
// clang-format on

// Entries up to here take any modifier; the pad's only none.
constexpr uint16_t LAST_ANY_MODIFIER = 13;
// Positions in KEYMAP, not key codes: the four JOY_POV entries stand at 24 to 27. Inserting an
// entry before them shifts these and the stick indices 28, 29, 32 and 33 used in handleAxisAt.
constexpr uint16_t POV_NORTH = 24, POV_SOUTH = 25, POV_WEST = 26, POV_EAST = 27;

} // namespace

cTarmol2GameWindowInputComponent::cTarmol2GameWindowInputComponent()
{
    classId = ClassID::INPUT_COMPONENT;
    valid = 1;
}

void cTarmol2GameWindowInputComponent::insert(cDependencyGraph* graph, int32_t value)
{
    auto* input = kernelService<IInput>(ClassID::INPUT);
    if (graph && input) graph->addLink(input, this, uint8_t(value), 0);
}

void cTarmol2GameWindowInputComponent::remove(cDependencyGraph* graph)
{
    auto* input = kernelService<IInput>(ClassID::INPUT);
    if (graph && input) graph->removeLink(input, this);
}

uint16_t cTarmol2GameWindowInputComponent::getKeymapCode(uint16_t index)
{
    if (!KCHECK(MODULE_GAME, "cTarmol2GameWindowInputComponent::getKeymapCode", index < NUM_KEYMAP)) return 0;
    return KEYMAP[index];
}

uint8_t cTarmol2GameWindowInputComponent::getControlState(uint16_t index)
{
    if (!KCHECK(MODULE_GAME, "cTarmol2GameWindowInputComponent::getControlState", index < NUM_KEYMAP)) return 0;
    return index <= LAST_ANY_MODIFIER ? 255 : 0;
}

void cTarmol2GameWindowInputComponent::handleKeyevent(uint16_t index, uint8_t keyState)
{
    if (index >= NUM_KEYMAP || !targets[index]) return;
    // A held key writes 0 just as a released one does, so the field has to be read in the pass of
    // the press.
    if (keyState == KEY_PRESSED) {
        *targets[index] = 1.0f;
    } else if (keyState == KEY_HELD || keyState == KEY_RELEASED) {
        *targets[index] = 0.0f;
    } else if (keyState == 9) {
        KASSERT_FAILED(MODULE_GAME, "cTarmol2GameWindowInputComponent::handleKeyevent");
    }
}

void cTarmol2GameWindowInputComponent::handleMouseevent(uint16_t index, float value)
{
    if (index < NUM_KEYMAP && targets[index]) *targets[index] = value;
}

void cTarmol2GameWindowInputComponent::handleAxisevent(uint16_t index, float value)
{
    auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    handleAxisAt(index, value, timer ? timer->getTimeSeconds() : 0.0f);
}

void cTarmol2GameWindowInputComponent::handleAxisAt(uint16_t index, float value, float seconds)
{
    if (index >= NUM_KEYMAP) return;
    if (targets[index]) *targets[index] = value;
    int axis;
    // Both sticks share one repeat slot per axis: 28 and 32 drive x, 29 and 33 drive y.
    if (index == 28 || index == 32)
        axis = 0;
    else if (index == 29 || index == 33)
        axis = 1;
    else
        return;
    // The raw value runs from 0 to 1 with its rest at 0.5. A value of 0.9 becomes 0.8 and passes
    // DEFLECTION; 0.7 becomes 0.4 and counts as centred.
    const float v = (value - 0.5f) * 2.0f;
    const uint16_t lower = axis == 0 ? POV_WEST : POV_NORTH;
    const uint16_t upper = axis == 0 ? POV_EAST : POV_SOUTH;
    if (std::fabs(v) > DEFLECTION) {
        uint8_t type = KEY_HELD;
        // Between repeats the direction is sent as held, which puts its field back to 0. Centring
        // the stick does not reset the time, so a second flick within 0.2 s gives no new press.
        if (seconds - lastRepeatTime[axis] >= REPEAT_SECONDS) {
            type = KEY_PRESSED;
            lastRepeatTime[axis] = seconds;
        }
        axisActive[axis] = 1;
        handleKeyevent(v < 0.0f ? lower : upper, type);
    } else if (axisActive[axis]) {
        // The side that was deflected is not stored, so both directions are released.
        handleKeyevent(lower, KEY_RELEASED);
        handleKeyevent(upper, KEY_RELEASED);
        axisActive[axis] = 0;
    }
}

void cTarmol2GameWindowInputComponent::bindKeymapValue(uint16_t code, float* field)
{
    // The scan ends at the first match, so binding a code again replaces its earlier field.
    for (uint16_t i = 0; i < NUM_KEYMAP; ++i)
        if (KEYMAP[i] == code) {
            targets[i] = field;
            return;
        }
}
