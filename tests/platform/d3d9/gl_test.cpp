// The OpenGL back end under Mesa (llvmpipe headless): a few coarse pixel checks.
#include <cfenv>

#include <gtest/gtest.h>

#include <cstdio>

#include "fixture.h"
#include "support/logcapture.h"
#include "support/testfiles.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

using namespace d3d9test;

namespace {

// Colours are 0xAARRGGBB. Grey serves as the background, so an undrawn pixel differs from all the
// colours drawn here.
constexpr uint32_t RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF, WHITE = 0xFFFFFFFF;
constexpr uint32_t GREY = 0xFF404040;

// Gives each test a fresh 64 x 64 device with both screen shaders made and a scene already open.
// Device state a test changes is therefore gone with its device, and tests need not restore it for
// one another.
class D3D9Gl : public ::testing::Test {
protected:
    void SetUp() override {
        // A failure here skips the test body but TearDown still runs, which is why it checks the
        // device for null.
        ASSERT_TRUE(fx.open(d3d9::eBackend::OpenGL, 64, 64));
        device = fx.device;
        // One source serves both stages; the define decides which main function is compiled.
        compile(vsCode, SCREEN_SHADER, "vs_3_0", "VERTEX_SHADER");
        compile(psCode, SCREEN_SHADER, "ps_3_0", "PIXEL_SHADER");
        ASSERT_EQ(vsCode.hr, D3D_OK) << vsCode.errorText();
        ASSERT_EQ(psCode.hr, D3D_OK) << psCode.errorText();
        ASSERT_EQ(device->CreateVertexShader(vsCode.function(), &vs), D3D_OK);
        ASSERT_EQ(device->CreatePixelShader(psCode.function(), &ps), D3D_OK);
        // A test that presents or resets has to end this scene first and begin another, so that
        // TearDown has one to end.
        ASSERT_EQ(device->BeginScene(), D3D_OK);
    }
    void TearDown() override {
        if (device) device->EndScene();
        // The shaders belong to the device and go first. The compiled buffers and constant tables
        // last longer, until the fixture object itself is destroyed.
        release(vs);
        release(ps);
        fx.close();
    }

    // A managed A8R8G8B8 texture from rows of pixels, top row first.
    IDirect3DTexture9* makeTexture(UINT w, UINT h, const std::vector<uint32_t>& pixels,
                                   D3DFORMAT format = D3DFMT_A8R8G8B8) {
        IDirect3DTexture9* t = nullptr;
        // EXPECT instead of ASSERT, because ASSERT can only be used in a function that returns
        // void. A failed creation is handled by returning null.
        EXPECT_EQ(device->CreateTexture(w, h, 1, 0, format, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
        if (!t) return nullptr;
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
        // Copied row by row because the pitch may be larger than the row itself. The format must
        // have 4 bytes per pixel, and the vector must hold w x h entries.
        for (UINT y = 0; y < h; ++y)
            std::memcpy(static_cast<uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch, &pixels[size_t(y) * w],
                        size_t(w) * 4);
        t->UnlockRect(0);
        return t;
    }

    // Draws the texture as the screen quad over pixels [x, x + w) x [y, y + h) of the current target.
    void drawQuad(IDirect3DBaseTexture9* texture, float x, float y, float w, float h, float targetW = 64,
                  float targetH = 64, IDirect3DPixelShader9* pixel = nullptr) {
        // The target size has to be that of the surface being drawn to, or pixel coordinates would
        // no longer land on pixels.
        D3DXMATRIX projection = screenProjection(targetW, targetH);
        vsCode.table->SetMatrix(device, vsCode.table->GetConstantByName(nullptr, "matWorldViewProj"), &projection);
        device->SetVertexShader(vs);
        device->SetPixelShader(pixel ? pixel : ps);
        device->SetTexture(0, texture);
        // Point sampling without mip levels gives each pixel the colour of exactly one texel, so
        // the checks need no blended values.
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
        // Three floats of position and two of texture coordinate, which is the layout of
        // tScreenVertex.
        device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
        tScreenVertex quad[4];
        quadVertices(quad, x, y, w, h);
        // A failed ASSERT leaves only this helper; the test is marked failed, but its body goes
        // on.
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(tScreenVertex)), D3D_OK);
    }

    // Reads the whole back buffer on every call, not the current render target. A position outside
    // it, or an empty read-back, gives 0.
    uint32_t pixel(int x, int y) {
        UINT w = 0, h = 0;
        std::vector<uint32_t> all = readBackBuffer(device, w, h);
        if (all.empty() || x < 0 || y < 0 || UINT(x) >= w || UINT(y) >= h) return 0;
        return all[size_t(y) * w + size_t(x)];
    }

    tDeviceFixture fx;
    IDirect3DDevice9* device = nullptr;
    tCompiled vsCode, psCode;
    IDirect3DVertexShader9* vs = nullptr;
    IDirect3DPixelShader9* ps = nullptr;
};

// 4 x 4 texels: the quadrants red (top left), green (top right), blue, white.
std::vector<uint32_t> quadrants() {
    std::vector<uint32_t> p(16);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) p[size_t(y * 4 + x)] = y < 2 ? (x < 2 ? RED : GREEN) : (x < 2 ? BLUE : WHITE);
    return p;
}

TEST_F(D3D9Gl, ClearFillsTheViewportWhateverTheWriteMasks) {
    // Direct3D clears regardless of the write masks, but an OpenGL clear obeys them, so the back
    // end has to lift both masks for the clear.
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF336699, 1.0f, 0), D3D_OK);
    EXPECT_TRUE(colourNear(pixel(0, 0), 0xFF336699));
    EXPECT_TRUE(colourNear(pixel(63, 63), 0xFF336699));
    EXPECT_TRUE(colourNear(pixel(31, 17), 0xFF336699));

    // Covers columns 16 to 23 and rows 8 to 11. The checks take its first and last pixel and the
    // neighbours just left of and below it.
    D3DVIEWPORT9 part{16, 8, 8, 4, 0.0f, 1.0f};
    device->SetViewport(&part);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, RED, 1.0f, 0);
    EXPECT_TRUE(colourNear(pixel(16, 8), RED));
    EXPECT_TRUE(colourNear(pixel(23, 11), RED));
    EXPECT_TRUE(colourNear(pixel(15, 8), 0xFF336699));
    EXPECT_TRUE(colourNear(pixel(16, 12), 0xFF336699));
}

// A clear of part of the targets touches the viewport's colour and depth only,
// also when it is written into the textures directly (a depth format without
// stencil allows that).
TEST_F(D3D9Gl, ClearOfPartOfTheTargetsKeepsColourAndDepthOutsideTheViewport) {
    IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(device->CreateDepthStencilSurface(64, 64, D3DFMT_D24X8, D3DMULTISAMPLE_NONE, 0, 1, &depth, nullptr),
              D3D_OK);
    ASSERT_EQ(device->SetDepthStencilSurface(depth), D3D_OK);
    // Depth becomes 1 everywhere here, and the second clear sets it to 0 inside the part only.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, GREY, 1.0f, 0);
    D3DVIEWPORT9 part{16, 8, 8, 4, 0.0f, 1.0f};
    device->SetViewport(&part);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, RED, 0.0f, 0);
    D3DVIEWPORT9 whole{0, 0, 64, 64, 0.0f, 1.0f};
    device->SetViewport(&whole);
    // A quad over everything passes the depth test only where depth stayed 1.
    IDirect3DTexture9* green = makeTexture(4, 4, std::vector<uint32_t>(16, GREEN));
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    // The quad lies at a depth of about 0.00037. That passes against 1 and fails against 0, so red
    // survives exactly where the second clear wrote depth.
    drawQuad(green, 0, 0, 64, 64);
    EXPECT_TRUE(colourNear(pixel(16, 8), RED));
    EXPECT_TRUE(colourNear(pixel(23, 11), RED));
    EXPECT_TRUE(colourNear(pixel(15, 8), GREEN));
    EXPECT_TRUE(colourNear(pixel(16, 12), GREEN));
    EXPECT_TRUE(colourNear(pixel(40, 40), GREEN));
    release(green);
    release(depth);
}

// The same for depth alone in a depth texture, as a sun split clears what its
// last casters covered.
TEST_F(D3D9Gl, DepthClearOfPartOfADepthTextureKeepsTheRest) {
    IDirect3DTexture9* depthTexture = nullptr;
    ASSERT_EQ(device->CreateTexture(64, 64, 1, D3DUSAGE_DEPTHSTENCIL, D3DFMT_D32F_LOCKABLE, D3DPOOL_DEFAULT,
                                    &depthTexture, nullptr),
              D3D_OK);
    IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(depthTexture->GetSurfaceLevel(0, &depth), D3D_OK);
    ASSERT_EQ(device->SetDepthStencilSurface(depth), D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, GREY, 1.0f, 0);
    D3DVIEWPORT9 part{16, 8, 8, 4, 0.0f, 1.0f};
    device->SetViewport(&part);
    // Without the target flag the red argument must be ignored. The cleared part has depth 0,
    // which keeps the green quad out, so the grey of the first clear has to show there.
    device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, RED, 0.0f, 0);
    D3DVIEWPORT9 whole{0, 0, 64, 64, 0.0f, 1.0f};
    device->SetViewport(&whole);
    IDirect3DTexture9* green = makeTexture(4, 4, std::vector<uint32_t>(16, GREEN));
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    drawQuad(green, 0, 0, 64, 64);
    EXPECT_TRUE(colourNear(pixel(16, 8), GREY)) << "the colour was cleared too";
    EXPECT_TRUE(colourNear(pixel(23, 11), GREY));
    EXPECT_TRUE(colourNear(pixel(15, 8), GREEN));
    EXPECT_TRUE(colourNear(pixel(16, 12), GREEN));
    EXPECT_TRUE(colourNear(pixel(40, 40), GREEN));
    release(green);
    release(depth);
    release(depthTexture);
}

TEST_F(D3D9Gl, TexturedQuadLandsTexelExactWithTopRowFirst) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, GREY, 1.0f, 0);
    IDirect3DTexture9* texture = makeTexture(4, 4, quadrants());
    // Sixteen pixels over four texels make four pixels per texel. Pixel 15 gives (15 - 8) / 4 = 1,
    // still red, and pixel 16 gives 2, the first green column.
    drawQuad(texture, 8, 8, 16, 16);
    struct tCase {
        int x, y;
        uint32_t colour;
    } cases[] = {
        {8, 8, RED},     // first covered pixel: the top-left texel
        {7, 8, GREY},    // left of the quad
        {8, 7, GREY},    // above the quad
        {23, 23, WHITE}, // last covered pixel: the bottom-right texel
        {24, 23, GREY},  // right of the quad
        {23, 24, GREY},  // below the quad
        {15, 9, RED},    // the last pixel of texel column 1 ...
        {16, 9, GREEN},  // ... and the first of column 2: pixel centres sample texel centres
        {9, 20, BLUE},   // bottom left
        {20, 9, GREEN},  // top right
    };
    for (const tCase& c : cases) EXPECT_TRUE(colourNear(pixel(c.x, c.y), c.colour)) << c.x << ", " << c.y;
    release(texture);
}

TEST_F(D3D9Gl, CullModesFollowTheClockwiseFrontFace) {
    IDirect3DTexture9* texture = makeTexture(4, 4, std::vector<uint32_t>(16, RED));
    // The first triangle of the quad runs top left, top right, bottom left, which is clockwise on
    // screen. Culling counter-clockwise faces keeps it and culling clockwise ones removes it.
    struct tCase {
        DWORD cull;
        uint32_t expected;
    } cases[] = {{D3DCULL_CCW, RED}, {D3DCULL_NONE, RED}, {D3DCULL_CW, GREY}};
    for (const tCase& c : cases) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, GREY, 1.0f, 0);
        device->SetRenderState(D3DRS_CULLMODE, c.cull);
        drawQuad(texture, 0, 0, 32, 32);
        EXPECT_TRUE(colourNear(pixel(10, 10), c.expected)) << "cull mode " << c.cull;
    }
    release(texture);
}

TEST_F(D3D9Gl, RenderTargetTextureKeepsItsOrientationWhenShown) {
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                    nullptr),
              D3D_OK);
    IDirect3DSurface9* surface = nullptr;
    IDirect3DSurface9* back = nullptr;
    target->GetSurfaceLevel(0, &surface);
    device->GetRenderTarget(0, &back);
    // Setting target 0 also resets the viewport to the whole surface, so the blue clear covers all
    // 16 x 16 pixels, and the later grey one all of the back buffer.
    device->SetRenderTarget(0, surface);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, BLUE, 1.0f, 0);
    // The red goes into the top half only, so a target shown upside down would swap red and blue.
    // OpenGL counts rows from the bottom, which makes this easy to get wrong.
    D3DVIEWPORT9 top{0, 0, 16, 8, 0.0f, 1.0f};
    device->SetViewport(&top);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, RED, 1.0f, 0);
    IDirect3DTexture9* small = makeTexture(4, 4, std::vector<uint32_t>(16, GREEN));
    // The viewport is still the top half, so the quad is squeezed to half its height and covers
    // rows 0 and 1 of columns 12 to 15.
    drawQuad(small, 12, 0, 4, 4, 16, 16); // green corner at the target's top right
    device->SetRenderTarget(0, back);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, GREY, 1.0f, 0);
    // Drawn at its own size, so target pixel (x, y) appears at (32 + x, 32 + y). Row 39 is target
    // row 7, the last red one, and row 40 is row 8, the first blue one.
    drawQuad(target, 32, 32, 16, 16);
    EXPECT_TRUE(colourNear(pixel(33, 39), RED));
    EXPECT_TRUE(colourNear(pixel(33, 40), BLUE));
    EXPECT_TRUE(colourNear(pixel(47, 32), GREEN));
    EXPECT_TRUE(colourNear(pixel(47, 47), BLUE));
    EXPECT_TRUE(colourNear(pixel(31, 40), GREY));
    release(small);
    release(surface);
    release(back);
    release(target);
}

TEST_F(D3D9Gl, ConstantsSetThroughTheTableReachTheShader) {
    const char* source = R"(
float4 tint;
float scale;
float4x4 unusedMatrix;
float4 main(float2 uv : TEXCOORD0) : COLOR
{
    return tint * scale;
}
)";
    tCompiled pixelCode;
    compile(pixelCode, source, "ps_3_0");
    ASSERT_EQ(pixelCode.hr, D3D_OK) << pixelCode.errorText();
    IDirect3DPixelShader9* tinted = nullptr;
    ASSERT_EQ(device->CreatePixelShader(pixelCode.function(), &tinted), D3D_OK);
    D3DXVECTOR4 tint{1.0f, 0.5f, 0.25f, 1.0f};
    // Constants are device state, so they can be set before the shader is bound; drawQuad binds it
    // later. The handles must come from the table of the same shader.
    ASSERT_EQ(pixelCode.table->SetVector(device, pixelCode.table->GetConstantByName(nullptr, "tint"), &tint), D3D_OK);
    ASSERT_EQ(pixelCode.table->SetFloat(device, pixelCode.table->GetConstantByName(nullptr, "scale"), 0.8f), D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    IDirect3DTexture9* texture = makeTexture(4, 4, std::vector<uint32_t>(16, WHITE));
    drawQuad(texture, 0, 0, 32, 32, 64, 64, tinted);
    // Red 1 x 0.8 = 204 (0xCC), green 0.5 x 0.8 = 102 (0x66), blue 0.25 x 0.8 = 51 (0x33).
    EXPECT_TRUE(colourNear(pixel(5, 5), 0xFFCC6633));
    release(texture);
    release(tinted);
}

TEST_F(D3D9Gl, StagesLinkBySemanticAndKeepTheirOwnConstants) {
    // Inputs in another order than the vertex layout; one constant name in both stages;
    // a pixel input no vertex output writes.
    const char* vertexSource = R"(
float4 tint;
float4x4 matWorldViewProj;
struct VS_INPUT { float2 uv : TEXCOORD0; float4 pos : POSITION; };
struct VS_OUTPUT { float4 pos : POSITION; float4 colour : COLOR0; float2 uv : TEXCOORD0; };
VS_OUTPUT main(VS_INPUT i)
{
    VS_OUTPUT o;
    o.pos = mul(i.pos, matWorldViewProj);
    o.colour = tint;
    o.uv = i.uv;
    return o;
}
)";
    const char* pixelSource = R"(
float4 tint;
float4 main(float4 colour : COLOR0, float2 uv : TEXCOORD0, float4 unwritten : COLOR1) : COLOR
{
    return colour * tint * float4(1, 1, 1, uv.x) + unwritten; // the vertex shader has no COLOR1: it reads 0
}
)";
    tCompiled vertexCode, pixelCode;
    compile(vertexCode, vertexSource, "vs_3_0");
    compile(pixelCode, pixelSource, "ps_3_0");
    ASSERT_EQ(vertexCode.hr, D3D_OK) << vertexCode.errorText();
    ASSERT_EQ(pixelCode.hr, D3D_OK) << pixelCode.errorText();
    IDirect3DVertexShader9* v = nullptr;
    IDirect3DPixelShader9* p = nullptr;
    ASSERT_EQ(device->CreateVertexShader(vertexCode.function(), &v), D3D_OK);
    ASSERT_EQ(device->CreatePixelShader(pixelCode.function(), &p), D3D_OK);
    // The product is (0.5, 0.5, 1), which is 0x8080FF. If one tint overwrote the other, the result
    // would be 0x40FFFF or 0xFF40FF instead, so the check catches stages that share a constant.
    D3DXVECTOR4 vertexTint{1.0f, 0.5f, 1.0f, 1.0f}, pixelTint{0.5f, 1.0f, 1.0f, 1.0f};
    vertexCode.table->SetVector(device, vertexCode.table->GetConstantByName(nullptr, "tint"), &vertexTint);
    pixelCode.table->SetVector(device, pixelCode.table->GetConstantByName(nullptr, "tint"), &pixelTint);
    D3DXMATRIX projection = screenProjection(64, 64);
    vertexCode.table->SetMatrix(device, vertexCode.table->GetConstantByName(nullptr, "matWorldViewProj"), &projection);
    // The texture coordinate comes first at offset 0 and the position at offset 8, as in tVertex.
    // The position has three floats; the shader's fourth component is filled with 1.
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                          {0, 8, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                          D3DDECL_END()};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    struct tVertex {
        // The u of 1 on all four vertices makes the shader's alpha factor 1. The positions cover
        // pixels 0 to 15, with the half-pixel shift already applied.
        float u, v, x, y, z;
    } quad[4] = {{1, 0, -0.5f, -0.5f, 1.5f}, {1, 0, 15.5f, -0.5f, 1.5f}, {1, 1, -0.5f, 15.5f, 1.5f},
                 {1, 1, 15.5f, 15.5f, 1.5f}};
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->SetVertexDeclaration(declaration);
    device->SetVertexShader(v);
    device->SetPixelShader(p);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(tVertex)), D3D_OK);
    EXPECT_TRUE(colourNear(pixel(8, 8), 0xFF8080FF));
    release(declaration);
    release(v);
    release(p);
}

TEST_F(D3D9Gl, TwoOutputsFadeTheSecondTargetByReverseSubtract) {
    const char* source = R"(
float fade;
struct PS_OUTPUT { float4 colour0 : COLOR0; float4 colour1 : COLOR1; };
PS_OUTPUT main(float2 uv : TEXCOORD0)
{
    PS_OUTPUT o;
    o.colour0 = float4(0, 0, 0, 0);
    o.colour1 = float4(1, 1, 1, fade);
    return o;
}
)";
    tCompiled pixelCode;
    compile(pixelCode, source, "ps_3_0");
    ASSERT_EQ(pixelCode.hr, D3D_OK) << pixelCode.errorText();
    IDirect3DPixelShader9* fadeShader = nullptr;
    ASSERT_EQ(device->CreatePixelShader(pixelCode.function(), &fadeShader), D3D_OK);
    IDirect3DTexture9* targets[2] = {};
    IDirect3DSurface9* surfaces[2] = {};
    IDirect3DSurface9* back = nullptr;
    device->GetRenderTarget(0, &back);
    // Both textures are bound at the same time, to slots 0 and 1, so the clear below fills them
    // both with the same colour.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(device->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                        &targets[i], nullptr),
                  D3D_OK);
        targets[i]->GetSurfaceLevel(0, &surfaces[i]);
        device->SetRenderTarget(DWORD(i), surfaces[i]);
    }
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFC08040, 1.0f, 0);
    pixelCode.table->SetFloat(device, pixelCode.table->GetConstantByName(nullptr, "fade"), 0.25f);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    // Reverse subtract computes target x (1 - alpha) - source x alpha. The first output has alpha
    // 0, which leaves its target as it was.
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_REVSUBTRACT);
    IDirect3DTexture9* white = makeTexture(4, 4, std::vector<uint32_t>(16, WHITE));
    drawQuad(white, 0, 0, 64, 64, 64, 64, fadeShader);
    // Blending has to be off again, or the two quads that show the targets would be subtracted
    // from the back buffer too.
    device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    // Both textures must stop being render targets before they are sampled, and slot 1 would
    // otherwise also receive the following draws.
    device->SetRenderTarget(1, nullptr);
    device->SetRenderTarget(0, back);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    drawQuad(targets[0], 0, 0, 16, 16);
    drawQuad(targets[1], 16, 0, 16, 16);
    // Target 0 keeps its value; target 1 per channel old x (1 - fade) - fade, clamped at 0.
    EXPECT_TRUE(colourNear(pixel(4, 4), 0xFFC08040));
    // With fade 0.25: 192 x 0.75 - 64 = 80 (0x50), 128 x 0.75 - 64 = 32 (0x20), and 64 x 0.75 - 64
    // = -16, which is clamped to 0.
    EXPECT_TRUE(colourNear(pixel(20, 4), 0xFF502000, 4));
    release(white);
    for (int i = 0; i < 2; ++i) {
        release(surfaces[i]);
        release(targets[i]);
    }
    release(back);
    release(fadeShader);
}

TEST_F(D3D9Gl, SurfaceLoadedFromMemoryReachesATextureThroughUpdateSurface) {
    // 2 x 2 R8G8B8 (bytes B, G, R) into a system-memory A8R8G8B8 surface, then to the device.
    const uint8_t rgb[] = {0, 0, 255, 0, 255, 0, /* row 1 */ 255, 0, 0, 255, 255, 255};
    IDirect3DSurface9* staging = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(2, 2, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &staging, nullptr), D3D_OK);
    RECT all{0, 0, 2, 2};
    // The pitch of 6 is two pixels of three bytes, with no padding between the rows.
    ASSERT_EQ(D3DXLoadSurfaceFromMemory(staging, nullptr, nullptr, rgb, D3DFMT_R8G8B8, 6, nullptr, &all, D3DX_DEFAULT, 0),
              D3D_OK);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr), D3D_OK);
    IDirect3DSurface9* level = nullptr;
    texture->GetSurfaceLevel(0, &level);
    // A plain texture in the default pool cannot be locked, so the pixels travel through the
    // system-memory surface.
    ASSERT_EQ(device->UpdateSurface(staging, nullptr, level, nullptr), D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, GREY, 1.0f, 0);
    drawQuad(texture, 0, 0, 8, 8);
    // Alpha is compared as well here: the source has none, and the conversion must fill in 0xFF.
    EXPECT_TRUE(colourNear(pixel(1, 1), RED, 3, true));
    EXPECT_TRUE(colourNear(pixel(6, 1), GREEN));
    EXPECT_TRUE(colourNear(pixel(1, 6), BLUE));
    EXPECT_TRUE(colourNear(pixel(6, 6), WHITE));
    // A source rectangle outside the image is refused.
    RECT wrong{0, 0, 2, 0};
    LogScope log;
    EXPECT_EQ(D3DXLoadSurfaceFromMemory(staging, nullptr, nullptr, rgb, D3DFMT_R8G8B8, 6, nullptr, &wrong,
                                        D3DX_DEFAULT, 0),
              D3DERR_INVALIDCALL);
    release(level);
    release(texture);
    release(staging);
}

TEST_F(D3D9Gl, IndexedDrawsAddTheBaseVertex) {
    // Vertices 0-3 are a decoy far left; the indices 0-3 with base vertex 4 pick the real quad.
    tScreenVertex vertices[8];
    quadVertices(vertices, 0, 0, 4, 4);
    quadVertices(vertices + 4, 40, 40, 8, 8);
    IDirect3DVertexBuffer9* vb = nullptr;
    IDirect3DIndexBuffer9* ib = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(sizeof(vertices), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb, nullptr),
              D3D_OK);
    ASSERT_EQ(device->CreateIndexBuffer(12, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr), D3D_OK);
    void* data = nullptr;
    vb->Lock(0, 0, &data, 0);
    std::memcpy(data, vertices, sizeof(vertices));
    vb->Unlock();
    // Two triangles, 0-1-2 and 2-1-3, both clockwise like the strip, so the default culling keeps
    // them. Six 16-bit indices take the 12 bytes of the buffer.
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    ib->Lock(0, 0, &data, 0);
    std::memcpy(data, indices, sizeof(indices));
    ib->Unlock();
    IDirect3DTexture9* texture = makeTexture(4, 4, std::vector<uint32_t>(16, GREEN));
    // Shaders, texture and projection are set by hand because drawQuad passes its vertices
    // directly and would not use the buffers.
    D3DXMATRIX projection = screenProjection(64, 64);
    vsCode.table->SetMatrix(device, vsCode.table->GetConstantByName(nullptr, "matWorldViewProj"), &projection);
    device->SetVertexShader(vs);
    device->SetPixelShader(ps);
    device->SetTexture(0, texture);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
    device->SetStreamSource(0, vb, 0, sizeof(tScreenVertex));
    device->SetIndices(ib);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, GREY, 1.0f, 0);
    // Base vertex 4 turns index i into vertex i + 4, which is the quad at (40, 40). Without it the
    // decoy would cover pixel (1, 1), which has to stay grey.
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 0, 4, 0, 2), D3D_OK);
    EXPECT_TRUE(colourNear(pixel(44, 44), GREEN));
    EXPECT_TRUE(colourNear(pixel(1, 1), GREY));
    release(texture);
    release(ib);
    release(vb);
}

TEST_F(D3D9Gl, CubeFacesAreTargetsAndSampleByDirection) {
    const char* source = R"(
samplerCUBE tex0;
float4 direction;
float4 main(float2 uv : TEXCOORD0) : COLOR
{
    return texCUBE(tex0, direction.xyz);
}
)";
    tCompiled pixelCode;
    compile(pixelCode, source, "ps_3_0");
    ASSERT_EQ(pixelCode.hr, D3D_OK) << pixelCode.errorText();
    IDirect3DPixelShader9* sampleCube = nullptr;
    ASSERT_EQ(device->CreatePixelShader(pixelCode.function(), &sampleCube), D3D_OK);
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(device->CreateCubeTexture(8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &cube, nullptr),
              D3D_OK);
    // Six different colours, so that two faces mixed up cannot pass.
    const uint32_t colours[6] = {RED, GREEN, BLUE, WHITE, 0xFFFFFF00, 0xFF00FFFF};
    IDirect3DSurface9* back = nullptr;
    device->GetRenderTarget(0, &back);
    for (DWORD f = 0; f < 6; ++f) {
        IDirect3DSurface9* face = nullptr;
        ASSERT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACES(f), 0, &face), D3D_OK);
        device->SetRenderTarget(0, face);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colours[f], 1.0f, 0);
        // The device holds its own reference to a bound target, so the local one can be dropped
        // while the face is still in use.
        release(face);
    }
    device->SetRenderTarget(0, back);
    // In the order of the face numbers: +X, -X, +Y, -Y, +Z, -Z. Direction f must therefore find
    // the colour cleared into face f.
    const D3DXVECTOR4 directions[6] = {{1, 0, 0, 0}, {-1, 0, 0, 0}, {0, 1, 0, 0},
                                       {0, -1, 0, 0}, {0, 0, 1, 0}, {0, 0, -1, 0}};
    for (int f = 0; f < 6; ++f) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        pixelCode.table->SetVector(device, pixelCode.table->GetConstantByName(nullptr, "direction"), &directions[f]);
        drawQuad(cube, 0, 0, 8, 8, 64, 64, sampleCube);
        EXPECT_TRUE(colourNear(pixel(3, 3), colours[f])) << "face " << f;
    }
    release(back);
    release(cube);
    release(sampleCube);
}

TEST_F(D3D9Gl, LockableFloatDepthTextureReadsBackItsDepth) {
    IDirect3DTexture9* depth = nullptr;
    ASSERT_EQ(device->CreateTexture(16, 16, 1, D3DUSAGE_DEPTHSTENCIL, D3DFMT_D32F_LOCKABLE, D3DPOOL_DEFAULT, &depth,
                                    nullptr),
              D3D_OK);
    IDirect3DSurface9* surface = nullptr;
    IDirect3DSurface9* previous = nullptr;
    depth->GetSurfaceLevel(0, &surface);
    // This adds a reference, and the surface is kept so that the device can get its own depth
    // buffer back at the end.
    device->GetDepthStencilSurface(&previous);
    ASSERT_EQ(device->SetDepthStencilSurface(surface), D3D_OK);
    for (float z : {0.25f, 0.75f}) { // the second lock reads the device again
        device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, z, 0);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        float value = 0.0f;
        // Row 5 is reached by the pitch and column 5 by the 4 bytes of a float; after a full clear
        // any pixel would do.
        std::memcpy(&value, static_cast<uint8_t*>(locked.pBits) + 5 * locked.Pitch + 5 * 4, 4);
        EXPECT_FLOAT_EQ(value, z);
        surface->UnlockRect();
    }
    device->SetDepthStencilSurface(previous);
    release(previous);
    release(surface);
    release(depth);
}

TEST_F(D3D9Gl, DepthBiasPullsCoplanarGeometryForward) {
    IDirect3DTexture9* green = makeTexture(4, 4, std::vector<uint32_t>(16, GREEN));
    IDirect3DTexture9* red = makeTexture(4, 4, std::vector<uint32_t>(16, RED));
    struct tCase {
        float bias;
        uint32_t expected;
    } cases[] = {{0.0f, GREEN}, {-0.001f, RED}, {0.001f, GREEN}};
    for (const tCase& c : cases) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, GREY, 1.0f, 0);
        // With a strict comparison the second quad loses at equal depth, so without a bias green
        // stays. A bias of -0.001 brings red in front of green, and +0.001 pushes it further
        // behind.
        device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
        // The bias of the previous case is still set at this point, and the green quad has to be
        // drawn without one.
        device->SetRenderState(D3DRS_DEPTHBIAS, 0);
        drawQuad(green, 0, 0, 16, 16);
        DWORD bits;
        // Render states are DWORDs, so the float's bits are handed over unchanged. A numeric
        // conversion would turn -0.001 into 0.
        std::memcpy(&bits, &c.bias, 4);
        device->SetRenderState(D3DRS_DEPTHBIAS, bits);
        drawQuad(red, 0, 0, 16, 16);
        EXPECT_TRUE(colourNear(pixel(8, 8), c.expected)) << c.bias;
    }
    release(green);
    release(red);
}

TEST_F(D3D9Gl, StretchRectScalesBetweenTargets) {
    IDirect3DSurface9* source = nullptr;
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device->CreateRenderTarget(8, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 0, &source, nullptr), D3D_OK);
    device->GetRenderTarget(0, &back);
    device->SetRenderTarget(0, source);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, BLUE, 1.0f, 0);
    // Rows 0 to 3 become red and rows 4 to 7 stay blue, so the copy shows scaling and orientation
    // at once.
    D3DVIEWPORT9 top{0, 0, 8, 4, 0.0f, 1.0f};
    device->SetViewport(&top);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, RED, 1.0f, 0);
    device->SetRenderTarget(0, back);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, GREY, 1.0f, 0);
    // Eight pixels spread over 32 make four per source pixel. Row 20 comes from source row (20 -
    // 16) / 4 = 1, red, and row 44 from row 7, blue.
    RECT dest{16, 16, 48, 48};
    ASSERT_EQ(device->StretchRect(source, nullptr, back, &dest, D3DTEXF_POINT), D3D_OK);
    EXPECT_TRUE(colourNear(pixel(20, 20), RED));
    EXPECT_TRUE(colourNear(pixel(20, 44), BLUE));
    EXPECT_TRUE(colourNear(pixel(15, 20), GREY));
    // Nine columns of a surface that has eight: the call must be refused and not cut to fit.
    RECT outside{0, 0, 9, 8};
    EXPECT_EQ(device->StretchRect(source, &outside, back, nullptr, D3DTEXF_POINT), D3DERR_INVALIDCALL);
    release(back);
    release(source);
}

TEST_F(D3D9Gl, PresentHandsEachSwapChainToTheWindowPresenter) {
    struct tShown {
        HWND window;
        uint32_t width, height;
    };
    std::vector<tShown> shown;
    std::vector<uint32_t> firstFrame;
    // The callback refers to local variables, so it has to be removed before the test returns. The
    // first frame is copied because the pixels are examined after the call has ended.
    d3d9::setWindowPresenter([&](HWND window, const uint32_t* pixels, uint32_t w, uint32_t h) {
        EXPECT_NE(pixels, nullptr);
        if (shown.empty()) firstFrame.assign(pixels, pixels + size_t(w) * h);
        shown.push_back({window, w, h});
    });
    // Not a real window: the value is only handed through to the presenter and compared there.
    HWND second = reinterpret_cast<HWND>(uintptr_t(0x2));
    D3DPRESENT_PARAMETERS p = fx.params;
    p.BackBufferWidth = 32;
    p.BackBufferHeight = 16;
    p.hDeviceWindow = second;
    IDirect3DSwapChain9* chain = nullptr;
    ASSERT_EQ(device->CreateAdditionalSwapChain(&p, &chain), D3D_OK);
    // Blue below, red in the top four rows: the window gets the frame top row first.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    D3DVIEWPORT9 full{}, top{};
    device->GetViewport(&full);
    top = full;
    top.Height = 4;
    device->SetViewport(&top);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    device->SetViewport(&full);
    // Present belongs outside a scene. The one begun again at the end is for TearDown to close.
    device->EndScene();
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ASSERT_FALSE(firstFrame.empty());
    // The first pixel is the top-left one and lies in the red rows; the last is the bottom-right
    // one and is blue.
    EXPECT_EQ(firstFrame.front(), 0xFFFF0000u);
    EXPECT_EQ(firstFrame.back(), 0xFF0000FFu);
    // The second chain is presented by its own call. The device's Present shows only the main
    // chain, which is why two entries are expected in this order.
    EXPECT_EQ(chain->Present(nullptr, nullptr, second, nullptr, 0), D3D_OK);
    d3d9::setWindowPresenter(nullptr);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].width, 64u);
    EXPECT_EQ(shown[1].window, second);
    EXPECT_EQ(shown[1].width, 32u);
    EXPECT_EQ(shown[1].height, 16u);
    release(chain);
    device->BeginScene();
}

// A target cleared to alpha 0 and copied onto the back buffer leaves alpha 0
// there; the window must still get every pixel opaque, or a presenter that
// blends keeps the frames before it.
TEST_F(D3D9Gl, PresentedFramesAreOpaqueWhateverTheBackBuffersAlpha) {
    std::vector<uint32_t> frame;
    d3d9::setWindowPresenter([&](HWND, const uint32_t* pixels, uint32_t w, uint32_t h) {
        frame.assign(pixels, pixels + size_t(w) * h);
    });
    // The colour has alpha 0. The checks below use exact equality, since colourNear would leave
    // alpha out.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x004080C0, 1.0f, 0);
    device->EndScene();
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    d3d9::setWindowPresenter(nullptr);
    ASSERT_FALSE(frame.empty());
    EXPECT_EQ(frame.front(), 0xFF4080C0u);
    EXPECT_EQ(frame.back(), 0xFF4080C0u);
    device->BeginScene();
}

TEST_F(D3D9Gl, AlphaTestDiscardsByFunctionAndReference) {
    IDirect3DTexture9* texture = makeTexture(4, 4, std::vector<uint32_t>(16, 0x80FF0000)); // alpha 128
    // The reference is on the same 0 to 255 scale as the texture's alpha. The order of the rows
    // matters, because the test is switched on and off between draws with the same shader.
    struct tCase {
        DWORD enable, func, ref;
        uint32_t expected;
    } cases[] = {
        {0, D3DCMP_NEVER, 0, 0xFFFF0000},          // test off: drawn
        {1, D3DCMP_GREATEREQUAL, 128, 0xFFFF0000}, // 128 >= 128
        {1, D3DCMP_GREATEREQUAL, 129, GREY},       // 128 < 129: discarded
        {1, D3DCMP_LESS, 200, 0xFFFF0000},         // 128 < 200
        {1, D3DCMP_NEVER, 0, GREY},                // never: discarded
        {0, D3DCMP_NEVER, 0, 0xFFFF0000},          // off again after tested draws of the same shader
        {1, D3DCMP_ALWAYS, 0, 0xFFFF0000},         // on, but nothing to reject
    };
    for (const tCase& c : cases) {
        // Back to grey for each case, so that a discarded quad cannot be mistaken for the one
        // drawn before it.
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, GREY, 1.0f, 0);
        device->SetRenderState(D3DRS_ALPHATESTENABLE, c.enable);
        device->SetRenderState(D3DRS_ALPHAFUNC, c.func);
        device->SetRenderState(D3DRS_ALPHAREF, c.ref);
        drawQuad(texture, 0, 0, 16, 16);
        EXPECT_TRUE(colourNear(pixel(4, 4), c.expected)) << c.enable << " " << c.func << " " << c.ref;
    }
    release(texture);
}

TEST_F(D3D9Gl, FormatsReadMissingChannelsAsOne) {
    // One texel per format, shown through a shader that writes (r, g, b, a) as (r, g, b) then a alone.
    const char* source = R"(
sampler2D tex0;
float4 main(float2 uv : TEXCOORD0) : COLOR
{
    float4 t = tex2D(tex0, uv);
    return uv.x < 0.5 ? float4(t.rgb, 1) : float4(t.a, t.a, t.a, 1);
}
)";
    tCompiled pixelCode;
    compile(pixelCode, source, "ps_3_0");
    ASSERT_EQ(pixelCode.hr, D3D_OK) << pixelCode.errorText();
    IDirect3DPixelShader9* split = nullptr;
    ASSERT_EQ(device->CreatePixelShader(pixelCode.function(), &split), D3D_OK);
    // In an R32F texture 0.5 shows as red 0x80, while green, blue and alpha read as 1. That gives
    // 0x80FFFF for the colour and white for alpha.
    float half = 0.5f;
    uint32_t halfBits;
    std::memcpy(&halfBits, &half, 4);
    // DXT1 block: both end colours pure red (0xF800), all indices 0.
    uint32_t dxtBlock[2] = {0xF800F800u, 0u};
    struct tCase {
        D3DFORMAT format;
        std::vector<uint32_t> block; // the level's bytes for a 4 x 4 texture, repeated where needed
        uint32_t rgb, alpha;
    } cases[] = {
        {D3DFMT_X8R8G8B8, std::vector<uint32_t>(16, 0x00204080), 0xFF204080, WHITE},
        {D3DFMT_A8R8G8B8, std::vector<uint32_t>(16, 0x40204080), 0xFF204080, 0xFF404040},
        {D3DFMT_R32F, std::vector<uint32_t>(16, halfBits), 0xFF80FFFF, WHITE},
        {D3DFMT_DXT1, std::vector<uint32_t>(dxtBlock, dxtBlock + 2), RED, WHITE},
    };
    for (const tCase& c : cases) {
        IDirect3DTexture9* t = nullptr;
        ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, c.format, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
        // One copy fills the level because four 4-byte pixels make rows of 16 bytes that follow
        // each other directly. The DXT1 level is a single block of 8 bytes.
        std::memcpy(locked.pBits, c.block.data(), c.block.size() * 4);
        t->UnlockRect(0);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        // The quad is 16 pixels wide and the shader switches at uv.x = 0.5, so pixel 2 shows the
        // colour and pixel 13 the alpha.
        drawQuad(t, 0, 0, 16, 16, 64, 64, split);
        EXPECT_TRUE(colourNear(pixel(2, 2), c.rgb)) << d3d9::formatName(c.format);
        EXPECT_TRUE(colourNear(pixel(13, 2), c.alpha)) << d3d9::formatName(c.format);
        release(t);
    }
    release(split);
}

TEST_F(D3D9Gl, OcclusionQueryCountsDrawnPixels) {
    IDirect3DQuery9* query = nullptr;
    ASSERT_EQ(device->CreateQuery(D3DQUERYTYPE_OCCLUSION, &query), D3D_OK);
    // Starts at 99 so that a query that writes nothing does not pass for a count of 0.
    DWORD pixels = 99;
    // Never issued: answers at once.
    EXPECT_EQ(query->GetData(&pixels, 4, D3DGETDATA_FLUSH), S_OK);
    EXPECT_EQ(pixels, 0u);
    IDirect3DTexture9* texture = makeTexture(4, 4, std::vector<uint32_t>(16, RED));
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, GREY, 1.0f, 0);
    query->Issue(D3DISSUE_BEGIN);
    drawQuad(texture, 4, 4, 10, 6);
    query->Issue(D3DISSUE_END);
    HRESULT hr;
    // S_FALSE means the result is not ready. The flush flag makes sure the pending commands are
    // sent, so the wait can end.
    while ((hr = query->GetData(&pixels, 4, D3DGETDATA_FLUSH)) == S_FALSE) {
    }
    EXPECT_EQ(hr, S_OK);
    // The quad covers 10 x 6 pixels, and all of them pass the depth test against the cleared 1.
    EXPECT_EQ(pixels, 60u);
    release(texture);
    release(query);
}

TEST_F(D3D9Gl, ScreenshotFilesHaveTheBackBufferSizeAndColours) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, BLUE, 1.0f, 0);
    D3DVIEWPORT9 top{0, 0, 64, 16, 0.0f, 1.0f};
    device->SetViewport(&top);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, RED, 1.0f, 0);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    cTempFolder folder;
    for (D3DXIMAGE_FILEFORMAT format : {D3DXIFF_BMP, D3DXIFF_TGA}) {
        std::string name = folder.file(format == D3DXIFF_BMP ? "shot.bmp" : "shot.tga");
        ASSERT_EQ(D3DXSaveSurfaceToFileA(name.c_str(), format, back, nullptr, nullptr), D3D_OK);
        int w = 0, h = 0, n = 0;
        // Asks for four channels whatever the file holds, so that the pixel lookup below can use a
        // fixed step of 4 bytes.
        unsigned char* image = stbi_load(name.c_str(), &w, &h, &n, 4);
        ASSERT_NE(image, nullptr) << name;
        EXPECT_EQ(w, 64);
        EXPECT_EQ(h, 64);
        // The loader returns bytes in the order R, G, B, A with the top row first. They are packed
        // into the 0xAARRGGBB form that colourNear expects, with alpha set to opaque.
        auto at = [&](int x, int y) {
            const unsigned char* p = image + (size_t(y) * size_t(w) + size_t(x)) * 4;
            return 0xFF000000u | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        };
        EXPECT_TRUE(colourNear(at(5, 5), RED)) << name;
        EXPECT_TRUE(colourNear(at(5, 40), BLUE)) << name;
        stbi_image_free(image);
    }
    // The TGA is uncompressed 32-bit with the origin at the top left.
    std::string tga = readWholeFile(folder.file("shot.tga"));
    // An 18-byte header followed by 64 x 64 pixels of 4 bytes, with nothing after them: 16402
    // bytes in all.
    ASSERT_EQ(tga.size(), 18u + 64u * 64u * 4u);
    EXPECT_EQ(uint8_t(tga[2]), 2);
    EXPECT_EQ(uint8_t(tga[16]), 32);
    // 0x20 is the bit for a top-left origin, and the low 8 counts the alpha bits per pixel.
    EXPECT_EQ(uint8_t(tga[17]), 0x28);
    release(back);
}

TEST_F(D3D9Gl, ResetResizesTheBackBuffer) {
    // Reset must not happen inside a scene, so the one from SetUp is closed here and another is
    // begun at the end for TearDown.
    device->EndScene();
    D3DPRESENT_PARAMETERS p = fx.params;
    p.BackBufferWidth = 40;
    p.BackBufferHeight = 24;
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, GREEN, 1.0f, 0);
    UINT w = 0, h = 0;
    std::vector<uint32_t> pixels = readBackBuffer(device, w, h);
    EXPECT_EQ(w, 40u);
    EXPECT_EQ(h, 24u);
    ASSERT_FALSE(pixels.empty());
    // The last pixel is the bottom-right corner of the new size, so the viewport must have grown
    // or shrunk along with the buffer.
    EXPECT_TRUE(colourNear(pixels.back(), GREEN));
    device->BeginScene();
}

} // namespace

// Stands outside the fixture because the masks must be opened before the first Direct3D call, and
// the fixture would already have made a device by then.
TEST(D3D9GlDriver, DeviceCreationMasksFloatingPointFaultsForTheDriver) {
    // A crash report unmasks them; the driver computes with NaNs on purpose.
    feenableexcept(FE_INVALID | FE_DIVBYZERO);
    d3d9::selectBackend(d3d9::eBackend::OpenGL);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    // Zero means no floating-point exception traps any more. Creating the Direct3D object is
    // enough for this; no device has been made yet.
    EXPECT_EQ(fegetexcept(), 0);
    d3d->Release();
}
