/*
 * Works out how much memory texel data takes, per row, per level and per mip chain. The
 * formatBytes table is the base: rowPitch and levelBytes multiply by it, and isKnownFormat treats
 * its zero as unknown. A new format therefore needs an entry there, and a block-compressed one in
 * isCompressed as well.
 */
#include "platform/d3d9/formats.h"

#include <algorithm>

namespace d3d9 {

bool isCompressed(D3DFORMAT format)
{
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT5;
}

bool isDepthFormat(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_D16:
    case D3DFMT_D24X8:
    case D3DFMT_D24S8:
    case D3DFMT_D32:
    case D3DFMT_D32F_LOCKABLE: return true;
    default: return false;
    }
}

UINT formatBytes(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_A8:
    case D3DFMT_L8: return 1;
    case D3DFMT_R5G6B5:
    case D3DFMT_R16F:
    case D3DFMT_D16: return 2;
    case D3DFMT_R8G8B8: return 3;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R32F:
    case D3DFMT_G16R16F:
    case D3DFMT_D24X8:
    case D3DFMT_D24S8:
    case D3DFMT_D32:
    case D3DFMT_D32F_LOCKABLE: return 4;
    case D3DFMT_G32R32F:
    case D3DFMT_A16B16G16R16F:
    // Per 4 x 4 block here, but per texel for the two float formats sharing this case.
    case D3DFMT_DXT1: return 8;
    case D3DFMT_A32B32G32R32F:
    case D3DFMT_DXT5: return 16;
    // The zero carries through, giving unknown formats a pitch and level size of 0.
    default: return 0;
    }
}

bool isKnownFormat(D3DFORMAT format)
{
    return formatBytes(format) != 0;
}

UINT rowPitch(D3DFORMAT format, UINT width)
{
    // Partial blocks round up: a DXT1 row 5 texels wide takes (5 + 3) / 4 = 2 blocks, 16 bytes.
    if (isCompressed(format)) return std::max(1u, (width + 3) / 4) * formatBytes(format);
    return width * formatBytes(format);
}

UINT rowCount(D3DFORMAT format, UINT height)
{
    if (isCompressed(format)) return std::max(1u, (height + 3) / 4);
    return height;
}

size_t levelBytes(D3DFORMAT format, UINT width, UINT height, UINT depth)
{
    // Widened before multiplying, since 16384 x 16384 in A32B32G32R32F is 2^32 bytes, one more
    // than a 32-bit UINT holds.
    return size_t(rowPitch(format, width)) * rowCount(format, height) * depth;
}

UINT fullMipCount(UINT width, UINT height, UINT depth)
{
    // The largest side decides: 256 x 64 halves eight times, giving 9 levels. The 1u gives
    // all-zero sizes one level.
    UINT size = std::max({width, height, depth, 1u});
    UINT levels = 1;
    while (size > 1) {
        size >>= 1;
        ++levels;
    }
    return levels;
}

const char* formatName(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_R8G8B8: return "R8G8B8";
    case D3DFMT_A8R8G8B8: return "A8R8G8B8";
    case D3DFMT_X8R8G8B8: return "X8R8G8B8";
    case D3DFMT_R5G6B5: return "R5G6B5";
    case D3DFMT_A8: return "A8";
    case D3DFMT_L8: return "L8";
    case D3DFMT_D16: return "D16";
    case D3DFMT_D24X8: return "D24X8";
    case D3DFMT_D24S8: return "D24S8";
    case D3DFMT_D32: return "D32";
    case D3DFMT_D32F_LOCKABLE: return "D32F_LOCKABLE";
    case D3DFMT_R16F: return "R16F";
    case D3DFMT_G16R16F: return "G16R16F";
    case D3DFMT_A16B16G16R16F: return "A16B16G16R16F";
    case D3DFMT_R32F: return "R32F";
    case D3DFMT_G32R32F: return "G32R32F";
    case D3DFMT_A32B32G32R32F: return "A32B32G32R32F";
    case D3DFMT_DXT1: return "DXT1";
    case D3DFMT_DXT5: return "DXT5";
    default: return "unknown";
    }
}

} // namespace d3d9
