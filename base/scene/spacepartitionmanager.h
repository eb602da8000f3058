#pragma once
#include <cstdint>

#include "implementation/base/ispacepartitionmanager.h"
#include "implementation/base/nodestate.h"
#include "implementation/kernel/countedarray.h"

class IRenderComponent;
class cSpacePartitionComponent;
struct tBoxPlanes;

// The camera's view volume as a box: the corners of the clip-space cube taken
// back through the projection and the camera placement (for a camera whose
// view matrix maps world to view, pass inverseView), then its faces.
void buildCameraFrustum(ICamera* camera, bool inverseView, tBoxPlanes* frustum);

// The simple form of the visibility service: every component is tested
// against every camera pair in every pass. Each pair is one camera with one
// render target.
class cSpacePartitionManager : public tNodeState<ISpacePartitionManager> {
public:
    static constexpr uint8_t MAX_PAIRS = 255;

    cSpacePartitionManager();
    ~cSpacePartitionManager() override;
    cSpacePartitionManager(const cSpacePartitionManager&) = delete;
    cSpacePartitionManager& operator=(const cSpacePartitionManager&) = delete;

    void print() override {}
    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override;

    void addSpacePartitionComponent(cSpacePartitionComponent* component, bool dynamic) override;
    void removeSpacePartitionComponent(cSpacePartitionComponent* component) override;
    void addCamera(ICamera* camera, IRenderTarget* renderTarget) override;
    void removeCamera(ICamera* camera, IRenderTarget* renderTarget) override;
    void addLightComponent(ILightComponent* light) override;
    void addPointLightComponent(ILightComponent* light) override;
    void removeLightComponent(ILightComponent* light) override;
    void clear() override {}
    void setAllComponentVisible() override;
    void setDistanceLimit(float) override {}
    void getVisibleBounds(const Vector4*, Vector4*, Vector4*, bool, int32_t) override {}
    void getShadowCasterBounds(ICamera*, Vector4*, Vector4*, int32_t) override {}
    void setDebugCamera(ICamera*) override {}

    // The camera whose position sets the distances handed to the render targets.
    void setOrderCamera(ICamera* camera) { orderCamera = camera; }
    uint8_t getPairCount() const { return nPair; }
    uint32_t getComponentCount() const { return components.count; }
    uint32_t getLightCount() const { return lights.count; }
    uint32_t getPointLightCount() const { return pointLights.count; }

private:
    void fillNearData(cSpacePartitionComponent* component);

    ICamera* orderCamera = nullptr;
    tCountedArray<ICamera*, uint8_t> pairCameras;
    tCountedArray<IRenderTarget*, uint8_t> pairRenderTargets;
    tCountedArray<ILightComponent*> lights;
    tCountedArray<ILightComponent*> pointLights;
    tCountedArray<cSpacePartitionComponent*> components;
    uint8_t* seen = nullptr;
    uint8_t inserted = 0;
    uint8_t nPair = 0;
};
