#pragma once
// Stand-ins around the window widgets: a script system that records the
// functions called, a render target and a renderer that record what the
// perspective and the views ask of them, and a component and a view that log
// the events they receive into one shared list.
#include <string>
#include <vector>

#include "implementation/base/nodestate.h"
#include "implementation/kernel/base.h"
#include "implementation/render/irendertarget.h"
#include "implementation/window/iperspective.h"
#include "implementation/window/iview.h"
#include "render/fakerender.h"
#include "script/scriptsystem.h"
#include "support/nullrendertarget.h"

namespace windowtest {

using tEventLog = std::vector<std::string>;

class cRecordingScriptSystem : public cScriptSystem {
public:
    int32_t callFunction(IScriptComponent*, const char* function, const char* text) override
    {
        calls.push_back(std::string(function) + " " + text);
        return 1;
    }
    std::vector<std::string> calls;
};

class cTestRenderTarget : public cNullRenderTarget {
public:
    explicit cTestRenderTarget(std::string name = "target") : name(std::move(name)) {}
    void insert(cDependencyGraph*, int32_t value) override { inserts.push_back(value); }
    void addObject(IWindowComponent* component) override { added.push_back(component); }
    void removeObject(IWindowComponent* component) override { removed.push_back(component); }

    std::string name;
    std::vector<int32_t> inserts;
    std::vector<IWindowComponent*> added;
    std::vector<IWindowComponent*> removed;
};

// The renderer calls a perspective makes, in order, naming render targets.
class cWindowRender : public rendertest::cRecordingRender {
public:
    void createRenderWindow(tPerspectiveWindowData* window, cPerspective*) override
    {
        log("createRenderWindow");
        created = window;
    }
    void updateRenderWindow(tPerspectiveWindowData* window) override
    {
        log("updateRenderWindow " + std::to_string(window->width) + "x" + std::to_string(window->height));
    }
    void destroyRenderWindow(tPerspectiveWindowData* window) override
    {
        log("destroyRenderWindow");
        destroyed = window;
    }
    void beginRenderWindow(tPerspectiveWindowData*) override { log("beginRenderWindow"); }
    void displayRenderTarget(IRenderTarget* target) override
    {
        log("displayRenderTarget " + static_cast<cTestRenderTarget*>(target)->name);
    }
    void displayScreenMesh(ICursor*) override { log("displayScreenMesh"); }
    void present() override { log("present"); }

    tPerspectiveWindowData* created = nullptr;
    tPerspectiveWindowData* destroyed = nullptr;
};

// A leaf component: logs its three event operations and, when asked to,
// takes every key.
class cTestComponent : public IWindowComponent {
public:
    cTestComponent(tEventLog* events, std::string name) : events(events), name(std::move(name)) {}
    bool handleKeyevent(uint16_t keyCode, uint8_t keyState, uint8_t modifiers) override
    {
        events->push_back(name + " key " + std::to_string(keyCode));
        return takeKeys || IWindowComponent::handleKeyevent(keyCode, keyState, modifiers);
    }
    void onMouseMove(int16_t px, int16_t py, uint8_t buttons) override { log("move", px, py, buttons); }
    void onMousePress(int16_t px, int16_t py, uint8_t buttons) override { log("press", px, py, buttons); }
    void onMouseRelease(int16_t px, int16_t py, uint8_t buttons) override { log("release", px, py, buttons); }
    void log(const char* what, int16_t px, int16_t py, uint8_t buttons)
    {
        events->push_back(name + " " + what + " " + std::to_string(px) + "," + std::to_string(py) + " " +
                          std::to_string(buttons));
    }

    tEventLog* events;
    std::string name;
    bool takeKeys = false;
};

// A view in two parts like the real ones; its render target exists while it
// lies in a perspective (when it is given one to show).
class cTestView : public IView, public cBase {
public:
    cTestView(tEventLog* events, std::string name, bool withTarget = true)
        : events(events), name(std::move(name)), target(this->name), withTarget(withTarget)
    {
        classId = ClassID::VIEW3D;
    }
    void print() override {}
    void echo() override {}
    bool handleKeyevent(uint16_t keyCode, uint8_t keyState, uint8_t modifiers) override
    {
        events->push_back(name + " key " + std::to_string(keyCode));
        return takeKeys || IView::handleKeyevent(keyCode, keyState, modifiers);
    }
    bool handleMouseevent(int16_t px, int16_t py, int32_t extra, uint8_t buttons, uint8_t modifiers) override
    {
        events->push_back(name + " mouse " + std::to_string(px) + "," + std::to_string(py) + " " +
                          std::to_string(buttons));
        return IView::handleMouseevent(px, py, extra, buttons, modifiers);
    }
    void setPerspective(IPerspective* newPerspective) override
    {
        perspective = newPerspective;
        ++nSetPerspective;
        current = perspective && withTarget ? &target : nullptr;
    }
    IRenderTarget* getRenderTarget() override { return current; }
    IPerspective* getPerspective() override { return perspective; }
    void setScriptComponent(IScriptComponent* component) override { script = component; }
    IScriptComponent* getScriptComponent() override { return script; }

    tEventLog* events;
    std::string name;
    cTestRenderTarget target;
    bool withTarget;
    cTestRenderTarget* current = nullptr;
    IPerspective* perspective = nullptr;
    IScriptComponent* script = nullptr;
    int nSetPerspective = 0;
    bool takeKeys = false;
};

} // namespace windowtest
