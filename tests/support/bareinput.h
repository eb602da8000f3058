#pragma once
// An input service without devices: enough for the scope bookkeeping, which
// is what cameras and the camera container use of it.
#include <cstdint>

#include "implementation/kernel/iinput.h"

class cBareInput : public IInput {
public:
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
    void setActiveScope(uint8_t index) override { activeScope = index; }
    void captureMouse() override {}
    void releaseMouse() override {}
    void setWindow(cPerspective*, platform::tWindow*) override {}
    uint8_t getNumJoysticks() override { return 0; }
    IJoystick* getJoystick(uint8_t) override { return nullptr; }
    void setActiveJoystick(IJoystick*) override {}
    void setCursorPosition(int32_t, int32_t) override {}
    char characterOfKey(uint8_t) override { return 0; }
};
