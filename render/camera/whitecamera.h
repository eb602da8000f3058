#pragma once
#include <cstdint>
#include <vector>

#include "implementation/base/nodestate.h"
#include "implementation/render/icamerawhite.h"
#include "implementation/render/iintermediaterender.h"

// One tile of the white camera's shadow map: a plain holder of a placement,
// an orthographic projection and the depth bias the renderer uses while the
// tile is drawn. Placed by its white camera; a tile that no cell took in the
// last step keeps an all-zero projection and is skipped by readers.
class cGrayCamera : public tNodeState<ICamera> {
public:
    cGrayCamera();
    ~cGrayCamera() override;
    cGrayCamera(const cGrayCamera&) = delete;
    cGrayCamera& operator=(const cGrayCamera&) = delete;

    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override;

    IInputComponent* getInputComponent() override { return nullptr; }
    ITransform* getTransform() override { return transform; }
    const float* getViewMatrix() override { return worldMatrix; }
    const float* getProjectionMatrix(float, float, float, float) override { return projection; }
    void setTimer(ITimer*) override {}
    void setFov(float) override {}
    float getFov() override { return 0.0f; }
    float getAspectRatio() override { return 0.0f; }

    virtual float getShadowZBias(); // 23

    // Written by the white camera.
    void setProjection(const float* matrix);
    void setShadowZBias(float bias) { shadowZBias = bias; }

private:
    ITransform* transform = nullptr;
    float shadowZBias = 0.0f;
    float worldMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// Fits a grid of gray cameras to the part of a main camera's view that a
// light shines on: slices along the view's depth, each cut into cells whose
// depth is shrunk to the scene content inside them. The white camera itself
// ends up with an orthographic view of the union of the cells.
class cWhiteCamera : public tNodeState<ICameraWhite> {
public:
    cWhiteCamera();
    ~cWhiteCamera() override;
    cWhiteCamera(const cWhiteCamera&) = delete;
    cWhiteCamera& operator=(const cWhiteCamera&) = delete;

    // Resolved only where its owner links it.
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override;

    IInputComponent* getInputComponent() override { return nullptr; }
    ITransform* getTransform() override { return transform; }
    const float* getViewMatrix() override { return worldMatrix; }
    const float* getProjectionMatrix(float, float, float, float) override { return projection; }
    void setTimer(ITimer*) override {}
    void setFov(float) override {}
    float getFov() override { return 0.0f; }
    float getAspectRatio() override { return 0.0f; }

    void setSplitDistance(float depth, uint8_t index) override; // 23
    void setZDistance(float depth) override;
    void setShadowZBias(float bias, uint8_t index) override; // 25
    void setMainCamera(ICamera* camera) override;
    void setResolution(uint8_t x, uint8_t y, uint8_t z) override;
    void getResolution(uint8_t* x, uint8_t* y, uint8_t* z) override;
    void setLight(cLightComponent* light) override;
    // Null outside the grid.
    cGrayCamera* getGrayCamera(uint8_t x, uint8_t y, uint8_t z) override; // 30

    uint16_t getGrayCameraCount() const { return static_cast<uint16_t>(grayCameras.size()); }

private:
    // The debug lines of this step, while a debug-render service exists:
    // volumes and scene bounds red, fits green, cells blue.
    void takeDebugLines();

    ITransform* transform = nullptr;
    float worldMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    cDebugRenderHandle debugRender;
    IIntermediateLineObject* redLines = nullptr;
    IIntermediateLineObject* greenLines = nullptr;
    IIntermediateLineObject* blueLines = nullptr;
    ICamera* mainCamera = nullptr;
    float zDistance = 0.99896f;
    uint8_t resolutionX = 0;
    uint8_t resolutionY = 0;
    uint8_t resolutionZ = 0;
    cLightComponent* light = nullptr;
    std::vector<cGrayCamera*> grayCameras;
    uint16_t nextGrayCamera = 0;
    float splitDistances[MAX_SPLITS] = {};
    float shadowZBiases[MAX_SPLITS] = {};
    float boundsMin[3] = {};
    float boundsMax[3] = {};
};

cBase* createWhiteCamera();
