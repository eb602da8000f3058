#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/window.h"

namespace platform {

// Keyboard, mouse, pads and joysticks. Every device event, real or injected
// by a test (inject.h), passes through the same recorder, so the state read
// here is what the events said.
bool initInput();
void shutdownInput();

// Keyboard state by DirectInput scan code (the engine's key codes 0-239):
// bit 7 set while the key is down.
void getKeyboardState(uint8_t state[256]);
// The same state for the engine's one read a pass: a key pressed since the
// last such read reads as down now even when it was already let go, so a tap
// shorter than a pass still counts once. Held keys read as they are. A key
// let go and pressed again between two reads that see it down reads up once,
// then down: the second press is not lost in the hold.
void readKeyboardPass(uint8_t state[256]);
// 0 when the system key has no scan code.
uint8_t scanCodeOfSystemKey(int32_t systemScancode);
// The system key of a scan code, 0 when there is none.
int32_t systemKeyOfScanCode(uint8_t scanCode);
bool isNumLockOn();
// The character the current layout gives a key, 0 when there is none.
char characterOfScanCode(uint8_t scanCode, bool shift);

// Mouse, in client coordinates of the window that has the mouse.
void getCursorPosition(tWindowHandle window, int32_t& x, int32_t& y);
void setCursorPosition(tWindowHandle window, int32_t x, int32_t y);
// Left 1, right 2, middle 4, fourth 8.
uint32_t getMouseButtons();

// Buffered mouse records, kept while the mouse is captured.
struct tMouseRecord {
    enum tKind : uint8_t { MOVE_X, MOVE_Y, WHEEL, BUTTON } kind;
    uint8_t button;   // 0 left, 1 right, 2 middle, 3 fourth
    uint8_t down;
    int32_t value;    // movement
};
bool captureMouse(tWindowHandle window);
void releaseMouse();
// Takes up to `max` of the oldest records.
uint32_t readMouseRecords(tMouseRecord* records, uint32_t max);

// Pads, as an XInput pad reports them: slots 0-3 in order of connection.
enum tPadButton : uint16_t {
    PAD_DPAD_UP = 0x0001,
    PAD_DPAD_DOWN = 0x0002,
    PAD_DPAD_LEFT = 0x0004,
    PAD_DPAD_RIGHT = 0x0008,
    PAD_START = 0x0010,
    PAD_BACK = 0x0020,
    PAD_LEFT_THUMB = 0x0040,
    PAD_RIGHT_THUMB = 0x0080,
    PAD_LEFT_SHOULDER = 0x0100,
    PAD_RIGHT_SHOULDER = 0x0200,
    PAD_A = 0x1000,
    PAD_B = 0x2000,
    PAD_X = 0x4000,
    PAD_Y = 0x8000
};
struct tPadState {
    uint16_t buttons = 0;
    uint8_t leftTrigger = 0, rightTrigger = 0;     // 0-255
    int16_t thumbLX = 0, thumbLY = 0, thumbRX = 0, thumbRY = 0; // up is positive
};
constexpr uint32_t MAX_PADS = 4;
// False when no pad is connected in the slot.
bool getPadState(uint32_t slot, tPadState& state);
bool setPadVibration(uint32_t slot, uint16_t leftSpeed, uint16_t rightSpeed);

// Other game controllers (wheels, sticks): as DirectInput sees them.
struct tControllerInfo {
    int32_t deviceIndex;
    std::string name;
    bool forceFeedback;
};
std::vector<tControllerInfo> listControllers();

struct tController;
using tControllerHandle = tController*;
tControllerHandle openController(int32_t deviceIndex);
void closeController(tControllerHandle controller);

struct tControllerAxis {
    int32_t kind; // 0 x, 1 y, 2 z, 3 rx, 4 ry, 5 rz, 6 first slider, 7 second slider
    std::string name;
    bool forceFeedback;
};
struct tControllerCaps {
    uint32_t nButtons = 0;
    bool hasPov = false;
    std::vector<tControllerAxis> axes;
};
bool getControllerCaps(tControllerHandle controller, tControllerCaps& caps);

// Axes 0-65535 by kind; the point of view in hundredths of a degree clockwise
// from north, 0xFFFFFFFF when centred; button bytes with bit 7 when down.
struct tControllerState {
    int32_t axes[8] = {};
    uint32_t pov = 0xFFFFFFFFu;
    uint8_t buttons[32] = {};
};
// False when the controller is gone.
bool pollController(tControllerHandle controller, tControllerState& state);
// A force along the axis of the given kind, magnitude -1..1; a duration of 0
// plays until replaced. Periodic effects shake, constant ones push.
bool playConstantForce(tControllerHandle controller, int32_t axisKind, float magnitude);
bool playPeriodicForce(tControllerHandle controller, int32_t axisKind, float magnitude, float seconds);

} // namespace platform
