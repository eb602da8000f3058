/*
 * Hooks the component to the input service through the dependency graph and turns a key press into
 * a code written straight into the integer set as target.
 */
#include "game/brevoldtrack/race/brevoldtrackcutscenescriptinputcomponent.h"

#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "kernel/dependencygraph.h"

namespace {

constexpr uint8_t KEY_DOWN = 1;

} // namespace

void cBrevoldTrackCutSceneScriptInputComponent::insert(cDependencyGraph* graph, int32_t value)
{
    // Without an input service or a graph no link is made. The link value is cut to eight bits, so
    // 257 would go in as 1.
    if (auto* input = kernelService<IInput>(ClassID::INPUT); input && graph)
        graph->addLink(input, this, uint8_t(value), 0);
}

void cBrevoldTrackCutSceneScriptInputComponent::remove(cDependencyGraph* graph)
{
    if (auto* input = kernelService<IInput>(ClassID::INPUT); input && graph) graph->removeLink(input, this);
}

uint16_t cBrevoldTrackCutSceneScriptInputComponent::getKeymapCode(uint16_t binding)
{
    const uint16_t index = binding, nKeymap = 2;
    KCHECK(MODULE_GAME, "cBrevoldTrackCutSceneScriptInputComponent::getKeymapCode", index < nKeymap);
    // Binding 0 gives 255 and binding 1 gives 299, matching the two entries that getNKeymap
    // announces.
    return binding == 0 ? ANY_KEY : ANY_JOYSTICK;
}

uint8_t cBrevoldTrackCutSceneScriptInputComponent::getControlState(uint16_t binding)
{
    const uint16_t index = binding, nKeymap = 2;
    KCHECK(MODULE_GAME, "cBrevoldTrackCutSceneScriptInputComponent::getControlState", index < nKeymap);
    return 0;
}

// Only the key-down state writes, so a release leaves the stored code alone. A later press
// overwrites an earlier one, and before setTarget presses are dropped.
void cBrevoldTrackCutSceneScriptInputComponent::handleKeyevent(uint16_t binding, uint8_t keyState)
{
    // The input service passes the code itself for the any-key and joystick entries.
    if (keyState == KEY_DOWN && target) *target = int32_t(binding & 0xFFFF);
}
