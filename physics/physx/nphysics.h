#pragma once
#include "implementation/render/iintermediaterender.h"
#include <cstdint>

#include "implementation/kernel/countedarray.h"
#include "implementation/physics/iphysics.h"
#include "platform/physx/nxcontroller.h"
#include "platform/physx/nxphysics.h"

class cNPhysicsMaterial;
class cNPhysicsContactModify;

// The SDK's output stream: everything it reports goes to the PHYSICS log.
class cPhysXLog : public NxUserOutputStream {
public:
    void reportError(NxErrorCode code, const char* message, const char* file, int line) override;
    NxAssertResponse reportAssertViolation(const char* message, const char* file, int line) override;
    void print(const char* message) override;
};

// The output stream of the newest physics service; null while there is none.
extern cPhysXLog* physXLog;

// Hands the controller library plain heap memory.
class cNPhysicsAllocator : public NxUserAllocator {
public:
    void* mallocDEBUG(size_t size, const char* fileName, int line) override;
    void* mallocDEBUG(size_t size, const char* fileName, int line, const char* className, NxMemoryType type) override;
    void* malloc(size_t size) override;
    void* malloc(size_t size, NxMemoryType type) override;
    void* realloc(void* memory, size_t size) override;
    void free(void* memory) override;
    void check() override {}
};

class cNPhysics;

// Hands the scene's contact pairs to the service, except pairs whose actor
// has been deleted.
class cNPhysicsContactReport : public NxUserContactReport {
public:
    explicit cNPhysicsContactReport(cNPhysics* owner) : physics(owner) {}
    ~cNPhysicsContactReport() override = default;
    void onContactNotify(NxContactPair& pair, NxU32 events) override;

private:
    cNPhysics* physics;
};

class cNPhysics : public IPhysics {
public:
    static constexpr float STEP = 0.01f;
    static constexpr float MAX_BACKLOG = 0.3f;

    cNPhysics();
    ~cNPhysics() override;
    cNPhysics(const cNPhysics&) = delete;
    cNPhysics& operator=(const cNPhysics&) = delete;

    void print() override {}
    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override;
    tGraphNodeData* getGraphNodeData() override { return graphNodeData; }
    void setGraphNodeData(tGraphNodeData* data) override { graphNodeData = data; }
    bool isValid() override { return valid != 0; }
    void invalidate() override { valid = 0; }
    void validate() override { valid = 1; }

    void addComponent(IPhysicsComponent* component) override;
    void removeComponent(IPhysicsComponent* component) override;
    void setTimer(cWin32KernelTimer* kernelTimer) override { timer = kernelTimer; }
    cNPhysicsMaterial* getMaterial(const char* name) override;
    float getSimulatedTime() override { return simulatedTime; }
    void resetDynamicObjects() override;
    void dropBall(const Vector3& position, const Vector3& force) override;
    bool raycast(const Vector3& origin, const Vector3& direction, Vector4* hitPosition, IPhysicsComponent** userData,
                 uint32_t groups) override;
    void setPaused(bool on) override { paused = on ? 1 : 0; }
    void setGroupCollisionFlag(uint16_t group1, uint16_t group2, bool enable) override;
    void addCollisionNotifyEnvironment(IScriptEnvironment* environment, uint32_t groupMask) override;
    void removeCollisionNotifyEnvironment(IScriptEnvironment* environment) override;
    void setActorGroupPairFlags(uint16_t group1, uint16_t group2, uint32_t flags) override;
    void setFilterOps(int32_t op0, int32_t op1, int32_t op2) override;
    IPhysicsContactModify* getContactModify() override;
    void setDominanceGroupPair(uint8_t group1, uint8_t group2, float dominance0, float dominance1) override;
    void setStepNode(IScriptComponent* node) override { stepNode = node; }
    void setDynamicObjectsEnvironment(IScriptEnvironment* environment) override;

    NxPhysicsSDK* getSDK() { return sdk; }
    NxScene* getScene() { return scene; }
    NxCookingInterface* getCookingInterface() { return cooking; }
    // Registers the actor under its owning component; null when the SDK
    // refuses the descriptor.
    NxActor* registerActor(NxActorDesc& actorDesc, IPhysicsComponent* userData);
    // A character controller in the service's scene; the service releases
    // it with every other when it shuts down. Null when refused.
    NxController* createController(const NxControllerDesc& controllerDesc);
    // The clock of contact records: the kernel timer's time plus the time
    // simulated in this pass.
    float getPhysicsTime();
    // A contact pair of the scene: the collided objects to the collision-notify
    // environments that listen to their groups, every contact point to both
    // physics components.
    void onContactNotify(NxContactPair& pair, NxU32 events);

    uint32_t getNComponent() const { return components.count; }
    uint32_t getNActor() const { return actors.count; }
    NxActor* getActor(uint32_t index) const { return index < actors.count ? actors[index] : nullptr; }
    float getRemainder() const { return remainder; }
    uint32_t getNCollisionNotifyEnvironment() const { return collisionNotifyEnvironments.count; }

private:
    struct tControllerManagerHolder {
        NxControllerManager* manager = nullptr;
        cNPhysicsAllocator* allocator = nullptr;
    };

    void refreshMaterials();
    // The scene's wire frames and the vertical line through the origin, while
    // a debug-render service stands.
    void makeDebugRender();
    void drawDebugLines();
    void notifyEnvironment(IScriptEnvironment* environment, uint32_t mask, IPhysicsComponent* component0,
                           uint16_t group0, IPhysicsComponent* component1, uint16_t group1);
    void appendDynamicObject(IScriptEnvironment* environment, IPhysicsComponent* userData);
    [[noreturn]] void missingRuntime();

    NxScene* scene = nullptr;
    NxPhysicsSDK* sdk = nullptr;
    cDebugRenderHandle debugRender;
    IIntermediateLineObject* debugLines = nullptr;
    cPhysXLog* sdkLog = nullptr;
    tControllerManagerHolder controllerManagerHolder;
    tCountedArray<IPhysicsComponent*> components;
    tGraphNodeData* graphNodeData = nullptr;
    cWin32KernelTimer* timer = nullptr;
    tCountedArray<IScriptEnvironment*, uint8_t> collisionNotifyEnvironments;
    tCountedArray<uint32_t, uint8_t> collisionNotifyMasks;
    IScriptComponent* stepNode = nullptr;
    float remainder = 0.0f;
    float simulatedTime = 0.0f;
    tCountedArray<NxActor*> actors;
    tCountedArray<IPhysicsComponent*> actorUserData;
    cNPhysicsContactReport* contactReport = nullptr;
    cNPhysicsContactModify* contactModify = nullptr;
    tCountedArray<cNPhysicsMaterial*> materials;
    tCountedArray<char*> materialNames;
    NxGroupsMask groupsMask;
    uint8_t valid = 0;
    uint8_t paused = 0;
    NxCookingInterface* cooking = nullptr;
    IScriptEnvironment* dynamicObjectsEnvironment = nullptr;
};

cBase* createPhysics();
