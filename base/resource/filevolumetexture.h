#pragma once
#include <cstdint>

#include "implementation/base/itexture.h"
#include "implementation/base/resourcestate.h"

// A w x w x w cube of BGR texels read from a 24-bit TGA whose w slices of
// w x w texels are stacked vertically.
class cFileVolumeTexture : public tResourceState<ITexture> {
public:
    explicit cFileVolumeTexture(const char* path);
    ~cFileVolumeTexture() override;
    cFileVolumeTexture(const cFileVolumeTexture&) = delete;
    cFileVolumeTexture& operator=(const cFileVolumeTexture&) = delete;

    void print() override {}
    void preload() override;
    uint32_t getFormat() override;
    uint16_t getWidth() override { return width; }
    uint16_t getHeight() override { return height; }
    void* getData(uint32_t mipLevel, uint32_t surface) override;
    uint32_t getDataSize() override { return dataSize; }
    uint8_t getSurfaceCount() override { return 1; }
    uint8_t getMipMapCount() override { return 0; }

    void setRenderDebugMessage(const char*) override {}

    // The box as the renderer creates it: slices, bytes a row and a slice.
    uint16_t getDepth() const { return width; }
    uint32_t getRowPitch() const { return uint32_t(width) * 3; }
    uint32_t getSlicePitch() const { return uint32_t(width) * width * 3; }
    const char* getPath() const { return path; }

private:
    uint32_t format = UNDEFINED;
    uint32_t dataSize = 0;
    uint16_t width = 0, height = 0;
    uint8_t* texels = nullptr;
    char* path;
};
