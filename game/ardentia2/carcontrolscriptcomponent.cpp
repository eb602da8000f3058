#include "game/ardentia2/carcontrolscriptcomponent.h"

#include <cstdio>

#include "implementation/kernel/log.h"
#include "implementation/script/iscriptenvironment.h"

cCarControlScriptComponent::cCarControlScriptComponent()
{
    classId = ClassID::CAR_SCRIPT_COMPONENT;
}

void cCarControlScriptComponent::bindEmitter(IScriptEnvironment* env, uint32_t wheelID, const char* format,
                                             const char* method)
{
    KASSERT(MODULE_GAME, method, env != NULL);
    if (!KCHECK(MODULE_GAME, method, wheelID < 4) || !env || !environment) return;
    char name[32];
    std::snprintf(name, sizeof(name), format, wheelID);
    environment->setPointer(name, env->getParameter("generate"));
}

void cCarControlScriptComponent::setWheelParticleEmitterEnvironment(IScriptEnvironment* env, uint32_t wheelID)
{
    bindEmitter(env, wheelID, "wheel%uGenerateParticle", "cCarControlScriptComponent::setWheelParticleEmitterEnvironment");
}

void cCarControlScriptComponent::setWheelPolygonEmitterEnvironment(IScriptEnvironment* env, uint32_t wheelID)
{
    bindEmitter(env, wheelID, "wheel%uGeneratePolygon", "cCarControlScriptComponent::setWheelPolygonEmitterEnvironment");
}

cBase* createArdentiaCarControlScriptComponent()
{
    return new cCarControlScriptComponent();
}
