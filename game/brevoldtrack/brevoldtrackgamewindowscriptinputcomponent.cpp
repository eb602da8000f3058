/*
 * Turns key, mouse and axis events into plain writes to floats owned elsewhere. Entries of the
 * default keymap start without a field; setKeyCallback attaches one, and insert links the
 * component to the input service in the dependency graph. Events carry a binding number rather
 * than a key code, and target resolves that number to the float to write.
 */
#include "game/brevoldtrack/brevoldtrackgamewindowscriptinputcomponent.h"

#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/dependencygraph.h"

namespace {

constexpr uint8_t STATE_PRESSED = 1;
constexpr uint8_t STATE_RELEASED = 4;
constexpr uint16_t NO_CODE = 0xFFFF;

} // namespace

cBrevoldTrackGameWindowScriptInputComponent::cBrevoldTrackGameWindowScriptInputComponent(
    const std::vector<tEntry>& keymap)
    : entries(keymap)
{}

std::vector<cBrevoldTrackGameWindowScriptInputComponent::tEntry>
cBrevoldTrackGameWindowScriptInputComponent::defaultKeymap()
{
    return {{200, 457, nullptr},     {208, 455, nullptr},     {203, 454, nullptr},
            {205, 456, nullptr},     {28, 463, nullptr},      {1, 464, nullptr},
            {240, NO_CODE, nullptr}, {241, NO_CODE, nullptr}, {243, NO_CODE, nullptr}};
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
    // Bindings come in pairs: an even one means the entry's code, an odd one its alternative code.
    // Binding 5 is entry 2 with remainder 1, which in the default keymap gives 454.
    const size_t entry = binding / 2;
    if (entry >= entries.size()) return NO_CODE;
    return binding % 2 ? entries[entry].alternativeCode : entries[entry].code;
}

float* cBrevoldTrackGameWindowScriptInputComponent::target(uint16_t binding) const
{
    // The remainder is dropped here, so both bindings of an entry reach the same float.
    const size_t entry = binding / 2;
    return entry < entries.size() ? entries[entry].field : nullptr;
}

void cBrevoldTrackGameWindowScriptInputComponent::handleKeyevent(uint16_t binding, uint8_t keyState)
{
    float* field = target(binding);
    // An entry nobody has attached a field to swallows its events.
    if (!field) return;
    // Any other key state leaves the float as it is, so a held key keeps its 1.0.
    if (keyState == STATE_PRESSED)
        *field = 1.0f;
    else if (keyState == STATE_RELEASED)
        *field = 0.0f;
}

void cBrevoldTrackGameWindowScriptInputComponent::handleMouseevent(uint16_t binding, float value)
{
    if (float* field = target(binding)) *field = value;
}

void cBrevoldTrackGameWindowScriptInputComponent::setKeyCallback(uint16_t code, float* field)
{
    // Only the raw pointer is kept, so the float must outlive the events that can still reach it.
    for (tEntry& entry : entries)
        if (entry.code == code || entry.alternativeCode == code) entry.field = field;
}
