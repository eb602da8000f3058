#pragma once
#include <cstdint>
#include <vector>

#include "implementation/base/nodestate.h"
#include "implementation/kernel/countedarray.h"
#include "implementation/physics/iphysicscomponent.h"
#include "platform/physx/nxphysics.h"

class IGeometry;
class cNPhysics;

// Gives a scene object an actor cooked from its own render geometries: static
// level geometry as triangle meshes (optionally one per connected piece),
// dynamic objects as convex hulls on a body of mass 100. The object follows
// the awake dynamic actor each pass.
class cNGeometryPysicsComponent : public tNodeState<IPhysicsComponent> {
public:
    static constexpr float MIN_SCALE = 0.13f;
    static constexpr float MIN_MASS = 1.0f;
    static constexpr float MAX_MASS = 10000000.0f;

    cNGeometryPysicsComponent();
    ~cNGeometryPysicsComponent() override;
    cNGeometryPysicsComponent(const cNGeometryPysicsComponent&) = delete;
    cNGeometryPysicsComponent& operator=(const cNGeometryPysicsComponent&) = delete;

    void print() override {}
    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override;

    void setObject(IObject* owner) override { object = owner; }
    void step(float) override {}
    IObject* getObject() override { return object; }
    void bindEnvironment(cScriptSystem*, IScriptComponent*) override {}
    cNPhysicsMaterial* getMaterial() override { return material; }
    void setMaterial(cNPhysicsMaterial* material) override;
    void onContact(IPhysicsComponent* other, uint32_t events, const Vector3& point, const Vector3& normal,
                   float force) override;
    void preStep() override {}
    void setMass(float mass) override;
    void enableGravity(bool) override {}
    void addForce(const Vector3& force, const Vector3& position) override;
    void addTorque(const Vector3& torque) override;
    float getMass() override { return mass; }
    void setCollisionGroup(uint16_t group) override;
    uint16_t getCollisionGroup() override { return collisionGroup; }
    void setGroupsMask(uint32_t bits0, uint32_t bits1, uint32_t bits2, uint32_t bits3) override;
    void getGroupsMask(uint32_t& bits0, uint32_t& bits1, uint32_t& bits2, uint32_t& bits3) override;
    uint32_t getNumContactData() override { return 0; }
    void expireContactData() override {}
    void resetContactClock() override {}
    const void* getContactData(uint32_t) override { return nullptr; }
    void setMaxAngularVelocity(float value) override;

    virtual void addGeometry(IGeometry* geometry);
    virtual void setDynamic(bool on) { dynamic = on ? 1 : 0; }
    virtual bool isDynamic() { return dynamic != 0; }
    // Teleports: a dynamic actor stays frozen until the next resolve, which
    // puts it to sleep where it was placed.
    virtual void setPosition(const Vector4& position);
    virtual void setOrientation(const Vector4 rows[3]);
    virtual void setScale(const Vector4& scale);
    virtual void setOffset(const Vector4& offset);
    virtual void setSplitBySmoothGroup(bool on) { splitBySmoothGroup = on ? 1 : 0; }
    virtual void create(cNPhysics* physics, uint16_t group);
    virtual void setDominanceGroup(uint8_t group);
    virtual void setSpreadGroupsMask(bool on) { spreadGroupsMask = on ? 1 : 0; }

    NxActor* getActor() const { return actor; }
    uint8_t getNGeometry() const { return geometries.count; }
    Vector3 getScale() const { return Vector3(scale[0], scale[1], scale[2]); }
    bool isFrozen() const { return frozen != 0; }

    // The connected pieces of a triangle list: a piece id per triangle,
    // numbered 0..count-1 in the order the pieces first appear.
    static uint32_t cutBySmoothGroup(const uint32_t* indices, uint32_t indexCount, std::vector<int32_t>& pieceIds);

private:
    void cookGeometry(cNPhysics* physics, IGeometry* geometry, NxActorDesc& actorDesc, uint16_t group,
                      std::vector<NxShapeDesc*>& made);
    NxTriangleMeshShapeDesc* cookTriangleMesh(cNPhysics* physics, const float* vertices, uint32_t nVertex,
                                              uint32_t stride, const std::vector<uint32_t>& indices,
                                              uint16_t group, NxU32 meshFlags);

    IObject* object = nullptr;
    tCountedArray<IGeometry*, uint8_t> geometries;
    NxActor* actor = nullptr;
    cNPhysicsMaterial* material = nullptr;
    float scale[3] = {1.0f, 1.0f, 1.0f};
    float offset[3] = {0.0f, 0.0f, 0.0f};
    float mass = 1.0f;
    uint32_t groupsMask[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    uint8_t collisionGroup = 1;
    uint8_t dynamic = 0;
    uint8_t frozen = 0;
    uint8_t splitBySmoothGroup = 0;
    uint8_t spreadGroupsMask = 1;
};

cBase* createGeometryPhysicsComponent();
// Hands the base library the component's setters (geometryPhysicsCalls), and takes them back.
void installGeometryPhysicsCalls();
void removeGeometryPhysicsCalls();
