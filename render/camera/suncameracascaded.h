#pragma once
#include <cstdint>

#include "implementation/base/nodestate.h"
#include "implementation/render/icamera.h"
#include "implementation/render/icamerasun.h"

class ILightComponent;

// One slice of the sun's cascaded shadow: it only holds what the sun camera
// wrote into it on its last pass. It has no placement of its own, so the
// render target that draws through it reads both matrices as they are.
class cCameraSunCascadedSplit : public tNodeState<ICamera> {
public:
    cCameraSunCascadedSplit();

    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override;

    IInputComponent* getInputComponent() override;
    ITransform* getTransform() override;
    const float* getViewMatrix() override { return lightView; }
    const float* getProjectionMatrix(float aspect, float fov, float nearZ, float farZ) override;
    void setTimer(ITimer*) override {}
    void setFov(float radians) override;
    float getFov() override { return 0.0f; }
    float getAspectRatio() override { return 0.0f; }

    // Written by the sun camera's pass.
    float lightView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float lightProjection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    bool isInserted() const { return inserted != 0; }

private:
    uint8_t inserted = 0;
};

// The sun's shadow camera for cascaded shadow maps. Each pass cuts the main
// camera's view into three depth slices, fits an orthographic light-space box
// around each slice and whatever casts into it, and publishes the result
// through the three split cameras and the renderer's split distances.
class cCameraSunCascaded_v2 : public tNodeState<ICameraSun> {
public:
    static constexpr uint8_t NUM_SPLIT = 3;

    cCameraSunCascaded_v2();
    ~cCameraSunCascaded_v2() override;
    cCameraSunCascaded_v2(const cCameraSunCascaded_v2&) = delete;
    cCameraSunCascaded_v2& operator=(const cCameraSunCascaded_v2&) = delete;

    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override;

    IInputComponent* getInputComponent() override { return nullptr; }
    ITransform* getTransform() override { return transform; }
    const float* getViewMatrix() override { return mainCameraPlacement; }
    const float* getProjectionMatrix(float, float, float, float) override { return mainCameraProjection; }
    void setTimer(ITimer*) override {}
    void setFov(float radians) override;
    float getFov() override { return 0.0f; }
    float getAspectRatio() override { return 0.0f; }

    void setLight(ILightComponent* lightComponent) override { light = lightComponent; } // 23
    virtual void setMainCamera(ICamera* cameraToCover) { mainCamera = cameraToCover; }
    virtual void setShadowDistance(float distance) { shadowDistance = distance; } // 25
    virtual ICamera* getCameraSplitForSceneManager(uint8_t split);
    virtual ICamera* getCameraSplitForRender(uint8_t split);
    virtual const float* getSplitDistances() { return splitDistances; }
    virtual void setShadowSplitDistance(float distance) { shadowSplitDistance = distance; }

    float getShadowSplitDistance() const { return shadowSplitDistance; }
    float getShadowDistance() const { return shadowDistance; }
    bool isInserted() const { return inserted != 0; }

private:
    ICamera* splitCamera(uint8_t split, const char* method);

    float shadowSplitDistance = 1.0f;
    float shadowDistance = 200.0f;
    float splitDistances[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    ILightComponent* light = nullptr;
    ITransform* transform = nullptr;
    float mainCameraPlacement[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float mainCameraProjection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ICamera* mainCamera = nullptr;
    cCameraSunCascadedSplit* splits[NUM_SPLIT] = {nullptr, nullptr, nullptr};
    uint8_t nSplit = NUM_SPLIT;
    uint8_t inserted = 0;
};

cBase* createCameraSunCascaded_v2();
