#pragma once
#include <cstdint>

#include "implementation/kernel/base.h"

// What a tool asks of the tool application: whether it has a window, its size
// and its title. Each tool has its own class answering constants.
class cApplicationDescriptor : public cBase {
public:
    cApplicationDescriptor() { classId = ClassID::APPLICATION_DESCRIPTOR; }
    void print() override {}
    virtual bool hasWindow() = 0;
    virtual uint16_t width() = 0;
    virtual uint16_t height() = 0;
    virtual const char* title() = 0;
};

// The descriptor of a tool number, or null for the tools that have none
// (the ini converter and the geometry optimiser). Owned by the caller.
cApplicationDescriptor* createApplicationDescriptor(uint32_t toolNumber);
