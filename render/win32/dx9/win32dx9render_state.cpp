// Render-state and sampler caches, texture channels, the active shader and
// material values, and the queue of changed shader constants.
#include <cfloat>
#include <cstring>

#include "implementation/base/imaterial.h"
#include "implementation/base/ishader.h"
#include "implementation/base/itexture.h"
#include "implementation/kernel/log.h"
#include "kernel/kerneltimer.h"
#include "render/win32/dx9/win32dx9render.h"

namespace {

DWORD translateAlphaFunc(int32_t v) { return v == 1 ? D3DCMP_ALWAYS : D3DCMP_GREATEREQUAL; }

DWORD translateBlend(int32_t v)
{
    switch (v) {
    case 0: return D3DBLEND_SRCALPHA;
    case 1: return D3DBLEND_INVSRCALPHA;
    case 3: return D3DBLEND_ZERO;
    default: return D3DBLEND_ONE;
    }
}

DWORD translateCull(int32_t v)
{
    switch (v) {
    case 0: return D3DCULL_CW;
    case 2: return D3DCULL_NONE;
    default: return D3DCULL_CCW;
    }
}

DWORD translateFilter(int32_t v)
{
    switch (v) {
    case 1: return D3DTEXF_POINT;
    case 2: return D3DTEXF_NONE;
    default: return D3DTEXF_LINEAR;
    }
}

DWORD translateAddress(int32_t v)
{
    switch (v) {
    case 1: return D3DTADDRESS_CLAMP;
    case 2: return D3DTADDRESS_MIRROR;
    default: return D3DTADDRESS_WRAP;
    }
}

DWORD floatBits(float f)
{
    DWORD d;
    std::memcpy(&d, &f, sizeof(d));
    return d;
}

// The blur tap offsets of the horizontal and vertical passes.
constexpr float TAP_OFFSETS[6] = {0.0026105468f, 0.0066982424f, 0.0105984379f,
                                  0.0145232426f, 0.0184445307f, 0.0223439448f};

// Gradients of the noise lookups: 24 unit-range four-component values.
constexpr float GRAD_TABLE[96] = {
    -0.3429f, 0.8639f,  -0.3689f, 0.3442f,  0.1373f,  -0.9288f, -0.09915f, 0.009929f, -0.995f,  -0.3476f, 0.1406f,
    -0.927f,  0.4784f,  0.6453f,  -0.5956f, 0.2621f,  0.7071f,  -0.7071f,  0.0f,      0.5f,     -0.7071f, 0.0f,
    0.7071f,  -0.5f,    0.0f,     0.7071f,  -0.7071f, 0.25f,    0.5774f,   0.5774f,   0.5774f,  -0.25f,   -0.5774f,
    0.5774f,  -0.5774f, 0.75f,    0.8165f,  -0.4082f, 0.4082f,  -0.75f,    -0.4082f,  0.8165f,  0.4082f,  0.125f,
    0.3015f,  -0.3015f, -0.9045f, -0.125f,  0.9487f,  0.3162f,  0.0f,      0.625f,    -0.3162f, -0.9487f, 0.0f,
    -0.625f,  0.0f,     0.3162f,  0.9487f,  0.375f,   0.0f,     -0.9487f,  -0.3162f,  -0.375f,  0.6667f,  0.6667f,
    -0.3333f, 0.875f,   -0.6667f, 0.3333f,  -0.6667f, -0.875f,  0.2673f,   -0.5345f,  0.8018f,  0.0625f,  -0.8018f,
    0.2673f,  0.5345f,  -0.0625f, 0.4472f,  0.8944f,  0.0f,     0.9375f,   -0.8944f,  0.4472f,  0.0f,     -0.9375f,
    0.1f,     0.2f,     -0.3f,    0.4f,     -0.5f,    0.6f,     -0.7f,     0.8f,
};

// The kernel timer's frame time, 0 while no timer runs.
float frameTime()
{
    auto* timer = kernelContext ? kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER) : nullptr;
    return timer ? timer->getDeltaSeconds() : 0.0f;
}

D3DXVECTOR4 vec(float x, float y, float z, float w) { return D3DXVECTOR4{x, y, z, w}; }

// Inverse of a 4x4 matrix (identity when it is singular).
D3DXMATRIX inverse(const D3DMATRIX& in)
{
    const float* m = &in.m[0][0];
    float inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    D3DXMATRIX out{};
    float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    if (det == 0.0f) {
        out.m[0][0] = out.m[1][1] = out.m[2][2] = out.m[3][3] = 1.0f;
        return out;
    }
    for (int i = 0; i < 16; ++i) (&out.m[0][0])[i] = inv[i] / det;
    return out;
}

D3DXMATRIX multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DXMATRIX out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a.m[r][k] * b.m[k][c];
            out.m[r][c] = sum;
        }
    return out;
}

D3DXMATRIX asX(const D3DMATRIX& m)
{
    D3DXMATRIX out;
    static_cast<D3DMATRIX&>(out) = m;
    return out;
}

} // namespace

const tPredefinedConstant predefinedConstants[NUM_PREDEFINED_CONSTANTS] = {
    {"matView", 0}, {"light1Vector", 0}, {"light1Color", 0}, {"matWorldViewINV", 0}, {"camPos", 0},
    {"matWorld", 0}, {"pointLight1Vector", 0}, {"pointLight2Vector", 0}, {"pointLight3Vector", 0},
    {"pointLight1Energy", 0}, {"pointLight1Color", 0}, {"pointLight1Attenuation", 0}, {"pointLight2Energy", 0},
    {"pointLight2Color", 0}, {"pointLight2Attenuation", 0}, {"pointLight3Energy", 0}, {"pointLight3Color", 0},
    {"pointLight3Attenuation", 0}, {"lightColor", 0}, {"horzTapOffs", 1}, {"vertTapOffs", 1},
    {"shadowHardness", 0}, {"shadowFadeFactor", 0}, {"gradTable", 0}, {"materialHardness", 1},
    {"materialReflection", 1}, {"fogColor", 0}, {"skyFogDistance", 1}, {"skyFogHeight", 1},
    {"objectFogDistance", 1}, {"objectFogHeight", 1}, {"bloomFactor", 1}, {"bloomMin", 1}, {"bloomMax", 1},
    {"detailScaleX", 0}, {"detailScaleY", 0}, {"objectFogStart", 1}, {"skyFogStart", 1},
    {"materialSpecular", 0}, {"colorFactor", 1}, {"colorCorrectFactor", 1}, {"rimStrength", 1},
    {"rimSpecular", 1}, {"matShadowViewProj", 0}, {"visibility", 1}, {"occlusionQuery", 2},
    {"matBoneWorld", 0}, {"prevMatWorld", 2}, {"prevMatView", 0}, {"matProj", 0}, {"deltaTime", 1},
    {"motionBlurFactor", 1}, {"rendertargetUvMax", 1}, {"specularBloomFactor", 1}, {"specularBloomMin", 1},
    {"specularBloomMax", 1}, {"distantLight1Vector", 0}, {"distantLight1Position", 0},
    {"distantLight1Energy", 0}, {"distantLight1Color", 0}, {"distantLight1Attenuation", 0},
    {"distantLight2Vector", 0}, {"distantLight2Position", 0}, {"distantLight2Energy", 0},
    {"distantLight2Color", 0}, {"distantLight2Attenuation", 0}, {"specularLightVector", 0},
    {"specularLightPosition", 0}, {"specularLightEnergy", 0}, {"specularLightColor", 0},
    {"specularLightAttenuation", 0}, {"vertexColorBlend", 0}, {"specularGlowFactor", 0},
    {"matScreenAligned", 0}, {"materialDiffuse", 0}, {"matShadowViewProjSplit1", 0},
    {"matShadowViewProjSplit2", 0}, {"matShadowViewProjSplit3", 0}, {"matShadowViewProjSplit4", 0},
    {"splitDistances", 0}, {"matViewPS", 1}, {"rimReflection", 1}, {"fade", 1}, {"depthRenderTargetUvMax", 1},
    {"materialReflectionFactor", 1}, {"stencilValue", 1}, {"motionBlurMatrices", 1}, {"invProjView", 1},
    {"damageWeights", 0}, {"materialNormalmapTile", 1}, {"focalLen", 1}, {"Zfocus", 1}, {"maxCoC", 1},
    {"dofScale", 1}, {"rendertargetSize", 0}, {"uvOffset", 1}, {"screenPosToGrayBufferPosMatrix", 1},
    {"shadowZBias", 1}, {"screenPosToGrayCameraPosMatrix", 1}, {"screenPosToGrayCameraPosMatrix", 2},
    {"tex0", 1}, {"tex1", 1}, {"tex2", 1}, {"tex3", 1}, {"tex4", 1}, {"tex5", 1}, {"tex6", 1}, {"tex7", 1},
    {"tex8", 1}, {"tex9", 1}, {"tex10", 1}, {"tex11", 1}, {"tex12", 1}, {"tex13", 1}, {"tex14", 1},
    {"tex15", 1}, {"texelOffset", 1}, {"channelSampleOffset", 1},
};

// Render states. The caches hold the engine's values, so the defaults
// (function 1, blends 2 and 3, cull 1) are the device's own defaults.

void cWin32DX9Render::sendRenderState(D3DRENDERSTATETYPE stateType, DWORD value)
{
    if (device) device->SetRenderState(stateType, value);
}

void cWin32DX9Render::setAlphaTestEnable(bool on)
{
    uint8_t v = on ? 1 : 0;
    if (state.alphaTest == v) return;
    state.alphaTest = v;
    sendRenderState(D3DRS_ALPHATESTENABLE, v);
}

void cWin32DX9Render::setAlphaBlendEnable(bool on)
{
    uint8_t v = on ? 1 : 0;
    if (state.alphaBlend == v) return;
    state.alphaBlend = v;
    sendRenderState(D3DRS_ALPHABLENDENABLE, v);
}

void cWin32DX9Render::setBlendFactors(int32_t source, int32_t destination)
{
    if (state.srcBlend != uint32_t(source)) {
        state.srcBlend = uint32_t(source);
        sendRenderState(D3DRS_SRCBLEND, translateBlend(source));
    }
    if (state.destBlend != uint32_t(destination)) {
        state.destBlend = uint32_t(destination);
        sendRenderState(D3DRS_DESTBLEND, translateBlend(destination));
    }
}

void cWin32DX9Render::setColorWriteEnable(uint8_t mask)
{
    uint8_t v = mask & globalColorWriteMask;
    if (state.colorWrite == v) return;
    state.colorWrite = v;
    sendRenderState(D3DRS_COLORWRITEENABLE, v);
}

void cWin32DX9Render::setCullMode(int32_t mode)
{
    int32_t type = currentTargetType();
    if (!cullingEnabled || type == 4 || type == 5 || type == 13) mode = 2;
    if (state.cullMode == uint32_t(mode)) return;
    state.cullMode = uint32_t(mode);
    sendRenderState(D3DRS_CULLMODE, translateCull(mode));
}

void cWin32DX9Render::setDepthBias(float bias)
{
    if (currentTargetType() == 5) bias = shadowMapDepthBias;
    if (state.depthBias == bias) return;
    state.depthBias = bias;
    sendRenderState(D3DRS_DEPTHBIAS, floatBits(bias));
}

void cWin32DX9Render::setSlopeScaleDepthBias(float bias)
{
    if (currentTargetType() == 5) bias = shadowMapSlopeScale;
    if (state.slopeScaleDepthBias == bias) return;
    state.slopeScaleDepthBias = bias;
    sendRenderState(D3DRS_SLOPESCALEDEPTHBIAS, floatBits(bias));
}

void cWin32DX9Render::setZEnable(bool on)
{
    uint8_t v = on ? 1 : 0;
    if (state.zEnable == v) return;
    state.zEnable = v;
    sendRenderState(D3DRS_ZENABLE, v);
}

void cWin32DX9Render::setZWriteEnable(bool on)
{
    if (currentTargetType() == 5) on = true;
    uint8_t v = on ? 1 : 0;
    if (state.zWrite == v) return;
    state.zWrite = v;
    sendRenderState(D3DRS_ZWRITEENABLE, v);
}

void cWin32DX9Render::setAlphaFunc(int32_t function, uint8_t reference)
{
    if (state.alphaFunc != uint32_t(function)) {
        state.alphaFunc = uint32_t(function);
        sendRenderState(D3DRS_ALPHAFUNC, translateAlphaFunc(function));
    }
    if (state.alphaRef != reference) {
        state.alphaRef = reference;
        sendRenderState(D3DRS_ALPHAREF, reference);
    }
}

void cWin32DX9Render::setLighting(bool on)
{
    uint8_t v = on ? 1 : 0;
    if (state.lighting == v) return;
    state.lighting = v;
    sendRenderState(D3DRS_LIGHTING, v);
}

void cWin32DX9Render::setColorWriteMask(bool r, bool g, bool b, bool a)
{
    globalColorWriteMask = uint8_t((r ? 1 : 0) | (g ? 2 : 0) | (b ? 4 : 0) | (a ? 8 : 0));
}

void cWin32DX9Render::setShadowMapDepthBias(float bias, float slopeScale)
{
    shadowMapDepthBias = bias;
    shadowMapSlopeScale = slopeScale;
}

// Samplers and channels

void cWin32DX9Render::setSamplerFilter(uint8_t channel, int32_t magnification, int32_t minification, int32_t mip)
{
    if (channel >= MAX_TEXTURE_CHANNEL) return;
    tSamplerCache& s = samplers[channel];
    if (s.magFilter != uint32_t(magnification)) {
        s.magFilter = uint32_t(magnification);
        if (device) device->SetSamplerState(channel, D3DSAMP_MAGFILTER, translateFilter(magnification));
    }
    if (s.minFilter != uint32_t(minification)) {
        s.minFilter = uint32_t(minification);
        if (device) device->SetSamplerState(channel, D3DSAMP_MINFILTER, translateFilter(minification));
    }
    if (s.mipFilter != uint32_t(mip)) {
        s.mipFilter = uint32_t(mip);
        if (device) device->SetSamplerState(channel, D3DSAMP_MIPFILTER, translateFilter(mip));
    }
}

void cWin32DX9Render::setSamplerAddress(uint8_t channel, int32_t mode)
{
    if (channel >= MAX_TEXTURE_CHANNEL) return;
    if (samplers[channel].address == uint32_t(mode)) return;
    samplers[channel].address = uint32_t(mode);
    if (!device) return;
    DWORD v = translateAddress(mode);
    device->SetSamplerState(channel, D3DSAMP_ADDRESSU, v);
    device->SetSamplerState(channel, D3DSAMP_ADDRESSV, v);
    device->SetSamplerState(channel, D3DSAMP_ADDRESSW, v);
}

ITexture* cWin32DX9Render::getChannelTexture(uint8_t channel)
{
    return channel < MAX_TEXTURE_CHANNEL ? channels[channel] : nullptr;
}

void cWin32DX9Render::setChannelTexture(uint8_t channel, ITexture* texture)
{
    if (channel >= MAX_TEXTURE_CHANNEL) return;
    for (int i = 0; i < 4; ++i)
        if (texture && texture == placeholders[i]) {
            texture = inputTextures[i];
            break;
        }
    channels[channel] = texture;
    if (!texture) return;
    channelChanged[channel] = 1;
    // Changed dynamic pixels are uploaded by the dynamic-texture operations.
    uint8_t flags = texture->getStateFlags();
    if (flags & RESOURCE_RELOADED) {
        texture->setStateFlags(flags & uint8_t(~RESOURCE_RELOADED));
        unbindTexture(texture);
        bindTexture(texture);
    }
}

// Shader, material values and the constant queue

void cWin32DX9Render::queueConstant(uint32_t constant)
{
    if (!activeShader || constant >= NUM_PREDEFINED_CONSTANTS) return;
    auto* data = static_cast<tShaderRenderData*>(activeShader->getRenderData());
    if (!data || !data->notQueued[constant]) return;
    data->notQueued[constant] = 0;
    data->queue[data->queueCount++] = constant;
}

void cWin32DX9Render::setShader(IShader* shader)
{
    activeShader = shader;
    if (!shader) return;
    auto* data = static_cast<tShaderRenderData*>(shader->getRenderData());
    KASSERT(MODULE_RENDER, "cWin32DX9Render::setShader", data != NULL);
    if (!data) return;
    if (device) {
        device->SetVertexShader(data->vertexShader);
        device->SetPixelShader(data->pixelShader);
    }
    data->queueCount = 0;
    for (uint32_t i = 0; i < NUM_PREDEFINED_CONSTANTS; ++i) {
        if (data->handles[i]) {
            data->queue[data->queueCount++] = i;
            data->notQueued[i] = 0;
        } else {
            data->notQueued[i] = 1;
        }
    }
}

void cWin32DX9Render::setMaterialParameters(IMaterial* m)
{
    activeMaterial = m;
    if (!m) return;
    auto update = [this](float& cached, float value, uint32_t constant) {
        if (cached == value) return;
        cached = value;
        queueConstant(constant);
    };
    update(material.hardness, m->getHardness(), CONST_MATERIAL_HARDNESS);
    update(material.reflection, m->getReflection(), CONST_MATERIAL_REFLECTION);
    update(material.detailScale[0], m->getDetailMapScaleX(), CONST_DETAIL_SCALE_X);
    update(material.detailScale[1], m->getDetailMapScaleY(), CONST_DETAIL_SCALE_Y);
    update(material.rimStrength, m->getRimStrength(), CONST_RIM_STRENGTH);
    update(material.rimSpecular, m->getRimSpecular(), CONST_RIM_SPECULAR);
    update(material.vertexColorBlend, m->getVertexcolorBlend(), CONST_VERTEX_COLOR_BLEND);
    update(material.specularGlow, m->getSpecularGlowFactor(), CONST_SPECULAR_GLOW_FACTOR);
    update(material.rimReflection, m->getRimReflection(), CONST_RIM_REFLECTION);
    update(material.reflectionFactor, m->getReflectionFactor(), CONST_MATERIAL_REFLECTION_FACTOR);
    update(material.normalmapTile, m->getNormalmapTile(), CONST_MATERIAL_NORMALMAP_TILE);
    float diffuse[3] = {m->getDiffuseR(), m->getDiffuseG(), m->getDiffuseB()};
    if (std::memcmp(diffuse, material.diffuse, sizeof(diffuse)) != 0) {
        std::memcpy(material.diffuse, diffuse, sizeof(diffuse));
        queueConstant(CONST_MATERIAL_DIFFUSE);
    }
    float specular[4] = {m->getSpecularR(), m->getSpecularG(), m->getSpecularB(), 0.0f};
    if (std::memcmp(specular, material.specular, sizeof(specular)) != 0) {
        std::memcpy(material.specular, specular, sizeof(specular));
        queueConstant(CONST_MATERIAL_SPECULAR);
    }
}

void cWin32DX9Render::setColor(const Vector4* rgba)
{
    if (!rgba) return;
    float c[4] = {rgba->x, rgba->y, rgba->z, rgba->w};
    if (std::memcmp(c, material.color, sizeof(c)) == 0) return;
    std::memcpy(material.color, c, sizeof(c));
    queueConstant(CONST_MATERIAL_DIFFUSE);
}

void cWin32DX9Render::setWorldMatrix(const Matrix4* matrix)
{
    if (matrix) std::memcpy(&world, matrix->data(), sizeof(world));
    queueConstant(5);
    queueConstant(3);
}

void cWin32DX9Render::setViewMatrix(const Matrix4* matrix)
{
    if (!matrix) return;
    previousView = view;
    std::memcpy(&view, matrix->data(), sizeof(view));
    for (uint32_t c : {0u, 3u, 4u, 48u, 80u, 87u, 96u}) queueConstant(c);
}

void cWin32DX9Render::setProjectionMatrix(const Matrix4* matrix)
{
    if (!matrix) return;
    std::memcpy(&projection, matrix->data(), sizeof(projection));
    queueConstant(CONST_MAT_PROJ);
    queueConstant(96);
}

void cWin32DX9Render::setShadowMatrix(const Matrix4* matrix, uint8_t split)
{
    if (!matrix || split >= 4) return;
    std::memcpy(&shadowMatrices[split], matrix->data(), sizeof(D3DMATRIX));
    queueConstant(75u + split);
    if (split == 0) {
        queueConstant(43);
        queueConstant(96);
    }
    if (split == 1) queueConstant(98);
}

// Scene values held for the constants

void cWin32DX9Render::setShadowZBias(float bias)
{
    shadowZBias = bias;
    queueConstant(97);
}

void cWin32DX9Render::setFogColor(float r, float g, float b)
{
    fogColor[0] = r;
    fogColor[1] = g;
    fogColor[2] = b;
    queueConstant(CONST_FOG_COLOR);
}

void cWin32DX9Render::setSkyFog(float distance, float height, float start)
{
    skyFog[0] = distance;
    skyFog[1] = height;
    skyFog[2] = start;
    for (uint32_t c : {27u, 28u, 37u}) queueConstant(c);
}

void cWin32DX9Render::setObjectFog(float distance, float height, float start)
{
    objectFog[0] = distance;
    objectFog[1] = height;
    objectFog[2] = start;
    for (uint32_t c : {29u, 30u, 36u}) queueConstant(c);
}

void cWin32DX9Render::setFade(float value)
{
    fade = value;
    queueConstant(CONST_FADE);
}

void cWin32DX9Render::setBloom(float factor, float minimum, float maximum)
{
    bloom[0] = factor;
    bloom[1] = minimum;
    bloom[2] = maximum;
    for (uint32_t c : {31u, 32u, 33u}) queueConstant(c);
}

void cWin32DX9Render::setSpecularBloom(float factor, float minimum, float maximum)
{
    specularBloom[0] = factor;
    specularBloom[1] = minimum;
    specularBloom[2] = maximum;
    for (uint32_t c : {53u, 54u, 55u}) queueConstant(c);
}

void cWin32DX9Render::setColorFactors(float color, float colorCorrect)
{
    colorFactor = color;
    colorCorrectFactor = colorCorrect;
    queueConstant(39);
    queueConstant(40);
}

void cWin32DX9Render::setMotionBlurFactor(float factor)
{
    motionBlurFactor = factor;
    queueConstant(51);
}

void cWin32DX9Render::setGlobalVertexColorBlend(float blend)
{
    globalVertexColorBlend = blend;
    queueConstant(CONST_VERTEX_COLOR_BLEND);
}

void cWin32DX9Render::setShadowHardness(float hardness, float fadeFactor)
{
    if (hardness != FLT_MAX) shadowHardness = hardness;
    if (fadeFactor != FLT_MAX) shadowFadeFactor = fadeFactor;
    queueConstant(21);
    queueConstant(22);
}

void cWin32DX9Render::setDepthOfField(float focusDepth, float focalLength, float scale, float maxCircleOfConfusion)
{
    depthOfField[0] = focalLength;
    depthOfField[1] = focusDepth;
    depthOfField[2] = maxCircleOfConfusion;
    depthOfField[3] = scale;
    for (uint32_t c : {90u, 91u, 92u, 93u}) queueConstant(c);
}

void cWin32DX9Render::setSplitDistances(const Vector4* distances)
{
    if (!distances) return;
    splitDistances[0] = distances->x;
    splitDistances[1] = distances->y;
    splitDistances[2] = distances->z;
    splitDistances[3] = distances->w;
    queueConstant(79);
}

void cWin32DX9Render::setChannelSampleOffset(const Vector3* offset)
{
    if (!offset) return;
    channelSampleOffset[0] = offset->x;
    channelSampleOffset[1] = offset->y;
    channelSampleOffset[2] = offset->z;
    queueConstant(117);
}

// commit

void cWin32DX9Render::commit()
{
    if (activeMaterial) {
        setDepthBias(activeMaterial->getDepthBias() / depthBiasScale);
        setSlopeScaleDepthBias(activeMaterial->getDepthBiasSlopeScaled() / depthBiasScale);
    }
    if (!activeShader) return;
    auto* data = static_cast<tShaderRenderData*>(activeShader->getRenderData());
    if (!data) return;

    for (uint8_t i = 0; i < MAX_TEXTURE_CHANNEL; ++i) {
        D3DXHANDLE handle = data->handles[CONST_TEX0 + i];
        if (!channels[i] || !handle || !channelChanged[i]) continue;
        channelChanged[i] = 0;
        if (!data->pixelTable) continue;
        UINT sampler = data->pixelTable->GetSamplerIndex(handle);
        if (sampler == UINT(-1) || sampler >= MAX_TEXTURE_CHANNEL) continue;
        auto* texture = static_cast<cWin32DX9TextureRenderData*>(channels[i]->getRenderData());
        if (!texture) continue;
        switch (texture->type) {
        case cWin32DX9TextureRenderData::NORMAL:
        case cWin32DX9TextureRenderData::CUBE:
            if (device) device->SetTexture(sampler, texture->texture);
            setSamplerFilter(uint8_t(sampler), 0, 0, 0);
            break;
        case cWin32DX9TextureRenderData::VOLUME:
            if (device) device->SetTexture(sampler, texture->texture);
            setSamplerFilter(uint8_t(sampler), 0, 1, 2);
            break;
        case cWin32DX9TextureRenderData::FLOAT_RENDER_TARGET:
            if (device) device->SetTexture(sampler, texture->texture);
            setSamplerFilter(uint8_t(sampler), 1, 1, 1);
            break;
        default:
            break;
        }
        if (texture->flags & cWin32DX9TextureRenderData::FLAG_CLAMP) setSamplerAddress(uint8_t(sampler), 1);
    }

    while (data->queueCount > 0) {
        uint32_t constant = data->queue[--data->queueCount];
        data->notQueued[constant] = 1;
        if (data->handles[constant]) uploadConstant(data, constant);
    }
}

void cWin32DX9Render::uploadConstant(tShaderRenderData* data, uint32_t constant)
{
    if (!device) return;
    ID3DXConstantTable* vs = data->vertexTable;
    ID3DXConstantTable* ps = data->pixelTable;
    D3DXHANDLE h = data->handles[constant];
    auto matrix = [&](ID3DXConstantTable* t, const D3DMATRIX& m) {
        if (!t) return;
        D3DXMATRIX x = asX(m);
        t->SetMatrix(device, h, &x);
    };
    auto vector = [&](ID3DXConstantTable* t, float x, float y, float z, float w) {
        if (!t) return;
        D3DXVECTOR4 v = vec(x, y, z, w);
        t->SetVector(device, h, &v);
    };
    auto scalar = [&](ID3DXConstantTable* t, float value) {
        if (t) t->SetFloat(device, h, value);
    };
    const float targetW = 1024.0f, targetH = 768.0f;
    switch (constant) {
    case 0: matrix(vs, view); break;
    case 3: {
        D3DXMATRIX wv = multiply(world, view);
        wv.m[3][0] = wv.m[3][1] = wv.m[3][2] = 0.0f;
        wv.m[3][3] = 1.0f;
        matrix(vs, inverse(wv));
        break;
    }
    case 4: {
        D3DXMATRIX inv = inverse(view);
        vector(vs, inv.m[3][0], inv.m[3][1], inv.m[3][2], 1.0f);
        break;
    }
    case 5: matrix(vs, world); break;
    case 19:
    case 20: {
        float taps[12];
        for (int i = 0; i < 6; ++i) {
            taps[2 * i] = constant == 19 ? TAP_OFFSETS[i] : 0.0f;
            taps[2 * i + 1] = constant == 19 ? 0.0f : TAP_OFFSETS[i];
        }
        if (ps) ps->SetValue(device, h, taps, sizeof(taps));
        break;
    }
    case 21: scalar(vs, shadowHardness); break;
    case 22: scalar(vs, shadowFadeFactor); break;
    case 23:
        if (vs) vs->SetValue(device, h, GRAD_TABLE, sizeof(GRAD_TABLE));
        break;
    case 24: scalar(ps, material.hardness); break;
    case 25: scalar(ps, material.reflection); break;
    case 26: vector(vs, fogColor[0], fogColor[1], fogColor[2], 1.0f); break;
    case 27: scalar(ps, skyFog[0]); break;
    case 28: scalar(ps, skyFog[1]); break;
    case 29: scalar(ps, objectFog[0]); break;
    case 30: scalar(ps, objectFog[1]); break;
    case 31: scalar(ps, bloom[0]); break;
    case 32: scalar(ps, bloom[1]); break;
    case 33: scalar(ps, bloom[2]); break;
    case 34: scalar(vs, material.detailScale[0]); break;
    case 35: scalar(vs, material.detailScale[1]); break;
    case 36: scalar(ps, objectFog[2]); break;
    case 37: scalar(ps, skyFog[2]); break;
    case 38: vector(vs, material.specular[0], material.specular[1], material.specular[2], 0.0f); break;
    case 39: scalar(ps, colorFactor); break;
    case 40: scalar(ps, colorCorrectFactor); break;
    case 41: scalar(ps, material.rimStrength); break;
    case 42: scalar(ps, material.rimSpecular); break;
    case 43: matrix(vs, shadowMatrices[0]); break;
    case 44: scalar(ps, visibility); break;
    case 48: matrix(vs, previousView); break;
    case 49: matrix(vs, projection); break;
    case 50: scalar(ps, frameTime()); break;
    case 51: {
        float t = motionBlurFrozen ? frozenFrameTime : frameTime();
        frozenFrameTime = t;
        scalar(ps, (motionBlurFactor == 0.0f || t == 0.0f) ? 0.0f : 1.0f / (motionBlurFactor * 2.2f * t));
        break;
    }
    case 52: vector(ps, rendertargetUvMax[0], rendertargetUvMax[1], 0.0f, 0.0f); break;
    case 53: scalar(ps, specularBloom[0]); break;
    case 54: scalar(ps, specularBloom[1]); break;
    case 55: scalar(ps, specularBloom[2]); break;
    case 71: scalar(vs, material.vertexColorBlend * globalVertexColorBlend); break;
    case 72: scalar(vs, material.specularGlow); break;
    case 73: matrix(vs, screenAligned); break;
    case 74:
        vector(vs, material.color[0] * material.diffuse[0], material.color[1] * material.diffuse[1],
               material.color[2] * material.diffuse[2], material.color[3]);
        break;
    case 75:
    case 76:
    case 77:
    case 78: matrix(vs, shadowMatrices[constant - 75]); break;
    case 79: vector(vs, splitDistances[0], splitDistances[1], splitDistances[2], splitDistances[3]); break;
    case 80: matrix(ps, view); break;
    case 81: scalar(ps, material.rimReflection); break;
    case 82: scalar(ps, fade); break;
    case 83: vector(ps, depthRenderTargetUvMax[0], depthRenderTargetUvMax[1], 0.0f, 1.0f); break;
    case 84: scalar(ps, material.reflectionFactor); break;
    case 85: scalar(ps, stencilValue); break;
    case 87: matrix(ps, inverse(multiply(motionBlurView, motionBlurProjection))); break;
    case 89: scalar(ps, material.normalmapTile); break;
    case 90: scalar(ps, depthOfField[0]); break;
    case 91: scalar(ps, depthOfField[1]); break;
    case 92: scalar(ps, depthOfField[2]); break;
    case 93: scalar(ps, depthOfField[3]); break;
    case 94: vector(vs, targetW, targetH, 0.0f, 0.0f); break;
    case 96: matrix(ps, multiply(inverse(multiply(view, projection)), shadowMatrices[0])); break;
    case 97: scalar(ps, shadowZBias); break;
    case 98: matrix(ps, shadowMatrices[1]); break;
    case 116: vector(ps, -1.0f / targetW, 1.0f / targetH, 0.0f, 0.0f); break;
    case 117: vector(ps, channelSampleOffset[0], channelSampleOffset[1], channelSampleOffset[2], 0.0f); break;
    default:
        // Light, skin, damage, UV and motion-blur history values come with the
        // per-draw data; 45, 47 and 99 are never uploaded here.
        break;
    }
}
