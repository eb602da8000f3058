/*
 * Turns key and mouse button events into floats written straight into fields that the script owns.
 * KEYMAP and targets run in parallel: the index handed to an event handler selects both the key
 * and the field it writes. An entry that bind has not pointed at a field drops its events. insert
 * and remove tie the component to the input service in the dependency graph and belong in pairs.
 */
#include "application/objectviewer/objectviewerscriptinputcomponent.h"

#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "kernel/dependencygraph.h"

namespace {

struct tEntry {
    uint16_t code;
    uint8_t controlState;
};

// The two Ctrl keys take any modifier; the rest only none.
constexpr tEntry KEYMAP[cObjectViewerScriptInputComponent::NUM_KEYMAP] = {
    {29, 255}, {157, 255},                          // left and right Ctrl
    {200, 0},  {208, 0},   {203, 0}, {205, 0},      // arrows
    {1, 0},    {243, 0},   {244, 0},                // Esc, mouse buttons
    {78, 0},   {74, 0},    {156, 0},                // Numpad + - Enter
    {65, 0},   {57, 0},    {35, 0},                 // F7, Space, H
    {201, 0},  {209, 0},   {19, 0},   {82, 0},      // Page Up, Page Down, R, Numpad 0
    {2, 0},    {3, 0},     {4, 0},                  // 1 2 3
};

// handleKeyevent tells a Ctrl key by its index alone, so these entries must stay first in KEYMAP.
constexpr uint16_t CTRL_ENTRIES = 2;

} // namespace

cObjectViewerScriptInputComponent::cObjectViewerScriptInputComponent()
{
    classId = ClassID::INPUT_COMPONENT;
}

void cObjectViewerScriptInputComponent::insert(cDependencyGraph* graph, int32_t value)
{
    auto* input = kernelService<IInput>(ClassID::INPUT);
    if (graph && input) graph->addLink(input, this, uint8_t(value), 0);
}

void cObjectViewerScriptInputComponent::remove(cDependencyGraph* graph)
{
    auto* input = kernelService<IInput>(ClassID::INPUT);
    if (graph && input) graph->removeLink(input, this);
}

uint16_t cObjectViewerScriptInputComponent::getKeymapCode(uint16_t index)
{
    if (!KCHECK(MODULE_APPLICATION, "cObjectViewerScriptInputComponent::getKeymapCode", index < NUM_KEYMAP)) return 0;
    return KEYMAP[index].code;
}

uint8_t cObjectViewerScriptInputComponent::getControlState(uint16_t index)
{
    if (!KCHECK(MODULE_APPLICATION, "cObjectViewerScriptInputComponent::getControlState", index < NUM_KEYMAP))
        return 0;
    return KEYMAP[index].controlState;
}

void cObjectViewerScriptInputComponent::handleKeyevent(uint16_t index, uint8_t keyState)
{
    if (index >= NUM_KEYMAP) return;
    // Stays 0.0 for a state not singled out below, so a release clears the field.
    float value = 0.0f;
    if (keyState == KEY_PRESSED) {
        value = 1.0f;
    } else if (keyState == KEY_HELD) {
        // Held keys act once; only Ctrl stays down.
        value = index < CTRL_ENTRIES ? 1.0f : 0.0f;
    } else if (keyState == 9) {
        KASSERT_FAILED(MODULE_APPLICATION, "cObjectViewerScriptInputComponent::handleKeyevent");
    }
    if (targets[index]) *targets[index] = value;
}

void cObjectViewerScriptInputComponent::handleMouseevent(uint16_t index, float value)
{
    if (index < NUM_KEYMAP && targets[index]) *targets[index] = value;
}

// Keeps the pointer, so the field has to stay alive until the entry is bound to another field or
// to null. A code that matches no entry changes nothing.
void cObjectViewerScriptInputComponent::bind(uint16_t code, float* field)
{
    for (uint16_t i = 0; i < NUM_KEYMAP; ++i)
        if (KEYMAP[i].code == code && KEYMAP[i].controlState == 0) targets[i] = field;
}
