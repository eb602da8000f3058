#include "base/resource/renderbinding.h"

#include "implementation/base/imaterial.h"
#include "implementation/base/ishader.h"
#include "implementation/base/itexture.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/render/irender.h"

namespace {

class cRenderAdapter : public IRenderResources {
public:
    IRender* render = nullptr;

    void bindTexture(ITexture* texture) override { render->bindTexture(texture); }
    void unbindTexture(ITexture* texture) override { render->unbindTexture(texture); }
    void bindShader(IShader* shader) override { render->bindShader(shader); }
    void unbindShader(IShader* shader) override { render->unbindShader(shader); }
    void bindGeometry(IGeometry* geometry) override { render->bindGeometry(geometry); }
    void unbindGeometry(IGeometry* geometry) override { render->unbindGeometry(geometry); }
    // A material's device copies are those of its textures and its shader.
    void bindMaterial(IMaterial* material) override
    {
        for (uint8_t i = 0; i < material->getNTexture(); ++i) {
            ITexture* texture = material->getTexture(i);
            if (texture && !(texture->getStateFlags() & RESOURCE_BINDED)) render->bindTexture(texture);
        }
        IShader* shader = material->getShader();
        if (shader && !(shader->getStateFlags() & RESOURCE_BINDED)) render->bindShader(shader);
    }
    void unbindMaterial(IMaterial* material) override
    {
        for (uint8_t i = 0; i < material->getNTexture(); ++i) {
            ITexture* texture = material->getTexture(i);
            if (texture && (texture->getStateFlags() & RESOURCE_BINDED) &&
                texture->getFormat() != ITexture::RENDER_TARGET)
                render->unbindTexture(texture);
        }
        IShader* shader = material->getShader();
        if (shader && (shader->getStateFlags() & RESOURCE_BINDED)) render->unbindShader(shader);
    }
};

} // namespace

IRenderResources* renderResources()
{
    if (!kernelContext) return nullptr;
    cBase* service = getKernelService(ClassID::RENDER);
    if (!service) return nullptr;
    if (auto* resources = dynamic_cast<IRenderResources*>(service)) return resources;
    if (auto* render = dynamic_cast<IRender*>(service)) {
        static cRenderAdapter adapter;
        adapter.render = render;
        return &adapter;
    }
    return nullptr;
}
