#pragma once
#include <cstdint>

#include "game/common/keytargetinputcomponent.h"
#include "game/common/gamescript.h"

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
class cPlofCharacterControlScript : public cGameScript {
public:
    cPlofCharacterControlScript();
    ~cPlofCharacterControlScript() override;
    cPlofCharacterControlScript(const cPlofCharacterControlScript&) = delete;
    cPlofCharacterControlScript& operator=(const cPlofCharacterControlScript&) = delete;

    IScriptEnvironment* createEnvironment() override;

    cPlofCharacterControlScriptInputComponent* getInputComponent() const { return keys; }

private:
    cPlofCharacterControlScriptInputComponent* keys = nullptr;
};

using cPlofCharacterControlScriptResource = tOwnedScriptResource<cPlofCharacterControlScript>;

// Moves its owner on a circle of radius 10 at height 5, facing its path.
class cPlofPointLightAnimScript : public cGameScript {
public:
    cPlofPointLightAnimScript();
    IScriptEnvironment* createEnvironment() override;
    void step(IScriptEnvironment* environment) override;
};

using cPlofPointLightAnimScriptResource = tOwnedScriptResource<cPlofPointLightAnimScript>;
