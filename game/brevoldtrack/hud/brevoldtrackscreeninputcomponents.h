#pragma once
#include <cstdint>
#include <vector>

#include "implementation/base/nodestate.h"
#include "implementation/kernel/iinputcomponent.h"

// The keymaps of the race's summary, leaderboard and name-entry screens.
// Each entry has a code, an alternative code through which it is also bound
// (0: none) and the screen record's field it writes; the input service sees
// every entry twice, under each code. Key entries write a 32-bit flag, the
// mouse entries (240 x, 241 y, 242-244 buttons) the mouse value as a float.
class cBrevoldTrackScreenInputComponent : public tNodeState<IInputComponent> {
public:
    struct tEntry {
        uint16_t code;
        uint16_t alternativeCode;
        void* target = nullptr;
        float lastAxisTime = -1.0f;
    };

    void print() override {}
    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override
    {
        valid = 1;
        return true;
    }
    void setObject(cObject*) override {}
    uint16_t getNKeymap() override { return uint16_t(entries.size() * 2); }
    uint16_t getKeymapCode(uint16_t binding) override;
    // No modifier key may be held for these screens' keys.
    uint8_t getControlState(uint16_t binding) override;
    void handleKeyevent(uint16_t binding, uint8_t keyState) override;
    void handleMouseevent(uint16_t binding, float value) override;
    void handleAxisevent(uint16_t binding, float value) override;

    // Every entry whose code or alternative code is `code` writes `target`.
    void setKeyCallback(uint16_t code, void* target);
    void addKeymapEntry(uint16_t code, uint16_t alternativeCode);
    uint16_t getNEntry() const { return uint16_t(entries.size()); }
    const tEntry& getEntry(uint16_t index) const { return entries[index]; }

    static bool isMouseCode(uint16_t code) { return code >= 240 && code <= 244; }
    // The kernel timer's time since start, the clock of the repeat and axis rules.
    static float now();

protected:
    // The screen's keymap, with the player's profile keys standing in for
    // the screen keys they replace: accelerate, brake and nitro for up, down
    // and Enter, the change-camera key on its own entry.
    void addProfileKeys();
    void add(uint16_t code, uint16_t alternativeCode = 0) { entries.push_back({code, alternativeCode}); }
    tEntry* entryOf(uint16_t binding);
    // Whether a pad axis value counts as a push, and the key press it sends.
    virtual bool axisPushes(float value) const;

    std::vector<tEntry> entries;
};

// The race summary: Up, Down, Enter, the change-camera key and Escape, the
// pad's directions and buttons, the mouse. A pad axis pushes only between
// its ends (0.1 < x < 0.9), at most every 0.1 s.
class cBrevoldTrackSummaryScreenScriptInputComponent : public cBrevoldTrackScreenInputComponent {
public:
    cBrevoldTrackSummaryScreenScriptInputComponent();
};

// The ranking after a race-control race; a pad axis held at its end pushes too.
class cBrevoldTrackLeaderboardScriptInputComponent : public cBrevoldTrackScreenInputComponent {
public:
    cBrevoldTrackLeaderboardScriptInputComponent();

protected:
    bool axisPushes(float value) const override;
};

// The on-screen keyboard: a held key repeats, first after 0.25 s, then every
// 0.1 s; pad axes write their value.
class cBrevoldTrackNameEnterScriptInputComponent : public cBrevoldTrackScreenInputComponent {
public:
    cBrevoldTrackNameEnterScriptInputComponent();
    void handleKeyevent(uint16_t binding, uint8_t keyState) override;
    void handleAxisevent(uint16_t binding, float value) override;
};
