#pragma once
#include <cstdint>

#include "game/common/keytargetinputcomponent.h"
#include "implementation/script/iscript.h"

class c3rdCamera;

// W, S, A, D, the two mouse axes, Space and E. Keys write 1.0 while held into
// the script parameter they are bound to; the mouse turns the third-person
// camera.
class cPlofCharacterControlScriptInputComponent : public cKeyTargetInputComponent {
public:
    static constexpr uint16_t KEYMAP_SIZE = 8;
    static constexpr uint16_t MOUSE_X_ENTRY = 4;
    static constexpr uint16_t MOUSE_Y_ENTRY = 5;

    cPlofCharacterControlScriptInputComponent();
    void handleMouseevent(uint16_t index, float value) override;
    void setCamera(c3rdCamera* newCamera) { camera = newCamera; }

private:
    c3rdCamera* camera = nullptr;
    float lastX = 0.0f;
    float lastY = 0.0f;
};

// Supplies the character's environment: keys and the physics probes. The
// character logic runs in the script component.
class cPlofCharacterControlScript : public IScript {
public:
    cPlofCharacterControlScript();
    ~cPlofCharacterControlScript() override;
    cPlofCharacterControlScript(const cPlofCharacterControlScript&) = delete;
    cPlofCharacterControlScript& operator=(const cPlofCharacterControlScript&) = delete;

    void print() override {}
    void echo() override {}
    uint32_t getNumBlockers() override { return 0; }
    uint32_t getNumDependents() override { return 0; }
    int32_t getBlocker(uint32_t index) override;
    int32_t getDependent(uint32_t index) override;
    IScriptEnvironment* createEnvironment() override;
    void destroyEnvironment(IScriptEnvironment* environment) override;
    bool isDisabled() override { return false; }
    void init(IScriptEnvironment*) override {}
    void step(IScriptEnvironment*) override {}
    void exit(IScriptEnvironment*) override {}
    int32_t callFunction(IScriptEnvironment*, const char*, const char*) override { return 0; }

    cPlofCharacterControlScriptInputComponent* getInputComponent() const { return keys; }

private:
    cPlofCharacterControlScriptInputComponent* keys = nullptr;
};

class cPlofCharacterControlScriptResource : public IScriptResource {
public:
    cPlofCharacterControlScriptResource() : script(new cPlofCharacterControlScript()) {}
    ~cPlofCharacterControlScriptResource() override { delete script; }
    cPlofCharacterControlScriptResource(const cPlofCharacterControlScriptResource&) = delete;
    cPlofCharacterControlScriptResource& operator=(const cPlofCharacterControlScriptResource&) = delete;

    void print() override {}
    void echo() override {}
    void reservedResourceOp() override {}
    IScript* getScript() override { return script; }
    int32_t getResourceType() override { return 0; }

private:
    cPlofCharacterControlScript* script;
};

// Moves its owner on a circle of radius 10 at height 5, facing its path.
class cPlofPointLightAnimScript : public IScript {
public:
    void print() override {}
    void echo() override {}
    uint32_t getNumBlockers() override { return 1; }
    uint32_t getNumDependents() override { return 1; }
    int32_t getBlocker(uint32_t) override { return SCRIPT_DEPENDENCY_TIMER; }
    int32_t getDependent(uint32_t) override { return SCRIPT_DEPENDENCY_OWNER; }
    IScriptEnvironment* createEnvironment() override;
    void destroyEnvironment(IScriptEnvironment* environment) override;
    bool isDisabled() override { return false; }
    void init(IScriptEnvironment*) override {}
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment*) override {}
    int32_t callFunction(IScriptEnvironment*, const char*, const char*) override { return 0; }
};

class cPlofPointLightAnimScriptResource : public IScriptResource {
public:
    void print() override {}
    void echo() override {}
    void reservedResourceOp() override {}
    IScript* getScript() override { return &script; }
    int32_t getResourceType() override { return 0; }

private:
    cPlofPointLightAnimScript script;
};
