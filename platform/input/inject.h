#pragma once
#include <cstdint>

#include "platform/window/window.h"

// The test injection point: each call puts an event into the system's real
// event queue, so it reaches the devices as the hardware's would.
namespace platform {

void injectKey(tWindowHandle window, uint8_t scanCode, bool down);
void injectMouseMotion(tWindowHandle window, int32_t x, int32_t y, int32_t dx, int32_t dy);
void injectMouseButton(tWindowHandle window, uint8_t button, bool down); // 0 left, 1 right, 2 middle
void injectMouseWheel(tWindowHandle window, int32_t dy);

// Virtual devices. A pad answers like an XInput pad; its axes are
// 0 left x, 1 left y, 2 right x, 3 right y, 4 left trigger, 5 right trigger
// (raw values -32768..32767, y down positive as the hardware reports them);
// its buttons are a, b, x, y, back, guide, start, left stick, right stick,
// left shoulder, right shoulder, up, down, left, right.
int32_t attachVirtualPad();
// A joystick with axes, buttons and one point of view.
int32_t attachVirtualJoystick(int32_t nAxes, int32_t nButtons, int32_t nHats, const char* nameHint);
void detachVirtualDevice(int32_t deviceIndex);
void setVirtualAxis(int32_t deviceIndex, int32_t axis, int16_t value);
void setVirtualButton(int32_t deviceIndex, int32_t button, bool down);
// The hat as the system reports it: 0 centred, 1 up, 2 right, 4 down, 8 left, or'ed.
void setVirtualHat(int32_t deviceIndex, int32_t hat, uint8_t value);

} // namespace platform
