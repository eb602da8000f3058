#pragma once
#include <cstdint>

#include "base/object/objectholders.h"
#include "implementation/kernel/base.h"
#include "implementation/kernel/countedarray.h"

class ICamera;
class IRenderTarget;
class ISpacePartitionManager;

// A game's cameras, by name and with the input component that steers each,
// and the render targets that draw through the active one. Switching the
// camera re-points the targets, renews their camera pairs with the space
// partition manager, tells the sun camera and the follower, and activates the
// camera's input component in input scope 0. Nothing here is owned but the
// names.
class cCameraContainer : public cBase {
public:
    static constexpr uint8_t NOT_HELD = 255;
    static constexpr uint8_t DEFAULT_INPUT = 255;
    // Counts are 8-bit and index 255 means "not held".
    static constexpr uint8_t MAX_CAMERAS = 255;
    static constexpr uint8_t MAX_RENDER_TARGETS = 255;

    cCameraContainer();
    ~cCameraContainer() override;
    cCameraContainer(const cCameraContainer&) = delete;
    cCameraContainer& operator=(const cCameraContainer&) = delete;

    void print() override {}
    virtual uint8_t getNCamera() { return cameras.count; }
    virtual ICamera* getCamera(uint8_t index);
    virtual const char* getCameraName(uint8_t index);
    virtual ICamera* getCameraByName(const char* name);
    virtual uint8_t nextCamera();
    virtual uint8_t getCameraIndex(ICamera* camera);
    virtual void registerCamera(ICamera* camera, uint8_t inputIndex, const char* name);
    virtual void unregisterCamera(ICamera* camera);
    virtual void addRenderTarget(IRenderTarget* renderTarget);
    virtual void removeRenderTarget(IRenderTarget* renderTarget);
    virtual void setSpacePartitionManager(ISpacePartitionManager* manager);
    virtual void setSunCamera(ICamera* camera) { sunCamera = camera; }
    // The follower is told each new camera when it implements IViewCameraFollower.
    virtual void setFollower(cBase* object) { follower = object; }
    virtual void switchCamera(ICamera* camera);
    virtual void setDefaultInputIndex(uint8_t index) { defaultInputIndex = index; }

    ICamera* getActiveCamera() const { return activeCamera; }
    uint8_t getActiveIndex() const { return aCamera; }
    uint8_t getNRenderTarget() const { return renderTargets.count; }

private:
    void activate(ICamera* camera);
    void tellFollowers(ICamera* camera);

    ISpacePartitionManager* spacePartitionManager = nullptr;
    tCountedArray<IRenderTarget*, uint8_t> renderTargets;
    tCountedArray<ICamera*, uint8_t> cameras;
    tCountedArray<char*, uint8_t> names;
    tCountedArray<uint8_t, uint8_t> inputIndices;
    ICamera* sunCamera = nullptr;
    cBase* follower = nullptr;
    uint8_t aCamera = 0;
    uint8_t defaultInputIndex = DEFAULT_INPUT;
    ICamera* activeCamera = nullptr;
};

// A point light in the scene: a light holder whose light component has light type 1.
class cPointLight : public cObjectHolder {
public:
    cPointLight();
};

cBase* createCameraContainer();
cBase* createPointLight();
