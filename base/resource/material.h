/*
 * Holds the state of one material: lighting values, textures with their address modes, a shader
 * pointer, a render state and a small numeric ID. The setters store what they are given and the
 * getters hand it back, so call order matters mainly for addTexture, which fixes each texture's
 * index. A config resource fills in the values through the IMaterial interface, and the material
 * manager then sets the ID and adds textures and shader.
 */
#pragma once
#include <cstdint>

#include "implementation/base/imaterial.h"
#include "implementation/kernel/countedarray.h"

class IShader;

// The lighting values of a material, in the order the setters come.
struct tMaterialValues {
    // These defaults stand when no config is loaded. cMaterialConfigResource::load passes
    // fallbacks of its own, so a material whose file lacks detail_map_scale_x gets 24 and not this
    // 0.
    float hardness = 128, reflection = 1, reflectionFactor = 1, detailMapScaleX = 0, detailMapScaleY = 0;
    float diffuseR = 1, diffuseG = 1, diffuseB = 1, specularR = 1, specularG = 1, specularB = 1;
    // The config fallbacks differ here too: a file without rim_strength gives 0.1, while an
    // untouched material has 1.
    float rimStrength = 1, rimSpecular = 1, rimReflection = 1, vertexcolorBlend = 0, specularGlowFactor = 0;
    float normalmapTile = 1, depthBias = 0, depthBiasSlopeScaled = 0;
};

// The textures are handed back by cMaterialManager::releaseMaterial before the material goes; the
// shader pointer is simply dropped.
class cMaterial : public IMaterial {
public:
    cMaterial();
    ~cMaterial() override = default;
    cMaterial(const cMaterial&) = delete;
    cMaterial& operator=(const cMaterial&) = delete;

    void print() override;
    void preload() override;
    void addTexture(ITexture* texture, uint32_t addressMode) override;
    // Null entries count too, since addTexture appends the pointer it is given, so callers must
    // test what getTexture returns.
    uint8_t getNTexture() override { return textures.count; }
    uint32_t getTextureAddressMode(uint8_t index) override;
    ITexture* getTexture(uint8_t index) override;
    IShader* getShader() override { return shader; }
    // Replaces the pointer without releasing the earlier shader. Null is allowed: getRenderState
    // and preload both test for it.
    void setShader(IShader* s) override { shader = s; }

    void setHardness(float v) override { values.hardness = v; }
    void setReflection(float v) override { values.reflection = v; }
    void setReflectionFactor(float v) override { values.reflectionFactor = v; }
    void setDetailMapScaleX(float v) override { values.detailMapScaleX = v; }
    void setDetailMapScaleY(float v) override { values.detailMapScaleY = v; }
    void setDiffuseR(float v) override { values.diffuseR = v; }
    void setDiffuseG(float v) override { values.diffuseG = v; }
    void setDiffuseB(float v) override { values.diffuseB = v; }
    void setSpecularR(float v) override { values.specularR = v; }
    void setSpecularG(float v) override { values.specularG = v; }
    void setSpecularB(float v) override { values.specularB = v; }
    void setRimStrength(float v) override { values.rimStrength = v; }
    void setRimSpecular(float v) override { values.rimSpecular = v; }
    void setRimReflection(float v) override { values.rimReflection = v; }
    void setVertexcolorBlend(float v) override { values.vertexcolorBlend = v; }
    void setSpecularGlowFactor(float v) override { values.specularGlowFactor = v; }
    void setNormalmapTile(float v) override { values.normalmapTile = v; }
    void setDepthBias(float v) override { values.depthBias = v; }
    void setDepthBiasSlopeScaled(float v) override { values.depthBiasSlopeScaled = v; }

    float getHardness() override { return values.hardness; }
    float getReflectionFactor() override { return values.reflectionFactor; }
    float getReflection() override { return values.reflection; }
    float getDetailMapScaleX() override { return values.detailMapScaleX; }
    float getDetailMapScaleY() override { return values.detailMapScaleY; }
    float getDiffuseR() override { return values.diffuseR; }
    float getDiffuseG() override { return values.diffuseG; }
    float getDiffuseB() override { return values.diffuseB; }
    float getSpecularR() override { return values.specularR; }
    float getSpecularG() override { return values.specularG; }
    float getSpecularB() override { return values.specularB; }
    float getRimStrength() override { return values.rimStrength; }
    float getRimSpecular() override { return values.rimSpecular; }
    float getRimReflection() override { return values.rimReflection; }
    float getVertexcolorBlend() override { return values.vertexcolorBlend; }
    float getSpecularGlowFactor() override { return values.specularGlowFactor; }
    float getNormalmapTile() override { return values.normalmapTile; }
    float getDepthBias() override { return values.depthBias; }
    float getDepthBiasSlopeScaled() override { return values.depthBiasSlopeScaled; }

    // Passing NUM_RENDERSTATES clears the material's own state, and getRenderState asks the shader
    // again.
    void setRenderState(uint32_t state) override { renderState = state; }
    uint32_t getRenderState() override;
    uint8_t getMaterialId() override { return materialId; }
    void setMaterialId(uint8_t id) override { materialId = id; }

private:
    tMaterialValues values;
    // Entry i here belongs to entry i of addressModes; only addTexture grows the two, one element
    // each per call.
    tCountedArray<ITexture*, uint8_t> textures;
    tCountedArray<uint32_t, uint8_t> addressModes;
    IShader* shader = nullptr;
    // NUM_RENDERSTATES means that no state was set. 0 could not serve for this, because
    // getRenderState treats it as a state of its own.
    uint32_t renderState = NUM_RENDERSTATES;
    // Stays 0 until cMaterialManager::assignId sets it; 0 is also what assignId gives when no ID
    // is free.
    uint8_t materialId = 0;
};

// Preloads each texture, then the shader, that is neither loaded nor bound.
void preloadMaterialParts(tCountedArray<ITexture*, uint8_t>& textures, IShader* shader);

cBase* createMaterial();
