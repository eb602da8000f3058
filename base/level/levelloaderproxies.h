#pragma once
#include <cstdint>
#include <vector>

#include "implementation/base/ispacepartitionmanager.h"
#include "implementation/base/nodestate.h"
#include "implementation/render/irendertarget.h"
#include "kernel/dependencygraph.h"

// While a level builds, its new objects hand their scene work to these
// stand-ins instead of the live scene, so a half-built level is never drawn,
// simulated or driven by input. The level passes the held work on when it is
// complete.

// Links that involve input, physics or the timer are held; every other link
// goes to the kernel graph at once, so the new objects join the scene graph
// immediately but nothing drives them yet.
class cLevelLoaderDependencyGraph : public cDependencyGraph {
public:
    struct tLink {
        IDependencyNode* blocker;
        IDependencyNode* dependent;
        uint8_t flag;
        int32_t value;
    };

    void addLink(IDependencyNode* blocker, IDependencyNode* dependent, uint8_t flag, int32_t value) override;
    void removeLink(IDependencyNode* blocker, IDependencyNode* dependent) override;
    void invalidateNode(IDependencyNode* node) override;
    void validateNode(IDependencyNode* node) override;
    bool resolve(IDependencyNode* node) override;
    void setRootNode(IDependencyNode* node) override;
    void requestCompress() override;
    void decompress() override;
    IXmlProcessor* printXml() override;

    // Passes every held link, in order, to the kernel graph.
    void flush();
    // A held link whose node is going away must not reach the kernel graph.
    void dropLinksOf(IDependencyNode* node);
    const std::vector<tLink>& getHeldLinks() const { return held; }

private:
    std::vector<tLink> held;
};

// Collects the render components meant for one real render target.
class cLevelLoaderRenderTarget : public tNodeState<IRenderTarget> {
public:
    explicit cLevelLoaderRenderTarget(IRenderTarget* target) : target(target) {}

    void print() override {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override { return true; }
    bool isValid() override { return false; }
    void setRenderData(void*) override {}
    void* getRenderData() override { return nullptr; }
    void setStateFlags(uint8_t) override {}
    uint8_t getStateFlags() override { return 0; }
    void setRenderDebugMessage(const char*) override {}
    void addRenderComponent(IRenderComponent* component) override;
    void removeRenderComponent(IRenderComponent* component) override;
    void setRenderComponentVisible(IRenderComponent* component, bool visible, float distance) override;
    void setRenderComponentsVisible(const tRenderVisibilityRecord* records, uint32_t count) override;
    void addObject(IWindowComponent*) override {}
    void removeObject(IWindowComponent*) override {}
    void setCamera(ICamera*) override {}
    ITexture* getColorTexture() override { return nullptr; }
    ITexture* getDepthTexture() override { return nullptr; }
    ITexture* getExtraTexture() override { return nullptr; }
    void setType(int32_t) override {}
    int32_t getType() override { return target ? target->getType() : 0; }
    void setSortMode(int32_t) override {}
    void setX(int32_t) override {}
    void setY(int32_t) override {}
    int32_t getX() override { return 0; }
    int32_t getY() override { return 0; }
    void setWidth(uint16_t) override {}
    void setHeight(uint16_t) override {}
    uint16_t getWidth() override { return 0; }
    uint16_t getHeight() override { return 0; }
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

    // Hands the collected components, in collection order, to the real target.
    void flush();
    IRenderTarget* getTarget() const { return target; }
    const std::vector<IRenderComponent*>& getCollected() const { return collected; }

private:
    IRenderTarget* target;
    std::vector<IRenderComponent*> collected;
};

// Holds what new objects hand the space partition manager.
class cLevelLoaderSpacePartitionManager : public tNodeState<ISpacePartitionManager> {
public:
    static constexpr float NO_DISTANCE_LIMIT = 3.4028235e38f;

    explicit cLevelLoaderSpacePartitionManager(ISpacePartitionManager* manager) : manager(manager) {}

    void print() override {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override { return true; }
    void addSpacePartitionComponent(cSpacePartitionComponent* component, bool dynamic) override;
    void removeSpacePartitionComponent(cSpacePartitionComponent* component) override;
    void addCamera(ICamera* camera, IRenderTarget* renderTarget) override;
    void removeCamera(ICamera* camera, IRenderTarget* renderTarget) override;
    void addLightComponent(ILightComponent* light) override { lights.push_back(light); }
    void addPointLightComponent(ILightComponent* light) override { pointLights.push_back(light); }
    void removeLightComponent(ILightComponent* light) override;
    void clear() override {}
    void setAllComponentVisible() override {}
    void setDistanceLimit(float limit) override { distanceLimit = limit; }
    void getVisibleBounds(const Vector4*, Vector4*, Vector4*, bool, int32_t) override {}
    void getShadowCasterBounds(ICamera*, Vector4*, Vector4*, int32_t) override {}
    void setDebugCamera(ICamera* camera) override { debugCamera = camera; }

    // Passes the held components and lights to the real manager. Held camera
    // pairs are not passed on: cameras reach the manager through their container.
    void commitChanges();
    ISpacePartitionManager* getManager() const { return manager; }
    size_t getNHeldComponent() const { return components.size(); }

private:
    struct tComponent {
        cSpacePartitionComponent* component;
        bool dynamic;
    };
    struct tCamera {
        ICamera* camera;
        IRenderTarget* renderTarget;
    };

    ISpacePartitionManager* manager;
    std::vector<tComponent> components;
    std::vector<tCamera> cameras;
    std::vector<ILightComponent*> lights;
    std::vector<ILightComponent*> pointLights;
    float distanceLimit = NO_DISTANCE_LIMIT;
    ICamera* debugCamera = nullptr;
};
