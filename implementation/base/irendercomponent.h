#pragma once
#include <cstdint>

#include "implementation/base/icomponent.h"

class cHistoryComponent;
class ILodData;
struct cNearData;
class ISkinData;
class IUvData;
class IDamageData;
struct tDrawParameters;

// What the object layer calls of a render component (slot 1). The renderer's
// component implements it; the object layer never creates one itself.
class IRenderComponent : public IComponent {
public:
    // 16 floats, column after column, that the owner's transform keeps equal
    // to the owner's world matrix.
    virtual float* getWorldMatrixPointer() = 0;

    virtual void setLodData(ILodData* lodData) = 0;
    virtual ILodData* getLodData() = 0;
    // The per-draw records the renderer reads; their owners keep them.
    virtual void setLightData(cNearData* lights) = 0;
    virtual void setSkinData(ISkinData* skin) = 0;
    virtual void setDamageData(IDamageData* damage) = 0;
    virtual void setUvData(IUvData* uv) = 0;
    virtual void setHistoryComponent(cHistoryComponent* history) = 0;
    // A new component drawing the same LOD data, every other value a default.
    virtual IRenderComponent* createSharedCopy() = 0;
    virtual float* getWorldMatrix() = 0;
    // 0 mesh, 1 intermediate, 2 mesh after the renderer's hook.
    virtual uint32_t getDrawKind() = 0;
    virtual void setHidden(bool hidden) = 0;
    virtual void setColor(float r, float g, float b, float a) = 0;
    virtual void setAlpha(float alpha) = 0;
    // Kind 2 becomes 0, any other kind 2.
    virtual void toggleDrawKind() = 0;

    // Non-zero: drawn by a path of its own, outside the visibility passes.
    virtual int32_t getDrawMode() { return 0; }
    // The caller's brightness record (or null), read when the component is drawn.
    virtual void setDrawParameters(tDrawParameters* record) { (void)record; }
};
