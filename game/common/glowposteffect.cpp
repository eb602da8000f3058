/*
 * Builds a chain of full-picture passes and later puts it into the dependency graph, in two calls.
 * The build makes a display per pass, gives it the target it reads and adds its render component
 * to the target it draws into, so each pass reads what an earlier stage drew. The ledger makes and
 * releases the displays, so the returned pointers are good only until it undoes its steps.
 */
#include "game/common/glowposteffect.h"

#include "base/resource/shadermanager.h"
#include "base/resource/volumetextureloader.h"
#include "game/common/setupledger.h"
#include "implementation/base/idisplay.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/render/irendertarget.h"

namespace {

constexpr uint8_t BLEND_MODE = 2;

IRenderComponent* renderOf(IDisplay* display)
{
    IObject* object = display ? display->getDisplayObject() : nullptr;
    return object ? dynamic_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
}

void setShader(IDisplay* display, const char* name)
{
    if (auto* shaders = kernelService<cShaderManager>(ClassID::SHADER_MANAGER))
        display->setShader(shaders->getShader(name));
    display->setRenderState(BLEND_MODE);
}

// Null when a target or the display is missing; the insertion later skips that null through the
// ledger.
IDisplay* pass(cSetupLedger& ledger, IRenderTarget* drawnInto, IRenderTarget* source, const char* shader)
{
    if (!drawnInto || !source) return nullptr;
    auto* display = ledger.make<IDisplay>(ClassID::DISPLAY);
    if (!display) return nullptr;
    display->addRenderTarget(source);
    setShader(display, shader);
    ledger.addRenderComponent(drawnInto, renderOf(display));
    return display;
}

} // namespace

tGlowPasses buildGlowPostEffect(cSetupLedger& ledger, const tGlowTargets& targets, IRenderTarget* viewTarget)
{
    IDisplay* final = nullptr;
    // This pass does not ask for gaussian1: with only that one null, both blurs are left out while
    // the downsample and this pass are still built.
    if (targets.main && targets.gaussian2 && viewTarget) final = ledger.make<IDisplay>(ClassID::DISPLAY);
    if (final) {
        final->addRenderTarget(targets.main);
        final->addRenderTarget(targets.gaussian2);
        // Without the loader or the volume the pass is still built, just with no lookup texture.
        if (auto* volumes = kernelService<cVolumeTextureLoader>(ClassID::VOLUME_TEXTURE_LOADER))
            if (ITexture* lut = volumes->load("/3d.tga")) final->addTexture(lut);
        setShader(final, "flatdisplay_glow_colorcorrect");
        ledger.addRenderComponent(viewTarget, renderOf(final));
    }
    IDisplay* downsample = pass(ledger, targets.downsample, targets.main, "flatdisplay");
    IDisplay* blur1 = pass(ledger, targets.gaussian1, targets.downsample, "g_blur1");
    IDisplay* blur2 = pass(ledger, targets.gaussian2, targets.gaussian1, "g_blur2");
    tGlowPasses passes;
    passes.displays[0] = downsample;
    passes.displays[1] = blur1;
    passes.displays[2] = blur2;
    passes.displays[3] = final;
    passes.viewTarget = viewTarget;
    return passes;
}

void insertGlowPostEffect(cSetupLedger& ledger, const tGlowPasses& passes)
{
    // Each display goes in after its source; the window's target draws the last.
    for (IDisplay* display : passes.displays) ledger.insert(display);
    // Recorded after the insertions, so the link is undone before the displays leave the graph.
    if (passes.displays[3]) ledger.link(renderOf(passes.displays[3]), passes.viewTarget);
}
