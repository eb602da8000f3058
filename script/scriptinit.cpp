/*
 * Connects the script classes to the kernel through a table that pairs each class id with its
 * create function, and gives the scheduler a hook for calling script functions. The hook looks up
 * the script system on each call, so it is set after the classes are registered.
 */
#include "script/scriptinit.h"

#include "implementation/kernel/kernelcontext.h"
#include "implementation/script/iscriptcomponent.h"
#include "kernel/scheduler.h"
#include "script/nativestructcontainer.h"
#include "script/scriptcomponent.h"
#include "script/scriptenvironment.h"
#include "script/scriptsystem.h"

namespace {

using R = tRegistration;

const tKernelClassRow classes[] = {
    {ClassID::SCRIPT_SYSTEM, R::SERVICE, createScriptSystem},
    {ClassID::SCRIPT_COMPONENT, R::FACTORY, createScriptComponent},
    {ClassID::SCRIPT_ENVIRONMENT, R::FACTORY, createScriptEnvironment},
    {ClassID::NATIVE_STRUCT_CONTAINER, R::SERVICE, createNativeStructContainer},
};

// The scheduler's script tasks: a named function of the component's script.
int32_t callScriptTask(cBase* component, const char* function, const char* text)
{
    auto* system = kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM);
    auto* scriptComponent = dynamic_cast<IScriptComponent*>(component);
    // A null component, or one that is not a script component, fails the cast and gives 0.
    if (!system || !scriptComponent) return 0;
    return system->callFunction(scriptComponent, function, text);
}

} // namespace

void initScript()
{
    registerKernelClasses(classes);
    cScheduler::setScriptCaller(callScriptTask);
}

void shutdownScript()
{
    // Cleared first, because the hook depends on the service that the next line unregisters.
    cScheduler::setScriptCaller(nullptr);
    unregisterKernelClasses(classes);
}

tKernelClassTable scriptClassTable()
{
    return {classes, int32_t(std::size(classes))};
}
