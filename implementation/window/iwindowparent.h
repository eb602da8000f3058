#pragma once
#include <cstdint>

class IWindowComponent;

// Mouse buttons of a window event.
enum : uint8_t { MOUSE_BUTTON_LEFT = 1, MOUSE_BUTTON_RIGHT = 2, MOUSE_BUTTON_MIDDLE = 4 };

// What events flow through from the perspective down to the innermost
// component: every window component is one, and so is the perspective. Other
// code calls these by position, so the order is part of the contract.
class IWindowParent {
public:
    virtual ~IWindowParent() = default;
    // keyState 1 pressed, 2 held, 4 released; true when consumed.
    virtual bool handleKeyevent(uint16_t keyCode, uint8_t keyState, uint8_t modifiers) = 0;
    // x, y in the receiver's parent coordinates; `extra` passes through unchanged.
    virtual bool handleMouseevent(int16_t x, int16_t y, int32_t extra, uint8_t buttons, uint8_t modifiers) = 0;
    virtual void killFocus() = 0;
    virtual void setFocus(IWindowComponent* child) = 0;
    virtual void setMouseCapture(IWindowComponent* child) = 0;
};
