/*
 * Implements the render interface in plain memory, so render targets can run without a device.
 * Setters that matter to the tests store their argument in a public field, append an entry to a
 * call log, or do both, while the others discard their arguments. The draw calls combine the two:
 * they read the world matrix or query set just before and add it to a list. Getters answer from
 * the fields, which a test may also set directly, or give a fixed reply.
 */
#pragma once
// A renderer that draws nothing and remembers what the render targets asked
// of it: the order of the calls that matter to them and the world matrix of
// every mesh drawn.
#include <string>
#include <vector>

#include "implementation/render/irender.h"

namespace rendertest {

class cRecordingRender : public IRender {
public:
    // Entries are in call order. Some carry arguments after a space, so they have to be compared
    // as whole strings.
    std::vector<std::string> calls;
    // Holds the pointers given to setWorldMatrix, not copies. A matrix changed after the draw
    // shows its new values here, and the entry is useful just as long as the matrix lives.
    std::vector<const Matrix4*> drawn;
    // The query number in force at each doRenderQuery call; these calls leave no entry in the log.
    std::vector<uint8_t> queries;
    IRenderTarget* currentTarget = nullptr;
    ITexture* inputTexture = nullptr;
    ITexture* splitTextures[3] = {nullptr, nullptr, nullptr};
    // What takeShadowSplitRead answers: whether a surface sampled the split.
    bool splitRead = true;
    // View and projection start as identity, so code that reads them before a setter has run gets
    // a valid matrix.
    Matrix4 view = Matrix4::identity();
    Matrix4 projection = Matrix4::identity();
    // Stays null until the first setWorldMatrix, and a draw before that records a null entry.
    const Matrix4* world = nullptr;
    IMaterial* material = nullptr;
    uint8_t blendMode = NO_BLEND_MODE;
    uint8_t query = NO_QUERY;
    // The setters for the field of view ignore their argument, so getFov keeps answering this
    // value until a test writes the field.
    float fov = 1.0f;
    float aspect = 1.5f;
    Matrix4 shadowMatrices[3];
    Vector4 splitDistances;
    float shadowZBias = 0.0f;

    void log(const std::string& call) { calls.push_back(call); }
    // Matches the entire entry: after setShadowMatrix for slot 1, "setShadowMatrix 1" counts once
    // and "setShadowMatrix" alone counts zero.
    size_t count(const std::string& call) const
    {
        size_t n = 0;
        for (const auto& c : calls) n += c == call ? 1 : 0;
        return n;
    }

    void print() override {}
    void echo() override {}
    void createRenderWindow(tPerspectiveWindowData* a0, cPerspective* a1) override { (void)a0; (void)a1; }
    void updateRenderWindow(tPerspectiveWindowData* a0) override { (void)a0; }
    void destroyRenderWindow(tPerspectiveWindowData* a0) override { (void)a0; }
    tRenderResult createVideoTexture(uint16_t a0, uint16_t a1) override { (void)a0; (void)a1; return 0; }
    tRenderResult renderVideoFrame(const void* a0) override { (void)a0; return 0; }
    void releaseVideoTexture() override { }
    // Gives out no target, so a test has to construct the render target it wants to exercise
    // itself.
    IRenderTarget* createRenderTarget(uint16_t a0, uint16_t a1, int32_t a2, int32_t a3, int32_t a4) override { (void)a0; (void)a1; (void)a2; (void)a3; (void)a4; return nullptr; }
    void resizeRenderTarget(IRenderTarget* a0, uint16_t a1, uint16_t a2, int32_t a3, int32_t a4) override { (void)a0; (void)a1; (void)a2; (void)a3; (void)a4; }
    void linkRenderTargets(IRenderTarget* a0, int32_t a1, int32_t a2, IRenderTarget** a3) override { (void)a0; (void)a1; (void)a2; (void)a3; }
    // A null target is logged like another one and clears currentTarget. bindRenderTarget doesn't
    // touch this field.
    void setRenderTarget(IRenderTarget* a0) override { log("setRenderTarget"); currentTarget = a0; }
    void destroyRenderTarget(IRenderTarget* a0) override { (void)a0; }
    // A null matrix is logged but leaves the previous view in place; setProjectionMatrix follows
    // the same rule.
    void setViewMatrix(const Matrix4* a0) override { log("setViewMatrix"); if (a0) view = *a0; }
    void setProjectionMatrix(const Matrix4* a0) override { log("setProjectionMatrix"); if (a0) projection = *a0; }
    void setShadowMatrix(const Matrix4* a0, uint8_t a1) override
    {
        // There are three slots, 0 to 2. A call for slot 5 stores nothing, yet it still appears in
        // the log as "setShadowMatrix 5".
        if (a0 && a1 < 3) shadowMatrices[a1] = *a0;
        log("setShadowMatrix " + std::to_string(a1));
    }
    void setFullscreen(bool a0) override { (void)a0; }
    void setVSync(bool a0) override { (void)a0; }
    void beginRenderWindow(tPerspectiveWindowData* a0) override { (void)a0; }
    void displayRenderTarget(IRenderTarget* a0) override { (void)a0; }
    void displayScreenMesh(ICursor* a0) override { (void)a0; }
    void present() override { }
    void bindRenderTarget(IRenderTarget* a0) override { (void)a0; }
    void unBindRenderTarget(IRenderTarget* a0) override { (void)a0; }
    void bindGeometry(IGeometry* a0) override { (void)a0; log("bindGeometry"); }
    void unbindGeometry(IGeometry* a0) override { (void)a0; }
    void unbindShader(IShader* a0) override { (void)a0; }
    void setFov(float a0) override { (void)a0; }
    float getFov() override { return fov; }
    void setShadowZBias(float a0) override { shadowZBias = a0; log("setShadowZBias"); }
    void setFogColor(float a0, float a1, float a2) override { (void)a0; (void)a1; (void)a2; }
    void setSkyFog(float a0, float a1, float a2) override { (void)a0; (void)a1; (void)a2; }
    void setObjectFog(float a0, float a1, float a2) override { (void)a0; (void)a1; (void)a2; }
    void setFade(float a0) override { (void)a0; }
    void setBloom(float a0, float a1, float a2) override { (void)a0; (void)a1; (void)a2; }
    void setSpecularBloom(float a0, float a1, float a2) override { (void)a0; (void)a1; (void)a2; }
    void setColorFactors(float a0, float a1) override { (void)a0; (void)a1; }
    void setMotionBlurFactor(float a0) override { (void)a0; }
    void setGlobalVertexColorBlend(float a0) override { (void)a0; }
    // std::to_string writes a float with six decimals, so a scale of 1 is logged as
    // "setDepthBiasScale 1.000000".
    void setDepthBiasScale(float a0) override { log("setDepthBiasScale " + std::to_string(a0)); }
    void takeScreenshot(const char* a0) override { (void)a0; }
    // The path is part of the entry, and a null path leaves "save " with its trailing space.
    void saveRenderTargetTextureToFile(IRenderTarget* a0, const char* a1) override { (void)a0; log(std::string("save ") + (a1 ? a1 : "")); }
    void setFrameCapture(bool a0) override { (void)a0; }
    void setShadowHardness(float a0, float a1) override { (void)a0; (void)a1; }
    // No query slot is ever handed out here, while vertexIsVisible reports visible for whichever
    // number it is asked about.
    uint8_t addVertexToQuery(const Vector3* a0, IRenderTarget* a1) override { (void)a0; (void)a1; return NO_QUERY; }
    void removeQueryVertex(uint8_t a0, IRenderTarget* a1) override { (void)a0; (void)a1; }
    void refreshQueryVertex(uint8_t a0, const Vector3* a1) override { (void)a0; (void)a1; }
    bool vertexIsVisible(uint8_t a0) override { (void)a0; return true; }
    void setClearColor(uint8_t a0, uint8_t a1, uint8_t a2) override { (void)a0; (void)a1; (void)a2; }
    void shareDepthBuffer(IResource* a0, IResource* a1) override { (void)a0; (void)a1; }
    void setMotionBlurFrozen(bool a0) override { (void)a0; }
    float getAspectRatio() override { return aspect; }
    void setDepthOfField(float a0, float a1, float a2, float a3) override { (void)a0; (void)a1; (void)a2; (void)a3; }
    void setColorWriteMask(bool a0, bool a1, bool a2, bool a3) override
    {
        // A bool added to '0' gives the digit 0 or 1, in argument order: true, true, true, false
        // is logged as "setColorWriteMask 1110".
        log(std::string("setColorWriteMask ") + char('0' + a0) + char('0' + a1) + char('0' + a2) + char('0' + a3));
    }
    // The distances are copied, so the caller's vector may go away afterwards. Null keeps the old
    // ones and is still logged.
    void setSplitDistances(const Vector4* a0) override { if (a0) splitDistances = *a0; log("setSplitDistances"); }
    tRenderResult clearDepth() override { log("clearDepth"); return 0; }
    IRenderTarget* getDisplayOverlay() override { return nullptr; }
    void setShadowMapDepthBias(float a0, float a1) override { (void)a0; (void)a1; }
    void setInputTexture(ITexture* a0) override { inputTexture = a0; log("setInputTexture"); }
    // The three split textures are stored without a log entry, so a test can check which texture
    // is set but not when, unlike setInputTexture.
    void setShadowSplitTexture0(ITexture* a0) override { splitTextures[0] = a0; }
    void setShadowSplitTexture1(ITexture* a0) override { splitTextures[1] = a0; }
    void setShadowSplitTexture2(ITexture* a0) override { splitTextures[2] = a0; }
    // Reading doesn't clear the answer, so repeated calls agree until the test changes splitRead.
    bool takeShadowSplitRead(ITexture*) override { return splitRead; }
    // The last rectangle a pass said it drew on, as x0, y0, x1, y1.
    int drawnRect[4] = {-1, -1, -1, -1};
    void setDrawnRect(uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1) override
    {
        // The corners widen from uint16_t to int, which keeps a reported 0, 0, 0, 0 distinct from
        // the initial -1 values.
        drawnRect[0] = x0, drawnRect[1] = y0, drawnRect[2] = x1, drawnRect[3] = y1;
    }
    void setChannelSampleOffset(const Vector3* a0) override { (void)a0; }
    void setCullingEnabled(bool a0) override { (void)a0; }
    // Logged without its argument, while reserved1 leaves no trace.
    void reserved0(uint32_t a0) override { (void)a0; log("reserved0"); }
    void reserved1(uint32_t a0) override { (void)a0; }
    void bindShader(IShader* a0) override { (void)a0; }
    void bindTexture(ITexture* a0) override { (void)a0; log("bindTexture"); }
    void unbindTexture(ITexture* a0) override { (void)a0; }
    // The pointer is kept as given and returned by getMaterial; ownership stays with the caller.
    void setMaterialParameters(IMaterial* a0) override { material = a0; }
    void setShader(IShader* a0) override { (void)a0; }
    IMaterial* getMaterial() override { return material; }
    // Null even after setShader, which stores nothing.
    IShader* getShader() override { return nullptr; }
    void setBlendMode(uint8_t a0) override { blendMode = a0; }
    uint8_t getBlendMode() override { return blendMode; }
    void setAlphaTestEnable(bool a0) override { (void)a0; }
    void setAlphaBlendEnable(bool a0) override { (void)a0; }
    void setBlendFactors(int32_t a0, int32_t a1) override { (void)a0; (void)a1; }
    void setColorWriteEnable(uint8_t a0) override { (void)a0; }
    void setCullMode(int32_t a0) override { (void)a0; }
    void setDepthBias(float a0) override { (void)a0; }
    void setSlopeScaleDepthBias(float a0) override { (void)a0; }
    void setZEnable(bool a0) override { (void)a0; }
    void setZWriteEnable(bool a0) override { (void)a0; }
    void setAlphaFunc(int32_t a0, uint8_t a1) override { (void)a0; (void)a1; }
    void setLighting(bool a0) override { (void)a0; }
    // Textures set through setChannelTexture aren't kept, so a channel reads as empty at all
    // times.
    ITexture* getChannelTexture(uint8_t a0) override { (void)a0; return nullptr; }
    void setChannelTexture(uint8_t a0, ITexture* a1) override { (void)a0; (void)a1; }
    void setSamplerFilter(uint8_t a0, int32_t a1, int32_t a2, int32_t a3) override { (void)a0; (void)a1; (void)a2; (void)a3; }
    void setSamplerAddress(uint8_t a0, int32_t a1) override { (void)a0; (void)a1; }
    // Not logged by itself; the matrix becomes visible to a test through the draw calls that
    // follow.
    void setWorldMatrix(const Matrix4* a0) override { world = a0; }
    void setColor(const Vector4* a0) override { (void)a0; }
    void setGeometry(IGeometry* a0) override { (void)a0; }
    void setLightData(cNearData* a0) override { (void)a0; }
    void setSkinData(ISkinData* a0) override { (void)a0; }
    void setUvData(IUvData* a0) override { (void)a0; }
    void setDamageData(IDamageData* a0) override { (void)a0; }
    void setHistoryComponent(IHistoryComponent* a0) override { (void)a0; }
    // Remembered until replaced, so several doRenderQuery calls in a row record the same number.
    void setQuery(uint8_t a0) override { query = a0; }
    void commit() override { }
    // Records the matrix and the log entry together. doRenderIntermediate adds to the same list,
    // so drawn counts both kinds of draw and calls tells them apart.
    void renderMesh() override { drawn.push_back(world); log("renderMesh"); }
    void doRenderIntermediate() override { drawn.push_back(world); log("doRenderIntermediate"); }
    void doRenderQuery() override { queries.push_back(query); }
};

} // namespace rendertest
