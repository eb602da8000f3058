#pragma once
#include <cstdint>

#include "platform/math/vectormath.h"

class IGeometry;
class IPhysics;
class IPhysicsComponent;

// What the base library calls of the geometry physics component
// (PHYSICS_GEOMETRY_COMPONENT), which lives in the physics library above it.
// The physics library installs the calls when it starts; while `create` is
// null the instance pool makes no physics component. Any other call left
// null is a step the component does not offer, and it is skipped.
struct tGeometryPhysicsCalls {
    void (*addGeometry)(IPhysicsComponent* component, IGeometry* geometry) = nullptr;
    void (*setDynamic)(IPhysicsComponent* component, bool dynamic) = nullptr;
    void (*setBoxOffset)(IPhysicsComponent* component, const Vector4& offset) = nullptr;
    void (*setBoxHalfExtents)(IPhysicsComponent* component, const Vector4& halfExtents) = nullptr;
    void (*setGround)(IPhysicsComponent* component, bool ground) = nullptr;
    // Makes the body in the service's scene, shapes in collision group 0-31.
    void (*create)(IPhysicsComponent* component, IPhysics* physics, uint16_t group) = nullptr;
    void (*setDynamicMode)(IPhysicsComponent* component, int32_t mode) = nullptr;
    // Puts a made body where its instance stands: axes (unit length, world
    // space) and position. Scale never reaches the body.
    void (*place)(IPhysicsComponent* component, const Vector4& position, const Vector4 axes[3]) = nullptr;
};

inline tGeometryPhysicsCalls& geometryPhysicsCalls()
{
    static tGeometryPhysicsCalls calls;
    return calls;
}
