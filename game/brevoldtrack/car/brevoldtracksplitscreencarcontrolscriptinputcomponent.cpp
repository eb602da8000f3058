/*
 * Joins the keymaps of two cars into one list for the input service and sends each event back to
 * the keymap its entry came from. mergeKeymaps() copies codes and control states into three
 * parallel arrays, with the first car's entries in front, and the event handlers use the stored
 * owner flag and the first car's count to recover the original index. Until a merge succeeds the
 * list is empty and events are ignored. The copies do not follow later key changes, so those need
 * another merge, and both keymaps must outlive the events sent here.
 */
#include "game/brevoldtrack/car/brevoldtracksplitscreencarcontrolscriptinputcomponent.h"

#include <cstdlib>

#include "game/brevoldtrack/car/brevoldtrackcarcontrolscriptinputcomponent.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "kernel/dependencygraph.h"

cBrevoldTrackSplitScreenCarControlScriptInputComponent::cBrevoldTrackSplitScreenCarControlScriptInputComponent()
{
    classId = ClassID::INPUT_COMPONENT;
}

cBrevoldTrackSplitScreenCarControlScriptInputComponent::~cBrevoldTrackSplitScreenCarControlScriptInputComponent() { freeArrays(); }

// Zeroing the counts along with the pointers matters: the index checks compare with nKeymap, so an
// emptied component refuses every index instead of reading a null array.
void cBrevoldTrackSplitScreenCarControlScriptInputComponent::freeArrays()
{
    std::free(codes);
    std::free(modifiers);
    std::free(controllerIds);
    codes = nullptr;
    modifiers = nullptr;
    controllerIds = nullptr;
    nKeymap = nFirst = nSecond = 0;
}

void cBrevoldTrackSplitScreenCarControlScriptInputComponent::insert(cDependencyGraph* graph, int32_t value)
{
    auto* input = kernelService<IInput>(ClassID::INPUT);
    if (graph && input) graph->addLink(input, this, uint8_t(value), 0);
}

void cBrevoldTrackSplitScreenCarControlScriptInputComponent::remove(cDependencyGraph* graph)
{
    auto* input = kernelService<IInput>(ClassID::INPUT);
    if (graph && input) graph->removeLink(input, this);
}

// Starts by dropping the earlier merge, so it can be called again. Either keymap may be null and
// then adds no entries; if both add none, the list stays empty.
void cBrevoldTrackSplitScreenCarControlScriptInputComponent::mergeKeymaps(cBrevoldTrackCarControlScriptInputComponent* second,
                                                                          cBrevoldTrackCarControlScriptInputComponent* first, void*)
{
    freeArrays();
    firstKeymap = first;
    secondKeymap = second;
    const uint32_t countFirst = first ? first->getNKeymap() : 0;
    uint32_t countSecond = second ? second->getNKeymap() : 0;
    // The merged count is 8 bits wide: entries of the second car that do not
    // fit are left out rather than written past the arrays.
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackSplitScreenCarControlScriptInputComponent::mergeKeymaps", countFirst + countSecond <= 255))
        countSecond = 255 - countFirst;
    const uint32_t total = countFirst + countSecond;
    if (total == 0) return;
    codes = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * total));
    modifiers = static_cast<uint8_t*>(std::malloc(total));
    controllerIds = static_cast<uint8_t*>(std::malloc(total));
    // If just one allocation fails, all three arrays are dropped, because an entry is usable only
    // with its code, state and owner together.
    if (!codes || !modifiers || !controllerIds) {
        freeArrays();
        return;
    }
    // With 12 entries in the first car, merged index 15 belongs to the second car and reads its
    // entry 3.
    for (uint32_t i = 0; i < total; ++i) {
        const bool ofSecond = i >= countFirst;
        cBrevoldTrackCarControlScriptInputComponent* source = ofSecond ? second : first;
        const uint16_t j = uint16_t(ofSecond ? i - countFirst : i);
        codes[i] = source->getKeymapCode(j);
        modifiers[i] = source->getControlState(j);
        controllerIds[i] = ofSecond ? 1 : 0;
    }
    // The counts are set last, after the arrays are filled, so a failed allocation leaves them at
    // zero.
    nFirst = uint8_t(countFirst);
    nSecond = uint8_t(countSecond);
    nKeymap = uint8_t(total);
}

uint16_t cBrevoldTrackSplitScreenCarControlScriptInputComponent::getKeymapCode(uint16_t index)
{
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackSplitScreenCarControlScriptInputComponent::getKeymapCode", index < nKeymap)) return 0;
    return codes[index];
}

uint8_t cBrevoldTrackSplitScreenCarControlScriptInputComponent::getControlState(uint16_t index)
{
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackSplitScreenCarControlScriptInputComponent::getControlState", index < nKeymap)) return 0;
    return modifiers[index];
}

// An index outside the list gives false, the same answer as an entry of the first car.
bool cBrevoldTrackSplitScreenCarControlScriptInputComponent::getControllerID(uint16_t index)
{
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackSplitScreenCarControlScriptInputComponent::getControllerID", index < nKeymap)) return false;
    return controllerIds[index] != 0;
}

// The second car's keymap knows only its own numbering, so the first car's count is taken off:
// with nFirst at 12, index 15 becomes 3. The first car's indices pass through unchanged.
void cBrevoldTrackSplitScreenCarControlScriptInputComponent::handleKeyevent(uint16_t index, uint8_t event)
{
    if (index >= nKeymap) return;
    if (controllerIds[index])
        secondKeymap->handleKeyevent(uint16_t(index - nFirst), event);
    else
        firstKeymap->handleKeyevent(index, event);
}

void cBrevoldTrackSplitScreenCarControlScriptInputComponent::handleJoystickAxis(uint16_t index, float value)
{
    if (index >= nKeymap) return;
    if (controllerIds[index])
        secondKeymap->handleJoystickAxis(uint16_t(index - nFirst), value);
    else
        firstKeymap->handleJoystickAxis(index, value);
}
