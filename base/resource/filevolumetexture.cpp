/*
 * Loads a volume texture from an uncompressed 24-bit TGA whose square slices are stacked
 * vertically in one tall image. preload checks the header, reads the texels, reverses the row
 * order and only then replaces the members. A missing or refused file leaves texels and format as
 * they were but still sets RESOURCE_LOADED, so getFormat asserts if nothing was ever loaded.
 */
#include "base/resource/filevolumetexture.h"

#include <cstring>
#include <vector>

#include "base/resource/resourcefile.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/log.h"

namespace {

// 256 slices of 256 x 256 texels: beyond every lookup table the renderer uses.
constexpr uint32_t MAX_VOLUME_SIDE = 256;

} // namespace

cFileVolumeTexture::cFileVolumeTexture(const char* p) : path(duplicateString(p ? p : ""))
{
    classId = ClassID::TEXTURE;
}

cFileVolumeTexture::~cFileVolumeTexture()
{
    delete[] texels;
    delete[] path;
}

uint32_t cFileVolumeTexture::getFormat()
{
    KASSERT(MODULE_BASE, "cFileVolumeTexture::getFormat", format != ITexture::UNDEFINED);
    return format;
}

void* cFileVolumeTexture::getData(uint32_t mipLevel, uint32_t surface)
{
    KASSERT(MODULE_BASE, "cFileVolumeTexture::getData", surface == 0);
    const uint32_t miplevel = mipLevel;
    KASSERT(MODULE_BASE, "cFileVolumeTexture::getData", miplevel == 0);
    return texels;
}

void cFileVolumeTexture::preload()
{
    static const char* method = "cFileVolumeTexture::preload";
    std::vector<uint8_t> file;
    if (!readResourceFile(path, file)) {
        stateFlags |= RESOURCE_LOADED;
        return;
    }
    tByteReader in(file);
    struct {
        uint8_t idLength, colourmaptype, imagetype, bits;
        // The 16-bit fields are widened to 32 bits so that width * width below can't overflow:
        // 65535 squared still fits.
        uint32_t width, height;
    } header{in.u8(0), in.u8(1), in.u8(2), in.u8(16), in.le16(12), in.le16(14)};
    const size_t headerBytes = file.size() < 18 ? file.size() : 18;
    // The header is taken field by field; its on-disk size is 18 bytes.
    bool valid = logCheck(headerBytes == 18, MODULE_BASE, method, "bytesRead == sizeof(header)", __FILE__, __LINE__);
    // A file that fails one of these would be read as texels of another shape.
    if (!KCHECK(MODULE_BASE, method, header.colourmaptype == 0)) valid = false;
    if (!KCHECK(MODULE_BASE, method, header.imagetype == 2)) valid = false;
    if (!KCHECK(MODULE_BASE, method, header.bits == 24)) valid = false;
    // A slice is width x width and there are width slices, so a side of 32 needs a height of 32 *
    // 32 = 1024.
    if (!KCHECK(MODULE_BASE, method, header.width * header.width == header.height)) valid = false;
    const uint32_t w = header.width, h = header.height;
    const uint8_t idLength = header.idLength;
    if (valid && (w == 0 || w > MAX_VOLUME_SIDE)) {
        KLOG_ERR(MODULE_BASE, method, "Volume texture side %u out of range <%s>", w, path);
        valid = false;
    }
    if (!valid) {
        KLOG_ERR(MODULE_BASE, method, "Volume texture refused <%s>", path);
        stateFlags |= RESOURCE_LOADED;
        return;
    }
    // At the largest side this is 256 * 65536 * 3 = 50331648, well within 32 bits.
    const uint32_t imageSize = w * h * 3;
    uint8_t* block = new uint8_t[imageSize];
    in.pos = 18u + idLength;
    const size_t bytesRead = in.read(block, imageSize);
    KASSERT(MODULE_BASE, method, bytesRead == imageSize);
    // Bottom-up on disk: stored top-down, which also puts slice 0 first.
    const uint32_t row = w * 3;
    std::vector<uint8_t> swap(row);
    // Rows swap in pairs from the outside in: with h = 4, 0 with 3 and 1 with 2. An odd h leaves
    // the middle row where it is.
    for (uint32_t y = 0; y < h / 2; ++y) {
        uint8_t* a = block + size_t(y) * row;
        uint8_t* b = block + size_t(h - 1 - y) * row;
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    // The old texels are released only now, so a refused file leaves them in use.
    delete[] texels;
    texels = block;
    format = VOLUME_RGB;
    width = uint16_t(w);
    // The height of one slice, not of the stacked image; dataSize covers all slices.
    height = uint16_t(w);
    dataSize = imageSize;
    stateFlags |= RESOURCE_LOADED;
}
