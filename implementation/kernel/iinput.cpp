/*
 * Keeps the numbered input scopes, each with its hotkeys and input components, and the table of
 * key names. Registering, unregistering and activating go through getScope, which creates scopes
 * on demand, so merely naming an unused index grows the list. The index a component gets on
 * registration is the id setActiveInputComponent expects, and it stays valid while other
 * components come and go. Scopes own their hotkeys; components are only pointed to and are not
 * deleted here.
 */
#include "implementation/kernel/iinput.h"

#include <cstddef>
#include <initializer_list>

#include "implementation/kernel/iinputcomponent.h"
#include "implementation/kernel/log.h"

namespace {

// Indexed by key code. Static storage starts zeroed, so codes that no run fills stay null.
const char* keyNames[KeyCode::COUNT];

// Names consecutive codes from the first one on: the run at 87 gives F11 to 87 and F12 to 88.
void nameRun(uint16_t first, std::initializer_list<const char*> names)
{
    for (const char* name : names) keyNames[first++] = name;
}

bool buildKeyNames()
{
    nameRun(1, {"ESC", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-", "=", "BACKSPACE"});
    nameRun(15, {"TAB", "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "[", "]", "ENTER"});
    nameRun(29, {"LEFT CTRL", "A", "S", "D", "F", "G", "H", "J", "K", "L", ";", "'", "`"});
    nameRun(42, {"LEFT SHIFT", "\\", "Z", "X", "C", "V", "B", "N", "M", ",", ".", "/", "RIGHT SHIFT"});
    nameRun(55, {"NUM *", "LEFT ALT", "SPACE", "CAPS LOCK", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10",
                 "NUM LOCK", "SCROLL LOCK"});
    nameRun(71, {"NUM 7", "NUM 8", "NUM 9", "NUM -", "NUM 4", "NUM 5", "NUM 6", "NUM +", "NUM 1", "NUM 2", "NUM 3",
                 "NUM 0", "NUM ."});
    nameRun(87, {"F11", "F12"});
    nameRun(146, {":", "-"});
    nameRun(156, {"NUM ENTER", "RIGHT CTRL"});
    nameRun(181, {"NUM /"});
    nameRun(184, {"RIGHT ALT"});
    nameRun(199, {"HOME", "UP", "PAGE UP"});
    nameRun(203, {"LEFT"});
    nameRun(205, {"RIGHT"});
    nameRun(207, {"END", "DOWN", "PAGE DOWN", "INSERT", "DELETE"});
    // The mouse and joystick runs must keep the order of the KeyCode constants: the fourth name
    // here lands on 243, which is MOUSE_LEFT.
    nameRun(240, {"MOUSE X AXIS", "MOUSE Y AXIS", "MOUSE WHEEL", "MOUSE BUTTON LEFT", "MOUSE BUTTON RIGHT",
                  "MOUSE BUTTON MIDDLE", "MOUSE BUTTON 4"});
    nameRun(300, {"JOY X AXIS", "JOY Y AXIS", "JOY Z AXIS", "JOY Rx AXIS", "JOY Ry AXIS", "JOY Rz AXIS",
                  "JOY SLIDER0 AXIS", "JOY SLIDER1 AXIS"});
    nameRun(400, {"JOY BUTTON 0", "JOY BUTTON 1", "JOY BUTTON 2", "JOY BUTTON 3", "JOY BUTTON 4", "JOY BUTTON 5",
                  "JOY BUTTON 6", "JOY BUTTON 7", "JOY BUTTON 8", "JOY BUTTON 9"});
    // East, west, south is the order of JOY_POV_EAST to JOY_POV_SOUTH, not a clockwise one.
    nameRun(450, {"JOY POV NORTH", "JOY POV EAST", "JOY POV WEST", "JOY POV SOUTH"});
    return true;
}

} // namespace

tInputScope::~tInputScope()
{
    // registerHotkey allocated these.
    for (uint16_t i = 0; i < hotkeys.count; ++i) delete hotkeys[i];
}

IInput::IInput()
{
    // The static runs the build once, however many inputs are constructed. getKeyName has its own,
    // so names also work before an IInput exists; a second build stores the same names again.
    static bool built = buildKeyNames();
    (void)built;
    classId = ClassID::INPUT;
}

IInput::~IInput()
{
    for (uint8_t i = 0; i < scopes.count; ++i) delete scopes[i];
    scopes.clear();
}

tInputScope* IInput::getScope(uint8_t index)
{
    if (index == 0xFF) {
        KLOG_ERR(MODULE_KERNEL, "IInput::getScope", "Scope index 255 is out of range");
        return nullptr;
    }
    // With one scope present, asking for index 3 appends scopes 1, 2 and 3. The index is at most
    // 254 here, so the 8-bit count can get past it and the loop ends.
    while (scopes.count <= index) {
        auto* scope = new tInputScope();
        if (!scopes.append(scope)) {
            delete scope;
            return nullptr;
        }
    }
    return scopes[index];
}

bool IInput::registerHotkey(uint8_t scopeIndex, tHotkeyCallback callback, uint16_t keyCode, uint8_t modifierMask,
                            uint32_t triggerFlags, void* userArgument)
{
    tInputScope* scope = getScope(scopeIndex);
    if (!KCHECK(MODULE_KERNEL, "IInput::registerHotkey", scope != NULL)) return false;
    // A key and mask pair may occur once per scope, whatever its callback or trigger flags. Masks
    // are compared for equality, so MOD_ANY and MOD_CTRL can both be registered on one key.
    for (uint16_t i = 0; i < scope->hotkeys.count; ++i)
        if (scope->hotkeys[i]->keyCode == keyCode && scope->hotkeys[i]->modifierMask == modifierMask) return false;
    auto* hotkey = new tHotkey{callback, userArgument, triggerFlags, keyCode, modifierMask};
    if (!scope->hotkeys.append(hotkey)) {
        KLOG_ERR(MODULE_KERNEL, "IInput::registerHotkey", "Scope %u holds the most hotkeys it can", scopeIndex);
        delete hotkey;
        return false;
    }
    return true;
}

bool IInput::unregisterHotkey(uint8_t scopeIndex, uint16_t keyCode, uint8_t modifierMask)
{
    tInputScope* scope = getScope(scopeIndex);
    if (!KCHECK(MODULE_KERNEL, "IInput::unregisterHotkey", scope != NULL)) return false;
    for (uint16_t i = 0; i < scope->hotkeys.count; ++i) {
        tHotkey* hotkey = scope->hotkeys[i];
        if (hotkey->keyCode != keyCode || hotkey->modifierMask != modifierMask) continue;
        // Hotkeys are found by key and mask, never by a stored position, so their order need not
        // survive, unlike that of the components.
        scope->hotkeys.eraseSwappingLast(i);
        delete hotkey;
        return true;
    }
    return false;
}

uint8_t IInput::registerInputComponent(IInputComponent* inputComponent, uint8_t scopeIndex)
{
    if (!KCHECK(MODULE_KERNEL, "IInput::registerInputComponent", inputComponent != NULL)) return 0xFF;
    tInputScope* scope = getScope(scopeIndex);
    if (!KCHECK(MODULE_KERNEL, "IInput::registerInputComponent", scope != NULL)) return 0xFF;
    for (uint8_t i = 0; i < scope->inputComponents.count; ++i) {
        if (scope->inputComponents[i] != inputComponent) continue;
        scope->removed[i] = 0; // registered again before its entry was dropped
        return i;
    }
    // Index 0xFF means "none", so 255 components fill a scope.
    if (scope->inputComponents.count >= 0xFF) {
        KLOG_ERR(MODULE_KERNEL, "IInput::registerInputComponent", "Scope %u holds 255 input components", scopeIndex);
        return 0xFF;
    }
    // Both arrays gain an entry here and lose one together in unregisterInputComponent, so index i
    // means the same component in each.
    scope->inputComponents.append(inputComponent);
    scope->removed.append(0);
    return uint8_t(scope->inputComponents.count - 1);
}

void IInput::unregisterInputComponent(IInputComponent* inputComponent, uint8_t scopeIndex)
{
    tInputScope* scope = getScope(scopeIndex);
    if (!KCHECK(MODULE_KERNEL, "IInput::unregisterInputComponent", scope != NULL)) return;
    // Entries are marked instead of erased, since erasing from the middle would shift later
    // components away from the indices their callers hold.
    for (uint8_t i = 0; i < scope->inputComponents.count; ++i)
        if (scope->inputComponents[i] == inputComponent) scope->removed[i] = 1;
    // Only marked entries at the end are really dropped. With components 0, 1 and 2, unregistering
    // 1 just marks it; unregistering 2 afterwards drops both.
    while (scope->inputComponents.count > 0 && scope->removed[uint8_t(scope->inputComponents.count - 1)]) {
        uint8_t last = uint8_t(scope->inputComponents.count - 1);
        scope->inputComponents.eraseKeepingOrder(last);
        scope->removed.eraseKeepingOrder(last);
    }
}

IInputComponent* IInput::getActiveComponent(tInputScope* scope) const
{
    if (!scope) return nullptr;
    uint8_t index = scope->activeInputComponent;
    // The active index can outlast its component, so it is checked on each call. The value 0xFF,
    // for none, fails the first test because the count never exceeds 255.
    if (index >= scope->inputComponents.count || scope->removed[index]) return nullptr;
    return scope->inputComponents[index];
}

void IInput::setActiveInputComponent(uint8_t scopeIndex, uint8_t inputComponentId)
{
    tInputScope* scope = getScope(scopeIndex);
    if (!KCHECK(MODULE_KERNEL, "IInput::setActiveInputComponent", scope != NULL)) return;
    // Choosing the current component again must not release the keys it holds.
    if (scope->activeInputComponent == inputComponentId) return;
    // The old component lets go of every key it may think is held.
    if (IInputComponent* previous = getActiveComponent(scope)) {
        // This has to come before the new index is stored, because getActiveComponent reads the
        // old one. The release passes the binding's index, not its key code, and skips bindings
        // from code 240 up.
        uint16_t n = previous->getNKeymap();
        for (uint16_t i = 0; i < n; ++i)
            if (previous->getKeymapCode(i) < KeyCode::MOUSE_X) previous->handleKeyevent(i, KEY_RELEASED);
    }
    // An id past the end is reported but still stored; getActiveComponent gives null for as long
    // as it lies beyond the count.
    if (inputComponentId >= scope->inputComponents.count && inputComponentId != 0xFF && globalLog)
        globalLog->assert_(MODULE_KERNEL, "IInput::setActiveInputComponent", __FILE__, __LINE__, "ASSERT %s %s:%d",
                           "inputComponentId < scope->nInputComponent || inputComponentId == 0xFF", __FILE__, __LINE__);
    scope->activeInputComponent = inputComponentId;
}

const char* IInput::getKeyName(uint16_t keyCode)
{
    static bool built = buildKeyNames();
    (void)built;
    // Null also comes back for codes below 512 that have no name.
    return keyCode < KeyCode::COUNT ? keyNames[keyCode] : nullptr;
}
