#pragma once
#include <cstdint>

#include "implementation/render/icamera.h"
#include "platform/math/vectormath.h"

class cDependencyGraph;
class IDependencyNode;
class IObject;

// Helpers every camera class shares. Matrices are 16 floats in row-vector
// order; a Matrix3's columns hold the rows of that order, so a rotation with
// the rows (right, up, forward) is Matrix3(right, up, forward).
namespace camera {

constexpr float PI = 3.14159265f;
constexpr float DEG_TO_RAD = 0.017453292f;

bool allUnset(float aspect, float fov, float nearZ, float farZ);

// Left-handed perspective with depth 0..1 into `m` (16 floats).
void buildPerspective(float* m, float fov, float aspect, float nearZ, float farZ);

// angle - 2*pi * trunc(angle / 2*pi): keeps the value within (-2*pi, 2*pi).
float wrapAngle(float radians);

// The rows (right, up, forward) from a forward vector and the world up axis.
Matrix3 lookAtFrame(const Vector3& forward);

// Rows of the 16-float matrix as vectors; translation is row 3.
Vector3 matrixRow(const float* m, int row);

// The transform every camera owns, with its world matrix registered as the
// 16-float target; null (logged) when no transform factory is registered.
ITransform* createCameraTransform(float* worldMatrix, const char* method);
void releaseCameraTransform(ITransform* transform, float* worldMatrix);

// The services cameras link with; null when not registered.
IDependencyNode* spacePartitionManager();
IDependencyNode* timerNode();
IDependencyNode* inputService();

ITransform* transformOf(IObject* object);

// The projection rule shared by the perspective cameras: the camera's own
// field of view when set, else the argument; all arguments UNSET_FLOAT return
// the stored matrix.
const float* projectionOrStored(float* projection, float ownFov, float aspect, float fov, float nearZ, float farZ);

// Moves a 4x4 target-matrix registration from the current target's transform
// to the next one's, so an old target never writes into the camera again.
void moveTargetRegistration(IObject*& current, IObject* next, float* matrix);
void dropTargetRegistration(IObject* current, float* matrix);

} // namespace camera
