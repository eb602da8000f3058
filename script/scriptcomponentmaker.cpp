/*
 * Wraps the kernel's object factory so that callers get either a component already bound to its
 * resource or null with one log line. Both makers create by class id and finish with setResource.
 * Insertion adds the graph links before calling the component's own insert, and release works back
 * from the component to its resource.
 */
#include "script/scriptcomponentmaker.h"

#include "implementation/base/idependencynode.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/script/iscript.h"
#include "implementation/script/iscriptcomponent.h"
#include "kernel/dependencygraph.h"
#include "script/scriptsystem.h"

IScriptComponent* makeScriptComponent(IScriptResource* resource, const char* name, const char* method)
{
    // A null resource skips the factory and ends in the same failure path, where deleting null
    // does nothing.
    auto* component = resource ? createKernelObject<IScriptComponent>(ClassID::SCRIPT_COMPONENT) : nullptr;
    if (!component) {
        KLOG_ERR(MODULE_SCRIPT, method, "Cannot make the script component%s%s", name ? " " : "", name ? name : "");
        delete resource;
        return nullptr;
    }
    if (name) component->setName(name);
    component->setResource(resource);
    return component;
}

IScriptComponent* makeRegisteredScriptComponent(const char* scriptName, const char* method)
{
    auto* scripts = kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM);
    IScriptResource* resource = scripts && scriptName ? scripts->getScriptResource(scriptName) : nullptr;
    // A missing service, a null name and an unknown name all end in this one log line.
    if (!resource) {
        KLOG_ERR(MODULE_SCRIPT, method, "Script not found with name <%s>", scriptName ? scriptName : "");
        return nullptr;
    }
    auto* component = createKernelObject<IScriptComponent>(ClassID::SCRIPT_COMPONENT);
    if (!component) {
        KLOG_ERR(MODULE_SCRIPT, method, "Cannot make the script component of <%s>", scriptName);
        return nullptr;
    }
    component->setResource(resource);
    return component;
}

void insertScriptComponent(IScriptComponent* component, cDependencyGraph* graph, IDependencyNode* after,
                           IDependencyNode* alsoAfter)
{
    if (!component || !graph) return;
    if (after) graph->addLink(after, component, 1, 0);
    if (alsoAfter) graph->addLink(alsoAfter, component, 1, 0);
    component->insert(graph, 1);
}

void releaseOwnedScriptComponent(IScriptComponent*& component)
{
    if (!component) return;
    // Read before the component is released, because the resource is reached only through it.
    IScriptResource* resource = component->getResource();
    releaseKernelObject(component);
    releaseKernelObject(resource);
    component = nullptr;
}
