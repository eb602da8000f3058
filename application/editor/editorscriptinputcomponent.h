#pragma once
#include <cstdint>

#include "implementation/base/nodestate.h"
#include "implementation/kernel/iinputcomponent.h"
#include "implementation/script/iscript.h"

// The editor script's input component: it asks for every key and every
// joystick control and collects the codes of pressed keys (and of held
// modifier keys) into the editor script's key array, with the current
// modifier state beside it. The script empties the array on each step.
class cEditorScriptInputComponent : public tNodeState<IInputComponent> {
public:
    static constexpr uint16_t N_KEYMAP = 2;

    cEditorScriptInputComponent();
    ~cEditorScriptInputComponent() override;
    cEditorScriptInputComponent(const cEditorScriptInputComponent&) = delete;
    cEditorScriptInputComponent& operator=(const cEditorScriptInputComponent&) = delete;

    void print() override {}
    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override
    {
        valid = 1;
        return true;
    }
    void setObject(cObject*) override {}
    uint16_t getNKeymap() override { return nKeymap; }
    uint16_t getKeymapCode(uint16_t index) override;
    uint8_t getControlState(uint16_t index) override;
    // The event word holds the key code in its low 12 bits and the modifier
    // mask above them; the type is the key state.
    void handleKeyevent(uint16_t event, uint8_t type) override;
    void handleMouseevent(uint16_t, float) override {}
    void handleAxisevent(uint16_t, float) override {}

    // Where the codes and the modifier state go; null pointers drop events.
    void setTargets(IScript::tArray* codes, uint8_t* state)
    {
        keyCodes = codes;
        controlState = state;
    }

private:
    uint16_t* keymap;
    uint8_t* keymapControlState;
    IScript::tArray* keyCodes = nullptr;
    uint8_t* controlState = nullptr;
    uint16_t nKeymap = N_KEYMAP;
};
