/*
 * Builds three particle emitters and ties each to a control script. The first reads an index range
 * and particle arrays from the script during resolve and passes them to its geometry; the other
 * two hand the script pointers to their geometry buffers in setControlScript, so the script can
 * fill them directly. Emitters that own an object also let its transform write a position or
 * matrix into a script field, and that registration has to be undone before the script or the
 * object goes. Where an emitter owns a texture, its material is destroyed first.
 */
#include "base/scene/particleemitter.h"

#include <new>

#include "base/resource/filetexture.h"
#include "base/resource/materialmanager.h"
#include "base/resource/particlegeometry.h"
#include "base/resource/sparkgeometry.h"
#include "base/resource/spritegeometry.h"
#include "base/scene/emitterfields.h"
#include "base/scene/emittersupport.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/imaterial.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/ishader.h"
#include "implementation/base/itexture.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/irendertarget.h"
#include "implementation/script/iscript.h"
#include "implementation/script/iscriptcomponent.h"
#include "kernel/dependencygraph.h"

namespace {

IRenderComponent* renderComponentOf(IObject* object)
{
    return object ? dynamic_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
}

// The field in place, or null (logged when it is there but cannot hold a T).
template <typename T>
T* optionalField(IScriptEnvironment* environment, const char* name, const char* method)
{
    if (!environment || !environment->hasParameter(name)) return nullptr;
    return environment->fieldAddress<T>(name, method);
}

// A particle field: a counted array of the script (its elements, with `limit`
// lowered to its count) or a bare pointer to the elements.
template <typename T>
bool getParticleField(IScriptEnvironment* environment, const char* name, const T** out, uint16_t* limit,
                      const char* method)
{
    // The field's size tells the two forms apart: one as large as tArray is read as a counted
    // array, and anything else goes down the bare pointer path, which leaves limit as it was.
    if (environment && environment->hasParameter(name) &&
        environment->getParameterSize(name) == sizeof(IScript::tArray)) {
        IScript::tArray array{};
        if (!environment->readField(name, &array, method)) return false;
        *out = static_cast<const T*>(array.data);
        // Called for one field after another with the same limit, this keeps the smallest count:
        // 80, then 60, then 70 gives 60.
        if (array.count < *limit) *limit = uint16_t(array.count);
        return true;
    }
    return getEmitterField(environment, name, out, method);
}

} // namespace

// cParticleEmitter

cParticleEmitter::cParticleEmitter()
{
    classId = ClassID::PARTICLE_EMITTER;
    object = createKernelObject<IObject>(ClassID::OBJECT);
    if (object) object->setObjectName("ParticleEmitter object");
    geometry = new cParticleGeometry();
    IRenderComponent* render = createEmitterRenderComponent("ParticleEmitter renderComponent");
    // The render component needs an owner: the object takes it, or it is released at once.
    // Geometry and material are joined later, in setMaterial.
    if (object) object->setComponent(OBJECT_RENDER_COMPONENT, render);
    else releaseEmitterRenderComponent(render);
}

cParticleEmitter::~cParticleEmitter()
{
    forgetEmitterPosition();
    // The material is not stored in the emitter but found through the object's render component,
    // so this has to precede the object's release. It came in through setMaterial and goes back to
    // the material manager instead of being destroyed here.
    if (IMaterial* material = emitterMaterialOf(renderComponentOf(object))) {
        if (auto* manager = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER)) manager->releaseMaterial(material);
    }
    destroyEmitterGeometry(geometry);
    releaseEmitterObject(object);
}

void cParticleEmitter::forgetEmitterPosition()
{
    // The transform must stop writing into a script that is no longer ours.
    if (emitterPosition && object && object->getTransform()) object->getTransform()->unRegisterUpdatePointer(emitterPosition);
    emitterPosition = nullptr;
}

void cParticleEmitter::setMaterial(IMaterial* material)
{
    IRenderComponent* render = renderComponentOf(object);
    if (ILodData* lod = render ? render->getLodData() : nullptr) lod->setLevel(LOD_KEY_DEFAULT, geometry, material);
}

void cParticleEmitter::setControlScript(IScriptComponent* script)
{
    const char* method = "cParticleEmitter::setControlScript";
    // Runs before controlScript changes and also for a null script, so passing null detaches the
    // emitter from its old script.
    forgetEmitterPosition();
    controlScript = script;
    IScriptEnvironment* environment = script ? script->getEnvironment() : nullptr;
    if (!environment) return;
    if (environment->hasParameter("maxNumberOfParticles"))
        environment->writeField("maxNumberOfParticles", uint16_t(cParticleGeometry::CAPACITY), method);
    if (void* position = optionalField<float[3]>(environment, "emitterPosition", method)) {
        if (object && object->getTransform()) {
            // The transform keeps this raw address and writes to it, so the script's environment
            // must stay alive until forgetEmitterPosition runs.
            object->getTransform()->registerUpdatePointer(position, UPDATE_WORLD_POSITION_FLOATS);
            emitterPosition = position;
        }
    }
}

void cParticleEmitter::setParticleMode(uint32_t mode)
{
    geometry->setMode(mode);
}

void cParticleEmitter::insert(cDependencyGraph* graph, int32_t value)
{
    if (!graph) return;
    if (object) graph->addLink(this, object, uint8_t(value), 0);
    if (controlScript) graph->addLink(controlScript, this, uint8_t(value), 0);
}

void cParticleEmitter::remove(cDependencyGraph* graph)
{
    if (!graph) return;
    if (object) graph->removeLink(this, object);
    // This matches the link made by insert only while controlScript is still the same, so take the
    // emitter out of the graph before changing its script.
    if (controlScript) graph->removeLink(controlScript, this);
}

// All six fields must be readable and the range valid, or the geometry is not given new particles;
// either way the node is marked valid and true is returned.
bool cParticleEmitter::resolve()
{
    const char* method = "cParticleEmitter::resolve";
    IScriptEnvironment* environment = controlScript ? controlScript->getEnvironment() : nullptr;
    if (environment) {
        // limit starts at the full ring and only shrinks. If the shortest array has 60 elements,
        // below the capacity, a range of 10 to 60 is accepted, while 50 to 70 runs past it and 50
        // to 10 wraps; both are skipped.
        uint16_t start = 0, end = 0, limit = cParticleGeometry::CAPACITY;
        const Vector4* positions = nullptr;
        const Vector4* scales = nullptr;
        const Vector4* colors = nullptr;
        const float* rotations = nullptr;
        if (getEmitterField(environment, "startIndex", &start, method) &&
            getEmitterField(environment, "endIndex", &end, method) &&
            getParticleField(environment, "particlePositions", &positions, &limit, method) &&
            getParticleField(environment, "particleScales", &scales, &limit, method) &&
            getParticleField(environment, "particleColors", &colors, &limit, method) &&
            getParticleField(environment, "particleZRotations", &rotations, &limit, method) &&
            // Counted arrays shorter than the ring hold only an unwrapped range.
            (limit == cParticleGeometry::CAPACITY || (start <= end && end <= limit))) {
            geometry->setPositions(start, end, positions);
            geometry->setScales(start, end, scales);
            geometry->setColors(start, end, colors);
            geometry->setZRotations(start, end, rotations);
        }
    }
    valid = 1;
    return true;
}

// cParticleEmitterOld

cParticleEmitterOld::cParticleEmitterOld()
{
    classId = ClassID::PARTICLE_EMITTER_OLD;
    object = createKernelObject<IObject>(ClassID::OBJECT);
    geometry = new cSpriteGeometry();
    texture = new cFileTexture("textures\\cars\\common\\smoke.ktf");
    material = createEmitterMaterial(texture, "particle");
    IRenderComponent* render = createEmitterRenderComponent("ParticleEmitter renderComponent");
    if (render && render->getLodData()) render->getLodData()->setLevel(LOD_KEY_DEFAULT, geometry, material);
    if (object) object->setComponent(OBJECT_RENDER_COMPONENT, render);
    else releaseEmitterRenderComponent(render);
}

cParticleEmitterOld::~cParticleEmitterOld()
{
    if (objectMatrix && object && object->getTransform()) object->getTransform()->unRegisterUpdatePointer(objectMatrix);
    destroyEmitterMaterial(material);
    destroyEmitterGeometry(geometry);
    delete texture;
    releaseEmitterObject(object);
}

void cParticleEmitterOld::setControlScript(IScriptComponent* script)
{
    const char* method = "cParticleEmitterOld::setControlScript";
    // Unlike cParticleEmitter, null is refused here, so an attached script can be replaced but not
    // removed this way.
    if (!KCHECK(MODULE_BASE, method, script != NULL)) return;
    if (object) object->setComponent(OBJECT_SCRIPT_COMPONENT, script);
    IScriptEnvironment* environment = script->getEnvironment();
    // The script receives the geometry's own buffers and counter and writes into them directly, so
    // they must stay in place as long as the script uses them.
    setEmitterPointerField(environment, "particlePos", geometry->positions, method);
    setEmitterPointerField(environment, "particleColor", geometry->colors, method);
    setEmitterPointerField(environment, "particleRotSize", geometry->rotationSizes, method);
    setEmitterPointerField(environment, "nParticle", geometry->getSpriteCountPointer(), method);
    ITransform* transform = object ? object->getTransform() : nullptr;
    // The previous script's matrix is unregistered before the new one is looked up; otherwise the
    // transform would go on writing into the old script's field.
    if (objectMatrix && transform) transform->unRegisterUpdatePointer(objectMatrix);
    objectMatrix = nullptr;
    void* matrix = optionalField<float[16]>(environment, "objectMatrix", method);
    if (!matrix) {
        KLOG_ERR(MODULE_BASE, method, "Control script has no field %s", "objectMatrix");
    } else if (transform) {
        transform->registerUpdatePointer(matrix, UPDATE_WORLD_MATRIX_FLOATS);
        objectMatrix = matrix;
    }
}

void cParticleEmitterOld::setDepthRenderTarget(IRenderTarget* target)
{
    const char* method = "cParticleEmitterOld::setDepthRenderTarget";
    IRenderTarget* depthRenderTarget = target;
    if (!KCHECK(MODULE_BASE, method, depthRenderTarget != NULL)) return;
    ITexture* depthTexture = target->getDepthTexture();
    // Both checks come before the material is touched, so the define is never set without a depth
    // texture to go with it.
    if (!KCHECK(MODULE_BASE, method, depthTexture != NULL)) return;
    if (!material) return;
    material->addTexture(depthTexture, IMaterial::ADDRESS_REPEAT);
    if (IShader* shader = material->getShader()) shader->addDefine("SOFT_PARTICLE");
}

// cSparkEmitter

cSparkEmitter::cSparkEmitter()
{
    classId = ClassID::SPARK_EMITTER;
    geometry = new cSparkGeometry();
    texture = new cFileTexture("textures\\cars\\common\\spark.ktf");
    renderComponent = createEmitterRenderComponent("PolygonEmitter renderComponent");
    // The material is created inside this call's arguments, so without LOD data none is made and
    // nothing is left unowned. No member keeps it.
    if (renderComponent && renderComponent->getLodData())
        renderComponent->getLodData()->setLevel(LOD_KEY_DEFAULT, geometry, createEmitterMaterial(texture, "sparkemitter"));
}

cSparkEmitter::~cSparkEmitter()
{
    // The material is reached through the render component, so it has to go before that component,
    // and before the texture it uses.
    destroyEmitterMaterial(emitterMaterialOf(renderComponent));
    destroyEmitterGeometry(geometry);
    delete texture;
    releaseEmitterRenderComponent(renderComponent);
}

void cSparkEmitter::setControlScript(IScriptComponent* script)
{
    const char* method = "cSparkEmitter::setControlScript";
    if (!KCHECK(MODULE_BASE, method, script != NULL)) return;
    IScriptEnvironment* environment = script->getEnvironment();
    setEmitterPointerField(environment, "particlePos", geometry->getBuffer(IGeometry::POSITION_BUFFER, 0), method);
    setEmitterPointerField(environment, "particleColor", geometry->getBuffer(IGeometry::PROPERTY_BUFFER, 1), method);
    setEmitterPointerField(environment, "particleSize", geometry->getBuffer(IGeometry::PROPERTY_BUFFER, 2), method);
    setEmitterPointerField(environment, "particleNum", geometry->getTrailPointCountPointer(), method);
}

cBase* createParticleEmitter()
{
    // Returns null if the emitter itself cannot be allocated; the geometry made in its constructor
    // uses plain new, which does not.
    return new (std::nothrow) cParticleEmitter();
}

cBase* createParticleEmitterOld()
{
    return new (std::nothrow) cParticleEmitterOld();
}

cBase* createSparkEmitter()
{
    return new (std::nothrow) cSparkEmitter();
}
