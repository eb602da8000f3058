#pragma once
#include <cstdint>
#include <cstdlib>
#include <type_traits>

#include "implementation/kernel/countedarray.h"
#include "platform/d3d9/d3d9.h"

class IResource;

// Every resource the renderer has bound and every device object it made for
// them, with sizes for the memory report. A reset releases them all at once.
class cWin32DX9RenderResourceContainer {
public:
    enum : uint32_t { KIND_TEXTURE = 0, KIND_GEOMETRY = 1, KIND_RENDER_TARGET = 2, KIND_SHADER = 3 };
    struct tEntry {
        void* object;
        uint32_t size;
        uint32_t kind;
    };

    virtual ~cWin32DX9RenderResourceContainer() = default;
    // Index of the existing entry, or the new count after appending.
    virtual uint32_t addResource(IResource* resource);
    virtual void removeResource(IResource* resource);
    // A null object means a creation failed without an object: the program
    // cannot draw and ends with the minimum-requirements message.
    virtual void addDeviceObject(IUnknown* object, uint32_t size, uint32_t kind);
    virtual void removeDeviceObject(IUnknown* object);
    virtual void releaseAll();
    virtual void print();
    // Unbinds and forgets every resource whose render data is `data` (a
    // record several resources share), so that nothing frees it again.
    void forgetRenderData(void* data);

    uint32_t getResourceCount() const { return resources.count; }
    uint32_t getDeviceObjectCount() const { return unknowns.count; }

private:
    tCountedArray<tEntry, uint32_t> resources;
    tCountedArray<tEntry, uint32_t> unknowns;
};

// Render data records (textures, geometries, shaders, render targets) are plain
// zeroed blocks, so the container can free any of them without knowing its kind.
template <typename T>
T* allocRenderData()
{
    static_assert(std::is_trivially_copyable_v<T>);
    return static_cast<T*>(std::calloc(1, sizeof(T)));
}
inline void freeRenderData(void* data) { std::free(data); }
