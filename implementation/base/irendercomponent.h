#pragma once
#include "implementation/base/icomponent.h"

class cHistoryComponent;

// What the object layer calls of a render component (slot 1). The renderer's
// component implements it; the object layer never creates one itself.
class IRenderComponent : public IComponent {
public:
    // 16 floats, column after column, that the owner's transform keeps equal
    // to the owner's world matrix.
    virtual float* getWorldMatrixPointer() = 0;
    virtual void setHistoryComponent(cHistoryComponent* history) = 0;
    virtual void setColor(float r, float g, float b, float a) = 0;
};
