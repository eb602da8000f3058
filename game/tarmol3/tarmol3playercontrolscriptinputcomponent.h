#pragma once
#include <cstdint>

#include "implementation/base/nodestate.h"
#include "implementation/kernel/iinputcomponent.h"

// The third castle game's keymap: mouse axes and button, arrows, Escape and
// W, S, A, D write 1.0 while pressed (0.0 on release) into the fields the
// player control binds.
class cTarmol3PlayerControlScriptInputComponent : public tNodeState<IInputComponent> {
public:
    static constexpr uint16_t NUM_KEYMAP = 12;
    static constexpr uint16_t ENTRY_ESC = 7;

    cTarmol3PlayerControlScriptInputComponent();

    void print() override {}
    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override;
    void setObject(cObject*) override {}
    uint16_t getNKeymap() override { return NUM_KEYMAP; }
    uint16_t getKeymapCode(uint16_t index) override;
    uint8_t getControlState(uint16_t index) override;
    void handleKeyevent(uint16_t index, uint8_t keyState) override;
    void handleMouseevent(uint16_t index, float value) override;
    void handleAxisevent(uint16_t index, float value) override;

    // Points every entry with this code at the field (null unbinds).
    void bind(uint16_t code, float* field);
    void unbindAll();
    bool hasChanged() const { return changed != 0; }

private:
    float* targets[NUM_KEYMAP] = {};
    uint8_t changed = 0;
};
