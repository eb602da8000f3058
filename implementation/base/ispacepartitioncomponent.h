#pragma once
#include <cstdint>

#include "implementation/base/icomponent.h"
#include "platform/math/vectormath.h"

class ILightComponent;
class IRenderComponent;

// The lights chosen for one object; the space partition manager fills it and
// the render component reads it.
struct cNearData {
    ILightComponent** lights = nullptr;
    ILightComponent** pointLights = nullptr;
    float visibility = 1.0f;
    uint8_t nLight = 0;
    uint8_t nPointLight = 0;
};

// Makes a scene object known to the space partition manager (component slot 2).
// Callers reach the operations by position, so the declaration order is part
// of the contract.
class ISpacePartitionComponent : public IComponent {
public:
    ISpacePartitionComponent() { classId = ClassID::SPACE_PARTITION_COMPONENT; }

    // The caller owns the record that was there before.
    virtual void setNearData(cNearData* nearData) = 0;
    virtual cNearData* getNearData() = 0;
    // Grows the light array to n entries; never shrinks it.
    virtual void setNumLights(uint8_t n) = 0;
    // Resizes the point-light array to exactly n entries (0 frees it).
    virtual void setNumPointLights(uint8_t n) = 0;
    // The owner's world matrix as 16 floats.
    virtual const float* getObjectTranform() = 0;
    virtual void getLocalBox(Vector4* outMin, Vector4* outMax) = 0;
    // The axis-aligned world box, recomputed when the world matrix changed.
    virtual void getBounds(Vector4* outHalfExtents, Vector4* outCentre) = 0;
    virtual void getShadowBounds(Vector4* outHalfExtents, Vector4* outCentre) = 0;
    // Object space.
    virtual void setLocalBox(const Vector4& min, const Vector4& max) = 0;
    // World space; never transformed.
    virtual void setShadowBox(const Vector4& min, const Vector4& max) = 0;
    // The owner's render component (its slot 1), or null.
    virtual IRenderComponent* getRenderComponent() = 0;
};
