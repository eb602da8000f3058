#pragma once
// The fields the emitters exchange with their control scripts, looked up by
// name in the script's environment. A field of the wrong size is refused: the
// script's data would otherwise be read or written past its end.
#include <cstdint>

#include "implementation/kernel/log.h"
#include "implementation/script/iscriptenvironment.h"

// Writes a pointer-sized field; false (logged) when it is absent or not pointer-sized.
inline bool setEmitterPointerField(IScriptEnvironment* environment, const char* name, const void* pointer,
                                   const char* method)
{
    if (!environment || !environment->hasParameter(name)) {
        KLOG_ERR(MODULE_BASE, method, "Control script has no field %s", name);
        return false;
    }
    return environment->writeField(name, pointer, method);
}

// Reads a field of exactly sizeof(T) bytes into *out; false (logged) otherwise.
template <typename T>
bool getEmitterField(IScriptEnvironment* environment, const char* name, T* out, const char* method)
{
    if (!environment || !environment->hasParameter(name)) {
        KLOG_ERR(MODULE_BASE, method, "Control script has no field %s", name);
        return false;
    }
    return environment->readField(name, out, method);
}
