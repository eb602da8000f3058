/*
 * Builds a 128 x 128 striped image in memory, so it needs no file. The pixels exist from preload
 * until the destructor, and getData has just level 0 of surface 0 to give.
 */
#include "base/resource/errortexture.h"

#include "implementation/kernel/log.h"

cErrorTexture::cErrorTexture()
{
    classId = ClassID::TEXTURE;
}

cErrorTexture::~cErrorTexture()
{
    delete[] pixels;
}

void cErrorTexture::preload()
{
    KASSERT(MODULE_BASE, "cErrorTexture::preload", !(stateFlags & RESOURCE_LOADED));
    delete[] pixels;
    format = RGBA;
    width = 128;
    height = 128;
    pixels = new uint8_t[uint32_t(width) * height * 4];
    // The index runs on across rows and 128 is 4 * 26 + 24, so the pattern of 14 coloured and 12
    // black pixels shifts by 2 each row and the stripes slant.
    for (uint32_t i = 0; i < uint32_t(width) * height; ++i) {
        const bool orange = i % 26 < 14;
        uint8_t* p = pixels + 4 * i;
        p[0] = 0;
        p[1] = orange ? 128 : 0;
        p[2] = orange ? 255 : 0;
        p[3] = 255;
    }
    stateFlags |= RESOURCE_LOADED;
}

void* cErrorTexture::getData(uint32_t mipLevel, uint32_t surface)
{
    KASSERT(MODULE_BASE, "cErrorTexture::getData", surface == 0);
    const uint32_t miplevel = mipLevel;
    KASSERT(MODULE_BASE, "cErrorTexture::getData", miplevel == 0);
    return pixels;
}

cBase* createErrorTexture()
{
    return new cErrorTexture();
}
