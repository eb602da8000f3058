#pragma once
#include <cstdint>

#include "implementation/base/nodestate.h"
#include "implementation/kernel/iinputcomponent.h"

// The castle player's keymap: keys, mouse and pad write their values into the
// record fields the player control binds, and letter presses feed the typed
// cheat words.
class cTarmol2PlayerControlScriptInputComponent : public tNodeState<IInputComponent> {
public:
    static constexpr uint16_t NUM_KEYMAP = 77;
    static constexpr uint8_t MAX_CHEAT_LETTERS = 30;
    // Entries that act once per press: held, they write 0.
    static constexpr uint16_t ENTRY_ESC = 7, ENTRY_ENTER = 46, ENTRY_NUM_ENTER = 47, ENTRY_PAD_BACK = 76;

    struct tCheat {
        char word[MAX_CHEAT_LETTERS + 1];
        uint8_t matched;
        const char* argument;
        void (*callback)(const char* argument);
    };

    cTarmol2PlayerControlScriptInputComponent();
    ~cTarmol2PlayerControlScriptInputComponent() override;
    cTarmol2PlayerControlScriptInputComponent(const cTarmol2PlayerControlScriptInputComponent&) = delete;
    cTarmol2PlayerControlScriptInputComponent& operator=(const cTarmol2PlayerControlScriptInputComponent&) = delete;

    void print() override {}
    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override;
    void setObject(cObject*) override {}
    uint16_t getNKeymap() override { return NUM_KEYMAP; }
    uint16_t getKeymapCode(uint16_t index) override;
    uint8_t getControlState(uint16_t index) override;
    void handleKeyevent(uint16_t index, uint8_t keyState) override;
    void handleMouseevent(uint16_t index, float value) override;
    void handleAxisevent(uint16_t index, float value) override;

    // Points every entry with this code at the field (null unbinds).
    void bind(uint16_t code, float* field);
    void unbindAll();
    // A typed word in capitals; the same word again takes the new argument.
    // The callback defaults to the game's in-game cheat.
    bool addCheat(const char* word, const char* argument, void (*callback)(const char* argument) = nullptr);
    uint8_t getNCheat() const { return nCheat; }
    const tCheat* getCheat(uint8_t index) const { return index < nCheat ? &cheats[index] : nullptr; }
    bool hasChanged() const { return changed != 0; }

private:
    void matchCheatLetter(uint16_t code);

    tCheat* cheats = nullptr;
    uint8_t nCheat = 0;
    float* targets[NUM_KEYMAP] = {};
    uint8_t changed = 0;
};
