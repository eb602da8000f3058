#include "game/brevoldtrack/brevoldtrackmenuscriptinputcomponent.h"

#include "game/brevoldtrack/brevoldtrackmenukeys.h"
#include "game/brevoldtrack/brevoldtrackmenuscript.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/dependencygraph.h"

namespace {

constexpr uint8_t STATE_PRESSED = 1;
const uint16_t MENU_KEYS[] = {1, 28, 200, 203, 205, 208, 400, 401, 450, 451, 452, 453};
constexpr uint16_t NUM_MENU_KEYS = uint16_t(sizeof(MENU_KEYS) / sizeof(MENU_KEYS[0]));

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
    return NUM_MENU_KEYS;
}

uint16_t cBrevoldTrackMenuScriptInputComponent::getKeymapCode(uint16_t binding)
{
    return binding < NUM_MENU_KEYS ? MENU_KEYS[binding] : 0xFFFF;
}

void cBrevoldTrackMenuScriptInputComponent::handleKeyevent(uint16_t binding, uint8_t keyState)
{
    if (binding >= NUM_MENU_KEYS || keyState != STATE_PRESSED || !menu) return;
    menu->handleKeyEvent(MENU_KEYS[binding], MENU_KEY_PRESS, false);
}
