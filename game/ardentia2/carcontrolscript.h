#pragma once
#include <cstdint>

#include "game/common/keytargetinputcomponent.h"
#include "game/common/gamescript.h"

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
class cArdentia2CarControlScript : public cGameScript {
public:
    cArdentia2CarControlScript();
    ~cArdentia2CarControlScript() override;
    cArdentia2CarControlScript(const cArdentia2CarControlScript&) = delete;
    cArdentia2CarControlScript& operator=(const cArdentia2CarControlScript&) = delete;

    IScriptEnvironment* createEnvironment() override;
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;

    cArdentia2CarControlScriptInputComponent* getInputComponent() const { return keys; }

private:
    cArdentia2CarControlScriptInputComponent* keys = nullptr;
};

// Owns one control script.
using cArdentia2CarControlScriptResource = tOwnedScriptResource<cArdentia2CarControlScript>;
