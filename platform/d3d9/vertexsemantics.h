#pragma once
// One GL attribute location per vertex-input semantic, shared by the shader
// compiler (which decorates the inputs) and the back end (which binds the
// declaration's elements). GL 3.3 guarantees 16 attributes.
#include <string>

#include "platform/d3d9/d3d9types.h"

namespace d3d9 {

inline int attributeLocationForUsage(unsigned usage, unsigned index)
{
    switch (usage) {
    case D3DDECLUSAGE_POSITION: return index == 0 ? 0 : -1;
    case D3DDECLUSAGE_BLENDWEIGHT: return index == 0 ? 1 : -1;
    case D3DDECLUSAGE_BLENDINDICES: return index == 0 ? 2 : -1;
    case D3DDECLUSAGE_NORMAL: return index == 0 ? 3 : -1;
    case D3DDECLUSAGE_COLOR: return index < 2 ? int(4 + index) : -1;
    case D3DDECLUSAGE_TANGENT: return index == 0 ? 6 : -1;
    case D3DDECLUSAGE_BINORMAL: return index == 0 ? 7 : -1;
    case D3DDECLUSAGE_TEXCOORD: return index < 8 ? int(8 + index) : -1;
    default: return -1;
    }
}

// `name` is the upper-case semantic without its index.
inline int attributeLocation(const std::string& name, unsigned index)
{
    if (name == "POSITION" || name == "SV_POSITION") return attributeLocationForUsage(D3DDECLUSAGE_POSITION, index);
    if (name == "BLENDWEIGHT") return attributeLocationForUsage(D3DDECLUSAGE_BLENDWEIGHT, index);
    if (name == "BLENDINDICES") return attributeLocationForUsage(D3DDECLUSAGE_BLENDINDICES, index);
    if (name == "NORMAL") return attributeLocationForUsage(D3DDECLUSAGE_NORMAL, index);
    if (name == "COLOR") return attributeLocationForUsage(D3DDECLUSAGE_COLOR, index);
    if (name == "TANGENT") return attributeLocationForUsage(D3DDECLUSAGE_TANGENT, index);
    if (name == "BINORMAL") return attributeLocationForUsage(D3DDECLUSAGE_BINORMAL, index);
    if (name == "TEXCOORD") return attributeLocationForUsage(D3DDECLUSAGE_TEXCOORD, index);
    return -1;
}

} // namespace d3d9
