#pragma once
#include <cstdint>

#include "implementation/base/nodestate.h"
#include "implementation/kernel/iinputcomponent.h"

// The input of the castle game's in-game windows (the HUD's dialogs and the
// tutorial's message boxes): a key reads 1.0 only in the pass it is pressed,
// and a deflected pad stick presses its direction once and then again every
// 0.2 s while it is held.
class cTarmol2GameWindowInputComponent : public tNodeState<IInputComponent> {
public:
    static constexpr uint16_t NUM_KEYMAP = 40;
    static constexpr float REPEAT_SECONDS = 0.2f;
    static constexpr float DEFLECTION = 0.6f;

    cTarmol2GameWindowInputComponent();
    void print() override {}
    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override
    {
        valid = 1;
        return true;
    }
    void setObject(cObject*) override {}
    uint16_t getNKeymap() override { return NUM_KEYMAP; }
    uint16_t getKeymapCode(uint16_t index) override;
    uint8_t getControlState(uint16_t index) override;
    void handleKeyevent(uint16_t index, uint8_t keyState) override;
    void handleMouseevent(uint16_t index, float value) override;
    void handleAxisevent(uint16_t index, float value) override;

    // The first entry of the code gets the field; a code not in the keymap
    // changes nothing.
    void bindKeymapValue(uint16_t code, float* field);
    // The same as a stick event at the given time in seconds.
    void handleAxisAt(uint16_t index, float value, float seconds);

private:
    float* targets[NUM_KEYMAP] = {};
    uint8_t axisActive[2] = {};
    float lastRepeatTime[2] = {};
};
