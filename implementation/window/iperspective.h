#pragma once
#include <cstdint>

#include "implementation/base/idependencynode.h"

class IView;
class ICursor;

// One window on the screen with the views laid out in it, as views and the
// kernel's window code see it. Other code calls the operations by position,
// so the order is part of the contract.
class IPerspective : public IDependencyNode {
public:
    static constexpr uint8_t NO_SLOT = 255;

    IPerspective() { classId = ClassID::PERSPECTIVE; }

    virtual IView* setView(uint8_t slot, IView* view) = 0; // 15
    virtual uint8_t getViewSlot(IView* view) = 0;
    virtual void getViewPosition(uint8_t slot, int16_t& x, int16_t& y) = 0;
    virtual void getViewSize(uint8_t slot, uint16_t& width, uint16_t& height) = 0;
    virtual void setViewFocus(uint8_t slotId) = 0;
    virtual uint8_t setViewFocus(IView* view) = 0; // 20
    // 0: every view follows the window size and the frame is fixed; 1: only
    // slot 0 follows and the window can be resized; others: no view follows.
    virtual void setWindowMode(int32_t mode) = 0;
    virtual void setWindowPosition(int32_t x, int32_t y) = 0;
    virtual void setWindowSize(uint16_t width, uint16_t height) = 0;
    virtual uint16_t getWindowWidth() = 0;
    virtual uint16_t getWindowHeight() = 0; // 25
    virtual void setWindowVisible(bool flag) = 0;
    // Not owned.
    virtual void setCursor(ICursor* cursor) = 0;
    virtual void onActivate() = 0;
    virtual void onDeactivate() = 0;
};
