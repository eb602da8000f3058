/*
 * Hooks the component to the input service in the dependency graph and turns the key events it
 * receives into entries of the array given to setTargets. An event first updates the modifier
 * state, then has to pass the checks on key state, on typing in a panel field and on free room
 * before its code is appended. The array and the state byte belong to the caller.
 */
#include "application/editor/editorscriptinputcomponent.h"

#include "application/editor/editor.h"

#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "kernel/dependencygraph.h"

namespace {

// Left and right Ctrl, Shift and Alt: held, they are reported on every pass.
bool isModifierKey(uint16_t code)
{
    return code == 29 || code == 157 || code == 42 || code == 54 || code == 56 || code == 184;
}

} // namespace

// Both arrays have N_KEYMAP entries, so one index below nKeymap is valid for either.
cEditorScriptInputComponent::cEditorScriptInputComponent()
    : keymap(new uint16_t[N_KEYMAP]{KeyCode::ANY_KEY, KeyCode::ANY_JOYSTICK}), keymapControlState(new uint8_t[N_KEYMAP]{})
{
    classId = ClassID::INPUT_COMPONENT;
}

cEditorScriptInputComponent::~cEditorScriptInputComponent()
{
    delete[] keymap;
    delete[] keymapControlState;
}

void cEditorScriptInputComponent::insert(cDependencyGraph* graph, int32_t value)
{
    auto* input = kernelService<IInput>(ClassID::INPUT);
    if (graph && input) graph->addLink(input, this, uint8_t(value), 0);
}

void cEditorScriptInputComponent::remove(cDependencyGraph* graph)
{
    auto* input = kernelService<IInput>(ClassID::INPUT);
    if (graph && input) graph->removeLink(input, this);
}

uint16_t cEditorScriptInputComponent::getKeymapCode(uint16_t index)
{
    if (!KCHECK(MODULE_APPLICATION, "cEditorScriptInputComponent::getKeymapCode", index < nKeymap)) return 0;
    return keymap[index];
}

uint8_t cEditorScriptInputComponent::getControlState(uint16_t index)
{
    if (!KCHECK(MODULE_APPLICATION, "cEditorScriptInputComponent::getControlState", index < nKeymap)) return 0;
    return keymapControlState[index];
}

void cEditorScriptInputComponent::handleKeyevent(uint16_t event, uint8_t type)
{
    static const char* method = "cEditorScriptInputComponent::handleKeyevent";
    if (!keyCodes || !controlState) return;
    *controlState = uint8_t((event >> 12) & 0xF);
    // The state above is stored before any filter, so a release updates it too. Event 0x101D gives
    // state 1 and code 29, which isModifierKey accepts while held.
    const uint16_t code = event & 0xFFF;
    if (type == 9) {
        KASSERT_FAILED(MODULE_APPLICATION, method);
        return;
    }
    if (type != KEY_PRESSED && !(type == KEY_HELD && isModifierKey(code))) return;
    // A key typed into a panel field edits the field only (Backspace there
    // deletes a letter; it does not cancel the edit in the level).
    if (cEditor::isTypingInField()) return;
    // When the array is full, further codes are dropped and count stays at capacity, which keeps
    // the write below inside the array.
    if (keyCodes->count >= keyCodes->capacity || !keyCodes->data) {
        KASSERT_FAILED(MODULE_APPLICATION, method);
        return;
    }
    static_cast<uint16_t*>(keyCodes->data)[keyCodes->count++] = code;
}
