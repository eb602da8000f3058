#pragma once
#include <cstdint>

#include "implementation/base/nodestate.h"
#include "implementation/kernel/iinputcomponent.h"

// One car's keymap: each entry has a key code, the modifier mask it needs
// (255 any) and a float of the car's record that receives the key state or
// the axis position. The control script reads those floats on its next step.
class cBrevoldTrackCarControlScriptInputComponent : public tNodeState<IInputComponent> {
public:
    // Entries of the default keymap, by index.
    enum tEntry : uint8_t {
        ENTRY_ACCELERATE = 0,
        ENTRY_BRAKE = 1,
        ENTRY_LEFT = 2,
        ENTRY_RIGHT = 3,
        ENTRY_RESET = 4,
        ENTRY_NITRO = 5,
        ENTRY_CHANGE_CAMERA = 6,
        ENTRY_HANDBRAKE = 7,
        ENTRY_AI_CONTROL = 8,
        ENTRY_JOY_ACCELERATE = 9,
        ENTRY_JOY_STEERING = 10,
        ENTRY_SPEED_MATCH = 11,
        ENTRY_JOY_BRAKE = 12,
        ENTRY_HORN = 13,
        ENTRY_PAD_ACCELERATE = 14,
        ENTRY_PAD_BRAKE = 15,
        ENTRY_PAD_STEERING = 16,
        ENTRY_PAD_NITRO = 17,
        ENTRY_LOOK_BEHIND = 18,
        ENTRY_PAD_CHANGE_CAMERA = 19,
        NUM_DEFAULT_ENTRIES = 20
    };
    // The profile's control keys 0-9.
    static constexpr uint8_t NUM_CONTROL_KEY = 10;

    cBrevoldTrackCarControlScriptInputComponent();
    ~cBrevoldTrackCarControlScriptInputComponent() override;
    cBrevoldTrackCarControlScriptInputComponent(const cBrevoldTrackCarControlScriptInputComponent&) = delete;
    cBrevoldTrackCarControlScriptInputComponent& operator=(const cBrevoldTrackCarControlScriptInputComponent&) = delete;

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
    bool reservedQuery(int32_t index) override { return getControllerID(uint16_t(index)); }
    void handleKeyevent(uint16_t index, uint8_t event) override;
    void handleMouseevent(uint16_t, float) override {}
    void handleAxisevent(uint16_t index, float value) override { handleJoystickAxis(index, value); }

    // Which of two merged cars an entry belongs to; a single car is always the first.
    bool getControllerID(uint16_t) { return false; }
    void handleJoystickAxis(uint16_t index, float x);

    // Every entry with this code writes to the target from now on.
    void bindKeymapTarget(uint16_t code, float* target);
    // Puts a profile control key (0-9) on its entry; a joystick axis code goes
    // to the matching axis entry instead.
    void setKeymapCode(uint16_t code, uint8_t keyId);
    // Another key for the control of an existing entry.
    void addKeymapEntry(uint16_t code, uint8_t entryIndex);

    float* getKeymapTarget(uint16_t index) const { return index < nKeymap ? targets[index] : nullptr; }
    // No entry writes anywhere after this (the record they pointed into is gone).
    void clearTargets()
    {
        for (uint8_t i = 0; i < nKeymap; ++i) targets[i] = nullptr;
    }

private:
    bool appendEntry(uint16_t code, uint8_t modifier, float* target);

    uint16_t* codes = nullptr;
    uint8_t* modifiers = nullptr;
    float** targets = nullptr;
    uint8_t nKeymap = 0;
};
