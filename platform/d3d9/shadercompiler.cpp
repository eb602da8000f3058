// D3DXCompileShader: HLSL through glslang (DX9-compatible mode) to SPIR-V, then
// SPIRV-Cross to GLSL 330, with the constant table built from reflection.
//
// How a stage fits the GL program: vertex inputs get attribute locations by
// semantic; varyings are renamed by semantic so the two stages link by name;
// each stage's global uniform block gets its own name; the D3D float registers
// are assigned to the block's active members in order, and the device spreads
// its register file into the block at draw time. The generated epilogues
// carry the y flip with the half-pixel offset (vertex) and the alpha test (pixel).
#include <glslang/MachineIndependent/localintermediate.h>
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <spirv_cross/spirv_cross_c.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/d3d9/d3dx9.h"
#include "platform/d3d9/device.h"
#include "platform/d3d9/shaderblob.h"
#include "platform/d3d9/vertexsemantics.h"

// The address of one of these serves as the D3DXHANDLE that the constant table gives out, and
// desc.Name points into name, so an entry must not move or be renamed once it is in the table.
struct tD3DXConstant {
    std::string name;
    D3DXCONSTANT_DESC desc{};
};

namespace d3d9 {
namespace {

class cBuffer : public tRefCounted<ID3DXBuffer> {
public:
    explicit cBuffer(std::vector<uint8_t> bytes) : bytes(std::move(bytes))
    {
        // The buffer is never empty, so a request for zero bytes reports a size of 1. The member
        // is spelled with this-> because the parameter of the same name has already been moved
        // from.
        if (this->bytes.empty()) this->bytes.push_back(0);
    }
    void* GetBufferPointer() override { return bytes.data(); }
    DWORD GetBufferSize() override { return DWORD(bytes.size()); }

private:
    std::vector<uint8_t> bytes;
};

// Appends a terminating zero so that callers can read the buffer as a C string; the reported size
// includes it.
ID3DXBuffer* textBuffer(const std::string& text)
{
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return new cBuffer(std::move(bytes));
}

// Translates writes by handle into float register writes on a device. It stores the layout of the
// constants but not their values, so nothing is remembered between calls.
class cConstantTable : public tRefCounted<ID3DXConstantTable> {
public:
    explicit cConstantTable(bool pixelStage) : pixelStage(pixelStage) {}
    // Held by pointer so that the entries keep their addresses when the vector grows.
    std::vector<std::unique_ptr<tD3DXConstant>> constants;

    // Compares addresses and never dereferences the handle, so null or a handle from another table
    // simply finds nothing. A name passed in place of a handle is not looked up either.
    const tD3DXConstant* find(D3DXHANDLE handle) const
    {
        for (const auto& c : constants)
            if (c.get() == handle) return c.get();
        return nullptr;
    }

    D3DXHANDLE GetConstantByName(D3DXHANDLE parent, LPCSTR name) override
    {
        // Constants have no children here, so any parent handle means there is no match.
        if (parent || !name) return nullptr;
        for (const auto& c : constants)
            if (c->name == name) return c.get();
        return nullptr;
    }
    UINT GetConstantCount() override { return UINT(constants.size()); }
    D3DXHANDLE GetConstant(D3DXHANDLE parent, UINT index) override
    {
        if (parent || index >= constants.size()) return nullptr;
        return constants[index].get();
    }
    HRESULT GetConstantDesc(D3DXHANDLE handle, D3DXCONSTANT_DESC* desc, UINT* count) override
    {
        const tD3DXConstant* c = find(handle);
        if (!c) return D3DERR_INVALIDCALL;
        if (desc) *desc = c->desc;
        if (count) *count = 1;
        return D3D_OK;
    }
    // The index is relative to the stage: a vertex sampler reports 0 to 3, although its unit in
    // the shader blob is 16 to 19.
    UINT GetSamplerIndex(D3DXHANDLE handle) override
    {
        const tD3DXConstant* c = find(handle);
        if (!c || c->desc.RegisterSet != D3DXRS_SAMPLER) return UINT(-1);
        return c->desc.RegisterIndex;
    }

    HRESULT SetFloatArray(IDirect3DDevice9* device, D3DXHANDLE handle, const float* values, UINT count) override
    {
        const tD3DXConstant* c = find(handle);
        if (!device || !c || !values || c->desc.RegisterSet == D3DXRS_SAMPLER) return D3DERR_INVALIDCALL;
        // Says how many consecutive input values fill one register: one for scalars, the column
        // count for vectors and four for matrices. For a float3 array, five values need (5 + 2) /
        // 3 = 2 registers and land in floats 0, 1, 2, 4 and 5, with the rest zero.
        UINT perRegister = c->desc.Class == D3DXPC_SCALAR ? 1 : c->desc.Class == D3DXPC_VECTOR ? c->desc.Columns : 4;
        perRegister = std::max(1u, std::min(4u, perRegister));
        // Input beyond the registers of the constant is dropped, so a long array cannot spill into
        // the next constant.
        UINT registers = std::min(c->desc.RegisterCount, (count + perRegister - 1) / perRegister);
        std::vector<float> data(size_t(registers) * 4, 0.0f);
        for (UINT i = 0; i < count && i / perRegister < registers; ++i)
            data[size_t(i / perRegister) * 4 + i % perRegister] = values[i];
        return write(device, c->desc.RegisterIndex, data.data(), registers);
    }
    HRESULT SetFloat(IDirect3DDevice9* device, D3DXHANDLE handle, float value) override
    {
        return SetFloatArray(device, handle, &value, 1);
    }
    HRESULT SetVector(IDirect3DDevice9* device, D3DXHANDLE handle, const D3DXVECTOR4* v) override
    {
        const tD3DXConstant* c = find(handle);
        if (!device || !c || !v || c->desc.RegisterSet == D3DXRS_SAMPLER) return D3DERR_INVALIDCALL;
        float data[4] = {v->x, v->y, v->z, v->w};
        // A scalar takes only x; the other components of its register are written as zero.
        if (c->desc.Class == D3DXPC_SCALAR) data[1] = data[2] = data[3] = 0.0f;
        return write(device, c->desc.RegisterIndex, data, 1);
    }
    HRESULT SetMatrixArray(IDirect3DDevice9* device, D3DXHANDLE handle, const D3DXMATRIX* m, UINT count) override
    {
        const tD3DXConstant* c = find(handle);
        if (!device || !c || !m || c->desc.RegisterSet == D3DXRS_SAMPLER) return D3DERR_INVALIDCALL;
        UINT elements = std::max(1u, c->desc.Elements);
        // Registers are shared out evenly among the elements: three float4x3 matrices in column
        // order occupy 9 registers, so each gets 3. The clamps keep the index into the 4x4 source
        // within range.
        UINT perElement = std::max(1u, std::min(4u, c->desc.RegisterCount / elements));
        count = std::min(count, elements);
        std::vector<float> data(size_t(count) * perElement * 4, 0.0f);
        for (UINT e = 0; e < count; ++e) {
            for (UINT r = 0; r < perElement; ++r) {
                float* reg = &data[(size_t(e) * perElement + r) * 4];
                // In column order register r receives column r of the source, so register 1 gets
                // m[0][1], m[1][1], m[2][1] and m[3][1]. In row order the source row is copied as
                // it is.
                for (int k = 0; k < 4; ++k)
                    reg[k] = c->desc.Class == D3DXPC_MATRIX_COLUMNS ? m[e].m[k][r] : m[e].m[r][k];
            }
        }
        return write(device, c->desc.RegisterIndex, data.data(), count * perElement);
    }
    HRESULT SetMatrix(IDirect3DDevice9* device, D3DXHANDLE handle, const D3DXMATRIX* m) override
    {
        return SetMatrixArray(device, handle, m, 1);
    }
    // Chooses the matrix or the float path from the class of the constant. Only whole items count,
    // so 70 bytes for a matrix constant pass on one 64-byte matrix and drop the rest. A matrix
    // constant given fewer than 64 bytes takes the float path. The setters called here reject a
    // null device and sampler handles.
    HRESULT SetValue(IDirect3DDevice9* device, D3DXHANDLE handle, const void* data, UINT bytes) override
    {
        const tD3DXConstant* c = find(handle);
        if (!c || !data) return D3DERR_INVALIDCALL;
        bool matrix = c->desc.Class == D3DXPC_MATRIX_COLUMNS || c->desc.Class == D3DXPC_MATRIX_ROWS;
        if (matrix && bytes >= sizeof(D3DXMATRIX)) {
            std::vector<D3DXMATRIX> m(bytes / sizeof(D3DXMATRIX));
            // Copying into typed storage means that the caller's data needs no particular
            // alignment.
            std::memcpy(m.data(), data, m.size() * sizeof(D3DXMATRIX));
            return SetMatrixArray(device, handle, m.data(), UINT(m.size()));
        }
        std::vector<float> f(bytes / 4);
        std::memcpy(f.data(), data, f.size() * 4);
        return SetFloatArray(device, handle, f.data(), UINT(f.size()));
    }

private:
    // Integer and boolean constants also go through the float registers, because reflection
    // numbers all kinds in one sequence. The stage fixed at construction decides which register
    // file is written.
    HRESULT write(IDirect3DDevice9* device, UINT start, const float* data, UINT registers)
    {
        if (registers == 0) return D3D_OK;
        return pixelStage ? device->SetPixelShaderConstantF(start, data, registers)
                          : device->SetVertexShaderConstantF(start, data, registers);
    }
    bool pixelStage;
};

// The glslang library needs one setup per process before its first use; call_once also makes
// threads that arrive together wait until it is done.
void initGlslang()
{
    static std::once_flag once;
    std::call_once(once, [] { glslang::InitializeProcess(); });
}

// "TEXCOORD" and "TEXCOORD0" are one semantic; upper case, index always written.
std::string normalizeSemantic(const char* semantic)
{
    // A missing semantic counts as empty and comes out as "0", a name without letters.
    std::string s = semantic ? semantic : "";
    for (char& ch : s) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    if (s.empty() || !std::isdigit(static_cast<unsigned char>(s.back()))) s += "0";
    return s;
}

// Splits "TEXCOORD3" into ("TEXCOORD", 3).
void splitSemantic(const std::string& s, std::string& name, unsigned& index)
{
    // Only trailing digits are cut off. Without any, strtoul sees an empty string and the index is
    // 0.
    size_t cut = s.size();
    while (cut > 0 && std::isdigit(static_cast<unsigned char>(s[cut - 1]))) --cut;
    name = s.substr(0, cut);
    index = unsigned(std::strtoul(s.c_str() + cut, nullptr, 10));
}

// The word VPOS as a pixel-shader semantic is spelled SV_Position for glslang.
std::string rewriteSemantics(const std::string& source)
{
    // Copies the text character by character and replaces whole words only, so "VPOS2" and
    // "myVPOS" stay as they are. The neighbours are checked in the source, not in the output, so
    // earlier replacements have no influence.
    std::string out;
    out.reserve(source.size());
    for (size_t i = 0; i < source.size();) {
        auto word = [&](const char* w) {
            size_t n = std::strlen(w);
            if (source.compare(i, n, w) != 0) return false;
            bool before = i == 0 || !(std::isalnum(static_cast<unsigned char>(source[i - 1])) || source[i - 1] == '_');
            bool after = i + n >= source.size() ||
                         !(std::isalnum(static_cast<unsigned char>(source[i + n])) || source[i + n] == '_');
            return before && after;
        };
        if (word("VPOS")) {
            out += "SV_Position";
            i += 4;
        } else {
            out += source[i++];
        }
    }
    return out;
}

// The pixel flag means something only when valid is set.
struct tProfile {
    bool valid = false;
    bool pixel = false;
};

// The match is exact and case-sensitive. Only the stage survives, so "ps_2_0" and "ps_3_0" lead to
// the same translation.
tProfile parseProfile(const char* profile)
{
    static const char* const vertexProfiles[] = {"vs_1_1", "vs_2_0", "vs_2_a", "vs_3_0"};
    static const char* const pixelProfiles[] = {"ps_1_1", "ps_1_4", "ps_2_0", "ps_2_a", "ps_2_b", "ps_3_0"};
    tProfile p;
    if (!profile) return p;
    for (const char* v : vertexProfiles)
        if (std::strcmp(profile, v) == 0) p.valid = true;
    for (const char* v : pixelProfiles)
        if (std::strcmp(profile, v) == 0) p.valid = p.pixel = true;
    return p;
}

// The offset is multiplied by w so that it is a constant shift after the perspective divide: with
// w = 2 an offset of 0.01 adds 0.02, which divides back to 0.01. The y scale comes second and
// therefore applies to the shifted position. The %POSITION% marker stands for a whole line,
// including its newline, or for nothing.
const char* VERTEX_EPILOGUE = R"(
uniform vec4 krv_viewportFix;
void main()
{
    krv_stage_main();
%POSITION%    gl_Position.xy += krv_viewportFix.xy * gl_Position.w;
    gl_Position.y *= krv_viewportFix.z;
}
)";

// The marker is filled with the alpha test or with nothing. In that test a function value of 0
// skips the comparison, 8 passes every pixel, and 1 matches none of the conditions and so discards
// every pixel.
const char* PIXEL_EPILOGUE = R"(
uniform vec4 krv_alphaTest;
void main()
{
    krv_stage_main();
%ALPHATEST%}
)";

// Compiled in only for draws that test alpha (the GL layer defines the
// macro): a shader that may discard makes a rasteriser test depth after
// shading instead of before.
const char* ALPHA_TEST = R"(#ifdef KRV_ALPHA_TEST
    int krv_func = int(krv_alphaTest.x + 0.5);
    if (krv_func != 0) {
        float a = krv_out0.a;
        float r = krv_alphaTest.y;
        bool pass = krv_func == 8 || (krv_func == 2 && a < r) || (krv_func == 3 && a == r) ||
                    (krv_func == 4 && a <= r) || (krv_func == 5 && a > r) || (krv_func == 6 && a != r) ||
                    (krv_func == 7 && a >= r);
        if (!pass) discard;
    }
#endif
)";

// The search resumes behind the inserted text, so a replacement that contains the pattern is not
// expanded again. The pattern must not be empty, or the loop would never end.
std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The block members and the constants are filled in step, so the register numbers in both agree.
// After a failure only error is meaningful.
struct tCompileResult {
    tShaderInfo info;
    std::vector<tD3DXConstant> constants;
    std::string error;
};

// Works in two phases: it reflects the resources while renaming them and changing their
// decorations, then prints the GLSL. Names and decorations must be final before the print, because
// the text is generated from them and the blob refers to the same names.
bool reflectAndTranslate(const std::vector<uint32_t>& spirv, bool pixel, tCompileResult& result)
{
    spvc_context context = nullptr;
    if (spvc_context_create(&context) != SPVC_SUCCESS) {
        result.error = "SPIRV-Cross: no context";
        return false;
    }
    // Everything obtained from the context, including the generated text and the error strings,
    // lives only as long as the context. The guard releases it on every return, so results are
    // copied out before then.
    struct tGuard {
        spvc_context c;
        ~tGuard() { spvc_context_destroy(c); }
    } guard{context};
    spvc_parsed_ir ir = nullptr;
    spvc_compiler compiler = nullptr;
    if (spvc_context_parse_spirv(context, spirv.data(), spirv.size(), &ir) != SPVC_SUCCESS ||
        spvc_context_create_compiler(context, SPVC_BACKEND_GLSL, ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP, &compiler) !=
            SPVC_SUCCESS) {
        result.error = std::string("SPIRV-Cross: ") + spvc_context_get_last_error_string(context);
        return false;
    }
    // Limits reflection to variables that the entry point really uses; an unused sampler takes no
    // unit and does not appear in the constant table.
    spvc_set active = nullptr;
    spvc_resources resources = nullptr;
    if (spvc_compiler_get_active_interface_variables(compiler, &active) != SPVC_SUCCESS ||
        spvc_compiler_create_shader_resources_for_active_variables(compiler, &resources, active) != SPVC_SUCCESS) {
        result.error = std::string("SPIRV-Cross: ") + spvc_context_get_last_error_string(context);
        return false;
    }
    const spvc_reflected_resource* list = nullptr;
    size_t count = 0;
    const char* stagePrefix = pixel ? "ps" : "vs";

    // Uniform block: float registers for the active members, in declaration order.
    spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_UNIFORM_BUFFER, &list, &count);
    // Constants at global scope are gathered into one block, so a second one can only come from an
    // explicit cbuffer.
    if (count > 1) {
        result.error = "constant buffers are not supported; declare constants at global scope";
        return false;
    }
    if (count == 1) {
        const spvc_reflected_resource& block = list[0];
        std::string blockName = std::string("krv_") + stagePrefix + "_globals";
        spvc_compiler_set_name(compiler, block.base_type_id, blockName.c_str());
        spvc_compiler_set_name(compiler, block.id, (std::string("krv_") + stagePrefix + "_g").c_str());
        result.info.blockName = blockName;
        spvc_type blockType = spvc_compiler_get_type_handle(compiler, block.base_type_id);
        size_t blockSize = 0;
        spvc_compiler_get_declared_struct_size(compiler, blockType, &blockSize);
        result.info.blockSize = uint32_t(blockSize);
        const spvc_buffer_range* ranges = nullptr;
        size_t nRanges = 0;
        spvc_compiler_get_active_buffer_ranges(compiler, block.id, &ranges, &nRanges);
        std::set<unsigned> used;
        // Collects the indices of the members that the code reads; several ranges may name the
        // same member.
        for (size_t i = 0; i < nRanges; ++i) used.insert(ranges[i].index);
        uint32_t nextRegister = 0;
        unsigned members = spvc_type_get_num_member_types(blockType);
        for (unsigned m = 0; m < members; ++m) {
            // A skipped member gets no register and no constant, so looking it up by name returns
            // null. The offsets of the others are unaffected, since they come from the declared
            // layout.
            if (!used.count(m)) continue;
            unsigned offset = 0;
            size_t size = 0;
            spvc_compiler_type_struct_member_offset(compiler, blockType, m, &offset);
            spvc_compiler_get_declared_struct_member_size(compiler, blockType, m, &size);
            spvc_type memberType = spvc_compiler_get_type_handle(compiler, spvc_type_get_member_type(blockType, m));
            unsigned columns = spvc_type_get_columns(memberType);
            unsigned vecsize = spvc_type_get_vector_size(memberType);
            unsigned arrayDims = spvc_type_get_num_array_dimensions(memberType);
            unsigned elements = arrayDims ? unsigned(spvc_type_get_array_dimension(memberType, 0)) : 1;
            bool matrix = columns > 1;
            tBlockMember member;
            member.offset = offset;
            member.size = uint32_t(size);
            member.regStart = nextRegister;
            // A lone scalar or vector takes a whole register. Matrices and arrays take their size
            // rounded up to 16 bytes: a float4x4 of 64 bytes gives (64 + 15) / 16 = 4.
            member.regCount = (matrix || arrayDims) ? uint32_t((size + 15) / 16) : 1;
            switch (spvc_type_get_basetype(memberType)) {
            case SPVC_BASETYPE_INT32: member.type = eMemberType::Int; break;
            case SPVC_BASETYPE_UINT32: member.type = eMemberType::UInt; break;
            case SPVC_BASETYPE_BOOLEAN: member.type = eMemberType::Bool; break;
            default: member.type = eMemberType::Float; break;
            }
            nextRegister += member.regCount;
            result.info.members.push_back(member);

            tD3DXConstant c;
            const char* name = spvc_compiler_get_member_name(compiler, block.base_type_id, m);
            c.name = name ? name : "";
            // The set describes the type to the caller; it does not select a separate numbering,
            // as all the sets share nextRegister.
            c.desc.RegisterSet = member.type == eMemberType::Bool    ? D3DXRS_BOOL
                                 : member.type == eMemberType::Float ? D3DXRS_FLOAT4
                                                                     : D3DXRS_INT4;
            c.desc.RegisterIndex = member.regStart;
            c.desc.RegisterCount = member.regCount;
            if (matrix) {
                bool columnMajor =
                    spvc_compiler_has_member_decoration(compiler, block.base_type_id, m, SpvDecorationRowMajor);
                c.desc.Class = columnMajor ? D3DXPC_MATRIX_COLUMNS : D3DXPC_MATRIX_ROWS;
                c.desc.Rows = columns;
                c.desc.Columns = vecsize;
            } else {
                c.desc.Class = vecsize > 1 ? D3DXPC_VECTOR : D3DXPC_SCALAR;
                c.desc.Rows = 1;
                c.desc.Columns = vecsize;
            }
            c.desc.Elements = elements;
            // This is the packed size without register padding: two float4x3 matrices give 4 * 3 *
            // 4 * 2 = 96 bytes.
            c.desc.Bytes = c.desc.Rows * c.desc.Columns * 4 * elements;
            result.constants.push_back(std::move(c));
        }
        // At this point nextRegister is one past the last register used, so a value equal to the
        // limit still fits.
        if (nextRegister > (pixel ? cDevice::PS_REGISTERS : cDevice::VS_REGISTERS)) {
            result.error = "too many constant registers";
            return false;
        }
    }

    // Samplers: the register given in the source when it is free, else the next free unit.
    spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_SAMPLED_IMAGE, &list, &count);
    const unsigned units = pixel ? 16 : 4;
    std::vector<bool> taken(units, false);
    std::vector<int> chosen(count, -1);
    // Explicit registers are claimed in a first pass so that automatic assignment cannot take one
    // that a later sampler asks for. If the first sampler names no register and the second names
    // s0, the second gets 0 and the first gets 1. When two ask for the same register, the first in
    // the list keeps it.
    for (size_t i = 0; i < count; ++i) {
        if (!spvc_compiler_has_decoration(compiler, list[i].id, SpvDecorationBinding)) continue;
        unsigned b = spvc_compiler_get_decoration(compiler, list[i].id, SpvDecorationBinding);
        if (b < units && !taken[b]) {
            taken[b] = true;
            chosen[i] = int(b);
        }
    }
    for (size_t i = 0; i < count; ++i) {
        if (chosen[i] >= 0) continue;
        auto freeUnit = std::find(taken.begin(), taken.end(), false);
        if (freeUnit == taken.end()) {
            result.error = "too many samplers";
            return false;
        }
        *freeUnit = true;
        chosen[i] = int(freeUnit - taken.begin());
    }
    for (size_t i = 0; i < count; ++i) {
        tSamplerBinding s;
        // Vertex samplers are moved up by 16 so that both stages can be bound at once without
        // sharing units. The GLSL name and the constant table keep the number relative to the
        // stage.
        s.unit = uint32_t(chosen[i]) + (pixel ? 0 : 16);
        s.glslName = std::string("krv_") + stagePrefix + "_s" + std::to_string(chosen[i]);
        spvc_type type = spvc_compiler_get_type_handle(compiler, list[i].type_id);
        SpvDim dim = spvc_type_get_image_dimension(type);
        s.kind = dim == SpvDimCube ? eSamplerKind::Cube : dim == SpvDim3D ? eSamplerKind::Volume : eSamplerKind::Flat;
        spvc_compiler_set_name(compiler, list[i].id, s.glslName.c_str());
        // Core GLSL 330 has no binding qualifier for samplers, so the unit travels in the blob
        // beside the name instead of in the text.
        spvc_compiler_unset_decoration(compiler, list[i].id, SpvDecorationBinding);
        result.info.samplers.push_back(s);
        tD3DXConstant c;
        // The resource list was made before the rename above, so this is still the name from the
        // HLSL source, which callers search for.
        c.name = list[i].name;
        c.desc.RegisterSet = D3DXRS_SAMPLER;
        c.desc.RegisterIndex = uint32_t(chosen[i]);
        c.desc.RegisterCount = 1;
        c.desc.Class = D3DXPC_OBJECT;
        c.desc.Rows = c.desc.Columns = c.desc.Elements = 1;
        result.constants.push_back(std::move(c));
    }

    // Stage inputs and outputs by semantic.
    bool positionOutput = false, colourOutput0 = false;
    spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_STAGE_INPUT, &list, &count);
    for (size_t i = 0; i < count; ++i) {
        // Built-in variables such as SV_Position already map to GLSL built-ins and must keep their
        // names.
        if (spvc_compiler_has_decoration(compiler, list[i].id, SpvDecorationBuiltIn)) continue;
        std::string semantic =
            normalizeSemantic(spvc_compiler_get_decoration_string(compiler, list[i].id, SpvDecorationUserSemantic));
        if (!pixel) {
            std::string name;
            unsigned index = 0;
            splitSemantic(semantic, name, index);
            // The location depends on the semantic alone, not on declaration order, so vertex data
            // can be bound without knowing the shader.
            int location = attributeLocation(name, index);
            if (location < 0) {
                result.error = "vertex input semantic " + semantic + " is not supported";
                return false;
            }
            spvc_compiler_set_decoration(compiler, list[i].id, SpvDecorationLocation, unsigned(location));
            spvc_compiler_set_name(compiler, list[i].id, ("krv_a_" + semantic).c_str());
        } else {
            // Varyings match by name: a vertex output TEXCOORD0 and a pixel input TEXCOORD both
            // become krv_v_TEXCOORD0. Locations are dropped because each stage numbers its own.
            spvc_compiler_unset_decoration(compiler, list[i].id, SpvDecorationLocation);
            spvc_compiler_set_name(compiler, list[i].id, ("krv_v_" + semantic).c_str());
        }
    }
    spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_STAGE_OUTPUT, &list, &count);
    for (size_t i = 0; i < count; ++i) {
        if (spvc_compiler_has_decoration(compiler, list[i].id, SpvDecorationBuiltIn)) continue;
        std::string semantic =
            normalizeSemantic(spvc_compiler_get_decoration_string(compiler, list[i].id, SpvDecorationUserSemantic));
        std::string name;
        unsigned index = 0;
        splitSemantic(semantic, name, index);
        if (!pixel) {
            spvc_compiler_unset_decoration(compiler, list[i].id, SpvDecorationLocation);
            // In DX9 mode POSITION is an ordinary output, so the epilogue has to copy it to
            // gl_Position. An SV_Position output was skipped above as a built-in and needs no
            // copy.
            if (name == "POSITION" && index == 0) {
                spvc_compiler_set_name(compiler, list[i].id, "krv_position");
                positionOutput = true;
            } else {
                spvc_compiler_set_name(compiler, list[i].id, ("krv_v_" + semantic).c_str());
            }
        } else {
            if (name != "COLOR" && name != "SV_TARGET") {
                result.error = "pixel output semantic " + semantic + " is not supported";
                return false;
            }
            // The semantic index selects the render target: COLOR1 is written to location 1 as
            // krv_out1.
            spvc_compiler_set_decoration(compiler, list[i].id, SpvDecorationLocation, index);
            spvc_compiler_set_name(compiler, list[i].id, ("krv_out" + std::to_string(index)).c_str());
            if (index == 0) colourOutput0 = true;
        }
    }

    spvc_compiler_options options = nullptr;
    spvc_compiler_create_compiler_options(compiler, &options);
    spvc_compiler_options_set_uint(options, SPVC_COMPILER_OPTION_GLSL_VERSION, 330);
    spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ES, SPVC_FALSE);
    // Keeps the output within plain GLSL 330, without relying on the 420pack extension.
    spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ENABLE_420PACK_EXTENSION, SPVC_FALSE);
    spvc_compiler_install_compiler_options(compiler, options);
    const char* glsl = nullptr;
    if (spvc_compiler_compile(compiler, &glsl) != SPVC_SUCCESS || !glsl) {
        result.error = std::string("SPIRV-Cross: ") + spvc_context_get_last_error_string(context);
        return false;
    }
    std::string text = glsl;
    // The last match is taken because the entry point is printed after the functions it calls.
    // Turning it into a normal function lets the epilogue supply the real main, so its code runs
    // even when the shader returns early.
    size_t mainAt = text.rfind("void main()");
    if (mainAt == std::string::npos) {
        result.error = "SPIRV-Cross: no main";
        return false;
    }
    text.replace(mainAt, std::strlen("void main()"), "void krv_stage_main()");
    if (!pixel) {
        text += replaceAll(VERTEX_EPILOGUE, "%POSITION%", positionOutput ? "    gl_Position = krv_position;\n" : "");
    } else {
        // The alpha test reads krv_out0, so it is inserted only if the shader declares that
        // output.
        text += replaceAll(PIXEL_EPILOGUE, "%ALPHATEST%", colourOutput0 ? ALPHA_TEST : "");
    }
    result.info.glsl = std::move(text);
    result.info.pixelStage = pixel;
    return true;
}

} // namespace
} // namespace d3d9

// The contents start as zeros, and the caller receives the buffer through the pointer.
HRESULT D3DXCreateBuffer(DWORD size, ID3DXBuffer** buffer)
{
    if (!buffer) return D3DERR_INVALIDCALL;
    *buffer = new d3d9::cBuffer(std::vector<uint8_t>(size, 0));
    return D3D_OK;
}

// Runs parse, link, SPIR-V generation and translation in turn and stops at the first failure. Bad
// arguments give D3DERR_INVALIDCALL without a message, while compile failures give E_FAIL with the
// log in errors. Each of the three outputs may be null if the caller does not want it.
HRESULT D3DXCompileShader(LPCSTR source, UINT sourceLength, const D3DXMACRO* defines, void* include, LPCSTR function,
                          LPCSTR profile, DWORD flags, ID3DXBuffer** shader, ID3DXBuffer** errors,
                          ID3DXConstantTable** table)
{
    using namespace d3d9;
    (void)flags;
    // Cleared before any check so that every failing return leaves null and not a stale pointer.
    if (shader) *shader = nullptr;
    if (errors) *errors = nullptr;
    if (table) *table = nullptr;
    auto fail = [&](const std::string& text) {
        if (errors) *errors = textBuffer(text);
        return E_FAIL;
    };
    tProfile p = parseProfile(profile);
    if (!source || !function || !p.valid) return D3DERR_INVALIDCALL;
    if (include) return fail("include handlers are not supported");

    std::string preamble;
    // The list ends at the first entry with a null name. A pair SKIN and 1 becomes "#define SKIN
    // 1", and a null definition makes an empty macro.
    for (const D3DXMACRO* d = defines; d && d->Name; ++d)
        preamble += std::string("#define ") + d->Name + " " + (d->Definition ? d->Definition : "") + "\n";
    std::string text = std::string(source, source + sourceLength);
    if (p.pixel) text = rewriteSemantics(text);

    initGlslang();
    EShLanguage stage = p.pixel ? EShLangFragment : EShLangVertex;
    glslang::TShader hlsl(stage);
    // The parser is given pointers, not copies, so text and preamble must stay alive and unchanged
    // until parsing is done.
    const char* strings[] = {text.c_str()};
    const int lengths[] = {int(text.size())};
    hlsl.setStringsWithLengths(strings, lengths, 1);
    hlsl.setPreamble(preamble.c_str());
    hlsl.setEntryPoint(function);
    hlsl.setSourceEntryPoint(function);
    hlsl.setEnvInput(glslang::EShSourceHlsl, stage, glslang::EShClientOpenGL, 100);
    hlsl.setEnvClient(glslang::EShClientOpenGL, glslang::EShTargetOpenGL_450);
    hlsl.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    // Makes glslang write the HLSL semantics into the SPIR-V as decorations. Without them the
    // reflection step could not name inputs and outputs by semantic.
    hlsl.setEnvTargetHlslFunctionality1();
    hlsl.setHlslIoMapping(true);
    EShMessages messages = EShMessages(EShMsgReadHlsl | EShMsgHlslDX9Compatible | EShMsgSpvRules);
    if (!hlsl.parse(GetDefaultResources(), 100, false, messages)) return fail(hlsl.getInfoLog());
    // Declared after the shader so that it is destroyed first, as glslang requires of a linked
    // program.
    glslang::TProgram program;
    program.addShader(&hlsl);
    if (!program.link(messages)) return fail(program.getInfoLog());
    // A wrong function name is caught here, before SPIR-V is generated from a program with no
    // entry point.
    if (program.getIntermediate(stage)->getNumEntryPoints() == 0)
        return fail(std::string("error: entry point '") + function + "' not found");
    std::vector<uint32_t> spirv;
    glslang::SpvOptions spvOptions;
    spvOptions.disableOptimizer = true;
    glslang::GlslangToSpv(*program.getIntermediate(stage), spirv, &spvOptions);

    tCompileResult result;
    if (!reflectAndTranslate(spirv, p.pixel, result)) return fail(result.error);
    if (shader) *shader = new cBuffer(writeShaderBlob(result.info));
    if (table) {
        cConstantTable* t = new cConstantTable(p.pixel);
        // Each constant moves to its final heap address first. The name pointer is set afterwards,
        // because moving a string can relocate its characters.
        for (tD3DXConstant& c : result.constants) t->constants.push_back(std::make_unique<tD3DXConstant>(std::move(c)));
        for (auto& c : t->constants) c->desc.Name = c->name.c_str();
        *table = t;
    }
    return D3D_OK;
}

// Returns a string literal that parseProfile accepts, so it can go straight to D3DXCompileShader;
// the caller must not free it. A null device or a failed caps query gives null.
LPCSTR D3DXGetVertexShaderProfile(IDirect3DDevice9* device)
{
    D3DCAPS9 caps{};
    if (!device || FAILED(device->GetDeviceCaps(&caps))) return nullptr;
    if (caps.VertexShaderVersion >= D3DVS_VERSION(3, 0)) return "vs_3_0";
    if (caps.VertexShaderVersion >= D3DVS_VERSION(2, 0)) return "vs_2_0";
    return "vs_1_1";
}

LPCSTR D3DXGetPixelShaderProfile(IDirect3DDevice9* device)
{
    D3DCAPS9 caps{};
    if (!device || FAILED(device->GetDeviceCaps(&caps))) return nullptr;
    if (caps.PixelShaderVersion >= D3DPS_VERSION(3, 0)) return "ps_3_0";
    if (caps.PixelShaderVersion >= D3DPS_VERSION(2, 0)) return "ps_2_0";
    // Anything below 2.0 falls back to this profile, whatever exact version the device reports.
    return "ps_1_4";
}
