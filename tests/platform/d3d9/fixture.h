/*
 * Opens a Direct3D 9 device on a chosen back end, compiles HLSL into owned buffers, and supplies
 * the geometry and colour comparison for pixel checks. A test opens the device fixture, compiles
 * the screen shader once per stage, sets the projection for the size of its target and draws the
 * four quad vertices as a strip. The projection and the quad belong together: the quad is in pixel
 * coordinates, and the matrix takes those to clip space. Device and compile results are reference
 * counted, and the release helper is used to let them go.
 */
#pragma once
// Shared set-up of the Direct3D 9 layer tests: a device on either back end
// with a small back buffer, shader compilation, and pixel read-back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9layer.h"
#include "platform/d3d9/d3dx9.h"
#include "platform/d3d9/formats.h"
#include "support/d3d9readback.h"

namespace d3d9test {

// Takes the pointer by reference and nulls it, so releasing twice or releasing something never
// created does nothing.
template <class T>
void release(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

struct tDeviceFixture {
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    D3DPRESENT_PARAMETERS params{};

    bool open(d3d9::eBackend backend, UINT width = 64, UINT height = 64) {
        d3d9::selectBackend(backend);
        // The recorder is shared by the whole program, so calls left from an earlier test are
        // dropped before the new device makes its own.
        if (backend == d3d9::eBackend::Recording) d3d9::recorder().reset();
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        // After a failed open the caller can still call close, since release accepts null.
        if (!d3d) return false;
        params = D3DPRESENT_PARAMETERS{};
        params.BackBufferWidth = width;
        params.BackBufferHeight = height;
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
        params.BackBufferCount = 1;
        params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params.Windowed = 1;
        params.EnableAutoDepthStencil = 1;
        params.AutoDepthStencilFormat = D3DFMT_D24X8;
        // Present does not wait for the display's refresh.
        params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        HRESULT hr = d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params,
                                       &device);
        return SUCCEEDED(hr) && device;
    }
    void close() {
        // The device goes before the object that made it. OpenGL is left selected whichever back
        // end was open.
        release(device);
        release(d3d);
        d3d9::selectBackend(d3d9::eBackend::OpenGL);
    }
};

// Owns the three COM objects and releases them at the end. It must not be copied, or both copies
// would release the same references; hence compile fills one passed by reference. The result
// starts as E_FAIL, so an unused one does not look like a success.
struct tCompiled {
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    ID3DXConstantTable* table = nullptr;
    HRESULT hr = E_FAIL;
    // Relies on the error buffer being zero-terminated text; it is empty when the compiler gave no
    // messages.
    std::string errorText() const {
        return errors ? std::string(static_cast<const char*>(errors->GetBufferPointer())) : std::string();
    }
    const DWORD* function() const { return code ? static_cast<const DWORD*>(code->GetBufferPointer()) : nullptr; }
    ~tCompiled() {
        release(code);
        release(errors);
        release(table);
    }
};

inline void compile(tCompiled& out, const std::string& source, const char* profile, const char* define = nullptr) {
    // A null name ends the macro list. Without a define the list is not passed at all, because its
    // first name would be null.
    D3DXMACRO macros[2] = {{define, "1"}, {nullptr, nullptr}};
    out.hr = D3DXCompileShader(source.c_str(), UINT(source.size()), define ? macros : nullptr, nullptr, "main", profile,
                               D3DXSHADER_OPTIMIZATION_LEVEL3, &out.code, &out.errors, &out.table);
}

// The screen-space pass the renderer uses: pixel coordinates through a
// projection constant, one texture coordinate.
inline const char* SCREEN_SHADER = R"(// screen pass
float4x4 matWorldViewProj;
#ifdef VERTEX_SHADER
struct VS_OUTPUT { float4 pos : POSITION; float2 uv : TEXCOORD0; };
VS_OUTPUT main(float4 pos : POSITION, float2 uv : TEXCOORD0)
{
    VS_OUTPUT o;
    o.pos = mul(pos, matWorldViewProj);
    o.uv = uv;
    return o;
}
#endif
#ifdef PIXEL_SHADER
sampler2D tex0;
float4 main(float2 uv : TEXCOORD0) : COLOR
{
    return tex2D(tex0, uv);
}
#endif
)";

// Pixel (0, 0) at the top-left corner, as the renderer's screen projection maps it.
inline D3DXMATRIX screenProjection(float w, float h) {
    // Built for row vectors. With w = h = 64, x from 0 to 64 maps to -1 to 1 and y from 0 to 64
    // maps to 1 to -1. Depth 0.01 maps to 0 and 4000 to about 1, so the quads' z of 1.5 ends up
    // near 0.00037.
    D3DXMATRIX m{};
    m.m[0][0] = 2.0f / w;
    m.m[1][1] = -2.0f / h;
    m.m[2][2] = 0.00025000062f;
    m.m[3][0] = -1.0f;
    m.m[3][1] = 1.0f;
    m.m[3][2] = -2.5000063e-6f;
    m.m[3][3] = 1.0f;
    return m;
}

struct tScreenVertex {
    float x, y, z, u, v;
};

// A quad covering pixels [x, x + w) x [y, y + h) under D3D's pixel-centre rule.
inline void quadVertices(tScreenVertex out[4], float x, float y, float w, float h) {
    // Direct3D 9 has pixel centres at whole coordinates, so edges lie half a pixel before them: x
    // = 8 and w = 16 give 7.5 to 23.5, covering 8 to 23. The order is that of a strip: top left,
    // top right, bottom left, bottom right.
    out[0] = {x - 0.5f, y - 0.5f, 1.5f, 0.0f, 0.0f};
    out[1] = {x + w - 0.5f, y - 0.5f, 1.5f, 1.0f, 0.0f};
    out[2] = {x - 0.5f, y + h - 0.5f, 1.5f, 0.0f, 1.0f};
    out[3] = {x + w - 0.5f, y + h - 0.5f, 1.5f, 1.0f, 1.0f};
}


// Channels compared with a tolerance; the alpha of X8 formats is ignored.
inline ::testing::AssertionResult colourNear(uint32_t actual, uint32_t expected, int tolerance = 3,
                                             bool withAlpha = false) {
    // Walks from the highest channel wanted down to blue, starting at bit 24 with alpha and at bit
    // 16 without.
    for (int shift = withAlpha ? 24 : 16; shift >= 0; shift -= 8) {
        int a = int((actual >> shift) & 0xFF), e = int((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance) {
            char text[96];
            std::snprintf(text, sizeof(text), "colour 0x%08X, expected 0x%08X", actual, expected);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace d3d9test
