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
    {121, R::SERVICE, createScriptSystem},
    {57, R::FACTORY, createScriptComponent},
    {54, R::FACTORY, createScriptEnvironment},
    {142, R::SERVICE, createNativeStructContainer},
};

const tKernelShutdownRow teardown[] = {
    {142, R::SERVICE}, {54, R::FACTORY}, {57, R::FACTORY}, {121, R::SERVICE},
};

// The scheduler's script tasks: a named function of the component's script.
int32_t callScriptTask(cBase* component, const char* function, const char* text)
{
    auto* system = kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM);
    auto* scriptComponent = dynamic_cast<IScriptComponent*>(component);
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
    cScheduler::setScriptCaller(nullptr);
    unregisterKernelClasses(teardown);
}
