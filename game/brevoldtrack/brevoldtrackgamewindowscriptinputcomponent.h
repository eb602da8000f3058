#pragma once
#include <cstdint>
#include <vector>

#include "implementation/base/nodestate.h"
#include "implementation/kernel/iinputcomponent.h"

// The keymap of an in-race window or the message box: entries of a code, an
// alternative code and the float of the screen's record they write. A key
// writes 1.0 when it goes down and 0 when it is released; the mouse axes and
// buttons and the pad axes write their value. The screen reads the floats on
// its next step and clears the key fields it has acted on.
class cBrevoldTrackGameWindowScriptInputComponent : public tNodeState<IInputComponent> {
public:
    struct tEntry {
        uint16_t code;
        uint16_t alternativeCode;
        float* field;
    };

    explicit cBrevoldTrackGameWindowScriptInputComponent(const std::vector<tEntry>& keymap = defaultKeymap());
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
    // Every entry appears twice: once under its code, once under its
    // alternative code.
    uint16_t getNKeymap() override { return uint16_t(entries.size() * 2); }
    uint16_t getKeymapCode(uint16_t binding) override;
    uint8_t getControlState(uint16_t) override { return 0xFF; }
    void handleKeyevent(uint16_t binding, uint8_t keyState) override;
    void handleMouseevent(uint16_t binding, float value) override;
    void handleAxisevent(uint16_t binding, float value) override { handleMouseevent(binding, value); }

    // Every entry whose code or alternative code is `code` writes `field` from now on.
    void setKeyCallback(uint16_t code, float* field);

    // Up, down, left, right, return, escape (keyboard and pad) and the mouse.
    static std::vector<tEntry> defaultKeymap();

private:
    float* target(uint16_t binding) const;
    std::vector<tEntry> entries;
};
