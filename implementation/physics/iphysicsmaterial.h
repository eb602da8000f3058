#pragma once
#include <cstdint>

#include "implementation/kernel/base.h"
#include "platform/math/vectormath.h"

// A named surface of the physics service: friction, restitution, anisotropy
// and how two surfaces' values combine. A value setter marks the material
// configured and, when the value changes, for re-upload at the service's
// next resolve.
class IPhysicsMaterial : public cBase {
public:
    // Combine modes: 0 average, 1 minimum, 2 multiply, 3 maximum.
    enum : int32_t { COMBINE_AVERAGE = 0, COMBINE_MIN = 1, COMBINE_MULTIPLY = 2, COMBINE_MAX = 3 };

    virtual bool isConfigured() = 0;
    virtual void setDynamicFriction(float value) = 0;
    virtual void setStaticFriction(float value) = 0;
    virtual void setDynamicFrictionV(float value) = 0;
    virtual void setStaticFrictionV(float value) = 0;
    virtual void setRestitution(float value) = 0;
    virtual void setAnisotropic(bool on) = 0;
    virtual void setDirOfAnisotropy(const Vector4& direction) = 0;
    // A mode outside 0-3 is kept but changes nothing. Neither setter marks the
    // material for re-upload: a mode reaches the scene with the next value
    // change.
    virtual void setFrictionCombineMode(int32_t mode) = 0;
    virtual void setRestitutionCombineMode(int32_t mode) = 0;
};

class cNPhysicsMaterial;

// The physics service hands out its materials as cNPhysicsMaterial, which
// derives from this interface alone, so both pointers are the same address.
// Code that does not link the physics library views them through this.
inline IPhysicsMaterial* physicsMaterialInterface(cNPhysicsMaterial* material)
{
    return reinterpret_cast<IPhysicsMaterial*>(material);
}
