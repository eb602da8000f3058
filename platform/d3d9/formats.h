#pragma once
// Sizes of the texel formats, as the locked memory of a level lays them out.
#include <cstddef>

#include "platform/d3d9/d3d9types.h"

namespace d3d9 {

bool isCompressed(D3DFORMAT format);
bool isDepthFormat(D3DFORMAT format);
bool isKnownFormat(D3DFORMAT format);
// Bytes per texel; for DXT formats the bytes of one 4 x 4 block.
UINT formatBytes(D3DFORMAT format);
// Bytes of one row of texels (of blocks for DXT).
UINT rowPitch(D3DFORMAT format, UINT width);
// Rows of the level (block rows for DXT).
UINT rowCount(D3DFORMAT format, UINT height);
size_t levelBytes(D3DFORMAT format, UINT width, UINT height, UINT depth = 1);
inline UINT mipSize(UINT size, UINT level)
{
    UINT s = size >> level;
    return s ? s : 1;
}
// A full chain down to 1 x 1 (x 1).
UINT fullMipCount(UINT width, UINT height, UINT depth = 1);
const char* formatName(D3DFORMAT format);

} // namespace d3d9
