/*
 * Holds a camera at a fixed place and direction on a moving object. setTarget() registers
 * targetMatrix with the object; resolve() carries the local position and direction through that
 * matrix and gives the result to the transform. The target must be set before insert(), which
 * links it to this camera.
 */
#include "render/camera/wheelcamera.h"

#include <new>

#include "implementation/base/iobject.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/log.h"
#include "kernel/dependencygraph.h"
#include "render/camera/cameracommon.h"

cWheelCamera::cWheelCamera()
{
    classId = ClassID::CAMERA_WHEEL;
    transform = camera::createCameraTransform(worldMatrix, "cWheelCamera::cWheelCamera");
}

cWheelCamera::~cWheelCamera()
{
    // Dropped before the transform is released, so that the target cannot write into targetMatrix
    // after this object is gone.
    camera::dropTargetRegistration(target, targetMatrix);
    camera::releaseCameraTransform(transform, worldMatrix);
}

void cWheelCamera::insert(cDependencyGraph* graph, int32_t value)
{
    if (!KCHECK(MODULE_RENDER, "cWheelCamera::insert", target != NULL) || !graph) return;
    // Only the low eight bits of value reach the graph.
    graph->addLink(target, this, uint8_t(value), 0);
}

bool cWheelCamera::resolve()
{
    Vector3 r0 = camera::matrixRow(targetMatrix, 0);
    Vector3 r1 = camera::matrixRow(targetMatrix, 1);
    Vector3 r2 = camera::matrixRow(targetMatrix, 2);
    Vector3 r3 = camera::matrixRow(targetMatrix, 3);
    // The default local position (1, 0, 0) on an unrotated target at (5, 2, 0) gives (6, 2, 0).
    // Row 3 is added here but left out of the direction below, which must not change with the
    // target's position.
    Vector3 p = r0 * localPosition.x + r1 * localPosition.y + r2 * localPosition.z + r3;
    Vector3 f = normalizeApprox(r0 * localDirection.x + r1 * localDirection.y + r2 * localDirection.z);
    Vector3 u = normalizeApprox(upVector.getXYZ());
    // The up vector and the view direction must not be parallel, or the cross product is zero and
    // gives no side axis.
    Vector3 right = normalizeApprox(cross(u, f));
    if (transform) {
        transform->setPosition(Vector4(p, 0.0f));
        transform->setRotation(Matrix3(right, u, f));
    }
    valid = 1;
    return true;
}

const float* cWheelCamera::getProjectionMatrix(float aspect, float fovArgument, float nearZ, float farZ)
{
    return camera::projectionOrStored(projection, fov, aspect, fovArgument, nearZ, farZ);
}

// A second call moves the registration, so the old target's transform never
// writes into this camera after the switch.
void cWheelCamera::setTarget(IObject* object)
{
    if (!KCHECK(MODULE_RENDER, "cWheelCamera::setTarget", object != NULL)) return;
    camera::moveTargetRegistration(target, object, targetMatrix);
}

void cWheelCamera::setLocalPosition(const Vector3* value)
{
    if (!KCHECK(MODULE_RENDER, "cWheelCamera::setLocalPosition", value != NULL)) return;
    localPosition = Vector4(*value, 1.0f);
}

void cWheelCamera::setLocalDirection(const Vector3* value)
{
    if (!KCHECK(MODULE_RENDER, "cWheelCamera::setLocalDirection", value != NULL)) return;
    localDirection = Vector4(*value, 1.0f);
}

void cWheelCamera::setUpVector(const Vector3* value)
{
    if (!KCHECK(MODULE_RENDER, "cWheelCamera::setUpVector", value != NULL)) return;
    upVector = Vector4(*value, 1.0f);
}

cBase* createWheelCamera()
{
    return new (std::nothrow) cWheelCamera();
}
