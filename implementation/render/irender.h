#pragma once
#include <cstdint>

#include "implementation/kernel/base.h"
#include "implementation/kernel/kernelcontext.h"
#include "platform/math/vectormath.h"

class cPerspective;
class IRenderTarget;
class IResource;
class IGeometry;
class IShader;
class ITexture;
class IMaterial;
class IObject;
struct cNearData;
class ISkinData;
class IUvData;
class IDamageData;
// The object's history component is what a draw hands on as its motion history.
class cHistoryComponent;
using IHistoryComponent = cHistoryComponent;
class ICursor;

using tRenderResult = int32_t;

// A perspective's window as the renderer sees it. The perspective owns it;
// `renderWindowData` is the renderer's own record, null until the window exists.
struct tPerspectiveWindowData {
    void* renderWindowData = nullptr;
    uint16_t width = 800;
    uint16_t height = 600;
    int32_t x = 0;
    int32_t y = 0;
    // Each update of the window shows it and gives it the keyboard focus.
    uint8_t show = 0;
    // Sizing border and maximise box, else a fixed frame.
    uint8_t resizable = 0;
};

// The one renderer. Other code calls its operations by position, so the order
// of the declarations below is part of the contract (destroy, print and echo
// are cBase's destructor, print and echo).
class IRender : public cBase {
public:
    static constexpr uint8_t MAX_TEXTURE_CHANNEL = 16;
    static constexpr uint8_t NO_BLEND_MODE = 255;
    static constexpr uint8_t NO_QUERY = 255;

    IRender() { classId = ClassID::RENDER; }

    virtual void createRenderWindow(tPerspectiveWindowData* window, cPerspective* perspective) = 0; // 3
    virtual void updateRenderWindow(tPerspectiveWindowData* window) = 0;
    virtual void destroyRenderWindow(tPerspectiveWindowData* window) = 0;
    virtual tRenderResult createVideoTexture(uint16_t width, uint16_t height) = 0;
    virtual tRenderResult renderVideoFrame(const void* pixels) = 0;
    virtual void releaseVideoTexture() = 0;
    virtual IRenderTarget* createRenderTarget(uint16_t width, uint16_t height, int32_t x, int32_t y, int32_t type) = 0;
    virtual void resizeRenderTarget(IRenderTarget* target, uint16_t width, uint16_t height, int32_t x, int32_t y) = 0;
    virtual void linkRenderTargets(IRenderTarget* target, int32_t index, int32_t count, IRenderTarget** list) = 0;
    virtual void setRenderTarget(IRenderTarget* target) = 0;
    virtual void destroyRenderTarget(IRenderTarget* target) = 0; // 13
    virtual void setViewMatrix(const Matrix4* matrix) = 0;
    virtual void setProjectionMatrix(const Matrix4* matrix) = 0;
    virtual void setShadowMatrix(const Matrix4* matrix, uint8_t split) = 0;
    virtual void setFullscreen(bool on) = 0;
    virtual void setVSync(bool on) = 0;
    virtual void beginRenderWindow(tPerspectiveWindowData* window) = 0;
    virtual void displayRenderTarget(IRenderTarget* target) = 0; // 20
    virtual void displayScreenMesh(ICursor* object) = 0;
    virtual void present() = 0;
    virtual void bindRenderTarget(IRenderTarget* target) = 0;
    virtual void unBindRenderTarget(IRenderTarget* target) = 0;
    virtual void bindGeometry(IGeometry* geometry) = 0; // 25
    virtual void unbindGeometry(IGeometry* geometry) = 0;
    virtual void unbindShader(IShader* shader) = 0;
    virtual void setFov(float radians) = 0;
    virtual float getFov() = 0;
    virtual void setShadowZBias(float bias) = 0; // 30
    virtual void setFogColor(float r, float g, float b) = 0;
    virtual void setSkyFog(float distance, float height, float start) = 0;
    virtual void setObjectFog(float distance, float height, float start) = 0;
    virtual void setFade(float fade) = 0;
    virtual void setBloom(float factor, float minimum, float maximum) = 0; // 35
    virtual void setSpecularBloom(float factor, float minimum, float maximum) = 0;
    virtual void setColorFactors(float colorFactor, float colorCorrectFactor) = 0;
    virtual void setMotionBlurFactor(float factor) = 0;
    virtual void setGlobalVertexColorBlend(float blend) = 0;
    virtual void setDepthBiasScale(float scale) = 0; // 40
    virtual void takeScreenshot(const char* name) = 0;
    virtual void saveRenderTargetTextureToFile(IRenderTarget* target, const char* fileName) = 0;
    virtual void setFrameCapture(bool on) = 0;
    virtual void setShadowHardness(float hardness, float fadeFactor) = 0;
    virtual uint8_t addVertexToQuery(const Vector3* position, IRenderTarget* target) = 0; // 45
    virtual void removeQueryVertex(uint8_t id, IRenderTarget* target) = 0;
    virtual void refreshQueryVertex(uint8_t id, const Vector3* position) = 0;
    virtual bool vertexIsVisible(uint8_t id) = 0;
    virtual void setClearColor(uint8_t r, uint8_t g, uint8_t b) = 0;
    virtual void shareDepthBuffer(IResource* owner, IResource* user) = 0; // 50
    virtual void setMotionBlurFrozen(bool frozen) = 0;
    virtual float getAspectRatio() = 0;
    virtual void setDepthOfField(float focusDepth, float focalLength, float scale, float maxCircleOfConfusion) = 0;
    virtual void setColorWriteMask(bool r, bool g, bool b, bool a) = 0;
    virtual void setSplitDistances(const Vector4* distances) = 0; // 55
    virtual tRenderResult clearDepth() = 0;
    virtual IRenderTarget* getDisplayOverlay() = 0;
    virtual void setShadowMapDepthBias(float bias, float slopeScale) = 0;
    virtual void setInputTexture(ITexture* texture) = 0;
    virtual void setShadowSplitTexture0(ITexture* texture) = 0; // 60
    virtual void setShadowSplitTexture1(ITexture* texture) = 0;
    virtual void setShadowSplitTexture2(ITexture* texture) = 0;
    virtual void setChannelSampleOffset(const Vector3* offset) = 0;
    virtual void setCullingEnabled(bool enabled) = 0;
    virtual void reserved0(uint32_t value) = 0; // 65
    virtual void reserved1(uint32_t value) = 0;
    virtual void bindShader(IShader* shader) = 0;
    virtual void bindTexture(ITexture* texture) = 0;
    virtual void unbindTexture(ITexture* texture) = 0;
    virtual void setMaterialParameters(IMaterial* material) = 0; // 70
    virtual void setShader(IShader* shader) = 0;
    virtual IMaterial* getMaterial() = 0;
    virtual IShader* getShader() = 0;
    virtual void setBlendMode(uint8_t mode) = 0;
    virtual uint8_t getBlendMode() = 0; // 75
    virtual void setAlphaTestEnable(bool on) = 0;
    virtual void setAlphaBlendEnable(bool on) = 0;
    virtual void setBlendFactors(int32_t source, int32_t destination) = 0;
    virtual void setColorWriteEnable(uint8_t mask) = 0;
    virtual void setCullMode(int32_t mode) = 0; // 80
    virtual void setDepthBias(float bias) = 0;
    virtual void setSlopeScaleDepthBias(float bias) = 0;
    virtual void setZEnable(bool on) = 0;
    virtual void setZWriteEnable(bool on) = 0;
    virtual void setAlphaFunc(int32_t function, uint8_t reference) = 0; // 85
    virtual void setLighting(bool on) = 0;
    virtual ITexture* getChannelTexture(uint8_t channel) = 0;
    virtual void setChannelTexture(uint8_t channel, ITexture* texture) = 0;
    virtual void setSamplerFilter(uint8_t channel, int32_t magnification, int32_t minification, int32_t mip) = 0;
    virtual void setSamplerAddress(uint8_t channel, int32_t mode) = 0; // 90
    virtual void setWorldMatrix(const Matrix4* matrix) = 0;
    virtual void setColor(const Vector4* rgba) = 0;
    virtual void setGeometry(IGeometry* geometry) = 0;
    virtual void setLightData(cNearData* lights) = 0;
    virtual void setSkinData(ISkinData* skin) = 0; // 95
    virtual void setUvData(IUvData* uv) = 0;
    virtual void setDamageData(IDamageData* damage) = 0;
    virtual void setHistoryComponent(IHistoryComponent* history) = 0;
    virtual void setQuery(uint8_t id) = 0;
    virtual void commit() = 0; // 100
    virtual void renderMesh() = 0;
    virtual void doRenderIntermediate() = 0;
    virtual void doRenderQuery() = 0; // 103
    // Whether a draw has sampled this shadow split's depth since the last
    // ask: a split that no surface reads need not draw its casters. A
    // renderer that cannot tell answers yes.
    virtual bool takeShadowSplitRead(ITexture* depth)
    {
        (void)depth;
        return true;
    }
    // The pixels of the current target that its pass drew on, [x0, x1) x
    // [y0, y1) (empty when x0 >= x1): the next pass on a sun split then
    // clears only those, since the rest still holds the last clear. A
    // renderer that cannot use it clears the whole target.
    virtual void setDrawnRect(uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1)
    {
        (void)x0;
        (void)y0;
        (void)x1;
        (void)y1;
    }

    // Material, texture and draw helpers, the same for every renderer: they
    // keep nothing themselves and reach the device only through the
    // operations above, in the fixed order of one draw.
    void bindMaterial(IMaterial* material);
    void unbindMaterial(IMaterial* material);
    void setMaterial(IMaterial* material);
    void setTexture(ITexture* texture, uint8_t channel);
    void drawQuery(uint8_t queryId);
    void drawIntermediate(const Matrix4* worldMatrix, IGeometry* geometry, IMaterial* material);
    void drawMesh(const Matrix4* worldMatrix, const Vector4* colour, cNearData* lightData, ISkinData* skinData,
                  IUvData* uvData, IDamageData* damageData, IHistoryComponent* historyComponent, IGeometry* geometry,
                  IMaterial* material);
};

// The renderer's kernel-context slot, null while no renderer exists.
inline IRender* getRender()
{
    return kernelContext ? kernelService<IRender>(ClassID::RENDER) : nullptr;
}
