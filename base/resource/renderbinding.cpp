/*
 * Looks up the render service and returns it as IRenderResources, directly or through an adapter
 * that passes each call on.
 */
#include "base/resource/renderbinding.h"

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
    // The renderer's own helpers decide what a material's device copies are.
    void bindMaterial(IMaterial* material) override { render->bindMaterial(material); }
    void unbindMaterial(IMaterial* material) override { render->unbindMaterial(material); }
};

} // namespace

IRenderResources* renderResources()
{
    if (!kernelContext) return nullptr;
    cBase* service = getKernelService(ClassID::RENDER);
    if (!service) return nullptr;
    // The direct interface is tried first, so a service that has both types bypasses the adapter.
    if (auto* resources = dynamic_cast<IRenderResources*>(service)) return resources;
    if (auto* render = dynamic_cast<IRender*>(service)) {
        // One adapter serves the whole program, and each lookup points it at the service just
        // found. A pointer kept from earlier changes its target with the next lookup, so callers
        // ask again for each use.
        static cRenderAdapter adapter;
        adapter.render = render;
        return &adapter;
    }
    return nullptr;
}
