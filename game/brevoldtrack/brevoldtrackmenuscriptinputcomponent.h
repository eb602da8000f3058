#pragma once
#include <cstdint>

#include "implementation/base/nodestate.h"
#include "implementation/kernel/iinputcomponent.h"

class cBrevoldTrackMenuScript;

// The menu's keys: every press of a menu key (arrows, Enter, Esc and the
// pad's directions and first two buttons) goes to the menu's key handling.
class cBrevoldTrackMenuScriptInputComponent : public tNodeState<IInputComponent> {
public:
    explicit cBrevoldTrackMenuScriptInputComponent(cBrevoldTrackMenuScript* menu) : menu(menu) {}
    void print() override {}
    void echo() override {}
    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override
    {
        valid = 1;
        return true;
    }
    void setObject(cObject*) override {}
    uint16_t getNKeymap() override;
    uint16_t getKeymapCode(uint16_t binding) override;
    uint8_t getControlState(uint16_t) override { return 0xFF; }
    void handleKeyevent(uint16_t binding, uint8_t keyState) override;
    // The cursor moves and the two buttons' presses go to the menu's mouse handling.
    void handleMouseevent(uint16_t binding, float value) override;
    void handleAxisevent(uint16_t, float) override {}

private:
    cBrevoldTrackMenuScript* menu;
    int32_t cursorX = -1, cursorY = -1;
    bool leftHeld = false, rightHeld = false;
};
