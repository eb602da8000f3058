/*
 * Declares the interface through which a draw's shader, textures, shading values and render state
 * are set and read back. ILodData hands out such a material per distance or render pass. Unlike
 * ITexture and IShader, it does not derive from IResource, so the interface itself carries no
 * device record or state flags.
 */
#pragma once
#include <cstdint>

#include "implementation/kernel/base.h"

// Only pointers to these two types appear below, so forward declarations are enough; calling into
// them needs their own headers.
class ITexture;
class IShader;

// Everything a draw needs besides its geometry.
class IMaterial : public cBase {
public:
    enum : uint32_t { ADDRESS_REPEAT = 0, ADDRESS_CLAMP = 1, ADDRESS_MIRROR = 2 };
    // Render state that means "the shader's own".
    static constexpr uint32_t NUM_RENDERSTATES = 23;

    IMaterial() { classId = ClassID::MATERIAL; }
    virtual void preload() = 0;
    // Takes no index, though textures are read back by one; the uint8_t count can report at most
    // 255, that is indices 0 to 254.
    virtual void addTexture(ITexture* texture, uint32_t addressMode) = 0;
    virtual uint8_t getNTexture() = 0;
    virtual uint32_t getTextureAddressMode(uint8_t index) = 0;
    virtual ITexture* getTexture(uint8_t index) = 0;
    virtual IShader* getShader() = 0;
    virtual void setShader(IShader* shader) = 0;

    virtual void setHardness(float v) = 0;
    virtual void setReflection(float v) = 0;
    virtual void setReflectionFactor(float v) = 0;
    virtual void setDetailMapScaleX(float v) = 0;
    virtual void setDetailMapScaleY(float v) = 0;
    virtual void setDiffuseR(float v) = 0;
    virtual void setDiffuseG(float v) = 0;
    virtual void setDiffuseB(float v) = 0;
    virtual void setSpecularR(float v) = 0;
    virtual void setSpecularG(float v) = 0;
    virtual void setSpecularB(float v) = 0;
    virtual void setRimStrength(float v) = 0;
    virtual void setRimSpecular(float v) = 0;
    virtual void setRimReflection(float v) = 0;
    virtual void setVertexcolorBlend(float v) = 0;
    virtual void setSpecularGlowFactor(float v) = 0;
    virtual void setNormalmapTile(float v) = 0;
    virtual void setDepthBias(float v) = 0;
    virtual void setDepthBiasSlopeScaled(float v) = 0;

    virtual float getHardness() = 0;
    // Declared before getReflection, the reverse of the two setters; both return float, so the
    // compiler does not notice if they are mixed up.
    virtual float getReflectionFactor() = 0;
    virtual float getReflection() = 0;
    virtual float getDetailMapScaleX() = 0;
    virtual float getDetailMapScaleY() = 0;
    virtual float getDiffuseR() = 0;
    virtual float getDiffuseG() = 0;
    virtual float getDiffuseB() = 0;
    virtual float getSpecularR() = 0;
    virtual float getSpecularG() = 0;
    virtual float getSpecularB() = 0;
    virtual float getRimStrength() = 0;
    virtual float getRimSpecular() = 0;
    virtual float getRimReflection() = 0;
    virtual float getVertexcolorBlend() = 0;
    virtual float getSpecularGlowFactor() = 0;
    virtual float getNormalmapTile() = 0;
    virtual float getDepthBias() = 0;
    virtual float getDepthBiasSlopeScaled() = 0;

    // Passing NUM_RENDERSTATES (23) leaves the choice to the preset from IShader::getRenderState.
    virtual void setRenderState(uint32_t state) = 0;
    virtual uint32_t getRenderState() = 0;
    virtual uint8_t getMaterialId() = 0;
    // Given by the material manager.
    virtual void setMaterialId(uint8_t id) = 0;
};
