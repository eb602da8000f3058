#pragma once
#include <cstdint>

#include "implementation/base/settingstargets.h"
#include "implementation/kernel/countedarray.h"
#include "implementation/render/drawdata.h"
#include "implementation/render/irender.h"
#include "platform/d3d9/d3dx9.h"
#include "platform/window/window.h"

class cWin32DX9RenderResourceContainer;

// The renderer's record of a device window.
struct tSimpleRenderWindowData {
    platform::tWindowHandle hwnd;
    IDirect3DSwapChain9* swapChain;
    float width;
    float height;
};

// Render data of a bound texture.
struct cWin32DX9TextureRenderData {
    enum : uint32_t { NORMAL = 0, CUBE = 1, VOLUME = 2, FLOAT_RENDER_TARGET = 3 };
    enum : uint32_t { FLAG_CLAMP = 1 };
    IDirect3DBaseTexture9* texture;
    uint32_t type;
    uint32_t flags;
};

// Render data of a bound render target.
struct tRenderTargetRenderData {
    IDirect3DSurface9* colourSurface;
    IDirect3DSurface9* depthSurface;
    IDirect3DVertexBuffer9* quad;
    tRenderTargetRenderData* depthLink;
    // What the last pass on a sun split drew on, when it said (drawnKnown).
    uint16_t drawn[4];
    uint8_t drawnKnown;
};

// Geometry binding and emitter draws: render data of a bound geometry.
struct tGeometryRenderData {
    IDirect3DVertexBuffer9* vertexBuffer;
    IDirect3DVertexDeclaration9* declaration;
    uint32_t stride;
    // Null when the geometry has no indices.
    IDirect3DIndexBuffer9* indexBuffer;
};

// Shader binding: the stage whose constant table a constant is uploaded
// through, and the form of the upload.
enum : uint8_t { STAGE_VERTEX = 0, STAGE_PIXEL = 1, STAGE_NONE = 2 };
enum : uint8_t {
    FORM_MATRIX = 0,
    FORM_VECTOR = 1,
    FORM_FLOAT = 2,
    FORM_FLOAT_ARRAY = 3,
    FORM_MATRIX_ARRAY = 4,
    FORM_RAW = 5,
    FORM_SAMPLER = 6,
    FORM_NONE = 7
};
// The constants every shader may declare, in number order: the enum name, the
// name a shader declares it by, the stage whose table uploads it (VS, PS, or
// NO for none) and the upload form (M matrix, V vector, F float, FA float
// array, MA matrix array, RAW bytes, S sampler, NONE). This one list makes
// the numbers and the table below.
#define KORVANE_SHADER_CONSTANTS(X) \
    X(CONST_MAT_VIEW, "matView", VS, M) \
    X(CONST_LIGHT1_VECTOR, "light1Vector", VS, V) \
    X(CONST_LIGHT1_COLOR, "light1Color", VS, V) \
    X(CONST_MAT_WORLD_VIEW_INV, "matWorldViewINV", VS, M) \
    X(CONST_CAM_POS, "camPos", VS, V) \
    X(CONST_MAT_WORLD, "matWorld", VS, M) \
    X(CONST_POINT_LIGHT1_VECTOR, "pointLight1Vector", VS, V) \
    X(CONST_POINT_LIGHT2_VECTOR, "pointLight2Vector", VS, V) \
    X(CONST_POINT_LIGHT3_VECTOR, "pointLight3Vector", VS, V) \
    X(CONST_POINT_LIGHT1_ENERGY, "pointLight1Energy", VS, F) \
    X(CONST_POINT_LIGHT1_COLOR, "pointLight1Color", VS, V) \
    X(CONST_POINT_LIGHT1_ATTENUATION, "pointLight1Attenuation", VS, V) \
    X(CONST_POINT_LIGHT2_ENERGY, "pointLight2Energy", VS, F) \
    X(CONST_POINT_LIGHT2_COLOR, "pointLight2Color", VS, V) \
    X(CONST_POINT_LIGHT2_ATTENUATION, "pointLight2Attenuation", VS, V) \
    X(CONST_POINT_LIGHT3_ENERGY, "pointLight3Energy", VS, F) \
    X(CONST_POINT_LIGHT3_COLOR, "pointLight3Color", VS, V) \
    X(CONST_POINT_LIGHT3_ATTENUATION, "pointLight3Attenuation", VS, V) \
    X(CONST_LIGHT_COLOR, "lightColor", VS, V) \
    X(CONST_HORZ_TAP_OFFS, "horzTapOffs", PS, RAW) \
    X(CONST_VERT_TAP_OFFS, "vertTapOffs", PS, RAW) \
    X(CONST_SHADOW_HARDNESS, "shadowHardness", VS, F) \
    X(CONST_SHADOW_FADE_FACTOR, "shadowFadeFactor", VS, F) \
    X(CONST_GRAD_TABLE, "gradTable", VS, RAW) \
    X(CONST_MATERIAL_HARDNESS, "materialHardness", PS, F) \
    X(CONST_MATERIAL_REFLECTION, "materialReflection", PS, F) \
    X(CONST_FOG_COLOR, "fogColor", VS, V) \
    X(CONST_SKY_FOG_DISTANCE, "skyFogDistance", PS, F) \
    X(CONST_SKY_FOG_HEIGHT, "skyFogHeight", PS, F) \
    X(CONST_OBJECT_FOG_DISTANCE, "objectFogDistance", PS, F) \
    X(CONST_OBJECT_FOG_HEIGHT, "objectFogHeight", PS, F) \
    X(CONST_BLOOM_FACTOR, "bloomFactor", PS, F) \
    X(CONST_BLOOM_MIN, "bloomMin", PS, F) \
    X(CONST_BLOOM_MAX, "bloomMax", PS, F) \
    X(CONST_DETAIL_SCALE_X, "detailScaleX", VS, F) \
    X(CONST_DETAIL_SCALE_Y, "detailScaleY", VS, F) \
    X(CONST_OBJECT_FOG_START, "objectFogStart", PS, F) \
    X(CONST_SKY_FOG_START, "skyFogStart", PS, F) \
    X(CONST_MATERIAL_SPECULAR, "materialSpecular", VS, V) \
    X(CONST_COLOR_FACTOR, "colorFactor", PS, F) \
    X(CONST_COLOR_CORRECT_FACTOR, "colorCorrectFactor", PS, F) \
    X(CONST_RIM_STRENGTH, "rimStrength", PS, F) \
    X(CONST_RIM_SPECULAR, "rimSpecular", PS, F) \
    X(CONST_MAT_SHADOW_VIEW_PROJ, "matShadowViewProj", VS, M) \
    X(CONST_VISIBILITY, "visibility", PS, F) \
    X(CONST_OCCLUSION_QUERY, "occlusionQuery", NO, NONE) /* never uploaded */ \
    X(CONST_MAT_BONE_WORLD, "matBoneWorld", VS, MA) \
    X(CONST_PREV_MAT_WORLD, "prevMatWorld", NO, NONE) /* queued, never uploaded */ \
    X(CONST_PREV_MAT_VIEW, "prevMatView", VS, M) \
    X(CONST_MAT_PROJ, "matProj", VS, M) \
    X(CONST_DELTA_TIME, "deltaTime", PS, F) \
    X(CONST_MOTION_BLUR_FACTOR, "motionBlurFactor", PS, F) \
    X(CONST_RENDERTARGET_UV_MAX, "rendertargetUvMax", PS, V) \
    X(CONST_SPECULAR_BLOOM_FACTOR, "specularBloomFactor", PS, F) \
    X(CONST_SPECULAR_BLOOM_MIN, "specularBloomMin", PS, F) \
    X(CONST_SPECULAR_BLOOM_MAX, "specularBloomMax", PS, F) \
    X(CONST_DISTANT_LIGHT1_VECTOR, "distantLight1Vector", VS, V) \
    X(CONST_DISTANT_LIGHT1_POSITION, "distantLight1Position", VS, V) \
    X(CONST_DISTANT_LIGHT1_ENERGY, "distantLight1Energy", VS, F) \
    X(CONST_DISTANT_LIGHT1_COLOR, "distantLight1Color", VS, V) \
    X(CONST_DISTANT_LIGHT1_ATTENUATION, "distantLight1Attenuation", VS, V) \
    X(CONST_DISTANT_LIGHT2_VECTOR, "distantLight2Vector", VS, V) \
    X(CONST_DISTANT_LIGHT2_POSITION, "distantLight2Position", VS, V) \
    X(CONST_DISTANT_LIGHT2_ENERGY, "distantLight2Energy", VS, F) \
    X(CONST_DISTANT_LIGHT2_COLOR, "distantLight2Color", VS, V) \
    X(CONST_DISTANT_LIGHT2_ATTENUATION, "distantLight2Attenuation", VS, V) \
    X(CONST_SPECULAR_LIGHT_VECTOR, "specularLightVector", VS, V) \
    X(CONST_SPECULAR_LIGHT_POSITION, "specularLightPosition", VS, V) \
    X(CONST_SPECULAR_LIGHT_ENERGY, "specularLightEnergy", VS, F) \
    X(CONST_SPECULAR_LIGHT_COLOR, "specularLightColor", VS, V) \
    X(CONST_SPECULAR_LIGHT_ATTENUATION, "specularLightAttenuation", VS, V) \
    X(CONST_VERTEX_COLOR_BLEND, "vertexColorBlend", VS, F) \
    X(CONST_SPECULAR_GLOW_FACTOR, "specularGlowFactor", VS, F) \
    X(CONST_MAT_SCREEN_ALIGNED, "matScreenAligned", VS, M) \
    X(CONST_MATERIAL_DIFFUSE, "materialDiffuse", VS, V) \
    X(CONST_MAT_SHADOW_VIEW_PROJ_SPLIT1, "matShadowViewProjSplit1", VS, M) \
    X(CONST_MAT_SHADOW_VIEW_PROJ_SPLIT2, "matShadowViewProjSplit2", VS, M) \
    X(CONST_MAT_SHADOW_VIEW_PROJ_SPLIT3, "matShadowViewProjSplit3", VS, M) \
    X(CONST_MAT_SHADOW_VIEW_PROJ_SPLIT4, "matShadowViewProjSplit4", VS, M) \
    X(CONST_SPLIT_DISTANCES, "splitDistances", VS, V) \
    X(CONST_MAT_VIEW_PS, "matViewPS", PS, M) \
    X(CONST_RIM_REFLECTION, "rimReflection", PS, F) \
    X(CONST_FADE, "fade", PS, F) \
    X(CONST_DEPTH_RENDER_TARGET_UV_MAX, "depthRenderTargetUvMax", PS, V) \
    X(CONST_MATERIAL_REFLECTION_FACTOR, "materialReflectionFactor", PS, F) \
    X(CONST_STENCIL_VALUE, "stencilValue", PS, F) \
    X(CONST_MOTION_BLUR_MATRICES, "motionBlurMatrices", PS, MA) \
    X(CONST_INV_PROJ_VIEW, "invProjView", PS, M) \
    X(CONST_DAMAGE_WEIGHTS, "damageWeights", VS, FA) \
    X(CONST_MATERIAL_NORMALMAP_TILE, "materialNormalmapTile", PS, F) \
    X(CONST_FOCAL_LEN, "focalLen", PS, F) \
    X(CONST_Z_FOCUS, "Zfocus", PS, F) \
    X(CONST_MAX_COC, "maxCoC", PS, F) \
    X(CONST_DOF_SCALE, "dofScale", PS, F) \
    X(CONST_RENDERTARGET_SIZE, "rendertargetSize", VS, V) \
    X(CONST_UV_OFFSET, "uvOffset", PS, V) \
    X(CONST_SCREEN_POS_TO_GRAY_BUFFER_POS_MATRIX, "screenPosToGrayBufferPosMatrix", PS, M) \
    X(CONST_SHADOW_ZBIAS, "shadowZBias", PS, F) \
    X(CONST_SCREEN_POS_TO_GRAY_CAMERA_POS_MATRIX, "screenPosToGrayCameraPosMatrix", PS, M) \
    /* a second handle of the one before, never uploaded */ \
    X(CONST_SCREEN_POS_TO_GRAY_CAMERA_POS_MATRIX_SECOND, "screenPosToGrayCameraPosMatrix", NO, NONE) \
    X(CONST_TEX0, "tex0", PS, S) \
    X(CONST_TEX1, "tex1", PS, S) \
    X(CONST_TEX2, "tex2", PS, S) \
    X(CONST_TEX3, "tex3", PS, S) \
    X(CONST_TEX4, "tex4", PS, S) \
    X(CONST_TEX5, "tex5", PS, S) \
    X(CONST_TEX6, "tex6", PS, S) \
    X(CONST_TEX7, "tex7", PS, S) \
    X(CONST_TEX8, "tex8", PS, S) \
    X(CONST_TEX9, "tex9", PS, S) \
    X(CONST_TEX10, "tex10", PS, S) \
    X(CONST_TEX11, "tex11", PS, S) \
    X(CONST_TEX12, "tex12", PS, S) \
    X(CONST_TEX13, "tex13", PS, S) \
    X(CONST_TEX14, "tex14", PS, S) \
    X(CONST_TEX15, "tex15", PS, S) \
    X(CONST_TEXEL_OFFSET, "texelOffset", PS, V) \
    X(CONST_CHANNEL_SAMPLE_OFFSET, "channelSampleOffset", PS, V)

enum : uint32_t {
#define KORVANE_SHADER_CONSTANT_ENUMERATOR(id, name, stage, form) id,
    KORVANE_SHADER_CONSTANTS(KORVANE_SHADER_CONSTANT_ENUMERATOR)
#undef KORVANE_SHADER_CONSTANT_ENUMERATOR
    NUM_PREDEFINED_CONSTANTS
};
static_assert(CONST_TEX0 == 100 && CONST_TEX15 == 115 && NUM_PREDEFINED_CONSTANTS == 118,
              "a row added or dropped in the middle shifts every number after it");

// Name, stage and upload form of each constant, by number.
struct tPredefinedConstant {
    const char* name;
    uint8_t stage;
    uint8_t form;
};
extern const tPredefinedConstant predefinedConstants[NUM_PREDEFINED_CONSTANTS];
// The noise gradients behind "gradTable": 24 four-component values.
extern const float gradTable[96];

// Render data of a bound shader: its programs, constant tables, the handle of
// every predefined constant it declares and the queue of changed constants.
struct tShaderRenderData {
    IDirect3DVertexShader9* vertexShader;
    IDirect3DPixelShader9* pixelShader;
    ID3DXConstantTable* vertexTable;
    ID3DXConstantTable* pixelTable;
    D3DXHANDLE handles[NUM_PREDEFINED_CONSTANTS];
    uint8_t notQueued[NUM_PREDEFINED_CONSTANTS];
    uint32_t queue[NUM_PREDEFINED_CONSTANTS];
    uint32_t queueCount;
};

// The built-in programs, in compile order.
enum class eBuiltInShader : uint8_t { DISPLAY = 0, VIDEO = 1, FADE = 2, ERROR = 3, CLEAR = 4, COUNT = 5 };

// The one renderer, over Direct3D 9.
class cWin32DX9Render : public IRender, public IRenderSettings {
public:
    static constexpr uint32_t FRAME_COUNTER_WRAP = 40000;
    static constexpr uint32_t MAX_QUERY = 100;
    static constexpr uint32_t MAX_RESET_ATTEMPTS = 100;
    static constexpr uint32_t STYLE_RESIZABLE = 0x00CF0000;
    static constexpr uint32_t STYLE_FIXED = 0x00CA0000;
    static constexpr uint32_t STYLE_POPUP = 0x80000000;
    static constexpr uint32_t MAX_MOTION_BLUR_MATRICES = 30;

    cWin32DX9Render();
    ~cWin32DX9Render() override;
    void print() override;

    void createRenderWindow(tPerspectiveWindowData* window, cPerspective* perspective) override;
    void updateRenderWindow(tPerspectiveWindowData* window) override;
    void destroyRenderWindow(tPerspectiveWindowData* window) override;
    tRenderResult createVideoTexture(uint16_t width, uint16_t height) override;
    tRenderResult renderVideoFrame(const void* pixels) override;
    void releaseVideoTexture() override;
    IRenderTarget* createRenderTarget(uint16_t width, uint16_t height, int32_t x, int32_t y, int32_t type) override;
    void resizeRenderTarget(IRenderTarget* target, uint16_t width, uint16_t height, int32_t x, int32_t y) override;
    void linkRenderTargets(IRenderTarget*, int32_t, int32_t, IRenderTarget**) override {}
    void setRenderTarget(IRenderTarget* target) override;
    void destroyRenderTarget(IRenderTarget* target) override;
    void setViewMatrix(const Matrix4* matrix) override;
    void setProjectionMatrix(const Matrix4* matrix) override;
    void setShadowMatrix(const Matrix4* matrix, uint8_t split) override;
    void setFullscreen(bool on) override;
    void setVSync(bool on) override;
    void beginRenderWindow(tPerspectiveWindowData* window) override;
    void displayRenderTarget(IRenderTarget* target) override;
    void displayScreenMesh(ICursor* object) override;
    void present() override;
    void bindRenderTarget(IRenderTarget* target) override;
    void unBindRenderTarget(IRenderTarget* target) override;
    void bindGeometry(IGeometry* geometry) override;
    void unbindGeometry(IGeometry* geometry) override;
    void unbindShader(IShader* shader) override;
    void setFov(float radians) override { fov = radians; }
    float getFov() override { return fov; }
    void setShadowZBias(float bias) override;
    void setFogColor(float r, float g, float b) override;
    void setSkyFog(float distance, float height, float start) override;
    void setObjectFog(float distance, float height, float start) override;
    void setFade(float value) override;
    void setBloom(float factor, float minimum, float maximum) override;
    void setSpecularBloom(float factor, float minimum, float maximum) override;
    void setColorFactors(float colorFactor, float colorCorrectFactor) override;
    void setMotionBlurFactor(float factor) override;
    void setGlobalVertexColorBlend(float blend) override;
    void setDepthBiasScale(float scale) override { depthBiasScale = scale; }
    void takeScreenshot(const char* name) override;
    void saveRenderTargetTextureToFile(IRenderTarget* target, const char* fileName) override;
    void setFrameCapture(bool on) override;
    void setShadowHardness(float hardness, float fadeFactor) override;
    uint8_t addVertexToQuery(const Vector3* position, IRenderTarget* target) override;
    void removeQueryVertex(uint8_t id, IRenderTarget* target) override;
    void refreshQueryVertex(uint8_t id, const Vector3* position) override;
    bool vertexIsVisible(uint8_t id) override;
    void setClearColor(uint8_t r, uint8_t g, uint8_t b) override;
    void shareDepthBuffer(IResource* owner, IResource* user) override;
    void setMotionBlurFrozen(bool frozen) override { motionBlurFrozen = frozen ? 1 : 0; }
    float getAspectRatio() override;
    void setDepthOfField(float focusDepth, float focalLength, float scale, float maxCircleOfConfusion) override;
    void setColorWriteMask(bool r, bool g, bool b, bool a) override;
    void setSplitDistances(const Vector4* distances) override;
    tRenderResult clearDepth() override;
    IRenderTarget* getDisplayOverlay() override { return nullptr; }
    void setShadowMapDepthBias(float bias, float slopeScale) override;
    void setInputTexture(ITexture* texture) override { inputTextures[0] = texture; }
    void setShadowSplitTexture0(ITexture* texture) override { inputTextures[1] = texture; }
    void setShadowSplitTexture1(ITexture* texture) override { inputTextures[2] = texture; }
    void setShadowSplitTexture2(ITexture* texture) override { inputTextures[3] = texture; }
    bool takeShadowSplitRead(ITexture* depth) override;
    void setDrawnRect(uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1) override;
    void setChannelSampleOffset(const Vector3* offset) override;
    void setCullingEnabled(bool enabled) override { cullingEnabled = enabled ? 1 : 0; }
    void reserved0(uint32_t) override {}
    void reserved1(uint32_t) override {}
    void bindShader(IShader* shader) override;
    void bindTexture(ITexture* texture) override;
    void unbindTexture(ITexture* texture) override;
    void setMaterialParameters(IMaterial* material) override;
    void setShader(IShader* shader) override;
    IMaterial* getMaterial() override { return activeMaterial; }
    IShader* getShader() override { return activeShader; }
    void setBlendMode(uint8_t mode) override { blendMode = mode; }
    uint8_t getBlendMode() override { return blendMode; }
    void setAlphaTestEnable(bool on) override;
    void setAlphaBlendEnable(bool on) override;
    void setBlendFactors(int32_t source, int32_t destination) override;
    void setColorWriteEnable(uint8_t mask) override;
    void setCullMode(int32_t mode) override;
    void setDepthBias(float bias) override;
    void setSlopeScaleDepthBias(float bias) override;
    void setZEnable(bool on) override;
    void setZWriteEnable(bool on) override;
    void setAlphaFunc(int32_t function, uint8_t reference) override;
    void setLighting(bool on) override;
    ITexture* getChannelTexture(uint8_t channel) override;
    void setChannelTexture(uint8_t channel, ITexture* texture) override;
    void setSamplerFilter(uint8_t channel, int32_t magnification, int32_t minification, int32_t mip) override;
    void setSamplerAddress(uint8_t channel, int32_t mode) override;
    void setWorldMatrix(const Matrix4* matrix) override;
    void setColor(const Vector4* rgba) override;
    void setGeometry(IGeometry* geometry) override;
    void setLightData(cNearData* lights) override;
    void setSkinData(ISkinData* skin) override;
    void setUvData(IUvData* uv) override;
    void setDamageData(IDamageData* damage) override;
    void setHistoryComponent(IHistoryComponent* history) override;
    void setQuery(uint8_t id) override;
    void commit() override;
    void renderMesh() override;
    void doRenderIntermediate() override;
    void doRenderQuery() override;

    // The options' settings.
    void setFieldOfView(float radians) override { setFov(radians); }
    void setShadowParameters(float hardness, float fadeFactor) override { setShadowHardness(hardness, fadeFactor); }
    void setShadowDepthBias(float bias, float slopeScale) override { setShadowMapDepthBias(bias, slopeScale); }

    // Releases and re-creates every device object of the renderer.
    void reset();

    // Draws a texture through the display shader as the given screen quad
    // (4 vertices of x, y, z, u, v in strip order, 20 bytes each).
    void displayTexture(cWin32DX9TextureRenderData* texture, IDirect3DVertexBuffer9* quad);
    // The screen quad of a target at (x, y) of size w x h whose texture is
    // pw x ph: pixel centres on integers, as the device samples them.
    uint32_t targetSide(uint32_t side) const;
    static void buildScreenQuad(float out[20], float x, float y, float w, float h, float pw, float ph);
    // Queues a predefined constant on the active shader.
    void queueConstant(uint32_t constant);

    // Render-target device resources: a target's surfaces at its power-of-two
    // size (sub targets recursively), and the fade pass of a multi-target.
    void createRenderTargetInternal(uint32_t width, uint32_t height, IRenderTarget* target);
    void runFadePass(IRenderTarget* target);
    // After the container released every device object: drops the targets'
    // texture pointers that went with them.
    void forgetRenderTargetDeviceObjects();

    // Geometry binding and emitter draws: the three emitter kinds whose
    // vertices are rebuilt in the current geometry's vertex buffer each draw,
    // the upload of a dynamic geometry's changed vertices, and the error
    // material and geometry every window and reset binds.
    void renderMeshPolygonEmitter();
    void renderMeshParticle();
    void renderMeshSparkEmitter();
    void updateDynamicGeometry(IGeometry* geometry);
    void bindErrorResources();
    void unbindErrorResources();

    // Shader binding: fills the handles still null from one stage's table
    // (a name the vertex stage already has is an error when this table has it
    // too); the record form resets the record and reads both of its tables.
    void setupPredefinedConstantHandles(ID3DXConstantTable* table, D3DXHANDLE* handles);
    void setupPredefinedConstantHandles(tShaderRenderData* data);
    // A record's queue and flags as a new record has them; the four device
    // pointers are left as they are.
    static void resetShaderRecord(tShaderRenderData* data);

    // Draw protocol: what the current draw hands to the shaders.
    uint8_t getMotionBlurMatricesInUse() const { return motionBlurMatricesInUse; }
    float getStencilValue() const { return stencilValue; }
    const D3DMATRIX& getPreviousWorld() const { return previousWorld; }
    const D3DMATRIX& getWorld() const { return world; }

    IDirect3DDevice9* getDevice() const { return device; }
    IDirect3D9* getDirect3D() const { return d3d; }

    // Dynamic textures, screenshots and frame capture: the upload of a
    // texture's changed pixels, done when a channel takes the texture.
    void updateDynamicTexture(ITexture* texture);
    bool getFrameCapture() const { return frameCapture != 0; }

    // Occlusion queries: every point's pixel count, collected by present.
    void updateQueryResults();
    uint8_t getQueryCount() const { return nQuery; }

    // Scene parameters and camera motion blur, as the constants read them.
    const D3DMATRIX& getView() const { return view; }
    const D3DMATRIX& getPreviousView() const { return previousView; }
    const D3DMATRIX& getProjection() const { return projection; }
    const D3DMATRIX& getShadowMatrix(uint8_t split) const { return shadowMatrices[split & 3]; }
    const D3DXMATRIX& getMotionBlurMatrix(uint8_t index) const { return motionBlurMatrices[index % MAX_MOTION_BLUR_MATRICES]; }
    const D3DXMATRIX& getCameraMotionBlurMatrix(uint8_t index) const { return cameraMotionBlurMatrices[index % 3]; }
    float getShadowHardnessValue() const { return shadowHardness; }
    float getShadowFadeFactor() const { return shadowFadeFactor; }
    cWin32DX9RenderResourceContainer* getResourceContainer() const { return resources; }
    uint32_t getFrameCounter() const { return frameCounter; }
    uint32_t getCompileFlags() const { return compileFlags; }
    D3DCOLOR getClearColor() const { return clearColor; }
    const D3DPRESENT_PARAMETERS& getPresentParameters() const { return presentParameters; }
    uint8_t getWindowCount() const { return windows.count; }
    bool hasBuiltInShader(eBuiltInShader which) const;
    tShaderRenderData* getVideoShader() const { return videoShader; }
    uint16_t getVideoTextureWidth() const { return videoTextureWidth; }
    uint16_t getVideoTextureHeight() const { return videoTextureHeight; }
    IDirect3DVertexBuffer9* getVideoQuad() const { return videoQuad; }
    IDirect3DTexture9* getVideoTexture() const { return videoTexture; }
    ITexture* getPlaceholder(uint8_t index) const { return placeholders[index]; }

    // Test seams: the wait between reset attempts, and a replacement source
    // for one built-in program (null restores the built-in text).
    using tSleep = void (*)(uint32_t milliseconds);
    static void setResetSleep(tSleep sleep);
    static void overrideBuiltInShaderSource(eBuiltInShader which, const char* source);

private:
    struct tStateCache {
        float depthBias;
        float slopeScaleDepthBias;
        uint8_t alphaTest;
        uint8_t alphaRef;
        uint8_t alphaBlend;
        uint8_t colorWrite;
        uint32_t alphaFunc;
        uint32_t srcBlend;
        uint32_t destBlend;
        uint32_t cullMode;
        uint8_t zEnable;
        uint8_t zWrite;
        uint8_t lighting;
    };
    struct tSamplerCache {
        uint32_t magFilter;
        uint32_t minFilter;
        uint32_t mipFilter;
        uint32_t address;
    };
    struct tMaterialValues {
        float reflection, hardness;
        float diffuse[3];
        float color[4];
        float specular[4];
        float detailScale[2];
        float rimStrength, rimSpecular, vertexColorBlend, specularGlow, rimReflection, reflectionFactor;
        float normalmapTile;
    };

    void resetStateCache();
    void invalidateChannels();
    void releaseBuiltInShaders();
    void compileBuiltInShaders();
    bool compileProgram(eBuiltInShader which, IDirect3DVertexShader9** vs, IDirect3DPixelShader9** ps,
                        ID3DXConstantTable** vsTable, ID3DXConstantTable** psTable);
    void releaseShaderRecord(tShaderRenderData* data);
    void createQueryResources();
    void setScreenProjection(ID3DXConstantTable* table, float width, float height);
    void uploadConstant(tShaderRenderData* data, uint32_t constant);
    int32_t currentTargetType() const;
    void deviceCreationFailed(HRESULT result);
    void sendRenderState(D3DRENDERSTATETYPE state, DWORD value);
    // Scene parameters: whether this view update advances the camera motion blur.
    bool motionBlurActive() const;
    // Stream 0 and the declaration no longer hold the current geometry's
    // buffers: the next setGeometry sets them again whatever it was given.
    void forgetGeometryStreams();
    // Draws a screen quad (x, y, z, u, v, 20 bytes a vertex, in strip order)
    // with the shaders and states already set.
    void drawScreenQuad(IDirect3DVertexBuffer9* quad);

    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    D3DPRESENT_PARAMETERS presentParameters{};
    D3DCAPS9 caps{};
    IDirect3DSurface9* defaultColourSurface = nullptr;
    IDirect3DSurface9* defaultDepthSurface = nullptr;
    uint8_t renderTargetCount = 0;
    uint8_t frameCapture = 0;
    uint8_t nQuery = 0;

    D3DMATRIX projection{}, view{}, previousView{}, motionBlurView{}, motionBlurProjection{}, world{}, previousWorld{};
    D3DMATRIX screenAligned{};
    D3DMATRIX shadowMatrices[4]{};
    float splitDistances[4] = {0, 0, 0, 0};

    IDirect3DVertexShader9* displayVS = nullptr;
    IDirect3DPixelShader9* displayPS = nullptr;
    ID3DXConstantTable* displayVSTable = nullptr;
    tShaderRenderData* videoShader = nullptr;
    tShaderRenderData* fadeShader = nullptr;
    float channelSampleOffset[3] = {0, 0, 0};
    IDirect3DVertexShader9* errorVS = nullptr;
    IDirect3DPixelShader9* errorPS = nullptr;
    ID3DXConstantTable* errorVSTable = nullptr;
    IDirect3DVertexShader9* clearVS = nullptr;
    IDirect3DPixelShader9* clearPS = nullptr;
    ID3DXConstantTable* clearVSTable = nullptr;

    IDirect3DVertexBuffer9* videoQuad = nullptr;
    IDirect3DTexture9* videoTexture = nullptr;
    uint16_t videoTextureWidth = 0, videoTextureHeight = 0, videoWidth = 0, videoHeight = 0;

    uint32_t windowStyle = STYLE_FIXED;
    D3DCOLOR clearColor = 0;
    float depthRenderTargetUvMax[2] = {1.0f, 1.0f};

    cWin32DX9RenderResourceContainer* resources = nullptr;
    IRenderTarget* currentTarget = nullptr;
    tCountedArray<IRenderTarget*, uint8_t> renderTargets;

    uint32_t queryPixels[MAX_QUERY]{};
    IDirect3DQuery9* queries[MAX_QUERY]{};
    IDirect3DVertexDeclaration9* queryDeclaration = nullptr;
    IDirect3DVertexBuffer9* queryBuffer = nullptr;
    float queryPositions[MAX_QUERY][3]{};
    // Occlusion queries: a slot is taken from addVertexToQuery to
    // removeQueryVertex, whether or not its device query could be made.
    uint8_t queryInUse[MAX_QUERY]{};

    uint32_t compileFlags = D3DXSHADER_OPTIMIZATION_LEVEL3;
    uint32_t frameCounter = 0;
    float fov = 1.0471976f;
    float displayAspect = 1.0f;

    float fogColor[3] = {0, 0, 1};
    float skyFog[3] = {0, 0, 0};
    float objectFog[3] = {0, 0, 0};
    float colorFactor = 1, colorCorrectFactor = 1;
    float bloom[3] = {1, 0, 1};
    float depthOfField[4] = {1, 1, 1, 1};
    float fade = 1.0f;
    float motionBlurFactor = 1.0f;
    float globalVertexColorBlend = 1.0f;
    float depthBiasScale = 1.0f;
    float specularBloom[3] = {1, 0, 1};
    float shadowHardness = 0.5f, shadowFadeFactor = 4.0f;
    float shadowZBias = 0.0f;
    float shadowMapDepthBias = 0.0f, shadowMapSlopeScale = 0.0f;

    tStateCache state{};
    tSamplerCache samplers[MAX_TEXTURE_CHANNEL]{};

    IMaterial* activeMaterial = nullptr;
    IShader* activeShader = nullptr;
    ITexture* channels[MAX_TEXTURE_CHANNEL]{};
    uint8_t channelChanged[MAX_TEXTURE_CHANNEL]{};
    tMaterialValues material{};
    uint8_t blendMode = NO_BLEND_MODE;
    float stencilValue = 0.0f;

    IGeometry* geometry = nullptr;
    void* geometryRenderData = nullptr;
    cNearData* lightSet = nullptr;
    float visibility = 0.0f;
    ISkinData* skinData = nullptr;
    IDamageData* damageData = nullptr;
    IUvData* uvData = nullptr;
    IHistoryComponent* historyComponent = nullptr;
    // Draw protocol: the light values of the current light set, the UV
    // offset, the per-object motion-blur matrices (indexed by stencil id) and
    // the camera's motion-blur matrices the history components derive them from
    // (previous view-projection, current view-projection, its inverse).
    struct tLightSlot {
        ILightComponent* light;
        float energy;
        float vector[3];
        float position[3];
        float color[3];
        float attenuation[3];
    };
    tLightSlot pointLightSlots[MAX_LIGHTS_PER_DRAW]{};
    tLightSlot distantLightSlots[MAX_LIGHTS_PER_DRAW]{};
    float uvValues[4] = {0, 0, 0, 0};
    D3DXMATRIX motionBlurMatrices[MAX_MOTION_BLUR_MATRICES]{};
    D3DXMATRIX cameraMotionBlurMatrices[3]{};

    uint8_t activeQuery = NO_QUERY;
    uint8_t queryPositionsChanged = 0;
    uint8_t globalColorWriteMask = 0xFF;
    // The mask the draws last asked for, before the pass's global mask.
    uint8_t requestedColorWrite = 15;
    uint8_t motionBlurMatricesInUse = 1;
    float frozenFrameTime = 0.0f;
    float rendertargetUvMax[2] = {1.0f, 1.0f};

    tCountedArray<tPerspectiveWindowData*, uint8_t> windows;
    tPerspectiveWindowData* presentWindow = nullptr;
    uint8_t motionBlurFrozen = 0;
    uint8_t cullingEnabled = 1;
    uint8_t sceneOpen = 0;

    ITexture* inputTextures[4]{};
    ITexture* placeholders[4]{};
    // The split depth textures draws have sampled since the splits last asked.
    ITexture* splitsRead[3]{};

    // Render-target device resources: the texture every bound gray-buffer
    // target draws into, and the depth-sharing pairs, kept apart from the
    // render data that unbinding frees.
    struct tDepthShare {
        IRenderTarget* owner;
        IRenderTarget* user;
    };
    void relinkDepthShares(IRenderTarget* target);
    IRenderTarget* depthOwnerOf(IRenderTarget* target) const;
    IDirect3DTexture9* grayBufferTexture = nullptr;
    uint32_t grayBufferUsers = 0;
    tCountedArray<tDepthShare, uint32_t> depthShares;
};

cBase* createRender();
