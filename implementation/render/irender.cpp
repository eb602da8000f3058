// The material, texture and draw helpers every renderer shares. They turn a
// material into the renderer's fine-grained state calls and fix the order of
// one draw; every cached value they compare with lives in the renderer.
#include "implementation/render/irender.h"

#include "implementation/base/imaterial.h"
#include "implementation/base/ishader.h"
#include "implementation/base/itexture.h"
#include "implementation/kernel/log.h"

namespace {

// The render states one blend mode stands for. Blend factors: 0 source alpha,
// 1 inverse source alpha, 2 one; -1 leaves them (and blending) as they are.
struct tBlendPreset {
    // True in row 6 alone, so the alpha function set for that mode is the one alpha testing runs
    // with.
    bool alphaTest;
    bool alphaBlend;
    int8_t source, destination;
    int8_t cullMode;
    bool zEnable;
    bool zWrite;
};

// Stands in both factor columns of the rows that don't blend; setMaterial never passes it on,
// because it sets factors only when alphaBlend is true.
constexpr int8_t KEEP = -1;

// Modes 1-22; mode 6 also sets its alpha function.
constexpr tBlendPreset PRESETS[23] = {
    {false, false, KEEP, KEEP, 1, true, true},   // 0: not a preset
    {false, false, KEEP, KEEP, 1, true, true},   // 1 display shaders
    {false, false, KEEP, KEEP, 1, false, false}, // 2 NO_ZTEST_NO_ZWRITE
    {false, false, KEEP, KEEP, 1, true, true},   // 3 FLAT
    {false, true, 0, 1, 2, true, false},         // 4 POLYGON_EMITTER
    {false, true, 0, 1, 1, true, true},          // 5
    {true, false, KEEP, KEEP, 1, true, true},    // 6 ALPHA_TEST
    {false, true, 0, 1, 1, true, false},         // 7 ALPHA_BLEND
    {false, true, 0, 1, 2, true, true},          // 8
    {false, true, 0, 1, 1, true, false},         // 9 SPOT_SHADOW
    {false, true, 2, 2, 1, true, false},         // 10 ADDITIVE
    {false, true, 2, 2, 2, true, false},         // 11
    {false, false, KEEP, KEEP, 1, false, true},  // 12 NO_Z_TEST
    {false, true, 0, 1, 1, true, false},         // 13 NO_Z_TEST_ALPHA_BLEND
    {false, true, 2, 2, 1, false, false},        // 14
    {false, true, 0, 1, 1, true, false},         // 15 TEXT_2D
    {false, true, 2, 2, 1, false, false},        // 16 LENS_FLARE
    {false, true, 0, 1, 1, true, false},         // 17 PARTICLE
    {false, true, 2, 2, 1, false, false},        // 18 FLARE
    {false, true, 2, 2, 2, true, false},         // 19 SPARK_EMITTER
    {false, true, 0, 1, 1, false, true},         // 20
    {false, false, KEEP, KEEP, 1, false, true},  // 21 WINDOW
    {false, true, 2, 2, 1, false, true},         // 22
};

constexpr uint8_t ALPHA_TEST_MODE = 6;
// Highest index into PRESETS. A new mode needs its row and this limit changed together, since
// setMaterial indexes the table with any mode from 1 up to it.
constexpr uint8_t LAST_PRESET = 22;
constexpr uint8_t UNSUPPORTED_MODE = 23;

} // namespace

// Skips whatever already carries RESOURCE_BINDED, so repeated calls bind nothing twice. It walks
// all the material's textures, including those past the last channel that setMaterial can use.
void IRender::bindMaterial(IMaterial* material)
{
    if (!material) return;
    for (uint8_t i = 0; i < material->getNTexture(); ++i) {
        ITexture* texture = material->getTexture(i);
        if (texture && !(texture->getStateFlags() & RESOURCE_BINDED)) bindTexture(texture);
    }
    IShader* shader = material->getShader();
    if (shader && !(shader->getStateFlags() & RESOURCE_BINDED)) bindShader(shader);
}

// Mirror of bindMaterial: only resources whose flag is set are unbound. No use count is kept here,
// so a texture or shader shared with another material is unbound for that one too.
void IRender::unbindMaterial(IMaterial* material)
{
    if (!material) return;
    for (uint8_t i = 0; i < material->getNTexture(); ++i) {
        ITexture* texture = material->getTexture(i);
        // A render-target texture's device data belongs to its render target.
        if (texture && texture->getFormat() != ITexture::RENDER_TARGET &&
            (texture->getStateFlags() & RESOURCE_BINDED))
            unbindTexture(texture);
    }
    IShader* shader = material->getShader();
    if (shader && (shader->getStateFlags() & RESOURCE_BINDED)) unbindShader(shader);
}

void IRender::setTexture(ITexture* texture, uint8_t channel)
{
    // The range check must stay ahead of getChannelTexture, which takes the channel as it is.
    if (!KCHECK(MODULE_RENDER, "IRender::setTexture", channel < MAX_TEXTURE_CHANNEL)) return;
    if (getChannelTexture(channel) == texture) return;
    setChannelTexture(channel, texture);
}

void IRender::setMaterial(IMaterial* material)
{
    // Compared by pointer: edits to the material that is already current are not picked up by
    // setting it again.
    if (material == getMaterial()) return;
    if (!material) {
        // Without a material only the blend mode, parameters and shader are reset; the texture
        // channels and the render states are not touched on this path.
        setBlendMode(NO_BLEND_MODE);
        setMaterialParameters(nullptr);
        setShader(nullptr);
        return;
    }

    const uint8_t mode = uint8_t(material->getRenderState());
    // Two materials of the same mode in a row skip the whole state block. This relies on nothing
    // else changing these states while the recorded mode stays the same.
    if (mode != getBlendMode()) {
        setBlendMode(mode);
        // Modes 0 and 23 are reported and modes above 23 pass silently; in each case the states of
        // the previous material stay in force.
        if (mode == 0 || mode == UNSUPPORTED_MODE) {
            KASSERT_FAILED(MODULE_RENDER, "IRender::setMaterial");
        } else if (mode <= LAST_PRESET) {
            const tBlendPreset& preset = PRESETS[mode];
            setAlphaTestEnable(preset.alphaTest);
            if (mode == ALPHA_TEST_MODE) setAlphaFunc(0, 128);
            setAlphaBlendEnable(preset.alphaBlend);
            // Mode 7 sets factors 0 and 1, mode 10 sets 2 and 2; mode 6 does not blend and leaves
            // the earlier factors alone.
            if (preset.alphaBlend) setBlendFactors(preset.source, preset.destination);
            // The same for every preset, hence not a column of the table.
            setColorWriteEnable(15);
            setCullMode(preset.cullMode);
            setZEnable(preset.zEnable);
            setZWriteEnable(preset.zWrite);
        }
    }

    const uint8_t n = material->getNTexture();
    for (uint32_t c = 0; c < n; ++c) {
        setTexture(material->getTexture(uint8_t(c)), uint8_t(c));
        // A texture past the last channel has just been turned down by setTexture's check; its
        // address mode must not reach the sampler either.
        if (c >= MAX_TEXTURE_CHANNEL) continue;
        uint32_t address = material->getTextureAddressMode(uint8_t(c));
        if (address > IMaterial::ADDRESS_MIRROR) address = IMaterial::ADDRESS_REPEAT;
        setSamplerAddress(uint8_t(c), int32_t(address));
    }
    // Clears what an earlier material left behind: with two textures, channels 0 and 1 are filled
    // and the rest from 2 on become null.
    for (uint32_t c = n; c < MAX_TEXTURE_CHANNEL; ++c) setTexture(nullptr, uint8_t(c));

    setMaterialParameters(material);
    IShader* shader = material->getShader();
    // Different materials may share a shader, and then the switch is saved.
    if (shader != getShader()) setShader(shader);
}

// Sets every per-draw input, mostly to null, so nothing from the previous draw leaks into the
// query. A new input needs a line in all three draw functions.
void IRender::drawQuery(uint8_t queryId)
{
    const Vector4 white(1.0f, 1.0f, 1.0f, 1.0f);
    setGeometry(nullptr);
    setMaterial(nullptr);
    setWorldMatrix(nullptr);
    setLightData(nullptr);
    setSkinData(nullptr);
    setUvData(nullptr);
    setDamageData(nullptr);
    setHistoryComponent(nullptr);
    setQuery(queryId);
    // The renderer gets a pointer to a local, which stays valid through the draw call below.
    setColor(&white);
    commit();
    doRenderQuery();
}

void IRender::drawIntermediate(const Matrix4* worldMatrix, IGeometry* geometry, IMaterial* material)
{
    const Vector4 white(1.0f, 1.0f, 1.0f, 1.0f);
    setWorldMatrix(worldMatrix);
    setGeometry(geometry);
    setMaterial(material);
    setLightData(nullptr);
    setSkinData(nullptr);
    setUvData(nullptr);
    setDamageData(nullptr);
    setHistoryComponent(nullptr);
    // Undoes the id an earlier drawQuery may have left.
    setQuery(NO_QUERY);
    setColor(&white);
    commit();
    doRenderIntermediate();
}

// Pointers are handed on unchecked and uncopied here, so the caller keeps the data alive until the
// call returns. A null colour is not replaced by white, unlike the fixed colour of the other two
// draws.
void IRender::drawMesh(const Matrix4* worldMatrix, const Vector4* colour, cNearData* lightData, ISkinData* skinData,
                       IUvData* uvData, IDamageData* damageData, IHistoryComponent* historyComponent,
                       IGeometry* geometry, IMaterial* material)
{
    setWorldMatrix(worldMatrix);
    setGeometry(geometry);
    setMaterial(material);
    setLightData(lightData);
    setSkinData(skinData);
    setUvData(uvData);
    setDamageData(damageData);
    setHistoryComponent(historyComponent);
    setQuery(NO_QUERY);
    setColor(colour);
    // Comes after the last setter and directly before the draw, as in the other two functions.
    commit();
    renderMesh();
}
