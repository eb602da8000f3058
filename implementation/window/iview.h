#pragma once
#include <cstdint>

#include "implementation/kernel/countedarray.h"
#include "implementation/window/iwindowcomponent.h"

class IPerspective;
class IRenderTarget;
class IScriptComponent;

// A window component that holds child components, shows them through its
// render target, lies in a perspective and hands its own mouse events to a
// script ("onMouseOver", "onMouseMove", "onMouseClick", "onMouseRelease").
class IView : public IWindowComponent {
public:
    IView() = default;
    ~IView() override;

    bool handleKeyevent(uint16_t keyCode, uint8_t keyState, uint8_t modifiers) override;
    bool handleMouseevent(int16_t x, int16_t y, int32_t extra, uint8_t buttons, uint8_t modifiers) override;
    void setFocus(IWindowComponent* child) override;
    void setMouseCapture(IWindowComponent* child) override;
    void onMouseMove(int16_t px, int16_t py, uint8_t buttons) override;
    void onMousePress(int16_t px, int16_t py, uint8_t buttons) override;
    void onMouseRelease(int16_t px, int16_t py, uint8_t buttons) override;

    virtual void addComponent(IWindowComponent* component); // 14
    virtual void removeComponent(IWindowComponent* component);
    // The render target is made here when the view enters a perspective and
    // freed when it leaves.
    virtual void setPerspective(IPerspective* perspective) = 0;
    virtual IRenderTarget* getRenderTarget() = 0;
    virtual IPerspective* getPerspective() = 0;
    virtual void setScriptComponent(IScriptComponent* scriptComponent) = 0;
    virtual IScriptComponent* getScriptComponent() = 0; // 20

    // point[0], point[1]: 0..1 across the view (y upwards) <-> window pixels (y downwards).
    void transformScreenToMousePosition(float* point);
    void transformMouseToScreenPosition(float* point);

    uint32_t getNChild() const { return children.count; }
    IWindowComponent* getChild(uint32_t index) const { return index < children.count ? children[index] : nullptr; }

protected:
    tCountedArray<IWindowComponent*> children;

    friend class IWindowComponent;

private:
    void callScript(const char* function, int16_t px, int16_t py, uint8_t buttons);
    IWindowParent* perspectiveParent();
};

// The view of a view factory's answer, or null.
IView* toView(cBase* object);
