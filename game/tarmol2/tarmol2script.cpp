#include "game/tarmol2/tarmol2script.h"

#include <string>

#include "script/nativestructcontainer.h"

int32_t cTarmol2Script::getBlocker(uint32_t index)
{
    const std::string method = std::string(className) + "::getBlocker";
    KASSERT(MODULE_GAME, method.c_str(), index < nBlockers);
    // The script system never asks past the count; answer the timer then.
    if (index >= nBlockers) return SCRIPT_DEPENDENCY_TIMER;
    return blockers[index];
}

int32_t cTarmol2Script::getDependent(uint32_t index)
{
    (void)index;
    return SCRIPT_DEPENDENCY_UNSUPPORTED;
}

IScriptEnvironment* cTarmol2Script::createEnvironment()
{
    auto* environment = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
    if (!environment || !recordName) return environment;
    environment->addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, recordName);
    void* record = environment->getParameter(recordName);
    // The struct's own parameter has no size: the description knows the record's.
    auto* structs = kernelService<cNativeStructContainer>(ClassID::NATIVE_STRUCT_CONTAINER);
    INativeStruct* description = structs ? structs->getStruct(recordName) : nullptr;
    if (record && description) std::memset(record, 0, description->getStructSize());
    return environment;
}
