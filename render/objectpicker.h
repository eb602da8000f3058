#pragma once
#include <cstdint>

#include "implementation/kernel/base.h"
#include "platform/math/vectormath.h"

class ICamera;
class IObject;
class IRenderTarget;
class cRenderComponent;

// Finds the objects under a screen point or inside a screen rectangle of one
// render target, for the editor's mouse selection and dragging. Picking is
// geometric in the x-y plane: the screen position becomes a world point through
// the target's screen-to-world conversion and each candidate's bounding box is
// tested in its own local x and y. Results are the owners of the hit
// components, smallest world z first. The render target keeps the candidate
// list in step with its draw list.
class cObjectPicker : public cBase {
public:
    cObjectPicker();
    ~cObjectPicker() override;
    cObjectPicker(const cObjectPicker&) = delete;
    cObjectPicker& operator=(const cObjectPicker&) = delete;

    void print() override {}

    // Screen coordinates run 0..1; out-of-range values are clamped, NaN is 0.
    virtual uint16_t select(const Vector4* screenPoint, IObject** results, uint16_t nMaxNumObjects);
    // The first corner is the rectangle's minimum, the second its maximum.
    virtual uint16_t selectByRectangle(const Vector4* screenCorner0, const Vector4* screenCorner1, IObject** results,
                                       uint16_t nMaxNumObjects);
    // Where worldPoint goes when dragged under screenPosition, keeping its
    // depth along the camera's view axis.
    virtual void moveToScreenPosition(const Vector4* worldPoint, const Vector4* screenPosition, Vector4* out);

    void addComponent(cRenderComponent* component);
    void removeComponent(cRenderComponent* component);
    void setCamera(ICamera* value) { camera = value; }
    void setRenderTarget(IRenderTarget* value) { renderTarget = value; }

    ICamera* getCamera() const { return camera; }
    IRenderTarget* getRenderTarget() const { return renderTarget; }
    uint16_t getComponentCount() const { return nComponent; }
    cRenderComponent* getComponent(uint16_t index) const { return index < nComponent ? components[index] : nullptr; }

private:
    // The world point under a clamped screen point.
    Vector4 toWorld(const Vector4* screenPoint);
    // Stores a hit; false when the results are full (the scan stops).
    bool store(cRenderComponent* component, IObject** results, float* keys, uint16_t* count, uint16_t nMaxNumObjects);

    ICamera* camera = nullptr;
    IRenderTarget* renderTarget = nullptr;
    cRenderComponent** components = nullptr;
    uint16_t nComponent = 0;
};
