#pragma once
#include <cstdint>

#include "implementation/base/nodestate.h"
#include "implementation/kernel/iinputcomponent.h"
#include "implementation/script/iscript.h"

// The arrow keys, R (reset) and X (handbrake), each written as 1.0 while held
// into the key parameter of the script environment it is bound to.
class cArdentia2CarControlScriptInputComponent : public tNodeState<IInputComponent> {
public:
    static constexpr uint16_t KEYMAP_SIZE = 6;

    cArdentia2CarControlScriptInputComponent();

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
    tEntry keymap[KEYMAP_SIZE];
    uint16_t nKeymap = KEYMAP_SIZE;
};

// The car game's driving: keys and measured wheel speeds become wheel and
// brake torques, steering angles, tyre stiffnesses and the skid and smoke
// switches. Stateless: everything lives in the environment. Wheels 0 and 2
// are the driven rear pair, 1 and 3 the steered front pair.
class cArdentia2CarControlScript : public IScript {
public:
    cArdentia2CarControlScript();
    ~cArdentia2CarControlScript() override;
    cArdentia2CarControlScript(const cArdentia2CarControlScript&) = delete;
    cArdentia2CarControlScript& operator=(const cArdentia2CarControlScript&) = delete;

    void print() override {}
    void echo() override {}
    uint32_t getNumBlockers() override { return 0; }
    uint32_t getNumDependents() override { return 0; }
    int32_t getBlocker(uint32_t index) override;
    int32_t getDependent(uint32_t index) override;
    IScriptEnvironment* createEnvironment() override;
    void destroyEnvironment(IScriptEnvironment* environment) override;
    bool isDisabled() override { return false; }
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment*) override {}
    int32_t callFunction(IScriptEnvironment*, const char*, const char*) override { return 0; }

    cArdentia2CarControlScriptInputComponent* getInputComponent() const { return keys; }

private:
    cArdentia2CarControlScriptInputComponent* keys = nullptr;
};

// Owns one control script.
class cArdentia2CarControlScriptResource : public IScriptResource {
public:
    cArdentia2CarControlScriptResource() : script(new cArdentia2CarControlScript()) {}
    ~cArdentia2CarControlScriptResource() override { delete script; }
    cArdentia2CarControlScriptResource(const cArdentia2CarControlScriptResource&) = delete;
    cArdentia2CarControlScriptResource& operator=(const cArdentia2CarControlScriptResource&) = delete;

    void print() override {}
    void echo() override {}
    void reservedResourceOp() override {}
    IScript* getScript() override { return script; }
    int32_t getResourceType() override { return 0; }

private:
    cArdentia2CarControlScript* script;
};
