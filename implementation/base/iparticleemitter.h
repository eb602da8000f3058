#pragma once
#include <cstdint>

#include "implementation/base/idependencynode.h"

class IMaterial;
class IObject;
class IScriptComponent;

// An emitter that copies its control script's particles into its geometry
// each pass; the script simulates, the emitter only hands the data on.
class IParticleEmitter : public IDependencyNode {
public:
    IParticleEmitter() { classId = ClassID::PARTICLE_EMITTER; }
    virtual void setMaterial(IMaterial* material) = 0;
    virtual IObject* getObject() = 0;
    virtual void setControlScript(IScriptComponent* script) = 0;
    // 0: six vertices a particle, 1: three.
    virtual void setParticleMode(uint32_t mode) = 0;
};
