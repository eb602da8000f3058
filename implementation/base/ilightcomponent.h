#pragma once
#include <cstdint>

#include "implementation/base/icomponent.h"
#include "platform/math/vectormath.h"

// What the object layer calls of a light component (slot 4).
class ILightComponent : public IComponent {
public:
    enum : int32_t { LIGHT_DISTANT = 0, LIGHT_POINT = 1 };

    virtual float* getWorldMatrixPointer() = 0;

    virtual void setAttenuation(const Vector4& attenuation) = 0;
    // Red, green, blue; the fourth component is kept but not used.
    virtual void setColor(const Vector4& colour) = 0;
    virtual void setAuxValue(float value) = 0;
    virtual void setEnergy(float energy) = 0;
    // 0 distant light, 1 point light.
    virtual void setLightType(int32_t type) = 0;
    // The distant light that lights the specular highlights.
    virtual void setSpecular(uint8_t specular) = 0;
    virtual void setAuxFlag(uint8_t flag) = 0;
    virtual Vector4 getAttenuation() = 0;
    virtual void getColor(Vector4* out) = 0;
    virtual float getAuxValue() = 0;
    virtual float getEnergy() = 0;
    // 16 floats; the second row is a distant light's direction, the
    // translation row its position.
    virtual float* getWorldMatrix() = 0;
    virtual int32_t getLightType() = 0;
    virtual uint8_t isSpecular() = 0;
    virtual uint8_t getAuxFlag() = 0;

    // The light whose shadow the render targets draw.
    virtual void setShadowCaster(bool caster) { (void)caster; }
    virtual bool isShadowCaster() { return false; }
};
