#pragma once
#include <cstdint>

// The on-screen keyboard of the network races' name entry: 36 keys (digits
// and capital letters), a name of at most six characters (five accepted plus
// one previewed at the cursor). This is the editing core the name-entry
// screen steps once per frame with the key pulses of its input component.
class cBrevoldTrackNameEnterScript {
public:
    static constexpr const char* KEY_ALPHABET = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static constexpr uint32_t NUM_KEYS = 36;
    static constexpr uint32_t KEY_A = 10;
    static constexpr uint32_t BLINK_FLAG = 0xFF000000u; // high byte: cursor blinks
    static constexpr int32_t MAX_ACCEPTED = 5;
    static constexpr uint32_t NAME_SIZE = 32; // the HUD record's enteredName

    // The part of the screen's record the keyboard works on.
    struct tEditState {
        uint32_t selectedCharacter;
        int32_t inputCharacter;
        float inputCharacterFlashTime;
        bool nameEntered;
        bool visible;
    };

    // One frame's pulses, already merged from keyboard, pad buttons and sliders.
    struct tPulses {
        bool accept;
        bool erase;
        bool left;
        bool right;
        bool confirm;
    };

    // Opening and closing both start with an empty name, key A highlighted and
    // a blinking cursor.
    static void reset(tEditState& state, char* name);
    // Applies one frame; returns true when the name was confirmed this frame
    // (the screen then hands `name` on and closes).
    static bool stepOpen(tEditState& state, const tPulses& pulses, float dt, char* name);

    static uint32_t highlightedKey(const tEditState& state) { return state.selectedCharacter & 0xFFu; }
    static bool blinking(const tEditState& state) { return (state.selectedCharacter & BLINK_FLAG) != 0; }
};
