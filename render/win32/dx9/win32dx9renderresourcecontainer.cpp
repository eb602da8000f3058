/*
 * Keeps one list of bound resources and one of device objects, and tears both down together in
 * releaseAll. The lists share an entry type and a linear search by pointer, so adding a listed
 * pointer again changes nothing. Removing an entry only forgets it, while releaseAll also releases
 * the device objects and frees the render data records.
 */
#include "render/win32/dx9/win32dx9renderresourcecontainer.h"

#include <cstdlib>

#include "implementation/base/iresource.h"
#include "implementation/kernel/log.h"
#include "kernel/win32/global.h"

namespace {

// The signed 64-bit result leaves room for -1 beside the full range of uint32_t indexes, so
// callers test the sign before narrowing.
int64_t findEntry(const tCountedArray<cWin32DX9RenderResourceContainer::tEntry, uint32_t>& list, const void* object)
{
    for (uint32_t i = 0; i < list.count; ++i)
        if (list.items[i].object == object) return int64_t(i);
    return -1;
}

} // namespace

uint32_t cWin32DX9RenderResourceContainer::addResource(IResource* resource)
{
    KASSERT(MODULE_RENDER, "cWin32DX9RenderResourceContainer::addResource", resource != NULL);
    int64_t found = findEntry(resources, resource);
    if (found >= 0) return uint32_t(found);
    resources.append(tEntry{resource, 0, 0});
    return resources.count;
}

void cWin32DX9RenderResourceContainer::removeResource(IResource* resource)
{
    int64_t found = findEntry(resources, resource);
    if (found >= 0) resources.eraseKeepingOrder(uint32_t(found));
}

void cWin32DX9RenderResourceContainer::addDeviceObject(IUnknown* object, uint32_t size, uint32_t kind)
{
    if (!object) {
        KLOG_ERR(MODULE_RENDER, "cWin32DX9RenderResourceContainer::addDeviceObject",
                 "Your system does not meet the minimum system requirements.");
        showMessageBox("DirectX Error", "Your system does not meet the minimum system requirements.");
        std::exit(1);
    }
    if (findEntry(unknowns, object) >= 0) return;
    unknowns.append(tEntry{object, size, kind});
}

void cWin32DX9RenderResourceContainer::removeDeviceObject(IUnknown* object)
{
    // No Release happens here, so that reference is still the caller's to give up.
    int64_t found = findEntry(unknowns, object);
    if (found >= 0) unknowns.eraseKeepingOrder(uint32_t(found));
}

void cWin32DX9RenderResourceContainer::releaseAll()
{
    for (uint32_t i = 0; i < unknowns.count; ++i) {
        static_cast<IUnknown*>(unknowns.items[i].object)->Release();
        unknowns.items[i].object = nullptr;
    }
    unknowns.clear();

    // Textures whose bind failed share the error texture's record: each record
    // is freed once however many resources point at it.
    tCountedArray<void*, uint32_t> freed;
    for (uint32_t i = 0; i < resources.count; ++i) {
        auto* resource = static_cast<IResource*>(resources.items[i].object);
        if (!resource) continue;
        resource->setStateFlags(resource->getStateFlags() & uint8_t(~RESOURCE_BINDED));
        if (void* data = resource->getRenderData()) {
            if (freed.find(data) < 0) {
                freeRenderData(data);
                freed.append(data);
            }
            // Sharers that skip the free still lose their pointer here, so none keeps a freed
            // record.
            resource->setRenderData(nullptr);
        }
    }
    resources.clear();
}

void cWin32DX9RenderResourceContainer::forgetRenderData(void* data)
{
    // A null argument would otherwise match resources that have no render data and drop them from
    // the list.
    if (!data) return;
    // Walking down from the end is what makes erasing inside the loop work: removal at i shifts
    // only entries already visited. With count 3 the indexes run 2, 1, 0.
    for (uint32_t i = resources.count; i-- > 0;) {
        auto* resource = static_cast<IResource*>(resources.items[i].object);
        if (!resource || resource->getRenderData() != data) continue;
        resource->setRenderData(nullptr);
        resource->setStateFlags(resource->getStateFlags() & uint8_t(~RESOURCE_BINDED));
        resources.eraseKeepingOrder(i);
    }
}

void cWin32DX9RenderResourceContainer::print()
{
    const char* method = "cWin32DX9RenderResourceContainer::print";
    KLOG_PRINT(MODULE_RENDER, method, "%d unknowns, %d resources", int(unknowns.count), int(resources.count));
    uint64_t sums[3] = {0, 0, 0};
    // Shaders have kind 3, so they are left out of the sums but still counted among the unknowns
    // above. The test also keeps the index inside the array.
    for (uint32_t i = 0; i < unknowns.count; ++i)
        if (unknowns.items[i].kind < 3) sums[unknowns.items[i].kind] += unknowns.items[i].size;
    static const char* const names[3] = {"texture", "geometry", "render target"};
    uint64_t total = 0;
    for (int kind = 0; kind < 3; ++kind) {
        uint64_t sum = sums[kind];
        total += sum;
        // Shifts and masks split the byte count into units of 1024: 3500000 bytes print as 3Mb
        // 345kB 992b.
        KLOG_PRINT(MODULE_RENDER, method, "%dMb %dkB %db used by %s", int(sum >> 20), int((sum >> 10) & 1023),
                   int(sum & 1023), names[kind]);
    }
    KLOG_PRINT(MODULE_RENDER, method, "Total memory usage: %dMb %dkB %db", int(total >> 20), int((total >> 10) & 1023),
               int(total & 1023));
}
