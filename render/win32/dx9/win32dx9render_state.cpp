// Render-state and sampler caches, texture channels, the active shader and
// material values, and the queue of changed shader constants.
#include <algorithm>
#include <cfloat>
#include <cstring>

#include "implementation/base/imaterial.h"
#include "implementation/base/ishader.h"
#include "implementation/base/itexture.h"
#include "implementation/kernel/log.h"
#include "kernel/kerneltimer.h"
#include "implementation/render/irendertarget.h"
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
    if (texture->getStateFlags() & RESOURCE_DIRTY) updateDynamicTexture(texture);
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
    if (matrix) {
        std::memcpy(&world, matrix->data(), sizeof(world));
    } else {
        world = D3DMATRIX{};
        world.m[0][0] = world.m[1][1] = world.m[2][2] = world.m[3][3] = 1.0f;
    }
    queueConstant(5);
    queueConstant(3);
}

// View, projection and shadow matrices, and the camera motion blur

bool cWin32DX9Render::motionBlurActive() const
{
    if (!currentTarget || motionBlurFrozen) return false;
    const int32_t type = currentTarget->getType();
    if (type == 11 || type == 3) return true;
    if (type != 12) return false;
    for (uint8_t i = 0; i < currentTarget->getNumSubRenderTargets(); ++i) {
        IRenderTarget* sub = currentTarget->getSubRenderTarget(i);
        if (sub && sub->getType() == 11) return true;
    }
    return false;
}

void cWin32DX9Render::setViewMatrix(const Matrix4* matrix)
{
    if (!matrix) return;
    D3DMATRIX v;
    std::memcpy(&v, matrix->data(), sizeof(v));
    const bool blur = motionBlurActive();
    if (blur) {
        // Clip space of this frame back to clip space of the previous one.
        previousView = motionBlurView;
        const D3DXMATRIX previousViewProjection = multiply(motionBlurView, projection);
        motionBlurView = v;
        motionBlurProjection = projection;
        const D3DXMATRIX viewProjection = multiply(v, projection);
        const D3DXMATRIX inverseViewProjection = inverse(viewProjection);
        cameraMotionBlurMatrices[0] = previousViewProjection;
        cameraMotionBlurMatrices[1] = viewProjection;
        cameraMotionBlurMatrices[2] = inverseViewProjection;
        motionBlurMatrices[0] = multiply(inverseViewProjection, previousViewProjection);
    }
    const bool changed = std::memcmp(&v, &view, sizeof(v)) != 0;
    if (changed) view = v;
    if (!activeShader) return;
    if (blur) {
        queueConstant(48);
        queueConstant(87);
    }
    // Every constant derived from the view follows it at once.
    if (changed)
        for (uint32_t c : {0u, 4u, 3u, 80u, 96u}) queueConstant(c);
}

void cWin32DX9Render::setProjectionMatrix(const Matrix4* matrix)
{
    if (!matrix) return;
    if (std::memcmp(&projection, matrix->data(), sizeof(projection)) == 0) return;
    std::memcpy(&projection, matrix->data(), sizeof(projection));
    queueConstant(CONST_MAT_PROJ);
    queueConstant(96);
}

void cWin32DX9Render::setShadowMatrix(const Matrix4* matrix, uint8_t split)
{
    if (!matrix || split >= 4) return;
    if (std::memcmp(&shadowMatrices[split], matrix->data(), sizeof(D3DMATRIX)) == 0) return;
    std::memcpy(&shadowMatrices[split], matrix->data(), sizeof(D3DMATRIX));
    queueConstant(43);
    queueConstant(75u + split);
    queueConstant(98);
    if (split == 0) queueConstant(96);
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
    // The current render target's size; 1024 x 768 while the window's own buffer is current.
    const float targetW = currentTarget ? float(currentTarget->getWidth()) : 1024.0f;
    const float targetH = currentTarget ? float(currentTarget->getHeight()) : 768.0f;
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
        if (vs) vs->SetValue(device, h, gradTable, sizeof(gradTable));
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
    // Per-draw data: the light slots, bones, damage, UV offset and the
    // per-object motion-blur matrices.
    case 1: {
        const tLightSlot& slot = distantLightSlots[0];
        vector(vs, slot.vector[0], slot.vector[1], slot.vector[2], 0.0f);
        break;
    }
    case 2:
    case 18: {
        const tLightSlot& slot = distantLightSlots[0];
        vector(vs, slot.color[0], slot.color[1], slot.color[2], 0.0f);
        break;
    }
    case 6:
    case 7:
    case 8: {
        const tLightSlot& slot = pointLightSlots[constant - 6];
        vector(vs, slot.position[0], slot.position[1], slot.position[2], 0.0f);
        break;
    }
    case 9:
    case 12:
    case 15: scalar(vs, pointLightSlots[(constant - 9) / 3].energy); break;
    case 10:
    case 13:
    case 16: {
        const tLightSlot& slot = pointLightSlots[(constant - 10) / 3];
        vector(vs, slot.color[0], slot.color[1], slot.color[2], 0.0f);
        break;
    }
    case 11:
    case 14:
    case 17: {
        const tLightSlot& slot = pointLightSlots[(constant - 11) / 3];
        vector(vs, slot.attenuation[0], slot.attenuation[1], slot.attenuation[2], 0.0f);
        break;
    }
    case 46:
        if (skinData && skinData->matrices && skinData->nMatrix && vs) {
            // A vertex stage holds at most 256 registers: 64 matrices.
            D3DXMATRIX bones[64];
            const uint32_t n = skinData->nMatrix < 64 ? skinData->nMatrix : 64;
            for (uint32_t i = 0; i < n; ++i) std::memcpy(&bones[i], skinData->matrices[i].data(), sizeof(D3DMATRIX));
            vs->SetMatrixArray(device, h, bones, n);
        }
        break;
    case 86:
        if (ps) ps->SetMatrixArray(device, h, motionBlurMatrices, motionBlurMatricesInUse);
        break;
    case 88:
        if (damageData && vs) {
            // The count may claim more weights than the record holds.
            const uint8_t n = std::min(damageData->nWeight, IDamageData::MAX_WEIGHTS);
            if (n) vs->SetFloatArray(device, h, damageData->weights, n);
        }
        break;
    case 95: vector(ps, uvValues[0], uvValues[1], uvValues[2], uvValues[3]); break;
    default:
        if (constant >= 56 && constant <= 70) {
            // Specular light from distant slot 0, the other two from slots 1 and 2.
            const uint32_t group = constant >= 66 ? 66 : constant >= 61 ? 61 : 56;
            const tLightSlot& slot = distantLightSlots[group == 66 ? 0 : group == 56 ? 1 : 2];
            switch (constant - group) {
            case 0: vector(vs, slot.vector[0], slot.vector[1], slot.vector[2], 0.0f); break;
            case 1: vector(vs, slot.position[0], slot.position[1], slot.position[2], 0.0f); break;
            case 2: scalar(vs, slot.energy); break;
            case 3: vector(vs, slot.color[0], slot.color[1], slot.color[2], 0.0f); break;
            default: vector(vs, slot.attenuation[0], slot.attenuation[1], slot.attenuation[2], 0.0f); break;
            }
        }
        // 45, 47 and 99 are never uploaded.
        break;
    }
}
