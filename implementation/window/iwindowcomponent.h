#pragma once
#include <cstdint>

#include "implementation/kernel/countedarray.h"
#include "implementation/window/iwindowparent.h"

class IObject;
class cBase;

// A rectangle on the screen that takes mouse and key input. Positions are
// whole pixels of the lower-left corner in parent coordinates, y upwards. A
// component can be anchored ("hooked") to others so that it follows their
// edges when they move or change size.
class IWindowComponent : public IWindowParent {
public:
    enum : uint8_t { EDGE_LEFT = 0, EDGE_RIGHT = 1, EDGE_TOP = 2, EDGE_BOTTOM = 3 };
    enum : uint32_t { HOOK_LEFT = 1, HOOK_RIGHT = 2, HOOK_TOP = 4, HOOK_BOTTOM = 8 };

    // The anchor to one target: the edges that follow it and the distances
    // taken when the anchor was made (own edge minus the target's edge).
    struct tHook {
        IWindowComponent* target;
        uint32_t edges;
        int16_t left;
        int16_t bottom;
        int16_t right;
        int16_t top;
    };

    IWindowComponent() = default;
    ~IWindowComponent() override;
    IWindowComponent(const IWindowComponent&) = delete;
    IWindowComponent& operator=(const IWindowComponent&) = delete;

    bool handleKeyevent(uint16_t keyCode, uint8_t keyState, uint8_t modifiers) override;
    bool handleMouseevent(int16_t x, int16_t y, int32_t extra, uint8_t buttons, uint8_t modifiers) override;
    void killFocus() override;
    void setFocus(IWindowComponent* child) override;
    void setMouseCapture(IWindowComponent* child) override;

    virtual IObject* getObject() { return nullptr; }
    virtual void setSize(uint16_t newWidth, uint16_t newHeight);
    virtual void setPosition(int16_t newX, int16_t newY);
    virtual bool isInside(int16_t px, int16_t py);
    virtual void updateLayout();
    virtual void onMouseMove(int16_t px, int16_t py, uint8_t buttons) = 0;
    virtual void onMousePress(int16_t px, int16_t py, uint8_t buttons) = 0;
    virtual void onMouseRelease(int16_t px, int16_t py, uint8_t buttons) = 0;

    // Anchors this component's `edge` (EDGE_*) to `windowComponent`.
    void setHook(IWindowComponent* windowComponent, uint8_t edge);
    void getPosition(int16_t& outX, int16_t& outY) const
    {
        outX = x;
        outY = y;
    }
    void getSize(uint16_t& outWidth, uint16_t& outHeight) const
    {
        outWidth = width;
        outHeight = height;
    }
    void setParent(IWindowParent* newParent);
    IWindowParent* getParent() const { return parent; }
    IWindowComponent* getFocusChild() const { return focusChild; }
    IWindowComponent* getCaptureChild() const { return captureChild; }
    uint8_t getNHook() const { return hooks.count; }
    const tHook* getHook(uint8_t index) const { return index < hooks.count ? &hooks[index] : nullptr; }
    uint8_t getNDependent() const { return dependents.count; }
    bool isMouseInside() const { return mouseInside != 0; }

protected:
    // Sends the event to this component's own handlers by how the buttons changed.
    void dispatchMouse(int16_t px, int16_t py, uint8_t buttons);
    // Forgets a component that is going away: its anchors, its focus and capture.
    void forget(IWindowComponent* component);

    uint16_t width = 1;
    uint16_t height = 1;
    int16_t x = 0;
    int16_t y = 0;
    IWindowParent* parent = nullptr;
    IWindowComponent* focusChild = nullptr;
    IWindowComponent* captureChild = nullptr;
    tCountedArray<tHook, uint8_t> hooks;
    tCountedArray<IWindowComponent*, uint8_t> dependents;
    uint8_t lastButtons = 0;
    uint8_t mouseInside = 0;

    friend class IView;
};

// A widget's factory answers its engine-object part; this turns it back into
// the window part (null stays null, and so does an object that is no widget).
IWindowComponent* toWindowComponent(cBase* object);
