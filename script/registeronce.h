#pragma once
#include <new>

#include "script/nativestructcontainer.h"
#include "script/scriptsystem.h"

// Registrations that last for the process: a name already taken keeps what it
// has (a second game object finds its scripts there), and the registry owns
// what it takes; what it refuses is deleted.
template <typename Resource>
void registerScriptResourceOnce(cScriptSystem* scripts, const char* name)
{
    if (!scripts || scripts->getScriptResource(name)) return;
    auto* resource = new (std::nothrow) Resource();
    if (!resource) return;
    scripts->registerScriptResource(resource, name);
    if (scripts->getScriptResource(name) != resource) delete resource;
}

template <typename Description>
void registerNativeStructOnce(cNativeStructContainer* structs, const char* name)
{
    if (!structs || structs->getStruct(name)) return;
    auto* description = new (std::nothrow) Description();
    if (!description) return;
    structs->registerStruct(description, name);
    if (structs->getStruct(name) != description) delete description;
}
