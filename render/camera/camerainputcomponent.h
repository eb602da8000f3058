#pragma once
#include <cstdint>

#include "implementation/base/nodestate.h"
#include "implementation/kernel/iinputcomponent.h"

class ICamera;

// One key-map entry: the key code and the modifier mask it needs
// (1 Ctrl, 2 Alt, 4 Shift; 0xFF any).
struct tCameraKeymapEntry {
    uint16_t code;
    uint8_t modifiers;
};

// The key map and graph state that every camera's input component shares.
// The arrays are sized exactly to the map the concrete class passes in.
class cCameraInputComponent : public tNodeState<IInputComponent> {
public:
    cCameraInputComponent(ICamera* owner, const tCameraKeymapEntry* keymap, uint16_t count);
    ~cCameraInputComponent() override;
    cCameraInputComponent(const cCameraInputComponent&) = delete;
    cCameraInputComponent& operator=(const cCameraInputComponent&) = delete;

    void print() override {}
    bool resolve() override;
    void setObject(cObject* owner) override;
    uint16_t getNKeymap() override { return nKeymap; }
    uint16_t getKeymapCode(uint16_t index) override;
    uint8_t getControlState(uint16_t index) override;

protected:
    ICamera* camera;
    uint16_t* keyCodes = nullptr;
    uint8_t* modifierMasks = nullptr;
    uint16_t nKeymap = 0;
    uint8_t inserted = 0;
};
