#pragma once
#include <cstdint>

#include "implementation/base/iresource.h"

// The device-resource state most resources keep: the renderer's record and
// the state flags, behind the four operations that reach them.
template <typename Interface, uint8_t INITIAL_FLAGS = 0>
class tResourceState : public Interface {
public:
    void setRenderData(void* data) override { renderData = data; }
    void* getRenderData() override { return renderData; }
    void setStateFlags(uint8_t flags) override { stateFlags = flags; }
    uint8_t getStateFlags() override { return stateFlags; }

protected:
    void* renderData = nullptr;
    uint8_t stateFlags = INITIAL_FLAGS;
};
