#pragma once
// The compiled code of one shader stage as D3DXCompileShader hands it out and
// CreateVertexShader/CreatePixelShader read it back: GLSL 330 text plus how
// the stage's float registers map onto its uniform block, and its samplers.
// Stored field by field, little-endian, with its total size first so that a
// bare code pointer is enough to read it.
#include <cstdint>
#include <string>
#include <vector>

namespace d3d9 {

enum class eMemberType : uint32_t { Float, Int, UInt, Bool };

struct tBlockMember {
    uint32_t offset = 0;   // bytes into the uniform block
    uint32_t size = 0;     // declared size in bytes
    uint32_t regStart = 0; // first float register
    uint32_t regCount = 0;
    eMemberType type = eMemberType::Float;
};

enum class eSamplerKind : uint32_t { Flat, Cube, Volume };

struct tSamplerBinding {
    std::string glslName;
    uint32_t unit = 0; // 0-15 pixel samplers, 16-19 vertex texture samplers
    eSamplerKind kind = eSamplerKind::Flat;
};

struct tShaderInfo {
    bool pixelStage = false;
    std::string glsl;
    std::string blockName; // empty when the stage has no uniform block
    uint32_t blockSize = 0;
    std::vector<tBlockMember> members;
    std::vector<tSamplerBinding> samplers;
};

std::vector<uint8_t> writeShaderBlob(const tShaderInfo& info);
// False for anything that is not a well-formed blob.
bool readShaderBlob(const void* code, tShaderInfo& info);

} // namespace d3d9
