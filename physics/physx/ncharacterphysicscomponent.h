#pragma once
#include <cstdint>

#include "implementation/base/nodestate.h"
#include "implementation/physics/iphysicscomponent.h"
#include "platform/physx/nxcontroller.h"
#include "platform/physx/nxphysics.h"

class cNPhysics;
class IScriptEnvironment;
class ITransform;

// A walking character on a capsule controller. Game code adds velocities
// during the frame; each pass the controller moves by them over the time the
// service simulated, the character's script learns how far the wall in front
// is and how high, and the owner stands on the ground below, facing the way
// it walks.
class cNCharacterPhysicsComponent : public tNodeState<IPhysicsComponent> {
public:
    static constexpr float GRAVITY = 9.81f;
    static constexpr float PROBE_HEIGHT = 0.5f;
    // The probes look down from this far above their point.
    static constexpr float PROBE_DROP = 5.0f;
    // Without ground below, the owner stands this far below the controller.
    static constexpr float FALLBACK_GROUND = 0.6f;
    // The controller's actor group.
    static constexpr NxActorGroup ACTOR_GROUP = 5;

    cNCharacterPhysicsComponent();
    ~cNCharacterPhysicsComponent() override;
    cNCharacterPhysicsComponent(const cNCharacterPhysicsComponent&) = delete;
    cNCharacterPhysicsComponent& operator=(const cNCharacterPhysicsComponent&) = delete;

    void print() override {}
    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override;

    void setObject(IObject* owner) override;
    void step(float) override {}
    IObject* getObject() override { return object; }
    void bindEnvironment(cScriptSystem* scriptSystem, IScriptComponent* scriptComponent) override;
    cNPhysicsMaterial* getMaterial() override { return nullptr; }
    void setMaterial(cNPhysicsMaterial*) override {}
    void onContact(IPhysicsComponent*, uint32_t, const Vector3&, const Vector3&, float) override {}
    void preStep() override {}
    void setMass(float) override {}
    void enableGravity(bool) override {}
    void addForce(const Vector3&, const Vector3&) override {}
    void addTorque(const Vector3&) override {}
    float getMass() override { return 1.0f; }
    void setCollisionGroup(uint16_t) override {}
    uint16_t getCollisionGroup() override { return 0; }
    void setGroupsMask(uint32_t, uint32_t, uint32_t, uint32_t) override {}
    void getGroupsMask(uint32_t& bits0, uint32_t& bits1, uint32_t& bits2, uint32_t& bits3) override;
    uint32_t getNumContactData() override { return 0; }
    void expireContactData() override {}
    void resetContactClock() override {}
    const void* getContactData(uint32_t) override { return nullptr; }
    void setMaxAngularVelocity(float) override {}

    virtual void setRadius(float value) { radius = value; }
    virtual void setHeight(float value) { height = value; }
    virtual void setStepOffset(float value) { stepOffset = value; }
    virtual void setSlopeLimit(float value) { slopeLimit = value; }
    // The group is not used: the controller's actor always goes in ACTOR_GROUP.
    virtual void create(cNPhysics* physics, uint16_t group);
    // Walks: turns the character towards velocity (unless zero) and adds it,
    // with the fall of gravity, to the next move.
    virtual void move(const Vector3& velocity);
    // Adds to the next move without turning the character.
    virtual void addVelocity(const Vector3& velocity);
    virtual void setPosition(const Vector3& position);

    NxController* getController() const { return controller; }
    Vector3 getFacing() const { return Vector3(facing[0], facing[1], facing[2]); }
    Vector3 getVelocity() const { return Vector3(velocity[0], velocity[1], velocity[2]); }

private:
    // Where the ray from origin along direction first meets collision groups
    // 0-2 (groups bits); false without a hit.
    bool probe(const NxVec3& origin, const NxVec3& direction, NxU32 groups, NxVec3& point) const;

    float velocity[3] = {0.0f, 0.0f, 0.0f};
    float facing[3] = {0.0f, 0.0f, 1.0f};
    float position[3] = {0.0f, 0.0f, 0.0f};
    NxScene* scene = nullptr;
    IScriptEnvironment* environment = nullptr;
    float radius = 0.4f;
    float height = 0.2f;
    float stepOffset = 1.0f;
    float slopeLimit = 0.0f;
    NxController* controller = nullptr;
    IObject* object = nullptr;
    ITransform* transform = nullptr;
};

cBase* createCharacterPhysicsComponent();
