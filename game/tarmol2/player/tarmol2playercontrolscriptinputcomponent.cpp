/*
 * Turns key, mouse and pad events into floats in the fields that the player control binds, and
 * recognises cheat words typed letter by letter. A fixed table of codes and modifier masks defines
 * the entries; an event names its entry by number, and the value goes through the pointer bound to
 * that entry. A key press also advances the cheat words. insert() links the component to the input
 * service in the dependency graph, events raise the changed flag, and resolve() reports and clears
 * it. A bound field must outlive its binding, because the pointer is written as it stands.
 */
#include "game/tarmol2/player/tarmol2playercontrolscriptinputcomponent.h"

#include <cstdlib>
#include <cstring>

#include "game/tarmol2/tarmol2.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/keycodes.h"
#include "implementation/kernel/log.h"
#include "kernel/dependencygraph.h"

namespace {

constexpr uint8_t ANY = 255;

// One row of the keymap. The row's position is its entry number, shared by the ENTRY_ constants,
// the targets array and incoming events, so moving or inserting a row shifts them all: KEY_ESCAPE
// has to stay row 7 and code 479 row 76.
struct tEntry {
    uint16_t code;
    uint8_t mask;
};

// Keys and mouse take any modifier; pad codes and the cheat letters only none.
// clang-format off
constexpr tEntry KEYMAP[cTarmol2PlayerControlScriptInputComponent::NUM_KEYMAP] = {
    {KeyCode::MOUSE_X, ANY}, {KeyCode::MOUSE_Y, ANY}, {KeyCode::MOUSE_LEFT, ANY},
    {KEY_UPARROW, ANY}, {KEY_DOWNARROW, ANY}, {KEY_LEFTARROW, ANY}, {KEY_RIGHTARROW, ANY},
    {KEY_ESCAPE, ANY},
    {KEY_W, ANY}, {KEY_S, ANY}, {KEY_A, ANY}, {KEY_D, ANY},
    {KEY_LCONTROL, ANY}, {KEY_RCONTROL, ANY},
    {KeyCode::MOUSE_RIGHT, ANY},
    {480, 0}, {482, 0}, {483, 0}, {481, 0}, {486, 0}, {488, 0}, {489, 0}, {487, 0}, {490, 0}, {491, 0},
    {457, 0}, {455, 0}, {454, 0}, {456, 0}, {465, 0}, {463, 0}, {462, 0}, {464, 0},
    {472, 0}, {473, 0}, {467, 0}, {466, 0},
    {KeyCode::JOY_POV_NORTH, 0}, {KeyCode::JOY_POV_SOUTH, 0}, {KeyCode::JOY_POV_WEST, 0}, {KeyCode::JOY_POV_EAST, 0},
    {300, 0}, {301, 0},  // pad axes
    {401, 0}, {406, 0}, {407, 0},  // pad buttons
    {KEY_RETURN, ANY}, {KEY_NUMPADENTER, ANY},
    {KEY_Q, 0},
    {KEY_E, 0}, {KEY_R, 0}, {KEY_T, 0}, {KEY_Y, 0}, {KEY_U, 0}, {KEY_I, 0}, {KEY_O, 0}, {KEY_P, 0},
    {KEY_F, 0}, {KEY_G, 0}, {KEY_H, 0}, {KEY_J, 0}, {KEY_K, 0}, {KEY_L, 0},
    {KEY_Z, 0}, {KEY_X, 0}, {KEY_C, 0}, {KEY_V, 0}, {KEY_B, 0}, {KEY_N, 0}, {KEY_M, 0},
    {600, 0}, {601, 0}, {602, 0}, {603, 0},
    {484, 0}, {485, 0}, {479, 0},
};
// clang-format on

// The letter of a key code of the letter rows, 0 for any other key.
char letterOfCode(uint16_t code)
{
    // Codes run on within a keyboard row, so the offset from the row's first code picks the
    // letter: 18 gives TOP[2], 'E', and 32 gives MIDDLE[2], 'D'.
    static const char TOP[] = "QWERTYUIOP", MIDDLE[] = "ASDFGHJKL", BOTTOM[] = "ZXCVBNM";
    if (code >= 16 && code <= 25) return TOP[code - 16];
    if (code >= 30 && code <= 38) return MIDDLE[code - 30];
    if (code >= 44 && code <= 50) return BOTTOM[code - 44];
    return 0;
}

void gameCheat(const char* argument) { cTarmol2::activateInGameCheat(argument); }

} // namespace

cTarmol2PlayerControlScriptInputComponent::cTarmol2PlayerControlScriptInputComponent()
{
    classId = ClassID::INPUT_COMPONENT;
}

// The list grows by realloc and so goes back by free, which accepts null when no cheat was added.
// The argument strings are not freed here.
cTarmol2PlayerControlScriptInputComponent::~cTarmol2PlayerControlScriptInputComponent() { std::free(cheats); }

void cTarmol2PlayerControlScriptInputComponent::insert(cDependencyGraph* graph, int32_t value)
{
    auto* input = kernelService<IInput>(ClassID::INPUT);
    // Without a graph or an input service nothing is linked.
    if (graph && input) graph->addLink(input, this, uint8_t(value), 0);
}

void cTarmol2PlayerControlScriptInputComponent::remove(cDependencyGraph* graph)
{
    auto* input = kernelService<IInput>(ClassID::INPUT);
    if (graph && input) graph->removeLink(input, this);
}

// Reading the flag clears it: a second call with no event in between returns false.
bool cTarmol2PlayerControlScriptInputComponent::resolve()
{
    const bool was = changed != 0;
    valid = 1;
    changed = 0;
    return was;
}

uint16_t cTarmol2PlayerControlScriptInputComponent::getKeymapCode(uint16_t index)
{
    if (!KCHECK(MODULE_GAME, "cTarmol2PlayerControlScriptInputComponent::getKeymapCode", index < NUM_KEYMAP)) return 0;
    return KEYMAP[index].code;
}

uint8_t cTarmol2PlayerControlScriptInputComponent::getControlState(uint16_t index)
{
    if (!KCHECK(MODULE_GAME, "cTarmol2PlayerControlScriptInputComponent::getControlState", index < NUM_KEYMAP))
        return 0;
    return KEYMAP[index].mask;
}

void cTarmol2PlayerControlScriptInputComponent::handleKeyevent(uint16_t index, uint8_t keyState)
{
    // Set before the index test, so an event outside the table still counts as a change.
    changed = 1;
    // Entries on every key report the key's own code; this keymap has none.
    if (index >= NUM_KEYMAP) return;
    float value = 0.0f;
    if (keyState == KEY_PRESSED) {
        value = 1.0f;
    } else if (keyState == KEY_HELD) {
        // These entries give 1 for the press and 0 from the first held event on, so one long press
        // acts once.
        const bool once = index == ENTRY_ESC || index == ENTRY_ENTER || index == ENTRY_NUM_ENTER || index == ENTRY_PAD_BACK;
        value = once ? 0.0f : 1.0f;
    } else if (keyState == 9) {
        KASSERT_FAILED(MODULE_GAME, "cTarmol2PlayerControlScriptInputComponent::handleKeyevent");
    }
    // States other than pressed and held arrive here with 0, which is how a release clears the
    // field.
    if (targets[index]) *targets[index] = value;
    // Held events stay out, or a key kept down would count as the same letter typed again. An
    // unbound entry still feeds the words.
    if (keyState == KEY_PRESSED) matchCheatLetter(KEYMAP[index].code);
}

void cTarmol2PlayerControlScriptInputComponent::handleMouseevent(uint16_t index, float value)
{
    changed = 1;
    if (index < NUM_KEYMAP && targets[index]) *targets[index] = value;
}

void cTarmol2PlayerControlScriptInputComponent::handleAxisevent(uint16_t index, float value)
{
    changed = 1;
    if (index < NUM_KEYMAP && targets[index]) *targets[index] = value;
}

// Several codes may share one field; the latest event among them then decides its value.
void cTarmol2PlayerControlScriptInputComponent::bind(uint16_t code, float* field)
{
    for (uint16_t i = 0; i < NUM_KEYMAP; ++i)
        if (KEYMAP[i].code == code) targets[i] = field;
}

void cTarmol2PlayerControlScriptInputComponent::unbindAll()
{
    for (float*& target : targets) target = nullptr;
}

bool cTarmol2PlayerControlScriptInputComponent::addCheat(const char* word, const char* argument,
                                                         void (*callback)(const char* argument))
{
    static const char* method = "cTarmol2PlayerControlScriptInputComponent::addCheat";
    if (!KCHECK(MODULE_GAME, method, word != NULL)) return false;
    tCheat* entry = nullptr;
    // Stored words are cut to 30 letters. The length test keeps a longer word from being taken for
    // an entry that merely shares its first 30.
    for (uint8_t i = 0; i < nCheat && !entry; ++i)
        if (std::strncmp(cheats[i].word, word, MAX_CHEAT_LETTERS) == 0 && std::strlen(word) <= MAX_CHEAT_LETTERS)
            entry = &cheats[i];
    if (!entry) {
        if (!KCHECK(MODULE_GAME, method, nCheat < 255)) return false;
        auto* grown = static_cast<tCheat*>(std::realloc(cheats, sizeof(tCheat) * (size_t(nCheat) + 1)));
        // A failed realloc leaves the old block in place, so the list and its count stay valid.
        if (!grown) return false;
        cheats = grown;
        entry = &cheats[nCheat++];
        // The zero fill also supplies the terminator: strncpy writes at most 30 of the 31
        // characters.
        std::memset(entry, 0, sizeof(*entry));
        std::strncpy(entry->word, word, MAX_CHEAT_LETTERS);
    }
    entry->matched = 0;
    // The pointer is kept, not the text, so the caller's string must live as long as the entry.
    entry->argument = argument;
    entry->callback = callback ? callback : gameCheat;
    return true;
}

// Each word keeps its own progress, so one press can advance several. For "GOLD" the letters G, O
// and L bring matched to 3; D makes it 4, word[4] is the terminator and the callback runs.
void cTarmol2PlayerControlScriptInputComponent::matchCheatLetter(uint16_t code)
{
    const char letter = letterOfCode(code);
    if (!letter) return;
    for (uint8_t i = 0; i < nCheat; ++i) {
        tCheat& cheat = cheats[i];
        if (cheat.word[cheat.matched] == letter) {
            ++cheat.matched;
            if (cheat.word[cheat.matched] == '\0') {
                // Reset before the call: a callback that adds a cheat may move the list by
                // realloc, and this reference would then point into freed memory.
                cheat.matched = 0;
                if (cheat.callback) cheat.callback(cheat.argument);
            }
        } else {
            cheat.matched = 0;
        }
    }
}
