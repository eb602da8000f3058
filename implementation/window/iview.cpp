/*
 * Passes input from a view to its children or, when none takes a mouse event, to the view's
 * script, and keeps the child list. Mouse events are shifted into view coordinates and tried on
 * the capture child, then on the children in list order, then on the view's own handlers, which
 * send a text argument to the script service. Focus and capture changes go to the parent and also
 * to the perspective. Two helpers convert points between view fractions and window pixels.
 */
#include "implementation/window/iview.h"

#include <cstddef>
#include <cstdio>

#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/irendertarget.h"
#include "implementation/script/iscriptsystem.h"
#include "implementation/window/iperspective.h"

IView::~IView()
{
    // Children are not deleted here. Their back pointers are cleared because ~IWindowComponent
    // follows parent, and a child may outlive its view.
    for (uint32_t i = 0; i < children.count; ++i)
        if (children[i]->parent == this) children[i]->parent = nullptr;
}

IWindowParent* IView::perspectiveParent()
{
    // IPerspective does not derive from IWindowParent, so the cast succeeds only when the concrete
    // perspective inherits both; otherwise, or with no perspective, the result is null.
    return dynamic_cast<IWindowParent*>(getPerspective());
}

bool IView::handleKeyevent(uint16_t keyCode, uint8_t keyState, uint8_t modifiers)
{
    // Keys follow the focus chain here, while the base class sends them to the capture child.
    return focusChild ? focusChild->handleKeyevent(keyCode, keyState, modifiers) : false;
}

bool IView::handleMouseevent(int16_t px, int16_t py, int32_t extra, uint8_t buttons, uint8_t modifiers)
{
    // Children store positions relative to the view: with x = 100, px = 130 becomes localX = 30.
    // isInside below still takes px, since it compares against the view's own x.
    const int16_t localX = int16_t(px - x), localY = int16_t(py - y);
    if (captureChild && captureChild->handleMouseevent(localX, localY, extra, buttons, modifiers)) return true;
    const bool inside = isInside(px, py);
    if (!inside && !mouseInside) return false;
    // With a button held the view keeps the events for itself.
    if (inside && lastButtons == 0)
        for (uint32_t i = 0; i < children.count; ++i)
            if (children[i]->handleMouseevent(localX, localY, extra, buttons, modifiers)) return true;
    dispatchMouse(localX, localY, buttons);
    IWindowParent* owner = perspectiveParent();
    if (inside) {
        if (!mouseInside) {
            mouseInside = 1;
            if (owner) owner->setMouseCapture(this);
        }
        return true;
    }
    // A drag that left the view keeps mouseInside set, so the release outside still gets past the
    // early return above.
    if (buttons != 0) return true;
    mouseInside = 0;
    if (owner) owner->setMouseCapture(nullptr);
    return false;
}

void IView::setFocus(IWindowComponent* child)
{
    IWindowComponent::setFocus(child);
    if (IWindowParent* owner = perspectiveParent()) owner->setFocus(child ? this : nullptr);
}

void IView::setMouseCapture(IWindowComponent* child)
{
    IWindowComponent::setMouseCapture(child);
    if (IWindowParent* owner = perspectiveParent()) owner->setMouseCapture(child ? this : nullptr);
}

void IView::callScript(const char* function, int16_t px, int16_t py, uint8_t buttons)
{
    IScriptComponent* script = getScriptComponent();
    if (!script) return;
    auto* system = kernelService<IScriptSystem>(ClassID::SCRIPT_SYSTEM);
    if (!system) return;
    char text[128];
    // A left press at 12, 7 gives "x=12.000000; y=7.000000; buttonState=1;".
    std::snprintf(text, sizeof(text), "x=%f; y=%f; buttonState=%d;", double(px), double(py), int(buttons));
    system->callFunction(script, function, text);
}

void IView::onMouseMove(int16_t px, int16_t py, uint8_t buttons)
{
    callScript(buttons ? "onMouseMove" : "onMouseOver", px, py, buttons);
}

void IView::onMousePress(int16_t px, int16_t py, uint8_t buttons)
{
    if (parent) parent->setMouseCapture(this);
    callScript("onMouseClick", px, py, buttons);
}

void IView::onMouseRelease(int16_t px, int16_t py, uint8_t buttons)
{
    if (parent) parent->setMouseCapture(nullptr);
    callScript("onMouseRelease", px, py, buttons);
}

void IView::addComponent(IWindowComponent* component)
{
    if (!KCHECK(MODULE_WINDOW, "IView::addComponent", component != NULL)) return;
    if (children.find(component) >= 0) return;
    if (!children.append(component)) {
        KLOG_ERR(MODULE_WINDOW, "IView::addComponent", "No room for another child");
        return;
    }
    // Reached only by a child that got a place in the list; setParent also retakes the distances
    // of its anchors to this view.
    component->setParent(this);
    if (IRenderTarget* target = getRenderTarget()) target->addObject(component);
}

void IView::removeComponent(IWindowComponent* component)
{
    if (IRenderTarget* target = getRenderTarget()) target->removeObject(component);
    children.removeKeepingOrder(component);
}

void IView::transformScreenToMousePosition(float* point)
{
    IPerspective* perspective = getPerspective();
    if (!perspective) {
        KLOG_ERR(MODULE_WINDOW, "IView::transformScreenToMousePosition", "No perspective set for view");
        return;
    }
    if (!point) return;
    const float windowHeight = float(perspective->getWindowHeight());
    // With x = 100, y = 50, size 200 by 100 and window height 600, the point (0.5, 0.25) becomes
    // (200, 525): 600 - (50 + 25) flips the y axis.
    point[0] = float(width) * point[0] + float(x);
    point[1] = windowHeight - (float(y) + float(height) * point[1]);
}

void IView::transformMouseToScreenPosition(float* point)
{
    IPerspective* perspective = getPerspective();
    if (!perspective) {
        KLOG_ERR(MODULE_WINDOW, "IView::transformMouseToScreenPosition", "No perspective set for view");
        return;
    }
    if (!point) return;
    const float windowHeight = float(perspective->getWindowHeight());
    // The exact inverse: (200, 525) from the example above returns to (0.5, 0.25). Width and
    // height must not be zero.
    point[0] = (point[0] - float(x)) / float(width);
    point[1] = (windowHeight - point[1] - float(y)) / float(height);
}

IView* toView(cBase* object)
{
    return object ? dynamic_cast<IView*>(object) : nullptr;
}
