/*
 * Gives window components their input handling and their anchored layout. A mouse event goes to
 * the capture child first, then through dispatchMouse to the component's own handlers, while focus
 * and capture changes climb the parent chain so that each level points at the next one down. For
 * layout, setHook stores distances to a target and enters this component in the target's
 * dependents; a later setPosition or setSize on the target calls updateLayout on them, which may
 * move them and so ripple on to their own dependents.
 */
#include "implementation/window/iwindowcomponent.h"

#include <cstddef>

#include "implementation/kernel/base.h"
#include "implementation/kernel/log.h"
#include "implementation/window/iview.h"

IWindowComponent::~IWindowComponent()
{
    // Nobody may keep a pointer to a component that is gone: not the targets it
    // anchors to, not the components anchored to it, not its parent.
    for (uint8_t i = 0; i < hooks.count; ++i)
        if (hooks[i].target && hooks[i].target != this) hooks[i].target->forget(this);
    // A component may be hooked to itself; calling forget on it here would shrink the array being
    // walked.
    for (uint8_t i = 0; i < dependents.count; ++i)
        if (dependents[i] != this) dependents[i]->forget(this);
    // A parent that is not itself a component, such as a perspective, fails this cast and is not
    // told.
    if (auto* owner = dynamic_cast<IWindowComponent*>(parent)) {
        owner->forget(this);
        if (auto* view = dynamic_cast<IView*>(owner)) view->children.removeKeepingOrder(this);
    }
}

void IWindowComponent::forget(IWindowComponent* component)
{
    if (focusChild == component) focusChild = nullptr;
    if (captureChild == component) captureChild = nullptr;
    // The index advances only when nothing was erased, because erasing moves the next hook into
    // slot i.
    for (uint8_t i = 0; i < hooks.count;) {
        if (hooks[i].target == component) hooks.eraseKeepingOrder(i);
        else ++i;
    }
    dependents.removeKeepingOrder(component);
}

bool IWindowComponent::handleKeyevent(uint16_t keyCode, uint8_t keyState, uint8_t modifiers)
{
    return captureChild ? captureChild->handleKeyevent(keyCode, keyState, modifiers) : false;
}

void IWindowComponent::dispatchMouse(int16_t px, int16_t py, uint8_t buttons)
{
    // The button masks are compared as numbers: 0 to 1 is a press, 1 to 3 another press, 3 to 1 a
    // release, and an equal mask a move.
    if (buttons == lastButtons) onMouseMove(px, py, buttons);
    else if (buttons > lastButtons) onMousePress(px, py, buttons);
    else onMouseRelease(px, py, buttons);
    lastButtons = buttons;
}

bool IWindowComponent::handleMouseevent(int16_t px, int16_t py, int32_t extra, uint8_t buttons, uint8_t modifiers)
{
    // Coordinates are passed on unshifted here; IView's override is the one that subtracts its own
    // position.
    if (captureChild && captureChild->handleMouseevent(px, py, extra, buttons, modifiers)) return true;
    const bool inside = isInside(px, py);
    if (!inside && !mouseInside) return false;
    dispatchMouse(px, py, buttons);
    if (inside) {
        if (!mouseInside) {
            mouseInside = 1;
            // Taking capture on entry makes the parent keep sending events after the pointer has
            // left, which is how the exit below gets noticed.
            if (parent) parent->setMouseCapture(this);
        }
        return true;
    }
    // Outside: a held button keeps the mouse (a drag); without one it is let go.
    if (buttons != 0) return true;
    mouseInside = 0;
    if (parent) parent->setMouseCapture(nullptr);
    // False lets the caller offer the same event elsewhere, although this component's handler has
    // already seen it.
    return false;
}

void IWindowComponent::killFocus()
{
    if (!focusChild) return;
    // Clears the focus chain from the innermost component outwards; the parent is not told.
    focusChild->killFocus();
    focusChild = nullptr;
}

void IWindowComponent::setFocus(IWindowComponent* child)
{
    if (focusChild && focusChild != child) focusChild->killFocus();
    // Set before the parent is told: when child is null, a parent focused on this component calls
    // killFocus on it, which then finds nothing left to clear.
    focusChild = child;
    if (parent) parent->setFocus(child ? this : nullptr);
}

void IWindowComponent::setMouseCapture(IWindowComponent* child)
{
    captureChild = child;
    if (parent) parent->setMouseCapture(child ? this : nullptr);
}

void IWindowComponent::setSize(uint16_t newWidth, uint16_t newHeight)
{
    width = newWidth;
    height = newHeight;
    for (uint8_t i = 0; i < dependents.count; ++i) dependents[i]->updateLayout();
}

void IWindowComponent::setPosition(int16_t newX, int16_t newY)
{
    x = newX;
    y = newY;
    for (uint8_t i = 0; i < dependents.count; ++i) dependents[i]->updateLayout();
}

bool IWindowComponent::isInside(int16_t px, int16_t py)
{
    // The right and upper borders are exclusive: x = 10 with width 5 covers 10 to 14, and a zero
    // size contains no point.
    return px >= x && py >= y && int32_t(px) < int32_t(x) + int32_t(width) &&
           int32_t(py) < int32_t(y) + int32_t(height);
}

void IWindowComponent::setHook(IWindowComponent* windowComponent, uint8_t edge)
{
    const char* method = "IWindowComponent::setHook";
    if (!KCHECK(MODULE_WINDOW, method, windowComponent != NULL)) return;
    if (!KCHECK(MODULE_WINDOW, method, edge <= EDGE_BOTTOM)) return;

    tHook* hook = nullptr;
    // There is one record per target. Hooking a second edge to the same target only adds its bit
    // and keeps the distances taken the first time.
    for (uint8_t i = 0; i < hooks.count && !hook; ++i)
        if (hooks[i].target == windowComponent) hook = &hooks[i];
    if (!hook) {
        // A child's coordinates are already relative to its parent.
        const bool isParent = static_cast<IWindowParent*>(windowComponent) == parent;
        const int32_t tx = isParent ? 0 : windowComponent->x;
        const int32_t ty = isParent ? 0 : windowComponent->y;
        tHook record{};
        record.target = windowComponent;
        record.left = int16_t(x - tx);
        record.bottom = int16_t(y - ty);
        // With x = 10, width 30 and a parent 100 wide, right is 40 - 100 = -60.
        record.right = int16_t((x + width) - (tx + windowComponent->width));
        record.top = int16_t((y + height) - (ty + windowComponent->height));
        if (!hooks.append(record)) {
            KLOG_ERR(MODULE_WINDOW, method, "No room for another hook");
            return;
        }
        hook = &hooks[uint8_t(hooks.count - 1)];
        if (windowComponent->dependents.find(this) < 0 && !windowComponent->dependents.append(this))
            KLOG_ERR(MODULE_WINDOW, method, "No room for another dependent");
    }
    // The EDGE_* value is a bit position: EDGE_TOP, 2, sets 4, which is HOOK_TOP.
    hook->edges |= 1u << edge;
}

void IWindowComponent::updateLayout()
{
    int16_t newX = x, newY = y;
    uint16_t newWidth = width, newHeight = height;
    for (uint8_t i = 0; i < hooks.count; ++i) {
        const tHook& hook = hooks[i];
        const IWindowComponent* target = hook.target;
        if (!target) continue;
        const bool isParent = static_cast<const IWindowParent*>(target) == parent;
        const int16_t tx = isParent ? int16_t(0) : target->x;
        const int16_t ty = isParent ? int16_t(0) : target->y;
        const int16_t tw = int16_t(target->width), th = int16_t(target->height);
        // Left and right hooked to the same target stretch the component; one alone moves it.
        // Taking left = 10, right = -60 and a parent grown to 150, both edges give x = 10 and
        // width 90 - 10 = 80, while right alone keeps width 30 and gives x = 60. When several
        // hooks set the same value, the last one wins.
        if (hook.edges & HOOK_LEFT) {
            newX = int16_t(hook.left + tx);
            if (hook.edges & HOOK_RIGHT) {
                int16_t candidate = int16_t(int16_t(hook.right + tx + tw) - newX);
                // A target too small for both distances leaves the width as it was instead of
                // wrapping to a huge unsigned value.
                if (candidate > 0) newWidth = uint16_t(candidate);
            }
        } else if (hook.edges & HOOK_RIGHT) {
            newX = int16_t(hook.right + tx + tw - newWidth);
        }
        if (hook.edges & HOOK_BOTTOM) {
            newY = int16_t(hook.bottom + ty);
            if (hook.edges & HOOK_TOP) {
                int16_t candidate = int16_t(int16_t(hook.top + ty + th) - newY);
                if (candidate > 0) newHeight = uint16_t(candidate);
            }
        } else if (hook.edges & HOOK_TOP) {
            newY = int16_t(hook.top + ty + th - newHeight);
        }
    }
    // Setting only what changed ends the ripple; without these checks two components hooked to
    // each other would call each other without end.
    if (newX != x || newY != y) setPosition(newX, newY);
    if (newWidth != width || newHeight != height) setSize(newWidth, newHeight);
}

void IWindowComponent::setParent(IWindowParent* newParent)
{
    parent = newParent;
    for (uint8_t i = 0; i < hooks.count; ++i) {
        tHook& hook = hooks[i];
        // An anchor made before its target became the parent was measured from the target's
        // position, but updateLayout counts a parent's origin as 0. For x = 10 and a target at
        // 100, left was -90 and is retaken as 10. Anchors to other targets keep their distances.
        if (!hook.target || static_cast<IWindowParent*>(hook.target) != newParent) continue;
        hook.left = x;
        hook.bottom = y;
        hook.right = int16_t(x + width - hook.target->width);
        hook.top = int16_t(y + height - hook.target->height);
    }
}

IWindowComponent* toWindowComponent(cBase* object)
{
    // IWindowComponent does not derive from cBase, so only a run-time cast through the concrete
    // object can get from one to the other.
    return object ? dynamic_cast<IWindowComponent*>(object) : nullptr;
}
