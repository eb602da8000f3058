/*
 * Holds one car's key bindings and turns key and axis events into floats in the car's record. The
 * constructor fills the keymap so that the tEntry names serve as indexes; setKeymapCode swaps
 * codes, bindKeymapTarget attaches floats by code, and addKeymapEntry gives an extra key the float
 * of an existing entry. Events arrive by entry index and write straight through the stored
 * pointers, so clearTargets must run once the record is gone. Codes, modifiers and targets are
 * parallel arrays that share one count.
 */
#include "game/brevoldtrack/car/brevoldtrackcarcontrolscriptinputcomponent.h"

#include <cstdlib>

#include "implementation/kernel/helpers.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "kernel/dependencygraph.h"

namespace {

// The position in this table is the tEntry index, so its order must follow that enum. The codes
// all differ, which keeps the two joystick pedals on separate axes until setKeymapCode gives them
// the same one.
constexpr uint16_t DEFAULT_CODES[cBrevoldTrackCarControlScriptInputComponent::NUM_DEFAULT_ENTRIES] = {
    200, 208, 203, 205, 19, 31, 46, 30, 60, 301, 300, 32, 305, 33, 468, 469, 472, 464, 45, 465};

// The entry each profile control key lands on: accelerate, brake, handbrake,
// left, right, nitro, look behind, change camera, reset, speed match.
constexpr uint8_t ENTRY_OF_KEY[cBrevoldTrackCarControlScriptInputComponent::NUM_CONTROL_KEY] = {0, 1, 7, 2, 3, 5, 18, 6, 4, 11};

template <typename T>
bool grow(T*& array, uint8_t count)
{
    // A failed realloc leaves the old block valid, so the caller's pointer is replaced only on
    // success. The bytes are moved raw, so T must be trivially copyable.
    auto* grown = static_cast<T*>(std::realloc(array, sizeof(T) * (size_t(count) + 1)));
    if (!grown) return false;
    array = grown;
    return true;
}

// One axis split over two pedals: the upper half drives the first, the lower
// half the second, and the centre drives neither.
float upperHalf(float x) { return x >= 0.5f ? (x - 0.5f) * 2.0f : 0.0f; }
float lowerHalf(float x) { return x <= 0.5f ? 1.0f - 2.0f * x : 0.0f; }

} // namespace

cBrevoldTrackCarControlScriptInputComponent::cBrevoldTrackCarControlScriptInputComponent()
{
    classId = ClassID::INPUT_COMPONENT;
    for (uint16_t code : DEFAULT_CODES) appendEntry(code, MOD_ANY, nullptr);
}

cBrevoldTrackCarControlScriptInputComponent::~cBrevoldTrackCarControlScriptInputComponent()
{
    std::free(codes);
    std::free(modifiers);
    std::free(targets);
}

bool cBrevoldTrackCarControlScriptInputComponent::appendEntry(uint16_t code, uint8_t modifier, float* target)
{
    // The count is a uint8_t, hence the limit. It rises only after all three arrays have grown; if
    // a later one fails, the spare element in the earlier ones is ignored and reused by the next
    // append.
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackCarControlScriptInputComponent::addKeymapEntry", nKeymap < 255)) return false;
    if (!grow(codes, nKeymap) || !grow(modifiers, nKeymap) || !grow(targets, nKeymap)) return false;
    codes[nKeymap] = code;
    modifiers[nKeymap] = modifier;
    targets[nKeymap] = target;
    ++nKeymap;
    return true;
}

void cBrevoldTrackCarControlScriptInputComponent::insert(cDependencyGraph* graph, int32_t value)
{
    auto* input = kernelService<IInput>(ClassID::INPUT);
    if (graph && input) graph->addLink(input, this, uint8_t(value), 0);
}

void cBrevoldTrackCarControlScriptInputComponent::remove(cDependencyGraph* graph)
{
    auto* input = kernelService<IInput>(ClassID::INPUT);
    if (graph && input) graph->removeLink(input, this);
}

// An index past the keymap is logged and answers 0 rather than reading past the arrays.
uint16_t cBrevoldTrackCarControlScriptInputComponent::getKeymapCode(uint16_t index)
{
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackCarControlScriptInputComponent::getKeymapCode", index < nKeymap)) return 0;
    return codes[index];
}

uint8_t cBrevoldTrackCarControlScriptInputComponent::getControlState(uint16_t index)
{
    // The answer is the modifier mask the entry needs, not whether its key is down.
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackCarControlScriptInputComponent::getControlState", index < nKeymap)) return 0;
    return modifiers[index];
}

void cBrevoldTrackCarControlScriptInputComponent::handleKeyevent(uint16_t index, uint8_t event)
{
    // Entries on every key get a code rather than an index; the car has none
    // of its own, so such an event is not ours.
    if (index >= nKeymap) return;
    // Stays 0 for any event other than a press or a hold, which lets go of the control.
    float value = 0.0f;
    if (event == KEY_PRESSED)
        value = 1.0f;
    else if (event == KEY_HELD)
        // Reset, camera change and AI switch fire once per press.
        value = (index == ENTRY_RESET || index == ENTRY_CHANGE_CAMERA || index == ENTRY_AI_CONTROL) ? 0.0f : 1.0f;
    if (targets[index]) *targets[index] = value;
}

void cBrevoldTrackCarControlScriptInputComponent::handleJoystickAxis(uint16_t index, float x)
{
    if (index >= nKeymap) return;
    float value = x;
    switch (index) {
    case ENTRY_JOY_ACCELERATE:
    case ENTRY_JOY_BRAKE: {
        // The joystick pedals read backwards: 0 is full and 1 is none. With one axis for both, x =
        // 0.25 inverts to 0.75 and gives accelerate 0.5 and brake 0; with separate axes the
        // inverted value is used whole.
        const float inverted = 1.0f - x;
        if (codes[ENTRY_JOY_ACCELERATE] == codes[ENTRY_JOY_BRAKE])
            value = index == ENTRY_JOY_ACCELERATE ? upperHalf(inverted) : lowerHalf(inverted);
        else
            value = inverted;
        break;
    }
    case ENTRY_PAD_ACCELERATE:
    case ENTRY_PAD_BRAKE:
        if (codes[ENTRY_PAD_ACCELERATE] == codes[ENTRY_PAD_BRAKE]) value = index == ENTRY_PAD_ACCELERATE ? upperHalf(x) : lowerHalf(x);
        break;
    case ENTRY_PAD_CHANGE_CAMERA:
        // Adds to what the target already holds instead of replacing it: x = 1 leaves it alone, x
        // = 0.25 adds 0.75, and the sum stops at 1.
        if (targets[index]) value = clampFloat(*targets[index] + 1.0f - x, 0.0f, 1.0f);
        break;
    default: break;
    }
    if (targets[index]) *targets[index] = value;
}

void cBrevoldTrackCarControlScriptInputComponent::bindKeymapTarget(uint16_t code, float* target)
{
    // Matches the codes as they stand now: entries that share a code all get the target, and an
    // entry keeps it when its code changes later.
    for (uint8_t i = 0; i < nKeymap; ++i)
        if (codes[i] == code) targets[i] = target;
}

void cBrevoldTrackCarControlScriptInputComponent::setKeymapCode(uint16_t code, uint8_t keyId)
{
    const bool known = keyId < NUM_CONTROL_KEY;
    logCheck(known, MODULE_GAME, "cBrevoldTrackCarControlScriptInputComponent::setKeymapCode",
             "keyId < cBrevoldTrackProfile::NUM_CONTROL_KEY", __FILE__, __LINE__);
    // Left and right (3 and 4) share one steering axis. An axis code for a key other than the
    // pedals and steering is ignored.
    if (KeyCode::isJoystickAxis(code)) {
        if (keyId == 0)
            codes[ENTRY_JOY_ACCELERATE] = code;
        else if (keyId == 1)
            codes[ENTRY_JOY_BRAKE] = code;
        else if (keyId == 3 || keyId == 4)
            codes[ENTRY_JOY_STEERING] = code;
        return;
    }
    if (known) codes[ENTRY_OF_KEY[keyId]] = code;
}

void cBrevoldTrackCarControlScriptInputComponent::addKeymapEntry(uint16_t code, uint8_t entryIndex)
{
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackCarControlScriptInputComponent::addKeymapEntry", entryIndex < nKeymap)) return;
    // The pointer is copied, so the existing entry must be bound first; binding its code again
    // later does not reach this one unless both codes are equal.
    appendEntry(code, MOD_ANY, targets[entryIndex]);
}
