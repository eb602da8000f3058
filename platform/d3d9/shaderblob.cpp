/*
 * Flattens a tShaderInfo into one block of bytes and rebuilds it from a bare pointer. Writer and
 * reader walk the same fields in the same order, with no tags between them, so a change to one
 * needs the same change in the other. The total size in the header bounds everything the reader
 * touches after its first eight bytes.
 */
#include "platform/d3d9/shaderblob.h"

#include <cstring>

#include "platform/os/bytecodec.h"

namespace d3d9 {
namespace {

constexpr uint32_t BLOB_MAGIC = 0x3148534Bu; // "KSH1"
constexpr uint32_t BLOB_MAX_SIZE = 16u << 20;

void putString(tByteWriter& out, const std::string& s)
{
    out.writeU32(uint32_t(s.size()));
    out.put(s.data(), s.size());
}

// A length beyond the remaining bytes yields an empty string; the caller notices through ok().
std::string getString(tByteReader& in)
{
    const uint32_t n = in.readU32();
    if (!in.has(n)) {
        in.skip(n); // fails the reader
        return {};
    }
    std::string s(reinterpret_cast<const char*>(in.current()), n);
    in.skip(n);
    return s;
}

} // namespace

std::vector<uint8_t> writeShaderBlob(const tShaderInfo& info)
{
    std::vector<uint8_t> bytes;
    tByteWriter out(bytes);
    out.writeU32(BLOB_MAGIC);
    out.writeU32(0); // total size, patched below
    out.writeU32(info.pixelStage ? 1 : 0);
    putString(out, info.glsl);
    putString(out, info.blockName);
    out.writeU32(info.blockSize);
    out.writeU32(uint32_t(info.members.size()));
    for (const tBlockMember& m : info.members) {
        out.writeU32(m.offset);
        out.writeU32(m.size);
        out.writeU32(m.regStart);
        out.writeU32(m.regCount);
        out.writeU32(uint32_t(m.type));
    }
    out.writeU32(uint32_t(info.samplers.size()));
    for (const tSamplerBinding& s : info.samplers) {
        putString(out, s.glslName);
        out.writeU32(s.unit);
        out.writeU32(uint32_t(s.kind));
    }
    // The outer modulo turns a padding of 4 into 0: 22 bytes gain two zeros, 24 gain none.
    out.zeros((4 - out.size() % 4) % 4);
    // Offset 4 is the slot right after the magic. Patching comes after the padding so that the
    // total includes it.
    out.patchU32(4, uint32_t(out.size()));
    return bytes;
}

bool readShaderBlob(const void* code, tShaderInfo& info)
{
    if (!code) return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(code);
    // The caller must supply at least eight readable bytes, as the size is not known before they
    // are read.
    tByteReader head(bytes, 8);
    if (head.readU32() != BLOB_MAGIC) return false;
    uint32_t total = head.readU32();
    if (total < 8 || total > BLOB_MAX_SIZE) return false;
    tByteReader r(bytes, total);
    r.skip(8);
    // From here on info is overwritten, so a false return can leave it partly filled.
    info = tShaderInfo{};
    info.pixelStage = r.readU32() == 1;
    info.glsl = getString(r);
    info.blockName = getString(r);
    info.blockSize = r.readU32();
    uint32_t members = r.readU32();
    // A member takes five 32-bit fields, 20 bytes, so a larger count cannot fit and is refused
    // before the loop.
    if (!r.ok() || members > total / 20) return false;
    for (uint32_t i = 0; i < members; ++i) {
        tBlockMember m;
        m.offset = r.readU32();
        m.size = r.readU32();
        m.regStart = r.readU32();
        m.regCount = r.readU32();
        m.type = eMemberType(r.readU32() & 3);
        // Subtracting instead of adding avoids wraparound. With a 64-byte block and a 16-byte
        // member, offsets up to 48 pass.
        if (m.size > info.blockSize || m.offset > info.blockSize - m.size) return false;
        info.members.push_back(m);
    }
    uint32_t samplers = r.readU32();
    // A sampler with an empty name still takes 12 bytes: length, unit and kind.
    if (!r.ok() || samplers > total / 12) return false;
    for (uint32_t i = 0; i < samplers; ++i) {
        tSamplerBinding s;
        s.glslName = getString(r);
        s.unit = r.readU32();
        s.kind = eSamplerKind(r.readU32() % 3);
        info.samplers.push_back(s);
    }
    return r.ok();
}

} // namespace d3d9
