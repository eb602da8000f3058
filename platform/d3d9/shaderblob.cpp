#include "platform/d3d9/shaderblob.h"

#include <cstring>

namespace d3d9 {
namespace {

constexpr uint32_t BLOB_MAGIC = 0x3148534Bu; // "KSH1"
constexpr uint32_t BLOB_MAX_SIZE = 16u << 20;

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void putString(std::vector<uint8_t>& out, const std::string& s)
{
    put32(out, uint32_t(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

struct tReader {
    const uint8_t* data;
    uint32_t size;
    uint32_t at = 0;
    bool ok = true;
    uint32_t get32()
    {
        if (size - at < 4) {
            ok = false;
            return 0;
        }
        uint32_t v = uint32_t(data[at]) | (uint32_t(data[at + 1]) << 8) | (uint32_t(data[at + 2]) << 16) |
                     (uint32_t(data[at + 3]) << 24);
        at += 4;
        return v;
    }
    std::string getString()
    {
        uint32_t n = get32();
        if (!ok || size - at < n) {
            ok = false;
            return {};
        }
        std::string s(reinterpret_cast<const char*>(data + at), n);
        at += n;
        return s;
    }
};

} // namespace

std::vector<uint8_t> writeShaderBlob(const tShaderInfo& info)
{
    std::vector<uint8_t> out;
    put32(out, BLOB_MAGIC);
    put32(out, 0); // total size, patched below
    put32(out, info.pixelStage ? 1 : 0);
    putString(out, info.glsl);
    putString(out, info.blockName);
    put32(out, info.blockSize);
    put32(out, uint32_t(info.members.size()));
    for (const tBlockMember& m : info.members) {
        put32(out, m.offset);
        put32(out, m.size);
        put32(out, m.regStart);
        put32(out, m.regCount);
        put32(out, uint32_t(m.type));
    }
    put32(out, uint32_t(info.samplers.size()));
    for (const tSamplerBinding& s : info.samplers) {
        putString(out, s.glslName);
        put32(out, s.unit);
        put32(out, uint32_t(s.kind));
    }
    while (out.size() % 4) out.push_back(0);
    uint32_t total = uint32_t(out.size());
    for (int i = 0; i < 4; ++i) out[4 + i] = uint8_t(total >> (8 * i));
    return out;
}

bool readShaderBlob(const void* code, tShaderInfo& info)
{
    if (!code) return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(code);
    tReader head{bytes, 8};
    if (head.get32() != BLOB_MAGIC) return false;
    uint32_t total = head.get32();
    if (total < 8 || total > BLOB_MAX_SIZE) return false;
    tReader r{bytes, total, 8};
    info = tShaderInfo{};
    info.pixelStage = r.get32() == 1;
    info.glsl = r.getString();
    info.blockName = r.getString();
    info.blockSize = r.get32();
    uint32_t members = r.get32();
    if (!r.ok || members > total / 20) return false;
    for (uint32_t i = 0; i < members; ++i) {
        tBlockMember m;
        m.offset = r.get32();
        m.size = r.get32();
        m.regStart = r.get32();
        m.regCount = r.get32();
        m.type = eMemberType(r.get32() & 3);
        if (m.size > info.blockSize || m.offset > info.blockSize - m.size) return false;
        info.members.push_back(m);
    }
    uint32_t samplers = r.get32();
    if (!r.ok || samplers > total / 12) return false;
    for (uint32_t i = 0; i < samplers; ++i) {
        tSamplerBinding s;
        s.glslName = r.getString();
        s.unit = r.get32();
        s.kind = eSamplerKind(r.get32() % 3);
        info.samplers.push_back(s);
    }
    return r.ok;
}

} // namespace d3d9
