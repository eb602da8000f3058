/*
 * Builds the script environment that carries a native record, cleared to zero before the caller
 * receives it. The constructor only hands the script's name and two empty lists to the base class,
 * so the record is the one thing set up here.
 */
#include "game/brevoldtrack/race/brevoldtrackpackagecontrolscript.h"

#include <cstring>

#include "game/brevoldtrack/records/brevoldtrackeffectdata.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/script/iscriptenvironment.h"

cBrevoldTrackPackageControlScript::cBrevoldTrackPackageControlScript()
    : cGameScript("cBrevoldTrackPackageControlScript", {}, {})
{
}

IScriptEnvironment* cBrevoldTrackPackageControlScript::createEnvironment()
{
    const char* method = "cBrevoldTrackPackageControlScript::createEnvironment";
    auto* environment = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
    if (!KCHECK(MODULE_GAME, method, environment != NULL)) return nullptr;
    environment->addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT,
                              cBrevoldTrackPackageControlScriptNativeStruct::STRUCT_NAME);
    // The lookup follows addParameter because the record is reached through the environment. The
    // raw fill runs no constructors, so fields added to the struct must accept all-zero bytes as
    // their start value.
    if (auto* s = cBrevoldTrackPackageControlScriptNativeStruct::of(environment))
        std::memset(static_cast<void*>(s), 0, sizeof(*s));
    return environment;
}
