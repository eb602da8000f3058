#pragma once
#include <cstdint>

#include "implementation/base/nodestate.h"
#include "implementation/kernel/iinputcomponent.h"

class cBrevoldTrackMenuScript;

// The menu's input: every key (with the modifiers held, as the input service
// codes them), the mouse and the pad go to the menu script. A held key
// repeats after 0.3 s every 0.06 s; a pad axis pushed off its rest position
// counts as a key of its own code at most every tenth of a second.
class cBrevoldTrackMenuScriptInputComponent : public tNodeState<IInputComponent> {
public:
    static constexpr uint16_t NUM_KEYMAP = 6;
    static constexpr float REPEAT_DELAY = 0.3f;
    static constexpr float REPEAT_INTERVAL = 0.06f;
    static constexpr float AXIS_INTERVAL = 0.1f;

    explicit cBrevoldTrackMenuScriptInputComponent(cBrevoldTrackMenuScript* menu) : menu(menu) {}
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
    // Any key, mouse X and Y, the left and right buttons, any pad input.
    uint16_t getKeymapCode(uint16_t binding) override;
    uint8_t getControlState(uint16_t binding) override;
    // `code` is what the input service passes for the any-key and any-pad
    // entries: modifier mask x 4096 + key code, or the pad button's code.
    void handleKeyevent(uint16_t code, uint8_t keyState) override;
    // The cursor moves and the two buttons' presses go to the menu's mouse handling.
    void handleMouseevent(uint16_t binding, float value) override;
    void handleAxisevent(uint16_t axisCode, float value) override;

protected:
    // What reaches the menu script; nothing while there is none.
    virtual void sendKey(int32_t code, float value);
    virtual void sendMouseMove(int32_t x, int32_t y);
    virtual void sendMouseButton(int32_t x, int32_t y, uint32_t button);

private:
    // The menu's stand-ins for the player's driving keys on the pad: left,
    // right, accelerate, brake, nitro and look behind.
    static constexpr uint8_t NUM_PAD_KEYS = 6;

    cBrevoldTrackMenuScript* menu;
    int32_t cursorX = -1, cursorY = -1;
    bool leftHeld = false, rightHeld = false;
    uint16_t repeatCode = 0xFFFF;
    float repeatTime = 0.0f;
    bool repeatHeldSeen = false;
    float padKeyTimes[NUM_PAD_KEYS] = {-1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f};
};
