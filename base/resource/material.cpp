#include "base/resource/material.h"

#include "base/resource/shader.h"
#include "implementation/base/ishader.h"
#include "implementation/base/itexture.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"

namespace {

// Textures first, then the shader, each only when neither loaded nor bound.
void preloadParts(tCountedArray<ITexture*, uint8_t>& textures, IShader* shader)
{
    for (uint8_t i = 0; i < textures.count; ++i) {
        ITexture* texture = textures[i];
        if (texture && !(texture->getStateFlags() & (RESOURCE_LOADED | RESOURCE_BINDED))) texture->preload();
    }
    if (shader && !(shader->getStateFlags() & (RESOURCE_LOADED | RESOURCE_BINDED))) shader->preload();
}

} // namespace

cMaterial::cMaterial()
{
    classId = ClassID::MATERIAL;
}

void cMaterial::print()
{
    KLOG_PRINT(MODULE_BASE, "cMaterial::print", "%d textures ", int(textures.count));
    for (uint8_t i = 0; i < textures.count; ++i)
        if (textures[i]) textures[i]->print();
}

void cMaterial::preload()
{
    preloadParts(textures, shader);
}

void cMaterial::addTexture(ITexture* texture, uint32_t addressMode)
{
    if (!KCHECK(MODULE_BASE, "cMaterial::addTexture", textures.count < 255)) return;
    textures.append(texture);
    addressModes.append(addressMode);
}

uint32_t cMaterial::getTextureAddressMode(uint8_t index)
{
    const uint8_t nTexture = textures.count;
    if (!KCHECK(MODULE_BASE, "cMaterial::getTextureAddressMode", index < nTexture)) return 0;
    return addressModes[index];
}

ITexture* cMaterial::getTexture(uint8_t index)
{
    const uint8_t nTexture = textures.count;
    if (!KCHECK(MODULE_BASE, "cMaterial::getTexture", index < nTexture)) return nullptr;
    return textures[index];
}

uint32_t cMaterial::getRenderState()
{
    if (renderState != NUM_RENDERSTATES) return renderState;
    return shader ? shader->getRenderState() : 0;
}

cErrorMaterial::cErrorMaterial() : shader(new cBuiltInShader())
{
    classId = ClassID::MATERIAL;
    textures.append(kernelService<ITexture>(ClassID::ERROR_TEXTURE));
}

cErrorMaterial::~cErrorMaterial()
{
    releaseKernelObject(shader);
}

void cErrorMaterial::preload()
{
    preloadParts(textures, shader);
}

void cErrorMaterial::addTexture(ITexture* texture, uint32_t)
{
    if (!KCHECK(MODULE_BASE, "cErrorMaterial::addTexture", textures.count < 255)) return;
    textures.append(texture);
}

ITexture* cErrorMaterial::getTexture(uint8_t index)
{
    const uint8_t nTexture = textures.count;
    if (!KCHECK(MODULE_BASE, "cErrorMaterial::getTexture", index < nTexture)) return nullptr;
    return textures[index];
}

void cErrorMaterial::setShader(IShader*)
{
    KASSERT_FAILED(MODULE_BASE, "cErrorMaterial::setShader");
}

void cErrorMaterial::setRenderState(uint32_t)
{
    KASSERT_FAILED(MODULE_BASE, "cErrorMaterial::setRenderState");
}

uint32_t cErrorMaterial::getRenderState()
{
    return shader ? shader->getRenderState() : 3;
}

cBase* createMaterial()
{
    return new cMaterial();
}

cBase* createErrorMaterial()
{
    return new cErrorMaterial();
}
