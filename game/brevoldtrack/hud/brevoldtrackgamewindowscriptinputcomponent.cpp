/*
 * Turns input events, addressed by a binding number, into writes through float pointers. The
 * constructor takes the table of entries, insert links the component to the input service in a
 * dependency graph, and setKeyCallback gives entries their targets; an entry without a target
 * drops its events. Binding n belongs to entry n / 2 and an odd n stands for its alternative code,
 * a scheme the code lookup and the event handlers share. The floats are borrowed, so they must
 * stay alive while entries point at them.
 */
#include "game/brevoldtrack/hud/brevoldtrackgamewindowscriptinputcomponent.h"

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

constexpr uint8_t STATE_PRESSED = 1;
constexpr uint8_t STATE_HELD = 2;
constexpr uint8_t STATE_RELEASED = 4;
constexpr uint8_t STATE_RESET = 9;
constexpr uint16_t NO_CODE = 0xFFFF;
constexpr uint16_t HAT_NORTH = 450, HAT_SOUTH = 453;
constexpr float AXIS_INTERVAL = 0.1f;

float now()
{
    auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    return timer ? timer->getTimeSeconds() : 0.0f;
}

} // namespace

cBrevoldTrackGameWindowScriptInputComponent::cBrevoldTrackGameWindowScriptInputComponent(
    const std::vector<tEntry>& keymap)
    : entries(keymap)
{}

std::vector<cBrevoldTrackGameWindowScriptInputComponent::tEntry>
cBrevoldTrackGameWindowScriptInputComponent::defaultKeymap()
{
    std::vector<tEntry> keymap;
    for (uint16_t code : std::initializer_list<uint16_t>{KEY_UPARROW, KEY_DOWNARROW, KEY_LEFTARROW, KEY_RIGHTARROW,
                                                         KEY_RETURN, 457, 455, 454, 456, 463, 464, KeyCode::MOUSE_X,
                                                         KeyCode::MOUSE_Y, KeyCode::MOUSE_LEFT, KEY_ESCAPE})
        keymap.push_back({code, 0, nullptr});
    // The hat directions carry the arrow key as alternative code, so a callback set for that arrow
    // also reaches the hat. This is entry 15: binding 30 gives 450 and binding 31 gives
    // KEY_UPARROW.
    keymap.push_back({HAT_NORTH, KEY_UPARROW, nullptr});
    keymap.push_back({HAT_SOUTH, KEY_DOWNARROW, nullptr});
    // A profile key that is the screen key itself or a hat direction adds nothing.
    const struct {
        uint8_t id;
        uint16_t screenKey;
    } profileKeys[] = {{0, KEY_UPARROW}, {1, KEY_DOWNARROW}, {3, KEY_LEFTARROW}, {4, KEY_RIGHTARROW}, {5, KEY_RETURN}};
    for (const auto& key : profileKeys) {
        const uint16_t code = globalBrevoldTrackProfile ? globalBrevoldTrackProfile->getControlKey(key.id) : 0;
        if (code == key.screenKey || code == HAT_NORTH || code == HAT_SOUTH) continue;
        keymap.push_back({code, key.screenKey, nullptr});
    }
    keymap.push_back({400, 28, nullptr});
    return keymap;
}

void cBrevoldTrackGameWindowScriptInputComponent::insert(cDependencyGraph* graph, int32_t value)
{
    auto* input = kernelService<IInput>(ClassID::INPUT);
    if (graph && input) graph->addLink(input, this, uint8_t(value), 0);
}

void cBrevoldTrackGameWindowScriptInputComponent::remove(cDependencyGraph* graph)
{
    auto* input = kernelService<IInput>(ClassID::INPUT);
    if (graph && input) graph->removeLink(input, this);
}

uint16_t cBrevoldTrackGameWindowScriptInputComponent::getKeymapCode(uint16_t binding)
{
    const size_t entry = binding / 2;
    if (entry >= entries.size()) return NO_CODE;
    // Code 0 means no alternative, so the odd binding reports NO_CODE instead of 0.
    if (binding % 2) return entries[entry].alternativeCode ? entries[entry].alternativeCode : NO_CODE;
    return entries[entry].code;
}

float* cBrevoldTrackGameWindowScriptInputComponent::target(uint16_t binding) const
{
    const size_t entry = binding / 2;
    return entry < entries.size() ? entries[entry].field : nullptr;
}

void cBrevoldTrackGameWindowScriptInputComponent::handleKeyevent(uint16_t binding, uint8_t keyState)
{
    // A reset is logged and changes no field, even when the binding has a target.
    if (keyState == STATE_RESET) {
        KLOG_ERR(MODULE_GAME, "cBrevoldTrackGameWindowScriptInputComponent::handleKeyevent", "ASSERT FAILED %s:%d",
                 __FILE__, __LINE__);
        return;
    }
    float* field = target(binding);
    if (!field) return;
    // States are compared whole, not as bits: a value of 3 would leave the field as it is.
    if (keyState == STATE_PRESSED)
        *field = 1.0f;
    else if (keyState == STATE_HELD || keyState == STATE_RELEASED)
        *field = 0.0f;
}

void cBrevoldTrackGameWindowScriptInputComponent::handleAxisevent(uint16_t binding, float x)
{
    const size_t index = binding / 2;
    if (index >= entries.size()) return;
    tEntry& entry = entries[index];
    const float t = now();
    // One push a tenth of a second, however fast the pad reports; a stick
    // held at its end keeps pushing.
    if (entry.lastAxisTime >= 0.0f && t - entry.lastAxisTime < AXIS_INTERVAL) return;
    // Stored before the position is tested, so a centred reading starts a new interval too.
    entry.lastAxisTime = t;
    // Readings run around a middle of 0.5. 0.55 is too near it, 0.3 pushes, 0.05 does not, and
    // exactly 0 or 1 does.
    if (std::fabs(x - 0.5f) > 0.1f && (x > 0.1f || x == 0.0f) && (x < 0.9f || x == 1.0f))
        handleKeyevent(binding, STATE_PRESSED);
}

void cBrevoldTrackGameWindowScriptInputComponent::handleMouseevent(uint16_t binding, float value)
{
    if (float* field = target(binding)) *field = value;
}

void cBrevoldTrackGameWindowScriptInputComponent::setKeyCallback(uint16_t code, float* field)
{
    // Does not stop at the first match, since several entries can share a screen key. A null field
    // disconnects them.
    for (tEntry& entry : entries)
        if (entry.code == code || (entry.alternativeCode && entry.alternativeCode == code)) entry.field = field;
}
