#pragma once
#include <cstdint>

#include "game/common/keytargetinputcomponent.h"
#include "implementation/script/iscript.h"

// The arrow keys, R (reset) and X (handbrake), each written as 1.0 while held
// into the key parameter of the script environment it is bound to.
class cArdentia2CarControlScriptInputComponent : public cKeyTargetInputComponent {
public:
    static constexpr uint16_t KEYMAP_SIZE = 6;
    cArdentia2CarControlScriptInputComponent();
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
