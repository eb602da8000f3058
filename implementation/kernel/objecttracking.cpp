/*
 * Keeps process-wide lists of live objects, shaders and config resources, made by
 * initObjectTracking and deleted by shutdownObjectTracking. Outside that span the object and
 * shader calls do nothing or answer 0 or null, and getConfigResourceList returns null. The mutex
 * covers the live-object list alone.
 */
#include "implementation/kernel/objecttracking.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "implementation/base/iconfigresource.h"
#include "implementation/kernel/base.h"
#include "platform/os/files.h"

uint8_t debuggerPresent = 0;

namespace {

tCountedArray<cBase*>* liveObjects = nullptr;
// Objects are made and freed on the worker threads too (the music stream
// opens its files there): the list's growth must not race the main thread's.
std::mutex liveObjectsLock;
tCountedArray<IShader*>* deviceResources = nullptr;
cConfigResourceList* configResources = nullptr;
tDeviceResourceReloader deviceResourceReloader = nullptr;

} // namespace

void initObjectTracking()
{
    deviceResources = new tCountedArray<IShader*>();
    {
        const std::lock_guard<std::mutex> hold(liveObjectsLock);
        liveObjects = new tCountedArray<cBase*>();
    }
    configResources = new cConfigResourceList();
    debuggerPresent = platform::isDebuggerAttached() ? 1 : 0;
}

void shutdownObjectTracking()
{
    // Clear the pointer first: from here on constructors and destructors skip tracking.
    tCountedArray<cBase*>* objects = nullptr;
    {
        const std::lock_guard<std::mutex> hold(liveObjectsLock);
        objects = liveObjects;
        liveObjects = nullptr;
    }
    // Deleted outside the lock: no other thread can reach the list through the cleared pointer.
    delete objects;
    delete deviceResources;
    deviceResources = nullptr;
    cConfigResourceList* configs = configResources;
    // Cleared before the delete, so that anything asking for the list meanwhile gets null.
    configResources = nullptr;
    delete configs;
}

bool isObjectTrackingActive()
{
    const std::lock_guard<std::mutex> hold(liveObjectsLock);
    return liveObjects != nullptr;
}

void trackObject(cBase* object)
{
    const std::lock_guard<std::mutex> hold(liveObjectsLock);
    // Objects made before initObjectTracking or after shutdown are not listed.
    if (liveObjects) liveObjects->append(object);
}

void untrackObject(cBase* object)
{
    const std::lock_guard<std::mutex> hold(liveObjectsLock);
    if (liveObjects) liveObjects->removeKeepingOrder(object);
}

uint32_t getLiveObjectCount()
{
    const std::lock_guard<std::mutex> hold(liveObjectsLock);
    return liveObjects ? liveObjects->count : 0;
}

cBase* getLiveObject(uint32_t index)
{
    const std::lock_guard<std::mutex> hold(liveObjectsLock);
    // Each call locks for itself, so the list may change between getLiveObjectCount and this call.
    // An index past the end therefore gives null, and callers must check for it.
    return liveObjects && index < liveObjects->count ? (*liveObjects)[index] : nullptr;
}

void addDeviceResource(IShader* resource)
{
    if (deviceResources) deviceResources->append(resource);
}

void removeDeviceResource(IShader* resource)
{
    if (deviceResources) deviceResources->removeKeepingOrder(resource);
}

uint32_t getDeviceResourceCount()
{
    return deviceResources ? deviceResources->count : 0;
}

IShader* getDeviceResource(uint32_t index)
{
    return deviceResources && index < deviceResources->count ? (*deviceResources)[index] : nullptr;
}

void setDeviceResourceReloader(tDeviceResourceReloader reloader)
{
    deviceResourceReloader = reloader;
}

void reloadDeviceResources()
{
    // Does nothing until a subsystem has installed the reloader.
    if (!deviceResources || !deviceResourceReloader) return;
    for (uint32_t i = 0; i < deviceResources->count; ++i) deviceResourceReloader((*deviceResources)[i]);
}

cConfigResourceList* getConfigResourceList()
{
    return configResources;
}

void cConfigResourceList::add(IConfigResource* resource)
{
    resources.append(resource);
}

void cConfigResourceList::remove(IConfigResource* resource)
{
    // Unlike the other two lists, this one gives up its order on removal, so an index does not
    // stay with its resource.
    resources.removeSwappingLast(resource);
}

cConfigResourceList::~cConfigResourceList() = default;

void cConfigResourceList::reloadAll()
{
    // The count is read again each round, so a resource that load() appends is loaded too.
    for (uint32_t i = 0; i < resources.count; ++i) resources[i]->load();
}
