/*
 * Holds what the scripts share: two short lists of link kinds, fixed at construction, and the
 * release of an environment.
 */
#include "game/common/gamescript.h"

#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/script/iscriptenvironment.h"

cGameScript::cGameScript(const char* className, std::initializer_list<int32_t> blockerKinds,
                         std::initializer_list<int32_t> dependentKinds)
    : blockerMethod(std::string(className) + "::getBlocker"), dependentMethod(std::string(className) + "::getDependent")
{
    // Kinds beyond MAX_LINKS are dropped without a message.
    for (int32_t kind : blockerKinds)
        if (nBlocker < MAX_LINKS) blockers[nBlocker++] = kind;
    for (int32_t kind : dependentKinds)
        if (nDependent < MAX_LINKS) dependents[nDependent++] = kind;
}

int32_t cGameScript::getBlocker(uint32_t index)
{
    // With one kind stored, index 0 returns it, index 1 passes the check but gives -1, and index 2
    // fails the check and gives -1.
    if (!KCHECK(MODULE_GAME, blockerMethod.c_str(), nBlocker >= index) || index >= nBlocker) return -1;
    return blockers[index];
}

int32_t cGameScript::getDependent(uint32_t index)
{
    if (!KCHECK(MODULE_GAME, dependentMethod.c_str(), nDependent >= index) || index >= nDependent) return -1;
    return dependents[index];
}

void cGameScript::destroyEnvironment(IScriptEnvironment* environment)
{
    releaseKernelObject(environment);
}
