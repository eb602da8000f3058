#pragma once
#include <cstdint>

#include "implementation/base/iresource.h"
#include "implementation/kernel/base.h"

// A texture's pixels in one of the fixed layouts the renderer uploads.
class ITexture : public cBase, public IResource {
public:
    enum : uint32_t {
        UNDEFINED = 0,
        RGB = 1,           // blue, green, red; rows top to bottom
        RGBA = 2,          // blue, green, red, alpha
        DXT1 = 3,
        DXT5 = 4,
        DXT1_CUBE = 6,     // six surfaces
        VOLUME_RGB = 7,    // w x w x w texels of 3 bytes
        RENDER_TARGET = 8,
        SWIZZLED = 13      // 4 bytes a pixel in console tile order, not bound here
    };

    ITexture() { classId = ClassID::TEXTURE; }
    virtual void preload() = 0;
    virtual uint32_t getFormat() = 0;
    virtual uint16_t getWidth() = 0;
    virtual uint16_t getHeight() = 0;
    virtual void* getData(uint32_t mipLevel, uint32_t surface) = 0;
    virtual uint32_t getDataSize() = 0;
    virtual uint8_t getSurfaceCount() = 0;
    // Levels below the full-size one.
    virtual uint8_t getMipMapCount() = 0;
    // The bytes getData(mipLevel, surface) holds. A texture of one level and
    // one surface holds all its data there; others say per level.
    virtual uint32_t getLevelSize(uint32_t mipLevel, uint32_t surface)
    {
        return mipLevel == 0 && surface == 0 && getMipMapCount() == 0 && getSurfaceCount() <= 1 ? getDataSize() : 0;
    }
};
