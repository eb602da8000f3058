#pragma once
#include "implementation/script/iscriptenvironment.h"

// A field that a game's script may leave out: null, and quiet, when it is
// absent or there is no environment; present with another type or size, it is
// refused with the accessors' one logged error.
template <typename T>
T* optionalField(IScriptEnvironment* environment, const char* name, const char* method = nullptr)
{
    return environment && name && environment->hasParameter(name) ? environment->fieldAddress<T>(name, method)
                                                                  : nullptr;
}
