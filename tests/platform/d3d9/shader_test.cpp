// D3DXCompileShader and its constant tables; registers are checked on the
// recording device, which keeps the register file like any device.
#include <gtest/gtest.h>

#include "fixture.h"

using namespace d3d9test;

namespace {

class D3D9Shader : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fx.open(d3d9::eBackend::Recording)); }
    void TearDown() override { fx.close(); }
    std::vector<float> vertexRegisters(UINT start, UINT count) {
        std::vector<float> r(size_t(count) * 4);
        fx.device->GetVertexShaderConstantF(start, r.data(), count);
        return r;
    }
    tDeviceFixture fx;
};

const char* CONSTANTS = R"(
float4x4 world;
row_major float4x4 rows;
float4 unusedVector;
float4 colour;
float weights[3];
float4x4 bones[2];
float4 main(float4 pos : POSITION) : POSITION
{
    return mul(mul(pos, world), rows) * colour * weights[2] + mul(pos, bones[1]);
}
)";

TEST_F(D3D9Shader, BadSourceReturnsTheCompilerText) {
    tCompiled c;
    compile(c, "float4 main() : COLOR { return undefinedThing; }", "ps_3_0");
    EXPECT_TRUE(FAILED(c.hr));
    EXPECT_NE(c.errorText().find("undefinedThing"), std::string::npos) << c.errorText();
    EXPECT_EQ(c.code, nullptr);
    EXPECT_EQ(c.table, nullptr);

    tCompiled wrongProfile;
    compile(wrongProfile, "float4 main() : COLOR { return 1; }", "ps_9_9");
    EXPECT_EQ(wrongProfile.hr, D3DERR_INVALIDCALL);
}

TEST_F(D3D9Shader, DefinesSelectThePartOfTheText) {
    tCompiled withDefine, without;
    compile(withDefine, SCREEN_SHADER, "vs_3_0", "VERTEX_SHADER");
    compile(without, SCREEN_SHADER, "vs_3_0");
    EXPECT_EQ(withDefine.hr, D3D_OK) << withDefine.errorText();
    EXPECT_TRUE(FAILED(without.hr)); // no entry point outside the part
    EXPECT_FALSE(without.errorText().empty());
}

TEST_F(D3D9Shader, TableListsOnlyUsedConstantsInRegisterOrder) {
    tCompiled c;
    compile(c, CONSTANTS, "vs_3_0");
    ASSERT_EQ(c.hr, D3D_OK) << c.errorText();
    EXPECT_EQ(c.table->GetConstantByName(nullptr, "unusedVector"), nullptr);
    EXPECT_EQ(c.table->GetConstantCount(), 5u);
    struct tCase {
        const char* name;
        UINT index, count;
        D3DXPARAMETER_CLASS cls;
        UINT elements;
    } cases[] = {
        {"world", 0, 4, D3DXPC_MATRIX_COLUMNS, 1},
        {"rows", 4, 4, D3DXPC_MATRIX_ROWS, 1},
        {"colour", 8, 1, D3DXPC_VECTOR, 1},
        {"weights", 9, 3, D3DXPC_SCALAR, 3}, // one register per element
        {"bones", 12, 8, D3DXPC_MATRIX_COLUMNS, 2},
    };
    for (const tCase& k : cases) {
        D3DXHANDLE h = c.table->GetConstantByName(nullptr, k.name);
        ASSERT_NE(h, nullptr) << k.name;
        D3DXCONSTANT_DESC desc{};
        UINT n = 0;
        ASSERT_EQ(c.table->GetConstantDesc(h, &desc, &n), D3D_OK);
        EXPECT_STREQ(desc.Name, k.name);
        EXPECT_EQ(desc.RegisterSet, D3DXRS_FLOAT4) << k.name;
        EXPECT_EQ(desc.RegisterIndex, k.index) << k.name;
        EXPECT_EQ(desc.RegisterCount, k.count) << k.name;
        EXPECT_EQ(desc.Class, k.cls) << k.name;
        EXPECT_EQ(desc.Elements, k.elements) << k.name;
        EXPECT_EQ(c.table->GetSamplerIndex(h), UINT(-1));
    }
}

TEST_F(D3D9Shader, SettersWriteTheRegistersOfTheirConstant) {
    tCompiled c;
    compile(c, CONSTANTS, "vs_3_0");
    ASSERT_EQ(c.hr, D3D_OK) << c.errorText();
    IDirect3DDevice9* device = fx.device;
    D3DXMATRIX m{};
    for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = float(i);
    c.table->SetMatrix(device, c.table->GetConstantByName(nullptr, "world"), &m);
    c.table->SetMatrix(device, c.table->GetConstantByName(nullptr, "rows"), &m);
    // Column-major (the default) holds the columns, row-major the rows.
    EXPECT_EQ(vertexRegisters(0, 1), (std::vector<float>{0, 4, 8, 12}));
    EXPECT_EQ(vertexRegisters(3, 1), (std::vector<float>{3, 7, 11, 15}));
    EXPECT_EQ(vertexRegisters(4, 1), (std::vector<float>{0, 1, 2, 3}));

    const float weights[3] = {0.5f, 1.5f, 2.5f};
    c.table->SetFloatArray(device, c.table->GetConstantByName(nullptr, "weights"), weights, 3);
    EXPECT_EQ(vertexRegisters(9, 3), (std::vector<float>{0.5f, 0, 0, 0, 1.5f, 0, 0, 0, 2.5f, 0, 0, 0}));

    D3DXMATRIX two[2] = {m, m};
    two[1].m[0][0] = 100.0f;
    c.table->SetMatrixArray(device, c.table->GetConstantByName(nullptr, "bones"), two, 2);
    EXPECT_EQ(vertexRegisters(16, 1), (std::vector<float>{100, 4, 8, 12}));

    // A value longer than the constant stops at its last register.
    std::vector<float> many(16, 7.0f);
    c.table->SetValue(device, c.table->GetConstantByName(nullptr, "colour"), many.data(), 64);
    EXPECT_EQ(vertexRegisters(8, 2), (std::vector<float>{7, 7, 7, 7, 0.5f, 0, 0, 0}));
    EXPECT_EQ(c.table->SetFloat(device, nullptr, 1.0f), D3DERR_INVALIDCALL);
}

TEST_F(D3D9Shader, SamplersTakeTheirRegisterOrTheNextFreeUnit) {
    const char* source = R"(
sampler2D first;
sampler2D third : register(s3);
sampler2D unused;
samplerCUBE second;
float4 main(float3 uv : TEXCOORD0) : COLOR
{
    return tex2D(first, uv.xy) + tex2D(third, uv.xy) + texCUBE(second, uv);
}
)";
    tCompiled c;
    compile(c, source, "ps_3_0");
    ASSERT_EQ(c.hr, D3D_OK) << c.errorText();
    EXPECT_EQ(c.table->GetConstantByName(nullptr, "unused"), nullptr);
    UINT first = c.table->GetSamplerIndex(c.table->GetConstantByName(nullptr, "first"));
    UINT second = c.table->GetSamplerIndex(c.table->GetConstantByName(nullptr, "second"));
    EXPECT_EQ(c.table->GetSamplerIndex(c.table->GetConstantByName(nullptr, "third")), 3u);
    EXPECT_LT(first, 16u);
    EXPECT_LT(second, 16u);
    EXPECT_NE(first, second);
    EXPECT_NE(first, 3u);
    EXPECT_NE(second, 3u);
}

TEST_F(D3D9Shader, CodeCreatesOnlyItsOwnStage) {
    tCompiled vs, ps;
    compile(vs, SCREEN_SHADER, "vs_2_0", "VERTEX_SHADER");
    compile(ps, SCREEN_SHADER, "ps_2_0", "PIXEL_SHADER");
    ASSERT_EQ(vs.hr, D3D_OK);
    ASSERT_EQ(ps.hr, D3D_OK);
    IDirect3DVertexShader9* v = nullptr;
    IDirect3DPixelShader9* p = nullptr;
    EXPECT_EQ(fx.device->CreateVertexShader(reinterpret_cast<const DWORD*>(ps.function()), &v), D3DERR_INVALIDCALL);
    EXPECT_EQ(fx.device->CreatePixelShader(ps.function(), &p), D3D_OK);
    EXPECT_EQ(fx.device->CreateVertexShader(vs.function(), &v), D3D_OK);
    release(v);
    release(p);
}

} // namespace
