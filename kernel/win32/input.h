/*
 * Declares the win32 input service and the two joystick kinds it offers through IJoystick. Both
 * kinds share a base class that stores buttons, directions and axes; setters fill it, and button
 * or direction getters answer 0 for an index out of range. The service keeps the keyboard, mouse
 * and joystick state itself and passes it on to input scopes through its private deliver methods.
 */
#pragma once
#include <cstdint>

#include "implementation/kernel/countedarray.h"
#include "implementation/kernel/iinput.h"
#include "platform/input/input.h"

// What both joystick kinds keep: buttons, point-of-view directions and axes.
class cJoystickBase : public IJoystick {
public:
    // This bounds both the array and the stored count: setNumButtons(14) keeps 10, and
    // getButtonState(10) answers 0.
    static constexpr uint8_t MAX_BUTTONS = 10;
    // The largest finite float. Unlike a NaN it equals itself, so a plain comparison can detect
    // it.
    static constexpr float NO_DEFAULT = 3.402823466e38f;

    struct tAxis {
        // With 64 bits both signed and unsigned 32-bit ranges fit, and maximum minus minimum of
        // such a range cannot overflow.
        int64_t minimum;
        int64_t maximum;
        float position;
        float defaultPosition;
        uint8_t kind;
        uint16_t keyCode;
        char* name;
        uint8_t forceFeedback;
        uint8_t untouchedSlider; // the second slider reads as its maximum until first moved
    };

    ~cJoystickBase() override;
    uint8_t getNumButtons() override { return nButtons; }
    uint8_t getNumPovs() override { return hasPov ? 1 : 0; }
    const char* getName() override { return name; }
    void escape(float) override {}
    void setName(const char* text) override;
    void setNumButtons(uint8_t count) override { nButtons = count > MAX_BUTTONS ? MAX_BUTTONS : count; }
    void setHasPov(bool has) override { hasPov = has; }
    void addAxis(uint8_t kind, const char* axisName, bool forceFeedback) override;
    void addEffect(const uint8_t identifier[16]) override;
    // The pointer is kept untyped, so a user of getDevice() must cast it back to the type that was
    // passed in here.
    void setDevice(void* device) override { this->device = device; }
    void* getDevice() override { return device; }
    void setAxisPosition(uint8_t axis, int64_t raw) override;
    void setButtonState(uint8_t button, bool down) override;
    void setPov(uint32_t angle) override;
    // The check is against the array size, not nButtons: with a count of 4, button 7 is still read
    // from its slot, which is 0 until something sets it.
    uint8_t getButtonState(uint8_t button) override { return button < MAX_BUTTONS ? buttons[button] : 0; }
    // Directions do not run clockwise: index 2 is west and index 3 is south.
    uint8_t getPovState(uint8_t direction) override { return direction < 4 ? povs[direction] : 0; }
    uint8_t getBackState() override { return 0; }
    uint8_t getStartState() override { return 0; }

    uint8_t getNumAxes() const { return axes.count; }
    // The index goes straight to the array, so keep it below getNumAxes().
    const tAxis& getAxis(uint8_t i) const { return axes[i]; }
    // The next key state of a button or direction from its state and whether it is down.
    static uint8_t nextState(uint8_t state, bool down);

protected:
    // Derived classes use this to give an axis its range, key code and default explicitly; the
    // public addAxis takes none of these.
    void addAxisWithRange(uint8_t kind, uint16_t keyCode, const char* axisName, bool forceFeedback, int64_t minimum,
                          int64_t maximum, float defaultPosition);

    char* name = nullptr;
    uint8_t nButtons = 0;
    bool hasPov = false;
    uint8_t buttons[MAX_BUTTONS] = {};
    uint8_t povs[4] = {}; // north, east, west, south
    tCountedArray<tAxis, uint8_t> axes;
    void* device = nullptr;
    // A raw array cannot be assigned or returned by value, but a struct around it can, so the 16
    // bytes can be an array element.
    struct tEffectId {
        uint8_t bytes[16];
    };
    tCountedArray<tEffectId, uint8_t> effects;
};

// A game controller such as a wheel or a stick.
class cWin32Joystick : public cJoystickBase {
public:
    ~cWin32Joystick() override;
    void addForce(uint8_t axis, float magnitude, uint8_t kind, float duration) override;
    // Empty because this kind takes in its state through read(), whose result also tells the
    // caller that the device is gone.
    void update() override {}
    // Reads the device's capabilities and axes once, when a window first takes input.
    void prepare();
    bool isPrepared() const { return prepared; }
    // Reads the device into the axes, buttons and point of view; false when it is gone.
    bool read();

private:
    // Starts false, so a caller can test isPrepared() and run prepare() a single time.
    bool prepared = false;
};

// An XInput-style pad in one of four slots.
class cWin32XInputController : public cJoystickBase {
public:
    explicit cWin32XInputController(uint8_t slot);
    void addForce(uint8_t axis, float magnitude, uint8_t kind, float duration) override;
    void update() override;
    uint8_t getBackState() override { return backState; }
    uint8_t getStartState() override { return startState; }
    uint16_t getLeftMotor() const { return leftMotor; }
    uint16_t getRightMotor() const { return rightMotor; }

private:
    uint8_t slot;
    uint16_t previousButtons = 0;
    uint16_t leftMotor = 0, rightMotor = 0;
    uint8_t backState = 0, startState = 0;
};

// The input service over the platform's devices.
class cWin32Input : public IInput {
public:
    // Values 0 and 2 are settled states, 1 and 3 are requests, so a change that was asked for can
    // be told from one that has taken effect.
    enum tCapture : uint8_t { MOUSE_FREE = 0, MOUSE_CAPTURE_REQUESTED = 1, MOUSE_CAPTURED = 2, MOUSE_RELEASE_REQUESTED = 3 };

    cWin32Input();
    ~cWin32Input() override;
    void print() override {}

    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override;
    tGraphNodeData* getGraphNodeData() override { return graphNodeData; }
    void setGraphNodeData(tGraphNodeData* data) override { graphNodeData = data; }
    // The service starts out valid; invalidate() and validate() only flip this flag and do no
    // resolving themselves.
    bool isValid() override { return valid != 0; }
    void invalidate() override { valid = 0; }
    void validate() override { valid = 1; }

    void setActiveScope(uint8_t index) override;
    void captureMouse() override;
    void releaseMouse() override;
    void setWindow(cPerspective* receiver, platform::tWindow* window) override;
    uint8_t getNumJoysticks() override { return joysticks.count; }
    IJoystick* getJoystick(uint8_t index) override;
    void setActiveJoystick(IJoystick* joystick) override;
    void setCursorPosition(int32_t x, int32_t y) override;
    char characterOfKey(uint8_t scanCode) override;

    cPerspective* getReceiver() const { return receiver; }
    platform::tWindow* getWindow() const { return window; }
    IJoystick* getActiveJoystick() const { return activeJoystick; }
    uint8_t getCaptureState() const { return capture; }
    int16_t getMouseX() const { return mouseX; }
    int16_t getMouseY() const { return mouseY; }
    uint8_t getModifierMask() const { return modifiers; }

private:
    uint8_t keyState(uint16_t key) const;
    void deliverHotkeys(tInputScope* scope);
    void deliverKeys(tInputScope* scope);
    bool deliverMouse(tInputScope* scope);
    void deliverJoystick();
    // The [3] is not enforced, since an array parameter is really a pointer; the caller must pass
    // at least three flags.
    void sendMouseBindings(IInputComponent* component, bool onlyButtonsWithRecord, const bool buttonHadRecord[3]);

    cPerspective* receiver = nullptr;
    platform::tWindow* window = nullptr;
    bool inputUp = false;
    // Two tables of 256 key bytes. The index `current` picks one of them, so it must stay 0 or 1.
    uint8_t keyboard[2][256] = {};
    uint8_t current = 0;
    uint8_t modifiers = 0;
    int16_t mouseX = 0, mouseY = 0, mouseWheel = 0;
    uint8_t mouseButtons = 0;
    uint8_t capture = MOUSE_FREE;
    uint8_t valid = 1;
    tGraphNodeData* graphNodeData = nullptr;
    tCountedArray<IJoystick*, uint8_t> joysticks;
    IJoystick* activeJoystick = nullptr;
};

cBase* createWin32Input();
