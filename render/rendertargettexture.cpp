/*
 * Answers size queries for render target textures and creates the placeholders materials hold. The
 * raw size is stored, and one flag shared by all these textures decides at each query whether it
 * is rounded up. Pixel, surface and mip queries assert, then return null or zero.
 */
#include "render/rendertargettexture.h"

#include <new>

#include "implementation/kernel/countedarray.h"
#include "implementation/kernel/log.h"

uint32_t nextPowerOfTwo(uint32_t value)
{
    // Doubles from 1, so 5 gives 8 and 8 stays 8; the cap stops p from shifting out to 0 and
    // looping forever.
    uint32_t p = 1;
    while (p < value && p < 0x80000000u) p <<= 1;
    return p;
}

namespace {

bool exactSizes = false;

} // namespace

cRenderTargetTexture::cRenderTargetTexture() { classId = ClassID::TEXTURE; }

void cRenderTargetTexture::setExactSizes(bool exact)
{
    exactSizes = exact;
}

uint16_t cRenderTargetTexture::side(uint16_t size)
{
    // With the flag off 1280 reports as 2048; a later flag change also affects sizes already set.
    return exactSizes ? size : uint16_t(nextPowerOfTwo(size));
}

void* cRenderTargetTexture::getData(uint32_t, uint32_t)
{
    KASSERT_FAILED(MODULE_RENDER, "cRenderTargetTexture::getData");
    return nullptr;
}

uint32_t cRenderTargetTexture::getDataSize()
{
    KASSERT_FAILED(MODULE_RENDER, "cRenderTargetTexture::getDataSize");
    return 0;
}

uint8_t cRenderTargetTexture::getSurfaceCount()
{
    KASSERT_FAILED(MODULE_RENDER, "cRenderTargetTexture::getSurfaceCount");
    return 0;
}

uint8_t cRenderTargetTexture::getMipMapCount()
{
    KASSERT_FAILED(MODULE_RENDER, "cRenderTargetTexture::getMipMapCount");
    return 0;
}

void cRenderTargetTexture::setStateFlags(uint8_t)
{
    KASSERT_FAILED(MODULE_RENDER, "cRenderTargetTexture::setStateFlags");
}

void cRenderTargetTexture::setSize(uint16_t width, uint16_t height)
{
    sizeX = width;
    sizeY = height;
}

namespace {

// Placeholders live until the process ends (materials that hold them may be
// released after the render shutdown); the process keeps them reachable here.
cBase* keepForProcess(cBase* placeholder)
{
    // Allocated once and never deleted, so no static destructor frees the list at exit.
    static tCountedArray<cBase*, uint32_t>* kept = new tCountedArray<cBase*, uint32_t>();
    // A failed allocation is not listed; the caller receives the null.
    if (placeholder) kept->append(placeholder);
    return placeholder;
}

} // namespace

cBase* createRenderTargetInputTexture() { return keepForProcess(new (std::nothrow) cRenderTargetInputTexture()); }
cBase* createShadowSplitInputTexture() { return keepForProcess(new (std::nothrow) cShadowSplitInputTexture()); }
