#pragma once
#include <cstdint>

#include "implementation/base/idependencynode.h"
#include "implementation/kernel/countedarray.h"

class IInputComponent;
class cPerspective;
namespace platform {
struct tWindow;
}

// Key codes below 512: keyboard scan codes 0-239, then mouse and joystick.
namespace KeyCode {
constexpr uint16_t MOUSE_X = 240, MOUSE_Y = 241, MOUSE_WHEEL = 242;
constexpr uint16_t MOUSE_LEFT = 243, MOUSE_RIGHT = 244, MOUSE_MIDDLE = 245, MOUSE_FOURTH = 246;
constexpr uint16_t ANY_KEY = 255, ANY_JOYSTICK = 299;
constexpr uint16_t JOY_AXIS_FIRST = 300, JOY_AXIS_LAST = 307;
constexpr bool isJoystickAxis(uint16_t code) { return code >= JOY_AXIS_FIRST && code <= JOY_AXIS_LAST; }
constexpr uint16_t JOY_BUTTON_FIRST = 400, JOY_BUTTON_LAST = 409;
constexpr uint16_t JOY_POV_NORTH = 450, JOY_POV_EAST = 451, JOY_POV_WEST = 452, JOY_POV_SOUTH = 453;
constexpr uint16_t COUNT = 512;
} // namespace KeyCode

// Key states and hotkey trigger flags.
enum tKeyState : uint8_t { KEY_UP = 0, KEY_PRESSED = 1, KEY_HELD = 2, KEY_RELEASED = 4 };
// Modifier mask bits; 0xFF accepts any modifiers.
enum tModifier : uint8_t { MOD_CTRL = 1, MOD_ALT = 2, MOD_SHIFT = 4, MOD_WIN = 8, MOD_ANY = 0xFF };

using tHotkeyCallback = void (*)(void* userArgument);

struct tHotkey {
    tHotkeyCallback callback;
    void* userArgument;
    uint32_t triggerFlags;
    uint16_t keyCode;
    uint8_t modifierMask;
};

struct tInputScope {
    tCountedArray<tHotkey*, uint16_t> hotkeys;
    uint8_t activeInputComponent = 0xFF;
    tCountedArray<IInputComponent*, uint8_t> inputComponents;
    tCountedArray<uint8_t, uint8_t> removed; // parallel to inputComponents
    ~tInputScope();
};

// One joystick or pad, as the input service drives it.
class IJoystick {
public:
    virtual ~IJoystick() = default;
    virtual uint8_t getNumButtons() = 0;
    virtual uint8_t getNumPovs() = 0;
    virtual const char* getName() = 0;
    virtual void addForce(uint8_t axis, float magnitude, uint8_t kind, float duration) = 0;
    virtual void escape(float value) = 0;
    virtual void setName(const char* name) = 0;
    virtual void setNumButtons(uint8_t count) = 0;
    virtual void setHasPov(bool has) = 0;
    virtual void addAxis(uint8_t kind, const char* name, bool forceFeedback) = 0;
    virtual void addEffect(const uint8_t identifier[16]) = 0;
    virtual void setDevice(void* device) = 0;
    virtual void* getDevice() = 0;
    virtual void setAxisPosition(uint8_t axis, int64_t raw) = 0;
    virtual void setButtonState(uint8_t button, bool down) = 0;
    virtual void setPov(uint32_t angle) = 0;
    virtual uint8_t getButtonState(uint8_t button) = 0;
    virtual uint8_t getPovState(uint8_t direction) = 0;
    virtual void update() = 0;
    virtual uint8_t getBackState() = 0;
    virtual uint8_t getStartState() = 0;
};

// The input service: numbered scopes of hotkeys and input components, fed
// once per pass from the devices.
class IInput : public IDependencyNode {
public:
    IInput();
    ~IInput() override;

    virtual void setActiveScope(uint8_t index) = 0;
    virtual void captureMouse() = 0;
    virtual void releaseMouse() = 0;
    virtual void setWindow(cPerspective* receiver, platform::tWindow* window) = 0;
    virtual uint8_t getNumJoysticks() = 0;
    virtual IJoystick* getJoystick(uint8_t index) = 0;
    virtual void setActiveJoystick(IJoystick* joystick) = 0;
    virtual void setCursorPosition(int32_t x, int32_t y) = 0;
    virtual char characterOfKey(uint8_t scanCode) = 0;
    virtual void reservedA() {}
    virtual void reservedB() {}
    // Grows the scope list with empty scopes up to the index. 255 is refused:
    // an 8-bit count cannot hold 256 scopes.
    virtual tInputScope* getScope(uint8_t index);

    bool registerHotkey(uint8_t scope, tHotkeyCallback callback, uint16_t keyCode, uint8_t modifierMask,
                        uint32_t triggerFlags, void* userArgument);
    bool unregisterHotkey(uint8_t scope, uint16_t keyCode, uint8_t modifierMask);
    // The component's index in the scope; 0xFF when it cannot be registered.
    uint8_t registerInputComponent(IInputComponent* inputComponent, uint8_t scope);
    void unregisterInputComponent(IInputComponent* inputComponent, uint8_t scope);
    void setActiveInputComponent(uint8_t scope, uint8_t inputComponentId);
    static const char* getKeyName(uint16_t keyCode);

    uint8_t getActiveScopeIndex() const { return activeScope; }
    uint8_t getScopeCount() const { return scopes.count; }
    // The active scope's active component when it is registered and not removed.
    IInputComponent* getActiveComponent(tInputScope* scope) const;

protected:
    tCountedArray<tInputScope*, uint8_t> scopes;
    uint8_t activeScope = 0xFF;
};
