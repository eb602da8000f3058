#pragma once
#include <cstdint>

#include "implementation/base/nodestate.h"
#include "implementation/kernel/iinputcomponent.h"

// Any key or joystick input ends the cut scene: the pressed code goes into
// the cut scene's `keyPressed`, which its script polls.
class cBrevoldTrackCutSceneScriptInputComponent : public tNodeState<IInputComponent> {
public:
    static constexpr uint16_t ANY_KEY = 255;
    static constexpr uint16_t ANY_JOYSTICK = 299;

    void print() override {}
    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override
    {
        valid = 1;
        return true;
    }
    void setObject(cObject*) override {}
    uint16_t getNKeymap() override { return 2; }
    uint16_t getKeymapCode(uint16_t binding) override;
    uint8_t getControlState(uint16_t binding) override;
    void handleKeyevent(uint16_t binding, uint8_t keyState) override;
    void handleMouseevent(uint16_t, float) override {}
    void handleAxisevent(uint16_t, float) override {}

    void setTarget(int32_t* keyPressed) { target = keyPressed; }

private:
    int32_t* target = nullptr;
};
