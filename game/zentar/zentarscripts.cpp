/*
 * Derives each pose directly from the kernel timer's seconds, so nothing accumulates between
 * passes and a skipped pass causes no drift. createEnvironment registers the names "rot" and, for
 * the planet, "pos"; step then writes values under the same names and parameter ids. Both steps do
 * nothing without an environment.
 */
#include "game/zentar/zentarscripts.h"

#include <cmath>

#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/kerneltimer.h"

namespace {

float clockSeconds()
{
    auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    // Without a timer the time stays 0, which holds both scripts at their starting pose.
    return timer ? timer->getTimeSeconds() : 0.0f;
}

void setRotation(IScriptEnvironment* env, const float (&elements)[9])
{
    // The array reference keeps the size, so sizeof gives all nine floats; a pointer parameter
    // would not.
    env->setValue("rot", SCRIPT_PARAMETER_OWNER_ROTATION, elements, sizeof(elements));
}

} // namespace

cZentarBattleCruiserScript::cZentarBattleCruiserScript()
    : cGameScript("cZentarBattleCruiserScript", {SCRIPT_DEPENDENCY_TIMER}, {SCRIPT_DEPENDENCY_OWNER})
{
}

cZentarPlanetScript::cZentarPlanetScript()
    : cGameScript("cZentarPlanetScript", {SCRIPT_DEPENDENCY_TIMER}, {SCRIPT_DEPENDENCY_OWNER})
{
}

IScriptEnvironment* cZentarBattleCruiserScript::createEnvironment()
{
    auto* env = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
    if (env) env->addParameter(SCRIPT_PARAMETER_OWNER_ROTATION, "rot");
    return env;
}

void cZentarBattleCruiserScript::step(IScriptEnvironment* env)
{
    if (!env) return;
    const float t = clockSeconds();
    const float c = std::cos(-t), s = std::sin(-t);
    // At t = 0 this is the identity; a quarter turn later c = 0 and s = -1, giving rows (0, 1, 0),
    // (-1, 0, 0), (0, 0, 1).
    setRotation(env, {c, -s, 0, s, c, 0, 0, 0, 1});
}

IScriptEnvironment* cZentarPlanetScript::createEnvironment()
{
    auto* env = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
    if (!env) return nullptr;
    env->addParameter(SCRIPT_PARAMETER_OWNER_ROTATION, "rot");
    env->addParameter(SCRIPT_PARAMETER_OWNER_POSITION, "pos");
    return env;
}

void cZentarPlanetScript::step(IScriptEnvironment* env)
{
    if (!env) return;
    const float t = clockSeconds();
    const float s = std::sin(-t), c = std::cos(-t);
    // At t = 0 the rows are (0, 0, 1), (0, -1, 0), (1, 0, 0). The middle row stays fixed, and the
    // determinant is s² + c² = 1, so nothing is mirrored or scaled.
    setRotation(env, {s, 0, c, 0, -1, 0, c, 0, -s});
    const float position[3] = {-5000.0f, 0.0f, 0.0f};
    env->setValue("pos", SCRIPT_PARAMETER_OWNER_POSITION, position, sizeof(position));
}
