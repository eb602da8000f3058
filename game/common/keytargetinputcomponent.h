#pragma once
#include <cstdint>
#include <string>

#include "implementation/base/nodestate.h"
#include "implementation/kernel/iinputcomponent.h"

// A keymap whose entries write 1.0 while their key is held (pressed or held)
// and 0.0 otherwise into the float each one is bound to, usually a key
// parameter of a script environment. It resolves after the input service.
class cKeyTargetInputComponent : public tNodeState<IInputComponent> {
public:
    static constexpr uint16_t MAX_KEYMAP = 16;

    // `className` names the assertions, as "<className>::getKeymapCode".
    cKeyTargetInputComponent(const char* className, const uint16_t* codes, uint16_t count);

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
    void handleKeyevent(uint16_t index, uint8_t keyState) override;
    void handleMouseevent(uint16_t, float) override {}
    void handleAxisevent(uint16_t, float) override {}

    // Points every entry with this key code at the target.
    void bind(uint16_t keyCode, float* target);

private:
    struct tEntry {
        uint16_t code;
        uint8_t state;
        float* target;
    };
    tEntry keymap[MAX_KEYMAP] = {};
    uint16_t nKeymap = 0;
    std::string codeMethod;
    std::string stateMethod;
};
