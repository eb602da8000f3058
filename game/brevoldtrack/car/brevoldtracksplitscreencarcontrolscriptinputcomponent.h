#pragma once
#include <cstdint>

#include "implementation/base/nodestate.h"
#include "implementation/kernel/iinputcomponent.h"

class cBrevoldTrackCarControlScriptInputComponent;

// Two cars on one screen share one input scope, whose single active
// component must serve both: this one lists the first car's entries and then
// the second's, and hands each event to the keymap the entry came from. It
// does not own the two keymaps.
class cBrevoldTrackSplitScreenCarControlScriptInputComponent : public tNodeState<IInputComponent> {
public:
    cBrevoldTrackSplitScreenCarControlScriptInputComponent();
    ~cBrevoldTrackSplitScreenCarControlScriptInputComponent() override;
    cBrevoldTrackSplitScreenCarControlScriptInputComponent(const cBrevoldTrackSplitScreenCarControlScriptInputComponent&) = delete;
    cBrevoldTrackSplitScreenCarControlScriptInputComponent& operator=(const cBrevoldTrackSplitScreenCarControlScriptInputComponent&) =
        delete;

    void print() override {}
    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override
    {
        valid = 1;
        return true;
    }
    void setObject(cObject*) override {}
    uint16_t getNKeymap() override { return nKeymap; }
    uint16_t getKeymapCode(uint16_t index) override;
    uint8_t getControlState(uint16_t index) override;
    bool reservedQuery(int32_t index) override { return getControllerID(uint16_t(index)); }
    void handleKeyevent(uint16_t index, uint8_t event) override;
    void handleMouseevent(uint16_t, float) override {}
    void handleAxisevent(uint16_t index, float value) override { handleJoystickAxis(index, value); }

    // True for an entry of the second car.
    bool getControllerID(uint16_t index);
    void handleJoystickAxis(uint16_t index, float value);

    // Note the order: the second car's keymap comes first.
    void mergeKeymaps(cBrevoldTrackCarControlScriptInputComponent* second, cBrevoldTrackCarControlScriptInputComponent* first,
                      void* target);

    uint8_t getNFirst() const { return nFirst; }
    uint8_t getNSecond() const { return nSecond; }

private:
    void freeArrays();

    cBrevoldTrackCarControlScriptInputComponent* firstKeymap = nullptr;
    cBrevoldTrackCarControlScriptInputComponent* secondKeymap = nullptr;
    uint16_t* codes = nullptr;
    uint8_t* modifiers = nullptr;
    uint8_t* controllerIds = nullptr;
    uint8_t nKeymap = 0;
    uint8_t nFirst = 0;
    uint8_t nSecond = 0;
};
