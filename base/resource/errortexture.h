/*
 * A texture made in memory with one surface and one level, empty until preload fills in format,
 * size and pixels.
 */
#pragma once
#include <cstdint>

#include "implementation/base/itexture.h"
#include "implementation/base/resourcestate.h"

// The striped stand-in for textures that could not be loaded.
class cErrorTexture : public tResourceState<ITexture> {
public:
    cErrorTexture();
    ~cErrorTexture() override;
    cErrorTexture(const cErrorTexture&) = delete;
    cErrorTexture& operator=(const cErrorTexture&) = delete;

    void print() override {}
    void preload() override;
    uint32_t getFormat() override { return format; }
    uint16_t getWidth() override { return width; }
    uint16_t getHeight() override { return height; }
    void* getData(uint32_t mipLevel, uint32_t surface) override;
    // Four bytes a pixel: 0 before preload, 128 * 128 * 4 = 65536 after it.
    uint32_t getDataSize() override { return uint32_t(width) * height * 4; }
    uint8_t getSurfaceCount() override { return 1; }
    // Counts the levels below the top one, so 0 means a single level.
    uint8_t getMipMapCount() override { return 0; }

    void setRenderDebugMessage(const char*) override {}

private:
    uint32_t format = UNDEFINED;
    uint16_t width = 0, height = 0;
    uint8_t* pixels = nullptr;
};

cBase* createErrorTexture();
