// The built-in screen programs, the video texture and the fade.
#include <cstring>
#include <string>

#include "implementation/kernel/log.h"
#include "render/rendertargettexture.h"
#include "render/win32/dx9/win32dx9render.h"
#include "render/win32/dx9/win32dx9renderresourcecontainer.h"

namespace {

// The screen pass both display programs share: pixel coordinates through the
// screen projection, one texture coordinate.
const char* const SCREEN_PASS_VERTEX_PROGRAM = R"(
struct VS_OUTPUT
{
    float4 pos : POSITION;
    float2 uv : TEXCOORD0;
};
#ifdef VERTEX_SHADER
float4x4 matWorldViewProj;
VS_OUTPUT main(float4 pos : POSITION, float2 uv : TEXCOORD0)
{
    VS_OUTPUT o;
    o.pos = mul(pos, matWorldViewProj);
    o.uv = uv;
    return o;
}
#endif
)";

// The vertex program's text begins with a line break, and that break ends the // title; without it
// the title would swallow the first line of code. The string is built during static initialisation
// and must stay defined above the program table, which takes its c_str().
const std::string DISPLAY_SOURCE = std::string("// displayRenderTargetShader") + SCREEN_PASS_VERTEX_PROGRAM + R"(
#ifdef PIXEL_SHADER
sampler2D tex0;
float4 main(float2 uv : TEXCOORD0) : COLOR
{
    return tex2D(tex0, uv);
}
#endif
)";

// The display program plus a brightness factor: fade scales all four channels, so 0.5 halves
// colour and alpha and 0 gives black.
const std::string VIDEO_SOURCE = std::string("// displayVideoTextureShader") + SCREEN_PASS_VERTEX_PROGRAM + R"(
#ifdef PIXEL_SHADER
sampler2D tex0;
float fade;
float4 main(float2 uv : TEXCOORD0) : COLOR
{
    return tex2D(tex0, uv) * fade;
}
#endif
)";

// Writes two render targets at once: zero to the first, and white with fade as its alpha to the
// second. The matrix is declared outside the stage blocks, but only the vertex stage uses it.
const char* const FADE_SOURCE = R"(// renderTargetFadeShader
float4x4 matWorldViewProj;
#ifdef VERTEX_SHADER
float4 main(float4 pos : POSITION) : POSITION
{
    return mul(pos, matWorldViewProj);
}
#endif
#ifdef PIXEL_SHADER
float fade;
struct PS_OUTPUT
{
    float4 color0 : COLOR0;
    float4 color1 : COLOR1;
};
PS_OUTPUT main()
{
    PS_OUTPUT o;
    o.color0 = float4(0, 0, 0, 0);
    o.color1 = float4(1, 1, 1, fade);
    return o;
}
#endif
)";

// Draws opaque magenta. It applies world, view and projection one after another rather than a
// combined matrix, so those three are the constants a caller has to supply for a shader that falls
// back to it.
const char* const ERROR_SOURCE = R"(// errorShader
#ifdef VERTEX_SHADER
float4x4 matWorld;
float4x4 matView;
float4x4 matProj;
float4 main(float4 pos : POSITION) : POSITION
{
    return mul(mul(mul(pos, matWorld), matView), matProj);
}
#endif
#ifdef PIXEL_SHADER
float4 main() : COLOR
{
    return float4(1, 0, 1, 1);
}
#endif
)";

// Covers whatever is drawn with opaque white. It samples nothing, and its only constant is the
// vertex stage's matrix.
const char* const CLEAR_SOURCE = R"(// renderTargetClearShader
float4x4 matWorldViewProj;
#ifdef VERTEX_SHADER
float4 main(float4 pos : POSITION) : POSITION
{
    return mul(pos, matWorldViewProj);
}
#endif
#ifdef PIXEL_SHADER
float4 main() : COLOR
{
    return float4(1, 1, 1, 1);
}
#endif
)";

struct tProgram {
    const char* source;
    const char* name; // as the failure texts name it
};
// Indexed by the eBuiltInShader value, so the rows must follow the order of the enum. The first
// two rows point into the strings above, which live as long as the program and must not be
// modified.
const tProgram programs[int(eBuiltInShader::COUNT)] = {
    {DISPLAY_SOURCE.c_str(), "displayRenderTarget"}, {VIDEO_SOURCE.c_str(), "displayVideoTexture"}, {FADE_SOURCE, "renderTargetFade"},
    {ERROR_SOURCE, "error"},                 {CLEAR_SOURCE, "renderTargetClear"},
};
// Shared by every renderer in the process. A null entry selects the built-in text.
const char* overrides[int(eBuiltInShader::COUNT)] = {};

template <class T>
void releaseObject(T*& object)
{
    if (object) object->Release();
    object = nullptr;
}

} // namespace

// Keeps the pointer without copying the text, so the source must stay valid for as long as
// programs may be compiled from it. It takes effect at the next compile, and null brings the
// built-in text back.
void cWin32DX9Render::overrideBuiltInShaderSource(eBuiltInShader which, const char* source)
{
    if (which < eBuiltInShader::COUNT) overrides[int(which)] = source;
}

// Builds one program from the override or the built-in source and returns true only if both stages
// were created. The output pointers are overwritten without a release, so earlier objects must be
// released first. Either table pointer may be null if the caller has no use for that stage's
// constants.
bool cWin32DX9Render::compileProgram(eBuiltInShader which, IDirect3DVertexShader9** vs, IDirect3DPixelShader9** ps,
                                     ID3DXConstantTable** vsTable, ID3DXConstantTable** psTable)
{
    const char* method = "cWin32DX9Render::reset";
    const tProgram& program = programs[int(which)];
    const char* source = overrides[int(which)] ? overrides[int(which)] : program.source;
    bool complete = true;
    for (int stage = 0; stage < 2; ++stage) {
        const D3DXMACRO defines[2] = {{stage == 0 ? "VERTEX_SHADER" : "PIXEL_SHADER", "1"}, {nullptr, nullptr}};
        const char* profile = stage == 0 ? D3DXGetVertexShaderProfile(device) : D3DXGetPixelShaderProfile(device);
        ID3DXBuffer* code = nullptr;
        ID3DXBuffer* errors = nullptr;
        ID3DXConstantTable* table = nullptr;
        HRESULT hr = D3DXCompileShader(source, UINT(std::strlen(source)), defines, nullptr, "main", profile,
                                       compileFlags, &code, &errors, &table);
        if (SUCCEEDED(hr) && code) {
            const auto* function = static_cast<const DWORD*>(code->GetBufferPointer());
            if (stage == 0)
                hr = device->CreateVertexShader(function, vs);
            else
                hr = device->CreatePixelShader(function, ps);
            KASSERT(MODULE_RENDER, method, SUCCEEDED(hr));
        }
        // Also reached when the compile succeeded but the device refused the shader, because the
        // creation result was stored in the same hr. The loop goes on to the other stage, so one
        // run logs the errors of both.
        if (FAILED(hr) || !code) {
            KLOG_ERR(MODULE_RENDER, method, "Failed to compile %s %s shader!", program.name,
                     stage == 0 ? "vertex" : "pixel");
            if (errors && errors->GetBufferPointer())
                KLOG_ERR(MODULE_RENDER, method, "%s", static_cast<const char*>(errors->GetBufferPointer()));
            KASSERT_FAILED(MODULE_RENDER, method);
            complete = false;
            // Nulls the table, so the caller receives null for a failed stage and the handle
            // lookup then skips it.
            releaseObject(table);
        }
        releaseObject(code);
        releaseObject(errors);
        // The table's reference passes to the caller if it asked for the table; otherwise it is
        // given up here.
        ID3DXConstantTable** keep = stage == 0 ? vsTable : psTable;
        if (keep)
            *keep = table;
        else
            releaseObject(table);
    }
    return complete;
}

// Empties a record but does not free it, so compileBuiltInShaders can fill the same one again. The
// handles are cleared together with the tables they came from.
void cWin32DX9Render::releaseShaderRecord(tShaderRenderData* data)
{
    if (!data) return;
    releaseObject(data->vertexShader);
    releaseObject(data->pixelShader);
    releaseObject(data->vertexTable);
    releaseObject(data->pixelTable);
    for (auto& h : data->handles) h = nullptr;
    for (auto& q : data->notQueued) q = 1;
    data->queueCount = 0;
}

// Shaders whose bind failed borrow errorVS, errorPS and errorVSTable without a reference, and
// unbindShader recognises them by comparing with these members. Such shaders therefore have to be
// unbound before the error program is released or replaced.
void cWin32DX9Render::releaseBuiltInShaders()
{
    releaseObject(displayVSTable);
    releaseObject(displayVS);
    releaseObject(displayPS);
    releaseShaderRecord(videoShader);
    releaseShaderRecord(fadeShader);
    releaseObject(errorVSTable);
    releaseObject(errorPS);
    releaseObject(errorVS);
    releaseObject(clearVS);
    releaseObject(clearPS);
    releaseObject(clearVSTable);
}

// Expects videoShader and fadeShader to be allocated and the earlier programs to be released. The
// results of the compiles are not returned: a program that failed has a null stage, which
// hasBuiltInShader reports. Handles are looked up after each compile because they come from the
// new tables.
void cWin32DX9Render::compileBuiltInShaders()
{
    compileProgram(eBuiltInShader::DISPLAY, &displayVS, &displayPS, &displayVSTable, nullptr);
    compileProgram(eBuiltInShader::VIDEO, &videoShader->vertexShader, &videoShader->pixelShader,
                   &videoShader->vertexTable, &videoShader->pixelTable);
    setupPredefinedConstantHandles(videoShader);
    compileProgram(eBuiltInShader::FADE, &fadeShader->vertexShader, &fadeShader->pixelShader, &fadeShader->vertexTable,
                   &fadeShader->pixelTable);
    setupPredefinedConstantHandles(fadeShader);
    compileProgram(eBuiltInShader::ERROR, &errorVS, &errorPS, &errorVSTable, nullptr);
    compileProgram(eBuiltInShader::CLEAR, &clearVS, &clearPS, &clearVSTable, nullptr);
}

// A program counts as present only with both stages; COUNT and any other value give false.
bool cWin32DX9Render::hasBuiltInShader(eBuiltInShader which) const
{
    switch (which) {
    case eBuiltInShader::DISPLAY: return displayVS && displayPS;
    case eBuiltInShader::VIDEO: return videoShader && videoShader->vertexShader && videoShader->pixelShader;
    case eBuiltInShader::FADE: return fadeShader && fadeShader->vertexShader && fadeShader->pixelShader;
    case eBuiltInShader::ERROR: return errorVS && errorPS;
    case eBuiltInShader::CLEAR: return clearVS && clearPS;
    default: return false;
    }
}

// Video texture

tRenderResult cWin32DX9Render::createVideoTexture(uint16_t width, uint16_t height)
{
    const char* method = "cWin32DX9Render::createVideoTexture";
    if (!device || width == 0 || height == 0) return D3DERR_INVALIDCALL;
    // Drops the texture and quad of an earlier video, so the method can be called again for a new
    // size without leaking them.
    releaseVideoTexture();
    videoWidth = width;
    videoHeight = height;
    videoTextureWidth = uint16_t(nextPowerOfTwo(width));
    videoTextureHeight = uint16_t(nextPowerOfTwo(height));

    // One level: only level 0 is ever written, so no level below it may be sampled.
    HRESULT hr = device->CreateTexture(videoTextureWidth, videoTextureHeight, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                       &videoTexture, nullptr);
    KLOG_DBG(MODULE_RENDER, method, DBG_0, "%d %d %d", int(hr), int(videoTextureWidth), int(videoTextureHeight));
    KASSERT(MODULE_RENDER, method, !FAILED(hr));

    const float W = float(presentParameters.BackBufferWidth), H = float(presentParameters.BackBufferHeight);
    // The picture always fills the width, and q is the height that keeps its aspect. A 640 x 360
    // video on a 1280 x 1024 buffer gives q = 720 and y0 = 152, leaving equal bars above and
    // below. A 640 x 480 video on 1920 x 1080 gives q = 1440 and y0 = -180, so its top and bottom
    // are cut off.
    const float q = W / (float(width) / float(height));
    const float y0 = (H - q) / 2.0f;
    // 80 bytes hold four vertices of 20 bytes: three position floats and two texture coordinates.
    hr = device->CreateVertexBuffer(80, D3DUSAGE_WRITEONLY, D3DFVF_XYZ | D3DFVF_TEX1, D3DPOOL_MANAGED, &videoQuad,
                                    nullptr);
    if (FAILED(hr) || !videoQuad) return FAILED(hr) ? hr : E_FAIL;
    // The frame fills only the top left part of the texture: 640 texels in a width of 1024 give u
    // = 0.625, which keeps the unused rest out of the picture.
    const float u = float(width) / float(videoTextureWidth), v = float(height) / float(videoTextureHeight);
    const float vertices[20] = {
        0.0f, y0, 1.0f, 0.0f, 0.0f, W, y0, 1.0f, u, 0.0f, 0.0f, y0 + q, 1.0f, 0.0f, v, W, y0 + q, 1.0f, u, v,
    };
    void* data = nullptr;
    hr = videoQuad->Lock(0, 0, &data, 0);
    if (FAILED(hr) || !data) return FAILED(hr) ? hr : E_FAIL;
    std::memcpy(data, vertices, sizeof(vertices));
    return videoQuad->Unlock();
}

// Shows one frame and presents it. pixels must hold videoWidth * videoHeight tightly packed 4-byte
// texels; with null the texture's previous contents are drawn again. A lost device is reported
// before anything is touched, and without a video or its program the call returns D3D_OK without
// presenting.
tRenderResult cWin32DX9Render::renderVideoFrame(const void* pixels)
{
    if (!device) return D3DERR_INVALIDCALL;
    HRESULT cooperative = device->TestCooperativeLevel();
    if (cooperative != D3D_OK) return cooperative;
    if (!videoShader || !videoShader->vertexShader || !videoShader->pixelShader || !videoTexture || !videoQuad)
        return D3D_OK;

    // The renderer keeps a scene open between frames; the video frame is a
    // scene of its own, so the open one is closed first and opened again after.
    bool reopen = sceneOpen != 0;
    if (sceneOpen) device->EndScene();
    sceneOpen = 0;

    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    const float W = float(presentParameters.BackBufferWidth), H = float(presentParameters.BackBufferHeight);
    D3DMATRIX identity{};
    identity.m[0][0] = identity.m[1][1] = identity.m[2][2] = identity.m[3][3] = 1.0f;
    D3DMATRIX screen{};
    // Maps pixel coordinates to clip space with y pointing down: x runs from -1 at 0 to 1 at W, y
    // from 1 at 0 to -1 at H.
    screen.m[0][0] = 2.0f / W;
    screen.m[1][1] = -2.0f / H;
    screen.m[2][2] = 0.00025000062f;
    screen.m[3][0] = -1.0f;
    screen.m[3][1] = 1.0f;
    screen.m[3][2] = -2.5000063e-6f;
    screen.m[3][3] = 1.0f;
    device->SetTransform(D3DTS_VIEW, &identity);
    device->SetTransform(D3DTS_PROJECTION, &screen);

    device->BeginScene();
    D3DLOCKED_RECT locked{};
    if (pixels && SUCCEEDED(videoTexture->LockRect(0, &locked, nullptr, 0)) && locked.pBits) {
        // The frame's rows are packed, 2560 bytes for a width of 640, while the texture's pitch
        // may be larger. Copying row by row keeps the two in step.
        const size_t row = size_t(videoWidth) * 4;
        for (uint32_t y = 0; y < videoHeight; ++y)
            std::memcpy(static_cast<uint8_t*>(locked.pBits) + size_t(y) * size_t(locked.Pitch),
                        static_cast<const uint8_t*>(pixels) + size_t(y) * row, row);
        videoTexture->UnlockRect(0);
    }

    device->SetVertexShader(videoShader->vertexShader);
    device->SetPixelShader(videoShader->pixelShader);
    // The vertex program's projection is set here rather than left over from
    // the display program.
    setScreenProjection(videoShader->vertexTable, W, H);
    // The handle is null if the program in use does not declare fade, as an override may not; the
    // upload is then skipped.
    if (videoShader->pixelTable && videoShader->handles[CONST_FADE])
        videoShader->pixelTable->SetFloat(device, videoShader->handles[CONST_FADE], fade);
    device->SetTexture(0, videoTexture);
    // The video texture went straight to the device, so the entry kept for channel 0 no longer
    // describes what is set there.
    channels[0] = nullptr;
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    // Sampler 0 was set past its cache: its next cached use reaches the device.
    samplers[0] = tSamplerCache{255, 255, 255, 255};
    drawScreenQuad(videoQuad);
    device->EndScene();
    HRESULT result = device->Present(nullptr, nullptr, nullptr, nullptr);

    // The scene counts as open only if BeginScene succeeded. The result of Present is returned
    // either way, so the caller learns of a device lost at that point.
    if (reopen && SUCCEEDED(device->BeginScene())) sceneOpen = 1;
    return result;
}

// Can be called repeatedly. The null pointers it leaves make renderVideoFrame return without
// drawing until createVideoTexture is called again.
void cWin32DX9Render::releaseVideoTexture()
{
    releaseObject(videoQuad);
    releaseObject(videoTexture);
}
