/*
 * Reads an image file into level blocks owned by the texture, with decoded pixels stored in blue,
 * green, red order. preload opens the file, picks a reader by extension or, for .ktf, by leading
 * bytes, and marks the texture loaded whatever the outcome. A reader checks its header, then calls
 * allocate, which sets the shape and makes the blocks the reader fills. The readers return no
 * result: format moves away from UNDEFINED only in allocate, and preload tests it afterwards.
 */
#include "base/resource/filetexture.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>

#include <stb/stb_image.h>

#include "base/resource/resourcefile.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/log.h"

namespace {

constexpr const char* PRELOAD = "cFileTexture::preload";

// Larger than any texture the renderer creates; a header beyond it is hostile.
constexpr uint32_t MAX_TEXTURE_SIDE = 8192;

constexpr uint32_t MAX_LEVELS = 16;

bool endsWith(const std::string& text, const char* suffix)
{
    size_t n = std::strlen(suffix);
    return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, suffix) == 0;
}

// Sides are rounded up to whole 4 x 4 blocks, as a block is stored in full even when the image
// covers part of it: 5 x 5 at 8 bytes a block gives 2 * 2 * 8 = 32.
uint32_t dxtLevelSize(uint32_t w, uint32_t h, uint32_t blockBytes)
{
    return ((w + 3) / 4) * ((h + 3) / 4) * blockBytes;
}

// The bytes level `level` of a w x h texture needs in a format the renderer
// uploads; -1 for a format a one-surface container cannot hold, and 0 for
// formats nothing reads texels of.
int64_t containerLevelBytes(uint32_t format, uint32_t w, uint32_t h, uint32_t level)
{
    // A side stops at 1 while the other goes on halving: 8 x 2 at level 2 is 2 x 1, not 2 x 0.
    const uint64_t lw = std::max<uint64_t>(1, w >> level), lh = std::max<uint64_t>(1, h >> level);
    switch (format) {
    case ITexture::RGB: return int64_t(lw * lh * 3);
    case ITexture::RGBA: return int64_t(lw * lh * 4);
    case ITexture::DXT1: return dxtLevelSize(uint32_t(lw), uint32_t(lh), 8);
    case ITexture::DXT5: return dxtLevelSize(uint32_t(lw), uint32_t(lh), 16);
    // Swizzled levels quarter the byte count of the whole image instead of clamping the sides, the
    // rule readSwizzled uses too: 4 x 4 gives 64, 16 and 4 bytes.
    case ITexture::SWIZZLED: return int64_t((uint64_t(w) * h * 4) >> (2 * level));
    // Six faces or a cube of texels never fit the container's one surface of w x h.
    case ITexture::DXT1_CUBE:
    case ITexture::VOLUME_RGB: return -1;
    default: return 0;
    }
}

} // namespace

cFileTexture::cFileTexture(const char* fileName) : name(duplicateString(fileName ? fileName : ""))
{
    classId = ClassID::TEXTURE;
}

cFileTexture::~cFileTexture()
{
    freeLevels();
    delete[] name;
    delete[] debugMessage;
}

// Null surfaces are skipped, so this also works before anything was allocated. The counts are
// cleared last because the loop needs numMipMap to know how many blocks to delete.
void cFileTexture::freeLevels()
{
    for (uint32_t s = 0; s < MAX_SURFACES; ++s) {
        if (!surfaces[s]) continue;
        for (uint32_t l = 0; l <= numMipMap; ++l) delete[] surfaces[s][l];
        delete[] surfaces[s];
        surfaces[s] = nullptr;
    }
    format = UNDEFINED;
    dataSize = 0;
    numSurface = 0;
    numMipMap = 0;
}

// Expects at most MAX_SURFACES surfaces and nMipMap + 1 entries in levelSizes, shared by all
// surfaces. It overwrites the surface pointers without deleting them, so freeLevels has to run
// before it, as preload arranges.
void cFileTexture::allocate(uint32_t fmt, uint16_t w, uint16_t h, uint8_t nSurface, uint8_t nMipMap,
                            const std::vector<uint32_t>& levelSizes)
{
    format = fmt;
    width = w;
    height = h;
    numSurface = nSurface;
    numMipMap = nMipMap;
    dataSize = 0;
    for (uint32_t s = 0; s < nSurface; ++s) {
        surfaces[s] = new uint8_t*[nMipMap + 1];
        for (uint32_t l = 0; l <= nMipMap; ++l) {
            levelSize[s][l] = levelSizes[l];
            // A level of zero bytes still gets a one-byte block, while levelSize and dataSize keep
            // the stated zero. The trailing parentheses zero the block, so texels that a short
            // file doesn't supply read as 0.
            surfaces[s][l] = new uint8_t[levelSizes[l] ? levelSizes[l] : 1]();
            dataSize += levelSizes[l];
        }
    }
}

void* cFileTexture::getData(uint32_t mipLevel, uint32_t surface)
{
    static const char* method = "cFileTexture::getData";
    if (!KCHECK(MODULE_BASE, method, surface < numSurface)) return nullptr;
    // Large values are folded to 256 before the signed comparison, since a cast of 0xFFFFFFFF
    // would give -1 and pass. numMipMap is at most 255, so 256 fails the check below.
    const int miplevel = mipLevel > 255 ? 256 : int(mipLevel);
    if (!KCHECK(MODULE_BASE, method, miplevel < numMipMap + 1)) return nullptr;
    return surfaces[surface] ? surfaces[surface][mipLevel] : nullptr;
}

void cFileTexture::print()
{
    KLOG_PRINT(MODULE_BASE, "cFileTexture::print", "Texture name=\"%s\"", name);
    if (debugMessage) KLOG_PRINT(MODULE_BASE, "cFileTexture::print", "%s", debugMessage);
}

// Messages are appended, one per line: "ab" then "c" leaves two lines and a length of 5. The
// length counts the newlines but not the terminator, which the next message overwrites.
void cFileTexture::setRenderDebugMessage(const char* text)
{
    if (!text) return;
    uint32_t add = uint32_t(std::strlen(text)) + 1;
    char* grown = new char[debugMessageLength + add + 1];
    if (debugMessage) std::memcpy(grown, debugMessage, debugMessageLength);
    std::memcpy(grown + debugMessageLength, text, add - 1);
    grown[debugMessageLength + add - 1] = '\n';
    grown[debugMessageLength + add] = 0;
    delete[] debugMessage;
    debugMessage = grown;
    debugMessageLength += add;
}

// Tries the given path, then a .dds twin of a .psd, then the bare file name in the first
// directory. A missing or refused file still ends with RESOURCE_LOADED set, so format has to tell
// whether there are texels.
void cFileTexture::preload()
{
    if (stateFlags & RESOURCE_LOADED) {
        KLOG_ERR(MODULE_BASE, PRELOAD, "Texture already loaded <%s>", name);
        return;
    }
    freeLevels();

    std::vector<uint8_t> file;
    std::string path = name;
    bool opened = readResourceFile(path.c_str(), file);
    // The match guarantees at least four characters, so writing over the last four stays inside
    // name and leaves the terminator in place. name keeps the new extension even if that file
    // can't be opened either.
    if (!opened && endsWith(path, ".psd")) {
        // The shipped data replaced the layered originals by their DDS exports.
        std::memcpy(name + std::strlen(name) - 4, ".dds", 4);
        path = name;
        opened = readResourceFile(path.c_str(), file);
    }
    if (!opened) {
        // "textures/wall/brick.tga" is retried as "textures/brick.tga". The first separator has to
        // be a slash, the last may also be a backslash; once a slash exists, last is valid too.
        size_t first = path.find('/');
        size_t last = path.find_last_of("/\\");
        if (first != std::string::npos) {
            std::string flat = path.substr(0, first + 1) + path.substr(last + 1);
            if (readResourceFile(flat.c_str(), file)) {
                KLOG_ERR(MODULE_BASE, PRELOAD, "Texture's path is invalid, but found in texture dir: %s", name);
                path = flat;
                opened = true;
            }
        }
    }

    if (opened) {
        if (endsWith(path, ".bmp")) readBmp(file);
        else if (endsWith(path, ".psd")) readPsd(file);
        else if (endsWith(path, ".tga")) readTga(file);
        else if (endsWith(path, ".dds")) readDds(file);
        else if (endsWith(path, ".pvr")) readPvr(file, false);
        else if (endsWith(path, ".png")) {
        } else if (endsWith(path, ".ktf")) {
            // A .ktf name doesn't tell the format, so the leading bytes choose the reader. TGA has
            // no signature and is recognised by a zero colour map type with image type 2 or 10, so
            // the exact signatures DDS, 8BPS and BM are tested before it.
            tByteReader in(file);
            const uint8_t b0 = in.u8(0), b1 = in.u8(1), b2 = in.u8(2), b3 = in.u8(3);
            const bool fourBytes = file.size() >= 4;
            auto magic = [&](const char* m) { return fourBytes && std::memcmp(file.data(), m, 4) == 0; };
            if (magic("DDS ")) readDds(file);
            else if (magic("8BPS")) readPsd(file);
            else if (file.size() >= 2 && b0 == 'B' && b1 == 'M') readBmp(file);
            else if (fourBytes && b1 == 0 && (b2 == 2 || b2 == 10) && b3 == 0) readTga(file);
            else if (magic("PVR ")) readPvr(file, true);
            else if (fourBytes && b1 == 'P' && b2 == 'N' && b3 == 'G') {
            } else if (magic("SWZ ")) readSwizzled(file);
        } else {
            KLOG_WRN(MODULE_BASE, PRELOAD, "Unknown file extension '%s'!", path.c_str());
        }
    }
    if (format == UNDEFINED) KLOG_WRN(MODULE_BASE, PRELOAD, "File load failed! '%s'!", name);
    stateFlags |= RESOURCE_LOADED;
}

// channels must be 3 or 4, with pixels tightly packed. Red and blue trade places: the bytes 10,
// 20, 30 are stored as 30, 20, 10, and alpha stays fourth. The source is copied, so the caller
// still has to free it.
void cFileTexture::storeDecoded(const uint8_t* pixels, int w, int h, int channels)
{
    const uint32_t bytes = uint32_t(w) * uint32_t(h) * uint32_t(channels);
    allocate(channels == 4 ? RGBA : RGB, uint16_t(w), uint16_t(h), 1, 0, {bytes});
    uint8_t* out = surfaces[0][0];
    for (uint32_t i = 0; i < bytes; i += uint32_t(channels)) {
        out[i] = pixels[i + 2];
        out[i + 1] = pixels[i + 1];
        out[i + 2] = pixels[i];
        if (channels == 4) out[i + 3] = pixels[i + 3];
    }
}

// Accepts uncompressed (2) and run-length (10) images of 24 or 32 bits. Missing pixel data is
// logged without stopping the decode.
void cFileTexture::readTga(const std::vector<uint8_t>& file)
{
    tByteReader in(file);
    logCheck(file.size() >= 18, MODULE_BASE, PRELOAD, "bytesRead == sizeof(header)", __FILE__, __LINE__);
    const uint8_t idLength = in.u8(0), colourMapType = in.u8(1), imageType = in.u8(2), bits = in.u8(16);
    const uint8_t descriptor = in.u8(17);
    const uint32_t w = in.le16(12), h = in.le16(14);
    if (file.size() < 18 || colourMapType != 0 || (imageType != 2 && imageType != 10) || (bits != 24 && bits != 32)) {
        KLOG_WRN(MODULE_BASE, PRELOAD, "Not supported TGA file '%s'!", name);
        return;
    }
    const uint32_t bpp = bits / 8;
    // The comparison keeps the unsigned subtraction from wrapping when the file ends inside the
    // header or id field. It then yields 0, which makes mostPixels 0 and refuses the image.
    const size_t pixelBytes = file.size() > 18u + idLength ? file.size() - 18 - idLength : 0;
    // At most 128 pixels come out of one packet of 1 + bpp bytes.
    const uint64_t mostPixels = uint64_t(pixelBytes) * 128;
    if (w == 0 || h == 0 || w > MAX_TEXTURE_SIDE || h > MAX_TEXTURE_SIDE || uint64_t(w) * h > mostPixels) {
        KLOG_WRN(MODULE_BASE, PRELOAD, "TGA image size %ux%u does not fit '%s'!", w, h, name);
        return;
    }
    if (descriptor & 0x10) KLOG_WRN(MODULE_BASE, PRELOAD, "TGA image with Right-to-Left orientation!");
    if (imageType == 2) {
        logCheck(pixelBytes >= size_t(w) * h * bpp, MODULE_BASE, PRELOAD, "bytesRead == imageSize", __FILE__, __LINE__);
    } else {
        // Walk the packets once to tell a file that ends early.
        size_t at = 18u + idLength;
        uint64_t stored = 0;
        while (stored < uint64_t(w) * h && at < file.size()) {
            uint8_t head = file[at++];
            // With 24-bit pixels, 0x83 is a run of 4 and takes 1 + 3 bytes, while 0x03 is 4
            // separate pixels and takes 1 + 12. Only lengths are followed here; nothing is
            // decoded.
            uint32_t count = uint32_t(head & 0x7F) + 1;
            at += (head & 0x80) ? bpp : size_t(count) * bpp;
            stored += count;
        }
        logCheck(stored >= uint64_t(w) * h, MODULE_BASE, PRELOAD, "!file->eof()", __FILE__, __LINE__);
    }
    int iw = 0, ih = 0, comp = 0;
    stbi_uc* pixels = stbi_load_from_memory(file.data(), int(file.size()), &iw, &ih, &comp, int(bpp));
    if (!pixels) {
        KLOG_WRN(MODULE_BASE, PRELOAD, "TGA decode failed '%s': %s", name, stbi_failure_reason());
        return;
    }
    storeDecoded(pixels, iw, ih, int(bpp));
    stbi_image_free(pixels);
}

// Skips three length-prefixed sections to reach the flattened image, which is stored as one full
// plane per channel. The planes are therefore gathered first and interleaved into texels at the
// end.
void cFileTexture::readPsd(const std::vector<uint8_t>& file)
{
    tByteReader in(file);
    if (file.size() < 26 || std::memcmp(file.data(), "8BPS", 4) != 0) {
        KLOG_ERR(MODULE_BASE, PRELOAD, "Invalid signature!");
        return;
    }
    const uint16_t version = in.be16(4), channels = in.be16(12), depth = in.be16(22), mode = in.be16(24);
    const uint32_t h = in.be32(14), w = in.be32(18);
    if (version != 1) {
        KLOG_ERR(MODULE_BASE, PRELOAD, "Invalid header version!");
        return;
    }
    if (channels != 3 && channels != 4) {
        KLOG_ERR(MODULE_BASE, PRELOAD, "Invalid number of channels! <%d>", int(channels));
        return;
    }
    if (depth != 8) {
        KLOG_ERR(MODULE_BASE, PRELOAD, "Invalid bit/channel!");
        return;
    }
    if (mode != 3) {
        KLOG_ERR(MODULE_BASE, PRELOAD, "Invalid color mode!");
        return;
    }
    if (w == 0 || h == 0 || w > MAX_TEXTURE_SIDE || h > MAX_TEXTURE_SIDE) {
        KLOG_ERR(MODULE_BASE, PRELOAD, "Invalid image size! <%ux%u>", w, h);
        return;
    }
    // Planar channels are read here rather than by the image library, which
    // would take the white matte out of semi-transparent pixels.
    in.pos = 26;
    for (int section = 0; section < 3; ++section) {
        const uint32_t length = in.be32(in.pos);
        in.skip(4);
        in.skip(length);
    }
    const uint16_t compression = in.be16(in.pos);
    in.skip(2);
    const size_t planeSize = size_t(w) * h;
    // One PackBits pair yields at most 128 bytes: a smaller file cannot hold the image.
    if (compression > 1 || in.remaining() * 64 < planeSize * channels) {
        KLOG_ERR(MODULE_BASE, PRELOAD, "Invalid image data! <%s>", name);
        return;
    }
    std::vector<uint8_t> planes(planeSize * channels, 0);
    if (compression == 0) {
        const size_t bytesRead = in.read(planes.data(), planes.size());
        logCheck(bytesRead == planes.size(), MODULE_BASE, PRELOAD, "bytesRead == imageSize", __FILE__, __LINE__);
    } else {
        // The table of 16-bit row lengths isn't needed, because runs are decoded until a plane is
        // full and not row by row.
        in.skip(size_t(channels) * h * 2);
        for (uint32_t c = 0; c < channels; ++c) {
            uint8_t* plane = planes.data() + planeSize * c;
            size_t stored = 0;
            while (stored < planeSize && in.remaining() > 0) {
                const uint8_t count = in.u8(in.pos);
                in.skip(1);
                // A count of 2 is followed by 3 literal bytes, 254 repeats the next byte 257 - 254
                // = 3 times, and 128 does nothing.
                if (count < 128) {
                    // Literal run; bytes past the plane are skipped, not written.
                    for (uint32_t k = 0; k <= count && in.remaining() > 0; ++k, in.skip(1))
                        if (stored < planeSize) plane[stored++] = in.u8(in.pos);
                } else if (count > 128) {
                    const uint8_t value = in.u8(in.pos);
                    in.skip(1);
                    for (uint32_t k = 0; k < 257u - count && stored < planeSize; ++k) plane[stored++] = value;
                }
            }
            logCheck(stored == planeSize, MODULE_BASE, PRELOAD, "!file->eof()", __FILE__, __LINE__);
        }
    }
    const uint32_t bpp = channels;
    allocate(channels == 4 ? RGBA : RGB, uint16_t(w), uint16_t(h), 1, 0, {uint32_t(planeSize * bpp)});
    uint8_t* out = surfaces[0][0];
    // Maps plane order red, green, blue, alpha to byte offsets in a blue, green, red, alpha texel:
    // plane 0 goes to offset 2.
    static const uint32_t destination[4] = {2, 1, 0, 3};
    for (uint32_t c = 0; c < channels; ++c)
        for (size_t i = 0; i < planeSize; ++i) out[i * bpp + destination[c]] = planes[planeSize * c + i];
}

void cFileTexture::readBmp(const std::vector<uint8_t>& file)
{
    int iw = 0, ih = 0, comp = 0;
    if (file.size() < 26 || file[0] != 'B' || file[1] != 'M') {
        KLOG_WRN(MODULE_BASE, PRELOAD, "BMP file header error in '%s'!", name);
        return;
    }
    // The decoder makes the whole image before it finds the data short, so
    // the size is checked first: the sides, and the pixels against what the
    // file can hold (a run-length byte pair stands for at most 255 pixels).
    tByteReader in(file);
    const uint32_t headerSize = in.le32(14);
    uint32_t w = 0, ah = 0;
    bool sized = true;
    if (headerSize == 12) {
        w = in.le16(18);
        ah = in.le16(20);
    } else if (headerSize >= 40) {
        // A negative height marks rows stored top-down, so -64 counts as 64. A negative width has
        // no such meaning and becomes 0, which the range test refuses.
        const int32_t sw = int32_t(in.le32(18)), h = int32_t(in.le32(22));
        // INT32_MIN has no positive counterpart: the magnitude is taken unsigned.
        ah = h < 0 ? 0u - uint32_t(h) : uint32_t(h);
        w = sw < 0 ? 0 : uint32_t(sw);
    } else {
        sized = false;
    }
    if (sized && (w == 0 || ah == 0 || w > MAX_TEXTURE_SIDE || ah > MAX_TEXTURE_SIDE ||
                  uint64_t(w) * ah > uint64_t(file.size()) * 128)) {
        KLOG_WRN(MODULE_BASE, PRELOAD, "BMP image size %ux%u out of range '%s'!", w, ah, name);
        return;
    }
    // Asking for 3 channels drops any alpha and gives storeDecoded a fixed layout whatever comp
    // reports.
    stbi_uc* pixels = stbi_load_from_memory(file.data(), int(file.size()), &iw, &ih, &comp, 3);
    if (!pixels) {
        KLOG_WRN(MODULE_BASE, PRELOAD, "BMP decode failed '%s': %s", name, stbi_failure_reason());
        return;
    }
    storeDecoded(pixels, iw, ih, 3);
    stbi_image_free(pixels);
}

// Takes DXT1 and DXT5 blocks as stored, without decoding. Level sizes are computed for one face
// and used for all surfaces; in the file each face comes with its full level chain before the next
// face starts.
void cFileTexture::readDds(const std::vector<uint8_t>& file)
{
    tByteReader in(file);
    if (file.size() < 4 || std::memcmp(file.data(), "DDS ", 4) != 0) {
        KLOG_WRN(MODULE_BASE, PRELOAD, "DDS file header error in '%s'!", name);
        return;
    }
    if (file.size() < 128) {
        KLOG_WRN(MODULE_BASE, PRELOAD, "DDS file header error in '%s'!", name);
        return;
    }
    const size_t hdr = 4;
    const uint32_t h = in.le32(hdr + 8), w = in.le32(hdr + 12), mipCount = in.le32(hdr + 24);
    const uint32_t caps2 = in.le32(hdr + 108);
    char fourCC[5] = {char(in.u8(hdr + 80)), char(in.u8(hdr + 81)), char(in.u8(hdr + 82)), char(in.u8(hdr + 83)), 0};
    const bool dxt1 = std::memcmp(fourCC, "DXT1", 4) == 0, dxt5 = std::memcmp(fourCC, "DXT5", 4) == 0;
    if (!dxt1 && !dxt5) {
        KLOG_WRN(MODULE_BASE, PRELOAD, "Not supported DDS FOURCC format '%s'!", name);
        return;
    }
    if (w == 0 || h == 0 || w > MAX_TEXTURE_SIDE || h > MAX_TEXTURE_SIDE || mipCount > MAX_LEVELS) {
        KLOG_WRN(MODULE_BASE, PRELOAD, "DDS file header error in '%s'!", name);
        return;
    }
    const bool cube = (caps2 & 0x200) != 0;
    const uint32_t blockBytes = dxt1 ? 8 : 16;
    // The file counts the top level and numMipMap doesn't: 10 becomes 9, and both 0 and 1 become
    // 0.
    const uint8_t mipMaps = uint8_t(mipCount ? mipCount - 1 : 0);
    std::vector<uint32_t> sizes;
    // For DXT1 at 8 x 4 the levels are 8 x 4, 4 x 2, 2 x 1 and 1 x 1, taking 16, 8, 8 and 8 bytes.
    for (uint32_t l = 0, lw = w, lh = h; l <= mipMaps; ++l) {
        sizes.push_back(dxtLevelSize(lw, lh, blockBytes));
        lw = lw > 1 ? lw / 2 : 1;
        lh = lh > 1 ? lh / 2 : 1;
    }
    allocate(dxt1 ? (cube ? DXT1_CUBE : DXT1) : DXT5, uint16_t(w), uint16_t(h), cube ? 6 : 1, mipMaps, sizes);
    in.pos = 128;
    for (uint32_t s = 0; s < numSurface; ++s)
        for (uint32_t l = 0; l <= numMipMap; ++l) {
            size_t bufferSize = sizes[l];
            size_t bytesRead = in.read(surfaces[s][l], bufferSize);
            KASSERT(MODULE_BASE, PRELOAD, bytesRead == bufferSize);
        }
}

// Copies the levels undecoded and takes over the format number as it stands in the header.
// checkMagic is false for files named .pvr, which are accepted without the signature test.
void cFileTexture::readPvr(const std::vector<uint8_t>& file, bool checkMagic)
{
    tByteReader in(file);
    if (file.size() < 48 || (checkMagic && std::memcmp(file.data(), "PVR ", 4) != 0)) {
        KLOG_ERR(MODULE_BASE, PRELOAD, "Invalid texture header in '%s'!", name);
        return;
    }
    const uint8_t mipMaps = in.u8(12);
    // Level numbers stop at 7 because 16 + 4 * 8 = 48: a ninth size would lie in the texel data.
    if (mipMaps > 7) {
        KLOG_ERR(MODULE_BASE, PRELOAD, "Too many mip levels (%d) in '%s'!", int(mipMaps), name);
        return;
    }
    const uint32_t fmt = in.le32(8);
    const uint16_t w = in.le16(4), h = in.le16(6);
    std::vector<uint32_t> sizes;
    // A 64-bit sum can't wrap for eight 32-bit sizes, so huge stated sizes can't pass as a small
    // total.
    uint64_t total = 0;
    for (uint32_t l = 0; l <= mipMaps; ++l) {
        sizes.push_back(in.le32(16 + 4 * l));
        total += sizes.back();
    }
    if (total > file.size() - 48) {
        KLOG_ERR(MODULE_BASE, PRELOAD, "Texture levels larger than the file '%s'!", name);
        return;
    }
    // The renderer uploads every level at the size its format gives it, so a
    // level that is stated smaller would be read past its end.
    for (uint32_t l = 0; l <= mipMaps; ++l) {
        // 64 x 64 RGBA at level 1 needs 32 * 32 * 4 = 4096 bytes. A larger stated size is
        // accepted.
        const int64_t needed = containerLevelBytes(fmt, w, h, l);
        if (needed < 0 || (w && h && sizes[l] < uint64_t(needed))) {
            KLOG_ERR(MODULE_BASE, PRELOAD, "Texture level %u of %u bytes does not fit format %u at %ux%u in '%s'!", l,
                     sizes[l], fmt, unsigned(w), unsigned(h), name);
            return;
        }
    }
    allocate(fmt, w, h, 1, mipMaps, sizes);
    in.pos = 48;
    for (uint32_t l = 0; l <= numMipMap; ++l) in.read(surfaces[0][l], sizes[l]);
}

// The 12-byte header holds no level sizes, so each is derived as a quarter of the one before: 64 x
// 64 gives 16384, 4096, 1024. Texels stay in their swizzled order.
void cFileTexture::readSwizzled(const std::vector<uint8_t>& file)
{
    tByteReader in(file);
    if (file.size() < 12 || std::memcmp(file.data(), "SWZ ", 4) != 0) {
        KLOG_ERR(MODULE_BASE, PRELOAD, "Invalid signature!");
        return;
    }
    const uint16_t w = in.le16(4), h = in.le16(6);
    const uint8_t mipMaps = in.u8(8);
    if (mipMaps >= MAX_LEVELS) {
        KLOG_ERR(MODULE_BASE, PRELOAD, "Too many mip levels (%d) in '%s'!", int(mipMaps), name);
        return;
    }
    std::vector<uint32_t> sizes;
    uint64_t total = 0;
    for (uint32_t l = 0; l <= mipMaps; ++l) {
        sizes.push_back(uint32_t((uint64_t(w) * h * 4) >> (2 * l)));
        total += sizes.back();
    }
    if (total > file.size() - 12) {
        KLOG_ERR(MODULE_BASE, PRELOAD, "Texture levels larger than the file '%s'!", name);
        return;
    }
    allocate(SWIZZLED, w, h, 1, mipMaps, sizes);
    in.pos = 12;
    for (uint32_t l = 0; l <= numMipMap; ++l) in.read(surfaces[0][l], sizes[l]);
}
