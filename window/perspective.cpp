/*
 * Keeps a window's views in numbered slots, draws them, and routes input to them. The setters
 * write position, size and visibility into one shared window record, which the renderer receives
 * through updateRenderWindow. The dependency graph gets a link for each view's render target, and
 * resolve then shows those targets in slot order. Three pointers steer input: the capture view is
 * asked first for the mouse, the focus view first for keys, and the active view is the fallback
 * for both. A null renderer is allowed, so each use of it is tested first.
 */
#include "window/perspective.h"

#include <cstddef>
#include <new>

#include "implementation/base/icursor.h"
#include "implementation/kernel/log.h"
#include "implementation/render/irender.h"
#include "implementation/render/irendertarget.h"
#include "implementation/window/iview.h"
#include "kernel/dependencygraph.h"
#include "kernel/win32/global.h"
#include "kernel/win32/input.h"

cPerspective::cPerspective() : windowData(new tPerspectiveWindowData()), renderer(getRender())
{
    classId = ClassID::PERSPECTIVE;
    setName("perspective");
    if (renderer) renderer->createRenderWindow(windowData, this);
}

cPerspective::~cPerspective()
{
    // Each view frees its render target when it leaves the perspective.
    for (uint8_t i = 0; i < views.count; ++i)
        if (views[i]) views[i]->setPerspective(nullptr);
    views.clear();
    // The input service must not send the next pass's events to a perspective that is gone.
    auto* input = kernelService<cWin32Input>(ClassID::INPUT);
    // The receiver is compared first, so an input service already serving another window keeps it.
    if (input && input->getReceiver() == this) input->setWindow(nullptr, nullptr);
    if (renderer) renderer->destroyRenderWindow(windowData);
    // The record goes last, because destroyRenderWindow still takes it as its argument.
    delete windowData;
}

void cPerspective::insert(cDependencyGraph* graph, int32_t value)
{
    if (!graph) return;
    for (uint8_t i = 0; i < views.count; ++i) {
        IRenderTarget* target = views[i] ? views[i]->getRenderTarget() : nullptr;
        if (!target) continue;
        graph->addLink(target, this, 1, 0);
        target->insert(graph, value);
    }
}

void cPerspective::remove(cDependencyGraph* graph)
{
    if (!graph) return;
    for (uint8_t i = 0; i < views.count; ++i) {
        IRenderTarget* target = views[i] ? views[i]->getRenderTarget() : nullptr;
        // Links are looked up by the target a view has now, so call this before a view changes its
        // target.
        if (target) graph->removeLink(target, this);
    }
}

bool cPerspective::resolve()
{
    if (renderer) {
        renderer->beginRenderWindow(windowData);
        // Ascending order matches the hit test in handleMouseevent, where the highest slot under
        // the pointer wins.
        for (uint8_t i = 0; i < views.count; ++i)
            if (IRenderTarget* target = views[i] ? views[i]->getRenderTarget() : nullptr)
                renderer->displayRenderTarget(target);
        if (cursor && cursor->getCursorState()) renderer->displayScreenMesh(cursor);
        renderer->present();
        if (windowUpdatePending) {
            renderer->updateRenderWindow(windowData);
            windowUpdatePending = 0;
        }
    }
    valid = 1;
    return true;
}

// Returns the view that was in the slot. Null can mean a refused slot or one that was empty
// before.
IView* cPerspective::setView(uint8_t slot, IView* view)
{
    // The slot count is 8-bit and 255 answers "no slot", so 254 is the last slot.
    if (!KCHECK(MODULE_WINDOW, "cPerspective::setView", slot < NO_SLOT)) return nullptr;
    // Fills the gap with empty slots: slot 3 in an empty perspective appends four nulls, so every
    // loop over the views must test for null.
    while (views.count < uint32_t(slot) + 1) {
        if (!views.append(nullptr)) {
            KLOG_ERR(MODULE_WINDOW, "cPerspective::setView", "No room for view slot %d", int(slot));
            return nullptr;
        }
    }
    if (!activeView) activeView = view;
    IView* previous = views[slot];
    // The slot is overwritten before getViewSlot looks for the old view, which is then found only
    // if it also lies in another slot.
    views[slot] = view;
    if (view) view->setPerspective(this);
    // A view that no longer lies in any slot gets no more events from here.
    if (previous && previous != view && getViewSlot(previous) == NO_SLOT) {
        if (activeView == previous) activeView = nullptr;
        if (focusView == previous) focusView = nullptr;
        if (captureView == previous) captureView = nullptr;
    }
    return previous;
}

uint8_t cPerspective::getViewSlot(IView* view)
{
    // The count never exceeds 255, so the 8-bit index can reach it and the loop ends.
    for (uint8_t i = 0; i < views.count; ++i)
        if (views[i] == view) return i;
    return NO_SLOT;
}

void cPerspective::getViewPosition(uint8_t slot, int16_t& x, int16_t& y)
{
    x = y = 0;
    if (slot < views.count && views[slot]) views[slot]->getPosition(x, y);
}

void cPerspective::getViewSize(uint8_t slot, uint16_t& width, uint16_t& height)
{
    width = height = 0;
    if (slot < views.count && views[slot]) views[slot]->getSize(width, height);
}

void cPerspective::setViewFocus(uint8_t slotId)
{
    const char* method = "cPerspective::setViewFocus";
    const uint8_t nView = views.count;
    if (!KCHECK(MODULE_WINDOW, method, slotId < nView)) return;
    KASSERT(MODULE_WINDOW, method, views[slotId] != NULL);
    activeView = views[slotId];
}

// Both overloads change activeView and leave focusView alone, which belongs to setFocus and
// killFocus.
uint8_t cPerspective::setViewFocus(IView* view)
{
    uint8_t slot = getViewSlot(view);
    // Null needs its own test, since getViewSlot(nullptr) finds the first empty slot.
    if (slot == NO_SLOT || !view) {
        KLOG_WRN(MODULE_WINDOW, "cPerspective::setViewFocus", "Cannot set focus: View not found in perspective");
        return NO_SLOT;
    }
    activeView = view;
    return slot;
}

void cPerspective::setWindowMode(int32_t newMode)
{
    mode = newMode;
    if (mode == 0) windowData->resizable = 0;
    else if (mode == 1) windowData->resizable = 1;
}

void cPerspective::setWindowPosition(int32_t x, int32_t y)
{
    if (windowData->x == x && windowData->y == y) return;
    windowData->x = x;
    windowData->y = y;
    if (renderer) renderer->updateRenderWindow(windowData);
}

void cPerspective::setWindowSize(uint16_t width, uint16_t height)
{
    // A call that comes back in while a resize is running returns at once, and its size is
    // dropped, not queued.
    if (resizing || (windowData->width == width && windowData->height == height)) return;
    resizing = 1;
    windowData->width = width;
    windowData->height = height;
    if (renderer) renderer->updateRenderWindow(windowData);
    // Views anchored to a resized view follow it through their hooks.
    if (mode == 0) {
        for (uint8_t i = 0; i < views.count; ++i)
            if (views[i]) views[i]->setSize(width, height);
    } else if (mode == 1) {
        // Mode 1 stretches only slot 0, while mode 0 gives every view the full window size.
        if (views.count > 0 && views[0]) views[0]->setSize(width, height);
    }
    resizing = 0;
}

uint16_t cPerspective::getWindowWidth()
{
    return windowData->width;
}

uint16_t cPerspective::getWindowHeight()
{
    return windowData->height;
}

void cPerspective::setWindowVisible(bool flag)
{
    windowData->show = flag ? 1 : 0;
    if (renderer) renderer->updateRenderWindow(windowData);
}

void cPerspective::onActivate()
{
    // Only marks the update; resolve carries it out after present and clears the mark.
    if (windowData->show) windowUpdatePending = 1;
    // The perspective draws its own pointer, so the system's stays hidden.
    if (cursor) hideSystemCursor();
}

void cPerspective::onDeactivate()
{
    if (cursor) showSystemCursor();
}

bool cPerspective::handleKeyevent(uint16_t keyCode, uint8_t keyState, uint8_t modifiers)
{
    bool consumed = focusView && focusView->handleKeyevent(keyCode, keyState, modifiers);
    // One key event reaches a view once, even when it is both focus and active view.
    if (!consumed && activeView && activeView != focusView) activeView->handleKeyevent(keyCode, keyState, modifiers);
    return true;
}

bool cPerspective::handleMouseevent(int16_t x, int16_t y, int32_t extra, uint8_t buttons, uint8_t modifiers)
{
    const bool repeated = x == lastMouseX && y == lastMouseY && buttons == lastButtons && modifiers == lastModifiers;
    if (!repeated) {
        // Window pixels count y downwards; views count it upwards.
        const int16_t yUp = int16_t(getWindowHeight() - y);
        // A capture view that returns false lets the event go on to the normal search. With a
        // window height of 600, y = 10 arrives here as 590.
        if (!(captureView && captureView->handleMouseevent(x, yUp, extra, buttons, modifiers))) {
            if (!(activeView && activeView->isInside(x, yUp))) {
                // The active view keeps the mouse while the pointer is inside it, even under an
                // overlapping view. Otherwise the last hit wins: if slots 0 and 2 both contain the
                // point, slot 2 becomes active. With no hit, there is no active view for keys
                // either.
                activeView = nullptr;
                for (uint8_t i = 0; i < views.count; ++i)
                    if (views[i] && views[i]->isInside(x, yUp)) activeView = views[i];
            }
            if (activeView) activeView->handleMouseevent(x, yUp, extra, buttons, modifiers);
        }
        lastMouseX = x;
        lastMouseY = y;
        lastButtons = buttons;
        lastModifiers = modifiers;
    }
    // Runs for repeated events too, and takes the window's own downward y, not the flipped one.
    if (cursor) cursor->setPosition(Vector4(float(x), float(y), 1.0f, 0.0f));
    return true;
}

void cPerspective::killFocus()
{
    if (focusView) focusView->killFocus();
    focusView = nullptr;
}

void cPerspective::setFocus(IWindowComponent* child)
{
    // The cast yields null for a null child or one that is not a view, so either clears the focus.
    // Unlike killFocus, this does not notify the old view.
    focusView = dynamic_cast<IView*>(child);
}

void cPerspective::setMouseCapture(IWindowComponent* child)
{
    captureView = dynamic_cast<IView*>(child);
}

cBase* createPerspective()
{
    return new (std::nothrow) cPerspective();
}
