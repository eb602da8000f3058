/*
 * Gives a caller's tArray its zeroed storage and takes it back; init reads the data pointer before
 * setting it, so a new array has to arrive with that pointer null.
 */
#include "implementation/script/iscript.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "implementation/kernel/log.h"

void IScript::tArray::init(tArray* array, uint32_t n)
{
    if (!KCHECK(MODULE_SCRIPT, "IScript::tArray::init", array != nullptr)) return;
    void* ptr = array->data;
    if (!KCHECK(MODULE_SCRIPT, "IScript::tArray::init", ptr == NULL)) return;
    size_t bytes = size_t(n) * 16;
    // n of 0 allocates nothing and still succeeds, with data null and capacity 0.
    void* data = bytes ? std::aligned_alloc(16, bytes) : nullptr;
    if (bytes && !data) {
        KLOG_ERR(MODULE_SCRIPT, "IScript::tArray::init", "out of memory for %u elements", n);
        return;
    }
    if (data) std::memset(data, 0, bytes);
    array->data = data;
    array->capacity = data ? n : 0;
    array->count = 0;
    array->elementSize = 16;
    array->aligned = 1;
}

void IScript::tArray::freeArray(tArray* array)
{
    if (!array) return;
    array->count = 0;
    array->capacity = 0;
    // Both allocations go back through free; the flag says which one made it.
    std::free(array->data);
    // The null pointer lets init accept the array again and makes a second freeArray harmless.
    array->data = nullptr;
}
