#pragma once
// Minimal materials and shaders for the renderer's state tests.
#include "implementation/base/imaterial.h"
#include "implementation/base/ishader.h"

namespace rendertest {

// Only the two depth biases and the hardness are remembered. Other setters drop their argument, so
// a getter such as getReflection returns its constant whatever was set before.
class cFakeMaterial : public IMaterial {
public:
    float depthBias = 0.0f, slopeBias = 0.0f, hardness = 0.0f;
    void print() override {}
    void preload() override {}
    void addTexture(ITexture*, uint32_t) override {}
    // Zero textures goes with getTexture returning null; a caller that loops over the count never
    // asks for one.
    uint8_t getNTexture() override { return 0; }
    uint32_t getTextureAddressMode(uint8_t) override { return 0; }
    ITexture* getTexture(uint8_t) override { return nullptr; }
    // No shader comes with the material. A test that needs one makes a cFakeShader active itself.
    IShader* getShader() override { return nullptr; }
    void setShader(IShader*) override {}
    void setHardness(float v) override { hardness = v; }
    void setReflection(float) override {}
    void setReflectionFactor(float) override {}
    void setDetailMapScaleX(float) override {}
    void setDetailMapScaleY(float) override {}
    void setDiffuseR(float) override {}
    void setDiffuseG(float) override {}
    void setDiffuseB(float) override {}
    void setSpecularR(float) override {}
    void setSpecularG(float) override {}
    void setSpecularB(float) override {}
    void setRimStrength(float) override {}
    void setRimSpecular(float) override {}
    void setRimReflection(float) override {}
    void setVertexcolorBlend(float) override {}
    void setSpecularGlowFactor(float) override {}
    void setNormalmapTile(float) override {}
    void setDepthBias(float v) override { depthBias = v; }
    void setDepthBiasSlopeScaled(float v) override { slopeBias = v; }
    float getHardness() override { return hardness; }
    float getReflectionFactor() override { return 0; }
    float getReflection() override { return 0; }
    float getDetailMapScaleX() override { return 0; }
    float getDetailMapScaleY() override { return 0; }
    // Diffuse is 1 in each channel, which leaves a colour multiplied by it unchanged, while the
    // other fixed factors are 0.
    float getDiffuseR() override { return 1; }
    float getDiffuseG() override { return 1; }
    float getDiffuseB() override { return 1; }
    float getSpecularR() override { return 0; }
    float getSpecularG() override { return 0; }
    float getSpecularB() override { return 0; }
    float getRimStrength() override { return 0; }
    float getRimSpecular() override { return 0; }
    float getRimReflection() override { return 0; }
    float getVertexcolorBlend() override { return 0; }
    float getSpecularGlowFactor() override { return 0; }
    float getNormalmapTile() override { return 0; }
    float getDepthBias() override { return depthBias; }
    float getDepthBiasSlopeScaled() override { return slopeBias; }
    void setRenderState(uint32_t) override {}
    uint32_t getRenderState() override { return 0; }
    uint8_t getMaterialId() override { return 0; }
    void setMaterialId(uint8_t) override {}
};

// A bound shader whose device record is supplied by the test.
class cFakeShader : public IShader {
public:
    // Not owned: the class has no destructor that frees it, so whoever allocated the record must
    // keep it alive while the shader is in use and release it afterwards.
    void* renderData = nullptr;
    uint8_t flags = 3;
    void print() override {}
    void echo() override {}
    void preload() override {}
    void addDefine(const char*) override {}
    char** getDefines() override { return nullptr; }
    uint8_t getNDefine() override { return 0; }
    const char* getSource() override { return nullptr; }
    uint32_t getRenderState() override { return 0; }
    // Returns null and leaves the size argument unwritten, so a caller must test the pointer
    // before it reads the size. The same holds for getPixelCode.
    const void* getVertexCode(uint32_t*) override { return nullptr; }
    const void* getPixelCode(uint32_t*) override { return nullptr; }
    void setRenderData(void* data) override { renderData = data; }
    void* getRenderData() override { return renderData; }
    void setStateFlags(uint8_t f) override { flags = f; }
    uint8_t getStateFlags() override { return flags; }
    void setRenderDebugMessage(const char*) override {}
};

} // namespace rendertest
