#pragma once
#include <cstdint>

#include "implementation/base/idisplay.h"
#include "implementation/base/nodestate.h"
#include "implementation/kernel/countedarray.h"

class cDisplayObject;
class cGeometry;
class IMaterial;
class IRenderComponent;

// What both displays share: the display object that carries the render
// component, the owned geometry and material, and the targets they show. Every
// target is linked before the render component, so it draws before the quad
// that shows it.
class cDisplayBase : public tNodeState<IDisplay> {
public:
    ~cDisplayBase() override;
    cDisplayBase(const cDisplayBase&) = delete;
    cDisplayBase& operator=(const cDisplayBase&) = delete;

    void print() override {}
    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override;

    IObject* getDisplayObject() override;
    void setShader(IShader* shader) override;
    void setRenderState(uint8_t state) override;

    cGeometry* getGeometry() const { return geometry; }
    IMaterial* getMaterial() const { return material; }
    uint32_t getNRenderTargets() const { return renderTargets.count; }

protected:
    explicit cDisplayBase(const char* renderComponentName);
    bool appendRenderTarget(IRenderTarget* renderTarget);

    cDisplayObject* displayObject = nullptr;
    cGeometry* geometry = nullptr;
    IMaterial* material = nullptr;
    IRenderComponent* renderComponent = nullptr;
    tCountedArray<IRenderTarget*, uint8_t> renderTargets;
    uint8_t inserted = 0;
};

// The quad over the whole view, one UV set per render target.
class cDisplay : public cDisplayBase {
public:
    cDisplay();
    void addRenderTarget(IRenderTarget* renderTarget) override;
    void addTexture(ITexture* texture) override;
};

// The six faces of a cube map laid out as an unfolded cube.
class cCubeDisplay : public cDisplayBase {
public:
    cCubeDisplay();
    void addRenderTarget(IRenderTarget* renderTarget) override;
    void addTexture(ITexture* texture) override;

private:
    float uvX = 0.0f;
    float uvY = 0.0f;
};

cBase* createDisplay();
cBase* createCubeDisplay();
