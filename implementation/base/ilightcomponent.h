#pragma once
#include "implementation/base/icomponent.h"

// What the object layer calls of a light component (slot 4).
class ILightComponent : public IComponent {
public:
    virtual float* getWorldMatrixPointer() = 0;
    // 0 light, 1 point light.
    virtual void setLightType(int32_t type) = 0;
};
