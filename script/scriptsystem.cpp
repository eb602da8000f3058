/*
 * Keeps a list of named script resources and a list of components, and runs scripts through the
 * components bound to them. Each run goes from component to resource to script and is skipped when
 * one of these is null or the script is disabled. State and environment are read from the
 * component, so the system stores nothing per run. The free functions at the end look the system
 * up as a service on each call.
 */
#include "script/scriptsystem.h"

#include <cstddef>
#include <cstring>

#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/script/iscript.h"
#include "implementation/script/iscriptcomponent.h"

namespace {

// A null at either step gives null, so callers test one pointer. A script found also proves the
// component non-null, which is why they use it afterwards without a check.
IScript* scriptOf(IScriptComponent* component)
{
    IScriptResource* resource = component ? component->getResource() : nullptr;
    return resource ? resource->getScript() : nullptr;
}

} // namespace

cScriptSystem::cScriptSystem()
{
    classId = ClassID::SCRIPT_SYSTEM;
}

cScriptSystem::~cScriptSystem()
{
    for (uint32_t i = 0; i < resources.count; ++i) {
        IScriptResource* resource = resources[i].resource;
        // One resource may be registered under several names, so its later entries are cleared
        // before it is deleted. With resources A, B, A, the first turn deletes A, the second B,
        // and the third deletes null but still frees its name.
        for (uint32_t j = i + 1; j < resources.count; ++j)
            if (resources[j].resource == resource) resources[j].resource = nullptr;
        delete resource;
        delete[] resources[i].name;
    }
}

void cScriptSystem::addScriptComponent(IScriptComponent* component)
{
    if (!KCHECK(MODULE_SCRIPT, "cScriptSystem::addScriptComponent", component != NULL)) return;
    if (!components.append(component))
        KLOG_ERR(MODULE_SCRIPT, "cScriptSystem::addScriptComponent", "out of memory");
}

uint32_t cScriptSystem::getNScriptComponent()
{
    return components.count;
}

void cScriptSystem::removeScriptComponent(IScriptComponent* component)
{
    // Adding does not look for duplicates, so removal repeats until no entry for the component is
    // left.
    while (components.removeKeepingOrder(component)) {
    }
}

// The first registration of a name wins; a repeat is ignored, with a warning if it brings a
// different resource. An entered resource is deleted by the destructor unless it is unregistered
// first.
void cScriptSystem::registerScriptResource(IScriptResource* resource, const char* scriptName)
{
    const char* method = "cScriptSystem::registerScriptResource";
    if (!KCHECK(MODULE_SCRIPT, method, resource != NULL)) return;
    if (!KCHECK(MODULE_SCRIPT, method, scriptName != NULL)) return;
    for (uint32_t i = 0; i < resources.count; ++i) {
        if (std::strcmp(resources[i].name, scriptName) != 0) continue;
        if (resources[i].resource != resource)
            KLOG_WRN(MODULE_SCRIPT, method, "A different resource already registered with name <%s>", scriptName);
        return;
    }
    char* copy = duplicateString(scriptName);
    if (!resources.append(tEntry{resource, copy})) {
        delete[] copy;
        KLOG_ERR(MODULE_SCRIPT, method, "out of memory for <%s>", scriptName);
    }
}

// Drops every name of the resource but does not delete it, so freeing it falls back to the caller.
void cScriptSystem::unregisterScriptResource(IScriptResource* resource)
{
    if (!KCHECK(MODULE_SCRIPT, "cScriptSystem::unregisterScriptResource", resource != NULL)) return;
    for (uint32_t i = 0; i < resources.count;) {
        if (resources[i].resource == resource) {
            delete[] resources[i].name;
            // The last entry moves into slot i, so i stays put and that entry is tested next.
            resources.eraseSwappingLast(i);
        } else {
            ++i;
        }
    }
}

IScriptResource* cScriptSystem::getScriptResource(const char* scriptName)
{
    if (!scriptName) return nullptr;
    for (uint32_t i = 0; i < resources.count; ++i)
        if (std::strcmp(resources[i].name, scriptName) == 0) return resources[i].resource;
    return nullptr;
}

// Initialises at once instead of on the first pass. The state becomes running, so the next execute
// steps rather than initialising again.
void cScriptSystem::initScript(IScriptComponent* component)
{
    IScript* script = scriptOf(component);
    if (!script || script->isDisabled()) return;
    script->init(component->getEnvironment());
    component->setState(SCRIPT_STATE_RUNNING);
}

void cScriptSystem::exitScript(IScriptComponent* component)
{
    IScript* script = scriptOf(component);
    if (!script || script->isDisabled()) return;
    script->exit(component->getEnvironment());
}

void cScriptSystem::execute(IScriptComponent* component)
{
    IScript* script = scriptOf(component);
    if (!script || script->isDisabled()) return;
    IScriptEnvironment* environment = component->getEnvironment();
    switch (component->getState()) {
    case SCRIPT_STATE_INIT:
        // The first pass initialises and does not step.
        script->init(environment);
        component->setState(SCRIPT_STATE_RUNNING);
        break;
    case SCRIPT_STATE_RUNNING:
        script->step(environment);
        break;
    case SCRIPT_STATE_EXITING:
        script->exit(environment);
        break;
    case SCRIPT_STATE_RESERVED:
        KLOG_WRN(MODULE_SCRIPT, "cScriptSystem::execute", "TODO implement it");
        break;
    default:
        break;
    }
}

// A result of 0 may also mean that no call was made.
int32_t cScriptSystem::callFunction(IScriptComponent* component, const char* function, const char* text)
{
    IScript* script = scriptOf(component);
    if (!script || script->isDisabled()) return 0;
    return script->callFunction(component->getEnvironment(), function, text);
}

IScriptComponent* cScriptSystem::getScriptComponent(uint32_t index)
{
    uint32_t nComponent = components.count;
    if (!KCHECK(MODULE_SCRIPT, "cScriptSystem::getScriptComponent", index < nComponent)) return nullptr;
    return components[index];
}

cBase* createScriptSystem()
{
    return new cScriptSystem();
}

IScriptComponent* getScriptComponent(uint32_t index)
{
    auto* system = kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM);
    return system ? system->getScriptComponent(index) : nullptr;
}

uint32_t getNScriptComponent()
{
    auto* system = kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM);
    return system ? system->getNScriptComponent() : 0;
}
