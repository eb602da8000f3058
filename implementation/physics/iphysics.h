#pragma once
#include <cstdint>

#include "implementation/base/idependencynode.h"
#include "platform/math/vectormath.h"

class cWin32KernelTimer;
class cNPhysicsMaterial;
class IPhysicsComponent;
class IPhysicsContactModify;
class IScriptComponent;
class IScriptEnvironment;

// The physics service (class PHYSICS, one instance in the kernel context). It
// follows the timer node in the dependency graph, every registered physics
// component follows it, and its resolve advances the scene in fixed 0.01 s
// steps. Code outside the physics folder reaches it through this interface,
// so a test can put a fake into the service's slot.
class IPhysics : public IDependencyNode {
public:
    IPhysics() { classId = ClassID::PHYSICS; }

    // Registration order is the order components are stepped in. Adding does
    // not touch the graph: insert links the components registered by then.
    virtual void addComponent(IPhysicsComponent* component) = 0;
    // Also releases the component's actor and its contact-modify entries.
    virtual void removeComponent(IPhysicsComponent* component) = 0;
    virtual void setTimer(cWin32KernelTimer* timer) = 0;
    // Made on first use; names compare case-sensitively.
    virtual cNPhysicsMaterial* getMaterial(const char* name) = 0;
    // Seconds the last unpaused resolve advanced the scene (a multiple of 0.01).
    virtual float getSimulatedTime() = 0;
    // Puts the dynamic geometry back to the poses stored in their owners'
    // history components.
    virtual void resetDynamicObjects() = 0;
    // A test ball (radius 0.4, mass 70, group 7) pushed by force.
    virtual void dropBall(const Vector3& position, const Vector3& force) = 0;
    // Closest shape of the given collision groups (bit g selects group g) along
    // the ray. On a hit writes the impact point (w = 0) and, when userData is
    // not null and the actor is registered, the physics component that owns it.
    virtual bool raycast(const Vector3& origin, const Vector3& direction, Vector4* hitPosition,
                         IPhysicsComponent** userData, uint32_t groups) = 0;
    // While paused, resolve drops the frame's time.
    virtual void setPaused(bool paused) = 0;
    virtual void setGroupCollisionFlag(uint16_t group1, uint16_t group2, bool enable) = 0;
    // Bit g of groupMask selects collision group g.
    virtual void addCollisionNotifyEnvironment(IScriptEnvironment* environment, uint32_t groupMask) = 0;
    virtual void removeCollisionNotifyEnvironment(IScriptEnvironment* environment) = 0;
    // Bits 0x04 start touch, 0x08 end touch, 0x10 touch; others are ignored.
    virtual void setActorGroupPairFlags(uint16_t group1, uint16_t group2, uint32_t flags) = 0;
    // Operation codes 1-6 as the scene's filter operations, anything else AND.
    virtual void setFilterOps(int32_t op0, int32_t op1, int32_t op2) = 0;
    // Null while there is no contact modification.
    virtual IPhysicsContactModify* getContactModify() = 0;
    virtual void setDominanceGroupPair(uint8_t group1, uint8_t group2, float dominance0, float dominance1) = 0;
    // Executed through the script system after every step; null for none.
    virtual void setStepNode(IScriptComponent* node) = 0;
    // Receives the user data of every dynamic actor in its array "dynamicObjects".
    virtual void setDynamicObjectsEnvironment(IScriptEnvironment* environment) = 0;
};
