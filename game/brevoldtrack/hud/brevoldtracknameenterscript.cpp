/*
 * Edits the name on the on-screen keyboard, one call of stepOpen() per frame. The state's low byte
 * is the highlighted key and its high byte says whether the cursor blinks on an empty place or
 * previews that key there. The pulses are applied in a fixed order, accept, erase, left and right,
 * confirm, and each works on what the earlier ones left. Unless the name is confirmed, the frame
 * ends by writing the preview or the cursor into the buffer.
 */
#include "game/brevoldtrack/hud/brevoldtracknameenterscript.h"

#include <cstring>

namespace {

// The cursor may only ever sit inside the name buffer's first six places, so
// the name stays terminated whatever the record holds.
int32_t clampCursor(int32_t c)
{
    if (c < 0)
        return 0;
    if (c > cBrevoldTrackNameEnterScript::MAX_ACCEPTED)
        return cBrevoldTrackNameEnterScript::MAX_ACCEPTED;
    return c;
}

uint32_t keyOfCharacter(char c)
{
    for (uint32_t k = 0; k < cBrevoldTrackNameEnterScript::NUM_KEYS; ++k)
        if (cBrevoldTrackNameEnterScript::KEY_ALPHABET[k] == c)
            return k;
    return cBrevoldTrackNameEnterScript::KEY_A;
}

} // namespace

void cBrevoldTrackNameEnterScript::reset(tEditState& state, char* name)
{
    state.selectedCharacter = KEY_A | BLINK_FLAG;
    state.inputCharacter = 0;
    state.inputCharacterFlashTime = 0.0f;
    if (name != nullptr)
        std::memset(name, 0, NAME_SIZE);
}

bool cBrevoldTrackNameEnterScript::stepOpen(tEditState& state, const tPulses& pulses, float dt, char* name)
{
    if (name == nullptr)
        return false;
    state.inputCharacter = clampCursor(state.inputCharacter);
    uint32_t key = highlightedKey(state);
    if (key >= NUM_KEYS)
        key = KEY_A;

    // When not blinking, the previewed character is already in the buffer from the last frame, so
    // accepting it only moves the cursor on.
    if (pulses.accept) {
        if (state.inputCharacter < MAX_ACCEPTED) {
            if (blinking(state))
                name[state.inputCharacter] = KEY_ALPHABET[key];
            ++state.inputCharacter;
            state.selectedCharacter = key | BLINK_FLAG;
            state.inputCharacterFlashTime = 0.0f;
        } else if (blinking(state)) {
            state.selectedCharacter = key; // the sixth character is previewed, taken on confirm
        }
    }

    // A blinking cursor steps back and highlights the character it finds there; a preview is
    // merely dropped and the cursor stays.
    if (pulses.erase && state.inputCharacter > 0) {
        if (blinking(state)) {
            name[state.inputCharacter] = '\0';
            --state.inputCharacter;
            key = keyOfCharacter(name[state.inputCharacter]);
        } else {
            name[state.inputCharacter] = '\0';
        }
        state.selectedCharacter = key | BLINK_FLAG;
        state.inputCharacterFlashTime = 0.0f;
    }

    if (pulses.left) {
        key = key == 0 ? NUM_KEYS - 1 : key - 1;
        state.selectedCharacter = key;
    }
    if (pulses.right) {
        key = key == NUM_KEYS - 1 ? 0 : key + 1;
        state.selectedCharacter = key;
        state.inputCharacterFlashTime = 0.0f;
    }

    // Ignored while the cursor blinks at the first place, where nothing has been typed. Otherwise
    // "AB_" becomes "AB", and "AB" with C previewed becomes "ABC".
    if (pulses.confirm && (state.inputCharacter > 0 || !blinking(state))) {
        const int32_t c = state.inputCharacter;
        if (blinking(state) || name[c] == '\0' || name[c] == '_')
            name[c] = '\0';
        else
            name[c] = KEY_ALPHABET[key];
        name[c + 1] = '\0';
        state.nameEntered = true;
        state.visible = false;
        return true;
    }

    const int32_t c = state.inputCharacter;
    if (!blinking(state)) {
        name[c] = KEY_ALPHABET[key];
    } else {
        state.inputCharacterFlashTime += dt;
        // The cursor shows for the first half of each second: 0.9 plus 0.2 wraps to 0.1, so the
        // underscore is drawn.
        if (state.inputCharacterFlashTime > 1.0f)
            state.inputCharacterFlashTime -= 1.0f;
        name[c] = state.inputCharacterFlashTime < 0.5f ? '_' : '\0';
    }
    name[c + 1] = '\0';
    return false;
}
