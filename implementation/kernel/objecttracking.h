#pragma once
#include <cstdint>

#include "implementation/kernel/countedarray.h"

class cBase;
class IConfigResource;
class IShader;

// The process-wide lists that let debug commands reach whole families of
// objects. They exist between initObjectTracking and shutdownObjectTracking.
void initObjectTracking();
void shutdownObjectTracking();

void trackObject(cBase* object);
void untrackObject(cBase* object);
uint32_t getLiveObjectCount();
cBase* getLiveObject(uint32_t index);
bool isObjectTrackingActive();

// Shaders, so that the debug reload can rebuild them on the device.
void addDeviceResource(IShader* resource);
void removeDeviceResource(IShader* resource);
uint32_t getDeviceResourceCount();
IShader* getDeviceResource(uint32_t index);
void reloadDeviceResources();

// Every live config resource, so that all of them can be read again.
class cConfigResourceList {
public:
    virtual void add(IConfigResource* resource);
    virtual void remove(IConfigResource* resource);
    virtual ~cConfigResourceList();
    virtual void reloadAll();

    uint32_t getCount() const { return resources.count; }
    IConfigResource* get(uint32_t index) const { return index < resources.count ? resources[index] : nullptr; }

private:
    tCountedArray<IConfigResource*> resources;
};

// Null outside initObjectTracking..shutdownObjectTracking.
cConfigResourceList* getConfigResourceList();

// 1 when a debugger was attached at initObjectTracking.
extern uint8_t debuggerPresent;

// Device-resource reloading needs the renderer and the shader classes; their
// subsystem installs the step that rebuilds one entry.
using tDeviceResourceReloader = void (*)(IShader* resource);
void setDeviceResourceReloader(tDeviceResourceReloader reloader);
