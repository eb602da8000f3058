#pragma once
// Stand-ins for the renderer's cameras and render targets, as the visibility
// services see them: a camera with a placement and a left-handed projection,
// and a render target that records every visibility it is handed.
#include <cstring>
#include <map>
#include <vector>

#include "implementation/render/icamera.h"
#include "implementation/render/irendertarget.h"
#include "scenetestsupport.h"

class cFakeCamera : public tNodeState<ICamera> {
public:
    // Looking along +z from the position, 90 degrees wide and high, depth 1..1000.
    explicit cFakeCamera(Vector4 position = Vector4(0, 0, 0, 1))
    {
        storeMatrix4(Matrix4::translation(Vector3(position.x, position.y, position.z)), view);
        const float zn = 1.0f, zf = 1000.0f;
        std::memset(projection, 0, sizeof(projection));
        projection[0] = 1.0f;
        projection[5] = 1.0f;
        projection[10] = zf / (zf - zn);
        projection[11] = 1.0f;
        projection[14] = -zn * zf / (zf - zn);
    }
    void insert(cDependencyGraph*, int32_t) override { ++nInsert; }
    void remove(cDependencyGraph*) override {}
    bool resolve() override { return true; }
    IInputComponent* getInputComponent() override { return nullptr; }
    ITransform* getTransform() override { return nullptr; }
    const float* getViewMatrix() override { return view; }
    const float* getProjectionMatrix(float, float, float, float) override { return projection; }
    void setTimer(ITimer*) override {}
    void setFov(float) override {}
    float getFov() override { return 1.5707964f; }
    float getAspectRatio() override { return 1.0f; }

    // Turns the camera about y (radians, +x to +z negative).
    void setYaw(float radians)
    {
        Vector4 t = loadMatrix4(view).getTranslation();
        storeMatrix4(Matrix4::fromRotation(Matrix3::rotationY(radians), Vector3(t.x, t.y, t.z)), view);
    }

    float view[16];
    float projection[16];
    int nInsert = 0;
};

class cFakeRenderTarget : public tNodeState<IRenderTarget> {
public:
    explicit cFakeRenderTarget(int32_t kind = 0) : kind(kind) {}
    void print() override {}
    void echo() override {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override { return true; }
    void setRenderData(void*) override {}
    void* getRenderData() override { return nullptr; }
    void setStateFlags(uint8_t) override {}
    uint8_t getStateFlags() override { return 0; }
    void setRenderDebugMessage(const char*) override {}

    void addRenderComponent(cRenderComponent*) override {}
    void removeRenderComponent(cRenderComponent*) override {}
    void setRenderComponentVisible(cRenderComponent* component, bool visible, float distance) override
    {
        calls.push_back({reinterpret_cast<const void*>(component), visible, distance});
        latest[reinterpret_cast<const void*>(component)] = visible;
    }
    void setRenderComponentsVisible(const tRenderVisibilityRecord*, uint32_t) override {}
    void addObject(IWindowComponent*) override {}
    void removeObject(IWindowComponent*) override {}
    void setCamera(ICamera* c) override
    {
        camera = c;
        ++nSetCamera;
    }
    cRenderTargetTexture* getColorTexture() override { return nullptr; }
    cRenderTargetTexture* getDepthTexture() override { return nullptr; }
    cRenderTargetTexture* getExtraTexture() override { return nullptr; }
    void setType(int32_t type) override { kind = type; }
    int32_t getType() override { return kind; }
    void setSortMode(int32_t) override {}
    void setX(int32_t) override {}
    void setY(int32_t) override {}
    int32_t getX() override { return 0; }
    int32_t getY() override { return 0; }
    void setWidth(uint16_t) override {}
    void setHeight(uint16_t) override {}
    uint16_t getWidth() override { return 1; }
    uint16_t getHeight() override { return 1; }
    uint8_t getId() override { return 0; }
    void setId(uint8_t) override {}
    void setUserValue(uint32_t) override {}
    void addSubRenderTarget(IRenderTarget*) override {}
    uint8_t getNumSubRenderTargets() override { return 0; }
    IRenderTarget* getSubRenderTarget(uint8_t) override { return nullptr; }
    void setFramePhaseStopped(bool) override {}
    cObjectPicker* getObjectPicker() override { return nullptr; }
    void screenToWorld(Vector4*) override {}
    void worldToScreen(Vector4*) override {}
    void setInputTexture(ITexture*) override {}
    void setShadowSplitRenderTarget0(IRenderTarget*) override {}
    void setShadowSplitRenderTarget1(IRenderTarget*) override {}
    void setShadowSplitRenderTarget2(IRenderTarget*) override {}

    struct tCall {
        const void* component;
        bool visible;
        float distance;
    };
    // The last visibility handed for a render component; -1 when none was.
    int visibility(const IRenderComponent* component) const
    {
        auto it = latest.find(component);
        return it == latest.end() ? -1 : int(it->second);
    }

    int32_t kind;
    ICamera* camera = nullptr;
    int nSetCamera = 0;
    std::vector<tCall> calls;
    std::map<const void*, bool> latest;
};
