#pragma once
#include <cstdint>

#include "implementation/base/idependencynode.h"

class IObject;
class IRenderTarget;
class IShader;
class ITexture;

// A screen-covering quad that shows what render targets drew. Other code calls
// its operations by position, so the declaration order is part of the contract.
class IDisplay : public IDependencyNode {
public:
    IDisplay() { classId = ClassID::DISPLAY; }

    virtual IObject* getDisplayObject() = 0;
    virtual void addRenderTarget(IRenderTarget* renderTarget) = 0;
    virtual void addTexture(ITexture* texture) = 0;
    virtual void setShader(IShader* shader) = 0;
    virtual void setRenderState(uint8_t state) = 0;
};

class IMaterial;

// An object with one textured rectangle.
class IPlane : public cBase {
public:
    IPlane() { classId = ClassID::PLANE; }

    virtual IObject* getObject() = 0;
    virtual void setSize(float width, float height) = 0;
    virtual void setMaterial(IMaterial* material) = 0;
};
