#pragma once
#include <cstdint>

#include "implementation/base/nodestate.h"
#include "implementation/kernel/iinputcomponent.h"

// The object viewer's keys and mouse buttons, written as 1.0 (pressed) or
// 0.0 into the record fields the script binds.
class cObjectViewerScriptInputComponent : public tNodeState<IInputComponent> {
public:
    static constexpr uint16_t NUM_KEYMAP = 22;

    cObjectViewerScriptInputComponent();
    void print() override {}
    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override
    {
        valid = 1;
        return false;
    }
    void setObject(cObject*) override {}
    uint16_t getNKeymap() override { return NUM_KEYMAP; }
    uint16_t getKeymapCode(uint16_t index) override;
    uint8_t getControlState(uint16_t index) override;
    void handleKeyevent(uint16_t index, uint8_t keyState) override;
    void handleMouseevent(uint16_t index, float value) override;
    void handleAxisevent(uint16_t, float) override {}

    // Points every entry of this code without a modifier at the field.
    void bind(uint16_t code, float* field);

private:
    float* targets[NUM_KEYMAP] = {};
};
