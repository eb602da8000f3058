/*
 * Pairs the built-in shader with the kernel's error texture and keeps that shader and its render
 * state fixed: both setters just raise an assertion. Further textures can be added. The destructor
 * releases the shader created here but makes no release call for the textures.
 */
#include "base/resource/errormaterial.h"

#include "base/resource/builtinshader.h"
#include "base/resource/material.h"
#include "implementation/base/ishader.h"
#include "implementation/base/itexture.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"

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
    preloadMaterialParts(textures, shader);
}

void cErrorMaterial::addTexture(ITexture* texture, uint32_t)
{
    // The limit keeps the count within the uint8_t that getTexture() reads it into.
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
    // The fallback 3 is the value cBuiltInShader returns as well.
    return shader ? shader->getRenderState() : 3;
}

cBase* createErrorMaterial()
{
    return new cErrorMaterial();
}
