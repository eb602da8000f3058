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

// Engine value 1 lets every pixel pass. Any other value keeps a pixel whose alpha is at least the
// reference, so with reference 128 an alpha of 128 passes and 127 fails.
DWORD translateAlphaFunc(int32_t v) { return v == 1 ? D3DCMP_ALWAYS : D3DCMP_GREATEREQUAL; }

// Value 2 has no case of its own and reaches D3DBLEND_ONE through the default, as does any value
// out of range. The cached defaults 2 and 3 therefore mean ONE and ZERO, which is plain
// overwriting.
DWORD translateBlend(int32_t v)
{
    switch (v) {
    case 0: return D3DBLEND_SRCALPHA;
    case 1: return D3DBLEND_INVSRCALPHA;
    case 3: return D3DBLEND_ZERO;
    default: return D3DBLEND_ONE;
    }
}

// Value 1 and unknown values share the default, counter-clockwise culling.
DWORD translateCull(int32_t v)
{
    switch (v) {
    case 0: return D3DCULL_CW;
    case 2: return D3DCULL_NONE;
    default: return D3DCULL_CCW;
    }
}

// Value 0 and unknown values give linear filtering. Value 2 matters mainly for the mip filter,
// where D3DTEXF_NONE turns mipmapping off and only the top level is sampled.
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

// SetRenderState takes a DWORD even for float states, so the bit pattern has to be passed, not a
// converted number: 1.0f becomes 0x3F800000, not 1. The memcpy does this without breaking the
// aliasing rules.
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
    // The context is tested before the service lookup, so a call made without a kernel yields 0.
    // Callers that divide by the frame time must handle that 0.
    auto* timer = kernelContext ? kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER) : nullptr;
    return timer ? timer->getDeltaSeconds() : 0.0f;
}

D3DXVECTOR4 vec(float x, float y, float z, float w) { return D3DXVECTOR4{x, y, z, w}; }

// Inverse of a 4x4 matrix (identity when it is singular).
D3DXMATRIX inverse(const D3DMATRIX& in)
{
    // The matrix is read as 16 floats in row order, so element (r, c) is m[4 * r + c]; m[13] is
    // row 3, column 1.
    const float* m = &in.m[0][0];
    float inv[16];
    // inv is filled with the adjugate, the transposed cofactors, one column at a time. The
    // division by the determinant comes later, so these values are not the inverse yet.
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
    // The determinant is expanded along the first row of the input. It reuses the first column of
    // the adjugate (indices 0, 4, 8, 12), so those four must be filled before this line.
    float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    // Only a determinant of exactly zero takes the identity path, which keeps the division below
    // from producing infinities.
    if (det == 0.0f) {
        out.m[0][0] = out.m[1][1] = out.m[2][2] = out.m[3][3] = 1.0f;
        return out;
    }
    for (int i = 0; i < 16; ++i) (&out.m[0][0])[i] = inv[i] / det;
    return out;
}

// Vectors are rows here, so multiply(a, b) applies a first and b second; view times projection is
// multiply(view, projection). The result is built in its own matrix, so a caller may assign it
// back to either input.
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

// D3DXMATRIX derives from D3DMATRIX and adds no data, so assigning the base part copies the whole
// matrix. The D3DX constant-table calls need the derived type.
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
    // The setters store the new value in their cache before they call this, so without a device
    // the cache still moves on while nothing is sent.
    if (device) device->SetRenderState(stateType, value);
}

void cWin32DX9Render::setAlphaTestEnable(bool on)
{
    // The flag is reduced to 0 or 1 so that it compares exactly with the cached byte and can go to
    // the device unchanged. The other on/off states work the same way.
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
    // Source and destination are cached separately, so changing only one of them costs one device
    // call. The comparison uses the engine's value, not the translated one.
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
    // The request is kept unmasked so that setColorWriteMask can apply it again later. With a
    // request of 15 and a global mask of 7 the device gets 7; once the mask returns to 15, the
    // same stored request gives 15 again.
    requestedColorWrite = mask;
    uint8_t v = mask & globalColorWriteMask;
    if (state.colorWrite == v) return;
    state.colorWrite = v;
    sendRenderState(D3DRS_COLORWRITEENABLE, v);
}

void cWin32DX9Render::setCullMode(int32_t mode)
{
    // The sun's splits cull as the scene does: a face the player never sees
    // (the inside of a level piece) would otherwise shade the whole track.
    if (!cullingEnabled || currentTargetType() == RENDER_TARGET_GRAY_BUFFER) mode = 2;
    // The override above runs before this comparison, so the cache holds the mode actually in
    // force. Comparing the caller's mode instead would miss the change when the target or the
    // culling switch changes and the caller repeats its mode.
    if (state.cullMode == uint32_t(mode)) return;
    state.cullMode = uint32_t(mode);
    sendRenderState(D3DRS_CULLMODE, translateCull(mode));
}

void cWin32DX9Render::setDepthBias(float bias)
{
    // While a shadow depth target is current, the caller's bias is ignored in favour of the one
    // stored by setShadowMapDepthBias. commit passes the material's bias through here, so
    // materials cannot override the shadow map's bias.
    if (currentTargetType() == RENDER_TARGET_SHADOW_DEPTH) bias = shadowMapDepthBias;
    if (state.depthBias == bias) return;
    state.depthBias = bias;
    sendRenderState(D3DRS_DEPTHBIAS, floatBits(bias));
}

void cWin32DX9Render::setSlopeScaleDepthBias(float bias)
{
    // Same replacement as in setDepthBias, with the slope-scaled value of the pair.
    if (currentTargetType() == RENDER_TARGET_SHADOW_DEPTH) bias = shadowMapSlopeScale;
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
    // A material that turns depth writes off would leave no trace in a shadow map, so writes stay
    // on for that target whatever the caller asks.
    if (currentTargetType() == RENDER_TARGET_SHADOW_DEPTH) on = true;
    uint8_t v = on ? 1 : 0;
    if (state.zWrite == v) return;
    state.zWrite = v;
    sendRenderState(D3DRS_ZWRITEENABLE, v);
}

// Function and reference are two separate device states and are cached apart. The reference is a
// byte, matching the 0 to 255 range of D3DRS_ALPHAREF.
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
    // The bits match the D3DCOLORWRITEENABLE flags: red 1, green 2, blue 4, alpha 8. Colour
    // without alpha gives 7, and all four false gives 0, a depth-only pass.
    globalColorWriteMask = uint8_t((r ? 1 : 0) | (g ? 2 : 0) | (b ? 4 : 0) | (a ? 8 : 0));
    // The mask holds from the next draw on: a pass that masks colour (the
    // sun's depth-only splits) must not wait for a material change to reach
    // the device, nor leave its mask on the pass after it.
    setColorWriteEnable(requestedColorWrite);
}

// The pair is only stored. It reaches the device at the next setDepthBias and
// setSlopeScaleDepthBias made while a shadow depth target is current, which commit does when a
// material is active.
void cWin32DX9Render::setShadowMapDepthBias(float bias, float slopeScale)
{
    shadowMapDepthBias = bias;
    shadowMapSlopeScale = slopeScale;
}

// Samplers and channels

void cWin32DX9Render::setSamplerFilter(uint8_t channel, int32_t magnification, int32_t minification, int32_t mip)
{
    // The index addresses both the cache array and the device's sampler, so one out of range is
    // dropped before either is touched. commit passes the sampler register here, not the engine's
    // channel number.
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
    // One cached mode stands for all three axes, so U, V and W must be set together; setting one
    // axis elsewhere would make this test wrong.
    if (samplers[channel].address == uint32_t(mode)) return;
    samplers[channel].address = uint32_t(mode);
    if (!device) return;
    DWORD v = translateAddress(mode);
    device->SetSamplerState(channel, D3DSAMP_ADDRESSU, v);
    device->SetSamplerState(channel, D3DSAMP_ADDRESSV, v);
    device->SetSamplerState(channel, D3DSAMP_ADDRESSW, v);
}

// Reports whether the given split texture was put on a channel since the last time it was asked
// for. A match clears its slot, so one recorded read answers true once. A null argument is never
// matched against an empty slot.
bool cWin32DX9Render::takeShadowSplitRead(ITexture* depth)
{
    for (ITexture*& read : splitsRead)
        if (depth && read == depth) {
            read = nullptr;
            return true;
        }
    return false;
}

ITexture* cWin32DX9Render::getChannelTexture(uint8_t channel)
{
    // The result is the texture after placeholder replacement, so a caller that set a placeholder
    // gets the input texture back, or null if that input was empty.
    return channel < MAX_TEXTURE_CHANNEL ? channels[channel] : nullptr;
}

void cWin32DX9Render::setChannelTexture(uint8_t channel, ITexture* texture)
{
    if (channel >= MAX_TEXTURE_CHANNEL) return;
    // A placeholder stands for whatever input texture is current at this moment, so it is resolved
    // when set, not at commit. Inputs 1 to 3 are also recorded as split reads for
    // takeShadowSplitRead: placeholders[2] becomes inputTextures[2] and is noted in splitsRead[1].
    // Input 0 is not recorded.
    for (int i = 0; i < 4; ++i)
        if (texture && texture == placeholders[i]) {
            texture = inputTextures[i];
            if (i > 0 && texture) splitsRead[i - 1] = texture;
            break;
        }
    channels[channel] = texture;
    // A null texture, passed in or resolved from an empty input, clears the channel without
    // raising its changed flag. commit skips empty channels, so nothing is sent to the device for
    // it.
    if (!texture) return;
    // The flag is raised even if the same texture is set again, so the next commit with a shader
    // that uses the channel binds it again.
    channelChanged[channel] = 1;
    if (texture->getStateFlags() & RESOURCE_DIRTY) updateDynamicTexture(texture);
    // The flags are read again after the dynamic update so that any change it makes to them is
    // seen here and not overwritten by the write below.
    uint8_t flags = texture->getStateFlags();
    if (flags & RESOURCE_RELOADED) {
        // Only the reloaded bit is cleared and the others are kept. Clearing it before the rebind
        // means one reload leads to one rebuild, however many channels use the texture.
        texture->setStateFlags(flags & uint8_t(~RESOURCE_RELOADED));
        unbindTexture(texture);
        bindTexture(texture);
    }
}

// Shader, material values and the constant queue

void cWin32DX9Render::queueConstant(uint32_t constant)
{
    // Without an active shader the request is dropped, which loses nothing: the setters have
    // already stored the value, and setShader queues each constant the new shader has a handle
    // for.
    if (!activeShader || constant >= NUM_PREDEFINED_CONSTANTS) return;
    auto* data = static_cast<tShaderRenderData*>(activeShader->getRenderData());
    // notQueued is 1 while a constant may still be added. It keeps each constant in the queue at
    // most once, so the queue cannot outgrow the number of constants, and ten changes before a
    // commit cost one upload.
    if (!data || !data->notQueued[constant]) return;
    data->notQueued[constant] = 0;
    data->queue[data->queueCount++] = constant;
}

void cWin32DX9Render::setShader(IShader* shader)
{
    // The pointer is stored even when null; queueConstant and commit then do nothing until another
    // shader is set.
    activeShader = shader;
    if (!shader) return;
    auto* data = static_cast<tShaderRenderData*>(shader->getRenderData());
    KASSERT(MODULE_RENDER, "cWin32DX9Render::setShader", data != NULL);
    if (!data) return;
    if (device) {
        // Both stages are set together, since the constants and samplers handled by commit belong
        // to this pair.
        device->SetVertexShader(data->vertexShader);
        device->SetPixelShader(data->pixelShader);
    }
    // Entries left from an earlier use of this shader are discarded and the queue is rebuilt.
    // Constant registers belong to the device and not to the shader, so another shader may have
    // overwritten them, and each constant with a handle must be sent again.
    data->queueCount = 0;
    for (uint32_t i = 0; i < NUM_PREDEFINED_CONSTANTS; ++i) {
        if (data->handles[i]) {
            data->queue[data->queueCount++] = i;
            data->notQueued[i] = 0;
        } else {
            // A constant without a handle is marked as free to queue. It may enter the queue later
            // through queueConstant, and commit then drops it without an upload.
            data->notQueued[i] = 1;
        }
    }
}

void cWin32DX9Render::setMaterialParameters(IMaterial* m)
{
    // A null material keeps the cached values as they are but makes commit leave the depth bias
    // alone.
    activeMaterial = m;
    if (!m) return;
    // The cache belongs to the renderer and not to the material, so switching between two
    // materials that share a value queues nothing for it. The lambda only records the change; the
    // upload waits for commit.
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
    // The colour is compared and stored as a block because it is uploaded as one vector. A change
    // in any channel queues the whole constant.
    float diffuse[3] = {m->getDiffuseR(), m->getDiffuseG(), m->getDiffuseB()};
    if (std::memcmp(diffuse, material.diffuse, sizeof(diffuse)) != 0) {
        std::memcpy(material.diffuse, diffuse, sizeof(diffuse));
        queueConstant(CONST_MATERIAL_DIFFUSE);
    }
    // The fourth component is a fixed 0, so it takes part in the comparison without ever causing a
    // difference once stored.
    float specular[4] = {m->getSpecularR(), m->getSpecularG(), m->getSpecularB(), 0.0f};
    if (std::memcmp(specular, material.specular, sizeof(specular)) != 0) {
        std::memcpy(material.specular, specular, sizeof(specular));
        queueConstant(CONST_MATERIAL_SPECULAR);
    }
}

// The colour is multiplied with the material's diffuse colour at upload, so both share one
// constant: colour 0.5 with diffuse 0.8 gives 0.4. Calling this and setMaterialParameters in
// either order gives the same result at commit.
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
    // A null matrix means identity and is not ignored, unlike in the view, projection and shadow
    // setters. There is no comparison with the old matrix, so each call queues both constants that
    // depend on the world matrix.
    if (matrix) {
        std::memcpy(&world, matrix->data(), sizeof(world));
    } else {
        world = D3DMATRIX{};
        world.m[0][0] = world.m[1][1] = world.m[2][2] = world.m[3][3] = 1.0f;
    }
    queueConstant(CONST_MAT_WORLD);
    queueConstant(CONST_MAT_WORLD_VIEW_INV);
}

// View, projection and shadow matrices, and the camera motion blur

bool cWin32DX9Render::motionBlurActive() const
{
    // While blur is frozen this returns false for every target, so setViewMatrix leaves the stored
    // history untouched.
    if (!currentTarget || motionBlurFrozen) return false;
    const int32_t type = currentTarget->getType();
    if (type == RENDER_TARGET_MOTION_BLUR || type == RENDER_TARGET_DEPTH_STENCIL) return true;
    if (type != RENDER_TARGET_MULTI) return false;
    // A multi target counts when at least one of its parts is a motion blur target; empty parts
    // are skipped.
    for (uint8_t i = 0; i < currentTarget->getNumSubRenderTargets(); ++i) {
        IRenderTarget* sub = currentTarget->getSubRenderTarget(i);
        if (sub && sub->getType() == RENDER_TARGET_MOTION_BLUR) return true;
    }
    return false;
}

void cWin32DX9Render::setViewMatrix(const Matrix4* matrix)
{
    // The products below use the projection current at this moment, and setProjectionMatrix does
    // not recompute them. The projection must therefore be set before the view for the blur
    // matrices to match the frame.
    if (!matrix) return;
    D3DMATRIX v;
    std::memcpy(&v, matrix->data(), sizeof(v));
    const bool blur = motionBlurActive();
    if (blur) {
        // Clip space of this frame back to clip space of the previous one.
        previousView = motionBlurView;
        // This has to be computed before motionBlurView is overwritten, since it needs the old
        // view. It pairs that view with the current projection, so a projection change alone does
        // not count as camera movement.
        const D3DXMATRIX previousViewProjection = multiply(motionBlurView, projection);
        motionBlurView = v;
        motionBlurProjection = projection;
        const D3DXMATRIX viewProjection = multiply(v, projection);
        const D3DXMATRIX inverseViewProjection = inverse(viewProjection);
        cameraMotionBlurMatrices[0] = previousViewProjection;
        cameraMotionBlurMatrices[1] = viewProjection;
        cameraMotionBlurMatrices[2] = inverseViewProjection;
        // A clip-space position goes back to world space and from there into the previous frame's
        // clip space. If the camera stood still the two steps cancel and the product is the
        // identity, apart from rounding.
        motionBlurMatrices[0] = multiply(inverseViewProjection, previousViewProjection);
    }
    // The history above advances on each call while blur is active, even with an unchanged view.
    // Repeating the call with the same view makes the previous view equal to the current one.
    const bool changed = std::memcmp(&v, &view, sizeof(v)) != 0;
    if (changed) view = v;
    if (!activeShader) return;
    // These are queued even if the view is the same as before: in the first frame after the camera
    // stops, the view is unchanged but the previous view is not.
    if (blur) {
        queueConstant(CONST_PREV_MAT_VIEW);
        queueConstant(CONST_INV_PROJ_VIEW);
    }
    // Every constant derived from the view follows it at once.
    if (changed)
        for (uint32_t c : {CONST_MAT_VIEW, CONST_CAM_POS, CONST_MAT_WORLD_VIEW_INV, CONST_MAT_VIEW_PS,
                           CONST_SCREEN_POS_TO_GRAY_BUFFER_POS_MATRIX})
            queueConstant(c);
}

void cWin32DX9Render::setProjectionMatrix(const Matrix4* matrix)
{
    if (!matrix) return;
    if (std::memcmp(&projection, matrix->data(), sizeof(projection)) == 0) return;
    std::memcpy(&projection, matrix->data(), sizeof(projection));
    // CONST_INV_PROJ_VIEW is not queued here because it is built from the projection saved by
    // setViewMatrix, not from this one.
    queueConstant(CONST_MAT_PROJ);
    queueConstant(CONST_SCREEN_POS_TO_GRAY_BUFFER_POS_MATRIX);
}

void cWin32DX9Render::setShadowMatrix(const Matrix4* matrix, uint8_t split)
{
    // Splits run from 0 to 3; a higher index would write past the array and queue an unrelated
    // constant.
    if (!matrix || split >= 4) return;
    if (std::memcmp(&shadowMatrices[split], matrix->data(), sizeof(D3DMATRIX)) == 0) return;
    std::memcpy(&shadowMatrices[split], matrix->data(), sizeof(D3DMATRIX));
    queueConstant(CONST_MAT_SHADOW_VIEW_PROJ);
    // The split constants must stay consecutive, as split 2 is reached by adding 2 to the first.
    // The constants queued beside it are built from matrices 0 and 1 only, so for the higher
    // splits they are sent again unchanged.
    queueConstant(CONST_MAT_SHADOW_VIEW_PROJ_SPLIT1 + split);
    queueConstant(CONST_SCREEN_POS_TO_GRAY_CAMERA_POS_MATRIX);
    // Only matrix 0 goes into the product uploaded for this constant.
    if (split == 0) queueConstant(CONST_SCREEN_POS_TO_GRAY_BUFFER_POS_MATRIX);
}

// Scene values held for the constants

void cWin32DX9Render::setShadowZBias(float bias)
{
    // The scene setters from here on store and queue without comparing. A repeated value costs at
    // most one extra upload per commit.
    shadowZBias = bias;
    queueConstant(CONST_SHADOW_ZBIAS);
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
    // The slot order distance, height, start is a contract with uploadConstant, which reads each
    // one by index. objectFog uses the same order.
    skyFog[0] = distance;
    skyFog[1] = height;
    skyFog[2] = start;
    for (uint32_t c : {CONST_SKY_FOG_DISTANCE, CONST_SKY_FOG_HEIGHT, CONST_SKY_FOG_START}) queueConstant(c);
}

void cWin32DX9Render::setObjectFog(float distance, float height, float start)
{
    objectFog[0] = distance;
    objectFog[1] = height;
    objectFog[2] = start;
    for (uint32_t c : {CONST_OBJECT_FOG_DISTANCE, CONST_OBJECT_FOG_HEIGHT, CONST_OBJECT_FOG_START}) queueConstant(c);
}

void cWin32DX9Render::setFade(float value)
{
    fade = value;
    queueConstant(CONST_FADE);
}

void cWin32DX9Render::setBloom(float factor, float minimum, float maximum)
{
    // The slots are factor, minimum, maximum, here and in specularBloom, and uploadConstant picks
    // them by index.
    bloom[0] = factor;
    bloom[1] = minimum;
    bloom[2] = maximum;
    for (uint32_t c : {CONST_BLOOM_FACTOR, CONST_BLOOM_MIN, CONST_BLOOM_MAX}) queueConstant(c);
}

void cWin32DX9Render::setSpecularBloom(float factor, float minimum, float maximum)
{
    specularBloom[0] = factor;
    specularBloom[1] = minimum;
    specularBloom[2] = maximum;
    for (uint32_t c : {CONST_SPECULAR_BLOOM_FACTOR, CONST_SPECULAR_BLOOM_MIN, CONST_SPECULAR_BLOOM_MAX})
        queueConstant(c);
}

void cWin32DX9Render::setColorFactors(float color, float colorCorrect)
{
    colorFactor = color;
    colorCorrectFactor = colorCorrect;
    queueConstant(CONST_COLOR_FACTOR);
    queueConstant(CONST_COLOR_CORRECT_FACTOR);
}

void cWin32DX9Render::setMotionBlurFactor(float factor)
{
    // The raw factor is kept because the value sent also depends on the frame time, which is only
    // read at upload.
    motionBlurFactor = factor;
    queueConstant(CONST_MOTION_BLUR_FACTOR);
}

void cWin32DX9Render::setGlobalVertexColorBlend(float blend)
{
    // The shader receives the product of this and the material's own blend, so both setters queue
    // the same constant: 0.5 globally and 0.5 in the material arrive as 0.25.
    globalVertexColorBlend = blend;
    queueConstant(CONST_VERTEX_COLOR_BLEND);
}

void cWin32DX9Render::setShadowHardness(float hardness, float fadeFactor)
{
    // FLT_MAX means "leave this one alone", so either value can be changed by itself: (FLT_MAX, 2)
    // sets only the fade factor. Both constants are queued in either case.
    if (hardness != FLT_MAX) shadowHardness = hardness;
    if (fadeFactor != FLT_MAX) shadowFadeFactor = fadeFactor;
    queueConstant(CONST_SHADOW_HARDNESS);
    queueConstant(CONST_SHADOW_FADE_FACTOR);
}

void cWin32DX9Render::setDepthOfField(float focusDepth, float focalLength, float scale, float maxCircleOfConfusion)
{
    // The storage order differs from the argument order: focal length, focus depth, largest circle
    // of confusion, scale. uploadConstant relies on it, so both places must change together.
    depthOfField[0] = focalLength;
    depthOfField[1] = focusDepth;
    depthOfField[2] = maxCircleOfConfusion;
    depthOfField[3] = scale;
    for (uint32_t c : {CONST_FOCAL_LEN, CONST_Z_FOCUS, CONST_MAX_COC, CONST_DOF_SCALE}) queueConstant(c);
}

void cWin32DX9Render::setSplitDistances(const Vector4* distances)
{
    if (!distances) return;
    splitDistances[0] = distances->x;
    splitDistances[1] = distances->y;
    splitDistances[2] = distances->z;
    splitDistances[3] = distances->w;
    queueConstant(CONST_SPLIT_DISTANCES);
}

void cWin32DX9Render::setChannelSampleOffset(const Vector3* offset)
{
    if (!offset) return;
    channelSampleOffset[0] = offset->x;
    channelSampleOffset[1] = offset->y;
    channelSampleOffset[2] = offset->z;
    queueConstant(CONST_CHANNEL_SAMPLE_OFFSET);
}

// commit

void cWin32DX9Render::commit()
{
    if (activeMaterial) {
        // The bias goes through the setters, so a shadow depth target replaces it with its own.
        // This runs before the shader check because it is device state and needs no shader.
        setDepthBias(activeMaterial->getDepthBias() / depthBiasScale);
        setSlopeScaleDepthBias(activeMaterial->getDepthBiasSlopeScaled() / depthBiasScale);
    }
    if (!activeShader) return;
    auto* data = static_cast<tShaderRenderData*>(activeShader->getRenderData());
    if (!data) return;

    for (uint8_t i = 0; i < MAX_TEXTURE_CHANNEL; ++i) {
        D3DXHANDLE handle = data->handles[CONST_TEX0 + i];
        // The changed flag survives when the current shader has no handle for the channel, so a
        // later shader that does use it still gets the texture bound.
        if (!channels[i] || !handle || !channelChanged[i]) continue;
        channelChanged[i] = 0;
        if (!data->pixelTable) continue;
        // The compiler assigns sampler registers, so channel 3 may well sit in register 0. The
        // texture, filter and address below therefore go to the register, not to the channel
        // number.
        UINT sampler = data->pixelTable->GetSamplerIndex(handle);
        if (sampler == UINT(-1) || sampler >= MAX_TEXTURE_CHANNEL) continue;
        auto* texture = static_cast<cWin32DX9TextureRenderData*>(channels[i]->getRenderData());
        if (!texture) continue;
        switch (texture->type) {
        case cWin32DX9TextureRenderData::NORMAL:
        case cWin32DX9TextureRenderData::CUBE:
            if (device) device->SetTexture(sampler, texture->texture);
            // Linear magnification, minification and mip blending.
            setSamplerFilter(uint8_t(sampler), 0, 0, 0);
            break;
        case cWin32DX9TextureRenderData::VOLUME:
            if (device) device->SetTexture(sampler, texture->texture);
            // Linear when magnified, point when minified, and no mipmaps.
            setSamplerFilter(uint8_t(sampler), 0, 1, 2);
            break;
        case cWin32DX9TextureRenderData::FLOAT_RENDER_TARGET:
            if (device) device->SetTexture(sampler, texture->texture);
            // Point sampling throughout, so the shader reads stored values and not a blend of
            // neighbours.
            setSamplerFilter(uint8_t(sampler), 1, 1, 1);
            break;
        default:
            break;
        }
        if (texture->flags & cWin32DX9TextureRenderData::FLAG_CLAMP) setSamplerAddress(uint8_t(sampler), 1);
    }

    // The queue is emptied from its end, which works because each constant is uploaded from stored
    // values, independent of the others. A second commit with no change in between uploads
    // nothing.
    while (data->queueCount > 0) {
        uint32_t constant = data->queue[--data->queueCount];
        // Marking the constant as free again lets the next change queue it; without this it would
        // be sent once and then never until setShader runs.
        data->notQueued[constant] = 1;
        if (data->handles[constant]) uploadConstant(data, constant);
    }
}

void cWin32DX9Render::uploadConstant(tShaderRenderData* data, uint32_t constant)
{
    // Values are read from the members at this point, not when the constant was queued, so the
    // last value set before commit is the one sent. Each case picks the vertex or the pixel table,
    // and a stage without a table is skipped.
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
    case CONST_MAT_VIEW: matrix(vs, view); break;
    case CONST_MAT_WORLD_VIEW_INV: {
        D3DXMATRIX wv = multiply(world, view);
        // Row 3 holds the translation. Clearing it leaves rotation and scale, so the inverse
        // carries directions from view space back to object space.
        wv.m[3][0] = wv.m[3][1] = wv.m[3][2] = 0.0f;
        wv.m[3][3] = 1.0f;
        matrix(vs, inverse(wv));
        break;
    }
    case CONST_CAM_POS: {
        // The view matrix takes world space to camera space, so the translation row of its inverse
        // is the camera's world position. A view that only shifts by (0, 0, -10) gives a camera at
        // (0, 0, 10).
        D3DXMATRIX inv = inverse(view);
        vector(vs, inv.m[3][0], inv.m[3][1], inv.m[3][2], 1.0f);
        break;
    }
    case CONST_MAT_WORLD: matrix(vs, world); break;
    case CONST_HORZ_TAP_OFFS:
    case CONST_VERT_TAP_OFFS: {
        // Six pairs of x and y. The horizontal pass fills x and leaves y at 0, the vertical pass
        // does the reverse, so the array reads t0, 0, t1, 0 or 0, t0, 0, t1.
        float taps[12];
        for (int i = 0; i < 6; ++i) {
            taps[2 * i] = constant == CONST_HORZ_TAP_OFFS ? TAP_OFFSETS[i] : 0.0f;
            taps[2 * i + 1] = constant == CONST_HORZ_TAP_OFFS ? 0.0f : TAP_OFFSETS[i];
        }
        if (ps) ps->SetValue(device, h, taps, sizeof(taps));
        break;
    }
    case CONST_SHADOW_HARDNESS: scalar(vs, shadowHardness); break;
    case CONST_SHADOW_FADE_FACTOR: scalar(vs, shadowFadeFactor); break;
    case CONST_GRAD_TABLE:
        if (vs) vs->SetValue(device, h, gradTable, sizeof(gradTable));
        break;
    case CONST_MATERIAL_HARDNESS: scalar(ps, material.hardness); break;
    case CONST_MATERIAL_REFLECTION: scalar(ps, material.reflection); break;
    case CONST_FOG_COLOR: vector(vs, fogColor[0], fogColor[1], fogColor[2], 1.0f); break;
    case CONST_SKY_FOG_DISTANCE: scalar(ps, skyFog[0]); break;
    case CONST_SKY_FOG_HEIGHT: scalar(ps, skyFog[1]); break;
    case CONST_OBJECT_FOG_DISTANCE: scalar(ps, objectFog[0]); break;
    case CONST_OBJECT_FOG_HEIGHT: scalar(ps, objectFog[1]); break;
    case CONST_BLOOM_FACTOR: scalar(ps, bloom[0]); break;
    case CONST_BLOOM_MIN: scalar(ps, bloom[1]); break;
    case CONST_BLOOM_MAX: scalar(ps, bloom[2]); break;
    case CONST_DETAIL_SCALE_X: scalar(vs, material.detailScale[0]); break;
    case CONST_DETAIL_SCALE_Y: scalar(vs, material.detailScale[1]); break;
    case CONST_OBJECT_FOG_START: scalar(ps, objectFog[2]); break;
    case CONST_SKY_FOG_START: scalar(ps, skyFog[2]); break;
    case CONST_MATERIAL_SPECULAR:
        vector(vs, material.specular[0], material.specular[1], material.specular[2], 0.0f);
        break;
    case CONST_COLOR_FACTOR: scalar(ps, colorFactor); break;
    case CONST_COLOR_CORRECT_FACTOR: scalar(ps, colorCorrectFactor); break;
    case CONST_RIM_STRENGTH: scalar(ps, material.rimStrength); break;
    case CONST_RIM_SPECULAR: scalar(ps, material.rimSpecular); break;
    case CONST_MAT_SHADOW_VIEW_PROJ: matrix(vs, shadowMatrices[0]); break;
    case CONST_VISIBILITY: scalar(ps, visibility); break;
    case CONST_PREV_MAT_VIEW: matrix(vs, previousView); break;
    case CONST_MAT_PROJ: matrix(vs, projection); break;
    case CONST_DELTA_TIME: scalar(ps, frameTime()); break;
    case CONST_MOTION_BLUR_FACTOR: {
        // While blur is frozen, the last running frame time is reused so the strength does not
        // drift. Otherwise the fresh time is stored for a later freeze.
        float t = motionBlurFrozen ? frozenFrameTime : frameTime();
        frozenFrameTime = t;
        // The value is inverse to the frame time: factor 0.5 at 0.02 seconds gives 1 / (0.5 * 2.2
        // * 0.02), about 45.5. A zero factor or time sends 0 instead of dividing by zero.
        scalar(ps, (motionBlurFactor == 0.0f || t == 0.0f) ? 0.0f : 1.0f / (motionBlurFactor * 2.2f * t));
        break;
    }
    case CONST_RENDERTARGET_UV_MAX: vector(ps, rendertargetUvMax[0], rendertargetUvMax[1], 0.0f, 0.0f); break;
    case CONST_SPECULAR_BLOOM_FACTOR: scalar(ps, specularBloom[0]); break;
    case CONST_SPECULAR_BLOOM_MIN: scalar(ps, specularBloom[1]); break;
    case CONST_SPECULAR_BLOOM_MAX: scalar(ps, specularBloom[2]); break;
    case CONST_VERTEX_COLOR_BLEND: scalar(vs, material.vertexColorBlend * globalVertexColorBlend); break;
    case CONST_SPECULAR_GLOW_FACTOR: scalar(vs, material.specularGlow); break;
    case CONST_MAT_SCREEN_ALIGNED: matrix(vs, screenAligned); break;
    case CONST_MATERIAL_DIFFUSE:
        // Red, green and blue are products, while alpha comes from setColor alone because the
        // material's diffuse colour has no fourth component.
        vector(vs, material.color[0] * material.diffuse[0], material.color[1] * material.diffuse[1],
               material.color[2] * material.diffuse[2], material.color[3]);
        break;
    case CONST_MAT_SHADOW_VIEW_PROJ_SPLIT1:
    case CONST_MAT_SHADOW_VIEW_PROJ_SPLIT2:
    case CONST_MAT_SHADOW_VIEW_PROJ_SPLIT3:
    case CONST_MAT_SHADOW_VIEW_PROJ_SPLIT4:
        // The distance from the first split constant is the matrix index, the reverse of the
        // addition in setShadowMatrix.
        matrix(vs, shadowMatrices[constant - CONST_MAT_SHADOW_VIEW_PROJ_SPLIT1]);
        break;
    case CONST_SPLIT_DISTANCES:
        vector(vs, splitDistances[0], splitDistances[1], splitDistances[2], splitDistances[3]);
        break;
    // The same matrix as CONST_MAT_VIEW, sent to the pixel stage.
    case CONST_MAT_VIEW_PS: matrix(ps, view); break;
    case CONST_RIM_REFLECTION: scalar(ps, material.rimReflection); break;
    case CONST_FADE: scalar(ps, fade); break;
    case CONST_DEPTH_RENDER_TARGET_UV_MAX:
        vector(ps, depthRenderTargetUvMax[0], depthRenderTargetUvMax[1], 0.0f, 1.0f);
        break;
    case CONST_MATERIAL_REFLECTION_FACTOR: scalar(ps, material.reflectionFactor); break;
    case CONST_STENCIL_VALUE: scalar(ps, stencilValue); break;
    // The inverse uses the view and projection saved for blur, not the current ones, so it stays
    // matched to the blur history when another pass sets a different view.
    case CONST_INV_PROJ_VIEW: matrix(ps, inverse(multiply(motionBlurView, motionBlurProjection))); break;
    case CONST_MATERIAL_NORMALMAP_TILE: scalar(ps, material.normalmapTile); break;
    case CONST_FOCAL_LEN: scalar(ps, depthOfField[0]); break;
    case CONST_Z_FOCUS: scalar(ps, depthOfField[1]); break;
    case CONST_MAX_COC: scalar(ps, depthOfField[2]); break;
    case CONST_DOF_SCALE: scalar(ps, depthOfField[3]); break;
    case CONST_RENDERTARGET_SIZE: vector(vs, targetW, targetH, 0.0f, 0.0f); break;
    case CONST_SCREEN_POS_TO_GRAY_BUFFER_POS_MATRIX:
        // Screen position to world space, then into the space of shadow matrix 0. It depends on
        // view, projection and that matrix, which is why all three setters queue it.
        matrix(ps, multiply(inverse(multiply(view, projection)), shadowMatrices[0]));
        break;
    case CONST_SHADOW_ZBIAS: scalar(ps, shadowZBias); break;
    case CONST_SCREEN_POS_TO_GRAY_CAMERA_POS_MATRIX: matrix(ps, shadowMatrices[1]); break;
    // One texel of the current target, left in x and positive in y. For 1280 x 720 this is about
    // (-0.00078, 0.00139).
    case CONST_TEXEL_OFFSET: vector(ps, -1.0f / targetW, 1.0f / targetH, 0.0f, 0.0f); break;
    case CONST_CHANNEL_SAMPLE_OFFSET:
        vector(ps, channelSampleOffset[0], channelSampleOffset[1], channelSampleOffset[2], 0.0f);
        break;
    // Per-draw data: the light slots, bones, damage, UV offset and the
    // per-object motion-blur matrices.
    case CONST_LIGHT1_VECTOR: {
        const tLightSlot& slot = distantLightSlots[0];
        vector(vs, slot.vector[0], slot.vector[1], slot.vector[2], 0.0f);
        break;
    }
    case CONST_LIGHT1_COLOR:
    case CONST_LIGHT_COLOR: {
        const tLightSlot& slot = distantLightSlots[0];
        vector(vs, slot.color[0], slot.color[1], slot.color[2], 0.0f);
        break;
    }
    case CONST_POINT_LIGHT1_VECTOR:
    case CONST_POINT_LIGHT2_VECTOR:
    case CONST_POINT_LIGHT3_VECTOR: {
        // The three vector constants are consecutive, so the difference is the slot index itself.
        const tLightSlot& slot = pointLightSlots[constant - CONST_POINT_LIGHT1_VECTOR];
        vector(vs, slot.position[0], slot.position[1], slot.position[2], 0.0f);
        break;
    }
    case CONST_POINT_LIGHT1_ENERGY:
    case CONST_POINT_LIGHT2_ENERGY:
    case CONST_POINT_LIGHT3_ENERGY:
        // Energy, colour and attenuation of one light follow each other before the next light
        // starts, so the same value of two lights lies 3 apart: the second light's energy gives 3
        // / 3 = slot 1. Adding a constant inside such a group would break this division.
        scalar(vs, pointLightSlots[(constant - CONST_POINT_LIGHT1_ENERGY) / 3].energy);
        break;
    case CONST_POINT_LIGHT1_COLOR:
    case CONST_POINT_LIGHT2_COLOR:
    case CONST_POINT_LIGHT3_COLOR: {
        const tLightSlot& slot = pointLightSlots[(constant - CONST_POINT_LIGHT1_COLOR) / 3];
        vector(vs, slot.color[0], slot.color[1], slot.color[2], 0.0f);
        break;
    }
    case CONST_POINT_LIGHT1_ATTENUATION:
    case CONST_POINT_LIGHT2_ATTENUATION:
    case CONST_POINT_LIGHT3_ATTENUATION: {
        const tLightSlot& slot = pointLightSlots[(constant - CONST_POINT_LIGHT1_ATTENUATION) / 3];
        vector(vs, slot.attenuation[0], slot.attenuation[1], slot.attenuation[2], 0.0f);
        break;
    }
    case CONST_MAT_BONE_WORLD:
        // Without a skin, its matrices or a vertex table nothing is sent, and the registers keep
        // what they held.
        if (skinData && skinData->matrices && skinData->nMatrix && vs) {
            // A vertex stage holds at most 256 registers: 64 matrices.
            D3DXMATRIX bones[64];
            // With 70 bones only the first 64 are sent. The limit also protects the local array,
            // whose entries beyond n stay unset and are never passed on.
            const uint32_t n = skinData->nMatrix < 64 ? skinData->nMatrix : 64;
            for (uint32_t i = 0; i < n; ++i) std::memcpy(&bones[i], skinData->matrices[i].data(), sizeof(D3DMATRIX));
            vs->SetMatrixArray(device, h, bones, n);
        }
        break;
    case CONST_MOTION_BLUR_MATRICES:
        if (ps) ps->SetMatrixArray(device, h, motionBlurMatrices, motionBlurMatricesInUse);
        break;
    case CONST_DAMAGE_WEIGHTS:
        if (damageData && vs) {
            // The count may claim more weights than the record holds.
            const uint8_t n = std::min(damageData->nWeight, IDamageData::MAX_WEIGHTS);
            // A count of zero sends nothing, so the registers keep their earlier weights.
            if (n) vs->SetFloatArray(device, h, damageData->weights, n);
        }
        break;
    case CONST_UV_OFFSET: vector(ps, uvValues[0], uvValues[1], uvValues[2], uvValues[3]); break;
    default:
        // This relies on the constants being ordered as two distant groups followed by the
        // specular group, five entries each. The tests for the group go from the highest start
        // down, so the first match is the right one.
        if (constant >= CONST_DISTANT_LIGHT1_VECTOR && constant <= CONST_SPECULAR_LIGHT_ATTENUATION) {
            // Specular light from distant slot 0, the other two from slots 1 and 2.
            const uint32_t group = constant >= CONST_SPECULAR_LIGHT_VECTOR   ? CONST_SPECULAR_LIGHT_VECTOR
                                   : constant >= CONST_DISTANT_LIGHT2_VECTOR ? CONST_DISTANT_LIGHT2_VECTOR
                                                                             : CONST_DISTANT_LIGHT1_VECTOR;
            // The slot does not follow the group order. The specular group reads distant slot 0,
            // the same light that feeds CONST_LIGHT1_VECTOR and CONST_LIGHT1_COLOR.
            const tLightSlot& slot = distantLightSlots[group == CONST_SPECULAR_LIGHT_VECTOR   ? 0
                                                       : group == CONST_DISTANT_LIGHT1_VECTOR ? 1
                                                                                              : 2];
            // Within a group: vector, position, energy, colour, attenuation.
            switch (constant - group) {
            // For example, the constant two after CONST_DISTANT_LIGHT2_VECTOR has offset 2 and
            // sends the energy of slot 2. Offset 4, attenuation, is the only one left for the
            // default, because the range check above bounds the offset.
            case 0: vector(vs, slot.vector[0], slot.vector[1], slot.vector[2], 0.0f); break;
            case 1: vector(vs, slot.position[0], slot.position[1], slot.position[2], 0.0f); break;
            case 2: scalar(vs, slot.energy); break;
            case 3: vector(vs, slot.color[0], slot.color[1], slot.color[2], 0.0f); break;
            default: vector(vs, slot.attenuation[0], slot.attenuation[1], slot.attenuation[2], 0.0f); break;
            }
        }
        // CONST_OCCLUSION_QUERY, CONST_PREV_MAT_WORLD and the second gray camera handle are never uploaded.
        break;
    }
}
