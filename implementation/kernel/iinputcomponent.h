#pragma once
#include <cstdint>

#include "implementation/base/idependencynode.h"

class cObject;

// Receives the input of one scope while it is that scope's active component.
// Binding i has a key code and the modifier mask it needs (0xFF any).
class IInputComponent : public IDependencyNode {
public:
    IInputComponent() { classId = ClassID::INPUT_COMPONENT; }
    virtual void setObject(cObject* owner) = 0;
    virtual uint16_t getNKeymap() = 0;
    virtual uint16_t getKeymapCode(uint16_t binding) = 0;
    virtual uint8_t getControlState(uint16_t binding) = 0;
    virtual bool reservedQuery(int32_t) { return false; }
    // `binding` is the binding's index, or for bindings on every key or every
    // control the event's own code.
    virtual void handleKeyevent(uint16_t binding, uint8_t keyState) = 0;
    virtual void handleMouseevent(uint16_t binding, float value) = 0;
    virtual void handleAxisevent(uint16_t binding, float value) = 0;
    virtual void reservedHook() {}
};
