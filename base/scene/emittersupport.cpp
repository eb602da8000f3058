/*
 * Builds and takes apart the render component, LOD data, material and geometry that emitters draw
 * with. The destroy and release helpers accept null and cut links to an object before freeing it.
 * The create helpers return null if their main object could not be created.
 */
#include "base/scene/emittersupport.h"

#include "base/resource/renderbinding.h"
#include "base/resource/shadermanager.h"
#include "implementation/base/igeometry.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/imaterial.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/itexture.h"
#include "implementation/kernel/kernelcontext.h"

IRenderComponent* createEmitterRenderComponent(const char* name)
{
    auto* render = createKernelObject<IRenderComponent>(ClassID::RENDER_COMPONENT);
    if (!render) return nullptr;
    render->setName(name);
    render->setLodData(createKernelObject<ILodData>(ClassID::LOD_DATA));
    return render;
}

IMaterial* createEmitterMaterial(ITexture* texture, const char* shaderName)
{
    auto* material = createKernelObject<IMaterial>(ClassID::MATERIAL);
    if (!material) return nullptr;
    // A null texture or an absent shader manager still yields a material, just without that part.
    if (texture) material->addTexture(texture, IMaterial::ADDRESS_REPEAT);
    if (auto* shaders = kernelService<cShaderManager>(ClassID::SHADER_MANAGER))
        material->setShader(shaders->getShader(shaderName));
    return material;
}

void destroyEmitterMaterial(IMaterial* material)
{
    if (!material) return;
    // Unbound first, while the pointer still refers to a live material.
    if (IRenderResources* render = renderResources()) render->unbindMaterial(material);
    releaseKernelObject(material);
}

void destroyEmitterGeometry(IGeometry* geometry)
{
    if (!geometry) return;
    if (IRenderResources* render = renderResources()) render->unbindGeometry(geometry);
    delete geometry;
}

// Reaches the material through the LOD data, so call it before either release function below has
// detached that data.
IMaterial* emitterMaterialOf(IRenderComponent* render)
{
    ILodData* lod = render ? render->getLodData() : nullptr;
    return lod ? lod->getMaterial(LOD_KEY_DEFAULT) : nullptr;
}

void releaseEmitterRenderComponent(IRenderComponent* render)
{
    if (!render) return;
    ILodData* lod = render->getLodData();
    // Detached before the release, so the component isn't left pointing at freed LOD data.
    render->setLodData(nullptr);
    releaseKernelObject(lod);
    releaseKernelObject(render);
}

void releaseEmitterObject(IObject* object)
{
    if (!object) return;
    // The object releases its render component; the LOD data is the emitter's.
    auto* render = dynamic_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT));
    if (render) {
        ILodData* lod = render->getLodData();
        render->setLodData(nullptr);
        releaseKernelObject(lod);
    }
    releaseKernelObject(object);
}
