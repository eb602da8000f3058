#pragma once
#include <cstdint>

// State flags of a device resource.
enum : uint8_t {
    RESOURCE_LOADED = 1,   // CPU data loaded or built (also after a failed load)
    RESOURCE_BINDED = 2,   // the renderer holds a device copy
    RESOURCE_DIRTY = 4,    // dynamic data changed; uploaded again before the next draw
    RESOURCE_RELOADED = 8  // read again from its file; re-created on the device when next set
};

// The device-resource part of every texture, geometry, shader and render target:
// the renderer's opaque record and the state flags.
class IResource {
public:
    virtual ~IResource() = default;
    virtual void setRenderData(void* data) = 0;
    virtual void* getRenderData() = 0;
    virtual void setStateFlags(uint8_t flags) = 0;
    virtual uint8_t getStateFlags() = 0;
    virtual void setRenderDebugMessage(const char* text) = 0;
};
