/*
 * Shared building blocks for cameras: projection matrices, vector and angle helpers, service
 * lookups and the registration of matrices with transforms. A matrix passed to
 * createCameraTransform or moveTargetRegistration stays registered by its address until
 * releaseCameraTransform or dropTargetRegistration gets the same pointer, so the array must live
 * until then.
 */
#include "render/camera/cameracommon.h"

#include <cmath>
#include <cstring>

#include "implementation/base/iobject.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"

namespace camera {

bool allUnset(float aspect, float fov, float nearZ, float farZ)
{
    return aspect == UNSET_FLOAT && fov == UNSET_FLOAT && nearZ == UNSET_FLOAT && farZ == UNSET_FLOAT;
}

// fov is the vertical angle in radians, and farZ must differ from nearZ. With near 1 and far 101,
// m[10] is 1.01 and m[14] is -1.01: z = 1 maps to depth 0 and z = 101 to 101 / 101 = 1, after the
// divide by w, which m[11] sets to z.
void buildPerspective(float* m, float fov, float aspect, float nearZ, float farZ)
{
    std::memset(m, 0, sizeof(float) * 16);
    float s = 1.0f / std::tan(fov * 0.5f);
    m[0] = s / aspect;
    m[5] = s;
    m[10] = farZ / (farZ - nearZ);
    m[11] = 1.0f;
    m[14] = -(nearZ * farZ) / (farZ - nearZ);
}

// The sign survives: 7 gives about 0.717, and -7 gives about -0.717.
float wrapAngle(float radians)
{
    constexpr float TWO_PI = 2.0f * PI;
    return radians - TWO_PI * std::trunc(radians / TWO_PI);
}

// forward must not be parallel to the y axis, where the first cross product is zero. Its length
// goes into the frame unchanged.
Matrix3 lookAtFrame(const Vector3& forward)
{
    const Vector3 worldUp(0.0f, 1.0f, 0.0f);
    Vector3 right = normalizeApprox(cross(worldUp, forward));
    Vector3 up = normalizeApprox(cross(forward, right));
    return Matrix3(right, up, forward);
}

Vector3 matrixRow(const float* m, int row)
{
    return Vector3(m[row * 4 + 0], m[row * 4 + 1], m[row * 4 + 2]);
}

ITransform* createCameraTransform(float* worldMatrix, const char* method)
{
    auto* transform = createKernelObject<ITransform>(ClassID::TRANSFORM);
    if (!KCHECK(MODULE_RENDER, method, transform != NULL)) return nullptr;
    transform->registerUpdatePointer(worldMatrix, UPDATE_WORLD_MATRIX_FLOATS);
    return transform;
}

void releaseCameraTransform(ITransform* transform, float* worldMatrix)
{
    if (!transform) return;
    transform->unRegisterUpdatePointer(worldMatrix);
    releaseKernelObject(transform);
}

IDependencyNode* spacePartitionManager()
{
    return kernelService<IDependencyNode>(ClassID::SPACE_PARTITION_MANAGER);
}

IDependencyNode* timerNode()
{
    return kernelService<IDependencyNode>(ClassID::TIMER);
}

IDependencyNode* inputService()
{
    return kernelService<IDependencyNode>(ClassID::INPUT);
}

ITransform* transformOf(IObject* object)
{
    return object ? object->getTransform() : nullptr;
}

const float* projectionOrStored(float* projection, float ownFov, float aspect, float fov, float nearZ, float farZ)
{
    if (allUnset(aspect, fov, nearZ, farZ)) return projection;
    buildPerspective(projection, ownFov != UNSET_FLOAT ? ownFov : fov, aspect, nearZ, farZ);
    return projection;
}

// current refers to the caller's own pointer, so the old object has to be unregistered before the
// pointer is replaced.
void moveTargetRegistration(IObject*& current, IObject* next, float* matrix)
{
    if (ITransform* old = transformOf(current)) old->unRegisterUpdatePointer(matrix);
    current = next;
    if (ITransform* now = transformOf(next)) now->registerUpdatePointer(matrix, UPDATE_WORLD_MATRIX);
}

void dropTargetRegistration(IObject* current, float* matrix)
{
    if (ITransform* old = transformOf(current)) old->unRegisterUpdatePointer(matrix);
}

} // namespace camera
