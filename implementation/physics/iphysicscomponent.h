#pragma once
#include <cstdint>

#include "implementation/base/icomponent.h"
#include "platform/math/vectormath.h"

class IObject;
class cNPhysicsMaterial;
class cScriptSystem;
class IScriptComponent;

// The operations the car, geometry and character physics components share.
// The physics service steps every registered component once per fixed step.
class IPhysicsComponent : public IComponent {
public:
    IPhysicsComponent() { classId = ClassID::PHYSICS_COMPONENT; }

    // Once per fixed step of the service, dt = 0.01.
    virtual void step(float dt) = 0;
    virtual IObject* getObject() = 0;
    virtual void bindEnvironment(cScriptSystem* scriptSystem, IScriptComponent* scriptComponent) = 0;
    virtual cNPhysicsMaterial* getMaterial() = 0;
    virtual void setMaterial(cNPhysicsMaterial* material) = 0;
    virtual void onContact(IPhysicsComponent* other, uint32_t events, const Vector3& point, const Vector3& normal,
                           float force) = 0;
    // Once per resolve of the service, before its first step.
    virtual void preStep() = 0;
    virtual void setMass(float mass) = 0;
    virtual void enableGravity(bool on) = 0;
    virtual void addForce(const Vector3& force, const Vector3& position) = 0;
    virtual void addTorque(const Vector3& torque) = 0;
    virtual float getMass() = 0;
    // Collision group 0-31.
    virtual void setCollisionGroup(uint16_t group) = 0;
    virtual uint16_t getCollisionGroup() = 0;
    virtual void setGroupsMask(uint32_t bits0, uint32_t bits1, uint32_t bits2, uint32_t bits3) = 0;
    virtual void getGroupsMask(uint32_t& bits0, uint32_t& bits1, uint32_t& bits2, uint32_t& bits3) = 0;
    virtual uint32_t getNumContactData() = 0;
    // Drops the recorded contacts older than 0.07 s.
    virtual void expireContactData() = 0;
    virtual void resetContactClock() = 0;
    virtual const void* getContactData(uint32_t index) = 0;
    virtual void setMaxAngularVelocity(float value) = 0;
};
