// Surface load from memory and save to BMP (stb_image_write) and TGA files.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include "platform/d3d9/d3dx9.h"
#include "platform/d3d9/device.h"
#include "platform/os/bytecodec.h"
#include "platform/os/logsink.h"
#include "platform/os/paths.h"

namespace d3d9 {
namespace {

// Takes over an encoded file's bytes and never resizes them afterwards, so the pointer from
// GetBufferPointer stays good until the last Release.
class cMemoryBuffer : public tRefCounted<ID3DXBuffer> {
public:
    explicit cMemoryBuffer(std::vector<uint8_t> bytes) : bytes(std::move(bytes)) {}
    void* GetBufferPointer() override { return bytes.data(); }
    DWORD GetBufferSize() override { return DWORD(bytes.size()); }

private:
    std::vector<uint8_t> bytes;
};

// The strict comparisons turn away empty and reversed rectangles too, so callers may subtract the
// edges and divide by the sizes. On a 64 x 64 surface {0, 0, 64, 64} passes, while {0, 0, 65, 64}
// and {10, 10, 10, 20} fail.
bool rectInside(const RECT& r, UINT w, UINT h)
{
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= int32_t(w) &&
           r.bottom <= int32_t(h);
}

// Floating-point texels above 1 saturate to full intensity. std::clamp passes a NaN through, which
// is why both float decoders below replace NaN by 0 first.
float toUnit(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

// Decodes a 16-bit float: one sign bit, five exponent bits with a bias of 15, ten mantissa bits.
// For 0x3C00 the exponent is 15 and the mantissa 0, so the result is 0x400 * 2^-10 = 1.
float halfValue(const uint8_t* p)
{
    uint16_t h = loadLE16(p);
    uint32_t sign = uint32_t(h & 0x8000) << 16, exp = (h >> 10) & 0x1F, mant = h & 0x3FF;
    float f;
    // Zero and subnormal values have no implied leading bit; the mantissa counts steps of 2^-24.
    if (exp == 0) {
        f = std::ldexp(float(mant), -24);
    } else if (exp == 31) {
        // NaN becomes 0 and infinity the largest finite half, so the result is always a finite
        // number.
        f = mant ? 0.0f : 65504.0f;
    } else {
        // Restores the implied leading bit as 0x400. The 25 is the bias of 15 plus the ten
        // mantissa bits now left of the point.
        f = std::ldexp(float(mant | 0x400), int(exp) - 25);
    }
    return sign ? -f : f;
}

float floatValue(const uint8_t* p)
{
    float f;
    // Copying the bytes avoids an unaligned or wrongly typed read of the texel memory.
    std::memcpy(&f, p, 4);
    // Infinity also becomes 0 here, whereas halfValue turns it into 65504.
    return std::isfinite(f) ? f : 0.0f;
}

// One texel of a level as (r, g, b, a) in 0..1; missing channels read as 1.
bool texelRgba(D3DFORMAT format, const uint8_t* p, float rgba[4])
{
    rgba[0] = rgba[1] = rgba[2] = rgba[3] = 1.0f;
    switch (format) {
    // Only the alpha differs from the X8 format, so it is read first and the colour channels are
    // shared by falling through.
    case D3DFMT_A8R8G8B8: rgba[3] = float(p[3]) / 255.0f; [[fallthrough]];
    case D3DFMT_X8R8G8B8:
        rgba[0] = float(p[2]) / 255.0f;
        rgba[1] = float(p[1]) / 255.0f;
        rgba[2] = float(p[0]) / 255.0f;
        return true;
    // Green and blue keep the 1 set above, so a red value of 0.5 is saved as the bytes 128, 255,
    // 255 in R, G, B order.
    case D3DFMT_R32F: rgba[0] = toUnit(floatValue(p)); return true;
    // Depth is spread over three channels, so it is saved as a grey picture.
    case D3DFMT_D32F_LOCKABLE: rgba[0] = rgba[1] = rgba[2] = toUnit(floatValue(p)); return true;
    case D3DFMT_R16F: rgba[0] = toUnit(halfValue(p)); return true;
    case D3DFMT_G32R32F:
        rgba[0] = toUnit(floatValue(p));
        rgba[1] = toUnit(floatValue(p + 4));
        return true;
    case D3DFMT_G16R16F:
        rgba[0] = toUnit(halfValue(p));
        rgba[1] = toUnit(halfValue(p + 2));
        return true;
    case D3DFMT_A32B32G32R32F:
        for (int i = 0; i < 4; ++i) rgba[i] = toUnit(floatValue(p + 4 * i));
        return true;
    case D3DFMT_A16B16G16R16F:
        for (int i = 0; i < 4; ++i) rgba[i] = toUnit(halfValue(p + 2 * i));
        return true;
    case D3DFMT_L8: rgba[0] = rgba[1] = rgba[2] = float(p[0]) / 255.0f; return true;
    // Also the answer for formats that have a size but no decoder here, such as R5G6B5 or D24S8;
    // surfaceBgra relies on it to refuse them.
    default: return false;
    }
}

// The surface's pixels (or a rectangle of them) as B, G, R, A bytes, rows top first.
bool surfaceBgra(IDirect3DSurface9* surface, const RECT* sourceRect, std::vector<uint8_t>& out, UINT& w, UINT& h,
                 const char* method)
{
    cSurface* s = asSurface(surface);
    if (!s) {
        PLOG_ERR(platform::PLATFORM_LOG_RENDER, method, "not a surface of this layer");
        return false;
    }
    D3DFORMAT format = s->store->desc.format;
    RECT r = sourceRect ? *sourceRect : RECT{0, 0, int32_t(s->width()), int32_t(s->height())};
    if (!rectInside(r, s->width(), s->height())) {
        PLOG_ERR(platform::PLATFORM_LOG_RENDER, method, "source rectangle outside the surface");
        return false;
    }
    std::vector<uint8_t> pixels;
    float probe[4];
    // Tries the decoder once on zero bytes, so the loop below can ignore its result. Sixteen bytes
    // are enough for the largest texel, four 32-bit floats.
    if (isCompressed(format) || !texelRgba(format, std::vector<uint8_t>(16, 0).data(), probe)) {
        PLOG_ERR(platform::PLATFORM_LOG_RENDER, method, "surface format %s cannot be saved", formatName(format));
        return false;
    }
    // Fetches the whole level even for a small rectangle; the loop cuts the rectangle out
    // afterwards.
    if (!s->store->readPixels(s->face, s->level, pixels)) {
        PLOG_ERR(platform::PLATFORM_LOG_RENDER, method, "surface pixels cannot be read");
        return false;
    }
    w = UINT(r.right - r.left);
    h = UINT(r.bottom - r.top);
    // The pitch comes from the surface's width, not the rectangle's, because `pixels` holds full
    // rows.
    UINT bpp = formatBytes(format), pitch = rowPitch(format, s->width());
    out.assign(size_t(w) * h * 4, 0);
    for (UINT y = 0; y < h; ++y) {
        for (UINT x = 0; x < w; ++x) {
            // With a pitch of 256 and 4 bytes per texel, a rectangle at left 2, top 1 starts at
            // byte 1 * 256 + 2 * 4 = 264.
            const uint8_t* p = pixels.data() + size_t(y + UINT(r.top)) * pitch + size_t(x + UINT(r.left)) * bpp;
            float rgba[4];
            texelRgba(format, p, rgba);
            uint8_t* o = out.data() + (size_t(y) * w + x) * 4;
            // Channels lie in 0..1, so the rounded result fits a byte. Rounding rather than
            // truncating also brings 8-bit sources back to the exact value they were divided from.
            o[0] = uint8_t(std::lround(rgba[2] * 255.0f));
            o[1] = uint8_t(std::lround(rgba[1] * 255.0f));
            o[2] = uint8_t(std::lround(rgba[0] * 255.0f));
            o[3] = uint8_t(std::lround(rgba[3] * 255.0f));
        }
    }
    return true;
}

// Uncompressed 32-bit true colour with the origin at the top left (descriptor 0x28).
std::vector<uint8_t> encodeTga(const std::vector<uint8_t>& bgra, UINT w, UINT h)
{
    // Writes an 18-byte header and then the pixels as they are, since TGA stores 32-bit texels as
    // B, G, R, A too. The sizes are cut to 16 bits, so encode checks them before the call.
    std::vector<uint8_t> out;
    out.push_back(0); // id length
    out.push_back(0); // no colour map
    out.push_back(2); // uncompressed true colour
    // Five zero bytes fill the colour map fields, which are present in the header even without a
    // map; the two 16-bit zeros after them are the image origin.
    for (int i = 0; i < 5; ++i) out.push_back(0);
    appendLE16(out, 0);
    appendLE16(out, 0);
    appendLE16(out, uint16_t(w));
    appendLE16(out, uint16_t(h));
    out.push_back(32);
    out.push_back(0x28);
    out.insert(out.end(), bgra.begin(), bgra.end());
    return out;
}

// The callback stb_image_write calls with successive pieces of the file; `context` is the output
// vector passed to stbi_write_bmp_to_func.
void appendBytes(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

bool encode(D3DXIMAGE_FILEFORMAT format, const std::vector<uint8_t>& bgra, UINT w, UINT h, std::vector<uint8_t>& out,
            const char* method)
{
    if (format == D3DXIFF_TGA) {
        // The TGA header has 16-bit sizes, so a larger picture is refused instead of being written
        // with a wrapped size.
        if (w > 0xFFFF || h > 0xFFFF) return false;
        out = encodeTga(bgra, w, h);
        return true;
    }
    if (format == D3DXIFF_BMP) {
        // stb_image_write expects R, G, B order, so red and blue trade places and the alpha is
        // dropped.
        std::vector<uint8_t> rgb(size_t(w) * h * 3);
        for (size_t i = 0; i < size_t(w) * h; ++i) {
            rgb[i * 3] = bgra[i * 4 + 2];
            rgb[i * 3 + 1] = bgra[i * 4 + 1];
            rgb[i * 3 + 2] = bgra[i * 4];
        }
        // appendBytes only adds to the vector, so leftover content would end up in front of the
        // file header.
        out.clear();
        return stbi_write_bmp_to_func(appendBytes, &out, int(w), int(h), 3, rgb.data()) != 0;
    }
    PLOG_ERR(platform::PLATFORM_LOG_RENDER, method, "only BMP and TGA files are written");
    return false;
}

// 32-bit texel of the A8R8G8B8 layout from one source texel.
bool sourceTexel(D3DFORMAT format, const uint8_t* p, uint8_t out[4])
{
    switch (format) {
    case D3DFMT_A8R8G8B8: std::memcpy(out, p, 4); return true;
    // The fourth byte of an X8 texel has no defined content, so it is replaced by full opacity. An
    // R8G8B8 texel is just three bytes long, so copying a fourth would read into its neighbour.
    case D3DFMT_X8R8G8B8:
        std::memcpy(out, p, 3);
        out[3] = 0xFF;
        return true;
    case D3DFMT_R8G8B8:
        std::memcpy(out, p, 3);
        out[3] = 0xFF;
        return true;
    default: return false;
    }
}

} // namespace
} // namespace d3d9

HRESULT D3DXLoadSurfaceFromMemory(IDirect3DSurface9* dest, const void* destPalette, const RECT* destRect,
                                  const void* source, D3DFORMAT sourceFormat, UINT sourcePitch,
                                  const void* sourcePalette, const RECT* sourceRect, DWORD filter, D3DCOLOR colorKey)
{
    using namespace d3d9;
    (void)destPalette;
    (void)sourcePalette;
    (void)filter;
    (void)colorKey;
    const char* method = "D3DXLoadSurfaceFromMemory";
    cSurface* s = asSurface(dest);
    // Unlike the destination, the source has no size of its own, so its rectangle is required.
    if (!s || !source || !sourceRect) return D3DERR_INVALIDCALL;
    D3DFORMAT destFormat = s->store->desc.format;
    RECT d = destRect ? *destRect : RECT{0, 0, int32_t(s->width()), int32_t(s->height())};
    // Only the lower bounds and the order of the source edges can be tested. The caller must make
    // sure that the memory behind `source` covers the rectangle at the given pitch.
    if (!rectInside(d, s->width(), s->height()) || sourceRect->left < 0 || sourceRect->top < 0 ||
        sourceRect->right <= sourceRect->left || sourceRect->bottom <= sourceRect->top) {
        PLOG_ERR(platform::PLATFORM_LOG_RENDER, method, "rectangle outside the surface");
        return D3DERR_INVALIDCALL;
    }
    UINT sw = UINT(sourceRect->right - sourceRect->left), sh = UINT(sourceRect->bottom - sourceRect->top);
    UINT dw = UINT(d.right - d.left), dh = UINT(d.bottom - d.top);
    const uint8_t* src = static_cast<const uint8_t*>(source);

    if (isCompressed(destFormat) || isCompressed(sourceFormat)) {
        // Blocks are copied as they are: whole levels of the surface's own format only.
        if (sourceFormat != destFormat || dw != s->width() || dh != s->height() || sw != dw || sh != dh ||
            sourceRect->left != 0 || sourceRect->top != 0) {
            PLOG_ERR(platform::PLATFORM_LOG_RENDER, method, "compressed data loads whole levels of the same format");
            return D3DERR_INVALIDCALL;
        }
        // Counts rows of blocks, not of texels: a 64 x 64 DXT1 level is 16 rows of 128 bytes.
        UINT pitch = rowPitch(destFormat, dw), rows = rowCount(destFormat, dh);
        std::vector<uint8_t> level(size_t(pitch) * rows);
        UINT stride = std::max(sourcePitch, 1u);
        for (UINT y = 0; y < rows; ++y) std::memcpy(level.data() + size_t(y) * pitch, src + size_t(y) * stride, pitch);
        s->store->writePixels(s->face, s->level, level.data());
        return D3D_OK;
    }

    std::vector<uint8_t> level;
    // Starts from the current content because the whole level is written back below; texels
    // outside `destRect` would otherwise be lost. If the level cannot be read, they become zero.
    if (!s->store->readPixels(s->face, s->level, level)) level.assign(s->store->levelSize(s->level), 0);
    UINT destBpp = formatBytes(destFormat), destPitch = rowPitch(destFormat, s->width());
    UINT srcBpp = formatBytes(sourceFormat);
    // Equal formats need no conversion, so any uncompressed format with a texel size can be loaded
    // this way, floating point included.
    bool same = sourceFormat == destFormat;
    bool convertible =
        (destFormat == D3DFMT_A8R8G8B8 || destFormat == D3DFMT_X8R8G8B8) &&
        (sourceFormat == D3DFMT_A8R8G8B8 || sourceFormat == D3DFMT_X8R8G8B8 || sourceFormat == D3DFMT_R8G8B8);
    // Runs before anything is written, so a refused load leaves the surface as it was.
    if (!srcBpp || (!same && !convertible)) {
        PLOG_ERR(platform::PLATFORM_LOG_RENDER, method, "no conversion from %s to %s", formatName(sourceFormat),
                 formatName(destFormat));
        return D3DERR_INVALIDCALL;
    }
    // Sizes that differ are scaled by nearest texel.
    for (UINT y = 0; y < dh; ++y) {
        // Widens to 64 bits so that the product cannot overflow. Since y < dh, the result stays
        // within the source: four rows into two picks rows 0 and 2, two rows into four picks 0, 0,
        // 1, 1.
        UINT sy = UINT(sourceRect->top) + UINT(uint64_t(y) * sh / dh);
        for (UINT x = 0; x < dw; ++x) {
            UINT sx = UINT(sourceRect->left) + UINT(uint64_t(x) * sw / dw);
            const uint8_t* in = src + size_t(sy) * sourcePitch + size_t(sx) * srcBpp;
            uint8_t* out = level.data() + size_t(y + UINT(d.top)) * destPitch + size_t(x + UINT(d.left)) * destBpp;
            if (same) {
                // Copies the raw texel, so in an X8R8G8B8 to X8R8G8B8 load the unused byte comes
                // along unchanged.
                std::memcpy(out, in, destBpp);
            } else {
                sourceTexel(sourceFormat, in, out);
                // Overrides the alpha that an A8R8G8B8 source brought along, as the destination
                // has no alpha channel.
                if (destFormat == D3DFMT_X8R8G8B8) out[3] = 0xFF;
            }
        }
    }
    s->store->writePixels(s->face, s->level, level.data());
    return D3D_OK;
}

HRESULT D3DXSaveSurfaceToFileInMemory(ID3DXBuffer** buffer, D3DXIMAGE_FILEFORMAT format, IDirect3DSurface9* surface,
                                      const void* palette, const RECT* sourceRect)
{
    using namespace d3d9;
    (void)palette;
    const char* method = "D3DXSaveSurfaceToFileInMemory";
    // The output pointer is cleared before the steps that can fail, so after a later error the
    // caller finds null and not a stale pointer. On success the caller owns the buffer and must
    // Release it.
    if (!buffer) return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    std::vector<uint8_t> bgra, file;
    UINT w = 0, h = 0;
    // The name goes along so that the shared helpers log their errors under the public function
    // that was called.
    if (!surfaceBgra(surface, sourceRect, bgra, w, h, method)) return D3DERR_INVALIDCALL;
    if (!encode(format, bgra, w, h, file, method)) return D3DERR_INVALIDCALL;
    *buffer = new cMemoryBuffer(std::move(file));
    return D3D_OK;
}

HRESULT D3DXSaveSurfaceToFileA(LPCSTR fileName, D3DXIMAGE_FILEFORMAT format, IDirect3DSurface9* surface,
                               const void* palette, const RECT* sourceRect)
{
    using namespace d3d9;
    (void)palette;
    const char* method = "D3DXSaveSurfaceToFileA";
    if (!fileName) return D3DERR_INVALIDCALL;
    std::vector<uint8_t> bgra, file;
    UINT w = 0, h = 0;
    if (!surfaceBgra(surface, sourceRect, bgra, w, h, method)) return D3DERR_INVALIDCALL;
    if (!encode(format, bgra, w, h, file, method)) return D3DERR_INVALIDCALL;
    // Opening with "wb" empties an existing file, so it comes after reading and encoding: an
    // unsupported format or unreadable surface leaves the old file intact.
    std::string path = platform::resolvePath(fileName);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        PLOG_ERR(platform::PLATFORM_LOG_RENDER, method, "cannot write %s", fileName);
        return E_FAIL;
    }
    bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    // fclose stands first in the expression so that the file is closed even after a short write.
    // Its result counts as well, because buffered data may fail to reach the disk only at that
    // point.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        PLOG_ERR(platform::PLATFORM_LOG_RENDER, method, "cannot write %s", fileName);
        // File errors answer E_FAIL, which lets a caller tell them from the D3DERR_INVALIDCALL of
        // a bad surface, rectangle or format.
        return E_FAIL;
    }
    return D3D_OK;
}
