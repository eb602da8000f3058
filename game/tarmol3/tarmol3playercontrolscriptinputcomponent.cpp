/*
 * Writes keyboard and mouse input straight into float fields that the user of the component binds.
 * A code's position in KEYMAP ties the parts together: it is the index that events carry and the
 * slot in targets that bind fills. Every event also raises changed, which resolve reports once and
 * then clears.
 */
#include "game/tarmol3/tarmol3playercontrolscriptinputcomponent.h"

#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "kernel/dependencygraph.h"

namespace {

// Mouse x, y and left button, the arrows, Escape, W, S, A, D.
constexpr uint16_t KEYMAP[cTarmol3PlayerControlScriptInputComponent::NUM_KEYMAP] = {240, 241, 243, 200, 208, 203,
                                                                                    205, 1,   17,  31,  30,  32};
constexpr uint8_t ANY_MODIFIER = 255;

} // namespace

cTarmol3PlayerControlScriptInputComponent::cTarmol3PlayerControlScriptInputComponent()
{
    classId = ClassID::INPUT_COMPONENT;
    valid = 1;
}

void cTarmol3PlayerControlScriptInputComponent::insert(cDependencyGraph* graph, int32_t value)
{
    auto* input = kernelService<IInput>(ClassID::INPUT);
    if (graph && input) graph->addLink(input, this, uint8_t(value), 0);
}

void cTarmol3PlayerControlScriptInputComponent::remove(cDependencyGraph* graph)
{
    auto* input = kernelService<IInput>(ClassID::INPUT);
    if (graph && input) graph->removeLink(input, this);
}

// Returns true if an event came since the last call, even one that wrote no field.
bool cTarmol3PlayerControlScriptInputComponent::resolve()
{
    const bool was = changed != 0;
    valid = 1;
    changed = 0;
    return was;
}

uint16_t cTarmol3PlayerControlScriptInputComponent::getKeymapCode(uint16_t index)
{
    if (!KCHECK(MODULE_GAME, "cTarmol3PlayerControlScriptInputComponent::getKeymapCode", index < NUM_KEYMAP))
        return 0;
    return KEYMAP[index];
}

uint8_t cTarmol3PlayerControlScriptInputComponent::getControlState(uint16_t index)
{
    if (!KCHECK(MODULE_GAME, "cTarmol3PlayerControlScriptInputComponent::getControlState", index < NUM_KEYMAP))
        return 0;
    return ANY_MODIFIER;
}

void cTarmol3PlayerControlScriptInputComponent::handleKeyevent(uint16_t index, uint8_t keyState)
{
    changed = 1;
    if (keyState == 9) KASSERT_FAILED(MODULE_GAME, "cTarmol3PlayerControlScriptInputComponent::handleKeyevent");
    if (index >= NUM_KEYMAP) return;
    // A state other than pressed or held leaves 0 here, so the bound field falls back to 0.
    float value = 0.0f;
    // Escape counts once a press: held, it writes 0.
    if (keyState == KEY_PRESSED || (keyState == KEY_HELD && index != ENTRY_ESC)) value = 1.0f;
    if (targets[index]) *targets[index] = value;
}

void cTarmol3PlayerControlScriptInputComponent::handleMouseevent(uint16_t index, float value)
{
    changed = 1;
    if (index < NUM_KEYMAP && targets[index]) *targets[index] = value;
}

void cTarmol3PlayerControlScriptInputComponent::handleAxisevent(uint16_t, float)
{
    changed = 1;
}

// Code 200 stands at position 3, so its field goes into targets[3], and a pressed event with index
// 3 writes 1 there. Binding a code again replaces its field; a code outside the table is ignored.
void cTarmol3PlayerControlScriptInputComponent::bind(uint16_t code, float* field)
{
    for (uint16_t i = 0; i < NUM_KEYMAP; ++i)
        if (KEYMAP[i] == code) targets[i] = field;
}

// The component keeps raw pointers, so this must run before the bound fields are freed. Later
// events still raise changed but write nothing.
void cTarmol3PlayerControlScriptInputComponent::unbindAll()
{
    for (float*& target : targets) target = nullptr;
}
