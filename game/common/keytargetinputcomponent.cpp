/*
 * Turns key events into floats: a table of key codes is fixed at construction, bind gives entries
 * a float to write, and later events write it by entry index. Insertion and removal link the
 * component behind the input service in the dependency graph.
 */
#include "game/common/keytargetinputcomponent.h"

#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "kernel/dependencygraph.h"

cKeyTargetInputComponent::cKeyTargetInputComponent(const char* className, const uint16_t* codes, uint16_t count)
    : codeMethod(std::string(className) + "::getKeymapCode"), stateMethod(std::string(className) + "::getControlState")
{
    classId = ClassID::INPUT_COMPONENT;
    // Codes past the limit are dropped: 20 codes leave the first 16.
    nKeymap = count < MAX_KEYMAP ? count : MAX_KEYMAP;
    for (uint16_t i = 0; i < nKeymap; ++i) keymap[i] = tEntry{codes[i], 0, nullptr};
}

uint16_t cKeyTargetInputComponent::getKeymapCode(uint16_t index)
{
    if (!KCHECK(MODULE_GAME, codeMethod.c_str(), index < nKeymap)) return 0;
    return keymap[index].code;
}

uint8_t cKeyTargetInputComponent::getControlState(uint16_t index)
{
    if (!KCHECK(MODULE_GAME, stateMethod.c_str(), index < nKeymap)) return 0;
    return keymap[index].state;
}

void cKeyTargetInputComponent::handleKeyevent(uint16_t index, uint8_t keyState)
{
    // An index past the table or an entry not yet bound is passed over without a log entry.
    if (index >= nKeymap || !keymap[index].target) return;
    *keymap[index].target = (keyState == KEY_PRESSED || keyState == KEY_HELD) ? 1.0f : 0.0f;
}

void cKeyTargetInputComponent::bind(uint16_t keyCode, float* target)
{
    // There is no stop at the first match, so repeated codes share the target; null unbinds them.
    // The float must outlive the binding.
    for (uint16_t i = 0; i < nKeymap; ++i)
        if (keymap[i].code == keyCode) keymap[i].target = target;
}

void cKeyTargetInputComponent::insert(cDependencyGraph* graph, int32_t value)
{
    auto* input = kernelService<IInput>(ClassID::INPUT);
    if (graph && input) graph->addLink(input, this, uint8_t(value), 0);
}

void cKeyTargetInputComponent::remove(cDependencyGraph* graph)
{
    auto* input = kernelService<IInput>(ClassID::INPUT);
    if (graph && input) graph->removeLink(input, this);
}
