/*
 * Keeps a camera's key map as two parallel arrays, key codes and modifier masks, copied from the
 * caller's table at construction, and serves them by index.
 */
#include "render/camera/camerainputcomponent.h"

#include <new>

#include "implementation/kernel/log.h"

cCameraInputComponent::cCameraInputComponent(ICamera* owner, const tCameraKeymapEntry* keymap, uint16_t count)
    : camera(owner)
{
    keyCodes = new (std::nothrow) uint16_t[count];
    modifierMasks = new (std::nothrow) uint8_t[count];
    if (!keyCodes || !modifierMasks) {
        KLOG_ERR(MODULE_RENDER, "cCameraInputComponent::cCameraInputComponent", "No memory for %u key-map entries",
                 unsigned(count));
        return;
    }
    for (uint16_t i = 0; i < count; ++i) {
        keyCodes[i] = keymap[i].code;
        modifierMasks[i] = keymap[i].modifiers;
    }
    // Set only once both arrays are filled, because the getters check their index against it
    // before reading.
    nKeymap = count;
}

cCameraInputComponent::~cCameraInputComponent()
{
    delete[] keyCodes;
    delete[] modifierMasks;
}

bool cCameraInputComponent::resolve()
{
    valid = 1;
    return true;
}

// Takes no owner: the call is only reported as a failed assertion, and the camera given to the
// constructor stays.
void cCameraInputComponent::setObject(cObject* owner)
{
    (void)owner;
    KASSERT_FAILED(MODULE_RENDER, "cCameraInputComponent::setObject");
}

// An out-of-range index is answered with 0 so that no memory outside the arrays is read.
uint16_t cCameraInputComponent::getKeymapCode(uint16_t index)
{
    if (!KCHECK(MODULE_RENDER, "cCameraInputComponent::getKeymapCode", index < nKeymap)) return 0;
    return keyCodes[index];
}

// Returns the stored modifier mask, not a live key state. A 0 can be a real mask or the answer to
// a bad index.
uint8_t cCameraInputComponent::getControlState(uint16_t index)
{
    if (!KCHECK(MODULE_RENDER, "cCameraInputComponent::getControlState", index < nKeymap)) return 0;
    return modifierMasks[index];
}
