/*
 * Keeps a material's textures and their address modes in two parallel lists, and falls back to the
 * shader where the material has no render state of its own. Preloading goes through a free
 * function that needs only the texture list and the shader.
 */
#include "base/resource/material.h"

#include "implementation/base/ishader.h"
#include "implementation/base/itexture.h"
#include "implementation/kernel/log.h"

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
    preloadMaterialParts(textures, shader);
}

// Both appends must stay together, since the getters check an index against textures.count alone.
// The count is a uint8_t, so the list stops at 255 entries.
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

// A state that was set wins, so 7 gives 7. While NUM_RENDERSTATES still stands, the shader
// decides, or the result is 0 without one.
uint32_t cMaterial::getRenderState()
{
    if (renderState != NUM_RENDERSTATES) return renderState;
    return shader ? shader->getRenderState() : 0;
}

void preloadMaterialParts(tCountedArray<ITexture*, uint8_t>& textures, IShader* shader)
{
    for (uint8_t i = 0; i < textures.count; ++i) {
        ITexture* texture = textures[i];
        if (texture && !(texture->getStateFlags() & (RESOURCE_LOADED | RESOURCE_BINDED))) texture->preload();
    }
    if (shader && !(shader->getStateFlags() & (RESOURCE_LOADED | RESOURCE_BINDED))) shader->preload();
}

cBase* createMaterial()
{
    return new cMaterial();
}
