/*
 * A texture that owns its texels as one block per surface and mip level. Until preload succeeds
 * the counts are 0, so getLevelSize returns 0 and getData returns null. The private readers each
 * handle one file format and rely on preload to have cleared the object.
 */
#pragma once
#include <cstdint>
#include <vector>

#include "implementation/base/itexture.h"
#include "implementation/base/resourcestate.h"

// A texture read from a file by `preload` (never by the constructor).
class cFileTexture : public tResourceState<ITexture> {
public:
    // Six surfaces hold the faces of a cube map; other textures use surface 0 alone.
    static constexpr uint32_t MAX_SURFACES = 6;

    explicit cFileTexture(const char* fileName);
    ~cFileTexture() override;
    cFileTexture(const cFileTexture&) = delete;
    cFileTexture& operator=(const cFileTexture&) = delete;

    void print() override;
    void preload() override;
    uint32_t getFormat() override { return format; }
    uint16_t getWidth() override { return width; }
    uint16_t getHeight() override { return height; }
    void* getData(uint32_t mipLevel, uint32_t surface) override;
    uint32_t getDataSize() override { return dataSize; }
    uint8_t getSurfaceCount() override { return numSurface; }
    uint8_t getMipMapCount() override { return numMipMap; }
    // An index out of range gives 0 rather than an entry of the table.
    uint32_t getLevelSize(uint32_t mipLevel, uint32_t surface) override
    {
        return surface < numSurface && mipLevel <= numMipMap && surfaces[surface] ? levelSize[surface][mipLevel] : 0;
    }

    void setRenderDebugMessage(const char* text) override;

    const char* getName() const { return name; }
    const char* getDebugMessage() const { return debugMessage; }

private:
    void freeLevels();
    // Sets the shape and makes the (zeroed) level blocks of every surface.
    void allocate(uint32_t fmt, uint16_t w, uint16_t h, uint8_t surfaces, uint8_t mipMaps,
                  const std::vector<uint32_t>& levelSizes);
    void readTga(const std::vector<uint8_t>& file);
    void readDds(const std::vector<uint8_t>& file);
    void readPsd(const std::vector<uint8_t>& file);
    void readBmp(const std::vector<uint8_t>& file);
    void readPvr(const std::vector<uint8_t>& file, bool checkMagic);
    void readSwizzled(const std::vector<uint8_t>& file);
    // stb's RGB(A) rows into this texture's one BGR(A) level.
    void storeDecoded(const uint8_t* pixels, int w, int h, int channels);

    // Owned and writable, since preload may replace its extension in place.
    char* name;
    uint32_t format = UNDEFINED;
    uint16_t width = 0, height = 0;
    // surfaces[s][l] is the block of level l; a non-null entry points to numMipMap + 1 blocks.
    uint8_t** surfaces[MAX_SURFACES] = {};
    uint32_t levelSize[MAX_SURFACES][32] = {};
    uint32_t dataSize = 0;
    // numMipMap leaves out the top level, so 0 can still mean one level.
    uint8_t numSurface = 0, numMipMap = 0;
    char* debugMessage = nullptr;
    // Length of debugMessage without its terminator.
    uint32_t debugMessageLength = 0;
};
