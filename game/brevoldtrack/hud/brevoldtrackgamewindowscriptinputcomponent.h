#pragma once
#include <cstdint>
#include <vector>

#include "implementation/base/nodestate.h"
#include "implementation/kernel/iinputcomponent.h"

// The keymap of an in-race window or the message box: entries of a code, an
// alternative code (0: none) and the float of the screen's record they
// write. A key writes 1.0 when it goes down and 0 while it is held and when
// it is released; the mouse axes and buttons write their value. A pad axis
// bound as a key (a profile key) presses it when pushed out of its middle,
// at most every 0.1 s. The screen reads the floats on its next step and
// clears the key fields it has acted on.
class cBrevoldTrackGameWindowScriptInputComponent : public tNodeState<IInputComponent> {
public:
    struct tEntry {
        uint16_t code;
        uint16_t alternativeCode;
        float* field;
        float lastAxisTime = -1.0f;
    };

    explicit cBrevoldTrackGameWindowScriptInputComponent(const std::vector<tEntry>& keymap = defaultKeymap());
    void print() override {}
    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override
    {
        valid = 1;
        return true;
    }
    void setObject(cObject*) override {}
    // Every entry appears twice: once under its code, once under its
    // alternative code.
    uint16_t getNKeymap() override { return uint16_t(entries.size() * 2); }
    uint16_t getKeymapCode(uint16_t binding) override;
    uint8_t getControlState(uint16_t) override { return 0xFF; }
    void handleKeyevent(uint16_t binding, uint8_t keyState) override;
    void handleMouseevent(uint16_t binding, float value) override;
    void handleAxisevent(uint16_t binding, float value) override;

    // Every entry whose code or alternative code is `code` writes `field` from now on.
    void setKeyCallback(uint16_t code, float* field);

    // Up, down, left, right, return, escape on the keyboard and the pad, the
    // mouse, and the player's accelerate, brake, steering and nitro keys
    // standing in for up, down, left, right and return.
    static std::vector<tEntry> defaultKeymap();
    uint16_t getNEntry() const { return uint16_t(entries.size()); }
    const tEntry& getEntry(uint16_t index) const { return entries[index]; }

private:
    float* target(uint16_t binding) const;
    std::vector<tEntry> entries;
};
