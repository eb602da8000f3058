#pragma once
#include <cstdint>

#include "base/config/lodconfigresource.h"
#include "implementation/base/iinstancepool.h"
#include "implementation/kernel/countedarray.h"

class IComponent;
class IConfigResource;
class IGeometry;
class ILodData;
class IMaterial;
class IPhysicsComponent;
class IRenderComponent;

// Keeps every loaded model once, with per-surface levels of detail, and
// builds scene objects from it: one object per surface (a dummy object over
// them when there are several) with render and space partition components,
// and physics, history, skin and UV animation components as the model and
// the caller ask. Each model folder shares a LOD description and a physics
// description, loaded with the config-resource list.
class cInstancePool : public IInstancePool, public ILodPoolTarget {
public:
    cInstancePool();
    ~cInstancePool() override;
    cInstancePool(const cInstancePool&) = delete;
    cInstancePool& operator=(const cInstancePool&) = delete;

    void print() override {}
    uint32_t addObject(const tObjectDescription& description, const char* fileName) override;
    void removeObject(uint32_t id) override;
    tObjectData* getObjectData(uint32_t id) override;
    IObject* createInstance(uint32_t id, const char* name, IObject* parent, cDependencyGraph* graph, int32_t linkValue,
                            uint32_t physicsId, bool dynamic, IRenderTarget** renderTargets,
                            ISpacePartitionManager* spacePartitionManager) override;
    bool destroyInstance(IObject* instance) override;
    void setMaxDistance(uint32_t id, float distance) override;
    void setLodLevel(uint32_t id, tLodLevelDesc* level, float distance) override;

    // What tests and tools read back.
    uint32_t getNPooledObject() const { return objects.count; }
    uint32_t getNGroup() const { return groups.count; }
    const char* getGroupKey(uint32_t index) const { return index < groups.count ? groups[index]->key : nullptr; }
    IConfigResource* getGroupLodResource(uint32_t index) const
    {
        return index < groups.count ? groups[index]->lodResource : nullptr;
    }
    IConfigResource* getGroupPhysicsResource(uint32_t index) const
    {
        return index < groups.count ? groups[index]->physicsResource : nullptr;
    }
    uint32_t getNLodData(uint32_t id, uint8_t surface) const;
    // The surface's LOD data by index; the last one is the current one.
    ILodData* getLodData(uint32_t id, uint8_t surface, uint32_t index) const;
    uint32_t getNRenderComponent(uint32_t id, uint8_t surface) const;
    uint32_t getPassFlags(uint32_t id, uint8_t surface) const;

private:
    struct tGroup;
    struct tSurface {
        char* materialName = nullptr;
        IGeometry* geometry = nullptr;
        tCountedArray<ILodData*> lodData;
        tCountedArray<IRenderComponent*> renderComponents;
        uint32_t passFlags = 0;
    };
    struct tPooledObject {
        uint32_t id = 0;
        char* fileName = nullptr;
        tSurface* surfaces = nullptr;
        ILevel* level = nullptr;
        uint8_t nSurface = 0;
        IBone* skeletonRoot = nullptr;
        tUvFrame* uvFrames = nullptr;
        uint16_t nUvFrame = 0;
        tGroup* group = nullptr;
    };
    struct tGroup {
        char* key = nullptr;
        tCountedArray<tPooledObject*> objects;
        tCountedArray<IPhysicsComponent*> physicsComponents;
        IConfigResource* lodResource = nullptr;
        IConfigResource* physicsResource = nullptr;
    };
    // An instance hung under a parent object, so that destroying it can take
    // it out of the parent's tree again.
    struct tParentLink {
        IObject* instance;
        IObject* parent;
    };

    tPooledObject* findObject(uint32_t id) const;
    ILodData* createSurfaceLodData(tSurface& surface, IGeometry* geometry);
    void addObjectToLodConfig(tPooledObject* object);
    tGroup* findGroup(const char* key) const;
    tGroup* makeGroup(const char* key);
    void deleteGroupIfEmpty(tGroup* group);
    IConfigResource* loadConfig(const char* format, const char* key);
    ILodData* currentLodData(tSurface& surface);
    void buildSurface(tPooledObject* object, uint8_t index, IObject* surfaceObject, const char* name, bool dynamic,
                      uint32_t physicsId, IRenderTarget** renderTargets, ISpacePartitionManager* manager);
    IPhysicsComponent* createPhysicsComponent(IGeometry* bounds, tPooledObject* object, const char* name, bool dynamic);
    void createSkinAnimComponent(IObject* surfaceObject, tPooledObject* object, const char* instanceName);
    void createUvAnimComponent(IObject* surfaceObject, tPooledObject* object);
    void releaseInstanceParts(IObject* object, tCountedArray<tSurface*>& usedSurfaces);
    void freeObject(tPooledObject* object);

    tCountedArray<tGroup*> groups;
    tCountedArray<tPooledObject*> objects;
    uint32_t nextId = 0;
    tCountedArray<tParentLink> parentLinks;
    // The animation description of each skinned instance, which owns the
    // animation names its component plays.
    struct tSkinConfig {
        IComponent* skin;
        IConfigResource* config;
    };
    tCountedArray<tSkinConfig> skinConfigs;
};

cBase* createInstancePool();
