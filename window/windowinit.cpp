/*
 * Connects the window classes to the kernel in two ways: a table of factories by class id, and a
 * set of callbacks through which perspectives and views are driven. Start-up registers the table
 * and then installs the callbacks; shutdown undoes both in the opposite order.
 */
#include "window/windowinit.h"

#include "implementation/kernel/kernelcontext.h"
#include "implementation/window/iview.h"
#include "implementation/window/perspectivecalls.h"
#include "window/perspective.h"
#include "window/views.h"
#include "window/widgets.h"

namespace {

using R = tRegistration;

// The same array serves registration, unregistration and windowClassTable, so a new class needs
// just one row here. It has static storage, so a pointer to it stays valid for the whole run.
const tKernelClassRow classes[] = {
    {ClassID::PERSPECTIVE, R::FACTORY, createPerspective}, {ClassID::VIEW2D, R::FACTORY, createView2d},
    {ClassID::VIEW3D, R::FACTORY, createView3d},           {ClassID::VIEW_GRAPH, R::FACTORY, createViewGraph},
    {ClassID::WINDOW_BUTTON, R::FACTORY, createButton},    {ClassIDs::INPUT_FIELD, R::FACTORY, createInputField},
};

// The kernel's window procedure and input service reach the perspective and
// the views through these.
tPerspectiveCalls windowCalls()
{
    // The lambdas capture nothing and only forward. They pass their pointers on unchecked, so
    // callers must supply a live perspective or view.
    tPerspectiveCalls calls;
    calls.setWindowPosition = [](cPerspective* p, int32_t x, int32_t y) { p->setWindowPosition(x, y); };
    calls.setWindowSize = [](cPerspective* p, uint16_t width, uint16_t height) { p->setWindowSize(width, height); };
    calls.activate = [](cPerspective* p) { p->onActivate(); };
    calls.deactivate = [](cPerspective* p) { p->onDeactivate(); };
    calls.onKeyEvent = [](cPerspective* p, uint16_t keyCode, uint8_t keyState, uint8_t modifiers) {
        return p->handleKeyevent(keyCode, keyState, modifiers);
    };
    // The wheel value travels in the handler's third argument, between the position and the
    // buttons.
    calls.onMouseEvent = [](cPerspective* p, int16_t x, int16_t y, int16_t wheel, uint8_t buttons, uint8_t modifiers) {
        return p->handleMouseevent(x, y, wheel, buttons, modifiers);
    };
    // The display set-up's cursor state is the window mode: 0, every view follows the window.
    calls.setCursorState = [](cPerspective* p, int32_t value) { p->setWindowMode(value); };
    calls.setView = [](cPerspective* p, uint8_t index, IView* view) { p->setView(index, view); };
    calls.getViewSize = [](IView* view, uint16_t& width, uint16_t& height) { view->getSize(width, height); };
    calls.setViewSize = [](IView* view, uint16_t width, uint16_t height) { view->setSize(width, height); };
    calls.setViewPosition = [](IView* view, int16_t x, int16_t y) { view->setPosition(x, y); };
    return calls;
}

} // namespace

void initWindow()
{
    registerKernelClasses(classes);
    perspectiveCalls() = windowCalls();
}

void shutdownWindow()
{
    // Replaces the callbacks with a default-constructed set before the classes are unregistered,
    // so the forwarders are gone by the time their classes are.
    perspectiveCalls() = tPerspectiveCalls{};
    unregisterKernelClasses(classes);
}

tKernelClassTable windowClassTable()
{
    // The count is taken from the array itself and follows when rows are added or removed.
    return {classes, int32_t(std::size(classes))};
}
