/*
 * A material with fixed surface values: the numeric getters return constants and their setters
 * ignore the argument, so callers can't change its look through them. The state it does hold is a
 * list of texture pointers and one shader pointer. It can't be copied, since a member-wise copy
 * would hold the same raw pointers.
 */
#pragma once
#include <cstdint>

#include "implementation/base/imaterial.h"
#include "implementation/kernel/countedarray.h"

// The forward declaration is enough, as this header uses the shader through pointers only.
class IShader;

// The shared stand-in material: the error texture with the built-in shader.
class cErrorMaterial : public IMaterial {
public:
    cErrorMaterial();
    ~cErrorMaterial() override;
    cErrorMaterial(const cErrorMaterial&) = delete;
    cErrorMaterial& operator=(const cErrorMaterial&) = delete;

    void print() override {}
    void preload() override;
    void addTexture(ITexture* texture, uint32_t) override;
    // The count is a uint8_t, so texture indexes run from 0 to at most 254.
    uint8_t getNTexture() override { return textures.count; }
    uint32_t getTextureAddressMode(uint8_t) override { return 0; }
    ITexture* getTexture(uint8_t index) override;
    IShader* getShader() override { return shader; }
    void setShader(IShader*) override;

    // Values given to these setters are dropped: after setHardness(5), getHardness() still returns
    // 128.
    void setHardness(float) override {}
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
    void setDepthBias(float) override {}
    void setDepthBiasSlopeScaled(float) override {}

    // These constants hold from construction on and need no preload. Diffuse and specular are 1 in
    // all three channels, while the reflection factor and both detail map scales are 0.
    float getHardness() override { return 128; }
    float getReflectionFactor() override { return 0; }
    float getReflection() override { return 1; }
    float getDetailMapScaleX() override { return 0; }
    float getDetailMapScaleY() override { return 0; }
    float getDiffuseR() override { return 1; }
    float getDiffuseG() override { return 1; }
    float getDiffuseB() override { return 1; }
    float getSpecularR() override { return 1; }
    float getSpecularG() override { return 1; }
    float getSpecularB() override { return 1; }
    float getRimStrength() override { return 1; }
    float getRimSpecular() override { return 1; }
    float getRimReflection() override { return 0; }
    float getVertexcolorBlend() override { return 1; }
    float getSpecularGlowFactor() override { return 1; }
    float getNormalmapTile() override { return 1; }
    float getDepthBias() override { return 0; }
    float getDepthBiasSlopeScaled() override { return 0; }

    void setRenderState(uint32_t) override;
    uint32_t getRenderState() override;
    uint8_t getMaterialId() override { return 0; }
    void setMaterialId(uint8_t) override {}

private:
    // The second template argument matches the uint8_t count and index of the texture methods.
    tCountedArray<ITexture*, uint8_t> textures;
    IShader* shader;
};

cBase* createErrorMaterial();
