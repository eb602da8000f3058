#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "implementation/kernel/iinputcomponent.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/window/perspectivecalls.h"
#include "kernel/dependencysolver.h"
#include "kernel/scheduler.h"
#include "kernel/win32/global.h"
#include "kernel/win32/input.h"
#include "platform/input/inject.h"
#include "platform/window/window.h"

// An input component that records what it receives, with a fixed key map.
class cRecordingComponent : public IInputComponent {
public:
    struct tBinding {
        uint16_t code;
        uint8_t modifiers;
    };
    struct tEvent {
        char kind; // 'k' key, 'm' mouse, 'a' axis
        uint16_t binding;
        float value;
        bool operator==(const tEvent& o) const { return kind == o.kind && binding == o.binding && value == o.value; }
    };
    explicit cRecordingComponent(std::vector<tBinding> map = {}) : bindings(std::move(map)) {}
    void print() override {}
    void echo() override {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override { return true; }
    tGraphNodeData* getGraphNodeData() override { return nullptr; }
    void setGraphNodeData(tGraphNodeData*) override {}
    bool isValid() override { return true; }
    void invalidate() override {}
    void validate() override {}
    void setObject(cObject*) override {}
    uint16_t getNKeymap() override { return uint16_t(bindings.size()); }
    uint16_t getKeymapCode(uint16_t i) override { return bindings[i].code; }
    uint8_t getControlState(uint16_t i) override { return bindings[i].modifiers; }
    void handleKeyevent(uint16_t b, uint8_t state) override { events.push_back({'k', b, float(state)}); }
    void handleMouseevent(uint16_t b, float v) override { events.push_back({'m', b, v}); }
    void handleAxisevent(uint16_t b, float v) override { events.push_back({'a', b, v}); }

    std::vector<tBinding> bindings;
    std::vector<tEvent> events;
};

// Records what the window code tells the perspective.
struct tPerspectiveLog {
    std::vector<std::string> calls;
    static tPerspectiveLog*& current()
    {
        static tPerspectiveLog* log = nullptr;
        return log;
    }
};

// A scheduler whose stop is counted.
class cCountingScheduler : public cScheduler {
public:
    void stop() override { ++stops; }
    int stops = 0;
};

// A solver that only records pause and resume.
class cPauseSolver : public IDependencySolver {
public:
    void setGraph(cDependencyGraph*) override {}
    void resolve(uint32_t, uint32_t) override {}
    void enableClassFilter() override { paused = true; }
    void disableClassFilter() override { paused = false; }
    void addFilterClass(ClassID) override {}
    void clearFilterClasses() override {}
    bool paused = false;
};

// The kernel's window and input services over a headless video system, with
// one shown window whose perspective is a stand-in.
struct WindowInputTest : ::testing::Test {
    cWin32Global* global = nullptr;
    cWin32Input* input = nullptr;
    cCountingScheduler* scheduler = nullptr;
    cPauseSolver* solver = nullptr;
    platform::tWindowHandle window = nullptr;
    tPerspectiveLog perspectiveLog;
    int perspectiveStorage = 0;
    cPerspective* perspective = reinterpret_cast<cPerspective*>(&perspectiveStorage);

    void SetUp() override
    {
        createKernelContext();
        scheduler = new cCountingScheduler();
        solver = new cPauseSolver();
        setKernelService(ClassID::SCHEDULER, scheduler);
        setKernelService(ClassID::DEPENDENCY_SOLVER, solver);
        global = new cWin32Global();
        setKernelService(ClassID::GLOBAL, global);
        input = new cWin32Input();
        setKernelService(ClassID::INPUT, input);
        installPerspectiveCalls();
        window = platform::createWindow("test", 0, 0, 640, 480, 0);
        ASSERT_NE(window, nullptr);
        global->addPerspective(perspective, window);
        pump();
    }
    void TearDown() override
    {
        pump();
        platform::destroyWindow(window);
        perspectiveCalls() = tPerspectiveCalls{};
        tPerspectiveLog::current() = nullptr;
        unregisterKernelClass(ClassID::INPUT);
        unregisterKernelClass(ClassID::GLOBAL);
        unregisterKernelClass(ClassID::DEPENDENCY_SOLVER);
        unregisterKernelClass(ClassID::SCHEDULER);
        destroyKernelContext();
    }
    void pump() { platform::pumpMessages(); }
    // One pass of the input service after the injected events.
    void pass()
    {
        pump();
        input->resolve();
    }
    // A new input service, made while the old one still holds the devices open.
    void renewInput()
    {
        cWin32Input* old = input;
        input = new cWin32Input();
        setKernelService(ClassID::INPUT, input);
        delete old;
    }
    void key(uint8_t scanCode, bool down) { platform::injectKey(window, scanCode, down); }

    void installPerspectiveCalls()
    {
        tPerspectiveLog::current() = &perspectiveLog;
        tPerspectiveCalls& calls = perspectiveCalls();
        calls.activate = [](cPerspective*) { tPerspectiveLog::current()->calls.push_back("activate"); };
        calls.deactivate = [](cPerspective*) { tPerspectiveLog::current()->calls.push_back("deactivate"); };
        calls.setWindowSize = [](cPerspective*, uint16_t w, uint16_t h) {
            tPerspectiveLog::current()->calls.push_back("size " + std::to_string(w) + "x" + std::to_string(h));
        };
        calls.setWindowPosition = [](cPerspective*, int32_t x, int32_t y) {
            tPerspectiveLog::current()->calls.push_back("position " + std::to_string(x) + "," + std::to_string(y));
        };
        calls.onKeyEvent = [](cPerspective*, uint16_t k, uint8_t s, uint8_t m) {
            tPerspectiveLog::current()->calls.push_back("key " + std::to_string(k) + " " + std::to_string(s) + " " +
                                                        std::to_string(m));
            return true;
        };
        calls.setViewSize = [](IView*, uint16_t w, uint16_t h) {
            tPerspectiveLog::current()->calls.push_back("view size " + std::to_string(w) + "x" + std::to_string(h));
        };
        calls.setViewPosition = [](IView*, int16_t x, int16_t y) {
            tPerspectiveLog::current()->calls.push_back("view at " + std::to_string(x) + "," + std::to_string(y));
        };
        calls.getViewSize = [](IView*, uint16_t& w, uint16_t& h) {
            w = 1024;
            h = 768;
        };
    }
    bool logged(const std::string& call) const
    {
        for (auto& c : perspectiveLog.calls)
            if (c == call) return true;
        return false;
    }
};
