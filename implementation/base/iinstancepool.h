#pragma once
#include <cstdint>

#include "implementation/kernel/base.h"

class cDependencyGraph;
class IBone;
class IGeometry;
class ILevel;
class IObject;
class IRenderTarget;
class ISpacePartitionManager;

// A model loaded as a level of detail of a pooled object: per surface a
// material name (null: keep the surface as it is) and a geometry. The caller
// keeps both arrays.
struct tLodLevelDesc {
    const char** materialNames;
    IGeometry** geometries;
    uint8_t nSurface;
};

// The scene objects that levels, texts and games place many times
// (INSTANCE_POOL). Each model is pooled once, with per-surface levels of
// detail; instances are built from it on demand and share its geometries
// and materials.
class IInstancePool : public cBase {
public:
    static constexpr uint32_t NO_OBJECT = 0xFFFFFFFFu;

    struct tUvFrame {
        float time;
        float u;
        float v;
    };
    // What a caller hands addObject. The pool copies the material names and
    // the UV frames; geometries, bones and the level stay the caller's and
    // must outlive the pooled object.
    struct tObjectDescription {
        const char** materialNames; // per surface, entries may be null
        IGeometry** geometries;     // per surface
        IBone* skeletonRoot;        // null: no skin animation
        const tUvFrame* uvFrames;   // null: no UV animation
        uint16_t nUvFrame;
        ILevel* level; // null for models that belong to no level
        uint8_t nSurface;
    };
    // A pooled object's surfaces for a caller; deleting it frees the arrays,
    // not the names and geometries, which stay the pool's.
    struct tObjectData {
        const char** materialNames = nullptr;
        IGeometry** geometries = nullptr;
        IBone* skeletonRoot = nullptr;
        uint8_t nSurface = 0;

        tObjectData() = default;
        ~tObjectData()
        {
            delete[] materialNames;
            delete[] geometries;
        }
        tObjectData(const tObjectData&) = delete;
        tObjectData& operator=(const tObjectData&) = delete;
    };

    IInstancePool() { classId = ClassID::INSTANCE_POOL; }

    // The id of the pooled object for that file name and level, pooling it
    // first when there is none; NO_OBJECT when the description is unusable.
    virtual uint32_t addObject(const tObjectDescription& description, const char* fileName) = 0;
    // NO_OBJECT is ignored.
    virtual void removeObject(uint32_t id) = 0;
    // Null for an id that is not pooled; the caller deletes the record.
    virtual tObjectData* getObjectData(uint32_t id) = 0;
    // renderTargets: a null-terminated list or null. A physics id other than
    // NO_OBJECT names the pooled collision model of a dynamic instance.
    virtual IObject* createInstance(uint32_t id, const char* name, IObject* parent, cDependencyGraph* graph,
                                    int32_t linkValue, uint32_t physicsId, bool dynamic, IRenderTarget** renderTargets,
                                    ISpacePartitionManager* spacePartitionManager) = 0;
    // Takes the instance out of the graph, the physics service and the space
    // partition manager and releases it. True when no surface it used is
    // drawn by another instance any more.
    virtual bool destroyInstance(IObject* instance) = 0;
    virtual void setMaxDistance(uint32_t id, float distance) = 0;
    // A null level switches the level at that distance off.
    virtual void setLodLevel(uint32_t id, tLodLevelDesc* level, float distance) = 0;
};
