#pragma once
#include <cstdint>

#include "implementation/base/iparticleemitter.h"
#include "implementation/base/nodestate.h"

class cParticleGeometry;
class cSparkGeometry;
class cSpriteGeometry;
class IMaterial;
class IObject;
class IRenderComponent;
class IRenderTarget;
class IScriptComponent;
class ITexture;

// Copies its control script's particle ring into a particle geometry every
// pass; the object draws it after the script has moved the particles.
class cParticleEmitter : public tNodeState<IParticleEmitter> {
public:
    cParticleEmitter();
    ~cParticleEmitter() override;
    cParticleEmitter(const cParticleEmitter&) = delete;
    cParticleEmitter& operator=(const cParticleEmitter&) = delete;

    void print() override {}
    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override;

    void setMaterial(IMaterial* material) override;
    IObject* getObject() override { return object; }
    void setControlScript(IScriptComponent* script) override;
    void setParticleMode(uint32_t mode) override;

    cParticleGeometry* getGeometry() const { return geometry; }

private:
    void forgetEmitterPosition();

    IObject* object = nullptr;
    cParticleGeometry* geometry = nullptr;
    IScriptComponent* controlScript = nullptr;
    // The script's field the object's transform writes its position into.
    void* emitterPosition = nullptr;
};

// The smoke emitter: its control script writes straight into a sprite
// geometry through the pointers it is handed; nothing is scheduled.
class cParticleEmitterOld : public cBase {
public:
    cParticleEmitterOld();
    ~cParticleEmitterOld() override;
    cParticleEmitterOld(const cParticleEmitterOld&) = delete;
    cParticleEmitterOld& operator=(const cParticleEmitterOld&) = delete;

    void print() override {}
    virtual IObject* getObject() { return object; }
    virtual void setControlScript(IScriptComponent* script);
    // Soft particles: the target's depth texture joins the material.
    virtual void setDepthRenderTarget(IRenderTarget* target);

    cSpriteGeometry* getGeometry() const { return geometry; }
    IMaterial* getMaterial() const { return material; }

private:
    IObject* object = nullptr;
    cSpriteGeometry* geometry = nullptr;
    IMaterial* material = nullptr;
    ITexture* texture = nullptr;
    void* objectMatrix = nullptr;
};

// Spark trails: the control script writes a spark geometry through the
// pointers it is handed. It has no object: the caller puts the render
// component where it is drawn.
class cSparkEmitter : public cBase {
public:
    cSparkEmitter();
    ~cSparkEmitter() override;
    cSparkEmitter(const cSparkEmitter&) = delete;
    cSparkEmitter& operator=(const cSparkEmitter&) = delete;

    void print() override {}
    virtual void setControlScript(IScriptComponent* script);
    virtual IRenderComponent* getRenderComponent() { return renderComponent; }

    cSparkGeometry* getGeometry() const { return geometry; }

private:
    cSparkGeometry* geometry = nullptr;
    IRenderComponent* renderComponent = nullptr;
    ITexture* texture = nullptr;
};

cBase* createParticleEmitter();
cBase* createParticleEmitterOld();
cBase* createSparkEmitter();
