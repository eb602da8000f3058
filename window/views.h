#pragma once
#include <cstdint>

#include "implementation/base/nodestate.h"
#include "implementation/kernel/base.h"
#include "implementation/render/icamera.h"
#include "implementation/window/iview.h"

class cProjection;

// The camera of a 2D view: it looks at the rectangle from 0, 0 to the view's
// width, height in the x-y plane, one world unit per pixel. Both matrices are
// written by the transform and the projection it owns, so nothing here has
// to recompute them.
class cView2dCamera : public tNodeState<ICamera> {
public:
    cView2dCamera();
    ~cView2dCamera() override;
    cView2dCamera(const cView2dCamera&) = delete;
    cView2dCamera& operator=(const cView2dCamera&) = delete;

    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override
    {
        valid = 1;
        return true;
    }

    IInputComponent* getInputComponent() override { return nullptr; }
    ITransform* getTransform() override { return transform; }
    const float* getViewMatrix() override { return viewMatrix; }
    const float* getProjectionMatrix(float, float, float, float) override { return projectionMatrix; }
    void setTimer(ITimer* timer) override;
    void setFov(float radians) override;
    float getFov() override { return 0.0f; }
    float getAspectRatio() override { return 0.0f; }

    void setViewSize(uint16_t width, uint16_t height);
    uint16_t getViewWidth() const { return viewWidth; }
    uint16_t getViewHeight() const { return viewHeight; }
    cProjection* getProjection() const { return projection; }

private:
    ITransform* transform = nullptr;
    cProjection* projection = nullptr;
    float viewMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float projectionMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    uint16_t viewWidth = 0;
    uint16_t viewHeight = 0;
};

// What the 2D and the 3D view share: a render target that exists only while
// the view lies in a perspective and always covers the view's rectangle.
class cTargetView : public IView, public cBase {
public:
    ~cTargetView() override;
    cTargetView(const cTargetView&) = delete;
    cTargetView& operator=(const cTargetView&) = delete;

    void print() override {}

    void setPosition(int16_t newX, int16_t newY) override;
    void setSize(uint16_t newWidth, uint16_t newHeight) override;
    void setPerspective(IPerspective* newPerspective) override;
    IRenderTarget* getRenderTarget() override { return renderTarget; }
    IPerspective* getPerspective() override { return perspective; }
    void setScriptComponent(IScriptComponent* component) override { scriptComponent = component; }
    IScriptComponent* getScriptComponent() override { return scriptComponent; }

protected:
    cTargetView(ClassID id, int32_t targetType);
    // The camera the target draws through from the moment it is made; null
    // leaves the choice to the game.
    virtual ICamera* ownCamera() { return nullptr; }
    // Takes the view out of its perspective and frees its target; run by the
    // most derived destructor while its camera still exists.
    void leavePerspective();

private:
    // The render target's y: window rows are counted from the top.
    int32_t targetY() const;
    void resizeTarget();

    int32_t targetType;
    IRenderTarget* renderTarget = nullptr;
    IPerspective* perspective = nullptr;
    IScriptComponent* scriptComponent = nullptr;
};

// The view of the 3D scene; the game sets the camera on its render target.
class cView3d : public cTargetView {
public:
    cView3d();
    ~cView3d() override;
};

// A view for menus, overlays and tool strips, drawn through its own
// orthographic camera.
class cView2d : public cTargetView {
public:
    cView2d();
    ~cView2d() override;

    void setSize(uint16_t newWidth, uint16_t newHeight) override;
    cView2dCamera* getCamera() const { return camera; }

protected:
    ICamera* ownCamera() override { return camera; }

private:
    cView2dCamera* camera = nullptr;
};

// A view without a render target: tools lay graphs out in it.
class cViewGraph : public IView, public cBase {
public:
    cViewGraph();

    void print() override {}

    void addComponent(IWindowComponent*) override {}
    void removeComponent(IWindowComponent*) override {}
    void setPerspective(IPerspective* newPerspective) override { perspective = newPerspective; }
    IRenderTarget* getRenderTarget() override { return nullptr; }
    IPerspective* getPerspective() override { return perspective; }
    void setScriptComponent(IScriptComponent* component) override { scriptComponent = component; }
    IScriptComponent* getScriptComponent() override { return scriptComponent; }

private:
    IPerspective* perspective = nullptr;
    IScriptComponent* scriptComponent = nullptr;
};

cBase* createView2d();
cBase* createView3d();
cBase* createViewGraph();
